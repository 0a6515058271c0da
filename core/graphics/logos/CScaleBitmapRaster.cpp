// Marking a scaled bitmap: DOT, GRID, MEANDER and SWIPE rasters.
//
// Each algorithm is written for runs along the bitmap's x axis ("row mode");
// in column mode the same code runs with the axes exchanged, through the
// along/across helpers below.
#include "core/graphics/logos/CScaleBitmap.h"

#include "core/graphics/logos/RoundBitmapCoord.h"
#include "core/geometry/StrokeLayout.h"
#include "core/graphics/polygroups/CPolyPoint.h"
#include "core/graphics/logos/internal/BitmapFrame.h"
#include "core/graphics/logos/internal/ShapeCells.h"
#include "core/model/PParameter.h"
#include "core/devices/PDC.h"
#include "core/persist/CDrawOptions.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegreesToRadians = 0.017453292;

// A point given along and across the runs, as bitmap x, y.
struct AxisPoint {
    // True when runs lie along the bitmap's y axis, so that along becomes y and across becomes x.
    bool column;
    double x(double along, double across) const { return column ? across : along; }
    double y(double along, double across) const { return column ? along : across; }
};

void MapPoint(const CTransMatrix& R, double x, double y, std::int32_t& outX, std::int32_t& outY)
{
    float fx = static_cast<float>(x);
    float fy = static_cast<float>(y);
    R.TransformXY(fx, fy);
    outX = qx::ToDevice(fx);
    outY = qx::ToDevice(fy);
}

void Line(PDC* device, const CTransMatrix& R, double x0, double y0, double x1, double y1)
{
    std::int32_t ax, ay, bx, by;
    MapPoint(R, x0, y0, ax, ay);
    MapPoint(R, x1, y1, bx, by);
    // The 2 is the number of points in the stroke, the same count that DrawPolyline passes for its
    // longer lists.
    device->MoveTo(ax, ay, 2);
    device->LineTo(bx, by);
}

// Drawn length of one pixel of scale a when pixels snap to whole line widths;
// 0 when the scale is too small to hold a device unit.
double SnappedPixel(double a, double lw)
{
    // A pixel becomes as many whole line widths as fit, at least one. With lw 100, a scale of 350
    // gives 3 widths and 300 / 350 = 0.857, while a scale of 60 gives one width and 100 / 60 =
    // 1.67, a pixel larger than asked for.
    const int q = RoundBitmapCoord(std::fabs(a));
    if (q <= 0)
        return 0.0;
    double n = std::trunc(q / lw);
    if (n < 1.0)
        n = 1.0;
    return n * lw / q;
}

// NaN, infinities, zero and negative values all fail, so a value that passes can be divided by.
bool Usable(double v) { return std::isfinite(v) && v > 0.0; }

// The cells of DOT and MEANDER and how they sample the bitmap.
struct CellGrid {
    // p is the larger scale, c the side of a cell in device units, e the distance from one cell to
    // the next, and Bx and By the size of the whole box with its gaps.
    double p = 0, c = 0, e = 0, Bx = 0, By = 0;
    int runs = 0, cells = 0;            // runs of cells along
    double startAlong = 0, stepAlong = 0, startAcross = 0, stepAcross = 0;

    CellGrid(const qx::BitmapFrame& f, int width, int height)
    {
        p = std::max(std::fabs(f.sx), std::fabs(f.sy));
        // A cell is never smaller than the line pitch. With 100 pixels over 5000 units a pixel is
        // 50; a pitch of 100 makes the cell 100, the count 50 and the step 2, so every second
        // pixel is sampled.
        c = std::max({f.Ax / width, f.Ay / height, f.pitch});
        const int nx = RoundBitmapCoord(f.Ax / c);
        const int ny = RoundBitmapCoord(f.Ay / c);
        e = c + 10.0 * f.spacing;
        Bx = f.storedW * std::fabs(f.sx);
        By = f.storedH * std::fabs(f.sy);
        const int alongPixels = f.column ? height : width;
        const int acrossPixels = f.column ? width : height;
        cells = f.column ? ny : nx;
        runs = f.column ? nx : ny;
        // With no cell or no run the steps stay 0, which avoids dividing by zero; the drawing
        // loops then have nothing to walk.
        if (cells > 0 && runs > 0) {
            stepAlong = static_cast<double>(alongPixels) / cells;
            stepAcross = static_cast<double>(acrossPixels) / runs;
        }
        // Sampling from the far side starts at the last pixel and walks down, in step with the
        // drawing, which begins at the far edge too.
        if (f.far) {
            startAcross = acrossPixels - 1;
            stepAcross = -stepAcross;
        }
    }

