#pragma once
// Glyphs in Hershey's units: x from the glyph's centre, y down, the baseline at y = 9, capitals
// from y = -12, the x-height at y = -5, descenders down to y = 16. Read from James Hurt's
// format of the Hershey data (Debian's hershey-fonts-data) and composed from such glyphs.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::strokefont {

struct Point {
    double x = 0.0;
    double y = 0.0;
};
using Stroke = std::vector<Point>;

struct Glyph {
    double left = 0.0;   // where the glyph's cell starts
    double right = 0.0;  // and ends: the advance is right - left
    std::vector<Stroke> strokes;

    double Advance() const { return right - left; }
};

// The glyphs of one ".jhf" file, in file order (a 96-glyph file holds ASCII 32..127). Each
// glyph: a 5-digit number, a 3-digit count of pairs (the cell bounds included), the bounds and
// the points, two characters each as offsets from 'R'; " R" lifts the pen. A glyph may go on
// over the next lines (the original files wrap at 72 columns). Nothing for malformed data
// (error tells where).
std::optional<std::vector<Glyph>> ParseHershey(std::string_view text, std::string* error = nullptr);

}  // namespace qx::strokefont
