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

// The windows around the layout editor as its controller drives them: the property bar
// and its pages (the zoom page among them), the matrix dialog, the tool palette and the
// modal dialogs, with the few panel operations they lead to (store, reload, refresh).
// They live in the layers above the editor; the layout editor panel (app/editorpanel/)
// fills this with its tool windows and hands it to the controller it makes. Every member
// is the panel's own: there is no default that would let a missing window pass in silence.
class IEditorWindows {
public:
    enum class Window { PropertyPages, Palette };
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

    // The panel's window of that kind; null while the panel has not made its windows.
    virtual QWidget* GetWindow(Window which) = 0;
    // Stores the edited template into the databases; false when it could not.
    virtual bool StoreTemplate() = 0;
    // Reloads the actual job's template into the editor.
    virtual void ReloadTemplate() = 0;
    // Updates the panel's controls after the selection or the template changed.
    virtual void UpdateControls() = 0;
    // The template text of the selected components, or of the whole template (units and
    // layers first) without a selection.
    virtual void GetSelectionText(std::string& text) const = 0;

    // The property container.
    virtual void ShowPropertyContainer(int showCommand) = 0;
    virtual void SetViewport(CGraphViewport* viewport) = 0;
    virtual void SetModel(CGraphModel* model) = 0;
    virtual void SelectPage(int page) = 0;
    // The component the active page edits; null clears it.
    virtual void SetComponent(qx::diagram::Node* component) = 0;
    virtual qx::diagram::Node* GetComponent() const = 0;
    // The active page's number; -1 for none.
    virtual int GetActivePage() const = 0;
    // The active page shows its component's values again.
    virtual void RefreshActivePage() = 0;
    // A control of the active page shows the text (the selection page's position and
    // measurement fields).
    virtual void SetPageText(int controlId, const std::u16string& text) = 0;
    // The active page's proportion rules for a resize.
    virtual bool CanChangeAspect() const = 0;
    virtual bool IsKeepProportions() const = 0;
    // The container's unit factor (zoom shown per percent).
    virtual double GetUnitFactor() const = 0;
    // Sends a command to the selection page's window (its measure button); false when
    // there is no such window.
    virtual bool SendToSelectionPage(int command) = 0;
    // The grid check of the selection page.
    virtual void SetGridCheck(bool on) = 0;

    // The zoom page.
    virtual void ZoomInAt(QPoint point) = 0;
    virtual void ZoomOutAt(QPoint point) = 0;
    virtual void SetDragged() = 0;
    virtual void EnableZoomToSelection(bool on) = 0;

    // Enables or disables the active page and the container (the controller enables
    // the tool bar and page window itself).
    virtual void EnableEditing(bool on) = 0;
    // The floating matrix dialog takes the unit setting again.
    virtual void UpdateMatrixDialogUnits() = 0;
    virtual void ShowTextToolbar() = 0;
    virtual void EnableMatrixTool(bool on) = 0;
    virtual void EnableDirectMarking(bool on) = 0;

    // The editor window gets the keyboard focus.
    virtual void FocusEditor() = 0;
    // The floating matrix dialog is refreshed when it is visible.
    virtual void RefreshMatrixDialog() = 0;
    // The floating matrix dialog: shown or hidden, the matrix it edits (null: none) and
    // its mode (0 the edited cell, 1 the matrix); it refreshes its pages when told.
    virtual bool IsMatrixDialogVisible() const = 0;
    virtual void ShowMatrixDialog(bool show) = 0;
    virtual void SetMatrixDialogComponent(qx::diagram::Node* matrix, int mode) = 0;

    // The active page's editors: the text page opens its text for editing, the barcode
    // and ID-matrix pages their content; the logo page switches its proportion lock on.
    // A text just drawn opens with its whole text selected: typing replaces the default.
    virtual void EditText(bool selectAll) = 0;
    virtual void EditContent(bool idMatrix) = 0;
    virtual void SetProportionLock(bool on) = 0;

    // Dialogs: each runs modally. The template properties answer whether the sort
    // values changed with OK; the layers dialog whether it ended with OK or a change.
    virtual bool RunTemplateProperties() = 0;
    virtual bool RunLayersDialog() = 0;
    // The projection dialog over a copy of the component's projection settings (property
    // 65600): true when it ended with OK and the copy holds the values to apply; the
    // controller applies them as one undoable property change.
    virtual bool EditProjection(const qx::diagram::Node& component, qx::diagram::Property& projection) = 0;
    // Message 1334 (UpdateSelection) to the active page: the selection's layer changed.
    virtual void UpdateSelection() = 0;

    // The content edited in place (a text's or a code's, in its window over the layout):
    // while one is, the editor's edit commands (undo, redo, cut, copy, paste) act on its
    // characters. The state of such a command: -1 while nothing is edited in place, else 1
    // when it can act now and 0 when not. Run: false while nothing is edited in place.
    virtual int InPlaceCommandState(int command) const = 0;
    virtual bool RunInPlaceCommand(int command) = 0;
    // The content edited in place changed (characters, selection, history): the toolbar's
    // edit commands follow.
    virtual void InPlaceEditChanged() = 0;

protected:
    ~IEditorWindows() = default;
};