    // The pixel sampled by cell k of run r (serpentine order).
    void Sample(const qx::BitmapFrame& f, int r, int k, int& px, int& py) const
    {
        // Odd runs go back: with 5 cells, k = 0 of run 1 is cell 4, beside the cell where run 0
        // ended.
        const int along = r % 2 == 0 ? k : cells - 1 - k;
        const auto a = static_cast<int>(startAlong + along * stepAlong);
        const auto b = static_cast<int>(startAcross + r * stepAcross);
        px = f.column ? b : a;
        py = f.column ? a : b;
    }
};

}  // namespace

void CScaleBitmap::TakeDeviceOptions(const PDC& device)
{
    const CDrawOptions* options = device.GetDrawOptions();
    // Without options the members keep what they last held.
    if (!options)
        return;
    m_bInverted = options->m_bInverted != 0;
    m_bScalable = options->m_bScalable != 0;
    m_iDithering = options->m_iDithering;
    m_iRepresentation = options->m_iStyle;
    m_fSwipeJump = options->m_fSwipeJumpDistance;
    m_fSwipeDisplacement = options->m_fSwipeLineDisplacement;
}

void CScaleBitmap::DrawWith(PDC* device, const CTransMatrix& R, float spacing, bool wholeModules)
{
    if (!device || !m_pPixels)
        return;
    TakeDeviceOptions(*device);
    switch (m_iRepresentation) {
    case kDot:
        // A device that draws its rasters again gets dots made on the fly. For the others
        // PrepareDots must come first, since DrawDots takes its points from the shape cells.
        if (device->DrawsRastersAgain()) {
            DrawDotsUnkept(device, R, spacing);
            break;
        }
        PrepareDots(device, R, spacing);
        DrawDots(device, R, spacing);
        break;
    case kGrid:
        DrawLines(device, R, spacing, false, wholeModules);
        break;
    case kMeander:
        DrawMeander(device, R, spacing);
        break;
    case kSwipe:
        DrawLines(device, R, spacing, true, wholeModules);
        break;
    default:
        break;
    }
}

// Fills f with the measures that all rasters share, and returns false when nothing can be marked.
// With cells set (DOT and MEANDER) snapped pixels take the larger scale on both axes; the line
// rasters snap each axis by its own scale.
bool CScaleBitmap::MakeFrame(PDC* device, const CTransMatrix& R, float spacing, bool cells, qx::BitmapFrame& f)
{
    // Zeroed first, so a failed frame leaves no drawn size behind; the real size is set only at
    // the end.
    m_fDrawnWidth = 0.0f;
    m_fDrawnHeight = 0.0f;
    if (!device || !m_pPixels || m_iPixWidth <= 0 || m_iPixHeight <= 0)
        return false;
    const PParameter* parameter = device->GetParameter();
    f.hasParameter = parameter != nullptr;
    if (parameter) {
        // The lower bound keeps a zero width out of the divisions by lw: a GetLineWidth of 5 gives
        // 50, which is raised to 100.
        f.lw = std::max(100.0, 10.0 * parameter->GetLineWidth());
        f.ov = parameter->GetLineOverlapFactor();
    }
    f.pitch = f.lw * f.ov;
    f.spacing = spacing;
    if (!Usable(f.pitch) || !std::isfinite(f.spacing))
        return false;

    // The linear part alone; the projection only where the box is measured with it.
    const CTransMatrix linear(R.a11, R.a12, R.a21, R.a22, 0.0f, 0.0f);
    float sx = 0.0f, sy = 0.0f;
    linear.GetScaleFactors(sx, sy);
    f.sx = sx;
    f.sy = sy;
    const double a = std::max(std::fabs(f.sx), std::fabs(f.sy));
    if (!Usable(std::fabs(f.sx)) || !Usable(std::fabs(f.sy)))
        return false;

    // W and H are in bitmap units, before scaling. A scalable bitmap keeps one unit per pixel.
    // Otherwise a pixel is resized to whole line widths, and a scale too small for that gives 0,
    // which the test of Ax and Ay turns down.
    if (m_bScalable) {
        f.W = m_iPixWidth;
        f.H = m_iPixHeight;
    } else {
        const double ex = SnappedPixel(cells ? a : f.sx, f.lw);
        const double ey = SnappedPixel(cells ? a : f.sy, f.lw);
        f.W = m_iPixWidth * ex;
        f.H = m_iPixHeight * ey;
    }
    // The gap in bitmap units: a spacing of 5 at scale 100 is 50 / 100, half a pixel. The line
    // rasters use the y scale for the gaps of both axes.
    f.gap = 10.0 * f.spacing / (cells ? a : std::fabs(f.sy));
    f.storedW = f.W;
    f.storedH = f.H;
    // There is one gap fewer than there are pixels: 8 pixels of size 1 with a gap of 0.5 take 8 +
    // 3.5 = 11.5. Ax and Ay are measured from W and H, so they leave the gaps out.
    if (f.spacing > 0) {
        f.storedW += f.gap * (m_iPixWidth - 1);
        f.storedH += f.gap * (m_iPixHeight - 1);
    }

    float wx = static_cast<float>(f.W), wy = 0.0f;
    float hx = 0.0f, hy = static_cast<float>(f.H);
    if (cells) {
        linear.TransformXY(wx, wy);
        linear.TransformXY(hx, hy);
    } else {
        CTransMatrix projected(R);
        // With the translation cleared, the mapped corner is the box edge itself and its length
        // can be measured.
        projected.tx = 0.0f;
        projected.ty = 0.0f;
        projected.TransformXY(wx, wy);
        projected.TransformXY(hx, hy);
    }
    f.Ax = std::hypot(wx, wy);
    f.Ay = std::hypot(hx, hy);
    if (!Usable(f.Ax) || !Usable(f.Ay) || !std::isfinite(f.storedW) || !std::isfinite(f.storedH))
        return false;
    // A box beyond the device's coordinate range cannot be marked; its raster
    // rows alone could run into the billions.
    constexpr double kDeviceRange = 2147483647.0;
    if (f.Ax > kDeviceRange || f.Ay > kDeviceRange)
        return false;

    // The device's rotation is added before the run direction is chosen. The larger of the two
    // elements decides, a tie gives row mode, and a positive one starts the raster at the far
    // side: 100 and 0 mean column mode from the far side.
    CTransMatrix turned(linear);
    turned.Rotate(device->GetRotation() * kDegreesToRadians);
    const float dx = turned.a11;
    const float dy = turned.a21;
    f.column = std::fabs(dx) > std::fabs(dy);
    f.far = f.column ? dx > 0.0f : dy > 0.0f;

    m_fDrawnWidth = static_cast<float>(f.storedW);
    m_fDrawnHeight = static_cast<float>(f.storedH);
    return true;
}

