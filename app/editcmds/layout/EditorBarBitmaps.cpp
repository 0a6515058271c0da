/*
 * Paints the pictures of the toolbar buttons and the switches with QPainter and registers each
 * under a numeric bitmap id. EnsureEditorBarBitmaps is the way in: it walks two tables that pair a
 * glyph with its ids and has ButtonImage or SwitchImage paint each picture. Those two draw
 * background and frame, then hand an inner rectangle to DrawGlyph, which places most points as
 * fractions of it, so one routine serves both picture sizes. The order of the ids in the button
 * table must match the order of states in the registering loop.
 */
#include "app/editcmds/layout/EditorBarBitmaps.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <array>

#include "app/ui/controls/BitmapResources.h"

namespace qx::editcmds {

namespace {

// The last four belong to the switches; only these are struck through when off.
enum class Glyph {
    Copy, Cut, Paste, Undo, Redo, Group, Ungroup, Front, Back, Centre, New, Open, Save, Print,
    Waypoints, Jumps, Grid, Measure,
};
enum class State { Normal, Pressed, Focus, Disabled };

// Traces a page whose top right corner is cut off at 30 % of width and height. It uses the
// painter's current pen and brush, so the caller sets the fill first.
void Sheet(QPainter& p, const QRectF& r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - r.width() * 0.3, r.top());
    path.lineTo(r.right(), r.top() + r.height() * 0.3);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.drawPath(path);
}

// The head has a fixed size in pixels, 4.5 long and 6 wide, and doesn't scale with the glyph. The
// brush is left empty afterwards, whatever it was before.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& ink)
{
    p.drawLine(from, to);
    const QPointF d = to - from;
    // The floor of 1 avoids a division by zero when both points coincide; the head then shrinks to
    // a single point.
    const double length = std::max(1.0, std::hypot(d.x(), d.y()));
    // u points along the arrow and n across it. For an arrow running right to (10, 5), u is (1, 0)
    // and n is (0, 1), so the head's rear corners are (5.5, 8) and (5.5, 2).
    const QPointF u = d / length, n(-u.y(), u.x());
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({to, to - u * 4.5 + n * 3.0, to - u * 4.5 - n * 3.0}));
    p.setBrush(Qt::NoBrush);
}

