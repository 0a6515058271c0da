/*
 * Edits a table of shift codes by time and, in weekday mode, by day. The working state is m_Rows
 * with m_nWeekdayMode; the list control only mirrors it and is refilled after each change. Add and
 * Edit collect a row in a sub-dialog through EnterRow and store it through PutRow, which settles
 * clashes and sorts. The CShift in m_pField is read once on opening and replaced by a new one on
 * OK, before the barcode content check.
 */
#include "app/editcmds/fields/CGraphBarcodeShiftDlg.h"

#include <QCheckBox>
#include <QHeaderView>

#include "app/components/CGraphBarcodeProperties.h"
#include "app/editcmds/fields/CGraphBarcodeShiftEnterDlg.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CUnicodeListCtrl.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/graphics/fields/CShift.h"
#include "core/persist/Guid.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;
using ShiftDlg = CGraphBarcodeShiftDlg;
namespace ed = qx::editcmds;

namespace {

constexpr DialogItem kShiftItems[] = {
    {ShiftDlg::IDC_LIST_LABEL, qx::appui::kStatic, 7, 7, 120, 10, ShiftDlg::IDC_LIST_LABEL},
    {ShiftDlg::IDC_LIST, MakeControl<CUnicodeListCtrl>, 7, 19, 170, 112, 0},
    {ShiftDlg::IDC_ADD, MakeControl<CBackgroundButton>, 183, 19, 57, 14, ShiftDlg::IDC_ADD},
    {ShiftDlg::IDC_EDIT, MakeControl<CBackgroundButton>, 183, 37, 57, 14, ShiftDlg::IDC_EDIT},
    {ShiftDlg::IDC_DELETE, MakeControl<CBackgroundButton>, 183, 55, 57, 14, ShiftDlg::IDC_DELETE},
    {ShiftDlg::IDC_WEEKDAYS, qx::appui::kCheckBox, 7, 137, 110, 10, ShiftDlg::IDC_WEEKDAYS},
    {1, MakeControl<CBackgroundButton>, 127, 153, 55, 14, 1},
    {2, MakeControl<CBackgroundButton>, 185, 153, 55, 14, 2},
};
constexpr qx::appui::DialogTemplate kShiftTemplate{ShiftDlg::kTemplateId, 247, 174, kShiftItems, "MS Shell Dlg", 8};

}  // namespace

ShiftDlg::CGraphBarcodeShiftDlg(QWidget* parent) : CFieldDialogBase(kShiftTemplate, parent, true) {}

ShiftDlg::~CGraphBarcodeShiftDlg() = default;

void ShiftDlg::SetShiftField(const PDynamic* field)
{
    // After this m_pField is either a copy of a CShift or null; a null makes OnInitDialog start
    // with the default row.
    m_pField.reset();
    if (!field)
        return;
    std::unique_ptr<PDynamic> copy = field->Clone(false);
    if (auto* shift = dynamic_cast<CShift*>(copy.get())) {
        // Released only once the cast has succeeded, so a clone of another class is still deleted
        // by copy.
        copy.release();
        m_pField.reset(shift);
    }
}

std::unique_ptr<PDynamic> ShiftDlg::GetShiftField() const
{
    return m_pField ? m_pField->Clone(false) : nullptr;
}

bool ShiftDlg::OnInitDialog()
{
    CFieldDialogBase::OnInitDialog();
    ColourButtons({1, 2, IDC_ADD, IDC_DELETE, IDC_EDIT});
    // Without a field the dialog starts in plain mode. It is set before SetColumns and FillList,
    // which both depend on it.
    m_nWeekdayMode = m_pField && m_pField->GetWeekdayMode() ? 1 : 0;
    if (auto* list = Item<CUnicodeListCtrl>(IDC_LIST)) {
        list->SetShowSelAlways(true);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->horizontalHeader()->setSectionsClickable(false);
        list->setCursor(Qt::ArrowCursor);
        // The clicked cell is ignored: OnEditEntry works on the selected row, just as the Edit
        // button does.
        connect(list, &QTableWidget::cellDoubleClicked, this, [this](int, int) { OnEditEntry(); });
    }
    if (auto* weekdays = Item<QCheckBox>(IDC_WEEKDAYS)) {
        weekdays->setChecked(m_nWeekdayMode != 0);
        // Uses clicked, which setChecked does not emit, so only the user triggers OnWeekdayMode.
        // Running it during setup would turn the loaded weekdays into Mondays.
        connect(weekdays, &QCheckBox::clicked, this, [this] { OnWeekdayMode(); });
    }
    // A new field begins with one row, code A from 00:00, so the table is not empty.
    if (m_pField)
        m_Rows = ed::ReadShiftRows(*m_pField);
    else
        m_Rows = {{0, "00:00", "A"}};
    // Columns first: SetColumns also deletes the items, so a list filled before it would be lost.
    SetColumns();
    FillList();
    return true;
}

