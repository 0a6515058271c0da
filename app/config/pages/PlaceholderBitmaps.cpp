#include "app/config/pages/PlaceholderBitmaps.h"

#include "app/config/pages/MarkingFieldMath.h"
#include "app/ui/controls/BitmapResources.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace qx::config {

namespace {

QImage TriggerStrip()
{
    // Five cells of 16 pixels, so picture n starts at x = 16 * n. The order must match the picture
    // numbers in the trigger table of ProductRules.cpp.
    QImage strip(5 * 16, 16, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    p.setPen(QPen(Qt::black, 1));
    // 0 falling, 1 rising: an edge with an arrow.
    p.drawPolyline(QPolygon({{1, 3}, {7, 3}, {7, 12}, {14, 12}}));
    p.drawLine(5, 8, 7, 10);
    p.drawLine(9, 8, 7, 10);
    p.drawPolyline(QPolygon({{17, 12}, {23, 12}, {23, 3}, {30, 3}}));
    p.drawLine(21, 7, 23, 5);
    p.drawLine(25, 7, 23, 5);
    QFont font;
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0, 128, 0));
    p.drawText(QRect(32, 0, 16, 16), Qt::AlignCenter, "A");
    p.setPen(QColor(160, 0, 0));
    // Cell 3, a plain dash for no trigger.
    p.drawLine(51, 8, 60, 8);
    p.setPen(QColor(0, 0, 160));
    p.drawText(QRect(64, 0, 16, 16), Qt::AlignCenter, "P");
    return strip;
}

// The head seen from above, its beam exit pointing the mounting direction.
QImage HeadPicture(int degrees)
{
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(QColor(212, 208, 200));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(24, 24);
    // QPainter turns clockwise for positive angles, so the minus makes the head turn
    // counter-clockwise: at 90 the beam exit, drawn on the right, points up.
    p.rotate(-degrees);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(-14, -9, 28, 18);
    p.setBrush(QColor(200, 0, 0));
    p.drawEllipse(QPointF(10, 0), 4, 4);
    p.setPen(QPen(QColor(200, 0, 0), 2));
    p.drawLine(QPointF(16, 0), QPointF(22, 0));
    return image;
}

}  // namespace

void RegisterPlaceholderBitmaps()
{
    static bool registered = false;
    if (registered)
        return;
    // Later calls return at once, even if a bitmap has gone missing since.
    registered = true;
    if (qx::appui::LoadBitmapResource(6500).isNull())
        qx::appui::RegisterBitmap(6500, TriggerStrip());
    struct Orientation {
        int bitmap, degrees;
    };
    // These pairs must agree with MountingPictureId and MountingBitmapId: 90 degrees leads to
    // picture 5149 and from there to 5805, drawn here at 90.
    static constexpr Orientation kOrientations[] = {{5804, 0},   {5807, 45},  {5805, 90},  {5808, 135},
                                                     {5806, 180}, {5809, 225}, {5801, 270}, {5810, 315}};
    for (const Orientation& o : kOrientations)
        if (qx::appui::LoadBitmapResource(o.bitmap).isNull())
            qx::appui::RegisterBitmap(o.bitmap, HeadPicture(o.degrees));
}

}  // namespace qx::config