// Works in two stages: it first lists the raster rows, each with its place across the runs, then
// draws each inked run of a row as one line. GRID and SWIPE share it; SWIPE adds the jump and the
// shift along the row and has no rows left out.
void CScaleBitmap::DrawLines(PDC* device, const CTransMatrix& R, float spacing, bool swipe, bool wholeModules)
{
    qx::BitmapFrame f;
    if (!MakeFrame(device, R, spacing, false, f))
        return;
    // Without a parameter block one diagonal stands for the bitmap; MEANDER and DOT draw the other
    // diagonal.
    if (!f.hasParameter) {
        Line(device, R, 0.0, 0.0, m_iPixWidth, m_iPixHeight);
        return;
    }
    // Distance between raster rows, in pixels. Scalable: 100 pixels over 20000 units at a pitch of
    // 50 give 0.25. Otherwise a whole number of lines fills a pixel: 300 units at a pitch of 100
    // give 1 / 3, with one line per pixel as the least, and both axes take the coarser step.
    double ux, uy;
    if (m_bScalable) {
        ux = m_iPixWidth * f.pitch / f.Ax;
        uy = m_iPixHeight * f.pitch / f.Ay;
    } else {
        const int kx = RoundBitmapCoord(f.Ax / m_iPixWidth / f.pitch);
        const int ky = RoundBitmapCoord(f.Ay / m_iPixHeight / f.pitch);
        ux = kx > 1 ? 1.0 / kx : 1.0;
        uy = ky > 1 ? 1.0 / ky : 1.0;
        ux = uy = std::max(ux, uy);
    }
    const AxisPoint axes{f.column};
    const int alongPixels = f.column ? m_iPixHeight : m_iPixWidth;
    const int acrossPixels = f.column ? m_iPixWidth : m_iPixHeight;
    const double alongStep = f.column ? uy : ux;
    const double acrossStep = f.column ? ux : uy;
    const double alongPixel = (f.column ? f.H : f.W) / alongPixels;   // ex in row mode
    const double acrossPixel = (f.column ? f.W : f.H) / acrossPixels; // ey in row mode
    // Half a raster step. The ends of the runs are inset by it, and so is the first row when rows
    // lie one pitch apart.
    const double half = 0.5 * alongStep * acrossPixel;
    const double acrossSize = f.column ? f.storedW : f.storedH;
    const double advance = f.far ? -1.0 : 1.0;
    const int rows = RoundBitmapCoord(acrossPixels / acrossStep);

    // SWIPE values in pixel units along the runs.
    const double alongScale = f.column ? f.sy : f.sx;
    // A jump of 2 at scale 100 is 20 / 100 = 0.2 of a pixel. For GRID both values are 0.
    const double jump = swipe ? m_fSwipeJump * 10.0 / alongScale : 0.0;
    const double shift = swipe ? m_fSwipeDisplacement * 10.0 / alongScale : 0.0;

    // A device that keeps only the extent gets the outer runs of the outermost rows of each
    // pixel row: every device coordinate follows a point's place along its row and across
    // the rows, so the points between lie within those (no projection, no swipe jumps, the
    // pixels in order along a row).
    const bool edgesOnly = !swipe && device->KeepsExtentOnly() && R.GetProjection() == nullptr &&
                           alongPixel + f.gap > 0.0;

    // Where each raster row lies across the runs, which pixel row it samples and which way
    // it runs (rows alternate).
    struct RasterRow {
        // In bitmap units with the gaps included, whereas sampled is a plain pixel index.
        double across;
        int sampled;
        bool forwards;
    };
    std::vector<RasterRow> rasterRows;
    if (wholeModules) {
        // Every pixel row its own lines over its full size, by the stroke
        // rule, instead of rows one pitch apart across the whole bitmap.
        const double pixelDevice = (f.column ? f.Ax : f.Ay) / acrossPixels;
        const qx::StrokeLayout layout = qx::LayoutStrokes(static_cast<float>(pixelDevice), static_cast<float>(f.lw),
                                                          static_cast<float>(f.pitch));
        // The stroke layout is worked out in device units, like line width and pitch; this factor
        // takes its offsets back to bitmap units.
        const double toPixel = acrossPixel / pixelDevice;
        rasterRows.reserve(static_cast<std::size_t>(acrossPixels) * static_cast<std::size_t>(layout.count));
        for (int m = 0; m < acrossPixels; ++m) {
            // From the far side the pixel rows, and below the lines within each, are taken in
            // reverse, so the raster moves steadily across the bitmap.
            const int sampled = f.far ? acrossPixels - 1 - m : m;
            const double low = sampled * (acrossPixel + f.gap);
            for (int k = 0; k < layout.count; ++k) {
                // A pixel row's lines lie in their order across it: for the extent its
                // first and last.
                if (edgesOnly && k != 0 && k != layout.count - 1)
                    continue;
                const int line = f.far ? layout.count - 1 - k : k;
                // A single line goes through the pixel's middle. Otherwise the first lies half a
                // line width inside the edge: with lw 100, pitch 100 and a layout gap of 25, three
                // lines lie at 50, 175 and 300.
                const double offset =
                    layout.count == 1 ? pixelDevice / 2.0 : f.lw / 2.0 + line * (f.pitch + layout.gap);
                const bool forwards = (static_cast<long long>(m) * layout.count + k) % 2 == 0;
                rasterRows.push_back({low + offset * toPixel, sampled, forwards});
            }
        }
    } else {
        rasterRows.reserve(static_cast<std::size_t>(std::max(rows, 0)));
        double across = f.far ? acrossSize - half : half;
        int previous = -1;
        for (int i = 0; i < rows; ++i) {
            // The offsets make the rounding pick the pixel a row lies in. With 8 pixels in 24
            // rows, rows 0 to 2 give -0.49, -0.16 and 0.18, all pixel 0, and row 3 gives 0.51,
            // pixel 1. From the far side row 0 gives 7.49, pixel 7, and row 3 gives 6.49, pixel 6.
            const double position = f.far ? acrossPixels - 0.51 - static_cast<double>(i) * acrossPixels / rows
                                          : -0.49 + static_cast<double>(i) * acrossPixels / rows;
            const int sampled = std::clamp(RoundBitmapCoord(position), 0, acrossPixels - 1);
            if (i > 0) {
                across += advance * acrossPixel * acrossStep;
                // Gaps lie between pixels, so one is added when the sampled pixel changes and not
                // between the rows of one pixel.
                if (sampled != previous)
                    across += advance * f.gap;
            }
            previous = sampled;
            rasterRows.push_back({across, sampled, i % 2 == 0});
        }
    }

    // Where pixel j begins along the row, with the gaps before it included.
    auto low = [&](int j) { return j * (alongPixel + f.gap); };
    // Row i, every run; with outerRunsOnly its first and last run alone.
    auto drawRow = [&](std::size_t i, bool outerRunsOnly) {
        const double across = rasterRows[i].across;
        const int sampled = rasterRows[i].sampled;
        const bool forwards = rasterRows[i].forwards;
        const double dir = forwards ? 1.0 : -1.0;
        // Takes the run's pixels in walking order, so first is the higher index in a backward row.
        // Pixels 2 to 4 of size 1, with half = 0.125 and no gap, run from 2.125 to 4.875 forwards
        // and from 4.875 to 2.125 backwards. A run is one line, so gaps inside it are drawn over.
        auto emit = [&](int first, int last, bool firstOfRow) {
            double start = forwards ? low(first) + half : low(first) + alongPixel - half;
            double end = forwards ? low(last) + alongPixel - half : low(last) + half;
            if (swipe) {
                // The jump goes once per row to a point before the unshifted start; only then are
                // both ends shifted in the running direction.
                if (firstOfRow) {
                    std::int32_t jx, jy;
                    const double back = start - dir * jump;
                    MapPoint(R, axes.x(back, across), axes.y(back, across), jx, jy);
                    device->JumpTo(jx, jy);
                }
                start += dir * shift;
                end += dir * shift;
            }
            Line(device, R, axes.x(start, across), axes.y(start, across), axes.x(end, across),
                 axes.y(end, across));
        };
        auto ink = [&](int j) { return f.column ? IsInk(sampled, j) : IsInk(j, sampled); };
        if (outerRunsOnly) {
            // Ink at 1, 2, 5 and 9 gives the runs 1 to 2 and 9 to 9; the run at 5 lies between
            // them and cannot widen the extent. A row without ink draws nothing.
            int lo = 0;
            while (lo < alongPixels && !ink(lo))
                ++lo;
            if (lo == alongPixels)
                return;
            int loEnd = lo;
            while (loEnd + 1 < alongPixels && ink(loEnd + 1))
                ++loEnd;
            int hi = alongPixels - 1;
            // Needs no bound of its own: it stops at lo at the latest, which is known to be inked.
            while (!ink(hi))
                --hi;
            int hiStart = hi;
            // The search stops short of the first run. When the row has a single run, hi equals
            // loEnd, hiStart stays there and the second emit is left out.
            while (hiStart - 1 > loEnd && ink(hiStart - 1))
                --hiStart;
            // As the whole walk hands them over: a backward row's run from its high end.
            if (forwards)
                emit(lo, loEnd, true);
            else
                emit(loEnd, lo, true);
            if (hiStart > loEnd) {
                if (forwards)
                    emit(hiStart, hi, false);
                else
                    emit(hi, hiStart, false);
            }
            return;
        }
        // Both are kept in walking order, as emit expects them; a runStart of -1 means that no run
        // is open.
        int runStart = -1;
        int runEnd = -1;
        bool firstOfRow = true;
        for (int step = 0; step < alongPixels; ++step) {
            const int j = forwards ? step : alongPixels - 1 - step;
            if (ink(j)) {
                if (runStart < 0)
                    runStart = j;
                runEnd = j;
            } else if (runStart >= 0) {
                emit(runStart, runEnd, firstOfRow);
                firstOfRow = false;
                runStart = -1;
            }
        }
        // A run that reaches the end of the row has no blank pixel after it to close it.
        if (runStart >= 0)
            emit(runStart, runEnd, firstOfRow);
    };

    if (!edgesOnly) {
        // Unturned, the rows of one pixel row differ only across, where the device may show
        // several as one (a screen's pixel row): those it shows alike are left out.
        const bool level = !swipe && R.a12 == 0.0f && R.a21 == 0.0f && R.GetProjection() == nullptr;
        // No pixel has this index, so the first row is always drawn.
        int lastSampled = -1;
        std::int32_t lastCross = 0;
        for (std::size_t i = 0; i < rasterRows.size(); ++i) {
            if (level) {
                std::int32_t x, y;
                const double across = rasterRows[i].across;
                MapPoint(R, axes.x(0.0, across), axes.y(0.0, across), x, y);
                const std::int32_t cross = f.column ? x : y;
                // Compared with the last row drawn, not the last one left out, so small steps add
                // up until a row shows differently. A new pixel row is drawn even at the same
                // place, because its ink may differ.
                if (rasterRows[i].sampled == lastSampled && device->DrawsAlikeAcross(lastCross, cross, f.column))
                    continue;
                lastSampled = rasterRows[i].sampled;
                lastCross = cross;
            }
            drawRow(i, false);
        }
        return;
    }
    // Rows of one pixel row stand next to each other in the list, so each group is one stretch of
    // it. Its two outermost rows bound the others, and a group of one row is drawn once.
    for (std::size_t i = 0; i < rasterRows.size();) {
        std::size_t nearest = i, farthest = i, next = i;
        for (; next < rasterRows.size() && rasterRows[next].sampled == rasterRows[i].sampled; ++next) {
            if (rasterRows[next].across < rasterRows[nearest].across)
                nearest = next;
            if (rasterRows[next].across > rasterRows[farthest].across)
                farthest = next;
        }
        drawRow(nearest, true);
        if (farthest != nearest)
            drawRow(farthest, true);
        i = next;
    }
}

