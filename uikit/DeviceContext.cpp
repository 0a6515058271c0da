/*
 * Turns drawing calls in logical units into QPainter calls in device pixels. Points are mapped
 * here, before they reach Qt, and the painter's own transform is left alone, so window and
 * viewport settings act on later calls only. The selected pen and brush are kept as members and
 * pushed to the painter by ApplyPen and ApplyBrush; a change of scale pushes the pen again,
 * because its width is held in device pixels. State is kept even with no painter. In that case the
 * drawing operations that return bool report success if there is no device either, and failure if
 * there is one.
 */
#include "uikit/DeviceContext.h"

#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace qx::ui {
namespace {

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3; mirrored coordinates therefore round
// symmetrically.
int Round(double v)
{
    return int(std::lround(v));
}

QPoint ToQ(Point p)
{
    return QPoint(p.x, p.y);
}

}  // namespace

// The result is opaque; ApplyPen and ApplyBrush set the alpha of their own colours afterwards.
QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

DeviceContext::DeviceContext() = default;

// If the painter cannot start on the device, m_pPainter stays null while m_pDevice stays set,
// which is how later drawing calls know to report failure.
DeviceContext::DeviceContext(QPaintDevice& device)
    : m_pDevice(&device), m_pOwnPainter(std::make_unique<QPainter>())
{
    if (!m_pOwnPainter->begin(&device)) {
        m_pOwnPainter.reset();
        return;
    }
    m_pPainter = m_pOwnPainter.get();
    m_pPainter->setRenderHint(QPainter::Antialiasing, false);
    // A new QPainter has its own default pen and brush, so the member defaults (black pen, white
    // brush) must be pushed before the first shape.
    ApplyPen();
    ApplyBrush();
}

DeviceContext::DeviceContext(QPainter& painter) : m_pDevice(painter.device())
{
    // Leaving m_pPainter null here also keeps the destructor from calling restore without a
    // matching save.
    if (!painter.isActive())
        return;
    m_pPainter = &painter;
    m_pPainter->save();
    m_pPainter->setRenderHint(QPainter::Antialiasing, false);
    ApplyPen();
    ApplyBrush();
}

// An own painter is ended; a borrowed one is only put back to the state saved in the constructor
// and stays active for its owner. The borrowed painter must therefore outlive this object.
DeviceContext::~DeviceContext()
{
    if (m_pOwnPainter)
        m_pOwnPainter->end();
    else if (m_pPainter)
        m_pPainter->restore();
}

bool DeviceContext::IsPrinting() const
{
    return dynamic_cast<QPagedPaintDevice*>(m_pDevice) != nullptr;
}

Rect DeviceContext::GetClientRect() const
{
    if (!m_pDevice)
        return {};
    return {0, 0, m_pDevice->width(), m_pDevice->height()};
}

