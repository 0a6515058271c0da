/*
 * Passes the requests of the layout editor's panel and controller on to the tool windows, and a
 * few requests back to the panel. Create makes the windows and joins them to the panel's
 * controller, model and viewport; the template sheet follows when it is first needed. Calls test
 * for a missing window or page first and then do nothing or give a neutral answer, so callers need
 * no check of their own. Page requests go through small finders that fetch a page from the
 * container and cast it to the wanted type, with null for any other. While text is edited in
 * place, the command functions at the end answer for that text.
 */
#include "app/editorpanel/CEditorToolWindows.h"

#include <stdexcept>

#include "app/componentpages/CGraphBarcodePP.h"
#include "app/componentpages/CGraphIDMatrixPP.h"
#include "app/componentpages/CGraphPropertyContainer.h"
#include "app/componentpages/CGraphTextPP.h"
#include "app/editcmds/CGraphProjectionPropertiesDlg.h"
#include "app/editcmds/CGraphSelectionPP.h"
#include "app/editcmds/CGraphTemplatePropsDlg.h"
#include "app/editcmds/CGraphZoomPP.h"
#include "app/editcmds/IPropertyPage.h"
#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/layout/CGraphLayersDlg.h"
#include "app/editcmds/layout/CGraphLogoPP.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/components/textedit/CGraphTextEditCtrl.h"
#include "app/components/textedit/CGraphTextEditSurface.h"
#include "app/editcmds/textedit/CGraphEditTextDialog.h"
#include "diagramview/Interaction.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphWnd.h"
#include "app/editorbase/CGraphComponentProperties.h"
#include "app/editorbase/CLayerList.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/matrixui/CGraphMatrixPropDlg.h"
#include "uikit/MessageBoxes.h"

using Node = qx::diagram::Node;

CEditorToolWindows::CEditorToolWindows(CLayoutEditGraphDialog& panel) : m_panel(panel) {}

// The container is a plain pointer behind a QPointer, so it needs ending by hand; the pointer
// reads null if the window has already gone. This body runs before the members are released, so
// the container ends while the palette, the toolbar and the matrix dialog still exist.
CEditorToolWindows::~CEditorToolWindows()
{
    if (m_pHost != nullptr)
        m_pHost->DestroyWindow();
}

void CEditorToolWindows::Create()
{
    if (m_bCreated)
        return;
    // Set before the first window is made, so a call that comes back here during the work returns
    // at once and makes no second set. IsCreated therefore answers true while the windows are
    // still being made.
    m_bCreated = true;
    m_pMatrixDialog = std::make_unique<CGraphMatrixPropDlg>(&m_panel);
    m_pPalette = std::make_unique<CGraphBitmapButtonToolbarDialog>(&m_panel);
    m_pToolbar = std::make_unique<CGraphSecondToolbar>(&m_panel);
    m_pMatrixDialog->SetController(m_panel.GetController());
    m_pHost = new CGraphPropertyContainer;
    m_pHost->Create(&m_panel);
    // The panel and the unit callback are set before CreatePages, so they are in place when the
    // pages are made. The callback asks the panel for its zoom factor at each call and so follows
    // later changes. It holds this object's address, which is why the container must not outlive
    // it.
    m_pHost->SetPanel(&m_panel, [this] { return m_panel.GetZoomFactor(); });
    m_pHost->CreatePages();
    m_pHost->SetController(m_panel.GetController());
    m_pHost->SetModel(&m_panel.GetModel());
    m_pHost->SetViewport(m_panel.GetViewport());
}

// --- the windows -------------------------------------------------------------------------------

QWidget* CEditorToolWindows::GetPropertyContainer() const { return m_pHost; }
QWidget* CEditorToolWindows::GetToolbox() const { return m_pPalette.get(); }
QWidget* CEditorToolWindows::GetSecondToolbar() const { return m_pToolbar.get(); }
QWidget* CEditorToolWindows::GetMatrixDialog() const { return m_pMatrixDialog.get(); }

