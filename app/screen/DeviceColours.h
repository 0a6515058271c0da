#pragma once
#include <array>
#include <string_view>

#include "uikit/GdiTypes.h"

namespace qx::platform {
class ProfileStore;
}
class CQuorvantixJobCompDC;

// Services of the screen devices: rounding of device coordinates and the preview
// colours of the user's profile.

// Nearest whole value as a float, halves away from zero.
float RoundDeviceCoord(float value);

// The profile the devices read (section "View"). The start-up sets the program's
// own; until then an empty one, so every colour is its default.
qx::platform::ProfileStore& GetAppProfile();
void SetAppProfile(qx::platform::ProfileStore* profile);

// The colours of the preview device, as the profile's section "View" gives them.
struct PreviewColours {
    qx::ui::COLORREF jump = qx::ui::RGB(0, 0, 255);   // "Jump": jump lines and their arrow heads
    qx::ui::COLORREF end = qx::ui::RGB(255, 0, 0);    // "End": marker on a path's last point
    qx::ui::COLORREF start = qx::ui::RGB(0, 255, 0);  // "Start": marker on a path's first point
    // Entry 0 "BackView" (255,255,255), entries 1..10 "Index1".."Index10" (0,0,0).
    std::array<qx::ui::COLORREF, 11> index{qx::ui::RGB(255, 255, 255)};
    bool operator==(const PreviewColours&) const = default;
};

// "r,g,b": each comma-separated part read as a C library atoi reads it (blanks, a sign,
// the digits up to the first other character; anything else 0), a missing part 0, each
// value keeping its low 8 bits ("300" is 44, "-1" 255).
qx::ui::COLORREF ReadColourText(std::string_view text);

// The section "View": "Jump" "0,0,255", "End" "255,0,0", "Start" "0,255,0",
// "BackView" "255,255,255", "Index1".."Index10" "0,0,0" for missing entries.
PreviewColours ReadPreviewColours(const qx::platform::ProfileStore& profile);

// Reads the device's colours from the profile and selects its first pen and brush (index
// 1's colour), keeping the ones the context held before.
void LoadColours(CQuorvantixJobCompDC& device);
