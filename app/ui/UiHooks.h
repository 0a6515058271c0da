#pragma once
#include <cstdint>
#include <functional>
#include <string>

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
// - accessRights: the application object, with the one CAccessRights it holds; default
//   none, so qx::appui::GetAccessRights makes one and loads it on first use.
// - graphModel: the main window, when it makes the layout editor panel (the editor's
//   model); default none, so the database client hands its database to no editor and
//   stores variables without the editor's font pool.
// - recheckComponents: the layout editor's model, where it fills graphModel; default
//   none, so storing a parameter set rechecks nothing.
// - markAllDirty: the change-flag registry of the shell, at start-up; default none, so
//   a change of the selected database marks nothing.

class CAccessRights;
class CPerDatabase;
class CSysFontPool;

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

// What the database client needs of the layout editor's model.
class IGraphModel {
public:
    // Hands the selected side's local database to the editor.
    virtual void SetDatabase(CPerDatabase* database) = 0;
    // The editor's pool of system fonts; null when it has none.
    virtual CSysFontPool* GetFontPool() = 0;
    // Renumbers the parameter references of the open template's components: mode 1
    // resets them, mode 0 adds shift to every reference above offset.
    virtual void ShiftParameterReferences(int mode, int offset, int shift) = 0;
    // Switches the unit of lengths at once (0 millimetre, 1 inch).
    virtual void SetUnit(int unit) {}

protected:
    ~IGraphModel() = default;
};

// The production messages panel (app/shell, above this layer) as the database client
// reaches it: the panel registers itself with the client (CDatabaseClient::
// SetMessagesDialog) when its window is made and leaves when it goes; the client's
// SaveMessageList without it writes nothing and reports the missing panel.
class IMessagesPanel {
public:
    // Writes the panel's message list to a text file (a line "new messages" or
    // "confirmed messages" before each group); the panel tells the user when the file
    // cannot be opened.
    virtual void SaveMessages(const std::string& fileName) = 0;

protected:
    ~IMessagesPanel() = default;
};

struct UiHooks {
    // The viewport registered with the layout editor's property container (the
    // container is made on first use); null when there is none.
    std::function<IEditorViewport*()> editorViewport;
    // Whether edits open the on-screen keyboard on a double-click (the application's
    // IsSoftkeyEnabled).
    std::function<bool()> softkeyEnabled;
    // The layout editor's model of the main window; null when the editor panel is
    // missing.
    std::function<IGraphModel*()> graphModel;
    // ORs the bits into every registered change-flag word.
    std::function<void(std::uint32_t bits)> markAllDirty;
    // The application's access rights (CQuorvantixUIApp::GetAccessRights); null or
    // empty: the process-wide one of qx::appui::GetAccessRights.
    std::function<CAccessRights*()> accessRights;
    // The layout editor's model checks its components again (CGraphModel::
    // RecheckComponents) after a parameter set was stored.
    std::function<void()> recheckComponents;
    // The laser preview of the side (0 file, 1 controller) draws its database again after
    // the side's local copy was replaced; default none.
    std::function<void(int side)> redrawPreview;

    // The hooks in use.
    static UiHooks& Instance();
};

// The editor model through the hook; null without one.
IGraphModel* GetGraphModel(const UiHooks& hooks);
// Marks the bits in every change-flag word through the hook; nothing without one.
void MarkAllDirtyFlags(const UiHooks& hooks, std::uint32_t bits);

}  // namespace qx