// Any value other than PropertyPages gets the palette, so a new Window value needs its own case
// here.
QWidget* CEditorToolWindows::GetWindow(Window which)
{
    return which == Window::PropertyPages ? GetPropertyContainer() : GetToolbox();
}

// --- what the panel asks -----------------------------------------------------------------------

void CEditorToolWindows::ResetToolbox()
{
    if (m_pPalette)
        m_pPalette->ActivateSelectTool();
}

void CEditorToolWindows::ReadSecondToolbar()
{
    if (m_pToolbar)
        m_pToolbar->Refresh();
}

void CEditorToolWindows::RefreshPages() { RefreshActivePage(); }

// The active page is reached through its IPropertyPage side. Without a container, or with an
// active page that lacks that interface, nothing happens.
void CEditorToolWindows::RefreshActivePage()
{
    if (IPropertyPage* page = Active())
        page->RefreshPage();
}

bool CEditorToolWindows::IsZoomPageActive() const
{
    return m_pHost != nullptr && m_pHost->GetActiveIndex() == kPageZoom;
}

void CEditorToolWindows::ShowPage(int page)
{
    if (m_pHost == nullptr)
        return;
    try {
        m_pHost->SelectPage(page);
    } catch (const std::invalid_argument&) {
        // The controller asked for no page of the table: the bar stays as it is.
    }
}

// Qt does not enable a child again with its parent if the child was disabled by its own call. The
// page's own flag is therefore switched along with the container's; setting the container alone
// would leave such a page grey.
void CEditorToolWindows::EnablePages(bool on)
{
    if (m_pHost == nullptr)
        return;
    if (QWidget* page = m_pHost->GetActivePage())
        page->setEnabled(on);
    m_pHost->setEnabled(on);
}

void CEditorToolWindows::EndTextEdit()
{
    if (CGraphEditTextDialog* window = m_pHost != nullptr ? m_pHost->GetTextEditWindow() : nullptr)
        window->EndOnLeave();
}

void CEditorToolWindows::ClearZoomHistory()
{
    // A zoom page not made yet has no history to clear.
    if (auto* zoom = m_pHost != nullptr ? dynamic_cast<CGraphZoomPP*>(m_pHost->FindPage(kPageZoom)) : nullptr)
        zoom->ClearHistory();
}

// A sheet that has not been made yet counts as unchanged.
bool CEditorToolWindows::IsTemplateSheetChanged() const
{
    return m_pTemplateSheet != nullptr && m_pTemplateSheet->IsChanged();
}

// Without a sheet the flag is dropped, not remembered for a sheet made later.
void CEditorToolWindows::SetTemplateSheetChanged(bool changed)
{
    if (m_pTemplateSheet != nullptr)
        m_pTemplateSheet->SetChanged(changed);
}

// --- the panel's operations the controller leads to ------------------------------------------

bool CEditorToolWindows::StoreTemplate()
{
    // The panel wants a place to report whether it stored; that report is not passed on, and the
    // caller gets the return value alone.
    bool stored = false;
    return m_panel.StoreTemplate(stored, true);
}

void CEditorToolWindows::ReloadTemplate() { m_panel.ReloadTemplate(); }

void CEditorToolWindows::UpdateControls()
{
    RefreshPages();
    m_panel.ScheduleToolbarRefresh();  // cut, copy, group and the like follow the selection
}

// The marking-order overlay draws the selection's (or the whole layout's) template text.
void CEditorToolWindows::GetSelectionText(std::string& text) const { m_panel.GetSelectionText(text); }

double CEditorToolWindows::GetUnitFactor() const { return m_panel.GetZoomFactor(); }

void CEditorToolWindows::FocusEditor()
{
    if (QWidget* window = m_panel.GetGraphWnd())
        window->setFocus();
}

// --- the property container ------------------------------------------------------------------