bool ShiftDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_ADD: OnAddEntry(); return true;
    case IDC_DELETE: OnDeleteEntry(); return true;
    case IDC_EDIT: OnEditEntry(); return true;
    default: return CFieldDialogBase::OnCommand(id);
    }
}

void ShiftDlg::SetColumns()
{
    auto* list = Item<CUnicodeListCtrl>(IDC_LIST);
    if (!list)
        return;
    list->DeleteAllItems();
    list->setColumnCount(0);
    // The viewport may have no width yet, in which case the width of the whole control is used.
    const int width = list->viewport()->width() > 0 ? list->viewport()->width() : list->width();
    const auto column = [&](int index, int textId, int cx) {
        qx::appui::LvColumnW record;
        record.mask = qx::appui::LVCF_TEXT | qx::appui::LVCF_WIDTH | qx::appui::LVCF_FMT;
        record.fmt = qx::appui::LVCFMT_LEFT;
        record.cx = cx;
        record.text = qx::appui::LoadTextW(textId);
        list->InsertColumnW(index, record);
    };
    // The code column takes what the fixed ones leave: with a width of 300 that is 170 beside
    // weekday and time (90 + 40), or 260 beside the time alone.
    if (m_nWeekdayMode) {
        column(0, 16018, 90);
        column(1, 16016, 40);
        column(2, 16017, width - 130);
    } else {
        column(0, 16016, 40);
        column(1, 16017, width - 40);
    }
}

void ShiftDlg::SortRows()
{
    ed::SortShiftRows(m_Rows, m_nWeekdayMode != 0);
}

void ShiftDlg::FillList(int select)
{
    auto* list = Item<CUnicodeListCtrl>(IDC_LIST);
    if (!list)
        return;
    list->DeleteAllItems();
    // List row i shows m_Rows[i]. SelectedRow, edit and delete rely on this, so m_Rows must not be
    // reordered without a refill.
    for (std::size_t i = 0; i < m_Rows.size(); ++i) {
        const ed::ShiftRow& row = m_Rows[i];
        const int at = static_cast<int>(i);
        if (m_nWeekdayMode) {
            list->InsertItemUtf8(at, ed::WeekdayName(row.weekday));
            list->SetItemTextUtf8(at, 1, row.time);
            list->SetItemTextUtf8(at, 2, row.code);
        } else {
            list->InsertItemUtf8(at, row.time);
            list->SetItemTextUtf8(at, 1, row.code);
        }
        list->SetItemData(at, at);
    }
    // A negative or too large index selects nothing.
    if (select >= 0 && select < list->GetItemCount())
        list->selectRow(select);
}

