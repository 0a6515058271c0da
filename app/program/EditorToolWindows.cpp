/*
 * Gives each layout editor panel its set of tool windows and passes the panel's calls on to them.
 * InstallEditorToolWindows registers a factory; when it is called for a panel, the object it makes
 * ties the shared property container to that panel's controller, model and viewport. Calls for a
 * page go through the container, which finds it as the active page or by a fixed index, and a cast
 * then checks its type. Without a container, or with a page of another type, a call does nothing
 * or gives a neutral answer. The container is shared and not owned here, while the dialogs and
 * toolbars belong to the object.
 */
#include "app/program/EditorToolWindows.h"

#include <memory>
#include <stdexcept>

#include "app/componentpages/CGraphBarcodePP.h"
#include "app/componentpages/CGraphIDMatrixPP.h"
#include "app/componentpages/CGraphPropertyContainer.h"
#include "app/componentpages/CGraphTextPP.h"
#include "app/editcmds/CGraphSelectionPP.h"
#include "app/editcmds/CGraphTemplatePropsDlg.h"
#include "app/editcmds/CGraphZoomPP.h"
#include "app/editcmds/textedit/CGraphEditTextDialog.h"
#include "app/editcmds/textedit/CGraphTextEditToolbar.h"
#include "app/editcmds/IPropertyPage.h"
#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/matrixui/CGraphMatrixInsertModeDlg.h"
#include "app/matrixui/CGraphMatrixPropDlg.h"
#include "app/program/PluggedWindows.h"
#include "app/program/Seams.h"

namespace qx::program {

namespace {

// A page index, not a control id: it is compared with the container's active index and handed to
// GetPage.
constexpr int kZoomPage = 3;

// Declared ahead because the class below calls it before its definition.
void EditCodeContent(CGraphPropertyContainer* host, bool idMatrix);

// The panel's tool windows of the program: the one property container with its pages, the
// matrix dialog and the tool palette, which float above the panel's window and go with the
// panel (which tells the palette its editor).
class ProgramToolWindows final : public IEditorToolWindows {
public:
    explicit ProgramToolWindows(CLayoutEditGraphDialog& panel)
        : m_pHost(CGraphPropertyContainer::GetInstance()),
          m_pMatrixDialog(std::make_unique<CGraphMatrixPropDlg>(&panel)),
          m_pPalette(std::make_unique<CGraphBitmapButtonToolbarDialog>(&panel)),
          m_pToolbar(std::make_unique<CGraphSecondToolbar>(&panel))
    {
        m_pMatrixDialog->SetController(panel.GetController());
        // Without a container the matrix dialog, palette and second toolbar still work, so the
        // later methods test m_pHost again.
        if (m_pHost == nullptr)
            return;
        m_pHost->Create(&panel);
        // The lambda holds the panel by reference and asks for the zoom factor at each call, so
        // the panel must live as long as the container may call it.
        m_pHost->SetPanel(&panel, [&panel] { return panel.GetZoomFactor(); });
        m_pHost->CreatePages();
        m_pHost->SetController(panel.GetController());
        m_pHost->SetModel(&panel.GetModel());
        m_pHost->SetViewport(panel.GetViewport());
    }
    // Compares the stored pointer with the current instance before using it, because a replaced
    // container may already be gone. This body runs before the owned windows are destroyed.
    ~ProgramToolWindows() override
    {
        // Only the container this made: another may have replaced it meanwhile.
        if (m_pHost != nullptr && CGraphPropertyContainer::HasInstance() && CGraphPropertyContainer::GetInstance() == m_pHost)
            m_pHost->DestroyWindow();
    }

    // --- the tool palette
    QWidget* GetToolbox() override { return m_pPalette.get(); }
    void ResetToolbox() override { m_pPalette->ActivateSelectTool(); }

    // --- the second toolbar and the selection page
    QWidget* GetSecondToolbar() override { return m_pToolbar.get(); }
    void ReadSecondToolbar() override { m_pToolbar->Refresh(); }
    // Returns true only when the command was carried out here: any command but the measure toggle,
    // or a missing selection page, gives false.
    bool SendToSelectionPage(int command) override
    {
        CGraphSelectionPP* page = SelectionPage();
        if (page == nullptr || command != CGraphSelectionPP::kCmdMeasureToggle)
            return false;
        page->OnMeasure();
        return true;
    }
    void SetGridCheck(bool on) override
    {
        // OnGrid takes no target state, so it is called only when the page differs from the wanted
        // one; with the grid shown and on true, nothing happens.
        if (CGraphSelectionPP* page = SelectionPage(); page != nullptr && page->IsGridShown() != on)
            page->OnGrid();
    }