void CEditorToolWindows::ShowPropertyContainer(int showCommand)
{
    // The number follows the Windows show commands as far as zero, which hides; any other value
    // shows the container, so 1 and 5 do the same.
    if (m_pHost != nullptr)
        m_pHost->setVisible(showCommand != 0);
}

void CEditorToolWindows::SetViewport(CGraphViewport* viewport)
{
    if (m_pHost != nullptr)
        m_pHost->SetViewport(viewport);
}

void CEditorToolWindows::SetModel(CGraphModel* model)
{
    if (m_pHost != nullptr)
        m_pHost->SetModel(model);
}

void CEditorToolWindows::SetComponent(Node* component)
{
    if (m_pHost != nullptr)
        m_pHost->SetComponent(component);
}

Node* CEditorToolWindows::GetComponent() const { return m_pHost ? m_pHost->GetComponent() : nullptr; }

// -1 stands for no container, so it must not be used as a page index.
int CEditorToolWindows::GetActivePage() const { return m_pHost ? m_pHost->GetActiveIndex() : -1; }

// Controls are found by object name, which has to be the id in decimal: id 1203 looks for a child
// named "1203" at any depth of the active page. The text is set through Qt's property system, so
// one call serves line edits, labels and buttons alike. A control class without a "text" property
// would store the value and show nothing.
void CEditorToolWindows::SetPageText(int controlId, const std::u16string& text)
{
    QWidget* page = m_pHost ? m_pHost->GetActivePage() : nullptr;
    if (QWidget* control = page ? page->findChild<QWidget*>(QString::number(controlId)) : nullptr)
        control->setProperty("text", QString::fromStdU16String(text));
}

// Without a container resizing is free, and IsKeepProportions below answers false to match. The
// two defaults must stay in step.
bool CEditorToolWindows::CanChangeAspect() const { return m_pHost == nullptr || m_pHost->IsFreeResize(); }

bool CEditorToolWindows::IsKeepProportions() const { return m_pHost != nullptr && m_pHost->IsKeepRatio(); }

// True means the page took the command. The measure toggle is the one command it takes; any other,
// or a missing page, gives false so that the caller can go on with it.
bool CEditorToolWindows::SendToSelectionPage(int command)
{
    CGraphSelectionPP* page = SelectionPage();
    if (page == nullptr || command != CGraphSelectionPP::kCmdMeasureToggle)
        return false;
    page->OnMeasure();
    return true;
}

// OnGrid takes no state, so it is called only when the page shows the opposite of what is wanted.
// Asking for "on" while the grid is already on must not reach it.
void CEditorToolWindows::SetGridCheck(bool on)
{
    if (CGraphSelectionPP* page = SelectionPage(); page != nullptr && page->IsGridShown() != on)
        page->OnGrid();
}

void CEditorToolWindows::UpdateSelection()
{
    if (IPropertyPage* page = Active())
        page->UpdateSelection();
}

// Works on the active page alone and does nothing unless that is a text page. SetProportionLock
// below differs: it asks the container for the logo page by index.
void CEditorToolWindows::EditText(bool selectAll)
{
    if (auto* page = m_pHost != nullptr ? dynamic_cast<CGraphTextPP*>(m_pHost->GetActivePage()) : nullptr)
        page->StartTextEdit(selectAll);
}

void CEditorToolWindows::SetProportionLock(bool on)
{
    if (auto* logo = m_pHost != nullptr ? dynamic_cast<CGraphLogoPP*>(m_pHost->GetPage(kPageLogo)) : nullptr)
        logo->SetProportionLock(on);
}

void CEditorToolWindows::EditContent(bool idMatrix)
{
    QWidget* page = m_pHost != nullptr ? m_pHost->GetActivePage() : nullptr;
    // The flag names the kind of page expected, and the cast checks that the active page is of
    // that kind: with idMatrix set and a barcode page active the result is null and no edit
    // starts. The static casts bring both branches to the common base, which the conditional
    // expression needs.
    auto* code = idMatrix ? static_cast<CGraphCodePage*>(dynamic_cast<CGraphIDMatrixPP*>(page))
                          : static_cast<CGraphCodePage*>(dynamic_cast<CGraphBarcodePP*>(page));
    if (code != nullptr)
        code->EditContentInPlace();
}

