/*
 * Shows category and name pairs as lines in a list, either only to be read or to choose which of
 * them to delete. SetItems collects the pairs before the dialog opens, OnInitDialog fits buttons
 * and texts to m_nMode and fills the list, and GetItems hands the pairs back after it closes.
 * Pairs and lines are tied together by the line's text, not by its row: OnOK rebuilds each pair's
 * line and looks it up among the selected ones. The parallel vectors m_categories and m_names must
 * therefore keep the same length throughout.
 */
#include "app/ui/dbclient/CQuorvantixFileActionDialog.h"

#include <QGroupBox>
#include <QPushButton>
#include <set>

#include "app/ui/controls/CUniListBox.h"
#include "app/ui/controls/ControlText.h"
#include "core/persist/TextHelpers.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;

namespace {

constexpr unsigned kCannotDeleteGroup = 11370;
constexpr unsigned kUnusedGroup = 11371;
constexpr unsigned kCannotDeleteCaption = 11820;
constexpr unsigned kUnusedCaption = 11821;

// Several lines must be selectable at once: "select all" depends on it, and OnOK collects any
// number of lines.
QWidget* MakeActionList(QWidget*)
{
    auto* list = new CUniListBox;
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

// 290 × 121 dialog units (the old 261 are too narrow for the group's texts in DejaVu Sans,
// which stands for "MS Shell Dlg"): the list in its group box, the buttons in a column at
// the right.
constexpr DialogItem kActionItems[] = {
    {CQuorvantixFileActionDialog::IDC_GROUP, qx::appui::kGroupBox, 7, 4, 205, 110, CQuorvantixFileActionDialog::IDC_GROUP},
    {CQuorvantixFileActionDialog::IDC_LIST, MakeActionList, 14, 16, 191, 91, 0},
    {CQuorvantixFileActionDialog::IDC_CANCEL, qx::appui::kPushButton, 219, 7, 64, 14,
     CQuorvantixFileActionDialog::IDC_CANCEL},
    {CQuorvantixFileActionDialog::IDC_DELETE, qx::appui::kPushButton, 219, 24, 64, 14,
     CQuorvantixFileActionDialog::IDC_DELETE},
    {CQuorvantixFileActionDialog::IDC_SELECT_NONE, qx::appui::kPushButton, 219, 83, 64, 14,
     CQuorvantixFileActionDialog::IDC_SELECT_NONE},
    {CQuorvantixFileActionDialog::IDC_SELECT_ALL, qx::appui::kPushButton, 219, 100, 64, 14,
     CQuorvantixFileActionDialog::IDC_SELECT_ALL},
};
constexpr qx::appui::DialogTemplate kActionTemplate{CQuorvantixFileActionDialog::kTemplateId, 290, 121, kActionItems,
                                                    "MS Shell Dlg", 8};

// Pairs a category with the id of its display text. The ids do not follow the table's order (PSet
// has 11354, Product 11353), so they are looked up by category and not computed from a position.
struct CategoryText {
    std::string_view category;
    int textId;
};
constexpr CategoryText kCategoryTexts[] = {
    {"Job", 11350}, {"Font", 11351}, {"Logo", 11352}, {"PSet", 11354}, {"Product", 11353},
};

}  // namespace

CQuorvantixFileActionDialog::CQuorvantixFileActionDialog(QWidget* parent)
    : CUnicodeDialog(kActionTemplate, parent, true)
{
    m_listBox = Item<CUniListBox>(IDC_LIST);
    connect(m_listBox, &QListWidget::itemSelectionChanged, this, [this] { OnSelChange(); });
}

CQuorvantixFileActionDialog::~CQuorvantixFileActionDialog() = default;

// The match is case-sensitive, and a category not in the table is shown under its own name.
std::string CQuorvantixFileActionDialog::GetCategoryDisplayName(std::string_view category)
{
    for (const CategoryText& entry : kCategoryTexts)
        if (entry.category == category)
            return qx::appui::LoadText(entry.textId);
    return std::string(category);
}

// Builds the line for the display and also the key that OnOK compares, so both must keep using
// this one method.
std::string CQuorvantixFileActionDialog::GetLineText(std::string_view category, std::string_view name)
{
    return GetCategoryDisplayName(category) + " - " + std::string(name);
}

// Appends to the pairs already there. The surplus of the longer vector is dropped: three
// categories with two names add two pairs. The list box is filled only in OnInitDialog, so pairs
// added later do not show.
void CQuorvantixFileActionDialog::SetItems(const std::vector<std::string>& categories,
                                           const std::vector<std::string>& names)
{
    const std::size_t pairs = std::min(categories.size(), names.size());
    m_categories.insert(m_categories.end(), categories.begin(), categories.begin() + std::ptrdiff_t(pairs));
    m_names.insert(m_names.end(), names.begin(), names.begin() + std::ptrdiff_t(pairs));
}

// Appends to the caller's vectors without clearing them. After OnOK has closed a deletion dialog,
// the pairs not selected are still there as empty strings, so the caller has to skip those.
void CQuorvantixFileActionDialog::GetItems(std::vector<std::string>& categories, std::vector<std::string>& names) const
{
    categories.insert(categories.end(), m_categories.begin(), m_categories.end());
    names.insert(names.end(), m_names.begin(), m_names.end());
}

bool CQuorvantixFileActionDialog::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    // Relies on the control ids from IDC_CANCEL to IDC_GROUP being consecutive. The texts set here
    // are defaults that the modes below partly replace, so the loop has to come first.
    for (int id = IDC_CANCEL; id <= IDC_GROUP; ++id)
        SetDlgItemTextFromId(this, unsigned(id));
    auto* group = Item<QGroupBox>(IDC_GROUP);
    if (m_nMode == kModeCannotDelete) {
        qx::appui::SetWindowTextW(*group, qx::appui::LoadTextW(kCannotDeleteGroup));
        for (const int id : {IDC_SELECT_ALL, IDC_SELECT_NONE, IDC_DELETE})
            GetDlgItem(id)->hide();
        // The button reads "OK" but keeps the id IDC_CANCEL, so pressing it still goes through
        // OnCancel.
        qx::appui::SetWindowTextW(*GetDlgItem(IDC_CANCEL), u"OK");
        SetUnicodeTitle(qx::appui::LoadTextW(kCannotDeleteCaption));
    } else if (m_nMode == kModeUnused) {
        qx::appui::SetWindowTextW(*group, qx::appui::LoadTextW(kUnusedGroup));
        SetUnicodeTitle(qx::appui::LoadTextW(kUnusedCaption));
    } else {
        SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    }
    m_listBox->ResetContent();
    for (std::size_t i = 0; i < m_categories.size(); ++i)
        m_listBox->AddText(GetLineText(m_categories[i], m_names[i]));
    EnableDeleteButtons(false);
    return true;
}

