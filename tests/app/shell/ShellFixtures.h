#pragma once
#include <memory>

class CCFont;

namespace qx::test {

// A stroke font with one glyph, 'I': a stroke from (0, 0) to (0, 1000) and one across from
// (0, 1000) to (150, 1000), advance 200 (narrow: five times as high as its advance).
std::unique_ptr<CCFont> MakeStrokeFont();

}  // namespace qx::test
