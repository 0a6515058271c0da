// How a matrix paints itself in the editor: the grey frame, the white cells with
// their outlines (black for marked cells, white for skipped ones), the active cell in
// blue or the open one in red on top, then the content of every cell under the matrix
// transform and the base's own template.
#include "app/matrix/MatrixPainter.h"

#include <cmath>

#include "app/editorbase/CLayer.h"
#include "app/editorbase/CLayerList.h"
#include "app/editorbase/IEditorSession.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "core/persist/Angles.h"
#include "uikit/DeviceContext.h"
#include "uikit/Region.h"

using qx::diagram::Node;
using qx::ui::Point;

namespace {

// Must match the scale of MatrixGrid: the frame size is converted here, while the cell rectangles
// arrive already scaled.
constexpr double kDrawUnitsPerMm = 10000.0;
constexpr qx::ui::COLORREF kFrameGrey = qx::ui::RGB(230, 230, 230);
constexpr qx::ui::COLORREF kWhite = qx::ui::RGB(255, 255, 255);

// A pen whose width is in device pixels whatever the mapping.
qx::ui::Pen PixelPen(const qx::ui::DeviceContext& dc, qx::ui::COLORREF colour, int pixels)
{
    qx::ui::Pen pen;
    pen.color = colour;
    if (pixels > 1) {
        // The distance between two mapped points one pixel apart is the logical size of a pixel;
        // at 2.4 units per pixel, 5 pixels give a width of 12. For one pixel the pen keeps its
        // default width.
        const double unit = std::fabs(dc.DPtoLPF(1, 0).x() - dc.DPtoLPF(0, 0).x());
        pen.width = std::max(1, static_cast<int>(std::lround(pixels * unit)));
    }
    return pen;
}

qx::ui::Brush SolidBrush(qx::ui::COLORREF colour)
{
    qx::ui::Brush brush;
    brush.color = colour;
    return brush;
}

// A point at (dx, dy) from the origin (dy counted downward along the turned axes).
Point Turned(int x0, int y0, double dx, double dy, double degrees)
{
    // At 0 degrees dx goes right and dy down; at 90 degrees dx goes up and dy right. The minus
    // sign is there because y points up in layout units.
    const double c = CosDeg(degrees), s = SinDeg(degrees);
    return {static_cast<int>(x0 + dx * c + dy * s), static_cast<int>(y0 + dx * s - dy * c)};
}

// Runs paint with the cell component's outermost node under "its transform, then the
// matrix's".
template <class Paint>
void UnderMatrix(Node& component, const qx::diagram::Xform& matrix, Paint paint)
{
    Node* top = &component;
    // A component inside a group is reached through its parents, so the matrix transform has to go
    // on the outermost one.
    while (top->GetParent() != nullptr)
        top = top->GetParent();
    // Kept as an optional so that a node without a transform gets none back, rather than an
    // identity.
    const std::optional<qx::diagram::Xform> own = top->GetTransform();
    top->SetTransform(top->GetLocalXform().Then(matrix));
    paint();
    top->SetTransform(own);
}

}  // namespace

