#pragma once
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "platform/automation/Variant.h"

namespace qx {

// A declared parameter: its kind, whether the caller passes its variable, and
// whether that variable may be missing (a null pointer the member then checks).
struct ParamSpec {
    VarKind kind = VarKind::Empty;
    bool byRef = false;
    bool nullAllowed = false;
};

// Checks an argument against its declaration. By-reference arguments and
// non-integer kinds must match exactly; an integer may widen to a declared
// integer kind that holds every value of its own (UChar to Short, UShort, Long,
// ULong; Short and UShort to Long; UShort to ULong). The result is the argument
// in the declared kind; DISP_E_TYPEMISMATCH otherwise.
HRESULT CoerceArgument(const Variant& arg, const ParamSpec& spec, Variant& out);

// The arguments of one call, already in their declared kinds.
class Args {
public:
    explicit Args(std::span<Variant> values) : m_values(values) {}
    std::size_t size() const { return m_values.size(); }
    const Variant& operator[](std::size_t i) const { return m_values[i]; }

    bool Bool(std::size_t i) const { return m_values[i].GetBool(); }
    int32_t Long(std::size_t i) const { return m_values[i].GetLong(); }
    uint32_t ULong(std::size_t i) const { return m_values[i].GetULong(); }
    double Double(std::size_t i) const { return m_values[i].GetDouble(); }
    DATE Date(std::size_t i) const { return m_values[i].GetDate(); }
    std::u16string BStr(std::size_t i) const { return m_values[i].GetBStr(); }
    DispatchPtr Disp(std::size_t i) const { return m_values[i].GetDispatch(); }
    ByteBuffer Bytes(std::size_t i) const { return m_values[i].GetBytes(); }

    // The caller's variables of by-reference parameters.
    template <class T>
    T& Out(std::size_t i) const
    {
        return *m_values[i].RefTarget<T>();
    }

private:
    std::span<Variant> m_values;
};

// One member of a class's dispatch interface.
template <class T>
struct MethodEntry {
    DispId id;
    const char* name;
    std::vector<ParamSpec> params;
    VarKind result;
    Variant (*call)(T& self, const Args& args);
};

// The dispatch interface of class T, declared once: each member by identifier,
// name, parameters and result kind. Invoke checks the call against it before
// the member runs, so a member sees only arguments of its declared kinds.
template <class T>
class DispatchTable {
public:
    DispatchTable(std::initializer_list<MethodEntry<T>> entries) : m_entries(entries) {}

    const MethodEntry<T>* Find(DispId id) const
    {
        for (const auto& entry : m_entries)
            if (entry.id == id)
                return &entry;
        return nullptr;
    }
    const MethodEntry<T>* FindByName(std::string_view name) const
    {
        for (const auto& entry : m_entries)
            if (name == entry.name)
                return &entry;
        return nullptr;
    }
    const std::vector<MethodEntry<T>>& GetEntries() const { return m_entries; }

    HRESULT Invoke(T& self, DispId id, uint16_t flags, std::span<Variant> args, Variant* result) const
    {
        const MethodEntry<T>* entry = Find(id);
        if (!entry || !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
            return DISP_E_MEMBERNOTFOUND;
        if (args.size() != entry->params.size())
            return DISP_E_BADPARAMCOUNT;
        std::vector<Variant> checked(args.size());
        for (std::size_t i = 0; i < args.size(); ++i) {
            const HRESULT hr = CoerceArgument(args[i], entry->params[i], checked[i]);
            if (Failed(hr))
                return hr;
        }
        try {
            Variant value = entry->call(self, Args(checked));
            if (result)
                *result = std::move(value);
        } catch (...) {
            // A member's failure stays inside the object, as it would at a COM boundary.
            return DISP_E_EXCEPTION;
        }
        return S_OK;
    }

private:
    std::vector<MethodEntry<T>> m_entries;
};

}  // namespace qx
