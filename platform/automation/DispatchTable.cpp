/*
 * Brings a call's argument into its declared kind before the member sees it. DispatchTable's
 * Invoke runs this for each argument and stops the call at the first failure.
 */
#include "platform/automation/DispatchTable.h"

namespace qx {

namespace {

bool Widens(VarKind from, VarKind to)
{
    switch (from) {
    case VarKind::UChar:
        return to == VarKind::Short || to == VarKind::UShort || to == VarKind::Long || to == VarKind::ULong;
    case VarKind::Short:
        return to == VarKind::Long;
    case VarKind::UShort:
        return to == VarKind::Long || to == VarKind::ULong;
    default:
        return false;
    }
}

}  // namespace

HRESULT CoerceArgument(const Variant& arg, const ParamSpec& spec, Variant& out)
{
    if (arg.IsByRef() != spec.byRef)
        return DISP_E_TYPEMISMATCH;
    if (arg.GetKind() == spec.kind) {
        // A null variable of the right kind gets its own code, E_POINTER, unless the declaration
        // lets the member check it.
        if (spec.byRef && !arg.RefTarget<void>() && !spec.nullAllowed)
            return E_POINTER;
        out = arg;
        return S_OK;
    }
    if (spec.byRef || !Widens(arg.GetKind(), spec.kind))
        return DISP_E_TYPEMISMATCH;
    // Widening sources have at most 16 bits, so the value fits and the casts below lose nothing:
    // UChar 200 becomes Short 200.
    const int32_t value = *arg.AsInteger();
    switch (spec.kind) {
    case VarKind::Short:
        out = Variant(static_cast<int16_t>(value));
        break;
    case VarKind::UShort:
        out = Variant(static_cast<uint16_t>(value));
        break;
    case VarKind::Long:
        out = Variant(value);
        break;
    case VarKind::ULong:
        out = Variant(static_cast<uint32_t>(value));
        break;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

}  // namespace qx
