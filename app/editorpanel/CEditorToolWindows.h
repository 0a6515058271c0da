#pragma once
#include <QPointer>
#include <memory>
#include <string>

#include "app/componentpages/CGraphPropertyContainer.h"
#include "app/editor/IEditorWindows.h"

class CGraphBitmapButtonToolbarDialog;
class CGraphMatrixPropDlg;
class CGraphSecondToolbar;
class CGraphSelectionPP;
class CGraphTemplatePropsDlg;
class CGraphZoomPP;
class CLayoutEditGraphDialog;
class IPropertyPage;

// The layout editor panel's floating tool windows: the property bar with its pages (a
// CGraphPropertyContainer of the panel's own), the matrix dialog, the tool palette, the second
// toolbar and the template property sheet. The panel owns one from its construction and
// has it make the windows at its first initialisation; until then every window is missing
// and each call answers as a panel without windows would. It is also what the editor's
// controller drives (IEditorWindows): the controller sits below the windows' layers, so it
// reaches them through that one seam, and this class goes straight to the window.
class CEditorToolWindows final : public IEditorWindows {
public:
    explicit CEditorToolWindows(CLayoutEditGraphDialog& panel);
    ~CEditorToolWindows();
    CEditorToolWindows(const CEditorToolWindows&) = delete;
    CEditorToolWindows& operator=(const CEditorToolWindows&) = delete;

    // Makes the windows over the panel's editor (once).
    void Create();
    bool IsCreated() const { return m_bCreated; }

    // --- the windows (null before Create)
    QWidget* GetPropertyContainer() const;
    QWidget* GetToolbox() const;
    QWidget* GetSecondToolbar() const;
    QWidget* GetMatrixDialog() const;
    CGraphPropertyContainer* GetContainer() const { return m_pHost; }
    CGraphBitmapButtonToolbarDialog* GetPalette() const { return m_pPalette.get(); }
    CGraphSecondToolbar* GetToolbar() const { return m_pToolbar.get(); }
    CGraphMatrixPropDlg* GetMatrixPropDlg() const { return m_pMatrixDialog.get(); }

    // --- what the panel asks of them
    // The palette goes back to the selection tool.
    void ResetToolbox();
    // The second toolbar's controls into its data.
    void ReadSecondToolbar();
    // The property container's pages show their data again; the active one only.
    void RefreshPages();
    void RefreshActivePage() override;
    bool IsZoomPageActive() const;
    void ShowPage(int page);
    void EnablePages(bool on);
    // An edit in place ends (the panel goes away): its text taken as when it loses the focus.
    void EndTextEdit();
    // The zoom page's history, emptied when the template is loaded again.
    void ClearZoomHistory();
    // The template property sheet's changed flag.
    bool IsTemplateSheetChanged() const;
    void SetTemplateSheetChanged(bool changed);

    // --- IEditorWindows: the controller's requests
    QWidget* GetWindow(Window which) override;
    bool StoreTemplate() override;
    void ReloadTemplate() override;
    void UpdateControls() override;
    void GetSelectionText(std::string& text) const override;
    void ShowPropertyContainer(int showCommand) override;
    void SetViewport(CGraphViewport* viewport) override;
    void SetModel(CGraphModel* model) override;
    void SelectPage(int page) override { ShowPage(page); }
    void SetComponent(qx::diagram::Node* component) override;
    qx::diagram::Node* GetComponent() const override;
    int GetActivePage() const override;
    void SetPageText(int controlId, const std::u16string& text) override;
    bool CanChangeAspect() const override;
    bool IsKeepProportions() const override;
    double GetUnitFactor() const override;
    bool SendToSelectionPage(int command) override;
    void SetGridCheck(bool on) override;
    void ZoomInAt(QPoint point) override;
    void ZoomOutAt(QPoint point) override;
    void SetDragged() override;
    void EnableZoomToSelection(bool on) override;
    void EnableEditing(bool on) override { EnablePages(on); }
    void UpdateMatrixDialogUnits() override;
    void ShowTextToolbar() override { ResetToolbox(); }
    void EnableMatrixTool(bool on) override;
    void EnableDirectMarking(bool on) override;
    void FocusEditor() override;
    void RefreshMatrixDialog() override;
    bool IsMatrixDialogVisible() const override;
    void ShowMatrixDialog(bool show) override;
    void SetMatrixDialogComponent(qx::diagram::Node* matrix, int mode) override;
    void EditText(bool selectAll) override;
    void EditContent(bool idMatrix) override;
    // The logo page's lock, whether or not it is the page shown.
    void SetProportionLock(bool on) override;
    bool RunTemplateProperties() override;
    bool RunLayersDialog() override;
    bool EditProjection(const qx::diagram::Node& component, qx::diagram::Property& projection) override;
    void UpdateSelection() override;
    int InPlaceCommandState(int command) const override;
    bool RunInPlaceCommand(int command) override;
    void InPlaceEditChanged() override;

private:
    // The in-place edit window while it shows; null otherwise.
    CGraphEditTextDialog* InPlaceEdit() const;
    CGraphZoomPP* ZoomPage() const;
    CGraphSelectionPP* SelectionPage() const;
    IPropertyPage* Active() const;
    // Made at its first showing, over the container's panel and controller.
    CGraphTemplatePropsDlg& TemplateSheet();

    CLayoutEditGraphDialog& m_panel;
    bool m_bCreated = false;
    // Made by Create, ended here with DestroyWindow; a window, so watched: a test or the
    // panel's own end may take it first.
    QPointer<CGraphPropertyContainer> m_pHost;
    std::unique_ptr<CGraphMatrixPropDlg> m_pMatrixDialog;
    std::unique_ptr<CGraphBitmapButtonToolbarDialog> m_pPalette;
    std::unique_ptr<CGraphTemplatePropsDlg> m_pTemplateSheet;
    std::unique_ptr<CGraphSecondToolbar> m_pToolbar;
};
