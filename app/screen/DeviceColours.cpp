#include "app/screen/DeviceColours.h"

#include <charconv>
#include <string>

#include "app/screen/CQuorvantixJobCompDC.h"
#include "core/persist/Rounding.h"
#include "platform/sys/MemoryProfile.h"
#include "platform/sys/ProfileStore.h"

namespace {

qx::platform::ProfileStore* g_pProfile = nullptr;

}  // namespace

float RoundDeviceCoord(float value)
{
    return static_cast<float>(RoundHalfAway(static_cast<double>(value)));
}

qx::platform::ProfileStore& GetAppProfile()
{
    static qx::platform::MemoryProfile empty;
    return g_pProfile != nullptr ? *g_pProfile : empty;
}

void SetAppProfile(qx::platform::ProfileStore* profile)
{
    g_pProfile = profile;
}

bool ParseColourText(std::string_view text, qx::ui::COLORREF& colour)
{
    int parts[3] = {0, 0, 0};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        while (p < end && *p == ' ')
            ++p;
        auto [next, ec] = std::from_chars(p, end, parts[i]);
        if (ec != std::errc() || parts[i] < 0 || parts[i] > 255)
            return false;
        p = next;
        while (p < end && *p == ' ')
            ++p;
        if (i < 2) {
            if (p == end || *p != ',')
                return false;
            ++p;
        }
    }
    if (p != end)
        return false;
    colour = qx::ui::RGB(parts[0], parts[1], parts[2]);
    return true;
}

std::array<qx::ui::COLORREF, 10> ReadIndexColours(const qx::platform::ProfileStore& profile)
{
    std::array<qx::ui::COLORREF, 10> colours{};
    for (int i = 0; i < 10; ++i) {
        const std::string text = profile.GetProfileString("View", "Index" + std::to_string(i + 1), "0,0,0");
        if (!ParseColourText(text, colours[static_cast<std::size_t>(i)]))
            colours[static_cast<std::size_t>(i)] = 0;
    }
    return colours;
}

void LoadColours(CQuorvantixJobCompDC& device)
{
    device.TakeColours(ReadIndexColours(GetAppProfile()));
}
