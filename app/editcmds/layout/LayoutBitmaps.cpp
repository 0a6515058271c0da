/*
 * Draws small button, header and laser pictures with QPainter and hands them to the bitmap
 * registry under fixed resource ids. The drawing helpers return finished QImages, and
 * EnsureLayoutBitmaps runs them once per process and registers the results. CBitmapButton holds
 * four such ids, picks one from its present state and fetches the picture again at each paint. Its
 * constructor triggers the registration, so the pictures exist before a button can be painted. A
 * new tool picture needs a ToolGlyph, a case in DrawToolGlyph and a row in the id table.
 */
#include "app/editcmds/layout/LayoutBitmaps.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/ui/controls/BitmapResources.h"

namespace qx::editcmds {

namespace {

// Close has no row in kToolBitmapIdTable; it is drawn separately, in one state and at a smaller
// size.
enum class ToolGlyph {
    Select, Zoom, Polyline, Rect, Ellipse, Spline, Text, Barcode, IdMatrix, Logo, Matrix, Info, Toolbox, Param, Product,
    Close,
};
// Selected and Active are both drawn sunken, with different face colours. Disabled keeps the
// raised normal face and greys the glyph alone.
enum class BitmapState { Normal, Selected, Active, Disabled };

constexpr int kToolBitmapSize = 40;

// Positions are fractions of r, so a glyph follows the size of its rectangle, while pen widths
// stay in pixels. The painter's pen, brush and font are left as the last case set them, so a
// caller that draws on afterwards must set its own.
void DrawToolGlyph(QPainter& p, ToolGlyph glyph, const QRectF& r, const QColor& ink)
{
    // Common start for the cases: a 2 pixel outline and no fill. A case that wants a solid shape
    // sets the brush itself.
    p.setPen(QPen(ink, 2.0));
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    const double w = r.width(), h = r.height();
    switch (glyph) {
    case ToolGlyph::Select: {
        QPainterPath arrow;
        arrow.moveTo(r.left() + w * 0.3, r.top() + h * 0.15);
        arrow.lineTo(r.left() + w * 0.3, r.top() + h * 0.8);
        arrow.lineTo(r.left() + w * 0.45, r.top() + h * 0.62);
        arrow.lineTo(r.left() + w * 0.6, r.top() + h * 0.85);
        arrow.lineTo(r.left() + w * 0.68, r.top() + h * 0.8);
        arrow.lineTo(r.left() + w * 0.55, r.top() + h * 0.58);
        arrow.lineTo(r.left() + w * 0.75, r.top() + h * 0.55);
        arrow.closeSubpath();
        p.setBrush(ink);
        p.drawPath(arrow);
        break;
    }
    case ToolGlyph::Zoom:
        p.drawEllipse(QPointF(c.x() - w * 0.08, c.y() - h * 0.08), w * 0.22, h * 0.22);
        // The thicker pen makes the handle. It starts at the rim of the lens: from the lens centre
        // at -0.08 to the start at +0.08 is 0.16 on both axes, about 0.226 along the diagonal,
        // against a radius of 0.22.
        p.setPen(QPen(ink, 4.0));
        p.drawLine(QPointF(c.x() + w * 0.08, c.y() + h * 0.08), QPointF(c.x() + w * 0.3, c.y() + h * 0.3));
        break;
    case ToolGlyph::Polyline:
        p.drawPolyline(QPolygonF({QPointF(r.left() + w * 0.15, r.bottom() - h * 0.2),
                                  QPointF(r.left() + w * 0.35, r.top() + h * 0.2),
                                  QPointF(r.left() + w * 0.6, r.bottom() - h * 0.35),
                                  QPointF(r.right() - w * 0.15, r.top() + h * 0.3)}));
        break;
    case ToolGlyph::Rect:
        p.drawRect(r.adjusted(w * 0.2, h * 0.25, -w * 0.2, -h * 0.25));
        break;
    case ToolGlyph::Ellipse:
        p.drawEllipse(r.adjusted(w * 0.15, h * 0.25, -w * 0.15, -h * 0.25));
        break;
    case ToolGlyph::Spline: {
        QPainterPath path;
        path.moveTo(r.left() + w * 0.15, r.bottom() - h * 0.25);
        // The first control point lies on the top edge and the second on the bottom edge, which
        // bends the curve into an S between its two ends.
        path.cubicTo(QPointF(r.left() + w * 0.3, r.top()), QPointF(r.left() + w * 0.7, r.bottom()),
                     QPointF(r.right() - w * 0.15, r.top() + h * 0.25));
        p.drawPath(path);
        break;
    }
    case ToolGlyph::Text: {
        QFont font("DejaVu Sans");
        font.setPixelSize(static_cast<int>(h * 0.6));
        font.setBold(true);
        p.setFont(font);
        p.drawText(r, Qt::AlignCenter, "A");
        break;
    }
    case ToolGlyph::Barcode: {
        // Bars and gaps in turn: entries with an even index are drawn, those with an odd index
        // just move x on. Each step adds another 0.8 pixels, so neighbouring bars stay apart by
        // more than the gap entry alone.
        const double widths[] = {1, 2, 1, 3, 1, 1, 2, 1, 3, 1};
        double x = r.left() + w * 0.18;
        // Without a pen the bars keep their exact width; an outline would widen them and eat into
        // the gaps.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (int i = 0; i < 10; ++i) {
            if (i % 2 == 0)
                p.drawRect(QRectF(x, r.top() + h * 0.22, widths[i] * 1.6, h * 0.56));
            x += widths[i] * 1.6 + 0.8;
        }
        break;
    }
    case ToolGlyph::IdMatrix: {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // Six cells across 60% of the width. The same cell size is used downwards, so the cells
        // stay square; for a width of 32 a cell is 3.2 pixels.
        const double cell = w * 0.6 / 6;
        // The left column and the bottom row are solid, the top row has its even columns and the
        // right column its odd rows. Rows 1 to 4 are filled as a checkerboard where x + y is even,
        // so (2, 2) is drawn and (3, 2) is not.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                if (x == 0 || y == 5 || ((x + y) % 2 == 0 && y % 5 != 0) || (y == 0 && x % 2 == 0) ||
                    (x == 5 && y % 2 == 1))
                    p.drawRect(QRectF(r.left() + w * 0.2 + x * cell, r.top() + h * 0.2 + y * cell, cell, cell));
        break;
    }
    case ToolGlyph::Logo: {
        QPolygonF star;
        // Ten corners, 36 degrees apart, alternate between the outer radius 0.32 w and the inner
        // 0.14 w, which gives a star of five points. The start angle of minus a quarter turn puts
        // corner 0 straight above the centre, as y grows downwards.
        for (int i = 0; i < 10; ++i) {
            const double radius = (i % 2 == 0 ? 0.32 : 0.14) * w;
            const double angle = -1.5708 + i * 3.14159 / 5;
            star << QPointF(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
        }
        p.setBrush(ink);
        p.drawPolygon(star);
        break;
    }
    case ToolGlyph::Matrix:
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                p.drawRect(QRectF(r.left() + w * (0.18 + x * 0.22), r.top() + h * (0.18 + y * 0.22), w * 0.18,
                                  h * 0.18));
        break;
    case ToolGlyph::Info: {
        p.drawEllipse(r.adjusted(w * 0.18, h * 0.18, -w * 0.18, -h * 0.18));
        QFont font("DejaVu Serif");
        font.setPixelSize(static_cast<int>(h * 0.45));
        font.setBold(true);
        p.setFont(font);
        p.drawText(r, Qt::AlignCenter, "i");
        break;
    }
    case ToolGlyph::Toolbox:
        p.drawRect(r.adjusted(w * 0.15, h * 0.35, -w * 0.15, -h * 0.2));
        p.drawRect(QRectF(c.x() - w * 0.12, r.top() + h * 0.22, w * 0.24, h * 0.13));
        break;
    case ToolGlyph::Param:
        // Three slider tracks at 28%, 50% and 72% of the height, each with its knob 15% of the
        // width further right than the one above. The brush is switched on for the knob and off
        // again, so each pass ends as it began.
        for (int i = 0; i < 3; ++i) {
            const double y = r.top() + h * (0.28 + i * 0.22);
            p.drawLine(QPointF(r.left() + w * 0.18, y), QPointF(r.right() - w * 0.18, y));
            p.setBrush(ink);
            p.drawRect(QRectF(r.left() + w * (0.3 + 0.15 * i), y - h * 0.06, w * 0.1, h * 0.12));
            p.setBrush(Qt::NoBrush);
        }
        break;
    case ToolGlyph::Product:
        p.drawRect(r.adjusted(w * 0.2, h * 0.3, -w * 0.2, -h * 0.2));
        p.drawLine(QPointF(r.left() + w * 0.2, r.top() + h * 0.3), QPointF(c.x(), r.top() + h * 0.15));
        p.drawLine(QPointF(c.x(), r.top() + h * 0.15), QPointF(r.right() - w * 0.2, r.top() + h * 0.3));
        break;
    case ToolGlyph::Close:
        p.drawLine(r.topLeft() + QPointF(w * 0.25, h * 0.25), r.bottomRight() - QPointF(w * 0.25, h * 0.25));
        p.drawLine(r.topRight() + QPointF(-w * 0.25, h * 0.25), r.bottomLeft() + QPointF(w * 0.25, -h * 0.25));
        break;
    }
}

// The layers go on in order: face, one pixel edges, then the glyph, which must come last because
// DrawToolGlyph changes the painter's pen and brush.
QImage ToolBitmapImage(ToolGlyph glyph, BitmapState state, int size = kToolBitmapSize)
{
    QImage image(size, size, QImage::Format_RGB32);
    const QColor face = state == BitmapState::Selected ? QColor(200, 200, 200)
                        : state == BitmapState::Active ? QColor(170, 200, 235)
                                                 : QColor(227, 227, 227);
    // A new QImage of a given size has undefined pixels, so the fill has to cover it before
    // anything is drawn.
    image.fill(face);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Raised buttons have light top and left edges and dark bottom and right ones; sunken ones
    // swap the two colours.
    const bool sunken = state == BitmapState::Selected || state == BitmapState::Active;
    p.setPen(sunken ? QColor(120, 120, 120) : QColor(255, 255, 255));
    p.drawLine(0, 0, size - 1, 0);
    p.drawLine(0, 0, 0, size - 1);
    p.setPen(sunken ? QColor(255, 255, 255) : QColor(120, 120, 120));
    p.drawLine(size - 1, 0, size - 1, size - 1);
    p.drawLine(0, size - 1, size - 1, size - 1);
    const QColor ink = state == BitmapState::Disabled ? QColor(160, 160, 160) : QColor(30, 30, 30);
    // A sunken glyph moves one pixel right and down, as if pushed in. At size 40 its box runs from
    // 4 to 36 when raised and from 5 to 37 when sunken.
    const double offset = sunken ? 1.0 : 0.0;
    DrawToolGlyph(p, glyph, QRectF(4 + offset, 4 + offset, size - 8, size - 8), ink);
    return image;
}

// Three cells of 16 pixels side by side, so cell n starts at x = 16 n and a new picture must stay
// within its own cell. The second triangle spans 19 to 29, which is 3 to 13 inside cell 1.
QImage HeaderStripImage()
{
    QImage image(48, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 80, 80));
    // 0 descending (point down), 1 ascending (point up), 2 the clicked column (a dot).
    p.drawPolygon(QPolygonF({QPointF(3, 5), QPointF(13, 5), QPointF(8, 11)}));
    p.drawPolygon(QPolygonF({QPointF(19, 11), QPointF(29, 11), QPointF(24, 5)}));
    p.setBrush(QColor(0, 120, 215));
    p.drawEllipse(QPointF(40, 8), 3.5, 3.5);
    return image;
}

