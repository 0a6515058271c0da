/*
 * Offers the jobs of the client's database in a sorted box and makes the chosen one the client's
 * actual job. OnInitDialog collects and sorts the names, fills the box and preselects the job the
 * client holds now. OnOK writes the selected name back through SetActualJobName. The client is
 * held by reference, so it must outlive the dialog.
 */
#include "app/editcmds/layout/CGraphLayoutOpenTemplateDlg.h"

#include <QCollator>
#include <algorithm>
#include <string>
#include <vector>

#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/orders/COrder.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"
#include "uikit/MessageBoxes.h"
#include "uikit/QtText.h"

using qx::appui::DialogItem;

namespace {

using OT = CGraphLayoutOpenTemplateDlg;
constexpr DialogItem kOpenTemplateItems[] = {
    {OT::IDC_GROUP, qx::appui::kGroupBox, 7, 7, 179, 60, OT::IDC_GROUP},
    {OT::IDC_JOBS, qx::appui::MakeControl<CUnicodeComboboxEx>, 16, 28, 161, 14, 0},
    {OT::IDC_OK, qx::appui::MakeControl<CBackgroundButton>, 39, 80, 50, 14, OT::IDC_OK},
    {OT::IDC_CANCEL, qx::appui::MakeControl<CBackgroundButton>, 103, 80, 50, 14, OT::IDC_CANCEL},
};
constexpr qx::appui::DialogTemplate kOpenTemplateTemplate{OT::kTemplateId, 193, 103, kOpenTemplateItems,
                                                          "MS Shell Dlg", 8};

}  // namespace

CGraphLayoutOpenTemplateDlg::CGraphLayoutOpenTemplateDlg(CDatabaseClient& client, QWidget* parent)
    : CUnicodeDialog(kOpenTemplateTemplate, parent, true), m_Client(client)
{
}

CGraphLayoutOpenTemplateDlg::~CGraphLayoutOpenTemplateDlg() = default;

bool CGraphLayoutOpenTemplateDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    SetDlgItemTextFromId(this, IDC_GROUP);
    for (int id : {IDC_OK, IDC_CANCEL})
        if (auto* button = Item<CBackgroundButton>(id))
            button->SetBackgroundColor(0xE3E3E3);
    auto* box = Item<CUnicodeComboboxEx>(IDC_JOBS);
    if (box == nullptr)
        return true;

    // The box is sorted (as the list's sort style did): without regard to case.
    std::vector<std::string> names;
    CPerDatabase* database = m_Client.GetDatabase();
    // Without a database or an order category the names stay empty, and the code below deals with
    // the empty box.
    if (CDbMap* orders = database != nullptr ? database->GetCategory(POrder::kCategory) : nullptr)
        for (const std::string& name : orders->GetKeys())
            if (name != kDirectTemplate && dynamic_cast<COrder*>(database->GetEntry(POrder::kCategory, name.c_str())))
                names.push_back(name);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The names are converted to QString so that the collator orders them by locale and not by
    // bytes. The sort is stable: names the collator treats as equal, such as "abc" and "ABC", keep
    // the category's order.
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return collator.compare(qx::ui::ToQString(a), qx::ui::ToQString(b)) < 0;
    });
    for (const std::string& name : names)
        box->AddTextUtf8(name);

    const std::string actual = m_Client.GetActualJobName();
    // Without an actual job the first entry is preselected, and an empty box is disabled because
    // there is nothing to choose.
    if (actual.empty()) {
        if (box->count() > 0)
            box->setCurrentIndex(0);
        else
            box->setEnabled(false);
    } else {
        // Unlike the sort, this comparison is exact, so an actual job "Job1" does not select
        // "job1". If no entry matches, found stays -1, which clears the selection in a Qt combo
        // box instead of suggesting another job.
        int found = -1;
        std::string text;
        for (int i = 0; i < box->count() && found < 0; ++i)
            if (box->GetItemTextUtf8(i, text) && text == actual)
                found = i;
        box->setCurrentIndex(found);
    }
    return true;
}

void CGraphLayoutOpenTemplateDlg::OnOK()
{
    std::string name;
    // An index of -1 means no selection; the name then stays empty.
    if (auto* box = Item<CUnicodeComboboxEx>(IDC_JOBS); box != nullptr && box->currentIndex() >= 0)
        box->GetItemTextUtf8(box->currentIndex(), name);
    // An empty name is not passed on, so the client keeps its actual job. The dialog still ends
    // with IDOK in that case.
    if (!name.empty())
        m_Client.SetActualJobName(name);
    EndDialog(qx::ui::IDOK);
}
