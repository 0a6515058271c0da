#pragma once
#include <QString>

class QWidget;

// A control's window text, as GetWindowText/SetWindowText had it: an edit's text, a
// label's, button's or group box's caption, an editable combo box's edit field; for any other
// widget (self-drawn statics among them) its window title, which such widgets read
// back when they paint.

namespace qx::ui {

void SetWindowText(QWidget& control, const QString& text);
QString GetWindowText(const QWidget& control);

}  // namespace qx::ui
