/*
 * Fills a sorted combo box through the database client, preselects the configuration of the actual
 * job and writes a different choice back on OK. OnInitDialog must run before OnOK, because it
 * remembers the assigned name that OnOK compares the choice with. The client is held by reference,
 * so it has to outlive the dialog.
 */
#include "app/editorpanel/CLayoutProductListDlg.h"

#include "app/editorpanel/internal/PanelHelpers.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"
#include "app/ui/dbclient/IFileManager.h"

using qx::appui::DialogItem;

namespace {

QWidget* MakeProductList(QWidget*)
{
    auto* box = new CUniComboBox;
    box->setEditable(false);
    return box;
}

constexpr DialogItem kItems[] = {
    {1, qx::appui::kPushButton, 129, 7, 50, 14, 0},
    {2, qx::appui::kPushButton, 129, 24, 50, 14, 0},
    {CLayoutProductListDlg::IDC_PRODUCTS, MakeProductList, 7, 7, 114, 14, 0},
};
constexpr qx::appui::DialogTemplate kTemplate{CLayoutProductListDlg::kTemplateId, 186, 55, kItems, "MS Shell Dlg", 8};

}  // namespace

CLayoutProductListDlg::CLayoutProductListDlg(CDatabaseClient& client, QWidget* parent)
    : CUnicodeDialog(kTemplate, parent), m_Client(client), m_cbProducts(Item<CUniComboBox>(IDC_PRODUCTS))
{
}

CLayoutProductListDlg::~CLayoutProductListDlg() = default;

bool CLayoutProductListDlg::OnInitDialog()
{
    const bool result = CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    for (int id : {1, 2})
        SetDlgItemTextFromId(this, id);
    CUniComboBox* list = GetProductList();
    list->SetSorted(true);
    m_strCurrentConfig.clear();
    // An unreadable list leaves the box as it was.
    m_Client.FillProductConfigCombo(list);
    // Read after the fill, so that the entry to select is already in the list.
    m_strCurrentConfig = m_Client.GetActualJobConfig();
    list->SelectText(m_strCurrentConfig);
    return result;
}

void CLayoutProductListDlg::OnOK()
{
    std::string chosen;
    GetProductList()->GetItemText(chosen, -1);
    // An empty list chooses nothing: the job keeps its configuration.
    CDatabaseClient* client = &m_Client;
    // With "A" assigned, choosing "A" skips both the assignment and the save, while choosing "B"
    // does both. Without a file manager the assignment still happens and just the save is left
    // out.
    if (!chosen.empty() && chosen != m_strCurrentConfig) {
        client->SetActualJobConfig(chosen);
        if (qx::IFileManager* files = client->GetFileManager())
            files->AutoSave(true);
    }
    CUnicodeDialog::OnOK();
}