// Walks the cells in serpentine order and keeps the pen position itself. The direction flags are
// read back after each square dot, and the steps to the next cell and run are worked out from
// them, so position and flags must change together.
void CScaleBitmap::DrawMeander(PDC* device, const CTransMatrix& R, float spacing)
{
    qx::BitmapFrame f;
    if (!MakeFrame(device, R, spacing, true, f))
        return;
    if (!f.hasParameter) {
        Line(device, R, m_iPixWidth, 0.0, 0.0, m_iPixHeight);
        return;
    }
    const CellGrid grid(f, m_iPixWidth, m_iPixHeight);
    const double lw = f.lw;
    // Distance from the last line of one cell to the first line of the next.
    const double joint = lw + 10.0 * f.spacing;
    const double advance = f.far ? -1.0 : 1.0;

    // Pen position relative to the box corner, along and across the runs.
    double along = lw / 2;
    double across = lw / 2;
    if (f.far)
        across = (f.column ? grid.Bx : grid.By) - lw / 2;
    bool xForward = true;
    bool yForward = true;
    // References, so flipping them changes the xForward and yForward given to DrawSquareDot. In
    // column mode the two swap roles.
    bool& runToggle = f.column ? yForward : xForward;
    bool& crossToggle = f.column ? xForward : yForward;
    crossToggle = !f.far;
    double runDir = 1.0;
    bool previousDrawn = false;
    bool anyDrawn = false;
    const AxisPoint axes{f.column};

    CPolyPoint pen;
    for (int r = 0; r < grid.runs; ++r) {
        for (int k = 0; k < grid.cells; ++k) {
            int px, py;
            grid.Sample(f, r, k, px, py);
            const bool last = r == grid.runs - 1 && k == grid.cells - 1;
            // A bitmap without ink still gets one dot, in the last cell. WalkDots keeps the same
            // rule.
            if (IsInk(px, py) || (last && !anyDrawn)) {
                const bool crossBefore = crossToggle;
                // The pen moves in device lengths; dividing by p gives the position in bitmap
                // units, and p is passed along with it.
                const double x = axes.x(along, across) / grid.p;
                const double y = axes.y(along, across) / grid.p;
                pen.DrawSquareDot(device, &R, !f.column, xForward, yForward, !previousDrawn,
                                  static_cast<float>(grid.p), static_cast<float>(x), static_cast<float>(y),
                                  static_cast<float>(grid.c));
                // A flipped flag means the dot ended on the other side of its cell, c - lw away:
                // with c 300 and lw 100, across goes from 50 to 250.
                if (crossToggle != crossBefore)
                    across += (crossBefore ? 1.0 : -1.0) * (grid.c - lw);
                previousDrawn = true;
                anyDrawn = true;
            } else {
                previousDrawn = false;
            }
            along += runDir * grid.e;
        }
        // The loop has stepped one cell too far. With three cells of 300, lw 100 and no spacing,
        // along goes 50, 350, 650, 950; taking off 100 gives 850, the outer line of the last cell,
        // where the run back starts.
        along -= runDir * joint;
        runDir = -runDir;
        runToggle = !runToggle;
        // Both branches reach the same line of the next run. With c 300, lw 100 and no spacing, a
        // pen still on the starting side goes 50 + 300 = 350 and begins a new stroke. A pen on the
        // side facing the next run goes 250 + 100 = 350, stays joined and has its flag turned
        // back.
        if (crossToggle == (advance > 0)) {
            across += advance * grid.e;
            previousDrawn = false;
        } else {
            across += advance * joint;
            crossToggle = !crossToggle;
        }
    }
    pen.FlushPending(device);
}

