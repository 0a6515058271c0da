#pragma once
// The main window's icon from an ICO file of the program folder.
#include <QIcon>
#include <QString>

namespace qx::mainwindow {

// Every image of the ICO file `file`, as QIcon(file) gives them, read by Qt's ICO plug-in
// alone: QIcon first has the image reader read the metadata of every image plug-in to find
// the file's format. Without the plug-in, or for a file the plug-in cannot read, it is
// QIcon(file); a file that is not there gives a null icon (QIcon would load every image
// plug-in to find that out).
QIcon IconFromIcoFile(const QString& file);

}  // namespace qx::mainwindow
