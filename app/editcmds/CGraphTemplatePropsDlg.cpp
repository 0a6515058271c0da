/*
 * Runs a modal dialog whose four pages edit one shared settings object through their own copies of
 * its values. Each showing loads the copies from the settings, leaving a tab reads that page's
 * controls into its copy, and only Apply stores the copies back, so cancelling drops whatever was
 * not applied. The settings belong to the controller's model, so SetController has to come before
 * a showing that should edit anything. Button commands arrive in OnCommand, which keeps its own
 * three and passes those of the current page on to that page.
 */
#include "app/editcmds/CGraphTemplatePropsDlg.h"

#include <QKeyEvent>

#include "app/editcmds/CGraphTabCtrl.h"
#include "app/editcmds/CGraphTemplatePropsPages.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/IEditorWindows.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/ControlText.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;
using Dlg = CGraphTemplatePropsDlg;

namespace template_dialog {

constexpr DialogItem kItems[] = {
    {Dlg::IDC_TABS, MakeControl<CGraphTabCtrl>, 7, 4, 273, 17, 0},
    {Dlg::IDC_OK, MakeControl<CBackgroundButton>, 118, 132, 50, 14, Dlg::IDC_OK},
    {Dlg::IDC_CANCEL, MakeControl<CBackgroundButton>, 172, 132, 50, 14, Dlg::IDC_CANCEL},
    {Dlg::IDC_APPLY, MakeControl<CBackgroundButton>, 226, 132, 54, 14, Dlg::IDC_APPLY},
};
constexpr qx::appui::DialogTemplate kTemplate{Dlg::kTemplateId, 287, 153, kItems, "MS Shell Dlg", 8};
// In the order of Page, since the tab index is used directly as the index into m_Pages.
constexpr int kTabTexts[] = {16182, 16180, 16181, 16183};
constexpr unsigned kButtonFace = qx::ui::RGB(227, 227, 227);

}  // namespace template_dialog

Dlg::CGraphTemplatePropsDlg(QWidget* parent) : CUnicodeDialog(template_dialog::kTemplate, parent, true)
{
    setObjectName(QString::number(kTemplateId));
    m_pTabs = Item<CGraphTabCtrl>(IDC_TABS);
    for (int text : template_dialog::kTabTexts)
        m_pTabs->addTab(QString::fromStdU16String(qx::appui::LoadTextW(unsigned(text))));
    m_Pages[kGeneral] = new CGraphTemplatePropsGeneralPage(this);
    m_Pages[kBound] = new CGraphTemplatePropsBoundPage(this);
    m_Pages[kGrid] = new CGraphTemplatePropsGridPage(this);
    m_Pages[kSort] = new CGraphTemplatePropsSortPage(this);
    for (CGraphTemplatePropsPage* page : m_Pages) {
        page->setGeometry(15, 35, 400, 160);
        page->hide();
    }
    for (int id : {IDC_OK, IDC_CANCEL, IDC_APPLY})
        if (auto* button = Item<CBackgroundButton>(id))
            button->SetBackgroundColor(template_dialog::kButtonFace);
    // Connected only after the tabs and pages exist: QTabBar emits currentChanged when its first
    // tab is added, and OnTabChanged would then reach for pages that are still null.
    QObject::connect(m_pTabs, &QTabBar::currentChanged, this, [this](int index) { OnTabChanged(index); });
}

Dlg::~CGraphTemplatePropsDlg() = default;

CGraphTemplatePropsPage* Dlg::GetPage(int index) const
{
    return index >= 0 && index < kPageCount ? m_Pages[std::size_t(index)] : nullptr;
}

CUnitSettings* Dlg::GetSettings() const { return m_pController != nullptr ? &m_pController->GetModel().GetUnits() : nullptr; }

bool Dlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    return true;
}

void Dlg::showEvent(QShowEvent* event)
{
    CUnicodeDialog::showEvent(event);
    Prepare();
}

// Every showing starts on the general page with the model's values and "Übernehmen" off.
void Dlg::Prepare()
{
    CUnitSettings* settings = GetSettings();
    for (CGraphTemplatePropsPage* page : m_Pages)
        page->Load(settings);
    // Set before the tab moves, so OnTabChanged sees no change of page and does not read the
    // controls of the page shown last time.
    m_nCurrentPage = kGeneral;
    if (m_pTabs->currentIndex() != kGeneral)
        m_pTabs->setCurrentIndex(kGeneral);
    for (int i = 0; i < kPageCount; ++i)
        m_Pages[std::size_t(i)]->setVisible(i == kGeneral);
    SetUnitLabels();
    GetDlgItem(IDC_APPLY)->setEnabled(false);
}