// Deleting and deselecting both need a selection, so the two buttons are switched together.
void CQuorvantixFileActionDialog::EnableDeleteButtons(bool enable)
{
    GetDlgItem(IDC_DELETE)->setEnabled(enable);
    GetDlgItem(IDC_SELECT_NONE)->setEnabled(enable);
}

// Only kModeUnused lets the selection switch the buttons; in other modes they stay disabled as
// OnInitDialog left them.
void CQuorvantixFileActionDialog::OnSelChange()
{
    if (m_nMode == kModeUnused)
        EnableDeleteButtons(!m_listBox->selectedItems().isEmpty());
}

bool CQuorvantixFileActionDialog::OnCommand(int id)
{
    switch (id) {
    case IDC_SELECT_ALL:
        m_listBox->selectAll();
        // In an empty list there is nothing to select, and the buttons stay disabled.
        if (m_nMode == kModeUnused && !m_listBox->selectedItems().isEmpty())
            EnableDeleteButtons(true);
        return true;
    case IDC_SELECT_NONE:
        m_listBox->clearSelection();
        EnableDeleteButtons(false);
        return true;
    case IDC_DELETE:
        OnOK();
        return true;
    case IDC_CANCEL:
        OnCancel();
        return true;
    default:
        return CUnicodeDialog::OnCommand(id);
    }
}

// Keeps the selected pairs and blanks the others, then closes with result 1. Both the delete
// button and the dialog's default action end up here.
void CQuorvantixFileActionDialog::OnOK()
{
    // Only a list to read: Enter closes it as its "OK" does.
    if (m_nMode == kModeCannotDelete) {
        OnCancel();
        return;
    }
    std::set<std::string> selected;
    for (int i = 0; i < m_listBox->GetCount(); ++i) {
        std::string line;
        // GetItemText reports success with 0; a line whose text cannot be read is not counted as
        // selected.
        if (m_listBox->item(i)->isSelected() && m_listBox->GetItemText(line, i) == 0)
            selected.insert(std::move(line));
    }
    // Without a selection the dialog stays open and the pairs remain as they were.
    if (selected.empty())
        return;
    // Names are case-sensitive: a line differing only in case is another object.
    for (std::size_t i = 0; i < m_categories.size(); ++i) {
        // Pairs are blanked and not removed, so positions stay the same: with only the second of
        // two selected, the result is an empty pair followed by the second one. Pairs with
        // identical lines are kept together if one of them is selected.
        if (!selected.contains(GetLineText(m_categories[i], m_names[i]))) {
            m_categories[i].clear();
            m_names[i].clear();
        }
    }
    EndDialog(1);
}
