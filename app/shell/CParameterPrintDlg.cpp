/*
 * Fills a level list from texts stored beforehand, lets three radio buttons decide whether that
 * list can be used, and turns the choice into number texts. One vector, m_Levels, serves both
 * directions: OnInitDialog reads the names from it and OnOK overwrites it with the result, so the
 * names have to be set again before a second run. Row order carries the meaning, since a level's
 * number is its row index plus one.
 */
#include "app/shell/CParameterPrintDlg.h"

#include <QAbstractButton>

#include "app/ui/controls/CUniListBox.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;
using PrintDlg = CParameterPrintDlg;

namespace {

QWidget* MakeLevelList(QWidget*)
{
    auto* list = new CUniListBox;
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

// 257 × 119 dialog units; every text is the catalogue's of the control's id. The list is
// taller than the old one so that three levels of its double-height rows show whole.
constexpr DialogItem kPrintItems[] = {
    {PrintDlg::IDC_GROUP, qx::appui::kGroupBox, 7, 7, 180, 108, PrintDlg::IDC_GROUP},
    {PrintDlg::IDC_ALL, qx::appui::kRadioButton, 16, 19, 160, 10, PrintDlg::IDC_ALL},
    {PrintDlg::IDC_CURRENT, qx::appui::kRadioButton, 16, 31, 160, 10, PrintDlg::IDC_CURRENT},
    {PrintDlg::IDC_CHOSEN, qx::appui::kRadioButton, 16, 43, 160, 10, PrintDlg::IDC_CHOSEN},
    {PrintDlg::IDC_LEVELS, MakeLevelList, 28, 55, 150, 57, 0},
    {PrintDlg::IDC_PRINT, qx::appui::kPushButton, 200, 7, 50, 14, PrintDlg::IDC_PRINT},
    {PrintDlg::IDC_CANCEL, qx::appui::kPushButton, 200, 25, 50, 14, PrintDlg::IDC_CANCEL},
};
constexpr qx::appui::DialogTemplate kPrintTemplate{PrintDlg::kTemplateId, 257, 119, kPrintItems};

bool IsChecked(const CUnicodeDialog& dialog, int id)
{
    const auto* button = dialog.Item<QAbstractButton>(id);
    return button && button->isChecked();
}

}  // namespace

// The base builds the controls from kPrintTemplate first; only then can the reference be bound, so
// the template has to hold a CUniListBox under IDC_LEVELS.
CParameterPrintDlg::CParameterPrintDlg(QWidget* parent)
    : CUnicodeDialog(kPrintTemplate, parent, true), m_ListBox(*Item<CUniListBox>(IDC_LEVELS))
{
}

CParameterPrintDlg::~CParameterPrintDlg() = default;

bool CParameterPrintDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    Item<QAbstractButton>(IDC_ALL)->setChecked(true);
    m_ListBox.setEnabled(false);
    m_ListBox.ResetContent();
    for (const std::string& name : m_Levels)
        m_ListBox.AddText(name);
    return true;
}

bool CParameterPrintDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_PRINT:
        OnOK();
        return true;
    case IDC_CANCEL:
        OnCancel();
        return true;
    case IDC_ALL:
    case IDC_CURRENT:
    case IDC_CHOSEN:
        OnRadio();
        return true;
    default:
        return CUnicodeDialog::OnCommand(id);
    }
}

void CParameterPrintDlg::OnRadio()
{
    if (IsChecked(*this, IDC_CHOSEN)) {
        m_ListBox.setEnabled(true);
        if (m_ListBox.GetCount() > 0)
            m_ListBox.item(0)->setSelected(true);
    } else {
        m_ListBox.clearSelection();
        m_ListBox.setEnabled(false);
    }
}

void CParameterPrintDlg::OnOK()
{
    // A failed exchange leaves the dialog open with the names still in m_Levels.
    if (!UpdateData(true))
        return;
    m_Levels.clear();
    if (IsChecked(*this, IDC_ALL)) {
        // Numbers come from the row count, not the names: three entries give "1", "2", "3", an
        // empty list an empty result.
        for (int i = 1; i <= m_ListBox.GetCount(); ++i)
            m_Levels.push_back(std::to_string(i));
    } else if (IsChecked(*this, IDC_CURRENT)) {
        m_Levels.push_back(m_strCurrentLevel);
    } else if (IsChecked(*this, IDC_CHOSEN)) {
        // Rows 0 and 2 selected give "1" and "3"; with no row selected the result is empty and the
        // dialog still ends with OK.
        for (int i = 0; i < m_ListBox.GetCount(); ++i)
            if (m_ListBox.item(i)->isSelected())
                m_Levels.push_back(std::to_string(i + 1));
    }
    EndDialog(qx::ui::IDOK);
}
