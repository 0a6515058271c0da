/*
 * Builds the tabbed matrix dialog and hands on to its five pages what the editor tells it. Matrix,
 * controller, enabled state and display unit go to each page of m_Pages in a loop, and the dialog
 * itself sends no command. A tab change runs in a fixed order: the page left applies its fields,
 * the others are hidden, then the new one is shown and refreshed. m_bEnabled, m_nUnit and
 * m_nLastTab hold the last state passed on, so a repeated call returns early.
 */
#include "app/matrixui/CGraphMatrixPropDlg.h"

#include <QKeyEvent>

#include "app/componentpages/CGraphMatrixMarkingOrderPage.h"
#include "app/editcmds/CGraphTabCtrl.h"
#include "app/editor/CGraphController.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrixui/CGraphMatrixCellPage.h"
#include "app/matrixui/CGraphMatrixFramePage.h"
#include "app/matrixui/CGraphMatrixGroupPage.h"
#include "app/matrixui/CGraphMatrixIntrlvPage.h"
#include "app/matrixui/IMatrixTabPage.h"
#include "app/ui/controls/ControlText.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;
using PropDlg = CGraphMatrixPropDlg;

namespace {

constexpr DialogItem kDlgItems[] = {
    {PropDlg::IDC_TABS, MakeControl<CGraphTabCtrl>, 7, 8, 309, 18, 0},
};
constexpr qx::appui::DialogTemplate kDlgTemplate{PropDlg::kTemplateId, 323, 190, kDlgItems, "MS Shell Dlg", 8};

// The components' marking-order page as the fifth tab. Each choice is applied when it is
// made, so the dialog's apply has nothing left to send.
class CMatrixOrderTab final : public CGraphMatrixMarkingOrderPage, public IMatrixTabPage {
public:
    explicit CMatrixOrderTab(QWidget* parent) : CGraphMatrixMarkingOrderPage(parent) {}

    QWidget* GetWindow() override { return this; }
    void SetController(CGraphController* controller) override
    {
        // The qualified name picks the page's own method; a plain call would come back to this
        // override without end.
        CGraphMatrixMarkingOrderPage::SetController(controller);
    }
    void SetComponent(CGraphMatrixComponent* matrix) override { CGraphMatrixMarkingOrderPage::SetComponent(matrix); }
    void EnableControls(bool on) override { CGraphMatrixMarkingOrderPage::EnableControls(on); }
    void ShowValues() override { CGraphMatrixMarkingOrderPage::SetComponent(GetComponent()); }
    void ApplyValues() override {}
};

}  // namespace

PropDlg::CGraphMatrixPropDlg(QWidget* parent, const PageFactory& markingOrder) : CUnicodeDialog(kDlgTemplate, parent, true)
{
    setObjectName(QString::number(kTemplateId));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetEditorLock(false);
    m_pTabs = Item<CGraphTabCtrl>(IDC_TABS);
    for (int text : kTabTexts)
        m_pTabs->addTab(QString::fromStdU16String(qx::appui::LoadTextW(unsigned(text))));
    m_Pages[kCells] = new CGraphMatrixCellPage(this);
    m_Pages[kFrame] = new CGraphMatrixFramePage(this);
    m_Pages[kInterleave] = new CGraphMatrixIntrlvPage(this);
    m_Pages[kGroups] = new CGraphMatrixGroupPage(this);
    IMatrixTabPage* order = markingOrder ? markingOrder(this) : nullptr;
    // Without a maker, or when it returns null, the components' page is used, so m_Pages has no
    // null entry and the loops over it need no check.
    m_Pages[kMarkingOrder] = order != nullptr ? order : new CMatrixOrderTab(this);
    for (std::size_t i = 0; i < m_Pages.size(); ++i) {
        QWidget* window = m_Pages[i]->GetWindow();
        // A page from the maker may arrive with another parent or as a window of its own; the new
        // parent and the plain widget flag embed it in the dialog.
        window->setParent(this);
        window->setWindowFlags(Qt::Widget);
        Place(window, window->objectName().toInt(), 9, 28, 305, 156);
        window->setVisible(i == kCells);
    }
    m_pTabs->setCurrentIndex(0);
    // Connected after the strip is filled and its first tab chosen, so that building it does not
    // run OnTabChanged.
    QObject::connect(m_pTabs, &QTabBar::currentChanged, this, [this](int index) { OnTabChanged(index); });
    m_nUnit = qx::matrixui::IsInchDisplay() ? 1 : 0;
    if (m_nUnit != 0) {
        // UpdateUnits returns early when the unit equals m_nUnit. Going back to 0 first makes it
        // see 1 against 0 and send the inch factor and label to the pages.
        m_nUnit = 0;
        UpdateUnits();
    }
}

