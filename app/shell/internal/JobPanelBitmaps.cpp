// The job panel's pictures, drawn once in code so that no program or test linking the
// shell needs a resource step.
#include "app/shell/internal/JobPanelBitmaps.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

#include "app/ui/controls/BitmapResources.h"

namespace qx::shell {

namespace {

constexpr int kJpSize = 32;
const QColor kJpInk(40, 60, 120);
const QColor kJpBack(212, 208, 200);

QImage JpBlank(int width, int height, const QColor& back)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(back);
    return image;
}

// An arrow from the centre towards the angle (degrees, 0 right, 90 up).
QImage JpArrow(double degrees)
{
    QImage image = JpBlank(kJpSize, kJpSize, kJpBack);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(kJpSize / 2.0, kJpSize / 2.0);
    p.rotate(-degrees);
    const QPolygonF head{{13, 0}, {1, -10}, {1, 10}};
    p.setPen(Qt::NoPen);
    p.setBrush(kJpInk);
    p.drawPolygon(head);
    p.drawRect(QRectF(-12, -4, 14, 8));
    return image;
}

// A round arrow: clockwise or not, its head at the top or the bottom.
QImage JpTurn(bool clockwise, bool top)
{
    QImage image = JpBlank(kJpSize, kJpSize, kJpBack);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (!top) {
        p.translate(0, kJpSize);
        p.scale(1, -1);
        clockwise = !clockwise;
    }
    if (!clockwise) {
        p.translate(kJpSize, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(kJpInk, 4, Qt::SolidLine, Qt::FlatCap));
    const QRectF arc(5, 7, 22, 22);
    p.drawArc(arc, 160 * 16, -140 * 16);
    // The head at the arc's end (20 degrees, right side).
    const double a = 20.0 * M_PI / 180.0;
    const QPointF end(arc.center().x() + 11 * std::cos(a), arc.center().y() - 11 * std::sin(a));
    p.setPen(Qt::NoPen);
    p.setBrush(kJpInk);
    p.drawPolygon(QPolygonF{end + QPointF(-7, -2), end + QPointF(7, -2), end + QPointF(0, 7)});
    return image;
}

// A magnifier with a plus, a minus or none, or the fit frame.
QImage JpLens(int sign)
{
    QImage image = JpBlank(kJpSize, kJpSize, kJpBack);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kJpInk, 3));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(4, 4, 18, 18));
    p.setPen(QPen(kJpInk, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 20), QPointF(28, 28));
    p.setPen(QPen(kJpInk, 2.5));
    p.drawLine(QPointF(8.5, 13), QPointF(17.5, 13));
    if (sign > 0)
        p.drawLine(QPointF(13, 8.5), QPointF(13, 17.5));
    return image;
}

QImage JpFitPicture()
{
    QImage image = JpBlank(kJpSize, kJpSize, kJpBack);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kJpInk, 3));
    const double c[][4] = {{4, 4, 1, 1}, {28, 4, -1, 1}, {4, 28, 1, -1}, {28, 28, -1, -1}};
    for (const auto& k : c) {
        p.drawLine(QPointF(k[0], k[1]), QPointF(k[0] + 8 * k[2], k[1]));
        p.drawLine(QPointF(k[0], k[1]), QPointF(k[0], k[1] + 8 * k[3]));
    }
    p.setBrush(kJpInk);
    p.drawRect(QRectF(11, 11, 10, 10));
    return image;
}

void JpRegisterMissing(int id, const QImage& image)
{
    if (qx::appui::LoadBitmapResource(id).isNull())
        qx::appui::RegisterBitmap(id, image);
}

}  // namespace

void RegisterJobPanelBitmaps()
{
    JpRegisterMissing(9613, JpArrow(-90));  // down
    JpRegisterMissing(9614, JpArrow(180));  // left
    JpRegisterMissing(9615, JpArrow(0));    // right
    JpRegisterMissing(9616, JpArrow(90));   // up
    JpRegisterMissing(9617, JpTurn(false, false));
    JpRegisterMissing(9618, JpTurn(false, true));
    JpRegisterMissing(9619, JpTurn(true, false));
    JpRegisterMissing(9620, JpTurn(true, true));
    JpRegisterMissing(9804, JpLens(1));
    JpRegisterMissing(9805, JpLens(-1));
    JpRegisterMissing(9812, JpFitPicture());
}

QImage LoadJobImages(int bitmapId)
{
    // The program's picture of that id, when it holds both images.
    QImage image = qx::appui::LoadBitmapResource(bitmapId);
    if (image.width() >= 2 * 24)
        return image;
    // A single job: a sheet with lines; a job list: three stacked sheets.
    image = JpBlank(48, 24, Qt::white);
    QPainter p(&image);
    auto sheet = [&p](double x, double y) {
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(255, 250, 220));
        p.drawRect(QRectF(x, y, 12, 15));
        p.setPen(QPen(QColor(40, 80, 160), 1));
        for (int line = 0; line < 3; ++line)
            p.drawLine(QPointF(x + 3, y + 4 + 3.5 * line), QPointF(x + 9, y + 4 + 3.5 * line));
    };
    sheet(5.5, 3.5);
    sheet(27.5, 1.5);
    sheet(30.5, 4.5);
    sheet(33.5, 7.5);
    return image;
}

}  // namespace qx::shell
