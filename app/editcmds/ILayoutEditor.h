#pragma once
#include <memory>
#include <string>

class CGraphComponentParser;
class CGraphController;
class QWidget;
namespace qx::ui {
class IdDialog;
}

// The layout editor panel as the commands layer's dialogs and the tool palette reach
// it: its window, its controller, the template text it writes, and the few operations
// the palette and the layer dialog ask of it. The panel (one layer up) implements it and
// hands itself to the dialogs it opens and to the palette it embeds.

namespace qx::editcmds {

class ILayoutEditor {
public:
    // The panel's window (the information dialogs centre themselves on it).
    virtual QWidget* GetEditorWindow() = 0;
    virtual CGraphController* GetController() = 0;
    // The template text of the layout being edited (units, layers, components),
    // appended to text.
    virtual void GetTemplateText(std::string& text) = 0;
    // Reloads the actual job's template into the editor.
    virtual void ReloadTemplate() = 0;
    // Shows or hides the editor's second toolbar (a show command, SW_SHOWNORMAL 1).
    virtual void ShowEditorWindow(int showCommand) = 0;
    // The editor window paints the layout again.
    virtual void RedrawEditor() = 0;
    // The editor toolbar's save button is enabled (after the layers changed).
    virtual void EnableSaveButton() = 0;
    // The property container's active page shows its component's data again.
    virtual void RefreshActivePage() = 0;
    // The product configuration and the marking test dialogs, made once by the palette
    // (null: none); the panel writes the layout into the test dialog before it runs.
    virtual std::unique_ptr<qx::ui::IdDialog> CreateProductDialog() = 0;
    virtual std::unique_ptr<qx::ui::IdDialog> CreateTestDialog() = 0;
    virtual void WriteTemplateText(qx::ui::IdDialog& testDialog) = 0;

    // --- what the second toolbar's template flows ask (defaults: an editor without a
    // template of its own) ---
    // Online: whether the controller link is up; offline always true.
    virtual bool IsLaserConnected() { return true; }
    // A template made by "new" that was never stored, and the flag's setter.
    virtual bool IsNewTemplate() const { return false; }
    virtual void SetNewTemplate(bool on) { (void)on; }
    // Whether the layout differs from what was last loaded or stored.
    virtual bool IsTemplateChanged() const { return false; }
    // Writes the layout into the actual job's template; quiet asks nothing (else a
    // pending new template asks whether to keep it). autoSaved tells that the file
    // database was saved with it. False when nothing could be stored.
    virtual bool StoreTemplate(bool& autoSaved, bool quiet)
    {
        (void)quiet;
        autoSaved = false;
        return false;
    }
    // The template text of what the parser read (units, its layers, its components),
    // appended to text.
    virtual void GetParsedTemplateText(CGraphComponentParser& parser, std::string& text) { (void)parser, (void)text; }
    // The layout as it is now counts as stored (after a save under a new name).
    virtual void SetLayerList() {}

protected:
    ~ILayoutEditor() = default;
};

}  // namespace qx::editcmds
