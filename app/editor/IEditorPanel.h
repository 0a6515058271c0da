#pragma once

class QWidget;

// The layout editor panel as the editor (model, controller, viewport) reaches it: its
// windows (property pages, palette, text editor, dialogs) and its operations. The
// panel hands itself to the editor when it makes it; without it the windows are missing and the
// operations do nothing.

class IEditorPanel {
public:
    enum class Window { PropertyPages, Palette, TextEditor, LayerDialog };
    // The panel's window of that kind; null when it has none.
    virtual QWidget* GetWindow(Window which) = 0;
    // Stores the edited template into the databases; false when it could not.
    virtual bool StoreTemplate() = 0;
    // Reloads the actual job's template into the editor.
    virtual void ReloadTemplate() = 0;
    // Updates the panel's controls after the selection or the template changed.
    virtual void UpdateControls() = 0;

protected:
    ~IEditorPanel() = default;
};
