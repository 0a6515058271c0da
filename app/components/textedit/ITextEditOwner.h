#pragma once
#include <string>

class CGraphTemplateComponent;

namespace qx::components {

// The window that holds the text edit control (it lies a layer up), as the control sees
// it: ending the edit, the field dialogs of the context menu and of a click on a field
// (element index, -1 for a new field), the toolbar and the component being edited.
class ITextEditOwner {
public:
    // Hands the edited elements to the page; 1 accepted, 0 the edit goes on.
    virtual int FinishEditing(bool changed) = 0;
    virtual void EditDateField(int index) = 0;
    virtual void EditTimeField(int index) = 0;
    virtual void EditPromptField(int index) = 0;
    virtual void EditSerialField(int index) = 0;
    virtual void EditShiftField(int index) = 0;
    virtual void EditMatrixVariable(int index) = 0;
    virtual bool HasMatrixContext() const = 0;
    // Ring marking from the context menu: a text's (a code has none). The edit ends as a
    // click elsewhere ends it, then the text's ring settings open.
    virtual bool CanEditRingMarking() const = 0;
    virtual void EditRingMarking() = 0;
    virtual void ShowToolbar(bool show) = 0;
    // The format at the selection, for the toolbar; a height of -1 is mixed.
    virtual void ShowFontSelection(const std::string& fontName, int systemFont) = 0;
    virtual void ShowHeight(float height) = 0;
    virtual void ShowAlignment(const std::string& alignment) = 0;
    // The component whose text or content is edited; null when none is known.
    virtual CGraphTemplateComponent* GetEditedComponent() const = 0;
    // While the control shows a message the window is disabled.
    virtual void EnableWindow(bool enable) = 0;

protected:
    ~ITextEditOwner() = default;
};

}  // namespace qx::components