// Leaves pen and brush changed, so callers draw their own frame before it. The flag "on" matters
// to the four switch glyphs only.
void DrawGlyph(QPainter& p, Glyph glyph, const QRectF& r, const QColor& ink, bool on)
{
    p.setPen(QPen(ink, 1.6));
    p.setBrush(Qt::NoBrush);
    const double w = r.width(), h = r.height();
    const QPointF c = r.center();
    // Maps fractions to points: in a 20 by 20 rectangle at (6, 6), at(0.1, 0.65) is (8, 19).
    auto at = [&](double fx, double fy) { return QPointF(r.left() + w * fx, r.top() + h * fy); };
    switch (glyph) {
    case Glyph::Copy:
        p.drawRect(QRectF(at(0.1, 0.1), at(0.6, 0.65)));
        // The white fill hides the lines of the first sheet where the second overlaps it.
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(QRectF(at(0.4, 0.35), at(0.9, 0.9)));
        break;
    case Glyph::Cut:
        p.drawEllipse(QRectF(at(0.12, 0.62), at(0.42, 0.92)));
        p.drawEllipse(QRectF(at(0.58, 0.62), at(0.88, 0.92)));
        p.drawLine(at(0.35, 0.65), at(0.72, 0.08));
        p.drawLine(at(0.65, 0.65), at(0.28, 0.08));
        break;
    case Glyph::Paste:
        p.drawRect(QRectF(at(0.15, 0.15), at(0.75, 0.9)));
        p.drawRect(QRectF(at(0.33, 0.06), at(0.57, 0.22)));
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(QRectF(at(0.45, 0.42), at(0.9, 0.94)));
        break;
    case Glyph::Undo:
    case Glyph::Redo: {
        // Redo is Undo mirrored: the two x fractions of each pair add up to 1, as in 0.8 and 0.2.
        // A change to one must be made to the other.
        const bool undo = glyph == Glyph::Undo;
        QPainterPath arc;
        arc.moveTo(at(undo ? 0.8 : 0.2, 0.8));
        arc.cubicTo(at(undo ? 0.95 : 0.05, 0.2), at(undo ? 0.45 : 0.55, 0.15), at(undo ? 0.22 : 0.78, 0.38));
        p.drawPath(arc);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({at(undo ? 0.1 : 0.9, 0.45), at(undo ? 0.15 : 0.85, 0.2), at(undo ? 0.35 : 0.65, 0.45)}));
        break;
    }
    case Glyph::Group:
        p.setPen(QPen(ink, 1.0, Qt::DotLine));
        p.drawRect(QRectF(at(0.05, 0.05), at(0.95, 0.95)));
        p.setPen(QPen(ink, 1.6));
        p.drawRect(QRectF(at(0.18, 0.2), at(0.5, 0.5)));
        p.drawEllipse(QRectF(at(0.48, 0.48), at(0.82, 0.82)));
        break;
    case Glyph::Ungroup:
        p.drawRect(QRectF(at(0.08, 0.1), at(0.42, 0.42)));
        p.drawEllipse(QRectF(at(0.55, 0.55), at(0.92, 0.92)));
        p.setPen(QPen(ink, 1.0, Qt::DotLine));
        p.drawLine(at(0.5, 0.05), at(0.5, 0.95));
        break;
    case Glyph::Front:
    case Glyph::Back: {
        // The dark square sits at the lower right in both glyphs. Only the drawing order differs,
        // since the square drawn last covers the shared corner: the dark one for Front, the white
        // one for Back.
        const bool front = glyph == Glyph::Front;
        const QRectF back(at(0.1, 0.1), at(0.6, 0.6)), top(at(0.4, 0.4), at(0.9, 0.9));
        p.setBrush(front ? QColor(255, 255, 255) : ink);
        p.drawRect(front ? back : top);
        p.setBrush(front ? ink : QColor(255, 255, 255));
        p.drawRect(front ? top : back);
        break;
    }
    case Glyph::Centre:
        p.drawRect(QRectF(at(0.3, 0.3), at(0.7, 0.7)));
        // Each arrow ends at 0.28, just short of the square's edge at 0.3. On a 20 pixel glyph
        // that is 5.6 pixels, of which the head takes 4.5.
        Arrow(p, at(0.0, 0.5), at(0.28, 0.5), ink);
        Arrow(p, at(1.0, 0.5), at(0.72, 0.5), ink);
        Arrow(p, at(0.5, 0.0), at(0.5, 0.28), ink);
        Arrow(p, at(0.5, 1.0), at(0.5, 0.72), ink);
        break;
    case Glyph::New:
        p.setBrush(QColor(255, 255, 255));
        Sheet(p, QRectF(at(0.18, 0.08), at(0.82, 0.92)));
        break;
    case Glyph::Open:
        p.drawRect(QRectF(at(0.08, 0.3), at(0.8, 0.85)));
        p.setBrush(QColor(240, 200, 90));
        p.drawPolygon(QPolygonF({at(0.2, 0.48), at(0.95, 0.48), at(0.8, 0.85), at(0.08, 0.85)}));
        break;
    case Glyph::Save:
        p.drawRect(QRectF(at(0.1, 0.1), at(0.9, 0.9)));
        p.drawRect(QRectF(at(0.28, 0.1), at(0.72, 0.4)));
        p.setBrush(ink);
        p.drawRect(QRectF(at(0.25, 0.58), at(0.75, 0.9)));
        break;
    case Glyph::Print:
        p.drawRect(QRectF(at(0.08, 0.4), at(0.92, 0.75)));
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(QRectF(at(0.25, 0.08), at(0.75, 0.4)));
        p.drawRect(QRectF(at(0.25, 0.62), at(0.75, 0.95)));
        break;
    case Glyph::Waypoints: {
        const QPointF pts[] = {at(0.15, 0.8), at(0.45, 0.25), at(0.85, 0.6)};
        p.drawPolyline(pts, 3);
        for (const QPointF& q : pts)
            p.drawRect(QRectF(q - QPointF(2.5, 2.5), QSizeF(5, 5)));
        break;
    }
    case Glyph::Jumps:
        p.setPen(QPen(ink, 1.4, Qt::DashLine));
        Arrow(p, at(0.12, 0.8), at(0.88, 0.22), ink);
        break;
    case Glyph::Grid:
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                p.drawEllipse(at(0.14 + 0.24 * x, 0.14 + 0.24 * y), 1.3, 1.3);
        break;
    case Glyph::Measure:
        p.drawRect(QRectF(at(0.05, 0.35), at(0.95, 0.65)));
        // Five ticks at 0.2 to 0.8 of the width, with the even ones reaching further down than the
        // odd.
        for (int i = 1; i < 6; ++i)
            p.drawLine(at(0.05 + 0.15 * i, 0.35), at(0.05 + 0.15 * i, i % 2 ? 0.47 : 0.52));
        break;
    }
    if (!on && (glyph == Glyph::Waypoints || glyph == Glyph::Jumps || glyph == Glyph::Grid || glyph == Glyph::Measure)) {
        // Off: struck through.
        p.setPen(QPen(QColor(200, 40, 40), 1.4));
        p.drawLine(r.bottomLeft(), r.topRight());
    }
    (void)c;
}

