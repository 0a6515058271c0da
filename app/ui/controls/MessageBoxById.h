#pragma once
#include <string_view>

#include "core/persist/MessageSink.h"
#include "uikit/MessageBoxes.h"

// The program's message boxes: no owner window, the product name of the running edition
// as caption, the given MB_ style with MB_TASKMODAL added, the pressed button (IDOK,
// IDYES, ...) as result. Usually a catalogue text by number: the caller passes the
// message's text id and a style.

// A UTF-16 text.
int UniMessageBox(std::u16string_view text, unsigned type);
// The catalogue text with that id (the language file's when one is loaded); a missing
// entry shows an empty text.
int UniMessageBoxId(unsigned textId, unsigned type);

namespace qx::appui {

// The program's message sink (for UiApplication): the core's messages, among them
// UniMessageBoxA's, shown as UniMessageBox shows them.
qx::MessageSink UniMessageSink();

}  // namespace qx::appui