// Fills the rectangle whose upper-left corner before turning is x0, y0. One that reaches kFillTile
// in either direction is split into tiles, the last of each row and column taking the remainder:
// 2.5 tiles of width make three pieces, the third half as wide.
void CMatrixPainter::FillRotatedRect(qx::ui::DeviceContext& dc, const qx::ui::Brush& brush, int x0, int y0,
                                     double width, double height, double degrees, bool exclude) const
{
    const auto fillOne = [&](double dx, double dy, double w, double h) {
        const Point a = Turned(x0, y0, dx, dy, degrees), b = Turned(x0, y0, dx + w, dy, degrees);
        const Point c = Turned(x0, y0, dx + w, dy + h, degrees), d = Turned(x0, y0, dx, dy + h, degrees);
        qx::ui::Region region;
        if (degrees == 0.0) {
            // Turned lowers y as dy grows, so the corners are sorted to give the rectangle its
            // smaller y first.
            region = qx::ui::Region::FromRect({std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x),
                                               std::max(a.y, c.y)});
        } else {
            region = qx::ui::Region::FromPolygon({a, b, c, d}, qx::ui::ALTERNATE);
        }
        // Cuts the open cell out of each tile, so the fill does not paint over it.
        if (exclude) {
            const auto [l, lo, r, hi] = m_matrix.Cells().GetOpenCellRect();
            region.Combine(region, qx::ui::Region::FromRect({l, lo, r, hi}), qx::ui::RGN_DIFF);
        }
        dc.FillRgn(region, brush);
    };
    if (width < kFillTile && height < kFillTile) {
        fillOne(0, 0, width, height);
        return;
    }
    const int nx = static_cast<int>(std::ceil(width / kFillTile));
    const int ny = static_cast<int>(std::ceil(height / kFillTile));
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            fillOne(static_cast<double>(i) * kFillTile, static_cast<double>(j) * kFillTile,
                    std::min<double>(kFillTile, width - static_cast<double>(i) * kFillTile),
                    std::min<double>(kFillTile, height - static_cast<double>(j) * kFillTile));
}

// A component is held back only when its layer is found and hidden; without a layer list, or with
// an unknown layer number, it is drawn.
void CMatrixPainter::DrawCellComponent(qx::ui::DeviceContext& dc, CGraphTemplateComponent& component,
                                       const CLayerList* layers) const
{
    if (layers != nullptr) {
        const CLayer* layer = layers->GetLayer(component.GetLayerId());
        if (layer != nullptr && !layer->m_bVisible)
            return;
    }
    UnderMatrix(component, m_matrix.GetAccumulatedXform(), [&] { component.Draw(dc); });
}

