/*
 * Shows and edits how a bearer frame is drawn. The public members hold the values, with the line
 * width in millimetres whatever unit is displayed. DoDataExchange converts in both directions:
 * into the field when the dialog opens, and back, with a range check, when OK is pressed.
 */
#include "app/editcmds/CGraphBarcodeBearerBarDlg.h"

#include <QAbstractButton>
#include <cmath>

#include "app/screen/DeviceColours.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/ControlText.h"
#include "core/persist/NumberText.h"
#include "platform/sys/ProfileStore.h"
#include "uikit/FieldExchange.h"

namespace {

using qx::appui::DialogItem;
using qx::appui::kCheckBox;
using qx::appui::kEdit;
using qx::appui::kStatic;
using qx::appui::MakeControl;
using BearerDlg = CGraphBarcodeBearerBarDlg;

constexpr int kUnitMm = 16185;
constexpr int kUnitInch = 16186;

// Template 17623, 187 x 95 dialog units.
constexpr DialogItem kBearerItems[] = {
    {BearerDlg::IDC_TOP_BOTTOM, kCheckBox, 12, 12, 163, 10, BearerDlg::IDC_TOP_BOTTOM},
    {BearerDlg::IDC_OWN_WIDTH, kCheckBox, 12, 36, 62, 10, BearerDlg::IDC_OWN_WIDTH},
    {BearerDlg::IDC_WIDTH, kEdit, 78, 34, 50, 12, 0},
    {BearerDlg::IDC_UNIT, kStatic, 132, 36, 30, 8, kUnitMm},
    {1, MakeControl<CBackgroundButton>, 36, 70, 52, 14, 1},
    {2, MakeControl<CBackgroundButton>, 99, 70, 52, 14, 2},
};
constexpr qx::appui::DialogTemplate kBearerTemplate{BearerDlg::kTemplateId, 187, 95, kBearerItems, "MS Shell Dlg", 8};

// Rounds halves away from zero at the given decimal: 0.0787402 with 5 decimals gives 0.07874.
double RoundTo(double value, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(value * f) / f;
}

}  // namespace

CGraphBarcodeBearerBarDlg::CGraphBarcodeBearerBarDlg(QWidget* parent) : CUnicodeDialog(kBearerTemplate, parent, true)
{
    setObjectName(QString::number(kTemplateId));
}

float CGraphBarcodeBearerBarDlg::UnitScale()
{
    // The profile is read at each call, and a missing entry counts as millimetre.
    return GetAppProfile().GetProfileInt("Unit", "Unit", 0) == 1 ? 25.4f : 1.0f;
}

// The exact float comparison holds because UnitScale returns one of two constants.
int CGraphBarcodeBearerBarDlg::Decimals() const { return UnitScale() == 1.0f ? 4 : 5; }

bool CGraphBarcodeBearerBarDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    for (int id : {int(IDC_TOP_BOTTOM), int(IDC_OWN_WIDTH), 1, 2})
        SetDlgItemTextFromId(this, static_cast<unsigned>(id));
    for (int id : {1, 2})
        if (auto* button = Item<CBackgroundButton>(id))
            button->SetBackgroundColor(0xE3E3E3);
    // The width can be edited only while the frame has a thickness of its own; OnOwnWidthClicked
    // keeps this rule afterwards.
    if (QWidget* edit = GetDlgItem(IDC_WIDTH))
        edit->setEnabled(m_nOwnLineWidth != 0);
    if (QWidget* unit = GetDlgItem(IDC_UNIT))
        qx::appui::SetWindowTextW(*unit, qx::appui::LoadTextW(UnitScale() == 1.0f ? kUnitMm : kUnitInch));
    UpdateData(false);
    return true;
}

void CGraphBarcodeBearerBarDlg::DoDataExchange(qx::ui::FieldExchange& dx)
{
    CUnicodeDialog::DoDataExchange(dx);
    dx.Check(IDC_TOP_BOTTOM, m_nTopBottomOnly);
    dx.Check(IDC_OWN_WIDTH, m_nOwnLineWidth);
    const double unit = UnitScale();
    const int decimals = Decimals();
    // Also sets the start value for saving, before dx.Double replaces it with the entry.
    double shown = RoundTo(m_fLineWidth / unit, decimals);
    if (!dx.IsSaving()) {
        SetDlgItemText(IDC_WIDTH, ::StripTrailingZeros(qx::FormatFixed(shown, decimals)));
        return;
    }
    // The limits as the field shows numbers: the default 2 mm reads back as 0.07874 in,
    // a hair below 2 / 25.4, and must still pass.
    dx.Double(IDC_WIDTH, shown, RoundTo(kMinWidth / unit, decimals), RoundTo(kMaxWidth / unit, decimals), decimals);
    // A refused entry leaves m_fLineWidth as it was, but the two check boxes above have already
    // been exchanged.
    if (!dx.Failed()) {
        // Back into millimetres, within the frame's range (the field's rounding aside).
        const double mm = shown * unit;
        // The clamp repairs the loss from rounding: 0.07874 in is about 1.999996 mm and becomes 2
        // again.
        m_fLineWidth = static_cast<float>(std::fmin(std::fmax(mm, double(kMinWidth)), double(kMaxWidth)));
    }
}

void CGraphBarcodeBearerBarDlg::OnOwnWidthClicked()
{
    // The member is flipped and the box set from it, so the result does not depend on whether the
    // click has already toggled the box.
    m_nOwnLineWidth = m_nOwnLineWidth != 0 ? 0 : 1;
    if (auto* box = Item<QAbstractButton>(IDC_OWN_WIDTH))
        box->setChecked(m_nOwnLineWidth != 0);
    if (QWidget* edit = GetDlgItem(IDC_WIDTH))
        edit->setEnabled(m_nOwnLineWidth != 0);
}

bool CGraphBarcodeBearerBarDlg::OnCommand(int id)
{
    if (id == IDC_OWN_WIDTH) {
        // Handled completely here; the base class does not see this id.
        OnOwnWidthClicked();
        return true;
    }
    return CUnicodeDialog::OnCommand(id);
}

void CGraphBarcodeBearerBarDlg::OnOK()
{
    // A refused field has shown its message; the dialog stays open.
    if (UpdateData(true))
        EndDialog(1);
}