// Selected changes the face and Disabled the arrow; Active would look like Normal. Since y grows
// downwards, the upward arrow has its tip at y = 5 and its base at y = 13.
QImage ArrowBitmapImage(bool up, BitmapState state)
{
    QImage image(20, 18, QImage::Format_RGB32);
    image.fill(state == BitmapState::Selected ? QColor(200, 200, 200) : QColor(227, 227, 227));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(state == BitmapState::Disabled ? QColor(160, 160, 160) : QColor(30, 30, 30));
    if (up)
        p.drawPolygon(QPolygonF({QPointF(4, 13), QPointF(16, 13), QPointF(10, 5)}));
    else
        p.drawPolygon(QPolygonF({QPointF(4, 5), QPointF(16, 5), QPointF(10, 13)}));
    return image;
}

// The laser beside the palette when "laser.bmp" is missing: a marking head over a part.
QImage LaserPictureImage()
{
    // All parts are centred on x = 42, half the width, and meet without gaps from top to bottom:
    // head 4 to 22, nozzle 22 to 30, beam 30 to 46, part 46 to 54. Moving one means moving its
    // neighbours.
    QImage image(84, 60, QImage::Format_RGB32);
    image.fill(QColor(234, 234, 234));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(120, 130, 140));
    p.drawRect(QRectF(27, 4, 30, 18));
    p.setBrush(QColor(80, 90, 100));
    p.drawRect(QRectF(36, 22, 12, 8));
    p.setPen(QPen(QColor(230, 30, 30), 2));
    p.drawLine(QPointF(42, 30), QPointF(42, 46));
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(180, 180, 180));
    p.drawRect(QRectF(12, 46, 60, 8));
    return image;
}

