#pragma once

// Keeps the layout editor inert while a dialog is open: lock true disables, false enables
// the editor's tool windows and property container, through the editor's controller
// (qx::UiHooks). Nothing without an editor viewport or controller; whatever the editor
// throws on the way is swallowed, so a dialog always shows.
void LockLayoutEditor(bool lock);
