#pragma once
#include <QPoint>
#include <string>

class QWidget;
class CGraphModel;
class CGraphViewport;
namespace qx::diagram {
class Node;
class Property;
}

// The layout editor panel as the editor (model, controller, viewport) reaches it: its
// windows (property pages, palette, text editor, dialogs) and its operations. The
// panel hands itself to the editor when it makes it; without it the windows are missing and the
// operations do nothing. The panel overrides what its windows can do; the defaults
// answer as if the window were missing.

class IEditorPanel {
public:
    enum class Window { PropertyPages, Palette, TextEditor, LayerDialog };
    // The property container's pages by number.
    enum Page : int {
        kPageText = 0,
        kPageGeneric = 1,
        kPageSelection = 2,
        kPageZoom = 3,
        kPagePolygon = 4,
        kPageRect = 5,
        kPageEllipse = 6,
        kPageSpline = 7,
        kPageBarcode = 8,
        kPageIdMatrix = 9,
        kPageLogo = 10,
        kPageMatrix = 11,
    };
    // What the floating text editor is asked to do in place of the layout.
    enum class TextEdit { Copy, Cut, Paste, Clear, Undo, Redo, SelectAll };

    // The panel's window of that kind; null when it has none.
    virtual QWidget* GetWindow(Window which) = 0;
    // Stores the edited template into the databases; false when it could not.
    virtual bool StoreTemplate() = 0;
    // Reloads the actual job's template into the editor.
    virtual void ReloadTemplate() = 0;
    // Updates the panel's controls after the selection or the template changed.
    virtual void UpdateControls() = 0;
    // The template text of the selected components, or of the whole template (units and
    // layers first) without a selection; empty without a panel.
    virtual void GetSelectionText(std::string& text) const { (void)text; }

    // The property container.
    virtual void ShowPropertyContainer(int showCommand) { (void)showCommand; }
    virtual void SetViewport(CGraphViewport* viewport) { (void)viewport; }
    virtual void SetModel(CGraphModel* model) { (void)model; }
    virtual void SelectPage(int page) { (void)page; }
    // The component the active page edits; null clears it.
    virtual void SetComponent(qx::diagram::Node* component) { (void)component; }
    virtual qx::diagram::Node* GetComponent() const { return nullptr; }
    // The active page's number; -1 for none.
    virtual int GetActivePage() const { return -1; }
    // A control of the active page shows the text (the selection page's position and
    // measurement fields).
    virtual void SetPageText(int controlId, const std::u16string& text) { (void)controlId, (void)text; }
    // The active page's proportion rules for a resize.
    virtual bool CanChangeAspect() const { return true; }
    virtual bool IsKeepProportions() const { return false; }
    // The container's unit factor (zoom shown per percent).
    virtual double GetUnitFactor() const { return 1.0; }
    // Sends a command to the selection page's window (its measure button); false when
    // there is no such window.
    virtual bool SendToSelectionPage(int command) { (void)command; return false; }
    // The page window's data exchange after a command (UpdateData).
    virtual void UpdatePageData() {}
    // The grid check of the selection page.
    virtual void SetGridCheck(bool on) { (void)on; }

    // The zoom page.
    virtual void ZoomInAt(QPoint point) { (void)point; }
    virtual void ZoomOutAt(QPoint point) { (void)point; }
    virtual void SetDragged() {}
    virtual void EnableZoomToSelection(bool on) { (void)on; }

    // The floating text editor.
    virtual bool IsTextEditorVisible() const { return false; }
    virtual void TextEditorCommand(TextEdit command) { (void)command; }

    // Enables or disables the active page and the container (the controller enables
    // the tool bar and page window itself).
    virtual void EnableEditing(bool on) { (void)on; }
    // The floating matrix dialog takes the unit setting again.
    virtual void UpdateMatrixDialogUnits() {}
    virtual void ShowTextToolbar() {}
    virtual void EnableMatrixTool(bool on) { (void)on; }
    virtual void EnableDirectMarking(bool on) { (void)on; }

    // The editor window gets the keyboard focus.
    virtual void FocusEditor() {}
    // The floating matrix dialog is refreshed when it is visible.
    virtual void RefreshMatrixDialog() {}
    // The floating matrix dialog: shown or hidden, the matrix it edits (null: none) and
    // its mode (0 the edited cell, 1 the matrix); it refreshes its pages when told.
    virtual bool IsMatrixDialogVisible() const { return false; }
    virtual void ShowMatrixDialog(bool show) { (void)show; }
    virtual void SetMatrixDialogComponent(qx::diagram::Node* matrix, int mode) { (void)matrix, (void)mode; }

    // The active page's editors: the text page opens its text for editing, the barcode
    // and ID-matrix pages their content; the logo page switches its proportion lock on.
    // A text just drawn opens with its whole text selected: typing replaces the default.
    virtual void EditText(bool selectAll) { (void)selectAll; }
    virtual void EditContent(bool idMatrix) { (void)idMatrix; }
    virtual void SetProportionLock(bool on) { (void)on; }

    // Dialogs: each runs modally. The template properties answer whether the sort
    // values changed with OK; the layers dialog whether it ended with OK or a change;
    // the projection dialog whether OK changed the component's projection.
    virtual bool RunTemplateProperties() { return false; }
    virtual bool RunLayersDialog() { return false; }
    virtual bool RunProjectionDialog(qx::diagram::Node& component) { (void)component; return false; }
    // The projection dialog over a copy of the component's projection settings (property
    // 65600): true when it ended with OK and the copy holds the values to apply; the
    // controller applies them as one undoable property change.
    virtual bool EditProjection(const qx::diagram::Node& component, qx::diagram::Property& projection)
    {
        (void)component, (void)projection;
        return false;
    }
    // Message 1334 (UpdateSelection) to the active page: the selection's layer changed.
    virtual void UpdateSelection() {}

protected:
    ~IEditorPanel() = default;
};
