#pragma once
// The glyphs of the built-in stroke font by code: printable ASCII from Hershey's simplex
// roman, the Latin-1 letters and signs (and the few letters and signs Western European text
// needs beyond it: dashes, quotes, euro, Œ, Š, Ž, Ÿ) composed from those glyphs and small
// accents and strokes of our own.
#include <map>

#include "core/graphics/fonts/internal/HersheyGlyphs.h"

namespace qx::strokefont {

// ascii: the 96 glyphs of codes 32..127 in Hershey's units. Empty when there are fewer.
std::map<int, Glyph> ComposeGlyphs(const std::vector<Glyph>& ascii);

}  // namespace qx::strokefont
