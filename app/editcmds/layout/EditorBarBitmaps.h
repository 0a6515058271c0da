#pragma once

// The pictures of the editor's second toolbar (four per button: normal, pressed, focus,
// disabled) and of the selection page's switches (off and on), drawn by the program and
// registered as resource bitmaps on first use.

namespace qx::editcmds {

// Registers every picture once (later calls do nothing).
void EnsureEditorBarBitmaps();

}  // namespace qx::editcmds
