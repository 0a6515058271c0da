#pragma once
#include <array>
#include <string_view>

#include "platform/ui/GdiTypes.h"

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

// "r,g,b" of three whole numbers 0..255 → the colour; anything else → false.
bool ParseColourText(std::string_view text, qx::ui::COLORREF& colour);

// The ten index colours of "View"/"Index1".."Index10" ("r,g,b", default "0,0,0"; a value
// that is not three numbers 0..255 counts as the default).
std::array<qx::ui::COLORREF, 10> ReadIndexColours(const qx::platform::ProfileStore& profile);

// Reads the device's index colours from the profile and selects its first pen and
// brush (index 1's colour), keeping the ones the context held before.
void LoadColours(CQuorvantixJobCompDC& device);
