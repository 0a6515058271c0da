#pragma once
#include <initializer_list>
#include <string>

#include "platform/sys/TextFormat.h"

class QWidget;
namespace qx::platform {
class TextCatalog;
}

// Control texts from the text catalogue. A control's id doubles as the id of its
// caption text, so a dialog localises each labelled control with one call in its
// OnInitDialog.

// Sets the catalogue text `id` as the text of the dialog's control `id`, unless the
// entry is missing or empty (the control keeps its text then); 0. -1 without effect for a
// null dialog or a dialog without that control.
int SetDlgItemTextFromId(QWidget* dialog, unsigned id);

namespace qx::appui {

// The program's texts by id, as tr() is in a Qt program: every layer above this one takes
// its texts here. They come from the one process-wide catalogue, whose language the
// program selects at start-up before any window (tests select it the same way); each call
// reads the language in use. Empty when the catalogue has no text for the id.
std::string LoadText(int id);
std::u16string LoadTextW(int id);
// The text with its printf-style conversions filled in (platform/sys/TextFormat.h).
std::string FormatText(int id, std::initializer_list<qx::platform::FormatArg> args);
template <class... Args>
std::string FormatText(int id, const Args&... args)
{
    return FormatText(id, {qx::platform::FormatArg(args)...});
}
// The catalogue itself, for the kits below this layer that take one (property tables).
const qx::platform::TextCatalog& Texts();

// A control's window text (see uikit/WindowText.h) in UTF-16.
void SetWindowTextW(QWidget& control, std::u16string_view text);
std::u16string GetWindowTextW(const QWidget& control);

}  // namespace qx::appui
