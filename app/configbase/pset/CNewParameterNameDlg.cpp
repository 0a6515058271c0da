/*
 * Runs the small modal dialog in which the user types the name of a new parameter set. Opening
 * fills the field with the proposed name; confirming takes the text from the field, lets CheckName
 * judge it, and either shows the refusal and stays open or keeps the name and hands it to the
 * owner before ending. The owner pointer may be null; the accepted name can then still be fetched
 * from the dialog.
 */
#include "app/configbase/pset/CNewParameterNameDlg.h"

#include "app/configbase/pset/CParameterDlg.h"
#include "app/ui/UiHooks.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/ControlMessages.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/controls/OwnerDraw.h"
#include "core/persist/TextHelpers.h"

#include <QLabel>

using qx::appui::DialogItem;

namespace {

constexpr unsigned kNameEmpty = 7301;
constexpr unsigned kNameTooLong = 7426;
constexpr unsigned kNameBadCharacter = 7391;
constexpr unsigned kNameProposal = 16137;
constexpr std::uint32_t kBackground = 0xEAEAEA;

QWidget* MakeNameEdit(QWidget*)
{
    auto* edit = new CGraphEditCtrl;
    edit->setLineWrapMode(QTextEdit::NoWrap);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return edit;
}

constexpr DialogItem kNameItems[] = {
    {CNewParameterNameDlg::IDC_LABEL, qx::appui::kStatic, 7, 7, 206, 9, CNewParameterNameDlg::IDC_LABEL},
    {CNewParameterNameDlg::IDC_NAME, MakeNameEdit, 7, 18, 206, 14, 0},
    {CNewParameterNameDlg::IDC_OK, qx::appui::kPushButton, 52, 38, 50, 14, 1},
    {CNewParameterNameDlg::IDC_CANCEL, qx::appui::kPushButton, 118, 38, 50, 14, CNewParameterNameDlg::IDC_CANCEL},
};
constexpr qx::appui::DialogTemplate kNameTemplate{CNewParameterNameDlg::kTemplateId, 220, 57, kNameItems, "MS Shell Dlg", 8};

}  // namespace

CNewParameterNameDlg::CNewParameterNameDlg(const qx::UiHooks& hooks, QWidget* parent, CParameterDlg* owner)
    : CUnicodeDialog(kNameTemplate, parent),
      m_Hooks(hooks),
      m_pOwner(owner),
      m_strName(qx::appui::LoadText(kNameProposal))
{
    // Enter in the name confirms it.
    SetDefId(IDC_OK);
}

CNewParameterNameDlg::~CNewParameterNameDlg() = default;

// The tests run in a fixed order, so a name with several defects gets the first message that
// applies. Length counts UTF-8 bytes, not letters: 15 letters of two bytes each make 30 and are
// refused, while 29 ASCII letters pass.
unsigned CNewParameterNameDlg::CheckName(const std::string& name)
{
    if (name.empty())
        return kNameEmpty;
    if (name.size() > kMaxNameBytes)
        return kNameTooLong;
    if (HasInvalidFileNameChar(name))
        return kNameBadCharacter;
    return 0;
}

bool CNewParameterNameDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    SetDlgItemTextFromId(this, IDC_CANCEL);
    SetDlgItemTextFromId(this, IDC_LABEL);
    if (auto* edit = Item<CGraphEditCtrl>(IDC_NAME)) {
        edit->SetTextUtf8(m_strName, false);
        // Without a hook the on-screen keypad counts as enabled.
        const bool softkey = m_Hooks.softkeyEnabled ? m_Hooks.softkeyEnabled() : true;
        edit->EnableOnScreenKeypad(softkey);
        if (const QWidget* p = parentWidget())
            edit->SetKeyboardWidth(std::max(p->width(), p->height()));
        edit->SetOnScreenKeypad(IDC_LABEL, 0, 1, 0x80000000u);
        edit->setFocus();
    }
    // By the MFC convention false tells that the focus was set here, so the default focus must not
    // replace it.
    return false;
}

bool CNewParameterNameDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_OK:
        OnConfirm();
        return true;
    case IDC_CANCEL:
        EndDialog(qx::ui::IDCANCEL);
        return true;
    default:
        return CUnicodeDialog::OnCommand(id);
    }
}

void CNewParameterNameDlg::OnConfirm()
{
    auto* edit = Item<CGraphEditCtrl>(IDC_NAME);
    std::string name;
    if (edit)
        edit->GetTextUtf8(name, false);
    if (const unsigned message = CheckName(name)) {
        UniMessageBoxId(message, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
        // EndDialog is not reached, so the dialog stays open with the typed text, and m_strName is
        // unchanged.
        if (edit)
            edit->setFocus();
        return;
    }
    m_strName = name;
    // The owner needs the name before the dialog ends, since OnNewSet uses it as soon as DoModal
    // returns IDOK.
    if (m_pOwner)
        m_pOwner->SetNewSetName(name);
    EndDialog(qx::ui::IDOK);
}

qx::ui::Brush CNewParameterNameDlg::OnCtlColor(qx::ui::DeviceContext* dc, QWidget* control, unsigned kind)
{
    // Its own light grey for itself and its texts, without the base's grey scheme.
    if (kind == qx::appui::CTLCOLOR_DLG || kind == qx::appui::CTLCOLOR_STATIC) {
        dc->SetBkColor(kBackground);
        // A null control means the dialog itself is being coloured.
        const QWidget* area = control ? control : this;
        dc->FillSolidRect(qx::ui::Rect{0, 0, area->width(), area->height()}, kBackground);
        // The area is filled already; the null brush adds no second background.
        return qx::ui::StockBrush(qx::ui::NULL_BRUSH);
    }
    return CUnicodeDialog::OnCtlColor(dc, control, kind);
}