    // --- the matrix dialog
    QWidget* GetMatrixDialog() override { return m_pMatrixDialog.get(); }
    void SetMatrixDialogComponent(qx::diagram::Node* matrix, int mode) override
    {
        m_pMatrixDialog->SetEditorComponent(matrix, mode);
    }
    void RefreshMatrixDialog() override { m_pMatrixDialog->RefreshPages(); }
    void UpdateMatrixDialogUnits() override { m_pMatrixDialog->UpdateUnits(); }

    // --- the property container
    QWidget* GetPropertyContainer() override { return m_pHost; }
    void EditText(bool selectAll) override
    {
        // Text editing starts only if the text page is the active one; the cast gives null for any
        // other page, and for no page.
        if (auto* page = m_pHost != nullptr ? dynamic_cast<CGraphTextPP*>(m_pHost->GetActivePage()) : nullptr)
            page->StartTextEdit(selectAll);
    }
    void EndTextEdit() override
    {
        if (auto* window = m_pHost != nullptr ? dynamic_cast<CGraphEditTextDialog*>(m_pHost->GetTextEditWindow()) : nullptr)
            window->EndOnLeave();
    }
    void RefreshPages() override { RefreshActivePage(); }
    void RefreshActivePage() override
    {
        if (IPropertyPage* page = Active())
            page->RefreshPage();
    }
    bool IsZoomPageActive() override { return m_pHost != nullptr && m_pHost->GetActiveIndex() == kZoomPage; }
    void ShowPage(int page) override
    {
        if (m_pHost == nullptr)
            return;
        // Only std::invalid_argument is swallowed; any other exception reaches the caller.
        try {
            m_pHost->SelectPage(page);
        } catch (const std::invalid_argument&) {
            // The controller asked for no page of the table: the bar stays as it is.
        }
    }
    void EnablePages(bool on) override
    {
        if (m_pHost == nullptr)
            return;
        // Qt does not re-enable a child that was disabled explicitly when its parent is enabled,
        // so the page gets its own setting besides the container's.
        if (QWidget* page = m_pHost->GetActivePage())
            page->setEnabled(on);
        m_pHost->setEnabled(on);
    }
    void SetPageComponent(qx::diagram::Node* component) override
    {
        if (m_pHost != nullptr)
            m_pHost->SetComponent(component);
    }
    qx::diagram::Node* GetPageComponent() const override { return m_pHost ? m_pHost->GetComponent() : nullptr; }
    void SetPageModel(CGraphModel* model) override
    {
        if (m_pHost != nullptr)
            m_pHost->SetModel(model);
    }
    void SetPageViewport(CGraphViewport* viewport) override
    {
        if (m_pHost != nullptr)
            m_pHost->SetViewport(viewport);
    }
    // Without a container the answer is -1, which cannot be taken for the zoom page's index 3.
    int GetActivePageIndex() const override { return m_pHost ? m_pHost->GetActiveIndex() : -1; }
    // With no container, resizing counts as free and, in the next method, the ratio as not kept,
    // so the two answers agree.
    bool IsFreeResize() const override { return m_pHost == nullptr || m_pHost->IsFreeResize(); }
    bool IsKeepRatio() const override { return m_pHost != nullptr && m_pHost->IsKeepRatio(); }
    void SetPageText(int controlId, const std::u16string& text) override
    {
        // The control is found by its Qt object name, which must be the id in decimal: id 120
        // looks for a child named "120", at any depth below the active page. If there is none, the
        // text is dropped.
        QWidget* page = m_pHost ? m_pHost->GetActivePage() : nullptr;
        if (QWidget* control = page ? page->findChild<QWidget*>(QString::number(controlId)) : nullptr)
            control->setProperty("text", QString::fromStdU16String(text));
    }
    void UpdateSelection() override
    {
        if (IPropertyPage* page = Active())
            page->UpdateSelection();
    }
    void EditContent(bool idMatrix) override { EditCodeContent(m_pHost, idMatrix); }

