/*
 * Draws the tree's images and keeps them for sharing. TreeImage looks up the drawing function of
 * an index and runs it on a transparent pixmap; SharedTreeImage does this at the first request and
 * hands out the kept icon afterwards. The kept icons are released by a routine that runs when the
 * application object ends. An index outside the table gives a null icon.
 */
#include "controls/treectrl/TreeImages.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>

namespace arbolix {
namespace {

const QColor kOutline(90, 90, 90);
const QColor kPaper(255, 255, 250);

// A sheet with a folded corner, the base of the document images.
void Sheet(QPainter& p)
{
    QPainterPath path;
    path.moveTo(5.5, 1.5);
    path.lineTo(14.5, 1.5);
    path.lineTo(19.5, 6.5);
    path.lineTo(19.5, 21.5);
    path.lineTo(5.5, 21.5);
    path.closeSubpath();
    p.setPen(QPen(kOutline, 1));
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(14.5, 1.5), QPointF(14.5, 6.5));
    p.drawLine(QPointF(14.5, 6.5), QPointF(19.5, 6.5));
}

// 0: any object.
void DrawObject(QPainter& p)
{
    Sheet(p);
}

// 1: a font.
void DrawFont(QPainter& p)
{
    QFont font("DejaVu Serif");
    font.setPixelSize(19);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(20, 60, 150));
    p.drawText(QRect(0, 0, 24, 23), Qt::AlignCenter, QStringLiteral("A"));
}

// 2: a template: lines of text and a code below.
void DrawTemplate(QPainter& p)
{
    Sheet(p);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    for (int y : {9, 12})
        p.drawLine(8, y, 16, y);
    // Without a pen each bar is exactly one pixel wide; neighbours such as 10 and 11 join into a
    // bar of two.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int x : {8, 10, 11, 13, 15, 16})
        p.drawRect(x, 15, 1, 4);
}

// 3: a parameter set: three sliders.
void DrawParameterSet(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(235, 235, 235));
    p.drawRoundedRect(QRectF(2.5, 2.5, 19, 18), 2, 2);
    const int knobs[] = {7, 15, 11};
    for (int i = 0; i < 3; ++i) {
        // The second slider, i = 1, has its line at y 11 and its knob starting at x 14 and y 9.
        const int y = 6 + i * 5;
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.drawLine(5, y, 19, y);
        p.setPen(QPen(kOutline, 1));
        p.setBrush(QColor(210, 40, 30));
        p.drawRect(knobs[i] - 1, y - 2, 3, 4);
    }
}

// 4: a picture (logo).
void DrawPicture(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(200, 225, 250));
    p.drawRect(QRectF(2.5, 4.5, 19, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 190, 30));
    p.drawEllipse(QPointF(16.5, 8.5), 2, 2);
    p.setBrush(QColor(60, 140, 60));
    QPainterPath hills;
    hills.moveTo(3, 18);
    hills.lineTo(9, 10);
    hills.lineTo(13, 15);
    hills.lineTo(16, 12);
    hills.lineTo(21, 18);
    hills.closeSubpath();
    p.drawPath(hills);
}

// 5: a configuration: a box.
void DrawBox(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    // The three faces share the corner 15.5, 8.5 and the edges between them, so the outlines meet
    // without a gap.
    const QPointF front[] = {{4.5, 8.5}, {15.5, 8.5}, {15.5, 20.5}, {4.5, 20.5}};
    const QPointF top[] = {{4.5, 8.5}, {9.5, 3.5}, {20.5, 3.5}, {15.5, 8.5}};
    const QPointF side[] = {{15.5, 8.5}, {20.5, 3.5}, {20.5, 15.5}, {15.5, 20.5}};
    p.setBrush(QColor(215, 170, 110));
    p.drawPolygon(front, 4);
    p.setBrush(QColor(235, 200, 150));
    p.drawPolygon(top, 4);
    p.setBrush(QColor(180, 135, 80));
    p.drawPolygon(side, 4);
}

}  // namespace

QIcon TreeImage(int index)
{
    using Drawer = void (*)(QPainter&);
    // The position in the table is the image index that ImageOfItemType returns, so the order must
    // not change. A larger kImageCount without a new drawer would leave a null pointer to call.
    static constexpr std::array<Drawer, kImageCount> drawers = {DrawObject, DrawFont,    DrawTemplate,
                                                                DrawParameterSet, DrawPicture, DrawBox};
    if (index < 0 || index >= kImageCount)
        return QIcon();
    QPixmap pixmap(kImageSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawers[static_cast<std::size_t>(index)](painter);
    // Painting has to be finished before the icon takes the pixmap.
    painter.end();
    return QIcon(pixmap);
}

namespace {

std::array<QIcon, kImageCount>& SharedImages()
{
    static std::array<QIcon, kImageCount> images;
    return images;
}

bool g_bReleaseRegistered = false;

// Pixmaps go before the application object that made them.
void ReleaseSharedImages()
{
    SharedImages() = {};
    // Cleared so that a later application object in the same process registers the routine again
    // for its newly drawn icons.
    g_bReleaseRegistered = false;
}

}  // namespace

QIcon SharedTreeImage(int index)
{
    if (index < 0 || index >= kImageCount)
        return QIcon();
    QIcon& image = SharedImages()[static_cast<std::size_t>(index)];
    // A null icon means not drawn yet, which is also the state ReleaseSharedImages leaves.
    if (image.isNull()) {
        image = TreeImage(index);
        if (!g_bReleaseRegistered) {
            qAddPostRoutine(&ReleaseSharedImages);
            g_bReleaseRegistered = true;
        }
    }
    return image;
}

int ImageOfItemType(uint16_t type)
{
    // Types and images are numbered differently: type 4 gives image 5 and type 5 gives image 4, so
    // a type cannot serve as an index.
    switch (type) {
    case 2:
        return 2;
    case 3:
        return 3;
    case 4:
        return 5;
    case 5:
        return 4;
    case 6:
    case 7:
    case 8:
        return 1;
    default:
        return 0;
    }
}

}  // namespace arbolix
