#pragma once
#include <QImage>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <ostream>
#include <string>

// Support for tests of windows: one offscreen application for the whole test program
// (a GoogleTest global environment linked in with this library), every modal scripted
// (an unscripted one fails the test), controls by id, screenshots and pixel probes.

namespace qx::test {

// The control with that id below root, or null.
template <class T = QWidget>
T* FindControl(const QWidget* root, int id)
{
    return root ? root->findChild<T*>(QString::number(id)) : nullptr;
}

// The widget as drawn (grab()), also written as <name>.png into GrabFolder(); returns the
// image.
QImage SaveGrab(QWidget& widget, const std::string& name);
// Where grabs go, never the working folder: the folder QX_GRAB_DIR names, else grabs/ of
// the build folder the test program lies in (the nearest folder above it holding
// CMakeCache.txt), else qx-grabs/ in the system temp folder.
std::filesystem::path GrabFolder();

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c);

Rgb PixelAt(const QImage& image, int x, int y);
// How many pixels of the rectangle have exactly that colour.
int CountPixels(const QImage& image, const QRect& area, Rgb colour);
// A white RGB32 image.
QImage WhiteImage(int width, int height);

// The visible buttons, check boxes, labels, group box titles, combo boxes (the current
// text) and column titles below root whose text does not fit their width (word-wrapped
// labels: their height; a column title also past the reach of its view's scroll bar),
// one line each naming the control's id and text; empty when nothing is clipped.
std::string ClippedTexts(const QWidget& root);

// Lets queued events run for a while (posted messages, timers).
void ProcessEvents(int milliseconds = 0);

}  // namespace qx::test
