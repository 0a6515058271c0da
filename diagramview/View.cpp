/*
 * Maps between the document's logical units and the pixels of the client area, and keeps the
 * selection, the tracking shape and the regions that need repainting. The mapping rests on an
 * origin, the logical point at the top left pixel, and a magnification for each axis; zooming and
 * scrolling change these and invalidate everything. Logical y grows upward and pixel y downward,
 * so a rectangle's bottom, its larger y, is drawn as its upper edge. Update notices from the
 * document drive the repainting of changed nodes and drop nodes that have left from the selection.
 */
#include "diagramview/View.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace qx::diagram::view {

namespace {
constexpr double kPixelsPerUnit = kPixelsPerMm / kUnitsPerMm;

// Rounds halves away from zero and limits the result to plus or minus 2147483647 before narrowing
// it.
std::int32_t Clamp32(double v)
{
    return static_cast<std::int32_t>(std::clamp(std::llround(v), -2147483647LL, 2147483647LL));
}
}  // namespace

View::View(Document& document) : m_document(document)
{
    // The callback captures this, so the destructor has to remove the observer, and the document
    // must outlive the view.
    m_observer = m_document.AddObserver([this](const UpdateNotice& notice) {
        const std::size_t before = m_selection.size();
        OnDocumentUpdate(notice);
        // Nodes that left the document left the selection: whoever follows the selection
        // (the pages) must hear of it like any other change.
        if (m_selection.size() < before && m_onSelectionPruned)
            m_onSelectionPruned();
    });
}

View::~View() { m_document.RemoveObserver(m_observer); }

void View::SetClientSize(QSize size)
{
    if (size == m_client)
        return;
    m_client = size;
    InvalidateAll();
    // The first centring waits for a size that is not empty, since CentreOn needs the middle of
    // the client area. m_bInitialised makes it happen once.
    if (!m_bInitialised && !size.isEmpty())
        OnInitialUpdate();
}

void View::OnInitialUpdate()
{
    m_bInitialised = true;
    IntRect page = GetVirtualRect();
    // The edges are added as doubles because the sum of two 32-bit values could overflow.
    CentreOn({(double(page.left) + page.right) / 2, (double(page.top) + page.bottom) / 2});
}

// The magnification is 100 divided by the zoom percentage: at 200 percent m_mx is 0.5, and a pixel
// covers half as many units as at 100 percent.
double View::UnitsPerPixelX() const { return m_mx / kPixelsPerUnit; }
double View::UnitsPerPixelY() const { return m_my / kPixelsPerUnit; }

QPointF View::LPtoDPF(double x, double y) const
{
    // With the origin at (0, 1000) and 10 units to a pixel, the logical point (50, 900) falls on
    // pixel (5, 10).
    return {(x - m_origin.x) / UnitsPerPixelX(), (m_origin.y - y) / UnitsPerPixelY()};
}

QPoint View::LPtoDP(IntPoint p) const
{
    QPointF d = LPtoDPF(p.x, p.y);
    return {int(std::lround(d.x())), int(std::lround(d.y()))};
}

IntPoint View::DPtoLP(QPoint p) const
{
    return {Clamp32(m_origin.x + p.x() * UnitsPerPixelX()), Clamp32(m_origin.y - p.y() * UnitsPerPixelY())};
}

QRect View::LPtoDP(const IntRect& r) const
{
    QPoint a = LPtoDP(IntPoint{r.left, r.top});
    QPoint b = LPtoDP(IntPoint{r.right, r.bottom});
    // The flipped y axis puts a below b, so the corners have to be put in order. The inverse below
    // does the same with min and max.
    return QRect(a, b).normalized();
}