// Rebuilds the Qt pen from m_pen and the current scale. It has to run after each change to either,
// or the painter keeps drawing with the old width.
void DeviceContext::ApplyPen()
{
    if (!m_pPainter)
        return;
    if (m_pen.style == PS_NULL) {
        m_pPainter->setPen(Qt::NoPen);
        return;
    }
    QColor penColour = ToQColor(m_pen.color);
    penColour.setAlpha(std::clamp(m_pen.alpha, 0, 255));
    QPen pen(penColour);
    // The width decides the branch: up to one device pixel the pen is cosmetic and may be
    // patterned, above that it is a solid line with round caps and joins, whatever pattern was
    // selected.
    const int width = DeviceWidth(m_pen.width);
    if (width <= 1) {
        // One-pixel lines: solid ones are drawn up to the pixel before their end with
        // both ends included (DrawSegment); patterned ones leave out an end themselves.
        pen.setWidth(0);
        pen.setCosmetic(true);
        pen.setCapStyle(m_pen.style == PS_SOLID || m_pen.style == PS_INSIDEFRAME ? Qt::SquareCap : Qt::FlatCap);
        switch (m_pen.style) {
        case PS_DASH:
            pen.setStyle(Qt::DashLine);
            break;
        case PS_DOT:
            pen.setStyle(Qt::DotLine);
            break;
        case PS_DASHDOT:
            pen.setStyle(Qt::DashDotLine);
            break;
        case PS_DASHDOTDOT:
            pen.setStyle(Qt::DashDotDotLine);
            break;
        default:
            break;
        }
    } else {
        pen.setWidth(width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    m_pPainter->setPen(pen);
}

void DeviceContext::ApplyBrush()
{
    if (!m_pPainter)
        return;
    if (m_brush.style == BS_NULL) {
        m_pPainter->setBrush(Qt::NoBrush);
        return;
    }
    Qt::BrushStyle style = Qt::SolidPattern;
    if (m_brush.style == BS_HATCHED) {
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // The hatch number is an index into the table above, so the order of its entries matters;
        // a number outside 0 to 5 falls back to horizontal lines.
        style = m_brush.hatch >= 0 && m_brush.hatch < 6 ? hatches[m_brush.hatch] : Qt::HorPattern;
    }
    QColor brushColour = ToQColor(m_brush.color);
    brushColour.setAlpha(std::clamp(m_brush.alpha, 0, 255));
    m_pPainter->setBrush(QBrush(brushColour, style));
}

// Only the horizontal scale counts, even where the axes differ. A positive width never falls below
// one pixel: at scale 0.378 a width of 1 gives 0.378, rounds to 0 and is raised to 1, while a
// width of 10 gives 4.
int DeviceContext::DeviceWidth(int logicalWidth) const
{
    if (logicalWidth <= 0)
        return 0;
    return std::max(1, Round(logicalWidth * std::fabs(m_fScaleX)));
}

Pen DeviceContext::SelectPen(const Pen& pen)
{
    Pen old = m_pen;
    m_pen = pen;
    ApplyPen();
    return old;
}

Brush DeviceContext::SelectBrush(const Brush& brush)
{
    Brush old = m_brush;
    m_brush = brush;
    ApplyBrush();
    return old;
}

// Nothing is sent to the painter here, unlike with pens and brushes; the font is only stored.
Font DeviceContext::SelectFont(const Font& font)
{
    Font old = m_font;
    m_font = font;
    return old;
}

// Numbers from WHITE_PEN to NULL_PEN are taken as pens and every other number goes to StockBrush,
// so the pen constants must stay contiguous.
void DeviceContext::SelectStockObject(int object)
{
    if (object >= WHITE_PEN && object <= NULL_PEN)
        SelectPen(StockPen(object));
    else
        SelectBrush(StockBrush(object));
}

COLORREF DeviceContext::SetTextColor(COLORREF color)
{
    return std::exchange(m_textColor, color);
}

COLORREF DeviceContext::SetBkColor(COLORREF color)
{
    return std::exchange(m_bkColor, color);
}

int DeviceContext::SetBkMode(int mode)
{
    return std::exchange(m_nBkMode, mode);
}

unsigned DeviceContext::SetTextAlign(unsigned align)
{
    return std::exchange(m_nTextAlign, align);
}

int DeviceContext::SetPolyFillMode(int mode)
{
    return std::exchange(m_nPolyFillMode, mode);
}

// --- mapping

int DeviceContext::SetMapMode(int mode)
{
    const int old = m_nMapMode;
    m_nMapMode = mode;
    const double dpiX = m_pDevice ? m_pDevice->logicalDpiX() : 96.0;
    const double dpiY = m_pDevice ? m_pDevice->logicalDpiY() : 96.0;
    switch (mode) {
    case MM_LOMETRIC:
    case MM_HIMETRIC: {
        const int perInch = mode == MM_LOMETRIC ? 254 : 2540;
        // Window extent is units per inch and viewport extent is pixels per inch, negated for y so
        // that it points up. At 96 dpi MM_LOMETRIC scales x by 96/254, about 0.378, so 100 units
        // (10 mm) come to 38 pixels.
        m_windowExt = QSize(perInch, perInch);
        m_viewportExt = QSize(Round(dpiX), -Round(dpiY));
        break;
    }
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
        break;  // the extents stay until set
    // An unknown mode is stored as MM_TEXT too, so GetMapMode does not return the number that was
    // passed in. The origins are left as they were.
    default:
        m_nMapMode = MM_TEXT;
        m_windowExt = QSize(1, 1);
        m_viewportExt = QSize(1, 1);
        break;
    }
    UpdateScale();
    ApplyPen();
    return old;
}

// Derives both scales from the extents and the mode, so it must run after either changes. In
// MM_ISOTROPIC a window of 100 by 100 on a viewport of 300 by -200 first gives 3 and -2, then 2
// and -2.
void DeviceContext::UpdateScale()
{
    const int wx = m_windowExt.width() ? m_windowExt.width() : 1;
    const int wy = m_windowExt.height() ? m_windowExt.height() : 1;
    m_fScaleX = double(m_viewportExt.width()) / wx;
    m_fScaleY = double(m_viewportExt.height()) / wy;
    if (m_nMapMode == MM_ISOTROPIC) {
        // Both axes at the smaller magnitude, each keeping its sign.
        const double magnitude = std::min(std::fabs(m_fScaleX), std::fabs(m_fScaleY));
        m_fScaleX = std::copysign(magnitude, m_fScaleX);
        m_fScaleY = std::copysign(magnitude, m_fScaleY);
    }
}

// The origin is read afresh at each mapping and does not enter the scales, so nothing needs
// recomputing.
Point DeviceContext::SetWindowOrg(int x, int y)
{
    return std::exchange(m_windowOrg, Point{x, y});
}

QSize DeviceContext::SetWindowExt(int cx, int cy)
{
    QSize old = m_windowExt;
    // Extents can be set only in the two free modes, as the others fix their own; otherwise the
    // call changes nothing and still returns the current extent. Zero is refused in either
    // direction.
    if ((m_nMapMode == MM_ISOTROPIC || m_nMapMode == MM_ANISOTROPIC) && cx != 0 && cy != 0) {
        m_windowExt = QSize(cx, cy);
        UpdateScale();
        ApplyPen();
    }
    return old;
}

Point DeviceContext::SetViewportOrg(int x, int y)
{
    return std::exchange(m_viewportOrg, Point{x, y});
}

QSize DeviceContext::SetViewportExt(int cx, int cy)
{
    QSize old = m_viewportExt;
    // A zero viewport extent would make a scale zero, and DPtoLPF divides by the scales. Negative
    // extents are accepted and flip the axis.
    if ((m_nMapMode == MM_ISOTROPIC || m_nMapMode == MM_ANISOTROPIC) && cx != 0 && cy != 0) {
        m_viewportExt = QSize(cx, cy);
        UpdateScale();
        ApplyPen();
    }
    return old;
}

QPointF DeviceContext::LPtoDPF(double x, double y) const
{
    return QPointF((x - m_windowOrg.x) * m_fScaleX + m_viewportOrg.x, (y - m_windowOrg.y) * m_fScaleY + m_viewportOrg.y);
}

QPointF DeviceContext::DPtoLPF(double x, double y) const
{
    return QPointF((x - m_viewportOrg.x) / m_fScaleX + m_windowOrg.x, (y - m_viewportOrg.y) / m_fScaleY + m_windowOrg.y);
}

Point DeviceContext::LPtoDP(Point p) const
{
    QPointF d = LPtoDPF(p.x, p.y);
    return {Round(d.x()), Round(d.y())};
}

Point DeviceContext::DPtoLP(Point p) const
{
    QPointF l = DPtoLPF(p.x, p.y);
    return {Round(l.x()), Round(l.y())};
}

// The corners are sorted after mapping because a negative scale swaps them: with y up, the logical
// top can land below the logical bottom on the device.
Rect DeviceContext::LPtoDP(const Rect& r) const
{
    Point a = LPtoDP(Point{r.left, r.top}), b = LPtoDP(Point{r.right, r.bottom});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

Rect DeviceContext::DPtoLP(const Rect& r) const
{
    Point a = DPtoLP(Point{r.left, r.top}), b = DPtoLP(Point{r.right, r.bottom});
    return {a.x, a.y, b.x, b.y};
}

// The mapping of LPtoDPF multiplied out, with the origins gathered into the translation; the two
// must be changed together. FillRgn needs this form to map a whole region.
QTransform DeviceContext::Transform() const
{
    return QTransform(m_fScaleX, 0, 0, m_fScaleY, m_viewportOrg.x - m_windowOrg.x * m_fScaleX,
                      m_viewportOrg.y - m_windowOrg.y * m_fScaleY);
}

// --- lines and shapes

Point DeviceContext::MoveTo(int x, int y)
{
    return std::exchange(m_position, Point{x, y});
}

// Expects device pixels and a painter that is not null; LineTo and Polyline check for the painter
// first.
void DeviceContext::DrawSegment(Point a, Point b)
{
    if (m_pen.style == PS_NULL)
        return;
    const bool thin = DeviceWidth(m_pen.width) <= 1;
    // Wide and patterned lines go to Qt with both points as given; the caps chosen in ApplyPen
    // decide how their ends look.
    if (!thin || (m_pen.style != PS_SOLID && m_pen.style != PS_INSIDEFRAME)) {
        m_pPainter->drawLine(ToQ(a), ToQ(b));
        return;
    }
    // One-pixel solid lines step from the start to just before the end, in the line's own
    // direction (Qt's stroker would leave out the right or lower end instead).
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    if (dy == 0 || dx == 0) {
        const int n = std::max(dx, -dy);
        if (n == 0)
            return;
        // Going left or up, the filled run starts one pixel past the end point. From x 6 to x 2, n
        // is 4 and x0 is 3, so pixels 3 to 6 are painted and 2 is left out.
        const int x0 = dy == 0 ? (sx > 0 ? a.x : a.x - n + 1) : a.x;
        const int y0 = dx == 0 ? (sy > 0 ? a.y : a.y - n + 1) : a.y;
        m_pPainter->fillRect(QRect(x0, y0, dy == 0 ? n : 1, dx == 0 ? n : 1), m_pPainter->pen().color());
        return;
    }
    // The last pixel drawn is the first step from the end back toward the start; Qt's
    // stroker then draws the line up to it with both ends included.
    const int e2 = 2 * (dx + dy);
    Point last = b;
    // From (0,0) to (10,3), dx is 10, dy is -3 and e2 is 14, so only x steps back and the last
    // pixel is (9,3). On an exact diagonal e2 is 0 and both step back.
    if (e2 >= dy)
        last.x -= sx;
    if (e2 <= dx)
        last.y -= sy;
    m_pPainter->drawLine(ToQ(a), ToQ(last));
}

bool DeviceContext::LineTo(int x, int y)
{
    const Point from = m_position;
    // The position moves before the painter check, so a context that paints nothing still knows
    // where the next line starts.
    m_position = {x, y};
    if (!m_pPainter)
        return m_pDevice == nullptr;
    DrawSegment(LPtoDP(from), LPtoDP(Point{x, y}));
    return true;
}

bool DeviceContext::Polyline(const std::vector<Point>& points)
{
    if (!m_pPainter)
        return m_pDevice == nullptr;
    // Starting at 1 makes an empty or one-point list draw nothing. The current position is neither
    // used nor moved.
    for (std::size_t i = 1; i < points.size(); ++i)
        DrawSegment(LPtoDP(points[i - 1]), LPtoDP(points[i]));
    return true;
}

bool DeviceContext::Polygon(const std::vector<Point>& points)
{
    if (!m_pPainter)
        return m_pDevice == nullptr;
    QPolygon polygon;
    for (const Point& p : points)
        polygon << ToQ(LPtoDP(p));
    // Drawn in one call so that Qt closes the outline and fills the inside with the current brush
    // by the selected fill mode.
    m_pPainter->drawPolygon(polygon, m_nPolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    return true;
}

bool DeviceContext::Rectangle(int left, int top, int right, int bottom)
{
    if (!m_pPainter)
        return m_pDevice == nullptr;
    const Rect d = LPtoDP(Rect{left, top, right, bottom});
    if (d.IsEmpty())
        return true;
    // The fill covers the whole mapped rectangle and the outline is then drawn over its edge
    // pixels.
    if (m_brush.style != BS_NULL)
        m_pPainter->fillRect(QRect(d.left, d.top, d.Width(), d.Height()), m_pPainter->brush());
    if (m_pen.style != PS_NULL) {
        m_pPainter->save();
        m_pPainter->setBrush(Qt::NoBrush);
        // Qt's outline spans one pixel more than the size it is given, hence the minus one: for a
        // width of 10 from x 0 it gets 9 and covers pixels 0 to 9.
        m_pPainter->drawRect(QRect(d.left, d.top, d.Width() - 1, d.Height() - 1));
        m_pPainter->restore();
    }
    return true;
}

bool DeviceContext::Ellipse(int left, int top, int right, int bottom)
{
    if (!m_pPainter)
        return m_pDevice == nullptr;
    const Rect d = LPtoDP(Rect{left, top, right, bottom});
    if (d.IsEmpty())
        return true;
    m_pPainter->drawEllipse(QRect(d.left, d.top, d.Width() - 1, d.Height() - 1));
    return true;
}

// Kind 0 draws a pie and any other kind an open arc. The two points only give directions from the
// centre, so they need not lie on the ellipse.
bool DeviceContext::DrawArcShape(int kind, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    if (!m_pPainter)
        return m_pDevice == nullptr;
    const Rect d = LPtoDP(Rect{left, top, right, bottom});
    if (d.IsEmpty())
        return true;
    const QRectF box(d.left, d.top, d.Width() - 1, d.Height() - 1);
    const QPointF c = box.center();
    const Point p1 = LPtoDP(Point{x1, y1}), p2 = LPtoDP(Point{x2, y2});
    // Angles as seen on the device: counter-clockwise with y growing downward.
    const double a1 = std::atan2(-(p1.y - c.y()), p1.x - c.x()) * 180 / std::numbers::pi;
    const double a2 = std::atan2(-(p2.y - c.y()), p2.x - c.x()) * 180 / std::numbers::pi;
    double span = a2 - a1;
    // Brings the sweep into the range above 0 up to 360, so that it runs counter-clockwise. From
    // 170 to -170 degrees the difference is -340, which becomes 20.
    while (span <= 0)
        span += 360;  // equal radials: the whole ellipse
    // Qt takes angles in sixteenths of a degree, so a quarter turn is 1440.
    const int start = Round(a1 * 16), span16 = Round(span * 16);
    if (kind == 0)
        m_pPainter->drawPie(box, start, span16);
    else
        m_pPainter->drawArc(box, start, span16);
    return true;
}

bool DeviceContext::Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    return DrawArcShape(0, left, top, right, bottom, x1, y1, x2, y2);
}

bool DeviceContext::Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    return DrawArcShape(1, left, top, right, bottom, x1, y1, x2, y2);
}

COLORREF DeviceContext::SetPixel(int x, int y, COLORREF color)
{
    if (!m_pPainter)
        return m_pDevice == nullptr ? color : CLR_INVALID;
    const Point d = LPtoDP(Point{x, y});
    // Filling a one-pixel square leaves the selected pen and brush out of it.
    m_pPainter->fillRect(QRect(d.x, d.y, 1, 1), ToQColor(color));
    return color;
}

COLORREF DeviceContext::GetPixel(int x, int y) const
{
    auto* image = dynamic_cast<QImage*>(m_pDevice);
    const Point d = LPtoDP(Point{x, y});
    // The cast gives null for a device that is not an image, and the bounds are checked before the
    // pixel is read.
    if (!image || !image->valid(d.x, d.y))
        return CLR_INVALID;
    const QRgb c = image->pixel(d.x, d.y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

void DeviceContext::FillSolidRect(const Rect& r, COLORREF color)
{
    if (!m_pPainter)
        return;
    const Rect d = LPtoDP(r);
    m_pPainter->fillRect(QRect(d.left, d.top, d.Width(), d.Height()), ToQColor(color));
}

bool DeviceContext::FillRect(const Rect& r, const Brush& brush)
{
    if (!m_pPainter)
        return m_pDevice == nullptr;
    if (brush.style == BS_NULL)
        return true;
    // Selecting the brush for a moment lets ApplyBrush turn its hatch and alpha into the Qt brush
    // used below; the previous one must be selected again afterwards.
    const Brush old = SelectBrush(brush);
    const Rect d = LPtoDP(r);
    m_pPainter->fillRect(QRect(d.left, d.top, d.Width(), d.Height()), m_pPainter->brush());
    SelectBrush(old);
    return true;
}

bool DeviceContext::FrameRect(const Rect& r, const Brush& brush)
{
    if (!m_pPainter)
        return m_pDevice == nullptr;
    const Rect d = LPtoDP(r);
    if (d.IsEmpty() || brush.style == BS_NULL)
        return true;
    // Only the brush's colour is used, not its hatch or alpha, and the frame is one device pixel
    // thick at any scale, inside the rectangle.
    const QColor c = ToQColor(brush.color);
    m_pPainter->fillRect(QRect(d.left, d.top, d.Width(), 1), c);
    m_pPainter->fillRect(QRect(d.left, d.bottom - 1, d.Width(), 1), c);
    m_pPainter->fillRect(QRect(d.left, d.top, 1, d.Height()), c);
    m_pPainter->fillRect(QRect(d.right - 1, d.top, 1, d.Height()), c);
    return true;
}

bool DeviceContext::FillRgn(const Region& region, const Brush& brush)
{
    if (!m_pPainter)
        return m_pDevice == nullptr;
    if (brush.style == BS_NULL)
        return true;
    const Brush old = SelectBrush(brush);
    // The region is taken in logical units here, whereas SelectClipRgn takes device pixels.
    const QRegion device = Transform().map(region.Qt());
    for (const QRect& r : device)
        m_pPainter->fillRect(r, m_pPainter->brush());
    SelectBrush(old);
    return true;
}

// --- clipping

int DeviceContext::SelectClipRgn(const Region* region)
{
    if (!region) {
        m_clip.reset();
        if (m_pPainter)
            m_pPainter->setClipping(false);
        return SIMPLEREGION;
    }
    // The clip is kept here as well as in the painter, since IntersectClipRect and GetClipBox work
    // from m_clip.
    m_clip = region->Qt();
    if (m_pPainter)
        m_pPainter->setClipRegion(*m_clip);
    return Region(*m_clip).Kind();
}

int DeviceContext::IntersectClipRect(int left, int top, int right, int bottom)
{
    const Rect d = LPtoDP(Rect{left, top, right, bottom});
    QRegion area(d.left, d.top, d.Width(), d.Height());
    const Rect client = GetClientRect();
    // With no clip selected the whole client area is the starting point, so the first call cannot
    // yield a clip larger than the device.
    QRegion current = m_clip ? *m_clip : QRegion(client.left, client.top, client.Width(), client.Height());
    Region clip(current.intersected(area));
    return SelectClipRgn(&clip);
}

Rect DeviceContext::GetClipBox() const
{
    Rect box = GetClientRect();
    if (m_clip)
        box = Region(*m_clip).GetBox();
    // Mapped back without rounding, then sorted, since a flipped axis would otherwise return top
    // and bottom swapped.
    const QPointF a = DPtoLPF(box.left, box.top), b = DPtoLPF(box.right, box.bottom);
    return {Round(std::min(a.x(), b.x())), Round(std::min(a.y(), b.y())), Round(std::max(a.x(), b.x())),
            Round(std::max(a.y(), b.y()))};
}

}  // namespace qx::ui
