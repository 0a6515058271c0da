/*
 * Paints button pictures with QPainter and registers them as bitmaps under the ids of a caller's
 * table. EnsureButtonBitmaps walks the table, RegisterOnce skips ids that are 0 or already have an
 * image, and ButtonImage paints face, edge and focus frame around the symbol from DrawGlyph.
 * Symbols are laid out as fractions of their rectangle, so they scale with the button. The first
 * image under an id stays, so a later call with another size does not replace it. Some symbols are
 * text, so a QGuiApplication must exist before the first call.
 */
#include "app/editcmds/internal/ButtonBitmaps.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "app/ui/controls/BitmapResources.h"

namespace qx::editcmds {

namespace {

// The lens sits at 42% of width and height to leave the lower right for the handle. DrawGlyph
// repeats this centre for the plus and minus signs, so the two must change together.
void Magnifier(QPainter& p, const QRectF& r, const QColor& ink)
{
    const double w = r.width(), h = r.height();
    const QPointF c(r.left() + w * 0.42, r.top() + h * 0.42);
    p.setPen(QPen(ink, 1.6));
    p.drawEllipse(c, w * 0.24, h * 0.24);
    p.setPen(QPen(ink, 3.0, Qt::SolidLine, Qt::RoundCap));
    // On the diagonal the rim lies at 0.24 * 0.71, about 0.17, from the centre, so a handle
    // starting at 0.18 meets the lens.
    p.drawLine(QPointF(c.x() + w * 0.18, c.y() + h * 0.18), QPointF(r.right() - w * 0.12, r.bottom() - h * 0.12));
}

// Draws four text lines; align is 0 left, 1 centre, 2 right, 3 block.
void Lines(QPainter& p, const QRectF& r, const QColor& ink, int align)
{
    p.setPen(QPen(ink, 1.4));
    const double w = r.width(), h = r.height();
    const double full = w * 0.64, part = w * 0.4;
    for (int i = 0; i < 4; ++i) {
        const double y = r.top() + h * (0.24 + i * 0.17);
        const double len = align == 3 || i % 2 == 0 ? full : part;
        double x = r.left() + w * 0.18;
        if (align == 1)
            x = r.left() + (w - len) / 2;
        else if (align == 2)
            x = r.right() - w * 0.18 - len;
        p.drawLine(QPointF(x, y), QPointF(x + len, y));
    }
}

void Letters(QPainter& p, const QRectF& r, const QColor& ink, const char* text, double size)
{
    QFont font("DejaVu Sans");
    // The size is cut to whole pixels: a 22 pixel high rectangle at 0.6 gives 13.
    font.setPixelSize(static_cast<int>(r.height() * size));
    font.setBold(true);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(r, Qt::AlignCenter, QString::fromUtf8(text));
}

void DrawGlyph(QPainter& p, ButtonGlyph glyph, const QRectF& r, const QColor& ink)
{
    const double w = r.width(), h = r.height();
    const QPointF c = r.center();
    switch (glyph) {
    case ButtonGlyph::MarkingField:
        p.setPen(QPen(ink, 1.4));
        p.drawRect(r.adjusted(w * 0.2, h * 0.2, -w * 0.2, -h * 0.2));
        p.drawLine(QPointF(c.x(), r.top() + h * 0.32), QPointF(c.x(), r.bottom() - h * 0.32));
        p.drawLine(QPointF(r.left() + w * 0.32, c.y()), QPointF(r.right() - w * 0.32, c.y()));
        break;
    case ButtonGlyph::ZoomIn:
    case ButtonGlyph::ZoomOut: {
        Magnifier(p, r, ink);
        // The minus stroke serves both zoom symbols; ZoomIn adds the upright one.
        const QPointF m(r.left() + w * 0.42, r.top() + h * 0.42);
        p.setPen(QPen(ink, 1.6));
        p.drawLine(QPointF(m.x() - w * 0.12, m.y()), QPointF(m.x() + w * 0.12, m.y()));
        if (glyph == ButtonGlyph::ZoomIn)
            p.drawLine(QPointF(m.x(), m.y() - h * 0.12), QPointF(m.x(), m.y() + h * 0.12));
        break;
    }
    case ButtonGlyph::ZoomSelection:
        p.setPen(QPen(ink, 1.0, Qt::DashLine));
        p.drawRect(r.adjusted(w * 0.1, h * 0.1, -w * 0.1, -h * 0.1));
        Magnifier(p, r.adjusted(w * 0.1, h * 0.1, -w * 0.05, -h * 0.05), ink);
        break;
    case ButtonGlyph::Back:
    case ButtonGlyph::Forward: {
        // Mirrors the arrow by the sign of its x offsets: the tip lies 0.3 of the width left of
        // the centre for Back, right of it for Forward.
        const double dir = glyph == ButtonGlyph::Back ? -1.0 : 1.0;
        QPolygonF arrow({QPointF(c.x() + dir * w * 0.3, c.y()), QPointF(c.x() - dir * w * 0.05, c.y() - h * 0.28),
                         QPointF(c.x() - dir * w * 0.05, c.y() - h * 0.1), QPointF(c.x() - dir * w * 0.3, c.y() - h * 0.1),
                         QPointF(c.x() - dir * w * 0.3, c.y() + h * 0.1), QPointF(c.x() - dir * w * 0.05, c.y() + h * 0.1),
                         QPointF(c.x() - dir * w * 0.05, c.y() + h * 0.28)});
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(arrow);
        break;
    }
    case ButtonGlyph::AlignLeft: Lines(p, r, ink, 0); break;
    case ButtonGlyph::AlignCenter: Lines(p, r, ink, 1); break;
    case ButtonGlyph::AlignRight: Lines(p, r, ink, 2); break;
    case ButtonGlyph::AlignBlock: Lines(p, r, ink, 3); break;
    case ButtonGlyph::Date:
        p.setPen(QPen(ink, 1.2));
        p.drawRect(r.adjusted(w * 0.2, h * 0.2, -w * 0.2, -h * 0.15));
        p.fillRect(QRectF(r.left() + w * 0.2, r.top() + h * 0.2, w * 0.6, h * 0.15), ink);
        Letters(p, r.adjusted(0, h * 0.2, 0, 0), ink, "1", 0.4);
        break;
    case ButtonGlyph::Time:
        p.setPen(QPen(ink, 1.3));
        p.drawEllipse(c, w * 0.3, h * 0.32);
        p.drawLine(c, QPointF(c.x(), c.y() - h * 0.22));
        p.drawLine(c, QPointF(c.x() + w * 0.16, c.y()));
        break;
    case ButtonGlyph::ExternText: Letters(p, r, ink, "T?", 0.5); break;
    case ButtonGlyph::Shift: Letters(p, r, ink, "S", 0.6); break;
    case ButtonGlyph::Serial: Letters(p, r, ink, "#", 0.6); break;
    case ButtonGlyph::CharTable: Letters(p, r, ink, "Ω", 0.6); break;
    case ButtonGlyph::Variable: Letters(p, r, ink, "V", 0.6); break;
    case ButtonGlyph::BoundCentre:
    case ButtonGlyph::BoundOuter: {
        // A thick line and the bounding rectangle at its centre or around its outer edge.
        const double stroke = h * 0.18;
        const QRectF line = r.adjusted(w * 0.25, h * 0.3, -w * 0.25, -h * 0.3);
        p.setPen(QPen(QColor(128, 128, 128), stroke));
        p.setBrush(Qt::NoBrush);
        p.drawRect(line);
        // A pen is centred on the rectangle it draws, so half its width lies outside. With a
        // height of 100 the stroke is 18 and the outer frame grows by 9 on each side.
        const double grow = glyph == ButtonGlyph::BoundOuter ? stroke / 2 : 0.0;
        p.setPen(QPen(QColor(200, 0, 0), 1.0, Qt::DashLine));
        p.drawRect(line.adjusted(-grow, -grow, grow, grow));
        break;
    }
    }
}

QImage ButtonImage(ButtonGlyph glyph, ButtonState state, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    const QRectF all(0, 0, width, height);
    if (glyph == ButtonGlyph::BoundCentre || glyph == ButtonGlyph::BoundOuter) {
        // A picture on the dialog's background, no button face.
        image.fill(QColor(234, 234, 234));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        DrawGlyph(p, glyph, all, QColor(0, 0, 0));
        return image;
    }
    const QColor face = state == ButtonState::Pressed ? QColor(200, 200, 200) : QColor(227, 227, 227);
    image.fill(face);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Raised edge, or sunken when pressed.
    const QColor light(255, 255, 255), dark(128, 128, 128);
    p.setPen(state == ButtonState::Pressed ? dark : light);
    // The half-pixel offsets put one-pixel lines on pixel centres; on whole coordinates
    // antialiasing would spread them over two rows.
    p.drawLine(QPointF(0.5, 0.5), QPointF(width - 1.5, 0.5));
    p.drawLine(QPointF(0.5, 0.5), QPointF(0.5, height - 1.5));
    p.setPen(state == ButtonState::Pressed ? light : dark);
    p.drawLine(QPointF(width - 0.5, 0.5), QPointF(width - 0.5, height - 0.5));
    p.drawLine(QPointF(0.5, height - 0.5), QPointF(width - 0.5, height - 0.5));
    const QColor ink = state == ButtonState::Disabled ? QColor(160, 160, 160) : QColor(0, 0, 0);
    const double shift = state == ButtonState::Pressed ? 1.0 : 0.0;
    // Adding the shift to all four sides moves the symbol without resizing it: in a 28 wide button
    // it spans 2 to 26, or 3 to 27 when pressed.
    DrawGlyph(p, glyph, all.adjusted(2 + shift, 2 + shift, -2 + shift, -2 + shift), ink);
    if (state == ButtonState::Focus) {
        p.setPen(QPen(QColor(0, 0, 0), 1.0, Qt::DotLine));
        // The arrow symbols leave an ink brush in the painter, which would fill the focus frame
        // and cover the picture.
        p.setBrush(Qt::NoBrush);
        p.drawRect(all.adjusted(2.5, 2.5, -3.5, -3.5));
    }
    return image;
}

void RegisterOnce(int id, ButtonGlyph glyph, ButtonState state, int width, int height)
{
    // The test for 0 comes first, so an unused state is neither looked up nor drawn.
    if (id != 0 && qx::appui::LoadBitmapResource(id).isNull())
        qx::appui::RegisterBitmap(id, ButtonImage(glyph, state, width, height));
}

}  // namespace

// The table must hold at least count entries; all its pictures get the same size.
void EnsureButtonBitmaps(const ButtonBitmapIds* table, int count, int width, int height)
{
    for (int i = 0; i < count; ++i) {
        const ButtonBitmapIds& b = table[i];
        RegisterOnce(b.normal, b.glyph, ButtonState::Normal, width, height);
        RegisterOnce(b.pressed, b.glyph, ButtonState::Pressed, width, height);
        RegisterOnce(b.focus, b.glyph, ButtonState::Focus, width, height);
        RegisterOnce(b.disabled, b.glyph, ButtonState::Disabled, width, height);
    }
}

}  // namespace qx::editcmds