void Dlg::SetUnitLabels()
{
    const CUnitSettings* settings = GetSettings();
    const std::u16string label = qx::appui::LoadTextW(settings != nullptr && settings->m_iUnit == 1 ? 16186u : 16185u);
    m_Pages[kGeneral]->SetUnitLabels(label);
    m_Pages[kGrid]->SetUnitLabels(label);
}

void Dlg::EnableApply()
{
    QWidget* apply = GetDlgItem(IDC_APPLY);
    if (apply != nullptr && !apply->isEnabled())
        apply->setEnabled(true);
}

// The result of ReadControls is not used: a refused value falls back to the page's previous one,
// and the tab changes all the same.
void Dlg::OnTabChanged(int index)
{
    if (index < 0 || index >= kPageCount)
        return;
    // The page left reads its controls (nothing goes into the settings here).
    if (index != m_nCurrentPage)
        m_Pages[std::size_t(m_nCurrentPage)]->ReadControls();
    for (int i = 0; i < kPageCount; ++i)
        m_Pages[std::size_t(i)]->setVisible(i == index);
    m_nCurrentPage = index;
}

void Dlg::Apply()
{
    // The grid and the centring point still convert with the unit in force before this
    // apply: the general page writes the new unit last.
    m_Pages[kGrid]->Store();
    m_Pages[kGeneral]->Store();
    m_Pages[kBound]->Store();
    m_Pages[kSort]->Store();
    // Reloading shows the stored values in the unit now in force: if the factor goes from 1 to 10,
    // a stored 50 changes from 50 to 5 on screen. The bound page is left out because its mode has
    // no unit and already equals what it stored.
    CUnitSettings* settings = GetSettings();
    for (int page : {kGeneral, kGrid, kSort})
        m_Pages[std::size_t(page)]->Load(settings);
    SetUnitLabels();
    IEditorWindows* panel = m_pController != nullptr ? m_pController->GetPanel() : nullptr;
    // The settings stay written on this way out; only the editor's refresh and the changed flag
    // are skipped.
    if (panel == nullptr || panel->GetActivePage() != IEditorWindows::kPageSelection)
        return;
    panel->UpdateControls();
    m_pController->GetModel().RecomputeAllRegions();
    CGraphViewport& viewport = m_pController->GetViewport();
    viewport.ApplyUnitSettings();
    viewport.InvalidateAll();
    panel->UpdateMatrixDialogUnits();
    m_bChanged = true;
}

bool Dlg::Run()
{
    const CUnitSettings* settings = GetSettings();
    // Taken before the dialog opens, so a change made with the apply button also counts once OK
    // ends it: 30 before, 45 applied, then OK gives true. Ending with cancel gives false even
    // after an apply.
    const int angle = settings != nullptr ? settings->m_iSortAngle : 0;
    const int mode = settings != nullptr ? settings->m_iSortMode : 0;
    const int result = DoModal();
    return result == qx::ui::IDOK && settings != nullptr &&
           (settings->m_iSortAngle != angle || settings->m_iSortMode != mode);
}

bool Dlg::OnCommand(int id)
{
    switch (id) {
    case IDC_OK:
        Apply();
        EndDialog(qx::ui::IDOK);
        return true;
    case IDC_CANCEL:
        EndDialog(qx::ui::IDCANCEL);
        return true;
    case IDC_APPLY:
        GetDlgItem(IDC_APPLY)->setEnabled(false);
        Apply();
        return true;
    default:
        // The pages' buttons report to the dialog (it connected every button below it).
        if (id != 1 && id != 2 && m_Pages[std::size_t(m_nCurrentPage)]->GetDlgItem(id) != nullptr) {
            // Only the current page is asked, so the sort page's IDC_STANDARD gets through only
            // while that page is showing.
            m_Pages[std::size_t(m_nCurrentPage)]->DispatchCommand(id);
            return true;
        }
        return CUnicodeDialog::OnCommand(id);
    }
}

void Dlg::OnCancel() { EndDialog(qx::ui::IDCANCEL); }

void Dlg::keyPressEvent(QKeyEvent* event)
{
    // Neither key ends the dialog: Return and Enter move the focus on as OnOK does, and Escape is
    // swallowed.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    case Qt::Key_Escape:
        return;
    default:
        CUnicodeDialog::keyPressEvent(event);
    }
}