PropDlg::~CGraphMatrixPropDlg() = default;

bool PropDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetEditorLock(false);
    return true;
}

IMatrixTabPage* PropDlg::GetPage(int index) const
{
    return index >= 0 && index < kPageCount ? m_Pages[std::size_t(index)] : nullptr;
}

void PropDlg::SetComponent(CGraphMatrixComponent* matrix)
{
    for (IMatrixTabPage* page : m_Pages)
        page->SetComponent(matrix);
}

void PropDlg::SetEditorComponent(qx::diagram::Node* component, int mode)
{
    // Null and a node that is no matrix both reach the pages as null. The matrix goes first, so a
    // page that reacts to being enabled already holds the new one.
    SetComponent(dynamic_cast<CGraphMatrixComponent*>(component));
    SetEnabled(mode == 1 && component != nullptr);
}

void PropDlg::SetEnabled(bool on)
{
    if (on == m_bEnabled)
        return;
    m_bEnabled = on;
    for (IMatrixTabPage* page : m_Pages)
        page->EnableControls(on);
}

void PropDlg::SetController(CGraphController* controller)
{
    m_pController = controller;
    for (IMatrixTabPage* page : m_Pages)
        page->SetController(controller);
}

void PropDlg::RefreshPages()
{
    for (IMatrixTabPage* page : m_Pages)
        page->ShowValues();
}

void PropDlg::UpdateUnits()
{
    const int unit = qx::matrixui::IsInchDisplay() ? 1 : 0;
    if (unit == m_nUnit)
        return;
    m_nUnit = unit;
    const float factor = unit == 1 ? 25.4f : 1.0f;
    const std::u16string label = qx::appui::LoadTextW(unit == 1 ? qx::matrixui::kTextInch : qx::matrixui::kTextMillimetre);
    for (IMatrixTabPage* page : m_Pages)
        page->SetUnits(factor, label);
}

void PropDlg::OnTabChanged(int index)
{
    if (index < 0 || index >= kPageCount || index == m_nLastTab)
        return;
    // The page left applies what was typed on it before the new one shows its values.
    IMatrixTabPage* left = m_Pages[std::size_t(m_nLastTab)];
    left->ApplyValues();
    for (int i = 0; i < kPageCount; ++i)
        if (i != index)
            m_Pages[std::size_t(i)]->GetWindow()->hide();
    IMatrixTabPage* shown = m_Pages[std::size_t(index)];
    shown->GetWindow()->show();
    // While the pages are disabled the new one is shown without reading its values again.
    if (m_bEnabled)
        shown->ShowValues();
    // Stored before the strip is set: setCurrentIndex emits currentChanged, which comes back here
    // and must find index equal to m_nLastTab to stop. Otherwise the page just shown would be
    // applied as the page left.
    m_nLastTab = index;
    if (m_pTabs->currentIndex() != index)
        m_pTabs->setCurrentIndex(index);
}

void PropDlg::OnCancel() { hide(); }

void PropDlg::keyPressEvent(QKeyEvent* event)
{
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

void PropDlg::showEvent(QShowEvent* event)
{
    CUnicodeDialog::showEvent(event);
    // The unit may have been switched while the dialog was hidden, so it is compared again at each
    // showing.
    UpdateUnits();
}

void PropDlg::mousePressEvent(QMouseEvent* event)
{
    // A click into the dialog selects the template's one matrix.
    if (m_pController != nullptr)
        m_pController->SelectOnlyMatrix();
    CUnicodeDialog::mousePressEvent(event);
}
