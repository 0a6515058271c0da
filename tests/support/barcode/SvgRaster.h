#pragma once
#include "tests/support/barcode/GreyImage.h"

#include <optional>
#include <string>

namespace qx::test {

// Renders the text of the SVG export device with rsvg-convert (Debian
// librsvg2-bin) in black on white at `umPerPixel`: everything drawn with
// white margins left and right and above and below it (mm), lines with round ends as a laser spot marks
// them. The device writes each polyline's stroke width in millimetres inside
// the polyline's own scaling, which would draw hairlines; the widths are put
// back to millimetres of the drawing first. Nothing, with the reason in
// `error`, when the text holds no polyline, rsvg-convert cannot be run or its
// image cannot be read.
std::optional<GreyImage> RenderExportSvg(const std::string& svg, double umPerPixel, double marginX,
                                         double marginY, std::string& error);

}  // namespace qx::test
