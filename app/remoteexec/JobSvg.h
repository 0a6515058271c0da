#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class COrder;
class CPerDatabase;
class CSysFontPool;

namespace qx::remote {

// The cell-flag text of the remote commands as cell values: 0 for '0', 1 for any other
// character, one per character.
std::vector<std::int32_t> CellFlags(const std::string& text);

// Draws a private copy of the job as SVG text; the job itself is not changed. With a font
// pool (a database file's texts) its purging is suspended for the pass and the fonts the
// pass did not use are dropped after it. The cells, when given, go to the copy's matrices.
// An area other than four zeros is a rectangle (x0, y0, x1, y1) the drawing is measured
// and then fitted into, keeping its aspect ratio. False when no copy could be made.
bool RenderJobSvg(COrder& job, CPerDatabase* database, CSysFontPool* fontPool, const std::array<int, 4>& area,
                  const std::vector<std::int32_t>* cells, std::string& svg);

}  // namespace qx::remote
