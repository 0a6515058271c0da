/*
 * Lets the user pick a matrix's marking order and keeps the controls, the preview picture and the
 * stored value in step. A click ends in OnStartCell, OnDirection or OnMode, which change one
 * member, redraw, and call Apply. Apply runs DoDataExchange twice: saving joins the three members
 * into one value and sends it as a command, loading splits the component's value back into members
 * and controls. SetComponent and SetController have to be called before a choice can reach the
 * matrix; until then clicks change only what is shown.
 */
#include "app/componentpages/CGraphMatrixMarkingOrderPage.h"

#include <QAbstractButton>
#include <initializer_list>

#include "app/componentpages/CGraphPropertyContainer.h"
#include "app/editcmds/IPropertyPage.h"
#include "app/editcmds/PageControls.h"
#include "app/editor/CGraphController.h"
#include "app/editor/EditCommands.h"
#include "app/editor/IEditorWindows.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrix/CGraphMatrixProperties.h"
#include "uikit/FieldExchange.h"

namespace {

using qx::appui::DialogItem;
using qx::appui::kGroupBox;
using qx::appui::kRadioButton;
using qx::appui::kStatic;
using namespace qx::editcmds;
using OrderP = CGraphMatrixMarkingOrderPage;

// Template 17624: a child of 211 x 97 dialog units.
constexpr DialogItem kOrderItems[] = {
    {OrderP::IDC_START_GROUP, kGroupBox, 4, 2, 72, 90, OrderP::IDC_START_GROUP},
    {OrderP::IDC_TOP_LEFT, MakePictureButton, 10, 16, 14, 14, 0},
    {15413, kStatic, 28, 20, 24, 8, 15413},
    {OrderP::IDC_TOP_RIGHT, MakePictureButton, 56, 16, 14, 14, 0},
    {15414, kStatic, 12, 44, 12, 8, 15414},
    {15415, kStatic, 58, 44, 12, 8, 15415},
    {OrderP::IDC_BOTTOM_LEFT, MakePictureButton, 10, 68, 14, 14, 0},
    {15416, kStatic, 28, 72, 24, 8, 15416},
    {OrderP::IDC_BOTTOM_RIGHT, MakePictureButton, 56, 68, 14, 14, 0},
    {OrderP::IDC_ORDER_GROUP, kGroupBox, 80, 2, 129, 54, OrderP::IDC_ORDER_GROUP},
    {OrderP::IDC_ROWS, kRadioButton, 84, 14, 72, 10, OrderP::IDC_ROWS},
    {OrderP::IDC_COLUMNS, kRadioButton, 84, 26, 72, 10, OrderP::IDC_COLUMNS},
    {OrderP::IDC_JUMP, kRadioButton, 157, 14, 51, 10, OrderP::IDC_JUMP},
    {OrderP::IDC_MEANDER, kRadioButton, 157, 26, 51, 10, OrderP::IDC_MEANDER},
    {OrderP::IDC_PICTURE, MakePictureButton, 114, 58, 60, 38, 0},
};
constexpr qx::appui::DialogTemplate kOrderTemplate{0, 211, 97, kOrderItems, "MS Shell Dlg", 8};

// Paired by index with the corners array in the constructor: entry 1, value 32, belongs to
// IDC_TOP_RIGHT. Reordering one list means reordering the other.
constexpr int kCorners[] = {16, 32, 64, 128};

}  // namespace