// Compares the floating-point values exactly, so the slightest change rebuilds the dots. Ink is
// not part of the key, because the lists are made for blank pixels as well.
bool CScaleBitmap::RasterCache::operator==(const RasterCache& o) const
{
    return valid == o.valid && cellsAlong == o.cellsAlong && cellsAcross == o.cellsAcross &&
           width == o.width && height == o.height && column == o.column && far == o.far &&
           startX == o.startX && startY == o.startY && stepX == o.stepX && stepY == o.stepY &&
           alongX == o.alongX && alongY == o.alongY && acrossX == o.acrossX && acrossY == o.acrossY &&
           dot == o.dot && lineWidth == o.lineWidth && overlap == o.overlap;
}

// Fills the shape cells and draws nothing. Without a parameter block it leaves them alone, since
// DrawDots then draws only its diagonal.
void CScaleBitmap::PrepareDots(PDC* device, const CTransMatrix& R, float spacing)
{
    qx::BitmapFrame f;
    if (!MakeFrame(device, R, spacing, true, f) || !f.hasParameter)
        return;
    WalkDots(device, R, f, true);
}

// Does not compare the cache key: it draws what the shape cells hold, so PrepareDots has to run
// first with the same matrix and spacing.
void CScaleBitmap::DrawDots(PDC* device, const CTransMatrix& R, float spacing)
{
    qx::BitmapFrame f;
    if (!MakeFrame(device, R, spacing, true, f))
        return;
    if (!f.hasParameter) {
        Line(device, R, m_iPixWidth, 0.0, 0.0, m_iPixHeight);
        return;
    }
    WalkDots(device, R, f, false);
}

