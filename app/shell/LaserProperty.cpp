/*
 * Reads and writes controller values by name through the laser control's automation calls,
 * converting between UTF-8 and UTF-16 and turning a dispatch exception into false.
 */
#include "app/shell/LaserProperty.h"

#include "core/persist/TextHelpers.h"
#include "platform/automation/DispatchDriver.h"
#include "server/lasercontrol/CActiveLaserControl.h"

namespace qx::shell {

bool ReadLaserProperty(qx::DispatchDriver& laser, std::string_view name, std::string& value)
{
    // Emptied first, so a failed read leaves no stale text with the caller.
    value.clear();
    std::u16string wide;
    try {
        if (!laser.CallBool(IActiveLaserControl::GetPropertyW,
                            {qx::Variant(Utf8ToCStringW(name)), qx::Variant::Ref(&wide)}))
            return false;
    } catch (const qx::DispatchException&) {
        return false;
    }
    value = CStringWToUtf8(wide);
    return true;
}

bool WriteLaserProperty(qx::DispatchDriver& laser, std::string_view name, const std::string& value)
{
    // The call takes its text by reference, so it gets a local copy.
    std::u16string wide = Utf8ToCStringW(value);
    try {
        return laser.CallBool(IActiveLaserControl::SetPropertyW,
                              {qx::Variant(Utf8ToCStringW(name)), qx::Variant::Ref(&wide)});
    } catch (const qx::DispatchException&) {
        return false;
    }
}

}  // namespace qx::shell