CGraphMatrixMarkingOrderPage::CGraphMatrixMarkingOrderPage(QWidget* parent) : CUnicodeDialog(kOrderTemplate, parent, true)
{
    // A dialog is a top-level window by default; this flag makes it an embedded child of its
    // parent.
    setWindowFlags(Qt::Widget);
    setAutoFillBackground(true);
    setObjectName(QString::number(kTemplateId));
    resize(DluX(211), DluY(97));
    SetEditorLock(false);
    // The two pairs exclude each other by hand, as the template's two groups did.
    for (int id : {IDC_ROWS, IDC_COLUMNS, IDC_JUMP, IDC_MEANDER})
        if (auto* button = Item<QAbstractButton>(id))
            button->setAutoExclusive(false);
    const int corners[] = {IDC_TOP_LEFT, IDC_TOP_RIGHT, IDC_BOTTOM_LEFT, IDC_BOTTOM_RIGHT};
    // The corners are picture buttons wired through onClicked, so OnCommand handles only the four
    // radio buttons.
    for (int i = 0; i < 4; ++i)
        if (auto* corner = Item<CPictureButton>(corners[i]))
            corner->onClicked = [this, start = kCorners[i]] { OnStartCell(start); };
    for (int id : corners)
        SetBitmap(GetDlgItem(id), kCornerNormal);
    // Matches the initial m_nSelectedCorner. The handlers reset only the corner named by that
    // member, so bitmap and member must agree from the start.
    SetBitmap(GetDlgItem(IDC_TOP_LEFT), kCornerChosen);
    ShowChoices();
    ShowPicture();
}

bool CGraphMatrixMarkingOrderPage::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetEditorLock(false);
    UpdateData(false);
    return true;
}

// Values outside the known ones fall to a default: an unknown start cell counts as top left. For
// example direction 1, mode 4, start 32 gives 17596, and direction 2, mode 8, start 16 gives
// 17589.
int CGraphMatrixMarkingOrderPage::OrderPicture(int direction, int mode, int startCell)
{
    const bool columns = direction == 1;
    const bool jump = mode == 4;
    switch (startCell) {
    case 32: return columns ? (jump ? 17596 : 17599) : (jump ? 17602 : 17603);
    case 64: return columns ? (jump ? 17594 : 17597) : (jump ? 17600 : 17604);
    case 128: return columns ? (jump ? 17595 : 17598) : (jump ? 17601 : 17605);
    default: return columns ? (jump ? 17586 : 17587) : (jump ? 17588 : 17589);
    }
}

int CGraphMatrixMarkingOrderPage::GetShownPicture() const { return GetBitmap(GetDlgItem(IDC_PICTURE)); }

void CGraphMatrixMarkingOrderPage::ShowPicture()
{
    SetBitmap(GetDlgItem(IDC_PICTURE), OrderPicture(m_nDirection, m_nMode, m_nStartCell));
}

// Sets all four buttons each time. With auto-exclusion off, clicking a checked radio button
// unchecks it, so the handlers call this even when the choice has not changed.
void CGraphMatrixMarkingOrderPage::ShowChoices()
{
    auto check = [this](int id, bool on) {
        if (auto* button = Item<QAbstractButton>(id))
            button->setChecked(on);
    };
    check(IDC_ROWS, m_nDirection != 1);
    check(IDC_COLUMNS, m_nDirection == 1);
    check(IDC_JUMP, m_nMode == 4);
    check(IDC_MEANDER, m_nMode != 4);
}

int CGraphMatrixMarkingOrderPage::CornerControl(int startCell) const
{
    switch (startCell) {
    case 32: return IDC_TOP_RIGHT;
    case 64: return IDC_BOTTOM_LEFT;
    case 128: return IDC_BOTTOM_RIGHT;
    default: return IDC_TOP_LEFT;
    }
}

// With a null component the load step finds no settings and leaves the last order on display.
void CGraphMatrixMarkingOrderPage::SetComponent(CGraphMatrixComponent* component)
{
    m_pComponent = component;
    UpdateData(false);
}

void CGraphMatrixMarkingOrderPage::EnableControls(bool enable)
{
    // The bare numbers 15413 to 15416 are the static labels next to the corner buttons.
    for (int id : std::initializer_list<int>{IDC_START_GROUP, IDC_ORDER_GROUP, IDC_ROWS, IDC_COLUMNS, IDC_JUMP, IDC_MEANDER, IDC_TOP_LEFT,
                   IDC_TOP_RIGHT, IDC_BOTTOM_LEFT, IDC_BOTTOM_RIGHT, 15413, 15414, 15415, 15416})
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(enable);
}

