/*
 * Lets the user edit a private copy of three sizes and one output flag of a barcode. OnInitDialog
 * fills the copy from the component's symbology, DoDataExchange moves it to and from the controls,
 * and OnFieldChanged puts rejected text back. Nothing here writes to the component, which has to
 * be set before the dialog opens; the getters hand out the result.
 */
#include "app/componentpages/CGraphBarcodeCCDlg.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/ControlText.h"
#include "core/persist/NumberText.h"
#include "uikit/FieldExchange.h"

namespace {

using qx::appui::DialogItem;
using qx::appui::kCheckBox;
using qx::appui::kEdit;
using qx::appui::kGroupBox;
using qx::appui::kStatic;
using qx::appui::MakeControl;
using CompositeDlg = CGraphBarcodeCCDlg;

// Template 17150, 254 x 149 dialog units.
constexpr DialogItem kCompositeItems[] = {
    {CompositeDlg::IDC_GROUP, kGroupBox, 10, 8, 234, 82, CompositeDlg::IDC_GROUP},
    {15328, kStatic, 20, 26, 110, 8, 15328},
    {CompositeDlg::IDC_SEPARATOR, kEdit, 134, 24, 44, 12, 0},
    {15329, kStatic, 184, 26, 56, 8, 15329},
    {15330, kStatic, 20, 46, 110, 8, 15330},
    {CompositeDlg::IDC_HEIGHT, kEdit, 134, 44, 44, 12, 0},
    {15331, kStatic, 184, 46, 56, 8, 15331},
    {15332, kStatic, 20, 66, 110, 8, 15332},
    {CompositeDlg::IDC_QUIET_ZONE, kEdit, 134, 64, 44, 12, 0},
    {15333, kStatic, 184, 66, 56, 8, 15333},
    {CompositeDlg::IDC_NO_LINEAR, kCheckBox, 14, 100, 228, 10, CompositeDlg::IDC_NO_LINEAR},
    {1, MakeControl<CBackgroundButton>, 66, 124, 56, 14, 1},
    {2, MakeControl<CBackgroundButton>, 132, 124, 56, 14, 2},
};
constexpr qx::appui::DialogTemplate kCompositeTemplate{CompositeDlg::kTemplateId, 254, 149, kCompositeItems, "MS Shell Dlg", 8};

}  // namespace

CGraphBarcodeCCDlg::CGraphBarcodeCCDlg(QWidget* parent) : CUnicodeDialog(kCompositeTemplate, parent, true)
{
    setObjectName(QString::number(kTemplateId));
    for (int id : {int(IDC_SEPARATOR), int(IDC_HEIGHT), int(IDC_QUIET_ZONE)})
        if (auto* edit = Item<QLineEdit>(id))
            QObject::connect(edit, &QLineEdit::textChanged, this, [this, id] { OnFieldChanged(id); });
}

// The one mapping from edit id to member, shared by loading, saving and the text check. Other ids
// give null; DoDataExchange does not test for that, so the ids it loops over must be listed here.
float* CGraphBarcodeCCDlg::Member(int id)
{
    switch (id) {
    case IDC_SEPARATOR: return &m_fSeparatorHeight;
    case IDC_HEIGHT: return &m_fCCHeight;
    case IDC_QUIET_ZONE: return &m_fQuietZone;
    default: return nullptr;
    }
}

bool CGraphBarcodeCCDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    // The ids run without a gap from the group box (15327) to the last label (15333), so a label
    // added outside that range needs its own call.
    for (unsigned id = 15327; id <= 15333; ++id)
        SetDlgItemTextFromId(this, id);
    SetDlgItemTextFromId(this, IDC_NO_LINEAR);
    for (int id : {1, 2})
        if (auto* button = Item<CBackgroundButton>(id))
            button->SetBackgroundColor(0xE3E3E3);
    const auto* set = m_pComponent != nullptr ? m_pComponent->GetSymbology() : nullptr;
    // With no component or no symbology there is nothing to edit. The dialog ends with 2, the id
    // of its second button, and the members keep their defaults.
    if (set == nullptr) {
        EndDialog(2);
        return true;
    }
    m_fSeparatorHeight = set->m_fSeparatorRowHeight;
    m_fCCHeight = set->m_fCompositeHeight;
    m_fQuietZone = set->m_fCompositeQuietZone;
    m_bOutputLinearPart = set->m_bLinearPart != 0;
    UpdateData(false);
    return true;
}

void CGraphBarcodeCCDlg::DoDataExchange(qx::ui::FieldExchange& dx)
{
    CUnicodeDialog::DoDataExchange(dx);
    for (int id : {int(IDC_SEPARATOR), int(IDC_HEIGHT), int(IDC_QUIET_ZONE)}) {
        float* member = Member(id);
        if (!dx.IsSaving()) {
            SetDlgItemText(id, qx::FormatFixed(*member, 1));
            continue;
        }
        double value = *member;
        dx.Double(id, value);
        // A field that cannot be read ends the save: its member, those after it and the flag keep
        // their old values.
        if (dx.Failed())
            return;
        *member = static_cast<float>(value);
    }
    // The box asks the opposite of the member: checked means no linear part, so true is exchanged
    // as 0 and a 0 is read back as true.
    int noLinear = m_bOutputLinearPart ? 0 : 1;
    dx.Check(IDC_NO_LINEAR, noLinear);
    m_bOutputLinearPart = noLinear == 0;
}

// Putting the text back fires textChanged again. The formatted number passes the test, so that
// nested call returns at once.
void CGraphBarcodeCCDlg::OnFieldChanged(int id)
{
    auto* edit = Item<QLineEdit>(id);
    float* member = Member(id);
    if (edit == nullptr || member == nullptr || ::IsSignedNumber(edit->text().toStdString()))
        return;
    // The value the dialog holds for the field (the one it opened with until OK).
    edit->setText(QString::fromStdString(qx::FormatFixed(*member, 1)));
}

// The box is set from the member after the flip, so the two agree even if the click has already
// toggled the box.
void CGraphBarcodeCCDlg::OnNoLinearClicked()
{
    m_bOutputLinearPart = !m_bOutputLinearPart;
    if (auto* box = Item<QAbstractButton>(IDC_NO_LINEAR))
        box->setChecked(!m_bOutputLinearPart);
}

bool CGraphBarcodeCCDlg::OnCommand(int id)
{
    if (id == IDC_NO_LINEAR) {
        OnNoLinearClicked();
        return true;
    }
    return CUnicodeDialog::OnCommand(id);
}
