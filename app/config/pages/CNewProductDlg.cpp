/*
 * Runs a small dialog around one filtered name field. Setup puts the proposal into the field and
 * decides whether the on-screen keyboard is offered; OK validates the text and takes it over
 * before closing. Until then the stored name is still the proposal, so a caller must look at the
 * dialog's result before using the name. The hooks are held by reference and must outlive the
 * dialog.
 */
#include "app/config/pages/CNewProductDlg.h"

#include "app/ui/UiHooks.h"
#include "app/ui/controls/CFilteredEdit.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"

#include <algorithm>

using qx::appui::DialogItem;

namespace {

constexpr unsigned kKeyboardCaption = 6310;  // "Produkt neu"

constexpr DialogItem kNewProductItems[] = {
    {CNewProductDlg::IDC_LABEL, qx::appui::kStatic, 7, 7, 150, 10, CNewProductDlg::IDC_LABEL},
    {CNewProductDlg::IDC_NAME, qx::appui::MakeControl<CFilteredEdit>, 7, 19, 150, 14, 0},
    {1, qx::appui::kPushButton, 165, 7, 50, 14, 1},
    {2, qx::appui::kPushButton, 165, 24, 50, 14, 2},
};
constexpr qx::appui::DialogTemplate kNewProductTemplate{CNewProductDlg::kTemplateId, 222, 42, kNewProductItems, "MS Shell Dlg", 8};

}  // namespace

CNewProductDlg::CNewProductDlg(const qx::UiHooks& hooks, const std::string& proposal, QWidget* parent)
    : CUnicodeDialog(kNewProductTemplate, parent, true), m_Hooks(hooks), m_strName(proposal)
{
}

CNewProductDlg::~CNewProductDlg() = default;

bool CNewProductDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    auto* edit = Item<CFilteredEdit>(IDC_NAME);
    if (!edit)
        return true;
    edit->SetFilter(0x30);
    edit->SetValidate(true);
    edit->SetTextUtf8(m_strName, false);
    const auto& softkeyHook = m_Hooks.softkeyEnabled;
    // A hook that is not set counts as enabled.
    const bool softkey = !softkeyHook || softkeyHook();
    edit->EnableOnScreenKeyboard(softkey);
    if (softkey) {
        const QWidget* owner = parentWidget();
        // The keyboard takes the owner's longer side as its width, 800 for an owner of 800 by 600.
        // Without an owner the width is not set.
        const int side = owner ? std::max(owner->width(), owner->height()) : 0;
        edit->SetOnScreenKeyboard(kKeyboardCaption, 1, 0, 0);
        if (side > 0)
            edit->SetKeyboardWidth(side);
    }
    // The focus is placed by hand here, and this path returns false where the early exit returns
    // true.
    edit->setFocus();
    return false;
}

void CNewProductDlg::OnOK()
{
    auto* edit = Item<CFilteredEdit>(IDC_NAME);
    if (!edit)
        return;
    // A refused text leaves the dialog open and the stored name as it was.
    if (!edit->ValidateText(true)) {
        edit->setFocus();
        return;
    }
    edit->GetTextUtf8(m_strName, false);
    EndDialog(1);
}