QImage ButtonImage(Glyph glyph, State state)
{
    constexpr int kSize = 32;
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(state == State::Pressed ? QColor(200, 200, 200) : QColor(227, 227, 227));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A light top left and a dark bottom right edge make the button look raised; swapping them
    // makes it look pushed in.
    const bool sunken = state == State::Pressed;
    p.setPen(sunken ? QColor(120, 120, 120) : QColor(255, 255, 255));
    p.drawLine(0, 0, kSize - 1, 0);
    p.drawLine(0, 0, 0, kSize - 1);
    p.setPen(sunken ? QColor(255, 255, 255) : QColor(120, 120, 120));
    p.drawLine(kSize - 1, 0, kSize - 1, kSize - 1);
    p.drawLine(0, kSize - 1, kSize - 1, kSize - 1);
    if (state == State::Focus) {
        p.setPen(QPen(QColor(60, 60, 60), 1.0, Qt::DotLine));
        // An outline drawn with a one pixel pen spans one pixel more than its size, so 27 reaches
        // from 2 to 29 and leaves two pixels free on every side.
        p.drawRect(2, 2, kSize - 5, kSize - 5);
    }
    const QColor ink = state == State::Disabled ? QColor(160, 160, 160) : QColor(30, 30, 30);
    // A pressed glyph moves one pixel right and down along with the button; its size stays 20 by
    // 20.
    const double offset = sunken ? 1.0 : 0.0;
    DrawGlyph(p, glyph, QRectF(6 + offset, 6 + offset, kSize - 12, kSize - 12), ink, true);
    return image;
}

// The glyph gets 16 by 15 pixels here, so it is slightly flattened compared with a button.
QImage SwitchImage(Glyph glyph, bool on)
{
    constexpr int kWidth = 24, kHeight = 21;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(on ? QColor(200, 220, 240) : QColor(227, 227, 227));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(150, 150, 150));
    p.drawRect(0, 0, kWidth - 1, kHeight - 1);
    DrawGlyph(p, glyph, QRectF(4, 3, kWidth - 8, kHeight - 6), QColor(30, 30, 30), on);
    return image;
}

struct ButtonIds {
    Glyph glyph;
    std::array<int, 4> ids;  // normal, pressed, focus, disabled
};
// The ids follow no regular step, so all four are spelled out per button.
constexpr ButtonIds kBarButtons[] = {
    {Glyph::Copy, {17518, 17377, 17376, 17392}},    {Glyph::Cut, {17517, 17375, 17374, 17393}},
    {Glyph::Paste, {17519, 17379, 17378, 17394}},   {Glyph::Undo, {17521, 17381, 17380, 17395}},
    {Glyph::Redo, {17523, 17383, 17382, 17396}},    {Glyph::Group, {17522, 17385, 17384, 17397}},
    {Glyph::Ungroup, {17524, 17387, 17386, 17398}}, {Glyph::Front, {17525, 17389, 17388, 17399}},
    {Glyph::Back, {17526, 17391, 17390, 17401}},    {Glyph::Centre, {17428, 17430, 17429, 17431}},
    {Glyph::New, {17419, 17417, 17418, 17618}},     {Glyph::Open, {17416, 17414, 17415, 17437}},
    {Glyph::Save, {17329, 17327, 17328, 17438}},    {Glyph::Print, {17520, 17373, 17372, 17565}},
};
struct SwitchIds {
    Glyph glyph;
    int off, on;
};
constexpr SwitchIds kSwitches[] = {
    {Glyph::Waypoints, 17410, 17411},
    {Glyph::Jumps, 17472, 17473},
    {Glyph::Grid, 17476, 17477},
    {Glyph::Measure, 17432, 17433},
};

}  // namespace

void EnsureEditorBarBitmaps()
{
    static bool done = false;
    if (done)
        return;
    // Set before the drawing starts, so a nested call during registration would return at once.
    done = true;
    using qx::appui::RegisterBitmap;
    // Position i here selects b.ids[i]; reordering the states would register pictures under the
    // wrong ids.
    constexpr State kStates[] = {State::Normal, State::Pressed, State::Focus, State::Disabled};
    for (const ButtonIds& b : kBarButtons)
        for (std::size_t i = 0; i < 4; ++i)
            RegisterBitmap(b.ids[i], ButtonImage(b.glyph, kStates[i]));
    for (const SwitchIds& s : kSwitches) {
        RegisterBitmap(s.off, SwitchImage(s.glyph, false));
        RegisterBitmap(s.on, SwitchImage(s.glyph, true));
    }
}

}  // namespace qx::editcmds
