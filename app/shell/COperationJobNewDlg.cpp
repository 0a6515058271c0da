/*
 * Builds a small dialog from a static item table and hands back one checked name. The constructor
 * picks the name field out of the created controls, OnInitDialog sets the texts and the name
 * check, and showEvent puts the cursor in the field. OnOK is the only place that fills m_strName,
 * so GetName stays empty until a name has passed the check.
 */
#include "app/shell/COperationJobNewDlg.h"

#include <QShowEvent>

#include "app/ui/controls/CFilteredEdit.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;

namespace {

// The name check of the filtered edit: trimmed, not empty, shorter than 30 characters.
constexpr int kNameFilter = 0x10;
// Captions by mode: list, batch, sequence.
constexpr unsigned kNewCaptions[] = {9354, 9352, 9357};

// 208 × 63 dialog units.
constexpr DialogItem kNewItems[] = {
    {COperationJobNewDlg::IDC_NAME_LABEL, qx::appui::kStatic, 7, 7, 194, 9, COperationJobNewDlg::IDC_NAME_LABEL},
    {COperationJobNewDlg::IDC_NAME, MakeControl<CFilteredEdit>, 7, 18, 194, 13, 0},
    {1, qx::appui::kPushButton, 95, 42, 50, 14, 1},
    {2, qx::appui::kPushButton, 151, 42, 50, 14, 2},
};
constexpr qx::appui::DialogTemplate kNewTemplate{COperationJobNewDlg::kTemplateId, 208, 63, kNewItems, "MS Shell Dlg",
                                                 8};

}  // namespace

COperationJobNewDlg::COperationJobNewDlg(QWidget* parent, int mode)
    : CUnicodeDialog(kNewTemplate, parent), m_nMode(mode)
{
    m_NameEdit = Item<CFilteredEdit>(IDC_NAME);
}

COperationJobNewDlg::~COperationJobNewDlg() = default;

bool COperationJobNewDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    // A mode outside 0 to 2 leaves the title as it is instead of reading past the table; mode 1
    // takes caption 9352.
    if (m_nMode >= 0 && m_nMode < int(std::size(kNewCaptions)))
        SetUnicodeTitle(qx::appui::LoadTextW(kNewCaptions[m_nMode]));
    for (const unsigned id : {2u, 1u, unsigned(IDC_NAME_LABEL)})
        SetDlgItemTextFromId(this, id);
    m_NameEdit->SetFilter(kNameFilter);
    m_NameEdit->SetValidate(true);
    return true;
}

void COperationJobNewDlg::showEvent(QShowEvent* event)
{
    CUnicodeDialog::showEvent(event);
    m_NameEdit->setFocus();
}

void COperationJobNewDlg::OnOK()
{
    // A rejected name leaves m_strName untouched and the dialog open, with the cursor back in the
    // field.
    if (!m_NameEdit->ValidateText(true)) {
        m_NameEdit->setFocus();
        return;
    }
    // Copied before the dialog ends, because the caller reads the name through GetName afterwards.
    m_NameEdit->GetTextW(m_strName, false);
    EndDialog(1);
}
