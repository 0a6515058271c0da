#pragma once
#include <QCursor>

// The program's mouse cursors by number, in place of the old cursor resources: the
// standard numbers below stand for the system's own cursors, any other number for a
// cursor a higher layer registered at start-up (its own pictures).

namespace qx::ui {

enum StandardCursor : int {
    kCursorArrow = 32512,
    kCursorCross = 32515,
    kCursorSizeNWSE = 32642,
    kCursorSizeNESW = 32643,
    kCursorSizeWE = 32644,
    kCursorSizeNS = 32645,
    kCursorSizeAll = 32646,
};

// Registers (or replaces) the cursor of that number.
void RegisterCursor(int id, const QCursor& cursor);
bool IsCursorRegistered(int id);
// The registered cursor of that number, else the standard cursor of a standard number,
// else the arrow.
QCursor LoadCursor(int id);

}  // namespace qx::ui
