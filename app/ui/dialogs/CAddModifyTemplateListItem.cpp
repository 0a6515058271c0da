/*
 * Lets the operator pair a template name with a number, for a new entry or an existing one. The
 * caller sets the names, the mode and the starting values first; OnInitDialog carries them into
 * the controls. On OK the index comes straight from the combobox, while the number passes through
 * DoDataExchange and its range check.
 */
#include "app/ui/dialogs/CAddModifyTemplateListItem.h"

#include <QLineEdit>

#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/dialogs/internal/TemplateNameList.h"
#include "uikit/FieldExchange.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;

namespace {

constexpr int kModifyCaption = 9626;  // "Vorlage hinzufügen", the template's caption

QWidget* MakeNumberEdit(QWidget*)
{
    auto* edit = new QLineEdit;
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// 165 × 62 dialog units.
constexpr DialogItem kModifyItems[] = {
    {CAddModifyTemplateListItem::IDC_NUMBER_LABEL, qx::appui::kStatic, 7, 7, 39, 8,
     CAddModifyTemplateListItem::IDC_NUMBER_LABEL},
    {CAddModifyTemplateListItem::IDC_NUMBER, MakeNumberEdit, 7, 17, 33, 12, 0},
    {CAddModifyTemplateListItem::IDC_NAME_LABEL, qx::appui::kStatic, 47, 7, 111, 8,
     CAddModifyTemplateListItem::IDC_NAME_LABEL},
    {CAddModifyTemplateListItem::IDC_NAMES, MakeControl<CUnicodeComboboxEx>, 47, 17, 111, 14, 0},
    {1, qx::appui::kPushButton, 51, 41, 50, 14, 1},
    {2, qx::appui::kPushButton, 108, 41, 50, 14, 2},
};
constexpr qx::appui::DialogTemplate kModifyTemplate{kModifyCaption, 165, 62, kModifyItems, "MS Shell Dlg", 8};

}  // namespace

CAddModifyTemplateListItem::CAddModifyTemplateListItem(QWidget* parent) : CUnicodeDialog(kModifyTemplate, parent)
{
    m_cbNames = Item<CUnicodeComboboxEx>(IDC_NAMES);
    SetDefId(2);
}

CAddModifyTemplateListItem::~CAddModifyTemplateListItem() = default;

bool CAddModifyTemplateListItem::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    // The same title when adding: the caller never changes it.
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    for (const unsigned id : {1u, 2u, unsigned(IDC_NUMBER_LABEL), unsigned(IDC_NAME_LABEL)})
        SetDlgItemTextFromId(this, id);
    qx::appui::internal::LoadTemplateImages(m_imageList, *m_cbNames);
    qx::appui::internal::FillTemplateNames(*m_cbNames, m_pTemplateNames, GetDlgItem(1));
    // Must follow the filling, because count() is the bound: with 5 entries index 4 is selected,
    // while 5 or a negative index gives -1, no selection. When adding, the combobox stays as
    // FillTemplateNames left it.
    if (m_bModify)
        m_cbNames->setCurrentIndex(m_nSelection >= 0 && m_nSelection < m_cbNames->count() ? m_nSelection : -1);
    // Writes m_nNumber, set by SetSelection or SetNumber, into the edit through DoDataExchange.
    UpdateData(false);
    return true;
}

void CAddModifyTemplateListItem::DoDataExchange(qx::ui::FieldExchange& dx)
{
    CUnicodeDialog::DoDataExchange(dx);
    dx.Int(IDC_NUMBER, m_nNumber, 0, 255);
}

void CAddModifyTemplateListItem::OnOK()
{
    if (QWidget* ok = GetDlgItem(1); ok && !ok->isEnabled())
        return;
    // Taken ahead of the exchange, so a refused number still leaves the new index in m_nSelection;
    // the next OK overwrites it.
    m_nSelection = m_cbNames->currentIndex();
    CUnicodeDialog::OnOK();
}
