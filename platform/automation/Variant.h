#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/automation/AutomationTypes.h"
#include "platform/automation/Dispatch.h"

namespace qx {

// The kinds of value an automation call passes.
enum class VarKind : uint8_t {
    Empty,
    Bool,      // VARIANT_BOOL
    Short,     // int16_t
    Long,      // int32_t
    UChar,     // uint8_t
    UShort,    // uint16_t
    ULong,     // uint32_t
    Double,
    Date,      // DATE
    BStr,      // std::u16string
    Dispatch,  // DispatchPtr
    Bytes,     // a caller's byte buffer: pointer and capacity
};

// A caller's byte buffer, for the char* arguments of the controls.
struct ByteBuffer {
    char* data = nullptr;
    std::size_t capacity = 0;
};

// One argument or result. By-reference forms point at the caller's variable,
// which the called member may change; Detached makes a copy that owns its data.
class Variant {
public:
    Variant() = default;
    Variant(int16_t value) : m_kind(VarKind::Short), m_int(value) {}
    Variant(int32_t value) : m_kind(VarKind::Long), m_int(value) {}
    Variant(uint8_t value) : m_kind(VarKind::UChar), m_int(value) {}
    Variant(uint16_t value) : m_kind(VarKind::UShort), m_int(value) {}
    Variant(uint32_t value) : m_kind(VarKind::ULong), m_int(value) {}
    Variant(double value) : m_kind(VarKind::Double), m_real(value) {}
    Variant(std::u16string value) : m_kind(VarKind::BStr), m_str(std::move(value)) {}
    Variant(const char16_t* value) : Variant(std::u16string(value ? value : u"")) {}
    Variant(DispatchPtr value) : m_kind(VarKind::Dispatch), m_disp(std::move(value)) {}
    Variant(ByteBuffer value)
        : m_kind(VarKind::Bytes), m_pRef(value.data), m_capacity(value.data ? value.capacity : 0)
    {
    }

    static Variant FromBool(bool value);
    static Variant FromDate(DATE value);

    // By-reference forms; the pointer must outlive the call.
    static Variant Ref(int16_t* target) { return MakeRef(VarKind::Short, target); }
    static Variant Ref(int32_t* target) { return MakeRef(VarKind::Long, target); }
    static Variant Ref(uint8_t* target) { return MakeRef(VarKind::UChar, target); }
    static Variant Ref(uint16_t* target) { return MakeRef(VarKind::UShort, target); }
    static Variant Ref(uint32_t* target) { return MakeRef(VarKind::ULong, target); }
    static Variant Ref(double* target) { return MakeRef(VarKind::Double, target); }
    static Variant Ref(std::u16string* target) { return MakeRef(VarKind::BStr, target); }
    static Variant Ref(DispatchPtr* target) { return MakeRef(VarKind::Dispatch, target); }
    static Variant BoolRef(VARIANT_BOOL* target) { return MakeRef(VarKind::Bool, target); }
    static Variant DateRef(DATE* target) { return MakeRef(VarKind::Date, target); }

    VarKind GetKind() const { return m_kind; }
    bool IsByRef() const { return m_bByRef; }
    bool IsEmpty() const { return m_kind == VarKind::Empty; }

    // Values of the by-value forms (and of the by-reference forms, read through
    // their pointer); a value of another kind gives the type's zero.
    bool GetBool() const;
    VARIANT_BOOL GetVariantBool() const;
    int32_t GetLong() const;  // any integer kind
    uint32_t GetULong() const;
    double GetDouble() const;
    DATE GetDate() const;
    std::u16string GetBStr() const;
    DispatchPtr GetDispatch() const;
    ByteBuffer GetBytes() const;

    // The integer, for kinds whose every value fits in 32 bits signed.
    std::optional<int32_t> AsInteger() const;

    // The caller's variable of a by-reference form, null for other forms.
    template <class T>
    T* RefTarget() const
    {
        return m_bByRef ? static_cast<T*>(m_pRef) : nullptr;
    }

    // A copy that owns everything it refers to: by-reference forms point at a
    // private copy of the value, a byte buffer at a private copy of its bytes.
    Variant Detached() const;

private:
    static Variant MakeRef(VarKind kind, void* target);

    VarKind m_kind = VarKind::Empty;
    bool m_bByRef = false;
    int64_t m_int = 0;
    double m_real = 0.0;
    std::u16string m_str;
    DispatchPtr m_disp;
    void* m_pRef = nullptr;
    std::size_t m_capacity = 0;
    std::shared_ptr<void> m_pOwned;  // what a detached copy points at
};

}  // namespace qx
