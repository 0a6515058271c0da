/*
 * Draws the button images with QPainter and registers each under its number when loading that
 * number gives a null image. Every drawing starts from the same blank canvas, and one two-arrow
 * drawing serves both connection states in different colours.
 */
#include "app/filemanager/panel/PanelBitmaps.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "app/ui/controls/BitmapResources.h"

namespace qx::filemanager {

namespace {

QImage Canvas()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the canvas must be cleared before painting.
    image.fill(Qt::transparent);
    return image;
}

// A circular arrow: read the file again.
QImage ReloadImage()
{
    QImage image = Canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x40, 0x80), 2));
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: from 60
    // through 270 degrees to 330, leaving a gap beside the arrow head.
    p.drawArc(QRectF(3, 3, 10, 10), 60 * 16, 270 * 16);
    QPainterPath head;
    head.moveTo(9, 1);
    head.lineTo(14, 4);
    head.lineTo(9, 7);
    head.closeSubpath();
    p.fillPath(head, QColor(0x20, 0x40, 0x80));
    return image;
}

// Two arrows in opposite directions: connect again; green while connected, red while not.
QImage ReconnectImage(const QColor& colour)
{
    QImage image = Canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2));
    p.drawLine(2, 5, 12, 5);
    p.drawLine(4, 11, 14, 11);
    QPainterPath heads;
    heads.moveTo(15, 5);
    heads.lineTo(11, 2);
    heads.lineTo(11, 8);
    heads.closeSubpath();
    // A second moveTo starts a separate triangle in the same path, so one fill paints both heads.
    heads.moveTo(1, 11);
    heads.lineTo(5, 8);
    heads.lineTo(5, 14);
    heads.closeSubpath();
    p.fillPath(heads, colour);
    return image;
}

}  // namespace

void RegisterPanelBitmaps()
{
    // Only where the program carries no bitmap of its own.
    if (qx::appui::LoadBitmapResource(kReloadBitmap).isNull())
        qx::appui::RegisterBitmap(kReloadBitmap, ReloadImage());
    if (qx::appui::LoadBitmapResource(kReconnectBitmap).isNull())
        qx::appui::RegisterBitmap(kReconnectBitmap, ReconnectImage(QColor(0xA0, 0x20, 0x20)));
    if (qx::appui::LoadBitmapResource(kConnectedBitmap).isNull())
        qx::appui::RegisterBitmap(kConnectedBitmap, ReconnectImage(QColor(0x20, 0x60, 0x20)));
}

}  // namespace qx::filemanager