// Paints from back to front: frame, cells and outlines, the highlight, cell contents, and the
// matrix's own template last. Reordering these steps changes what covers what.
void CMatrixPainter::Draw(qx::ui::DeviceContext& dc)
{
    CGraphTemplateComponent& own = m_matrix;
    IEditorSession* session = qx::editor::GetEditorSession();
    if (m_bDragImage || (session != nullptr && session->IsDrawingSuspended())) {
        // The qualified call runs the base's drawing without virtual dispatch, leaving out the
        // frame, the cells and their contents.
        own.CGraphTemplateComponent::Draw(dc);
        return;
    }
    const CMatrixCells& cellState = m_matrix.Cells();
    const bool cellOpen = cellState.IsCellOpen();
    const int openCell = cellState.GetOpenCell();
    const int activeCell = cellState.GetActiveCell();
    const double theta = m_matrix.GetRotation(false, false);
    const qx::diagram::IntRect b = m_matrix.GetBounds();
    const double wt = static_cast<double>(m_matrix.GetTotalWidth()) * kDrawUnitsPerMm;
    const double ht = static_cast<double>(m_matrix.GetTotalHeight()) * kDrawUnitsPerMm;
    // The grid hangs from the frame's upper-left corner, which the rotation puts on the
    // bounds (the kit's top is the lower edge).
    int ox = b.left, oy = b.top;
    // At 0 degrees the cosine is 1 and the corner lies ht above the lower edge, at the left; at 90
    // degrees it has moved down to the lower left.
    if (theta <= 90) {
        oy = static_cast<int>(b.top + CosDeg(theta) * ht);
    } else if (theta < 180) {
        // From here on the corner touches the lower edge of the bounds, so only x has to be worked
        // out; at 135 degrees it is ht * cos 45 left of the right edge.
        ox = static_cast<int>(b.right - CosDeg(theta - 90) * ht);
    } else if (theta <= 270) {
        ox = b.right;
        oy = static_cast<int>(b.bottom - CosDeg(theta - 180) * ht);
    } else {
        ox = static_cast<int>(b.left + CosDeg(theta - 270) * ht);
        oy = b.bottom;
    }

    const qx::ui::Pen marked = PixelPen(dc, qx::ui::RGB(0, 0, 0), 1);
    const qx::ui::Pen skipped = PixelPen(dc, kWhite, 1);
    const qx::ui::Pen formerPen = dc.SelectPen(marked);
    // The frame and cell backgrounds are filled only when the matrix is not turned; a turned one
    // shows outlines alone.
    if (theta == 0)
        FillRotatedRect(dc, SolidBrush(kFrameGrey), ox, oy, wt, ht, theta, cellOpen);

    const qx::ui::Brush cellBrush = SolidBrush(kWhite);
    const CGraphMatrixProperties& s = m_matrix.Settings();
    // These rectangles belong to the unturned frame. Their offsets from its upper-left corner are
    // then turned about ox, oy, which makes the loop work for any rotation.
    const std::vector<CMatrixLayout::Rect4> cells = m_matrix.Layout().LocalCellRects();
    const std::vector<qx::diagram::IntPoint>& frame = m_matrix.GetPoints();
    // Cell offsets from the frame's upper-left corner, in the frame's own coordinates.
    const int frameLeft = frame.size() == 4 ? std::min(frame[0].x, frame[2].x) : 0;
    const int frameTop = frame.size() == 4 ? std::max(frame[0].y, frame[2].y) : 0;
    std::vector<Point> highlight;
    qx::ui::Pen highlightPen;
    for (std::size_t t = 0; t < cells.size(); ++t) {
        const int index = static_cast<int>(t);
        // dy is measured downward: a cell top of 80000 under a frame top of 100000 gives 20000.
        const double dx = cells[t][0] - frameLeft, dy = frameTop - cells[t][3];
        const double w = cells[t][2] - cells[t][0], h = cells[t][3] - cells[t][1];
        // The first corner is repeated as the fifth point to close the polyline.
        const std::vector<Point> outline{Turned(ox, oy, dx, dy, theta), Turned(ox, oy, dx + w, dy, theta),
                                         Turned(ox, oy, dx + w, dy + h, theta), Turned(ox, oy, dx, dy + h, theta),
                                         Turned(ox, oy, dx, dy, theta)};
        // Skips the white fill as well as the outline, so the open cell's area is left as it is.
        // Being tested first, it stays red even when it is also the active cell.
        if (cellOpen && index == openCell) {
            highlight = outline;
            highlightPen = PixelPen(dc, qx::ui::RGB(255, 0, 0), 5);
            continue;
        }
        if (theta == 0)
            FillRotatedRect(dc, cellBrush, outline[0].x, outline[0].y, w, h, 0, false);
        // The outline is put off until after the loop, where the neighbours' outlines can no
        // longer cover it.
        if (index == activeCell) {
            highlight = outline;
            highlightPen = PixelPen(dc, qx::ui::RGB(0, 0, 255), 1);
            continue;
        }
        // Flags are stored by marking position, so the cell index has to be converted first.
        dc.SelectPen(s.GetCellFlag(m_matrix.Order().GetMarkingPosition(index)) != 0 ? marked : skipped);
        dc.Polyline(outline);
    }
    if (activeCell != -1 && !highlight.empty()) {
        dc.SelectPen(highlightPen);
        dc.Polyline(highlight);
    }
    // Gives the device context back the pen it had before the grid was drawn.
    dc.SelectPen(formerPen);

    const CLayerList* layers = session != nullptr ? session->GetLayerList() : nullptr;
    const std::vector<CMatrixCells::CellList>& content = cellState.GetCells();
    for (std::size_t t = 0; t < content.size(); ++t) {
        // The contents of the open cell are not drawn by this loop.
        if (cellOpen && static_cast<int>(t) == openCell)
            continue;
        for (const auto& node : content[t]) {
            // A node that is not itself a template component is broken into its members, each
            // checked against its own layer. One that yields neither is passed over.
            if (auto* component = dynamic_cast<CGraphTemplateComponent*>(node.get())) {
                DrawCellComponent(dc, *component, layers);
            } else if (auto members = qx::editor::GetTemplateComponents(node.get())) {
                for (CGraphTemplateComponent* member : *members)
                    DrawCellComponent(dc, *member, layers);
            }
        }
    }
    own.CGraphTemplateComponent::Draw(dc);
}
