/*
 * Draws the small pictures of the matrix windows with QPainter and stores them in the bitmap store
 * under their resource ids. RegisterMatrixBitmaps does this once per process and must have run
 * before a window loads one of these ids from the store. MatrixOrderBitmap maps order settings to
 * an id and serves both the registration and later lookups, so the two cannot drift apart.
 */
#include "app/matrixui/MatrixBitmaps.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <array>
#include <vector>

#include "app/ui/controls/BitmapResources.h"

namespace qx::matrixui {

namespace {

// The table of the order pictures: [column-wise][meander][corner - 1] = {normal, greyed}.
constexpr std::array<std::array<std::array<std::array<int, 2>, 4>, 2>, 2> kOrderBitmaps{{
    // row by row
    {{{{{17588, 17592}, {17602, 17612}, {17601, 17613}, {17600, 17614}}},
      {{{17589, 17593}, {17603, 17615}, {17605, 17616}, {17604, 17617}}}}},
    // column by column
    {{{{{17586, 17590}, {17596, 17606}, {17595, 17607}, {17594, 17608}}},
      {{{17587, 17591}, {17599, 17609}, {17598, 17610}, {17597, 17611}}}}},
}};

const QColor kBack(234, 234, 234);

QImage Blank(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kBack);
    return image;
}

void Put(int id, const QImage& image)
{
    // An image already stored under the id is kept, so a supplied picture takes precedence over
    // the drawn one.
    if (qx::appui::LoadBitmapResource(id).isNull())
        qx::appui::RegisterBitmap(id, image);
}

QImage Point(bool chosen)
{
    QImage image = Blank(13, 13);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(chosen ? QColor(200, 0, 0) : QColor(255, 255, 255));
    p.drawEllipse(QRectF(2.5, 2.5, 8, 8));
    return image;
}

QImage Turn(bool left)
{
    QImage image = Blank(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0), 1.5));
    // QPainter counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
    // Left sweeps from 0 to 270 degrees, right from 180 back to -90, so both arcs end at the
    // bottom.
    p.drawArc(QRectF(3, 3, 10, 10), left ? 0 : 180 * 16, 270 * 16 * (left ? 1 : -1));
    const QPointF tip = left ? QPointF(13, 8) : QPointF(3, 8);
    p.setBrush(QColor(0, 0, 0));
    p.drawPolygon(QPolygonF({tip + QPointF(-3, 0), tip + QPointF(3, 0), tip + QPointF(0, 3)}));
    return image;
}

QImage Lock(bool closed)
{
    QImage image = Blank(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0), 1.5));
    // The open lock has its shackle three pixels further right: it spans x 7 to 15 and overhangs
    // the body, which ends at 13, while the closed one spans 4 to 12.
    p.drawArc(QRectF(closed ? 4 : 7, 2, 8, 9), 0, 180 * 16);
    p.fillRect(QRectF(3, 7, 10, 7), QColor(80, 80, 80));
    return image;
}

// The cells of a 3 x 3 grid in numbering order.
std::vector<QPointF> OrderPath(bool columnWise, bool meander, int corner)
{
    // Corners count clockwise from the upper left: 1 upper left, 2 upper right, 3 lower right, 4
    // lower left.
    const bool right = corner == 2 || corner == 3;
    const bool bottom = corner == 3 || corner == 4;
    std::vector<QPointF> cells;
    for (int line = 0; line < 3; ++line)
        for (int step = 0; step < 3; ++step) {
            // A meander walks each odd line backwards. The corner mirrors afterwards, so row by
            // row from corner 3 the path starts at the lower right cell, runs left, and takes the
            // middle row from left to right.
            const int along = meander && line % 2 == 1 ? 2 - step : step;
            int column = columnWise ? line : along;
            int row = columnWise ? along : line;
            if (right)
                column = 2 - column;
            if (bottom)
                row = 2 - row;
            // Centre of a cell that Order draws from 2 + 14 * n with width 12: column 2 covers 30
            // to 42 and has its centre at 36.
            cells.emplace_back(8 + column * 14, 8 + row * 14);
        }
    return cells;
}

QImage Order(bool columnWise, bool meander, int corner, bool greyed)
{
    QImage image = Blank(44, 44);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = greyed ? QColor(160, 160, 160) : QColor(0, 0, 160);
    p.setPen(QPen(greyed ? QColor(190, 190, 190) : QColor(120, 120, 120), 1));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p.drawRect(QRectF(2 + c * 14, 2 + r * 14, 12, 12));
    const std::vector<QPointF> cells = OrderPath(columnWise, meander, corner);
    p.setPen(QPen(ink, 1.5));
    QPainterPath path(cells.front());
    for (std::size_t i = 1; i < cells.size(); ++i)
        path.lineTo(cells[i]);
    // Drawn before a brush is set, because drawPath would fill the open path with it. The brush
    // that follows is for the dot on the first cell.
    p.drawPath(path);
    p.setBrush(greyed ? QColor(160, 160, 160) : QColor(200, 0, 0));
    p.drawEllipse(cells.front(), 2.5, 2.5);
    return image;
}

}  // namespace

int MatrixOrderBitmap(bool columnWise, bool meander, int corner, bool greyed)
{
    // A corner outside 1..4 counts as corner 1, which keeps the table index in range.
    const int c = corner >= 1 && corner <= 4 ? corner - 1 : 0;
    // Column-wise, jump, corner 2, greyed reads [1][0][1][1] and gives 17606.
    return kOrderBitmaps[columnWise ? 1 : 0][meander ? 1 : 0][std::size_t(c)][greyed ? 1 : 0];
}

void RegisterMatrixBitmaps()
{
    // The initialiser of a local static runs once, so later calls cost nothing.
    static const bool done = [] {
        Put(kBitmapPoint, Point(false));
        Put(kBitmapPointChosen, Point(true));
        Put(kBitmapTurnLeft, Turn(true));
        Put(kBitmapTurnRight, Turn(false));
        Put(kBitmapLockClosed, Lock(true));
        Put(kBitmapLockOpen, Lock(false));
        for (bool columnWise : {false, true})
            for (bool meander : {false, true})
                for (int corner = 1; corner <= 4; ++corner)
                    for (bool greyed : {false, true})
                        Put(MatrixOrderBitmap(columnWise, meander, corner, greyed),
                            Order(columnWise, meander, corner, greyed));
        return true;
    }();
    (void)done;
}

}  // namespace qx::matrixui
