/*
 * Shows one shift entry for editing and hands it back through the members it was loaded from. The
 * caller's setters fill those members, OnInitDialog copies them into the controls, and OnOK copies
 * the controls back before closing with IDOK. Until OnOK accepts the input the members keep the
 * caller's values, so the getters return nothing half-edited.
 */
#include "app/editcmds/fields/CGraphBarcodeShiftEnterDlg.h"

#include <QTimeEdit>

#include "app/editcmds/fields/ShiftFieldModel.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;
using ShiftEnterDlg = CGraphBarcodeShiftEnterDlg;
namespace ed = qx::editcmds;

namespace {

QWidget* MakeTimePicker(QWidget*)
{
    auto* picker = new QTimeEdit;
    // Hours and minutes show as two digits each, the same form OnInitDialog takes apart and OnOK
    // writes.
    picker->setDisplayFormat("HH:mm");
    return picker;
}

constexpr DialogItem kShiftEnterItems[] = {
    {ShiftEnterDlg::IDC_TIME_LABEL, qx::appui::kStatic, 7, 7, 50, 10, ShiftEnterDlg::IDC_TIME_LABEL},
    {ShiftEnterDlg::IDC_TIME, MakeTimePicker, 7, 18, 50, 14, 0},
    {ShiftEnterDlg::IDC_WEEKDAY_LABEL, qx::appui::kStatic, 64, 7, 100, 10, ShiftEnterDlg::IDC_WEEKDAY_LABEL},
    {ShiftEnterDlg::IDC_WEEKDAY, MakeControl<CUnicodeComboboxEx>, 64, 18, 109, 14, 0},
    {ShiftEnterDlg::IDC_CODE_LABEL, qx::appui::kStatic, 7, 38, 100, 10, ShiftEnterDlg::IDC_CODE_LABEL},
    {ShiftEnterDlg::IDC_CODE, MakeControl<CGraphEditCtrl>, 7, 49, 166, 14, 0},
    {1, MakeControl<CBackgroundButton>, 67, 70, 50, 14, 1},
    {2, MakeControl<CBackgroundButton>, 123, 70, 50, 14, 2},
};
constexpr qx::appui::DialogTemplate kShiftEnterTemplate{0, 180, 91, kShiftEnterItems, "MS Shell Dlg", 8};

}  // namespace

ShiftEnterDlg::CGraphBarcodeShiftEnterDlg(QWidget* parent) : CFieldDialogBase(kShiftEnterTemplate, parent, true) {}

ShiftEnterDlg::~CGraphBarcodeShiftEnterDlg() = default;

bool ShiftEnterDlg::OnInitDialog()
{
    CFieldDialogBase::OnInitDialog();
    SetUnicodeTitleUtf8(m_strTitle);
    ColourButtons({1, 2});
    auto* weekdays = Item<CUnicodeComboboxEx>(IDC_WEEKDAY);
    if (weekdays) {
        for (int weekday = 1; weekday <= 7; ++weekday)
            weekdays->AddTextUtf8(ed::WeekdayName(weekday));
        // findText gives -1 for a text the list lacks; max turns that into the first weekday.
        weekdays->setCurrentIndex(std::max(0, weekdays->findText(QString::fromStdString(m_strWeekday))));
        weekdays->setVisible(m_nWeekdayMode != 0);
    }
    if (QWidget* label = GetDlgItem(IDC_WEEKDAY_LABEL))
        label->setVisible(m_nWeekdayMode != 0);
    if (auto* picker = Item<QTimeEdit>(IDC_TIME)) {
        int hour = 0, minute = 0;
        // The digits are picked by position: "06:30" gives 0 * 10 + 6 = 6 hours and 3 * 10 + 0 =
        // 30 minutes. A non-empty text of another length shows 00:00; an empty one leaves the
        // picker as created.
        if (m_strTime.size() == 5) {
            hour = (m_strTime[0] - '0') * 10 + (m_strTime[1] - '0');
            minute = (m_strTime[3] - '0') * 10 + (m_strTime[4] - '0');
        }
        if (!m_strTime.empty())
            picker->setTime(QTime(hour, minute, 0));
    }
    if (auto* code = Item<CGraphEditCtrl>(IDC_CODE)) {
        code->LimitText(kCodeLimit);
        code->SetTextUtf8(m_strCode, false);
        code->setCursor(Qt::IBeamCursor);
    }
    return true;
}

void ShiftEnterDlg::OnOK()
{
    std::string code;
    if (const auto* edit = Item<CGraphEditCtrl>(IDC_CODE))
        edit->GetTextUtf8(code, false);
    // Tested before a member is written, so a refusal keeps the stored entry whole and the dialog
    // open.
    if (code.empty()) {
        Refuse(16208, IDC_CODE);
        return;
    }
    m_strCode = code;
    // Outside weekday mode the hidden list is not read, and the weekday the caller passed in
    // survives.
    if (m_nWeekdayMode)
        if (const auto* weekdays = Item<CUnicodeComboboxEx>(IDC_WEEKDAY))
            m_strWeekday = weekdays->currentText().toStdString();
    if (const auto* picker = Item<QTimeEdit>(IDC_TIME))
        m_strTime = picker->time().toString("HH:mm").toStdString();
    EndDialog(qx::ui::IDOK);
}
