/*
 * Edits four rows of self-defined date identifiers and hands them back as four parallel lists. The
 * constructor fills the lists with the defaults, the setters may replace them, and OnInitDialog
 * copies them into the edit controls. While the user types, change notifications lead to
 * ValidateRows, which switches the OK button. The lists are rebuilt from the controls only in
 * OnOkButton, so leaving by Cancel keeps them as they were.
 */
#include "app/editcmds/fields/CGraphBarcodeOwnDateDlg.h"

#include <algorithm>

#include "app/editcmds/fields/DateFieldModel.h"
#include "app/editcmds/fields/FieldDialogBase.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/ControlMessages.h"
#include "app/ui/controls/ControlText.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;
using OwnDateDlg = CGraphBarcodeOwnDateDlg;

namespace {

// The numeric ids must match kTypeIds, kNameIds and kIdentifierIds, because rows are looked up
// through those arrays. Rows are 18 units apart (52, 70, 88, 106), with type, name and identifiers
// from left to right.
constexpr DialogItem kOwnDateItems[] = {
    {OwnDateDlg::IDC_HINT, qx::appui::kStatic, 7, 6, 330, 20, OwnDateDlg::IDC_HINT},
    {OwnDateDlg::IDC_GROUP, qx::appui::kGroupBox, 7, 28, 330, 104, OwnDateDlg::IDC_GROUP},
    {OwnDateDlg::IDC_TYPE_HEADER, qx::appui::kStatic, 14, 40, 56, 10, OwnDateDlg::IDC_TYPE_HEADER},
    {OwnDateDlg::IDC_NAME_HEADER, qx::appui::kStatic, 74, 40, 80, 10, OwnDateDlg::IDC_NAME_HEADER},
    {OwnDateDlg::IDC_IDENTIFIERS_HEADER, qx::appui::kStatic, 158, 40, 172, 10, OwnDateDlg::IDC_IDENTIFIERS_HEADER},
    {14332, MakeControl<CGraphEditCtrl>, 14, 52, 56, 14, 0},
    {14331, MakeControl<CGraphEditCtrl>, 74, 52, 80, 14, 0},
    {14460, MakeControl<CGraphEditCtrl>, 158, 52, 172, 14, 0},
    {14334, MakeControl<CGraphEditCtrl>, 14, 70, 56, 14, 0},
    {14333, MakeControl<CGraphEditCtrl>, 74, 70, 80, 14, 0},
    {14461, MakeControl<CGraphEditCtrl>, 158, 70, 172, 14, 0},
    {14336, MakeControl<CGraphEditCtrl>, 14, 88, 56, 14, 0},
    {14335, MakeControl<CGraphEditCtrl>, 74, 88, 80, 14, 0},
    {14462, MakeControl<CGraphEditCtrl>, 158, 88, 172, 14, 0},
    {14338, MakeControl<CGraphEditCtrl>, 14, 106, 56, 14, 0},
    {14337, MakeControl<CGraphEditCtrl>, 74, 106, 80, 14, 0},
    {14463, MakeControl<CGraphEditCtrl>, 158, 106, 172, 14, 0},
    {OwnDateDlg::IDC_COUNT_NOTE, qx::appui::kStatic, 7, 138, 220, 10, OwnDateDlg::IDC_COUNT_NOTE},
    {1, MakeControl<CBackgroundButton>, 231, 136, 50, 14, 1},
    {2, MakeControl<CBackgroundButton>, 287, 136, 50, 14, 2},
};
constexpr qx::appui::DialogTemplate kOwnDateTemplate{OwnDateDlg::kTemplateId, 344, 158, kOwnDateItems, "MS Shell OwnDateDlg", 8};

// Colons a valid identifier string holds, by row (the year row takes any number).
constexpr int kOwnDateColons[4] = {31, 7, 12, -1};

bool HoldsAnyOf(const std::string& text, const char* characters)
{
    return text.find_first_of(characters) != std::string::npos;
}

}  // namespace

OwnDateDlg::CGraphBarcodeOwnDateDlg(QWidget* parent) : CUnicodeDialog(kOwnDateTemplate, parent, false)
{
    // Pushing to the four lists together keeps them parallel: index i means the same set in each
    // of them.
    for (const qx::editcmds::IdentifierSet& set : qx::editcmds::DefaultIdentifierSets()) {
        m_Statements.push_back(set.statement);
        m_Kinds.push_back(set.kind);
        m_Names.push_back(set.name);
        m_Identifiers.push_back(set.identifiers);
    }
}

OwnDateDlg::~CGraphBarcodeOwnDateDlg() = default;

