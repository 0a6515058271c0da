/*
 * Calls the members of one held object and turns failure codes into exceptions. CallBool and
 * CallLong go through InvokeHelper, whose false means that there was no object to call.
 */
#include "platform/automation/DispatchDriver.h"

#include <string>

#include "platform/automation/ClassRegistry.h"

namespace qx {

namespace {

std::string DescribeFailure(HRESULT hr, DispId id)
{
    char hex[9];
    static constexpr char kDigits[] = "0123456789ABCDEF";
    auto code = static_cast<uint32_t>(hr);
    // Fills the digits from the right, four bits at a time: for 0x80020003 the 3 goes to hex[7]
    // and the 8 to hex[0].
    for (int i = 7; i >= 0; --i, code >>= 4)
        hex[i] = kDigits[code & 0xF];
    hex[8] = '\0';
    return "automation call of member " + std::to_string(id) + " failed (0x" + hex + ")";
}

}  // namespace

DispatchException::DispatchException(HRESULT hr, DispId id)
    : std::runtime_error(DescribeFailure(hr, id)), m_hr(hr), m_id(id)
{
}

bool DispatchDriver::CreateDispatch(std::string_view progId)
{
    m_pObject = ClassRegistry::CreateAnywhere(progId);
    return IsValid();
}

bool DispatchDriver::InvokeHelper(DispId id, std::vector<Variant> args, Variant* result)
{
    if (!m_pObject)
        return false;
    const HRESULT hr = m_pObject->Invoke(id, DISPATCH_METHOD, args, result);
    // Only negative codes throw; S_FALSE is 1 and counts as a call that succeeded.
    if (Failed(hr))
        throw DispatchException(hr, id);
    return true;
}

bool DispatchDriver::CallBool(DispId id, std::vector<Variant> args)
{
    Variant result;
    if (!InvokeHelper(id, std::move(args), &result))
        return false;
    return result.GetBool();
}

int32_t DispatchDriver::CallLong(DispId id, std::vector<Variant> args, int32_t fallback)
{
    Variant result;
    if (!InvokeHelper(id, std::move(args), &result))
        return fallback;
    return result.GetLong();
}

}  // namespace qx