IntRect View::DPtoLP(const QRect& r) const
{
    IntPoint a = DPtoLP(r.topLeft());
    IntPoint b = DPtoLP(r.bottomRight());
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void View::SetOrigin(PointF origin)
{
    if (origin == m_origin)
        return;
    m_origin = origin;
    InvalidateAll();
}

QSize View::GetVirtualSizePixels() const
{
    IntRect r = GetVirtualRect();
    return {int(std::lround((double(r.right) - r.left) / UnitsPerPixelX())),
            int(std::lround((double(r.bottom) - r.top) / UnitsPerPixelY()))};
}

QPoint View::GetScrollPosition() const
{
    IntRect r = GetVirtualRect();
    // Counted from the page's upper edge on screen, which is r.bottom because y grows upward.
    return {int(std::lround((m_origin.x - r.left) / UnitsPerPixelX())),
            int(std::lround((r.bottom - m_origin.y) / UnitsPerPixelY()))};
}

void View::SetScrollPosition(QPoint position)
{
    IntRect r = GetVirtualRect();
    SetOrigin({r.left + position.x() * UnitsPerPixelX(), r.bottom - position.y() * UnitsPerPixelY()});
}

IntRect View::GetVisibleRect() const { return DPtoLP(QRect(QPoint(0, 0), m_client)); }

int View::GetZoomPercent() const
{
    return int(std::lround(std::min(100.0 / m_mx, 100.0 / m_my)));
}

void View::SetZoomLimits(int minimum, int maximum)
{
    // The minimum of 1 keeps the divisions in SetZoomPercent valid, and std::clamp needs a maximum
    // that is not below the minimum. The current zoom is left as it is.
    m_minZoom = std::max(1, minimum);
    m_maxZoom = std::max(m_minZoom, maximum);
}

void View::SetZoomPercent(int x, int y)
{
    // 0 (and anything outside) is clamped before the division.
    x = std::clamp(x, m_minZoom, m_maxZoom);
    y = std::clamp(y, m_minZoom, m_maxZoom);
    QPointF centre(m_client.width() / 2.0, m_client.height() / 2.0);
    // The logical point in the middle of the window, taken with the old magnification. Remap puts
    // it back in the middle under the new one, so the zoom does not shift the picture.
    PointF keepF{m_origin.x + centre.x() * UnitsPerPixelX(), m_origin.y - centre.y() * UnitsPerPixelY()};
    double mx = 100.0 / x, my = 100.0 / y;
    if (mx == m_mx && my == m_my)
        return;
    m_mx = mx;
    m_my = my;
    Remap(keepF, centre);
    OnMagnificationChanged();
}

void View::Remap(PointF keepLogical, QPointF atPixel)
{
    // Solves the mapping for the origin: to hold (100, 100) at pixel (50, 20) with 2 units to a
    // pixel, the origin becomes (0, 140).
    SetOrigin({keepLogical.x - atPixel.x() * UnitsPerPixelX(), keepLogical.y + atPixel.y() * UnitsPerPixelY()});
    // Needed as well, because SetOrigin does nothing when the origin stays equal although the
    // magnification may have changed.
    InvalidateAll();
}

void View::CentreOn(PointF point) { Remap(point, QPointF(m_client.width() / 2.0, m_client.height() / 2.0)); }

void View::ZoomToRect(const IntRect& rect)
{
    if (rect.IsEmpty() || m_client.isEmpty())
        return;
    double w = std::max(1.0, double(rect.right) - rect.left), h = std::max(1.0, double(rect.bottom) - rect.top);
    // The rulers cover the top and left band: the rectangle goes beside them.
    const int band = GetRulerSize();
    const double width = std::max(1, m_client.width() - band), height = std::max(1, m_client.height() - band);
    double px = width * 100.0 / (w * kPixelsPerUnit);
    double py = height * 100.0 / (h * kPixelsPerUnit);
    // The tighter axis decides, and rounding down keeps the rectangle inside the free area: 500
    // free pixels for a width of 300 pixels at 100 percent give 166.
    int percent = int(std::floor(std::min(px, py)));
    SetZoomPercent(percent, percent);
    // Comes after the zoom, since Remap uses the new magnification, including a percentage that
    // the limits have altered.
    Remap({(double(rect.left) + rect.right) / 2, (double(rect.top) + rect.bottom) / 2},
          QPointF(band + width / 2.0, band + height / 2.0));
    KeepInsidePage();
}

void View::KeepInsidePage()
{
    const IntRect page = GetVirtualRect();
    const IntRect visible = GetVisibleRect();
    // Gives the shift for one axis. A window at least as large as the page is centred on it,
    // otherwise it moves just far enough: a visible range of 900 to 1100 on a page of 0 to 1000
    // moves by -100.
    auto shift = [](double lo, double hi, double pageLo, double pageHi) {
        if (hi - lo >= pageHi - pageLo)
            return (pageLo + pageHi) / 2 - (lo + hi) / 2;
        if (lo < pageLo)
            return pageLo - lo;
        if (hi > pageHi)
            return pageHi - hi;
        return 0.0;
    };
    const double dx = shift(visible.left, visible.right, page.left, page.right);
    const double dy = shift(visible.top, visible.bottom, page.top, page.bottom);
    if (dx != 0 || dy != 0)
        SetOrigin({m_origin.x + dx, m_origin.y + dy});
}

void View::ScrollPixels(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    SetOrigin({m_origin.x + dx * UnitsPerPixelX(), m_origin.y - dy * UnitsPerPixelY()});
}

void View::ScrollLines(int dx, int dy)
{
    // The step is in logical units, so the same line covers more pixels at a higher zoom.
    SetOrigin({m_origin.x + double(dx) * m_nLineStep, m_origin.y - double(dy) * m_nLineStep});
}

void View::ScrollPages(int dx, int dy) { ScrollPixels(dx * m_client.width(), dy * m_client.height()); }

void View::SetGridCellLimits(int minPixels, int maxPixels)
{
    m_minCell = std::max(1, minPixels);
    m_maxCell = std::max(m_minCell * 2, maxPixels);
    InvalidateAll();
}

IntPoint View::SnapToGrid(IntPoint p) const
{
    // A spacing of 0 or less (template text may say so) is no grid: nothing to snap to.
    auto snap = [](std::int32_t v, std::int32_t origin, int spacing) {
        if (spacing <= 0)
            return v;
        // With a grid origin of 10 and a spacing of 50, 87 lies 1.54 steps out, rounds to 2 and
        // snaps to 110.
        double steps = std::round((double(v) - origin) / spacing);
        return Clamp32(origin + steps * spacing);
    };
    return {snap(p.x, m_gridOrigin.x, m_gridX), snap(p.y, m_gridOrigin.y, m_gridY)};
}

void View::SetRulerScale(double unitsPerMeasure, int labelEvery)
{
    m_rulerUnitsPerMeasure = unitsPerMeasure > 0 ? unitsPerMeasure : 0;
    m_rulerLabelEvery = labelEvery > 0 ? labelEvery : 10;
    InvalidateAll();
}

void View::SetSelection(std::vector<Node*> nodes)
{
    // Both the old and the new bounds are repainted, widened because the handles stick out of
    // them. The old nodes are read here, so they must still be alive when the selection is
    // replaced.
    Invalidate(LPtoDP(GetSelectionBounds()).adjusted(-kHandleSize, -kHandleSize, kHandleSize, kHandleSize));
    m_selection = std::move(nodes);
    Invalidate(LPtoDP(GetSelectionBounds()).adjusted(-kHandleSize, -kHandleSize, kHandleSize, kHandleSize));
    if (m_bVertexHandles)
        InvalidateAll();
}

bool View::IsSelected(const Node* node) const
{
    return std::find(m_selection.begin(), m_selection.end(), node) != m_selection.end();
}

IntRect View::GetSelectionBounds() const
{
    // An inverted rectangle means empty. It is also the result when nothing is selected or no
    // selected node has bounds.
    IntRect box{0, 0, -1, -1};
    for (const Node* node : m_selection) {
        IntRect b = node->GetBounds();
        if (b.IsEmpty())
            continue;
        if (box.IsEmpty())
            box = b;
        else
            box = {std::min(box.left, b.left), std::min(box.top, b.top), std::max(box.right, b.right),
                   std::max(box.bottom, b.bottom)};
    }
    return box;
}

QPoint View::GetHandlePoint(int handle) const
{
    IntRect b = GetSelectionBounds();
    std::int32_t cx = std::int32_t((std::int64_t(b.left) + b.right) / 2);
    std::int32_t cy = std::int32_t((std::int64_t(b.top) + b.bottom) / 2);
    // Handles 0 to 7 run round the box from the corner at left and top, through right and top (2),
    // right and bottom (4) and left and bottom (6), with the edge middles between them. 8 is the
    // centre.
    static constexpr int kX[] = {0, 1, 2, 2, 2, 1, 0, 0, 1};
    static constexpr int kY[] = {0, 0, 0, 1, 2, 2, 2, 1, 1};
    int i = std::clamp(handle, 0, 8);
    std::int32_t xs[] = {b.left, cx, b.right};
    std::int32_t ys[] = {b.top, cy, b.bottom};
    return LPtoDP(IntPoint{xs[kX[i]], ys[kY[i]]});
}

int View::HandleAt(QPoint point) const
{
    if (m_selection.empty() || GetSelectionBounds().IsEmpty())
        return -1;
    // Only the eight outer handles can be hit. Where they overlap on a small selection, the lowest
    // number wins.
    for (int h = 0; h < 8; ++h) {
        QPoint c = GetHandlePoint(h);
        if (std::abs(c.x() - point.x()) <= kHandleSize / 2 + 1 && std::abs(c.y() - point.y()) <= kHandleSize / 2 + 1)
            return h;
    }
    return -1;
}

Node* View::HitTest(IntPoint point) const
{
    // The tolerance is a pixel distance turned into logical units. The coarser axis and the
    // rounding up keep it from falling short of that distance on either axis.
    int tolerance = int(std::ceil(kHitTolerance * std::max(UnitsPerPixelX(), UnitsPerPixelY())));
    std::vector<Node*> hits = m_document.PointQuery(point, tolerance);
    return hits.empty() ? nullptr : hits.back();
}

void View::SetTracking(Tracking tracking)
{
    // Invalidated before and after the change, so that the old shape is wiped and the new one
    // drawn. Only the overlay is marked; the base region stays as it was.
    InvalidateOverlay(TrackingRect());
    m_tracking = std::move(tracking);
    InvalidateOverlay(TrackingRect());
    // The ruler bands carry the tracking marks.
    if (m_bRulers) {
        InvalidateOverlay(QRect(0, 0, m_client.width(), m_rulerSize));
        InvalidateOverlay(QRect(0, 0, m_rulerSize, m_client.height()));
    }
}

QRect View::TrackingRect() const
{
    QRect r;
    for (IntPoint p : m_tracking.points)
        r |= QRect(LPtoDP(p), QSize(1, 1));
    if (m_tracking.kind == Tracking::Kind::Outline)
        for (const Node* node : m_selection)
            r |= LPtoDP(node->GetBounds());
    return r.isNull() ? r : r.adjusted(-3, -3, 3, 3);
}

void View::Invalidate(const QRect& device)
{
    // m_dirty collects what has to be redrawn, while m_baseDirty collects the part where more than
    // the overlay has changed.
    InvalidateOverlay(device);
    m_baseDirty += device.intersected(QRect(QPoint(0, 0), m_client));
}

void View::InvalidateOverlay(const QRect& device)
{
    QRect r = device.intersected(QRect(QPoint(0, 0), m_client));
    // An area wholly outside the client adds nothing and does not call the callback.
    if (r.isEmpty())
        return;
    m_dirty += r;
    if (m_onInvalidated)
        m_onInvalidated();
}

void View::InvalidateLogical(const IntRect& rect)
{
    if (!rect.IsEmpty())
        Invalidate(LPtoDP(rect).adjusted(-kHandleSize, -kHandleSize, kHandleSize, kHandleSize));
}

void View::InvalidateAll()
{
    m_dirty = QRegion(QRect(QPoint(0, 0), m_client));
    m_baseDirty = m_dirty;
    if (m_onInvalidated)
        m_onInvalidated();
}

void View::OnDocumentUpdate(const UpdateNotice& notice)
{
    // A notice without nodes does not say what changed, so everything is repainted. The selection
    // is cleared only on a reset.
    if (notice.kind == UpdateKind::Reset || notice.nodes.empty()) {
        if (notice.kind == UpdateKind::Reset)
            m_selection.clear();
        m_painted.clear();
        InvalidateAll();
        return;
    }
    InvalidateLogical(GetSelectionBounds());
    for (Node* node : notice.nodes) {
        const Node* top = node;
        while (top->GetParent() != nullptr)
            top = top->GetParent();
        // The node may already have its new bounds, so the area to wipe comes from the rectangle
        // recorded at the last painting. It is looked up under the outermost parent.
        if (auto it = m_painted.find(top); it != m_painted.end())
            Invalidate(it->second.adjusted(-kHandleSize, -kHandleSize, kHandleSize, kHandleSize));
        if (notice.kind == UpdateKind::Removed) {
            m_painted.erase(node);
            // Every node of the notice, removed ones too, must still be alive here, because the
            // parent walk and the selection bounds above read them.
            std::erase(m_selection, node);
            continue;
        }
        InvalidateLogical(node->GetBounds());
        InvalidateLogical(top->GetBounds());
    }
    // Moves and property changes take no node out of the document, so the search is spared for
    // them.
    if (notice.kind != UpdateKind::Moved && notice.kind != UpdateKind::Properties)
        PruneSelection();
    InvalidateLogical(GetSelectionBounds());
}

bool View::GetPaintedRect(const Node* node, QRect& rect) const
{
    const auto it = m_painted.find(node);
    if (it == m_painted.end())
        return false;
    // Written only on success; otherwise the caller's rectangle keeps its value.
    rect = it->second;
    return true;
}

void View::PruneSelection()
{
    // Grouping and undo take nodes out without a removal notice (the command keeps them
    // and may delete them later): the selection keeps only nodes still in the document.
    if (m_selection.empty())
        return;
    std::unordered_set<const Node*> present;
    for (const auto& node : m_document.GetNodes())
        present.insert(node.get());
    // A node inside a group is judged by its outermost parent, since the set holds only the
    // document's top nodes. A selected child therefore stays as long as its group is in the
    // document.
    std::erase_if(m_selection, [&](const Node* node) {
        while (node->GetParent() != nullptr)
            node = node->GetParent();
        return present.count(node) == 0;
    });
}

}  // namespace qx::diagram::view
