#pragma once
// Process-wide state of the editor's screen devices, on the user-interface thread only:
// the lens preview switch and the last point drawn, which every screen device shares so
// that a jump can start where the previous device ended.

void ToggleHiResDisplay();
bool IsHiResDisplay();

namespace qx::screen {

struct SharedPoint {
    int x = 0, y = 0;
};
SharedPoint& SharedLastPoint();
// Lens preview off, last point (0, 0): for tests.
void ResetScreenState();

}  // namespace qx::screen