// Does the work of PrepareDots and DrawDots in one pass and leaves the shape cells and their key
// untouched.
void CScaleBitmap::DrawDotsUnkept(PDC* device, const CTransMatrix& R, float spacing)
{
    qx::BitmapFrame f;
    if (!MakeFrame(device, R, spacing, true, f))
        return;
    if (!f.hasParameter) {
        Line(device, R, m_iPixWidth, 0.0, 0.0, m_iPixHeight);
        return;
    }
    WalkDots(device, R, f, false, true);
}

// One walk with three uses: prepare fills the shape cells, unkept draws moved copies of the first
// dot at once, and with neither set the stored lists are drawn. All three sample through the same
// grid, so they agree on which pixel each cell shows.
void CScaleBitmap::WalkDots(PDC* device, const CTransMatrix& R, const qx::BitmapFrame& f, bool prepare, bool unkept)
{
    const CellGrid grid(f, m_iPixWidth, m_iPixHeight);
    if (grid.runs <= 0 || grid.cells <= 0)
        return;
    const CTransMatrix linear(R.a11, R.a12, R.a21, R.a22, 0.0f, 0.0f);
    auto turn = [&](double x, double y) {
        CPointF v(static_cast<float>(x), static_cast<float>(y));
        linear.TransformDirection(v);
        return v;
    };
    const AxisPoint axes{f.column};
    const double advance = f.far ? -1.0 : 1.0;
    // Centre of the first cell, relative to the box corner.
    double firstAlong = grid.c / 2;
    double firstAcross = f.far ? (f.column ? grid.Bx : grid.By) - grid.c / 2 : grid.c / 2;
    // Offset from the first cell, not from the box corner. With 5 cells, k = 0 of run 1 lies 4 * e
    // along and one e across, negative from the far side.
    auto cellOffset = [&](int r, int k) {
        const int along = r % 2 == 0 ? k : grid.cells - 1 - k;
        return turn(axes.x(along * grid.e, r * grid.e * advance), axes.y(along * grid.e, r * grid.e * advance));
    };

    if (prepare || unkept) {
        RasterCache key;
        key.valid = true;
        key.cellsAlong = grid.cells;
        key.cellsAcross = grid.runs;
        key.width = m_iPixWidth;
        key.height = m_iPixHeight;
        key.column = f.column;
        key.far = f.far;
        key.startX = grid.startAlong;
        key.startY = grid.startAcross;
        key.stepX = grid.stepAlong;
        key.stepY = grid.stepAcross;
        const CPointF alongPitch = turn(axes.x(grid.e, 0), axes.y(grid.e, 0));
        const CPointF acrossPitch = turn(axes.x(0, grid.e * advance), axes.y(0, grid.e * advance));
        key.alongX = alongPitch.x;
        key.alongY = alongPitch.y;
        key.acrossX = acrossPitch.x;
        key.acrossY = acrossPitch.y;
        // The matrix of the first cell's dot: R resized to the drawn pixel size, with its origin
        // at that cell's centre. R's translation enters here alone; the offsets of the other cells
        // leave it out.
        key.dot = R;
        key.dot.Scale(static_cast<float>(f.W / m_iPixWidth), static_cast<float>(f.H / m_iPixHeight));
        const CPointF centre = turn(axes.x(firstAlong, firstAcross), axes.y(firstAlong, firstAcross));
        key.dot.tx = R.tx + centre.x;
        key.dot.ty = R.ty + centre.y;
        // The ring dot follows the laser's line width too.
        key.lineWidth = f.lw;
        key.overlap = f.ov;
        if (unkept) {
            // Each dot is the first one moved, made as the cells are drawn and kept nowhere.
            std::vector<std::int32_t> first, moved;
            CPolyPoint dot;
            dot.CalcRingPoints(device, &key.dot, first);
            bool anyDrawn = false;
            for (int r = 0; r < grid.runs; ++r) {
                for (int k = 0; k < grid.cells; ++k) {
                    int px, py;
                    grid.Sample(f, r, k, px, py);
                    const bool last = r == grid.runs - 1 && k == grid.cells - 1;
                    if (!IsInk(px, py) && !(last && !anyDrawn))
                        continue;
                    // Set before the range test, so that a cell outside the bitmap counts here
                    // just as it does in the kept pass.
                    anyDrawn = true;
                    if (px < 0 || py < 0 || px >= m_iPixWidth || py >= m_iPixHeight)
                        continue;
                    const CPointF offset = cellOffset(r, k);
                    // Each dot is moved from the first one, not from the one before, so rounding
                    // errors do not add up.
                    TransformPolyline(CTransMatrix(1.0f, 0.0f, 0.0f, 1.0f, offset.x, offset.y), moved, first);
                    DrawPolyline(device, moved);
                }
            }
            return;
        }
        // An equal key means the stored lists still fit, so repeated drawing with the same matrix
        // and options skips the build.
        if (m_pShapeCells && key == m_Cache)
            return;

        MakeShapeCells(m_iPixWidth, m_iPixHeight);
        std::vector<std::int32_t> first;
        CPolyPoint dot;
        dot.CalcRingPoints(device, &key.dot, first);
        // Every cell's dot is the first one moved: the lists are all as long.
        m_pShapeCells->Reserve(std::min<std::size_t>(static_cast<std::size_t>(grid.runs) * grid.cells,
                                                     m_pShapeCells->Count()) *
                               first.size());
        std::vector<std::int32_t> moved;
        for (int r = 0; r < grid.runs; ++r) {
            for (int k = 0; k < grid.cells; ++k) {
                int px, py;
                grid.Sample(f, r, k, px, py);
                if (px < 0 || py < 0 || px >= m_iPixWidth || py >= m_iPixHeight)
                    continue;
                const CPointF offset = cellOffset(r, k);
                TransformPolyline(CTransMatrix(1.0f, 0.0f, 0.0f, 1.0f, offset.x, offset.y), moved, first);
                // Stored whether or not the pixel is inked, so changed ink needs no new build. The
                // index is the one GetShapeCell reads: pixel (3, 2) of a bitmap 10 wide is 23.
                m_pShapeCells->Set(static_cast<std::size_t>(px) + static_cast<std::size_t>(py) * m_iPixWidth,
                                   moved);
            }
        }
        m_Cache = key;
        ++m_iDotPreparations;
        return;
    }

    if (!m_pShapeCells)
        return;
    bool anyDrawn = false;
    for (int r = 0; r < grid.runs; ++r) {
        for (int k = 0; k < grid.cells; ++k) {
            int px, py;
            grid.Sample(f, r, k, px, py);
            const bool last = r == grid.runs - 1 && k == grid.cells - 1;
            if (IsInk(px, py) || (last && !anyDrawn)) {
                if (px >= 0 && py >= 0 && px < m_iPixWidth && py < m_iPixHeight)
                    DrawPolyline(device, GetShapeCell(px, py));
                anyDrawn = true;
            }
        }
    }
}

