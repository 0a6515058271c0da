/*
 * Builds an icon by driving Qt's ICO plug-in directly and adding each image it can read as a
 * pixmap.
 */
#include "app/mainwindow/WindowIcon.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QLibraryInfo>
#include <QPixmap>
#include <QPluginLoader>
#include <memory>

namespace qx::mainwindow {

QIcon IconFromIcoFile(const QString& file)
{
    if (!QFileInfo(file).isFile())
        return {};
    QPluginLoader loader(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/imageformats/libqico.so");
    auto* plugin = qobject_cast<QImageIOPlugin*>(loader.instance());
    if (!plugin)
        return QIcon(file);
    QFile device(file);
    if (!device.open(QIODevice::ReadOnly))
        return {};
    // create() hands over ownership. The handler reads from device, which is declared first and so
    // is destroyed after it.
    const std::unique_ptr<QImageIOHandler> handler(plugin->create(&device, "ico"));
    // Another format under the name is left to the image reader, as before.
    if (!handler || !handler->canRead())
        return QIcon(file);
    QIcon icon;
    for (int i = 0, count = handler->imageCount(); i < count; ++i) {
        QImage image;
        // An unreadable image is skipped: of three images with a bad second one, the icon holds
        // two.
        if (handler->jumpToImage(i) && handler->read(&image) && !image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace qx::mainwindow
