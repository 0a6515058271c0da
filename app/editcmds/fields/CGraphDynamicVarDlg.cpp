/*
 * Lets the user pick one of three matrix variables and a start at zero, and keeps the result as a
 * variable name and a flag. OnInitDialog fills the list from kVariableKinds, and OnOK uses the
 * selected position as an index into the same table. Both results are written in OnOK alone, so
 * cancelling leaves them as they were.
 */
#include "app/editcmds/fields/CGraphDynamicVarDlg.h"

#include <QCheckBox>

#include "app/editcmds/fields/FieldDialogBase.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/ControlText.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;
using VarDlg = CGraphDynamicVarDlg;

namespace {

constexpr DialogItem kVarItems[] = {
    {VarDlg::IDC_TYPE_GROUP, qx::appui::kGroupBox, 7, 3, 160, 40, VarDlg::IDC_TYPE_GROUP},
    {VarDlg::IDC_TYPE, MakeControl<CUnicodeComboboxEx>, 14, 13, 146, 14, 0},
    {VarDlg::IDC_START_AT_ZERO, qx::appui::kCheckBox, 14, 30, 146, 10, VarDlg::IDC_START_AT_ZERO},
    {1, MakeControl<CBackgroundButton>, 173, 6, 50, 14, 1},
    {2, MakeControl<CBackgroundButton>, 173, 25, 50, 14, 2},
};
constexpr qx::appui::DialogTemplate kVarTemplate{VarDlg::kTemplateId, 230, 47, kVarItems, "MS Shell Dlg", 8};

// The kinds in list order: text and variable name. The running number has a text of its
// own (not the own-day text).
struct VariableKind {
    int textId;
    const char* name;
};
// The position here is also the list index, so OnInitDialog must add the entries in this order and
// without sorting. Index 2 gives "num".
constexpr VariableKind kVariableKinds[] = {{16221, "row"}, {16222, "col"}, {16254, "num"}};

}  // namespace

VarDlg::CGraphDynamicVarDlg(QWidget* parent) : CUnicodeDialog(kVarTemplate, parent, true) {}

VarDlg::~CGraphDynamicVarDlg() = default;

bool VarDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    // The base is CUnicodeDialog and not CFieldDialogBase, so the field dialogs' button colour is
    // set by hand.
    for (const int id : {1, 2})
        if (auto* button = Item<CBackgroundButton>(id))
            button->SetBackgroundColor(qx::editcmds::kFieldButtonColour);
    if (auto* types = Item<CUnicodeComboboxEx>(IDC_TYPE)) {
        for (const VariableKind& kind : kVariableKinds)
            types->AddTextUtf8(qx::appui::LoadText(kind.textId));
        types->setCurrentIndex(0);
    }
    return true;
}

void VarDlg::OnOK()
{
    const auto* types = Item<CUnicodeComboboxEx>(IDC_TYPE);
    const int selected = types ? types->currentIndex() : -1;
    // Index 0, no selection (-1) and a missing list all give "row", so the name is not empty after
    // OK.
    m_strName = selected == 1 || selected == 2 ? kVariableKinds[selected].name : "row";
    const auto* startAtZero = Item<QCheckBox>(IDC_START_AT_ZERO);
    m_bStartAtZero = startAtZero && startAtZero->isChecked() ? 1 : 0;
    EndDialog(qx::ui::IDOK);
}