bool OwnDateDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    constexpr int kTypeTexts[4] = {16009, 16010, 16011, 16012};
    for (int row = 0; row < 4; ++row) {
        if (auto* type = Item<CGraphEditCtrl>(kTypeIds[row])) {
            type->SetTextUtf8(qx::appui::LoadText(kTypeTexts[row]), false);
            // The type column is a fixed label per row, so only names and identifiers need change
            // events.
            type->setReadOnly(true);
        }
        // Without ENM_CHANGE in the mask the rich edit sends no EN_CHANGE, and OnControlNotify
        // would never revalidate.
        for (const int id : {kNameIds[row], kIdentifierIds[row]})
            if (auto* edit = Item<CGraphEditCtrl>(id))
                edit->SetEventMask(edit->GetEventMask() | CRichEditCtrl::ENM_CHANGE);
    }
    for (const int id : {1, 2})
        if (auto* button = Item<CBackgroundButton>(id))
            button->SetBackgroundColor(qx::editcmds::kFieldButtonColour);

    // Local copies, so that filling in defaults for display does not touch the members before OK.
    std::vector<std::string> names = m_Names, identifiers = m_Identifiers;
    if (names.empty()) {
        for (const qx::editcmds::IdentifierSet& set : qx::editcmds::DefaultIdentifierSets()) {
            names.push_back(set.name);
            identifiers.push_back(set.identifiers);
        }
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The kind decides the row, so the lists may come in another order; an entry without a
        // kind falls back to its index.
        const int row = i < m_Kinds.size() ? qx::editcmds::IdentifierKindRow(m_Kinds[i]) : static_cast<int>(i);
        // Keeps the row inside the arrays: an unknown kind (negative) goes to row 1, and index 5
        // without a kind goes to row 3. When two entries land on one row, the later one overwrites
        // the earlier.
        const int at = row < 0 ? 1 : std::min(row, 3);
        if (auto* name = Item<CGraphEditCtrl>(kNameIds[at]))
            name->SetTextUtf8(names[i], false);
        if (auto* text = Item<CGraphEditCtrl>(kIdentifierIds[at]))
            text->SetTextUtf8(i < identifiers.size() ? identifiers[i] : std::string(), false);
    }
    // Sets the OK button for the initial texts, before the user has changed anything.
    ValidateRows();
    return true;
}

// A missing control reads as empty text, which ValidateRows counts as invalid.
std::string OwnDateDlg::RowText(int id) const
{
    std::string text;
    if (const auto* edit = Item<CGraphEditCtrl>(id))
        edit->GetTextUtf8(text, false);
    return text;
}

bool OwnDateDlg::ValidateRows()
{
    bool valid = true;
    // Stops at the first invalid row, since one is enough to disable OK.
    for (int row = 0; row < 4 && valid; ++row) {
        const std::string name = RowText(kNameIds[row]);
        const std::string type = RowText(kTypeIds[row]);
        const std::string identifiers = RowText(kIdentifierIds[row]);
        // Quotes are refused in the three texts, colons only in type and name, because in the
        // identifiers the colon ends an entry. The weekday row needs exactly 7:
        // "Mo:Di:Mi:Do:Fr:Sa:So:" passes, but without the last colon it has 6 and fails. A
        // negative count skips this test for the year row.
        valid = !name.empty() && !HoldsAnyOf(name, ":\"") && !type.empty() && !HoldsAnyOf(type, ":\"") &&
                !identifiers.empty() && !HoldsAnyOf(identifiers, "\"") &&
                (kOwnDateColons[row] < 0 || std::count(identifiers.begin(), identifiers.end(), ':') == kOwnDateColons[row]);
    }
    if (QWidget* ok = GetDlgItem(1))
        ok->setEnabled(valid);
    return valid;
}

bool OwnDateDlg::OnControlNotify(int id, int code)
{
    // Only name and identifier edits are handled here; other notifications go on to the base
    // class.
    if (code == qx::appui::EN_CHANGE) {
        for (int row = 0; row < 4; ++row) {
            if (id == kNameIds[row] || id == kIdentifierIds[row]) {
                ValidateRows();
                return true;
            }
        }
    }
    return CUnicodeDialog::OnControlNotify(id, code);
}

void OwnDateDlg::OnOK()
{
    OnOkButton();
}

void OwnDateDlg::OnOkButton()
{
    m_Statements.clear();
    m_Kinds.clear();
    m_Names.clear();
    m_Identifiers.clear();
    for (int row = 0; row < 4; ++row) {
        const std::string name = RowText(kNameIds[row]);
        // Skipped before the first push, so a row without a name adds to none of the lists and
        // they stay the same length.
        if (name.empty())
            continue;
        const std::string identifiers = RowText(kIdentifierIds[row]);
        // The row number indexes both kIdentifierKinds and kEditedSetKeywords, so their order must
        // follow the rows of the dialog.
        m_Kinds.push_back(qx::editcmds::kIdentifierKinds[static_cast<std::size_t>(row)]);
        m_Statements.push_back(qx::editcmds::IdentifierStatement(
            qx::editcmds::kEditedSetKeywords[static_cast<std::size_t>(row)], name, identifiers));
        m_Identifiers.push_back(identifiers);
        m_Names.push_back(name);
    }
    EndDialog(qx::ui::IDOK);
}