// --- the zoom page -----------------------------------------------------------------------------

void CEditorToolWindows::ZoomInAt(QPoint point)
{
    if (CGraphZoomPP* zoom = ZoomPage())
        zoom->ZoomInAt(point.x(), point.y());
}

void CEditorToolWindows::ZoomOutAt(QPoint point)
{
    if (CGraphZoomPP* zoom = ZoomPage())
        zoom->ZoomOutAt(point.x(), point.y());
}

void CEditorToolWindows::SetDragged()
{
    if (CGraphZoomPP* zoom = ZoomPage())
        zoom->NoteMouseZoom();
}

void CEditorToolWindows::EnableZoomToSelection(bool on)
{
    if (CGraphZoomPP* zoom = ZoomPage())
        zoom->EnableSelectionZoom(on);
}

// --- the matrix dialog and the palette -------------------------------------------------------

bool CEditorToolWindows::IsMatrixDialogVisible() const { return m_pMatrixDialog && m_pMatrixDialog->isVisible(); }

void CEditorToolWindows::ShowMatrixDialog(bool show)
{
    if (m_pMatrixDialog)
        m_pMatrixDialog->setVisible(show);
}

void CEditorToolWindows::SetMatrixDialogComponent(Node* matrix, int mode)
{
    if (m_pMatrixDialog)
        m_pMatrixDialog->SetEditorComponent(matrix, mode);
}

void CEditorToolWindows::RefreshMatrixDialog()
{
    // The visibility test also covers a dialog that was never made, so the pointer can be used
    // without another check. A hidden dialog is not refreshed.
    if (IsMatrixDialogVisible())
        m_pMatrixDialog->RefreshPages();
}

void CEditorToolWindows::UpdateMatrixDialogUnits()
{
    if (m_pMatrixDialog)
        m_pMatrixDialog->UpdateUnits();
}

void CEditorToolWindows::EnableMatrixTool(bool on)
{
    if (m_pPalette)
        m_pPalette->EnableMatrixTool(on);
}

void CEditorToolWindows::EnableDirectMarking(bool on)
{
    if (m_pPalette)
        m_pPalette->EnableTestMarking(on);
}

// --- the modal dialogs -------------------------------------------------------------------------

bool CEditorToolWindows::RunTemplateProperties() { return TemplateSheet().Run(); }

// A new dialog is filled for each run; without a layer list in the model it opens with none set.
// True tells the caller that layers may have changed, which includes a dialog that was applied and
// then closed by something other than OK.
bool CEditorToolWindows::RunLayersDialog()
{
    CGraphLayersDlg dialog;
    dialog.SetController(m_panel.GetController());
    dialog.SetLayoutEditor(&m_panel.GetLayoutEditor());
    if (const CLayerList* layers = m_panel.GetModel().GetLayerList())
        dialog.SetLayerList(*layers);
    const int result = dialog.DoModal();
    return result == qx::ui::IDOK || dialog.IsApplied();
}

bool CEditorToolWindows::EditProjection(const Node&, qx::diagram::Property& projection)
{
    // The dialog edits CGraphComponentProperties, so any other kind of property is refused before
    // a window opens. The caller gets the same false for that as for a cancelled dialog.
    auto* settings = dynamic_cast<CGraphComponentProperties*>(&projection);
    if (settings == nullptr)
        return false;
    CGraphProjectionPropertiesDlg dialog(settings, &m_panel);
    return dialog.DoModal() == qx::ui::IDOK;
}

