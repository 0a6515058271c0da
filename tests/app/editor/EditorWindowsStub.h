/*
 * Gives tests a full implementation of the editor's window interface in which a call does nothing
 * or returns a fixed neutral value. It holds no state, so setters drop their argument and getters
 * answer the same before and after them. A fake that needs a setting to be remembered must
 * override both sides. A method added to the interface as pure virtual needs an answer here, or
 * the classes deriving from this one can no longer be created.
 */
#pragma once
#include "app/editor/IEditorWindows.h"

namespace qx::test {

// The windows around the editor as missing: no windows, nothing stored, the page rules of
// a bar without pages. Fakes derive from it and record what their test looks at.
class EditorWindowsStub : public IEditorWindows {
public:
    virtual ~EditorWindowsStub() = default;
    QWidget* GetWindow(Window) override { return nullptr; }
    // Reports success although nothing is stored, so code that stops after a failed save carries
    // on under test.
    bool StoreTemplate() override { return true; }
    void ReloadTemplate() override {}
    void UpdateControls() override {}
    // Leaves the string as the caller passed it; it is not cleared.
    void GetSelectionText(std::string&) const override {}
    void ShowPropertyContainer(int) override {}
    void SetViewport(CGraphViewport*) override {}
    void SetModel(CGraphModel*) override {}
    void SelectPage(int) override {}
    void SetComponent(qx::diagram::Node*) override {}
    qx::diagram::Node* GetComponent() const override { return nullptr; }
    int GetActivePage() const override { return -1; }
    void RefreshActivePage() override {}
    void SetPageText(int, const std::u16string&) override {}
    bool CanChangeAspect() const override { return true; }
    bool IsKeepProportions() const override { return false; }
    // Neutral in a multiplication as well as in a division, so values pass through unconverted.
    double GetUnitFactor() const override { return 1.0; }
    bool SendToSelectionPage(int) override { return false; }
    void SetGridCheck(bool) override {}
    void ZoomInAt(QPoint) override {}
    void ZoomOutAt(QPoint) override {}
    void SetDragged() override {}
    void EnableZoomToSelection(bool) override {}
    void EnableEditing(bool) override {}
    void UpdateMatrixDialogUnits() override {}
    void ShowTextToolbar() override {}
    void EnableMatrixTool(bool) override {}
    void EnableDirectMarking(bool) override {}
    void FocusEditor() override {}
    void RefreshMatrixDialog() override {}
    bool IsMatrixDialogVisible() const override { return false; }
    void ShowMatrixDialog(bool) override {}
    void SetMatrixDialogComponent(qx::diagram::Node*, int) override {}
    void EditText(bool) override {}
    void EditContent(bool) override {}
    void SetProportionLock(bool) override {}
    // False here and in the next two methods, so the caller sees no dialog that ended with a
    // change.
    bool RunTemplateProperties() override { return false; }
    bool RunLayersDialog() override { return false; }
    bool EditProjection(const qx::diagram::Node&, qx::diagram::Property&) override { return false; }
    void UpdateSelection() override {}
    int InPlaceCommandState(int) const override { return -1; }
    bool RunInPlaceCommand(int) override { return false; }
    void InPlaceEditChanged() override {}
};

}  // namespace qx::test
