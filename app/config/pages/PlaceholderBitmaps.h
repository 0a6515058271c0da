#pragma once

// The configuration pages' bitmaps drawn at run time: the trigger pictures (6500, five
// 16-pixel pictures: falling edge, rising edge, automatic, none, program) and the marking
// head in its eight mounting orientations (5801 to 5810). Registered once; a bitmap the
// program already has under such an id is kept.

namespace qx::config {

void RegisterPlaceholderBitmaps();

}  // namespace qx::config
