/*
 * Builds, reads and copies tagged values that either hold their data or point at a variable
 * elsewhere. The getters check the kind first, then choose between the stored member and the
 * pointer, and fall back to a zero or empty value on a wrong kind or a null pointer. The integer
 * getters share AsInteger and convert between signed and unsigned. Detached replaces the outside
 * pointer with one to storage kept alive by m_pOwned.
 */
#include "platform/automation/Variant.h"

#include <cstring>
#include <vector>

namespace qx {

namespace {

// p must be non-null and point at a T; callers settle both from the kind and a null test.
template <class T>
T ReadRef(const void* p)
{
    return *static_cast<const T*>(p);
}

// The shared_ptr<void> remembers how to destroy a T, so strings and object references are released
// properly.
template <class T>
std::shared_ptr<void> CopyOf(const void* p)
{
    return std::make_shared<T>(*static_cast<const T*>(p));
}

}  // namespace

Variant Variant::FromBool(bool value)
{
    Variant v;
    v.m_kind = VarKind::Bool;
    v.m_int = value ? kVariantBoolTrue : kVariantBoolFalse;
    return v;
}

Variant Variant::FromDate(DATE value)
{
    Variant v;
    v.m_kind = VarKind::Date;
    v.m_real = value;
    return v;
}

Variant Variant::MakeRef(VarKind kind, void* target)
{
    Variant v;
    v.m_kind = kind;
    v.m_bByRef = true;
    v.m_pRef = target;
    return v;
}

// ULong is left out because values above 2147483647 do not fit; Bool is not treated as an integer
// either.
std::optional<int32_t> Variant::AsInteger() const
{
    if (m_bByRef && !m_pRef)
        return std::nullopt;
    switch (m_kind) {
    case VarKind::Short:
        return m_bByRef ? ReadRef<int16_t>(m_pRef) : static_cast<int32_t>(m_int);
    case VarKind::Long:
        return m_bByRef ? ReadRef<int32_t>(m_pRef) : static_cast<int32_t>(m_int);
    case VarKind::UChar:
        return m_bByRef ? ReadRef<uint8_t>(m_pRef) : static_cast<int32_t>(m_int);
    case VarKind::UShort:
        return m_bByRef ? ReadRef<uint16_t>(m_pRef) : static_cast<int32_t>(m_int);
    default:
        return std::nullopt;
    }
}

VARIANT_BOOL Variant::GetVariantBool() const
{
    if (m_kind != VarKind::Bool)
        return kVariantBoolFalse;
    if (m_bByRef)
        return m_pRef ? ReadRef<VARIANT_BOOL>(m_pRef) : kVariantBoolFalse;
    return static_cast<VARIANT_BOOL>(m_int);
}

bool Variant::GetBool() const
{
    return GetVariantBool() != 0;
}

int32_t Variant::GetLong() const
{
    if (auto value = AsInteger())
        return *value;
    // Large values wrap: 4294967295 comes back as -1. GetULong calls back here only for other
    // kinds, so the two cannot recurse endlessly.
    if (m_kind == VarKind::ULong)
        return static_cast<int32_t>(GetULong());
    return 0;
}

uint32_t Variant::GetULong() const
{
    if (m_kind == VarKind::ULong) {
        if (m_bByRef)
            return m_pRef ? ReadRef<uint32_t>(m_pRef) : 0;
        return static_cast<uint32_t>(m_int);
    }
    // A negative integer wraps as well: a Short of -1 gives 4294967295.
    return static_cast<uint32_t>(GetLong());
}

double Variant::GetDouble() const
{
    if (m_kind != VarKind::Double)
        return 0.0;
    if (m_bByRef)
        return m_pRef ? ReadRef<double>(m_pRef) : 0.0;
    return m_real;
}

DATE Variant::GetDate() const
{
    if (m_kind != VarKind::Date)
        return 0.0;
    if (m_bByRef)
        return m_pRef ? ReadRef<DATE>(m_pRef) : 0.0;
    return m_real;
}

std::u16string Variant::GetBStr() const
{
    if (m_kind != VarKind::BStr)
        return {};
    if (m_bByRef)
        return m_pRef ? ReadRef<std::u16string>(m_pRef) : std::u16string();
    return m_str;
}

DispatchPtr Variant::GetDispatch() const
{
    if (m_kind != VarKind::Dispatch)
        return {};
    if (m_bByRef)
        return m_pRef ? ReadRef<DispatchPtr>(m_pRef) : DispatchPtr();
    return m_disp;
}

ByteBuffer Variant::GetBytes() const
{
    if (m_kind != VarKind::Bytes)
        return {};
    // Hands out the stored pointer without copying, so it is valid only as long as the buffer
    // behind it.
    return {static_cast<char*>(m_pRef), m_capacity};
}

Variant Variant::Detached() const
{
    Variant copy = *this;
    if (m_kind == VarKind::Bytes) {
        if (m_pRef && m_capacity > 0) {
            auto bytes = std::make_shared<std::vector<char>>(m_capacity);
            std::memcpy(bytes->data(), m_pRef, m_capacity);
            // The address must be taken before the vector's owner is moved away on the next
            // statement.
            copy.m_pRef = bytes->data();
            copy.m_pOwned = std::move(bytes);
        }
        return copy;
    }
    // By-value forms are complete after the plain copy, and a null reference stays a null
    // reference.
    if (!m_bByRef || !m_pRef)
        return copy;
    switch (m_kind) {
    case VarKind::Bool:
        copy.m_pOwned = CopyOf<VARIANT_BOOL>(m_pRef);
        break;
    case VarKind::Short:
        copy.m_pOwned = CopyOf<int16_t>(m_pRef);
        break;
    case VarKind::Long:
        copy.m_pOwned = CopyOf<int32_t>(m_pRef);
        break;
    case VarKind::UChar:
        copy.m_pOwned = CopyOf<uint8_t>(m_pRef);
        break;
    case VarKind::UShort:
        copy.m_pOwned = CopyOf<uint16_t>(m_pRef);
        break;
    case VarKind::ULong:
        copy.m_pOwned = CopyOf<uint32_t>(m_pRef);
        break;
    case VarKind::Double:
    case VarKind::Date:
        copy.m_pOwned = CopyOf<double>(m_pRef);
        break;
    case VarKind::BStr:
        copy.m_pOwned = CopyOf<std::u16string>(m_pRef);
        break;
    case VarKind::Dispatch:
        copy.m_pOwned = CopyOf<DispatchPtr>(m_pRef);
        break;
    case VarKind::Empty:
    case VarKind::Bytes:
        break;
    }
    // The copy stays by-reference, so getters and RefTarget now reach the private value. Plain
    // copies of the result share that storage through m_pOwned; a further Detached separates them.
    copy.m_pRef = copy.m_pOwned.get();
    return copy;
}

}  // namespace qx
