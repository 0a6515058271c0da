#pragma once
#include <cstdint>

class PParameter;
class CParameterSet;

// Which laser parameter a path or device uses: either a 1-based level of the
// parameter set in force (1..kMaxParameterIndex; 0 means none) or a parameter
// object. The two are told apart by a tag, never by the size of the value.
// A reference does not own its object; whoever made the object keeps it.
class ParamRef {
public:
    static constexpr int kMaxParameterIndex = 1024;

    // None (index 0).
    constexpr ParamRef() = default;

    // An index; values outside 0..kMaxParameterIndex give none.
    static constexpr ParamRef Index(int index)
    {
        ParamRef ref;
        if (index > 0 && index <= kMaxParameterIndex)
            ref.m_index = index;
        return ref;
    }
    // An object; a null pointer gives none.
    static ParamRef Object(PParameter* parameter)
    {
        ParamRef ref;
        ref.m_object = parameter;
        return ref;
    }

    bool IsNone() const { return m_object == nullptr && m_index == 0; }
    bool IsIndex() const { return m_object == nullptr && m_index != 0; }
    bool IsObject() const { return m_object != nullptr; }

    // The index, 0 for an object reference or none.
    int GetIndex() const { return m_object == nullptr ? m_index : 0; }
    // The object, null for an index reference or none.
    PParameter* GetObject() const { return m_object; }

    // The 1-based level this reference selects: the index itself, or the object's
    // own position in its set plus 1; 0 for none.
    int GetLevel() const;

    // The parameter meant: the object, or the set's parameter at the index (null
    // without a set or when the set has no such level).
    PParameter* Resolve(const CParameterSet* set) const;

    friend bool operator==(const ParamRef& a, const ParamRef& b)
    {
        return a.m_object == b.m_object && a.m_index == b.m_index;
    }

private:
    PParameter* m_object = nullptr;
    int32_t m_index = 0;
};
