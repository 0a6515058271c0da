#pragma once
#include <functional>

// The seam through which the dialog and control layer (app/ui) reaches what the layers
// above it build: the layout editor, the main window, the panels. The layer that owns
// a thing fills its member when it makes it and empties it when it goes; until then
// each member does nothing (an empty member is skipped by its callers). Tests put
// recording fakes in. One process-wide set, used on the user-interface thread only.
//
// Members, who fills them, and their default:
// - editorViewport: the layout editor panel, when it makes its viewport (the property
//   container's viewport and the viewport's controller); default none, so the editor
//   lock of the dialogs does nothing.
// - softkeyEnabled: the application object, from its profile ("Softkey"/"Softkey",
//   qx::appui::ReadSoftkeySetting); default none, so the setting's default holds: on.

namespace qx {

// What a dialog needs of the layout editor's controller.
class IEditorController {
public:
    // Enables or disables the controller's tool windows, the property container's
    // page window and the container itself, each where its window exists.
    virtual void EnableEditing(bool enable) = 0;

protected:
    ~IEditorController() = default;
};

// The editor viewport registered with the property container.
class IEditorViewport {
public:
    // Its controller; null when it has none.
    virtual IEditorController* GetEditorController() = 0;

protected:
    ~IEditorViewport() = default;
};

struct UiHooks {
    // The viewport registered with the layout editor's property container (the
    // container is made on first use); null when there is none.
    std::function<IEditorViewport*()> editorViewport;
    // Whether edits open the on-screen keyboard on a double-click (the application's
    // IsSoftkeyEnabled).
    std::function<bool()> softkeyEnabled;

    // The hooks in use.
    static UiHooks& Instance();
};

}  // namespace qx
