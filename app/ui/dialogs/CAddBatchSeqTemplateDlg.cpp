/*
 * Builds a small modal picker from a static control table and turns the choice into an index.
 * OnInitDialog fills the combobox from the caller's list, so the list must be set before the
 * dialog runs; OnOK then copies the combobox's current index into m_nSelection, where GetSelection
 * reads it.
 */
#include "app/ui/dialogs/CAddBatchSeqTemplateDlg.h"

#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/dialogs/internal/TemplateNameList.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;

namespace {

constexpr int kBatchSeqCaption = 9626;  // "Vorlage hinzufügen"

// 165 × 62 dialog units.
constexpr DialogItem kBatchSeqItems[] = {
    {CAddBatchSeqTemplateDlg::IDC_NAME_LABEL, qx::appui::kStatic, 7, 7, 151, 8, CAddBatchSeqTemplateDlg::IDC_NAME_LABEL},
    {CAddBatchSeqTemplateDlg::IDC_NAMES, MakeControl<CUnicodeComboboxEx>, 7, 17, 151, 14, 0},
    {1, qx::appui::kPushButton, 51, 41, 50, 14, 1},
    {2, qx::appui::kPushButton, 108, 41, 50, 14, 2},
};
constexpr qx::appui::DialogTemplate kBatchSeqTemplate{kBatchSeqCaption, 165, 62, kBatchSeqItems, "MS Shell Dlg", 8};

}  // namespace

CAddBatchSeqTemplateDlg::CAddBatchSeqTemplateDlg(QWidget* parent) : CUnicodeDialog(kBatchSeqTemplate, parent)
{
    m_cbNames = Item<CUnicodeComboboxEx>(IDC_NAMES);
    SetDefId(2);
}

CAddBatchSeqTemplateDlg::~CAddBatchSeqTemplateDlg() = default;

bool CAddBatchSeqTemplateDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    for (const unsigned id : {1u, 2u, unsigned(IDC_NAME_LABEL)})
        SetDlgItemTextFromId(this, id);
    qx::appui::internal::LoadTemplateImages(m_imageList, *m_cbNames);
    qx::appui::internal::FillTemplateNames(*m_cbNames, m_pTemplateNames, GetDlgItem(1));
    UpdateData(false);
    return true;
}

void CAddBatchSeqTemplateDlg::OnOK()
{
    // With button 1 disabled nothing is stored and the dialog stays open, so m_nSelection keeps
    // its earlier value, -1 at first.
    if (QWidget* ok = GetDlgItem(1); ok && !ok->isEnabled())
        return;
    // Stored before the base class handles OK, so the index is in place when the caller regains
    // control.
    m_nSelection = m_cbNames->currentIndex();
    CUnicodeDialog::OnOK();
}
