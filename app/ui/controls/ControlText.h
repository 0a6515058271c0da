#pragma once
#include <string>

class QWidget;

// Control texts from the text catalogue. A control's id doubles as the id of its
// caption text, so a dialog localises each labelled control with one call in its
// OnInitDialog.

// Sets the catalogue text `id` as the text of the dialog's control `id`, unless the
// entry is missing or empty (the control keeps its text then); 0. -1 without effect for a
// null dialog or a dialog without that control.
int SetDlgItemTextFromId(QWidget* dialog, unsigned id);

namespace qx::appui {

// The catalogue text with that id as UTF-16; empty when missing.
std::u16string LoadTextW(unsigned id);

// A control's window text (see uikit/WindowText.h) in UTF-16.
void SetWindowTextW(QWidget& control, std::u16string_view text);
std::u16string GetWindowTextW(const QWidget& control);

}  // namespace qx::appui