    // --- the zoom page and the template property sheet
    void ZoomInAt(QPoint point) override
    {
        if (CGraphZoomPP* zoom = ZoomPage())
            zoom->ZoomInAt(point.x(), point.y());
    }
    void ZoomOutAt(QPoint point) override
    {
        if (CGraphZoomPP* zoom = ZoomPage())
            zoom->ZoomOutAt(point.x(), point.y());
    }
    void NoteMouseZoom() override
    {
        if (CGraphZoomPP* zoom = ZoomPage())
            zoom->NoteMouseZoom();
    }
    void EnableSelectionZoom(bool on) override
    {
        if (CGraphZoomPP* zoom = ZoomPage())
            zoom->EnableSelectionZoom(on);
    }
    void ClearZoomHistory() override
    {
        if (CGraphZoomPP* zoom = ZoomPage())
            zoom->ClearHistory();
    }
    bool RunTemplateProperties() override { return TemplateSheet().Run(); }
    // Asks the member directly and not TemplateSheet(), so that a mere question does not create
    // the sheet; before its first showing it counts as unchanged.
    bool IsTemplateSheetChanged() override { return m_pTemplateSheet != nullptr && m_pTemplateSheet->IsChanged(); }
    void SetTemplateSheetChanged(bool changed) override
    {
        // Before the sheet exists there is no flag to set, and the call is dropped.
        if (m_pTemplateSheet != nullptr)
            m_pTemplateSheet->SetChanged(changed);
    }

private:
    // Looks the page up by index whether or not it is active, so zoom calls reach it while another
    // page is shown.
    CGraphZoomPP* ZoomPage() const
    {
        return m_pHost != nullptr ? dynamic_cast<CGraphZoomPP*>(m_pHost->GetPage(kZoomPage)) : nullptr;
    }
    // Made at its first showing, over the container's panel and controller.
    CGraphTemplatePropsDlg& TemplateSheet()
    {
        // Panel and controller are read from the container once, when the sheet is made; later
        // calls return the same sheet. Without a container both are null.
        if (m_pTemplateSheet == nullptr) {
            m_pTemplateSheet = std::make_unique<CGraphTemplatePropsDlg>(m_pHost != nullptr ? m_pHost->GetPanel() : nullptr);
            m_pTemplateSheet->SetController(m_pHost != nullptr ? m_pHost->GetController() : nullptr);
        }
        return *m_pTemplateSheet;
    }
    CGraphSelectionPP* SelectionPage() const
    {
        return m_pHost != nullptr ? dynamic_cast<CGraphSelectionPP*>(m_pHost->GetPage(CGraphPropertyContainer::kSelection))
                                  : nullptr;
    }
    IPropertyPage* Active() const
    {
        return m_pHost != nullptr ? dynamic_cast<IPropertyPage*>(m_pHost->GetActivePage()) : nullptr;
    }

    // Not owned: the container's own GetInstance supplies it, and it may be null.
    CGraphPropertyContainer* m_pHost;
    std::unique_ptr<CGraphMatrixPropDlg> m_pMatrixDialog;
    std::unique_ptr<CGraphBitmapButtonToolbarDialog> m_pPalette;
    // Empty until RunTemplateProperties is first called.
    std::unique_ptr<CGraphTemplatePropsDlg> m_pTemplateSheet;
    std::unique_ptr<CGraphSecondToolbar> m_pToolbar;
};

void EditCodeContent(CGraphPropertyContainer* host, bool idMatrix)
{
    QWidget* page = host != nullptr ? host->GetActivePage() : nullptr;
    // Both page types are cast to their common base so that the conditional has one type. A null
    // from the dynamic cast stays null: with idMatrix true and a barcode page active, code is null
    // and nothing is edited.
    auto* code = idMatrix ? static_cast<CGraphCodePage*>(dynamic_cast<CGraphIDMatrixPP*>(page))
                          : static_cast<CGraphCodePage*>(dynamic_cast<CGraphBarcodePP*>(page));
    if (code != nullptr)
        code->EditContentInPlace();
}

}  // namespace

// Fill runs each lambda at once unless the book leaves that name out. No probe is given here, so a
// seam counts as filled once its lambda returns.
void InstallEditorToolWindows(SeamBook& seams)
{
    // The matrix bar: the one page of the property bar from a layer above it.
    seams.Fill("CGraphPropertyContainer::SetPageFactory", [] { InstallMatrixBarPage(); });
    // The logo page's fill dialog, which edits through the property bar above the page.
    seams.Fill("CGraphLogoPP::SetFillDialogRunner", [] { InstallLogoFillDialog(); });
    seams.Fill("IMatrixInsertModeChooser", [] { qx::matrixui::RegisterMatrixWindows(); });
    seams.Fill("CGraphMatrixPropDlg::SetMarkingOrderPageFactory", [] { InstallMarkingOrderTab(); });
    seams.Fill("CGraphPropertyContainer::SetTextEditFactory", [] { InstallTextEditWindow(); });
    // The "Format" toolbar of every floating text-edit window.
    seams.Fill("SetTextEditToolbarFactory", [] { qx::editcmds::RegisterTextEditToolbar(); });
    // Only the factory is registered now; the tool windows are made when it is called with a
    // panel.
    seams.Fill("IEditorToolWindows", [] {
        CLayoutEditGraphDialog::SetToolWindowsFactory(
            [](CLayoutEditGraphDialog& panel) { return std::make_unique<ProgramToolWindows>(panel); });
    });
}

// The local book only keeps the record of names; what the lambdas registered stays in force after
// it is gone.
void InstallEditorToolWindows()
{
    SeamBook seams;
    InstallEditorToolWindows(seams);
}

}  // namespace qx::program