// The sheet is kept after its first use, so its changed flag lasts between showings. Panel and
// controller are taken from the container at that one moment; Create has to come first, or the
// sheet keeps null for both.
CGraphTemplatePropsDlg& CEditorToolWindows::TemplateSheet()
{
    if (m_pTemplateSheet == nullptr) {
        m_pTemplateSheet = std::make_unique<CGraphTemplatePropsDlg>(m_pHost != nullptr ? m_pHost->GetPanel() : nullptr);
        m_pTemplateSheet->SetController(m_pHost != nullptr ? m_pHost->GetController() : nullptr);
    }
    return *m_pTemplateSheet;
}

// --- pages -------------------------------------------------------------------------------------

CGraphZoomPP* CEditorToolWindows::ZoomPage() const
{
    return m_pHost != nullptr ? dynamic_cast<CGraphZoomPP*>(m_pHost->GetPage(kPageZoom)) : nullptr;
}

// Asks for the page by its index, so it need not be the active one. Callers must still test for
// null.
CGraphSelectionPP* CEditorToolWindows::SelectionPage() const
{
    return m_pHost != nullptr ? dynamic_cast<CGraphSelectionPP*>(m_pHost->GetPage(CGraphPropertyContainer::kSelection))
                              : nullptr;
}

IPropertyPage* CEditorToolWindows::Active() const
{
    return m_pHost != nullptr ? dynamic_cast<IPropertyPage*>(m_pHost->GetActivePage()) : nullptr;
}

// --- the content edited in place ------------------------------------------------------------

CGraphEditTextDialog* CEditorToolWindows::InPlaceEdit() const
{
    // The container can hold an edit window that is hidden. That counts as no edit in progress, so
    // commands are then not sent to the text.
    CGraphEditTextDialog* window = m_pHost != nullptr ? m_pHost->GetTextEditWindow() : nullptr;
    return window != nullptr && window->isVisible() ? window : nullptr;
}

// Three answers: -1 when no text is being edited in place, 0 when the text cannot take the command
// now, 1 when it can. An unknown command gives 0, not -1, while the edit shows. For example, copy
// without a selection gives 0, and after the edit window hides the same question gives -1.
int CEditorToolWindows::InPlaceCommandState(int command) const
{
    using namespace qx::diagram::view;
    const CGraphEditTextDialog* window = InPlaceEdit();
    if (window == nullptr)
        return -1;
    CGraphTextEditCtrl& edit = window->GetEditCtrl();
    bool can = false;
    switch (command) {
    case kIdUndo: can = edit.CanUndo(); break;
    case kIdRedo: can = edit.CanRedo(); break;
    case kIdCopy:
    case kIdCut: can = edit.HasSelection(); break;
    // Text can come from the editor's own copy buffer or from the system clipboard; one of them is
    // enough. The clipboard is asked only when the buffer is empty.
    case kIdPaste: {
        const CTextEditTransfer& transfer = edit.GetTransfer();
        can = !transfer.GetCopyBuffer().empty() || transfer.SystemClipboardHasText();
        break;
    }
    default: break;
    }
    return can ? 1 : 0;
}

// False leaves the command to the caller, either because no edit shows or because it is not one of
// the five. The command runs without asking InPlaceCommandState first. Visibility is tested again
// before the focus is set, since the window was showing at the start and the command may have
// changed that.
bool CEditorToolWindows::RunInPlaceCommand(int command)
{
    using namespace qx::diagram::view;
    CGraphEditTextDialog* window = InPlaceEdit();
    if (window == nullptr)
        return false;
    switch (command) {
    case kIdUndo: window->Undo(); break;
    case kIdRedo: window->Redo(); break;
    case kIdCopy: window->Copy(); break;
    case kIdCut: window->Cut(); break;
    case kIdPaste: window->Paste(); break;
    default: return false;
    }
    // The keys go on to the text, not to the toolbar pressed.
    if (window->isVisible())
        window->GetEditWindow().SetFocus();
    // Undo, cut or paste can change what is possible next, so the toolbar has to ask for the
    // states again.
    InPlaceEditChanged();
    return true;
}

void CEditorToolWindows::InPlaceEditChanged() { m_panel.ScheduleToolbarRefresh(); }
