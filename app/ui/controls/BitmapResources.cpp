/*
 * Finds a picture by its number among registered images, PNG resources and SVG drawings. A
 * registered image wins in both loaders; after it, the plain loader prefers the PNG, while the one
 * with a size prefers the drawing, which is rendered afresh at that size instead of being
 * stretched. A null image means that nothing was found.
 */
#include "app/ui/controls/BitmapResources.h"

#include "app/ui/controls/PictureResources.h"

#include <QFile>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <map>

namespace qx::appui {
namespace {

std::map<int, QImage>& Registered()
{
    // Created on first use, so a bitmap can be registered even while other static objects are
    // still being set up.
    static std::map<int, QImage> images;
    return images;
}

// The line drawing of the id rendered to fit size (its own size without one); null without
// a drawing.
QImage RenderDrawing(int id, const QSize& size)
{
    const QString drawing = QStringLiteral(":/bitmaps/") + QString::number(id) + QStringLiteral(".svg");
    if (!QFile::exists(drawing))
        return {};
    QSvgRenderer renderer(drawing);
    if (!renderer.isValid())
        return {};
    const QSize own = renderer.defaultSize();
    // Keeps the proportions and centres the drawing: 40 × 20 asked for at 100 × 100 is drawn 100 ×
    // 50, with 25 transparent rows above and below.
    const QSize target = size.isEmpty() ? own : own.scaled(size, Qt::KeepAspectRatio);
    QImage image(size.isEmpty() ? own : size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF((image.width() - target.width()) / 2.0,
                                             (image.height() - target.height()) / 2.0),
                                     QSizeF(target)));
    return image;
}

}  // namespace

void RegisterBitmap(int id, QImage image)
{
    Registered()[id] = std::move(image);
}

void UnregisterBitmap(int id)
{
    Registered().erase(id);
}

// The drawing ":/bitmaps/<id>.svg" comes after the registered image and the bitmap.
QImage LoadBitmapResource(int id)
{
    if (id == 0)
        return {};
    if (auto it = Registered().find(id); it != Registered().end())
        return it->second;
    const QString bitmap = QStringLiteral(":/bitmaps/") + QString::number(id) + QStringLiteral(".png");
    if (QFile::exists(bitmap))
        return QImage(bitmap);
    return RenderDrawing(id, QSize());
}

QImage LoadBitmapResource(int id, const QSize& size)
{
    if (id != 0 && !Registered().count(id))
        if (QImage drawing = RenderDrawing(id, size); !drawing.isNull())
            return drawing;
    QImage image = LoadBitmapResource(id);
    // Unlike a drawing, a scaled image gets no margins: 40 × 20 asked for at 100 × 100 comes back
    // as 100 × 50.
    return image.isNull() || size.isEmpty() ? image : image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace qx::appui
