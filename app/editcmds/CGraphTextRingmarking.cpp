/*
 * Runs the modal exchange between a text field's ring values and a set of edits, up-downs and
 * radio buttons. The values set before the dialog runs are written to the controls by
 * OnInitDialog, and showEvent then adds the unit texts and formats the radius for the unit. While
 * the dialog is open, OnStep and OnNumberCheck change only the texts of the edits; the members
 * keep the last accepted values and serve as the source for restoring a refused text. OnOK reads
 * the box and the radio buttons, then DoDataExchange takes over the numbers, and the dialog ends
 * only if that succeeds.
 */
#include "app/editcmds/CGraphTextRingmarking.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <functional>

#include "app/editcmds/PageControls.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/editorbase/IEditorSession.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/ControlText.h"
#include "core/persist/NumberText.h"
#include "uikit/FieldExchange.h"
#include "uikit/MessageBoxes.h"

namespace {

using RingDlg = CGraphTextRingmarking;
using qx::appui::DialogItem;
using qx::appui::kCheckBox;
using qx::appui::kEdit;
using qx::appui::kGroupBox;
using qx::appui::kRadioButton;
using qx::appui::kStatic;
using qx::appui::MakeControl;
using qx::editcmds::CSpinButton;
using qx::editcmds::MakeSpin;

constexpr int kRingMmText = 16185;
constexpr int kRingInchText = 16186;
// Number of a text, used for both angle labels. The same number is also the control id of the
// start angle's label, so a change to one must not be carried over to the other.
constexpr int kRingDegreeText = 15205;

// The numeric edit whose own number check runs before the edit's repair, so that a
// refused text comes back as the value the dialog holds rather than the edit's last text.
class RingRadiusEdit : public CNumEdit {
public:
    RingRadiusEdit()
    {
        // The base class is already constructed here, so this drops the connections it made from
        // its own textChanged to itself. Without it the repair in OnUpdate could run ahead of the
        // check.
        disconnect(this, &QLineEdit::textChanged, this, nullptr);
        connect(this, &QLineEdit::textChanged, this, [this] {
            // Restoring a text emits textChanged again, so this handler runs nested for the
            // restored text and calls OnUpdate there if the check accepts it. The outer call then
            // gets true and skips OnUpdate.
            if (!onCheck || !onCheck())
                OnUpdate();
        });
    }
    // True when it replaced the text.
    std::function<bool()> onCheck;
};

QWidget* RingMakeCheckedNumEdit(QWidget*) { return new RingRadiusEdit; }

// Template 17154, 141 x 178 dialog units.
constexpr DialogItem kRingItems[] = {
    {RingDlg::IDC_RING_ON, kCheckBox, 8, 7, 126, 10, RingDlg::IDC_RING_ON},
    {14989, kStatic, 7, 26, 55, 10, 14989},
    {RingDlg::IDC_RADIUS, RingMakeCheckedNumEdit, 64, 23, 40, 12, 0},
    {RingDlg::IDC_RADIUS_SPIN, MakeSpin, 105, 23, 10, 12, 0},
    {15207, kStatic, 118, 25, 20, 10, 15207},
    {14990, kStatic, 7, 41, 55, 10, 14990},
    {RingDlg::IDC_START, kEdit, 64, 39, 40, 12, 0},
    {RingDlg::IDC_START_SPIN, MakeSpin, 105, 39, 10, 12, 0},
    {15205, kStatic, 118, 41, 20, 10, 15205},
    {14991, kStatic, 7, 57, 55, 10, 14991},
    {RingDlg::IDC_END, kEdit, 64, 55, 40, 12, 0},
    {RingDlg::IDC_END_SPIN, MakeSpin, 105, 55, 10, 12, 0},
    {15206, kStatic, 118, 57, 20, 10, 15206},
    {15104, kGroupBox, 7, 72, 130, 30, 15104},
    {RingDlg::IDC_INSIDE, kRadioButton, 24, 84, 50, 10, RingDlg::IDC_INSIDE},
    {RingDlg::IDC_OUTSIDE, kRadioButton, 78, 84, 50, 10, RingDlg::IDC_OUTSIDE},
    {15256, kGroupBox, 7, 106, 130, 46, 15256},
    {14995, kStatic, 29, 118, 20, 10, 14995},
    {RingDlg::IDC_CENTRE_X, qx::editcmds::MakeNumEdit, 64, 115, 40, 12, 0},
    {RingDlg::IDC_CENTRE_X_SPIN, MakeSpin, 105, 115, 10, 12, 0},
    {15243, kStatic, 118, 118, 16, 10, 15243},
    {15007, kStatic, 29, 135, 20, 10, 15007},
    {RingDlg::IDC_CENTRE_Y, qx::editcmds::MakeNumEdit, 64, 132, 40, 12, 0},
    {RingDlg::IDC_CENTRE_Y_SPIN, MakeSpin, 105, 132, 10, 12, 0},
    {15244, kStatic, 118, 134, 16, 10, 15244},
    {1, MakeControl<CBackgroundButton>, 6, 161, 45, 14, 1},
    {2, MakeControl<CBackgroundButton>, 90, 161, 45, 14, 2},
};
constexpr qx::appui::DialogTemplate kRingTemplate{RingDlg::kTemplateId, 141, 178, kRingItems, "MS Shell RingDlg", 8};

// Everything but the box and the two buttons.
bool RingIsRingControl(int id) { return id != RingDlg::IDC_RING_ON && id != 1 && id != 2; }

}  // namespace

