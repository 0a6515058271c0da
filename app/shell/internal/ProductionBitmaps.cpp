/*
 * Paints the panel's pictures in memory with QPainter and files them under their bitmap ids. The
 * painters know nothing of ids: they return a finished QImage, and the list in
 * RegisterProductionBitmaps pairs picture and id. A lookup before each registration lets a picture
 * that is already there win. All of this runs once per process, on the first call.
 */
#include "app/shell/internal/ProductionBitmaps.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "app/ui/controls/BitmapResources.h"

namespace qx::shell {
namespace {

// A round lamp with a highlight, in a 30 × 30 square of the panel's grey.
QImage Lamp(QColor colour)
{
    QImage image(30, 30, QImage::Format_RGB32);
    image.fill(QColor(212, 208, 200));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(64, 64, 64), 2));
    // The gradient's centre lies up and left of the disc's centre at (15, 15), so the lamp looks
    // lit from there; from radius 15 outwards the plain colour holds.
    QRadialGradient glow(QPointF(11, 10), 15);
    glow.setColorAt(0, colour.lighter(160));
    glow.setColorAt(1, colour);
    painter.setBrush(glow);
    painter.drawEllipse(QRectF(3, 3, 24, 24));
    return image;
}

// An arrow head pointing down (open) or right (closed) for the lot toggle.
QImage Arrow(bool down)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 40, 40));
    QPainterPath path;
    if (down) {
        path.moveTo(6, 4);
        path.lineTo(18, 4);
        path.lineTo(12, 12);
    } else {
        path.moveTo(9, 2);
        path.lineTo(17, 8);
        path.lineTo(9, 14);
    }
    path.closeSubpath();
    painter.drawPath(path);
    return image;
}

// A spanner for the service button.
QImage Service()
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(QColor(0xF2, 0xF3, 0xED));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(9, 23), QPointF(20, 12));
    painter.setPen(QPen(QColor(60, 60, 60), 3));
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: 280
    // degrees from 200 end at 120, which leaves an 80-degree gap on the left as the jaw.
    painter.drawArc(QRectF(16, 4, 12, 12), 200 * 16, 280 * 16);
    return image;
}

void RegisterIfMissing(int id, const QImage& image)
{
    // A null image means the id is free. The picture is already painted by then, since it arrives
    // as an argument.
    if (qx::appui::LoadBitmapResource(id).isNull())
        qx::appui::RegisterBitmap(id, image);
}

}  // namespace

void RegisterProductionBitmaps()
{
    static const bool done = [] {
        RegisterIfMissing(9828, Lamp(QColor(40, 170, 40)));    // ready
        RegisterIfMissing(9829, Lamp(QColor(230, 200, 30)));   // key switch open
        RegisterIfMissing(9830, Lamp(QColor(120, 200, 120)));  // starting up
        RegisterIfMissing(9831, Lamp(QColor(40, 90, 220)));    // marking
        RegisterIfMissing(9832, Lamp(QColor(220, 40, 40)));    // error
        RegisterIfMissing(9833, Lamp(QColor(240, 140, 30)));   // interlock, service
        RegisterIfMissing(9834, Lamp(QColor(130, 130, 130)));  // disconnected
        RegisterIfMissing(9622, Arrow(false));
        RegisterIfMissing(9623, Arrow(true));
        RegisterIfMissing(9627, Service());
        return true;
    }();
    (void)done;
}

}  // namespace qx::shell
