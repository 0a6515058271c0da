/*
 * Turns the "r,g,b" texts of the profile's "View" section into colours for the preview device, and
 * rounds device coordinates. LoadColours takes the registered profile, has ReadPreviewColours read
 * each entry with its default text, and hands the finished set to the device. Readers share one
 * registered pointer, so a profile set later affects only later reads.
 */
#include "app/screen/DeviceColours.h"

#include <cstdint>
#include <string>

#include "app/screen/CQuorvantixJobCompDC.h"
#include "core/persist/Rounding.h"
#include "platform/sys/MemoryProfile.h"
#include "platform/sys/ProfileStore.h"

namespace {

qx::platform::ProfileStore* g_pProfile = nullptr;

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The low 8 bits of what atoi gives for the part. Digits are summed modulo 2^32, so an
// overlong number (undefined for atoi) still has a defined low byte.
int LowByteOf(std::string_view part)
{
    std::size_t i = 0;
    while (i < part.size() && IsCSpace(part[i]))
        ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '+' || part[i] == '-'))
        negative = part[i++] == '-';
    uint32_t value = 0;
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i)
        value = value * 10u + uint32_t(part[i] - '0');
    // Unsigned negation wraps modulo 2^32, which 256 divides, so the low byte stays right: "-2"
    // becomes 0xFFFFFFFE and gives 254.
    if (negative)
        value = 0u - value;
    return int(value & 0xFFu);
}

qx::ui::COLORREF Entry(const qx::platform::ProfileStore& profile, const char* name, std::string_view def)
{
    return ReadColourText(profile.GetProfileString("View", name, def));
}

}  // namespace

float RoundDeviceCoord(float value)
{
    // Widening to double is exact, so a half is still a half when it is rounded.
    return static_cast<float>(RoundHalfAway(static_cast<double>(value)));
}

qx::platform::ProfileStore& GetAppProfile()
{
    static qx::platform::MemoryProfile empty;
    return g_pProfile != nullptr ? *g_pProfile : empty;
}

// Only the pointer is kept, so the profile must outlive its use here; null brings back the empty
// one.
void SetAppProfile(qx::platform::ProfileStore* profile)
{
    g_pProfile = profile;
}

qx::ui::COLORREF ReadColourText(std::string_view text)
{
    int parts[3] = {0, 0, 0};
    for (int& part : parts) {
        const std::size_t comma = text.find(',');
        // Without a comma the length is npos and the part is the whole rest, so "10,20" gives 10,
        // 20 and 0.
        part = LowByteOf(text.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return qx::ui::RGB(parts[0], parts[1], parts[2]);
}

PreviewColours ReadPreviewColours(const qx::platform::ProfileStore& profile)
{
    PreviewColours colours;
    colours.jump = Entry(profile, "Jump", "0,0,255");
    colours.end = Entry(profile, "End", "255,0,0");
    colours.start = Entry(profile, "Start", "0,255,0");
    colours.index[0] = Entry(profile, "BackView", "255,255,255");
    for (std::size_t i = 1; i < colours.index.size(); ++i)
        colours.index[i] = Entry(profile, ("Index" + std::to_string(i)).c_str(), "0,0,0");
    return colours;
}

void LoadColours(CQuorvantixJobCompDC& device)
{
    device.TakeColours(ReadPreviewColours(GetAppProfile()));
}