// The starting radius is 10 divided by the unit factor, so a factor of 25.4 gives about 0.39. A
// factor that is zero, negative or not a number counts as 1, which keeps the division valid.
CGraphTextRingmarking::CGraphTextRingmarking(float unitFactor, QWidget* parent)
    : CUnicodeDialog(kRingTemplate, parent, true), m_fRadius(10.0f / (unitFactor > 0 ? unitFactor : 1.0f))
{
    resize(DluX(kRingTemplate.cx), DluY(kRingTemplate.cy));
}

// Without an editor session the code is 0, which showEvent treats as millimetres.
int CGraphTextRingmarking::UnitCode() const
{
    const IEditorSession* session = qx::editor::GetEditorSession();
    return session != nullptr ? session->GetUnitSettings().m_iUnit : 0;
}

bool CGraphTextRingmarking::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    for (int id : {IDC_INSIDE, IDC_OUTSIDE, IDC_RING_ON, 2, 14989, 14990, 14991, 15104, 15256, 14995, 15007})
        SetDlgItemTextFromId(this, static_cast<unsigned>(id));
    if (auto* spin = Item<CSpinButton>(IDC_RADIUS_SPIN)) {
        // The cast cuts the lower limit 0.0001 to 0, so the up-down runs from 0 to 2250. The exact
        // limit is kept by the clamps in OnStep and DoDataExchange.
        spin->SetRange(static_cast<int>(m_fMinRadius), static_cast<int>(m_fMaxRadius));
        spin->onDelta = [this](int delta) { return OnStep(IDC_RADIUS_SPIN, delta); };
    }
    for (int id : {IDC_CENTRE_X_SPIN, IDC_CENTRE_Y_SPIN}) {
        if (auto* spin = Item<CSpinButton>(id)) {
            spin->SetRange(static_cast<int>(m_fMinCoordinate), static_cast<int>(m_fMaxCoordinate));
            spin->onDelta = [this, id](int delta) { return OnStep(id, delta); };
        }
    }
    const struct {
        int spin, edit, angle;
    } angles[] = {{IDC_START_SPIN, IDC_START, m_nStartAngle}, {IDC_END_SPIN, IDC_END, m_nEndAngle}};
    for (const auto& a : angles) {
        auto* spin = Item<CSpinButton>(a.spin);
        auto* edit = Item<QLineEdit>(a.edit);
        if (spin == nullptr || edit == nullptr)
            continue;
        spin->SetIntBuddy(edit);
        spin->SetRange(0, 360);
        spin->SetPos(a.angle);
        QObject::connect(edit, &QLineEdit::textChanged, this, [this, id = a.edit] { OnNumberCheck(id); });
    }
    if (auto* radius = Item<RingRadiusEdit>(IDC_RADIUS)) {
        radius->SetNoNegative(true);
        // OnNumberCheck returns nothing, so the text before and after it is compared to learn
        // whether it put the old value back.
        radius->onCheck = [this, radius] {
            const std::string before = radius->text().toStdString();
            OnNumberCheck(IDC_RADIUS);
            return radius->text().toStdString() != before;
        };
    }
    // The centre edits get no OnNumberCheck, because their range goes down to -2250 and that check
    // accepts unsigned numbers only.
    for (int id : {IDC_RADIUS, IDC_CENTRE_X, IDC_CENTRE_Y}) {
        if (auto* edit = Item<CNumEdit>(id)) {
            edit->setMaxLength(9);
            edit->SetDecimals(5);
            edit->SetAllowEmpty(true);
        }
    }
    for (int id : {1, 2})
        if (auto* button = Item<CBackgroundButton>(id))
            button->SetBackgroundColor(0xE3E3E3);
    // Type 0 is inside and any other value counts as outside, so one of the two buttons is set
    // whatever the caller passed.
    if (auto* outside = Item<QAbstractButton>(IDC_OUTSIDE))
        outside->setChecked(m_nRingType != 0);
    if (auto* inside = Item<QAbstractButton>(IDC_INSIDE))
        inside->setChecked(m_nRingType == 0);
    // m_bRingGiven is the state handed in; m_bRingOn is the result and stays 0 until OnOK, so the
    // radius and angle getters answer -1 before then.
    if (auto* box = Item<QAbstractButton>(IDC_RING_ON))
        box->setChecked(m_bRingGiven != 0);
    EnableRingControls(m_bRingGiven != 0);
    UpdateData(false);
    return true;
}

