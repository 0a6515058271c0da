/*
 * Turns a job into SVG text by drawing a copy of it to an SVG device. RenderJobSvg hands the copy
 * its cell values, in the form CellFlags makes from text, before the first drawing; if an area is
 * given, a measuring pass comes ahead of the real one.
 */
#include "app/remoteexec/JobSvg.h"

#include <memory>
#include <sstream>

#include "core/devices/CSVGOutDC.h"
#include "core/graphics/fonts/CFontPool.h"
#include "core/orders/COrder.h"

namespace qx::remote {

std::vector<std::int32_t> CellFlags(const std::string& text)
{
    std::vector<std::int32_t> cells;
    cells.reserve(text.size());
    // "0x1" gives 0, 1, 1; an empty text gives no cells.
    for (char c : text)
        cells.push_back(c == '0' ? 0 : 1);
    return cells;
}

bool RenderJobSvg(COrder& job, CPerDatabase* database, CSysFontPool* fontPool, const std::array<int, 4>& area,
                  const std::vector<std::int32_t>* cells, std::string& svg)
{
    std::ostringstream stream;
    CSVGOutDC device(stream);
    if (fontPool)
        fontPool->SuspendPurge();
    int assigned = 0;
    std::unique_ptr<COrder> copy = job.CreateCopy(database, assigned, fontPool, &device, true);
    if (!copy) {
        if (fontPool)
            fontPool->PurgeUnused();
        return false;
    }
    if (cells)
        copy->SetMarkableCells(cells->data(), static_cast<int>(cells->size()));
    // An area of {0, 0, 0, 0} skips the measuring pass and the fitting.
    if (area != std::array<int, 4>{}) {
        device.m_bMeasureOnly = true;
        copy->Draw(&device);
        device.m_bMeasureOnly = false;
        device.FitToRect(area[0], area[1], area[2], area[3]);
        copy->SetPrepareMode(1);
    }
    // Drawn once for the output: a second pass would write every path twice.
    device.Begin();
    copy->Draw(&device);
    device.End();
    svg = stream.str();
    // The copy goes before the purge, so it cannot outlive a font the pool drops.
    copy.reset();
    if (fontPool)
        fontPool->PurgeUnused();
    return true;
}

}  // namespace qx::remote