// Takes x and y in turn, so six values are three points. An empty list draws nothing, which covers
// cells without a stored dot.
void CScaleBitmap::DrawPolyline(PDC* device, std::span<const std::int32_t> points)
{
    const std::size_t count = points.size() / 2;
    if (!device || count == 0)
        return;
    if (count > 2) {
        std::int32_t left = points[0], right = points[0], top = points[1], bottom = points[1];
        for (std::size_t i = 1; i < count; ++i) {
            left = std::min(left, points[2 * i]);
            right = std::max(right, points[2 * i]);
            top = std::min(top, points[2 * i + 1]);
            bottom = std::max(bottom, points[2 * i + 1]);
        }
        // A dot that shows as one pixel: from its first point to its last.
        if (device->ShowsAsOnePixel(left, top, right, bottom)) {
            device->MoveTo(points[0], points[1], 2);
            device->LineTo(points[2 * count - 2], points[2 * count - 1]);
            return;
        }
    }
    // The first call announces the number of points, cut to the largest value its 32-bit parameter
    // holds. A single point gives a MoveTo with no LineTo.
    device->MoveTo(points[0], points[1], static_cast<std::int32_t>(std::min<std::size_t>(count, INT32_MAX)));
    for (std::size_t i = 1; i < count; ++i)
        device->LineTo(points[2 * i], points[2 * i + 1]);
}

// out is emptied before in is read, so in must not be a view of out. Clearing keeps the memory,
// which lets WalkDots reuse one vector for all its dots.
void CScaleBitmap::TransformPolyline(const CTransMatrix& transform, std::vector<std::int32_t>& out,
                                     std::span<const std::int32_t> in)
{
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i + 1 < in.size(); i += 2) {
        float x = static_cast<float>(in[i]);
        float y = static_cast<float>(in[i + 1]);
        transform.TransformXY(x, y);
        out.push_back(qx::ToDevice(x));
        out.push_back(qx::ToDevice(y));
    }
}

// Gives an empty span for a pixel outside the bitmap or when there are no cells. The span owns
// nothing, so do not hold it across PrepareDots, which may rebuild the cells.
std::span<const std::int32_t> CScaleBitmap::GetShapeCell(int x, int y) const
{
    if (!m_pShapeCells || x < 0 || y < 0 || x >= m_iPixWidth || y >= m_iPixHeight)
        return {};
    return m_pShapeCells->Get(static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * m_iPixWidth);
}

// DrawDotsUnkept adds nothing to this figure.
std::size_t CScaleBitmap::GetShapeCellBytes() const { return m_pShapeCells ? m_pShapeCells->MemoryBytes() : 0; }
