#pragma once
#include "tests/support/barcode/GreyImage.h"

#include <optional>
#include <string>
#include <vector>

namespace qx::test {

// Renders the text of the SVG export device with rsvg-convert (Debian
// librsvg2-bin) in black on white at `umPerPixel`: the device's viewBox with
// white margins left and right and above and below it (mm). Nothing, with the
// reason in `error`, when the text holds no polyline or viewBox, rsvg-convert
// cannot be run or its image cannot be read.
std::optional<GreyImage> RenderExportSvg(const std::string& svg, double umPerPixel, double marginX,
                                         double marginY, std::string& error);

// Renders an SVG file as it stands with rsvg-convert on white (at `dpi` dots per inch for
// sizes in real units, rsvg-convert's own 90 when 0); nothing, with the reason in `error`,
// when rsvg-convert cannot be run or its image cannot be read.
std::optional<GreyImage> RenderSvgFile(const std::string& path, std::string& error, double dpi = 0.0);

// Standard output of a program run with an argument list (found on PATH unless the name
// holds a slash), or nothing when it cannot start or fails.
std::optional<std::string> RunForOutput(const std::vector<std::string>& argv);

}  // namespace qx::test