void CGraphTextRingmarking::showEvent(QShowEvent* event)
{
    CUnicodeDialog::showEvent(event);
    const int unit = UnitCode();
    std::u16string text;
    // For a unit code other than 0 and 1 the text stays empty and the length labels are blank.
    if (unit == 0 || unit == 1)
        text = qx::appui::LoadTextW(unit == 1 ? kRingInchText : kRingMmText);
    for (int id : {15207, 15243, 15244})
        if (QWidget* label = GetDlgItem(id))
            qx::appui::SetWindowTextW(*label, text);
    for (int id : {15205, 15206})
        if (QWidget* label = GetDlgItem(id))
            qx::appui::SetWindowTextW(*label, qx::appui::LoadTextW(kRingDegreeText));
    if (auto* radius = Item<CNumEdit>(IDC_RADIUS)) {
        radius->SetDecimals(unit == 1 ? 5 : 4);
        // Written again after SetDecimals, from the member and not from the edit, so that the
        // shown radius follows the decimals of the current unit.
        radius->SetText(qx::FormatFixed(std::clamp(m_fRadius, m_fMinRadius, m_fMaxRadius), 5));
    }
}

void CGraphTextRingmarking::EnableRingControls(bool on)
{
    // Controls are found by their object name, which holds the control id as a number. Only direct
    // children are visited, and a child without a numeric name is left alone.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        bool ok = false;
        const int id = child->objectName().toInt(&ok);
        if (ok && RingIsRingControl(id))
            child->setEnabled(on);
    }
}

// Serves both directions. Angles outside 0 to 360 make the exchange fail before any length is
// touched, whereas a length out of range is pulled to its limit without failing: a radius of 5000
// becomes 2250, and 0 becomes 0.0001.
void CGraphTextRingmarking::DoDataExchange(qx::ui::FieldExchange& dx)
{
    dx.Int(IDC_START, m_nStartAngle, 0, 360);
    dx.Int(IDC_END, m_nEndAngle, 0, 360);
    if (dx.Failed())
        return;
    const struct {
        int edit, spin;
        float* value;
        float lower, upper;
    } lengths[] = {
        {IDC_RADIUS, IDC_RADIUS_SPIN, &m_fRadius, m_fMinRadius, m_fMaxRadius},
        {IDC_CENTRE_X, IDC_CENTRE_X_SPIN, &m_fCentreX, m_fMinCoordinate, m_fMaxCoordinate},
        {IDC_CENTRE_Y, IDC_CENTRE_Y_SPIN, &m_fCentreY, m_fMinCoordinate, m_fMaxCoordinate},
    };
    for (const auto& l : lengths) {
        auto* edit = Item<CNumEdit>(l.edit);
        if (dx.IsSaving() && edit != nullptr) {
            // A field that reads as no number keeps the value it had.
            float value = *l.value;
            bool ok = false;
            edit->GetValue(value, ok);
            // The edits may be left empty, so an empty text is tested separately from the
            // conversion result and also keeps the old value.
            if (ok && std::isfinite(value) && !edit->text().trimmed().isEmpty())
                *l.value = value;
        }
        *l.value = std::clamp(*l.value, l.lower, l.upper);
        // The up-down holds whole numbers, so 12.7 sets it to 12; the fraction lives in the member
        // and the edit.
        if (auto* spin = Item<CSpinButton>(l.spin))
            spin->SetPos(static_cast<int>(*l.value));
        if (!dx.IsSaving() && edit != nullptr)
            edit->SetText(qx::FormatFixed(*l.value, 5));
    }
}

