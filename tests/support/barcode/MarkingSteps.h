#pragma once
// The marking data's steps as the simulator's reader gives them ("jump x y", "mark x y",
// "last x y", "parameter n", ...) drawn as a camera sees the marked surface, for a decoder.
#include "tests/support/barcode/GreyImage.h"

#include <map>
#include <string>
#include <vector>

namespace qx::test {

// A stroke of the marking head in device units (0.1 um).
struct Stroke {
    double x0, y0, x1, y1, width;
};

// A rectangle of the marking field in millimetres, y upwards as the marking data has it.
struct Area {
    double left, bottom, right, top;
};

// Mark steps as strokes: "parameter n" selects level n + 1, whose line width (micrometres)
// the stroke takes; "jump" moves, "mark" and "last" draw from the last point. Empty, with
// the problem said, for a mark step on a level the widths lack.
std::vector<Stroke> StepStrokes(const std::vector<std::string>& steps, const std::map<int, double>& widthByLevel,
                                std::string& problem);

// The strokes inside the area as black lines with round ends on white, `micrometres` a pixel:
// a pixel is black when at least half of it is marked (4 x 4 samples).
GreyImage DrawStrokes(const std::vector<Stroke>& strokes, const Area& area, double micrometres);

}  // namespace qx::test
