/*
 * Paints the diagram in layers, from background and grid up to tracking and rulers. Render keeps
 * two images: the base holds the layers that depend on the document, and the buffer is a copy of
 * it with tracking and rulers drawn on top, so a drag step need not redraw the components.
 * PaintAll runs the six layers straight into a given device instead. Both go through PaintLayers,
 * which sets the clip and restores the logical mapping before each layer; a layer that works in
 * pixels switches over by itself.
 */
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "diagramview/View.h"
#include "uikit/DeviceContext.h"

namespace qx::diagram::view {

namespace {
constexpr ui::COLORREF kRulerColour = ui::RGB(236, 236, 228);
constexpr ui::COLORREF kRulerInk = ui::RGB(64, 64, 64);
constexpr ui::COLORREF kPageEdge = ui::RGB(96, 96, 96);
constexpr ui::COLORREF kTrackingInk = ui::RGB(0, 0, 0);
// The scale is a ratio of two integer extents, so a large window extent keeps it precise. At 100 %
// a pixel is about 2645.83 units, which gives a viewport extent of 377953 and a rounding error
// below one in a million. The viewport extent fits an int while a pixel covers at least half a
// unit.
constexpr int kPixelScale = 1000000000;  // window extent of the logical mapping

// Draws depth first, the parent before its children, so children lie over it. There is no clip
// test here: once a top-level node is chosen, its whole tree is drawn.
void PaintNode(ui::DeviceContext& dc, Node& node)
{
    // A group draws its members; the kit's group component did the same.
    node.Draw(dc);
    for (const auto& child : node.GetChildren())
        PaintNode(dc, *child);
}
}  // namespace

void View::ApplyLogicalMapping(ui::DeviceContext& dc) const
{
    dc.SetMapMode(ui::MM_ANISOTROPIC);
    dc.SetWindowOrg(int(std::lround(m_origin.x)), int(std::lround(m_origin.y)));
    dc.SetWindowExt(kPixelScale, kPixelScale);
    dc.SetViewportOrg(0, 0);
    // The y extent is negative because logical y grows upwards and pixel y downwards.
    dc.SetViewportExt(int(std::lround(kPixelScale / UnitsPerPixelX())),
                      -int(std::lround(kPixelScale / UnitsPerPixelY())));
}

void View::ApplyPixelMapping(ui::DeviceContext& dc)
{
    dc.SetMapMode(ui::MM_TEXT);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
}

const QImage& View::Render()
{
    static constexpr Layer kBase[] = {&View::PaintBackground, &View::PaintGrid, &View::PaintPageDecoration,
                                      &View::PaintComponents};
    static constexpr Layer kOverlay[] = {&View::PaintTracking, &View::PaintRulers};
    // New images hold undefined pixels, so a change of size must mark everything dirty. An empty
    // client still gets a 1 by 1 image, because a QImage without area is null.
    if (m_buffer.size() != m_client) {
        const QSize size = m_client.isEmpty() ? QSize(1, 1) : m_client;
        m_buffer = QImage(size, QImage::Format_RGB32);
        m_base = QImage(size, QImage::Format_RGB32);
        InvalidateAll();
    }
    // The base is brought up to date only inside this test, and only m_dirty is copied to the
    // buffer. An area added to m_baseDirty must therefore be in m_dirty too, or its change stays
    // out of the buffer.
    if (!m_dirty.isEmpty() && !m_client.isEmpty()) {
        // The region is emptied before painting starts, so an area invalidated by a layer while it
        // paints is kept for the next Render.
        if (!m_baseDirty.isEmpty())
            PaintLayers(m_base, std::exchange(m_baseDirty, QRegion()), kBase);
        const QRegion dirty = std::exchange(m_dirty, QRegion());
        {
            // The inner block ends this painter before PaintLayers opens its own, as Qt allows one
            // active painter per image.
            QPainter copy(&m_buffer);
            copy.setClipRegion(dirty);
            copy.setCompositionMode(QPainter::CompositionMode_Source);
            // Copying the base also wipes the old tracking and ruler marks from the dirty area.
            copy.drawImage(0, 0, m_base);
        }
        PaintLayers(m_buffer, dirty, kOverlay);
    }
    return m_buffer;
}

void View::PaintAll(QPaintDevice& device)
{
    static constexpr Layer kLayers[] = {&View::PaintBackground,     &View::PaintGrid,
                                        &View::PaintPageDecoration, &View::PaintComponents,
                                        &View::PaintTracking,       &View::PaintRulers};
    PaintLayers(device, QRegion(QRect(QPoint(0, 0), m_client)), kLayers);
}

void View::PaintLayers(QPaintDevice& device, const QRegion& clip, std::span<const Layer> layers)
{
    ui::DeviceContext dc(device);
    // The clip is in device pixels and Qt takes it through the current transform, so it is set
    // before the first logical mapping.
    dc.Painter()->setClipRegion(clip);
    for (Layer layer : layers) {
        ApplyLogicalMapping(dc);
        dc.SelectPen(ui::StockPen(ui::BLACK_PEN));
        dc.SelectBrush(ui::StockBrush(ui::WHITE_BRUSH));
        (this->*layer)(dc);
    }
}

void View::PaintBackground(ui::DeviceContext& dc)
{
    ApplyPixelMapping(dc);
    dc.FillSolidRect({0, 0, m_client.width(), m_client.height()}, m_pageOutside);
    // QRect::right() is the last pixel inside, while the filled rectangle ends before its right
    // edge, hence the + 1. A page on pixels 10 to 109 is filled from 10 to 110.
    QRect page = LPtoDP(GetVirtualRect());
    dc.FillSolidRect({page.left(), page.top(), page.right() + 1, page.bottom() + 1}, m_background);
}

double View::GridCellPixels(int spacing, double unitsPerPixel) const { return spacing / unitsPerPixel; }

void View::PaintGrid(ui::DeviceContext& dc)
{
    // No grid for a spacing of 0 or less: template text may hold one.
    if (!m_bGrid || m_gridX <= 0 || m_gridY <= 0)
        return;
    // As the kit: no dots when a cell is smaller than the minimum or larger than the maximum.
    double stepX = m_gridX, stepY = m_gridY;
    // One axis out of range hides the grid on both. The default spacing of 50000 is 18.9 pixels at
    // 100 % but 1.9 at 10 %, below the default minimum of 5.
    for (double cell : {GridCellPixels(m_gridX, UnitsPerPixelX()), GridCellPixels(m_gridY, UnitsPerPixelY())})
        if (cell < m_minCell || cell > m_maxCell)
            return;
    IntRect visible = GetVisibleRect();
    IntRect page = GetVirtualRect();
    double left = std::max(visible.left, page.left), right = std::min(visible.right, page.right);
    // With y up, the rectangle's top holds the smaller y, which is the lower edge on the screen.
    double bottom = std::max(visible.top, page.top), top = std::min(visible.bottom, page.bottom);
    // Finds the first crossing at or after the edge, also for negative values: with origin 0 and
    // step 50000, a left edge of 120000 gives 150000 and one of -120000 gives -100000.
    double firstX = m_gridOrigin.x + std::ceil((left - m_gridOrigin.x) / stepX) * stepX;
    double firstY = m_gridOrigin.y + std::ceil((bottom - m_gridOrigin.y) / stepY) * stepY;
    QPainter& painter = *dc.Painter();
    painter.save();
    // LPtoDP already yields pixels, so the logical mapping must not be applied a second time.
    painter.resetTransform();
    painter.setPen(ui::ToQColor(m_gridColour));
    std::vector<QPoint> dots;
    for (double y = firstY; y <= top; y += stepY)
        for (double x = firstX; x <= right; x += stepX)
            dots.push_back(LPtoDP(IntPoint{std::int32_t(std::lround(x)), std::int32_t(std::lround(y))}));
    painter.drawPoints(dots.data(), int(dots.size()));
    painter.restore();
}

void View::PaintPageDecoration(ui::DeviceContext& dc)
{
    ApplyPixelMapping(dc);
    QRect page = LPtoDP(GetVirtualRect());
    // The frame lies just outside the page: for a page on pixels 10 to 109 it runs along 9 and
    // 110.
    dc.FrameRect({page.left() - 1, page.top() - 1, page.right() + 2, page.bottom() + 2},
                 ui::Brush{ui::BS_SOLID, kPageEdge, 0});
}

void View::PaintComponents(ui::DeviceContext& dc)
{
    // The dirty areas themselves, not their bounding box: two small areas far apart would
    // draw every component between them.
    const QRegion clip = dc.Painter()->hasClipping() ? dc.Painter()->clipRegion() : QRegion();
    for (const auto& node : m_document.GetNodes()) {
        QRect box = LPtoDP(node->GetBounds());
        // Stored before the clip test, so a node skipped in this pass gets its present pixel
        // bounds as well.
        m_painted[node.get()] = box;
        // The two extra pixels catch strokes that reach past the bounds. A node that draws farther
        // out can be skipped although its outer part is dirty.
        if (!clip.isEmpty() && !clip.intersects(box.adjusted(-2, -2, 2, 2)))
            continue;
        // Set again for each node, so a mapping left behind by one Draw cannot displace the next.
        ApplyLogicalMapping(dc);
        PaintNode(dc, *node);
    }
}

void View::PaintTracking(ui::DeviceContext& dc)
{
    ApplyPixelMapping(dc);
    QPainter& painter = *dc.Painter();
    painter.save();
    painter.resetTransform();
    painter.setPen(QPen(ui::ToQColor(kTrackingInk), 0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    std::vector<QPointF> pts;
    for (IntPoint p : m_tracking.points)
        pts.push_back(LPtoDPF(p.x, p.y));
    using K = Tracking::Kind;
    switch (m_tracking.kind) {
    case K::Rectangle:
    case K::Band:
        // The corners may come in any order, since a drag can go in any direction and y is
        // flipped, so the rectangle is normalised.
        if (pts.size() >= 2)
            painter.drawRect(QRectF(pts[0], pts[1]).normalized());
        break;
    case K::Ellipse:
        if (pts.size() >= 2)
            painter.drawEllipse(QRectF(pts[0], pts[1]).normalized());
        break;
    case K::Line:
    case K::Polyline:
    case K::Curve:
        // A curve is shown as straight segments between its points. No count check is needed, as
        // Qt draws nothing for fewer than two points.
        painter.drawPolyline(pts.data(), int(pts.size()));
        break;
    case K::Polygon:
        painter.drawPolygon(pts.data(), int(pts.size()));
        break;
    case K::Outline:
        // Points: the offset (moves) or the scaled box corners (resizes).
        if (pts.size() >= 2)
            painter.drawRect(QRectF(pts[0], pts[1]).normalized());
        break;
    case K::None:
        break;
    }
    // Handles of the selection.
    if (!m_selection.empty() && !GetSelectionBounds().IsEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::ToQColor(kHandleColour));
        std::vector<QPoint> centres;
        // Vertex handles replace the eight box handles only for a single selected node; if that
        // node is no PointNode, it shows no handles at all.
        if (m_bVertexHandles && m_selection.size() == 1) {
            if (auto* point = dynamic_cast<PointNode*>(m_selection.front()))
                for (IntPoint p : point->GetReferencePoints())
                    centres.push_back(LPtoDP(p));
        } else {
            for (int h = 0; h < 8; ++h)
                centres.push_back(GetHandlePoint(h));
        }
        // Without a pen the fill covers exactly kHandleSize pixels: a centre at 100 gives 97 to
        // 103.
        for (QPoint c : centres)
            painter.drawRect(QRect(c.x() - kHandleSize / 2, c.y() - kHandleSize / 2, kHandleSize, kHandleSize));
    }
    painter.restore();
}

void View::PaintRulers(ui::DeviceContext& dc)
{
    if (!m_bRulers)
        return;
    ApplyPixelMapping(dc);
    PaintRuler(dc, true);
    PaintRuler(dc, false);
    // Painted last, because both bands run through this corner and leave ticks and labels there.
    dc.FillSolidRect({0, 0, m_rulerSize, m_rulerSize}, kRulerColour);
}

View::RulerSpacing View::RulerSpacingFor(double unitsPerMeasure, double unitsPerPixel, int labelEvery)
{
    RulerSpacing spacing;
    if (!(unitsPerMeasure > 0.0) || !(unitsPerPixel > 0.0))
        return spacing;
    // Labels on 1, 2, 5, 10, 20, 50 ... measures: a label always names a whole measure, also
    // where one measure is wide on the screen (an inch).
    double label = unitsPerMeasure;
    // The factors 2, 2.5 and 2 make ten in three steps, giving 1, 2, 5, 10. For millimetres at 100
    // % one measure is 3.8 pixels, so the label grows over 2, 5 and 10 (37.8 pixels) to 20 (75.6
    // pixels). The count of 60 ends the loop for extreme scales.
    for (int i = 0; label / unitsPerPixel < kRulerLabelPixels && i < 60; ++i)
        label *= (i % 3 == 1) ? 2.5 : 2;
    spacing.label = label;
    spacing.tick = label;
    // The first division that leaves 4 pixels wins: 20 mm labels at 100 % get ticks every 2 mm,
    // 7.6 pixels apart. A labelEvery of 1 or less is passed over, and if nothing fits, ticks fall
    // on the labels only.
    for (int parts : {labelEvery, 5, 2}) {
        if (parts > 1 && label / parts / unitsPerPixel >= 4) {
            spacing.tick = label / parts;
            break;
        }
    }
    return spacing;
}

void View::PaintRuler(ui::DeviceContext& dc, bool horizontal)
{
    int length = horizontal ? m_client.width() : m_client.height();
    if (horizontal)
        dc.FillSolidRect({0, 0, length, m_rulerSize}, kRulerColour);
    else
        dc.FillSolidRect({0, 0, m_rulerSize, length}, kRulerColour);
    // A scale set explicitly takes precedence over the unit; an inch is 25.4 mm, or 254000 units.
    double measure = m_rulerUnitsPerMeasure > 0 ? m_rulerUnitsPerMeasure
                     : m_rulerUnit == RulerUnit::Inch ? 254000.0
                                                      : kUnitsPerMm;
    double perPixel = horizontal ? UnitsPerPixelX() : UnitsPerPixelY();
    const RulerSpacing spacing = RulerSpacingFor(measure, perPixel, m_rulerLabelEvery);
    const double step = spacing.tick;
    const double label = spacing.label;
    QPainter& painter = *dc.Painter();
    painter.save();
    painter.resetTransform();
    painter.setPen(ui::ToQColor(kRulerInk));
    QFont font = painter.font();
    font.setPixelSize(std::max(6, m_rulerSize / 2));
    painter.setFont(font);
    IntRect visible = GetVisibleRect();
    double from = horizontal ? visible.left : visible.top;
    double to = horizontal ? visible.right : visible.bottom;
    // Starts on a multiple of the step at or before the visible edge, so ticks stay fixed to the
    // diagram while it scrolls: an edge at 25000 with step 20000 starts at 20000.
    for (double v = std::floor(from / step) * step; v <= to; v += step) {
        // Compares the distance to the nearest label position with half a step, because repeated
        // addition leaves v slightly off an exact multiple.
        bool major = std::fabs(std::remainder(v, label)) < step / 2;
        int tick = major ? m_rulerSize / 2 : m_rulerSize / 4;
        QPointF d = LPtoDPF(horizontal ? v : 0, horizontal ? 0 : v);
        int at = int(std::lround(horizontal ? d.x() : d.y()));
        if (horizontal)
            painter.drawLine(at, m_rulerSize - 1, at, m_rulerSize - 1 - tick);
        else
            painter.drawLine(m_rulerSize - 1, at, m_rulerSize - 1 - tick, at);
        if (!major)
            continue;
        std::string text = std::to_string(std::llround(v / measure));
        if (horizontal) {
            painter.drawText(at + 2, m_rulerSize / 2, QString::fromStdString(text));
        } else {
            painter.save();
            painter.translate(m_rulerSize / 2.0, at - 2);
            // Qt turns clockwise for positive angles, so the sign is reversed: the default 900
            // turns the text by -90 degrees and it reads upwards.
            painter.rotate(-m_rulerAngle / 10.0);
            painter.drawText(0, 0, QString::fromStdString(text));
            painter.restore();
        }
    }
    painter.drawLine(horizontal ? 0 : m_rulerSize - 1, horizontal ? m_rulerSize - 1 : 0,
                     horizontal ? length : m_rulerSize - 1, horizontal ? m_rulerSize - 1 : length);
    // While a move or resize is dragged, the band marks the dragged bounds' edges.
    if ((m_tracking.kind == Tracking::Kind::Outline || m_tracking.kind == Tracking::Kind::Rectangle) &&
        m_tracking.points.size() >= 2) {
        painter.setPen(ui::ToQColor(kRulerTrackColour));
        // Each band uses its own coordinate of both corners: x along the top, y down the side.
        for (const IntPoint& p : {m_tracking.points[0], m_tracking.points[1]}) {
            QPointF d = LPtoDPF(p.x, p.y);
            int at = int(std::lround(horizontal ? d.x() : d.y()));
            if (horizontal)
                painter.drawLine(at, 0, at, m_rulerSize - 1);
            else
                painter.drawLine(0, at, m_rulerSize - 1, at);
        }
    }
    painter.restore();
}

}  // namespace qx::diagram::view