// Returns -1 when there is no list or no selection; callers must test it before indexing m_Rows.
int ShiftDlg::SelectedRow() const
{
    const auto* list = Item<CUnicodeListCtrl>(IDC_LIST);
    if (!list)
        return -1;
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

bool ShiftDlg::EnterRow(int titleId, ed::ShiftRow& row)
{
    CGraphBarcodeShiftEnterDlg enter(this);
    enter.SetWeekdayMode(m_nWeekdayMode != 0);
    enter.SetTitle(qx::appui::LoadText(titleId));
    // An empty time marks a new row, for which the sub-dialog keeps its own initial values.
    if (!row.time.empty()) {
        enter.SetTimeText(row.time);
        enter.SetWeekdayText(ed::WeekdayName(row.weekday));
        enter.SetCode(row.code);
    }
    // On cancel the caller's row stays untouched, as it is written only below.
    if (enter.DoModal() != qx::ui::IDOK)
        return false;
    row.time = enter.GetTimeText();
    row.code = enter.GetCode();
    // Outside weekday mode the day is 0, the same value OnWeekdayMode gives the rows when it is
    // switched off.
    row.weekday = m_nWeekdayMode ? ed::WeekdayOfName(enter.GetWeekdayText()) : 0;
    return true;
}

bool ShiftDlg::PutRow(const ed::ShiftRow& row, int replaced)
{
    // replaced is the index of the row being edited, or -1 for a new one. The result must differ
    // from replaced, because the loop below would otherwise erase at the same index twice.
    const int clash = ed::FindShiftClash(m_Rows, row, m_nWeekdayMode != 0, replaced);
    // Without a Yes nothing is changed: the clashing row stays and the entered one is dropped.
    if (clash >= 0 && UniMessageBoxId(16027, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) != qx::ui::IDYES)
        return false;
    // Remove the higher index first so that the other stays where it is.
    for (const int index : {std::max(clash, replaced), std::min(clash, replaced)})
        if (index >= 0)
            m_Rows.erase(m_Rows.begin() + index);
    m_Rows.push_back(row);
    SortRows();
    // Sorting may have moved the new row, so it is searched for again to select it in the refilled
    // list.
    FillList(static_cast<int>(std::find(m_Rows.begin(), m_Rows.end(), row) - m_Rows.begin()));
    return true;
}

void ShiftDlg::OnAddEntry()
{
    ed::ShiftRow row;
    if (EnterRow(16052, row))
        PutRow(row, -1);
}

void ShiftDlg::OnEditEntry()
{
    const int selected = SelectedRow();
    if (selected < 0 || selected >= static_cast<int>(m_Rows.size())) {
        UniMessageBoxId(16026, qx::ui::MB_OK);
        return;
    }
    // A copy, so that cancelling the sub-dialog or declining the replacement leaves the table as
    // it is.
    ed::ShiftRow row = m_Rows[static_cast<std::size_t>(selected)];
    if (EnterRow(16053, row))
        PutRow(row, selected);
}

void ShiftDlg::OnDeleteEntry()
{
    const int selected = SelectedRow();
    if (selected < 0 || selected >= static_cast<int>(m_Rows.size())) {
        UniMessageBoxId(16026, qx::ui::MB_OK);
        return;
    }
    // The last remaining row cannot be deleted, so the table keeps at least one entry.
    if (m_Rows.size() <= 1) {
        UniMessageBoxId(16028, qx::ui::MB_OK);
        return;
    }
    m_Rows.erase(m_Rows.begin() + selected);
    FillList();
}

void ShiftDlg::OnWeekdayMode()
{
    const auto* weekdays = Item<QCheckBox>(IDC_WEEKDAYS);
    // Must be set before the steps below, which sort, lay out and fill by the mode. Switching off
    // and on again does not bring the earlier weekdays back, since the rows are overwritten.
    m_nWeekdayMode = weekdays && weekdays->isChecked() ? 1 : 0;
    // On: every row becomes a Monday row. Off: every row stays with its time and code.
    for (ed::ShiftRow& row : m_Rows)
        row.weekday = m_nWeekdayMode ? 1 : 0;
    SortRows();
    SetColumns();
    FillList();
}

void ShiftDlg::BuildShift()
{
    // Copied into a string before m_pField is replaced at the end. An edited field keeps its id,
    // and a new one is made only when there is none.
    const std::string uuid = m_pField && m_pField->GetUuid() ? m_pField->GetUuid() : NewGuidId();
    auto shift = std::make_unique<CShift>(ed::BuildShiftTable(m_Rows, m_nWeekdayMode != 0));
    shift->SetType('C');
    // The value is the code of the last row in sort order, or empty without rows.
    shift->SetValue(m_Rows.empty() ? "" : m_Rows.back().code.c_str());
    shift->SetWeekdayMode(m_nWeekdayMode != 0);
    shift->SetUuid(uuid.c_str());
    m_pField = std::move(shift);
}

void ShiftDlg::OnOK()
{
    // Builds first, because the check below reads the codes from the finished table. If the check
    // refuses, the dialog stays open with m_pField already replaced, and the next OK builds it
    // again from m_Rows.
    BuildShift();
    std::string codes;
    const std::vector<CShiftCode>& table = m_pField->GetShiftCodes();
    // Starts at 1, so entry 0 is not part of the checked text. The other codes are joined and
    // checked in one go: A, B and C as "ABC".
    for (std::size_t i = 1; i < table.size(); ++i)
        codes += table[i].GetText();
    const std::u16string text = QString::fromStdString(codes).toStdU16String();
    // Without a barcode there is nothing to check against, and the dialog closes directly.
    if (GetBarcode() && !CheckBarcodeContent(text, GetBarcode()->m_bLinearPart != 0, false, IDC_LIST, true))
        return;
    EndDialog(qx::ui::IDOK);
}