void CGraphMatrixMarkingOrderPage::DoDataExchange(qx::ui::FieldExchange& dx)
{
    const CGraphMatrixProperties* settings = m_pComponent != nullptr ? m_pComponent->GetMatrixProperties() : nullptr;
    if (!dx.IsSaving()) {
        if (settings != nullptr) {
            m_nValue = static_cast<int>(settings->nMarkingOrder);
            // The lower bit of each pair wins and its absence selects the other choice. Value 37
            // (32 + 4 + 1) loads as columns, jump, top right; a value of 0 loads as rows, meander,
            // bottom right.
            m_nDirection = (m_nValue & 1) != 0 ? 1 : 2;
            m_nMode = (m_nValue & 4) != 0 ? 4 : 8;
            m_nStartCell = (m_nValue & 16) != 0 ? 16 : (m_nValue & 32) != 0 ? 32 : (m_nValue & 64) != 0 ? 64 : 128;
            ShowChoices();
            // The old corner must be reset before m_nSelectedCorner is overwritten, or two corners
            // would look chosen.
            SetBitmap(GetDlgItem(m_nSelectedCorner), kCornerNormal);
            m_nSelectedCorner = CornerControl(m_nStartCell);
            SetBitmap(GetDlgItem(m_nSelectedCorner), kCornerChosen);
            ShowPicture();
        }
        return;
    }
    if (settings == nullptr || m_pController == nullptr)
        return;
    // The three members hold separate bits, so OR joins them without loss: 4 | 2 | 16 is 22.
    const int value = m_nMode | m_nDirection | m_nStartCell;
    // Clicking the choice already stored creates no command, so the undo history gets no empty
    // step.
    if (value == m_nValue)
        return;
    // The command takes a float; the largest value here, 128 + 8 + 2 = 138, is represented
    // exactly.
    m_pController->Commands().CreateMatrixCommand({m_pComponent}, static_cast<float>(value), kMarkingOrderKind);
    // The matrix page of the property bar shows the new order.
    if (IEditorWindows* windows = m_pController->GetPanel())
        if (windows->GetActivePage() == CGraphPropertyContainer::kMatrix)
            windows->RefreshActivePage();
}

void CGraphMatrixMarkingOrderPage::OnStartCell(int corner)
{
    SetBitmap(GetDlgItem(m_nSelectedCorner), kCornerNormal);
    m_nSelectedCorner = CornerControl(corner);
    SetBitmap(GetDlgItem(m_nSelectedCorner), kCornerChosen);
    m_nStartCell = corner;
    ShowPicture();
    Apply();
}

void CGraphMatrixMarkingOrderPage::OnDirection(int direction)
{
    m_nDirection = direction == 1 ? 1 : 2;
    ShowChoices();
    ShowPicture();
    Apply();
}

void CGraphMatrixMarkingOrderPage::OnMode(int mode)
{
    m_nMode = mode == 4 ? 4 : 8;
    ShowChoices();
    ShowPicture();
    Apply();
}

// Saving leaves m_nValue untouched. The reload brings it up to date from the component, so the
// next comparison in DoDataExchange is made against what the matrix really holds.
void CGraphMatrixMarkingOrderPage::Apply()
{
    UpdateData(true);
    // Without a controller nothing was sent: the choice stays shown.
    if (m_pController != nullptr)
        UpdateData(false);
}

bool CGraphMatrixMarkingOrderPage::OnCommand(int id)
{
    switch (id) {
    case IDC_ROWS: OnDirection(2); return true;
    case IDC_COLUMNS: OnDirection(1); return true;
    case IDC_JUMP: OnMode(4); return true;
    case IDC_MEANDER: OnMode(8); return true;
    default: return CUnicodeDialog::OnCommand(id);
    }
}
