#include "app/ui/controls/BitmapResources.h"

#include <QString>
#include <map>

namespace qx::appui {
namespace {

std::map<int, QImage>& Registered()
{
    static std::map<int, QImage> images;
    return images;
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

QImage LoadBitmapResource(int id)
{
    if (id == 0)
        return {};
    if (auto it = Registered().find(id); it != Registered().end())
        return it->second;
    return QImage(QStringLiteral(":/bitmaps/") + QString::number(id) + QStringLiteral(".png"));
}

}  // namespace qx::appui