// The resource ids of one glyph's pictures. A disabled id of 0 means that no such picture is
// registered.
struct ToolBitmapIds {
    ToolGlyph glyph;
    int normal, selected, active, disabled;
};
// Columns are normal, selected, active, disabled. The ids follow no rule to compute them from: the
// selected id is the active one plus 1 in every row but Spline, where it is one less. Check both
// columns when adding or moving a row.
constexpr ToolBitmapIds kToolBitmapIdTable[] = {
    {ToolGlyph::Select, 17478, 17335, 17334, 0},   {ToolGlyph::Zoom, 17480, 17337, 17336, 0},
    {ToolGlyph::Polyline, 17486, 17331, 17330, 0}, {ToolGlyph::Rect, 17507, 17339, 17338, 0},
    {ToolGlyph::Ellipse, 17508, 17360, 17359, 0},  {ToolGlyph::Spline, 17509, 17312, 17313, 17413},
    {ToolGlyph::Text, 17497, 17341, 17340, 0},     {ToolGlyph::Barcode, 17510, 17345, 17344, 0},
    {ToolGlyph::IdMatrix, 17511, 17333, 17332, 0}, {ToolGlyph::Logo, 17512, 17347, 17346, 0},
    {ToolGlyph::Matrix, 17513, 17349, 17348, 17403}, {ToolGlyph::Info, 17479, 17351, 17350, 17406},
    {ToolGlyph::Toolbox, 17352, 17354, 17353, 0},  {ToolGlyph::Param, 17321, 17356, 17355, 0},
    {ToolGlyph::Product, 17320, 17358, 17357, 17404},
};

}  // namespace

