#pragma once
#include <cmath>

// Jobrix lays out its windows in twips, as the original forms did: 1440 twips to the inch,
// so px = twips × dpi / 1440.

namespace qx::jobrix::ui {

inline constexpr int kTwipsPerInch = 1440;

inline int TwipsToPx(double twips, int dpi) {
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

inline double PxToTwips(double px, int dpi) { return dpi > 0 ? px * kTwipsPerInch / dpi : 0.0; }

}  // namespace qx::jobrix::ui
