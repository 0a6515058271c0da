/*
 * Asks for the name under which a layout template is stored. The constructor gathers the names
 * already used by jobs in the selected database and turns them into a free proposal, which SetName
 * may replace before the dialog opens. OnInitDialog copies m_strName into the filtered edit, and
 * OnOK copies the edit's text back once it validates. After IDOK the opener reads the result
 * through GetName; the dialog itself stores nothing in the database.
 */
#include "app/editcmds/layout/CGraphLayoutNewTemplateDlg.h"

#include <algorithm>

#include "app/editcmds/layout/LayoutServices.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CFilteredEdit.h"
#include "app/ui/controls/ControlText.h"
#include "core/orders/COrder.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/NumberText.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;

namespace {

constexpr qx::appui::COLORREF kSmallDialogButtons = 0xE3E3E3;

using NT = CGraphLayoutNewTemplateDlg;
constexpr DialogItem kNewTemplateItems[] = {
    {NT::IDC_LABEL, qx::appui::kStatic, 7, 7, 194, 9, NT::IDC_LABEL},
    {NT::IDC_NAME, qx::appui::MakeControl<CFilteredEdit>, 7, 18, 194, 14, 0},
    {NT::IDC_OK, qx::appui::MakeControl<CBackgroundButton>, 47, 42, 50, 14, NT::IDC_OK},
    {NT::IDC_CANCEL, qx::appui::MakeControl<CBackgroundButton>, 111, 42, 50, 14, NT::IDC_CANCEL},
};
constexpr qx::appui::DialogTemplate kNewTemplateTemplate{NT::kTemplateId, 208, 63, kNewTemplateItems, "MS Shell Dlg",
                                                         8};

// The jobs of the selected database (category "Order" entries that are jobs), in the
// category's order.
std::vector<std::string> DatabaseJobNames()
{
    std::vector<std::string> names;
    CPerDatabase* database = qx::editcmds::SelectedDatabase();
    CDbMap* orders = database != nullptr ? database->GetCategory(POrder::kCategory) : nullptr;
    if (orders == nullptr)
        return names;
    // The category can hold entries of other classes, so each key is looked up and kept only when
    // the object is a COrder. A key without an object drops out too, because dynamic_cast of null
    // gives null.
    for (const std::string& name : orders->GetKeys())
        if (dynamic_cast<COrder*>(database->GetEntry(POrder::kCategory, name.c_str())) != nullptr)
            names.push_back(name);
    return names;
}

}  // namespace

CGraphLayoutNewTemplateDlg::CGraphLayoutNewTemplateDlg(QWidget* parent)
    : CUnicodeDialog(kNewTemplateTemplate, parent, true), m_jobNames(DatabaseJobNames())
{
    // m_jobNames is filled in the initializer list, so the proposal already sees the names in use.
    m_strName = ProposeName(qx::appui::LoadText(kStem), m_jobNames);
    SetDefId(IDC_OK);
}

CGraphLayoutNewTemplateDlg::~CGraphLayoutNewTemplateDlg() = default;

std::string CGraphLayoutNewTemplateDlg::ProposeName(const std::string& stem, const std::vector<std::string>& taken)
{
    // The loop ends because the list of taken names is finite. With stem "A" and taken names "A_1"
    // and "A_3" the result is "A_2": gaps are filled. The comparison is exact, so "a_1" does not
    // block "A_1".
    for (long long n = 1;; ++n) {
        std::string name = stem + "_" + qx::FormatInt(n);
        if (std::find(taken.begin(), taken.end(), name) == taken.end())
            return name;
    }
}

bool CGraphLayoutNewTemplateDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetDlgItemTextFromId(this, IDC_LABEL);
    for (int id : {IDC_OK, IDC_CANCEL})
        if (auto* button = Item<CBackgroundButton>(id))
            button->SetBackgroundColor(kSmallDialogButtons);
    if (auto* edit = Item<CFilteredEdit>(IDC_NAME)) {
        edit->SetFilter(CFilteredEdit::kFileNameFilter);
        edit->SetValidate(true);
        edit->SetTextUtf8(m_strName, false);
        edit->selectAll();
        edit->setFocus();
    }
    if (!m_strCaption.empty())
        SetUnicodeTitle(m_strCaption);
    // False is the MFC-style answer of a handler that has placed the focus itself, here on the
    // name edit.
    return false;
}

void CGraphLayoutNewTemplateDlg::OnOK()
{
    auto* edit = Item<CFilteredEdit>(IDC_NAME);
    if (edit == nullptr)
        return;
    // A refused text leaves the dialog open and m_strName as it was, so GetName does not return a
    // rejected name.
    if (!edit->ValidateText(true)) {
        edit->setFocus();
        return;
    }
    edit->GetTextUtf8(m_strName, false);
    EndDialog(qx::ui::IDOK);
}