// The Text and Info glyphs use fonts, which Qt offers once the application object exists, so this
// must not run during static initialisation.
void EnsureLayoutBitmaps()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work, so a call that arrives while the pictures are being registered returns
    // at once.
    done = true;
    using qx::appui::RegisterBitmap;
    RegisterBitmap(kHeaderImages, HeaderStripImage());
    RegisterBitmap(kArrowUpNormal, ArrowBitmapImage(true, BitmapState::Normal));
    RegisterBitmap(kArrowUpPressed, ArrowBitmapImage(true, BitmapState::Selected));
    RegisterBitmap(kArrowUpDisabled, ArrowBitmapImage(true, BitmapState::Disabled));
    RegisterBitmap(kArrowDownNormal, ArrowBitmapImage(false, BitmapState::Normal));
    RegisterBitmap(kArrowDownPressed, ArrowBitmapImage(false, BitmapState::Selected));
    RegisterBitmap(kArrowDownDisabled, ArrowBitmapImage(false, BitmapState::Disabled));
    RegisterBitmap(kLaserPicture, LaserPictureImage());
    // The 15 rows give 45 pictures, plus 4 disabled ones for the rows that have an id for it.
    for (const ToolBitmapIds& t : kToolBitmapIdTable) {
        RegisterBitmap(t.normal, ToolBitmapImage(t.glyph, BitmapState::Normal));
        RegisterBitmap(t.selected, ToolBitmapImage(t.glyph, BitmapState::Selected));
        RegisterBitmap(t.active, ToolBitmapImage(t.glyph, BitmapState::Active));
        if (t.disabled != 0)
            RegisterBitmap(t.disabled, ToolBitmapImage(t.glyph, BitmapState::Disabled));
    }
    // The logo page's close picture. (Its turns, mirrors and proportion lock are the
    // program's line drawings, app/ui/pictures.)
    RegisterBitmap(17317, ToolBitmapImage(ToolGlyph::Close, BitmapState::Normal, 14));
}

CBitmapButton::CBitmapButton(QWidget* parent) : QPushButton(parent)
{
    EnsureLayoutBitmaps();
    // Focus by Tab and by click; ShownBitmap depends on it to reach the focus picture.
    setFocusPolicy(Qt::StrongFocus);
}

// Replaces all four ids, so an argument left out clears the picture set before. The ids are not
// checked here; one without a picture shows up in paintEvent as a plain grey face.
void CBitmapButton::LoadBitmaps(int normal, int selected, int focus, int disabled)
{
    m_ids = {normal, selected, focus, disabled};
    update();
}

// Disabled goes before pressed, and pressed before focus. A state whose id is 0 falls through to
// the next test instead of straight to the normal picture: with ids 17478, 0, 17334, 0 a button
// pressed while it has the focus shows 17334.
int CBitmapButton::ShownBitmap() const
{
    int id = m_ids[0];
    if (!isEnabled() && m_ids[3] != 0)
        id = m_ids[3];
    else if (isDown() && m_ids[1] != 0)
        id = m_ids[1];
    else if (hasFocus() && m_ids[2] != 0)
        id = m_ids[2];
    return id;
}

// Replaces the push button's own painting altogether, so a text or icon set on the button does not
// appear.
void CBitmapButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QImage image = qx::appui::LoadBitmapResource(ShownBitmap());
    if (image.isNull()) {
        // The same grey as the raised face in ToolBitmapImage.
        p.fillRect(rect(), QColor(227, 227, 227));
        return;
    }
    // The picture is stretched to the button's rectangle, so it keeps its own pixels only when the
    // button has the picture's size.
    p.drawImage(rect(), image);
}

}  // namespace qx::editcmds