// Steps from the number in the edit, not from the up-down's position, so fractions survive. In
// millimetres 12.5 goes to 11.5 on a down click, and a radius of 0.5 goes to -0.5 and is clamped
// to 0.0001. The member is not changed; the new text is read on OK. Returns 0 when the step was
// made and 1 when it was refused.
int CGraphTextRingmarking::OnStep(int spinId, int delta)
{
    const bool radius = spinId == IDC_RADIUS_SPIN;
    const int editId = radius ? IDC_RADIUS : spinId == IDC_CENTRE_X_SPIN ? IDC_CENTRE_X : IDC_CENTRE_Y;
    auto* edit = Item<CNumEdit>(editId);
    if (edit == nullptr || edit->text().trimmed().isEmpty())
        return 1;
    float value = 0;
    bool ok = false;
    edit->GetValue(value, ok);
    if (!ok || !std::isfinite(value))
        return 1;  // the step is refused
    const float step = UnitCode() == 1 ? 0.1f : 1.0f;
    // Only the sign of delta counts, so a larger delta still moves one step.
    value += delta > 0 ? step : delta < 0 ? -step : 0.0f;
    value = radius ? std::clamp(value, m_fMinRadius, m_fMaxRadius) : std::clamp(value, m_fMinCoordinate, m_fMaxCoordinate);
    edit->SetText(qx::FormatFixed(value, 5));
    return 0;
}

void CGraphTextRingmarking::OnNumberCheck(int editId)
{
    auto* edit = Item<QLineEdit>(editId);
    if (edit == nullptr || IsUnsignedNumber(edit->text().toStdU16String()))
        return;
    // The value last taken into the dialog comes back. The angles are whole degrees and
    // come back as such, so that the field still passes the check on OK.
    std::string text;
    if (editId == IDC_RADIUS)
        text = qx::FormatFixed(m_fRadius, 1);
    else
        text = qx::FormatInt(editId == IDC_START ? m_nStartAngle : m_nEndAngle);
    // This emits textChanged and so calls the check again; the recursion ends there as soon as the
    // restored text passes.
    edit->setText(QString::fromStdString(text));
}

void CGraphTextRingmarking::OnRingClicked()
{
    if (auto* box = Item<QAbstractButton>(IDC_RING_ON))
        EnableRingControls(box->isChecked());
}

bool CGraphTextRingmarking::OnCommand(int id)
{
    if (id == IDC_RING_ON) {
        OnRingClicked();
        return true;
    }
    return CUnicodeDialog::OnCommand(id);
}

// The box and the ring type are stored before the numbers are checked. If the check fails the
// dialog stays open and the next OK stores them again. The exchange also runs with ring marking
// off, so the angles must be valid even then.
void CGraphTextRingmarking::OnOK()
{
    auto* box = Item<QAbstractButton>(IDC_RING_ON);
    m_bRingOn = box != nullptr && box->isChecked() ? 1 : 0;
    auto* inside = Item<QAbstractButton>(IDC_INSIDE);
    m_nRingType = inside != nullptr && inside->isChecked() ? 0 : 1;
    if (UpdateData(true))
        EndDialog(qx::ui::IDOK);
}
