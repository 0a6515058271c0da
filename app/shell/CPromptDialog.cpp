/*
 * Asks for one text and keeps it only if the edit accepts it. The constructor sets up the edit's
 * checks, DoDataExchange brings the prompt and the proposed value into the controls, and OnOK
 * reads the edit directly before it closes the dialog.
 */
#include "app/shell/CPromptDialog.h"

#include "app/ui/controls/CFilteredEdit.h"
#include "app/ui/controls/ControlText.h"
#include "uikit/FieldExchange.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;

namespace {

// 186 × 46 dialog units.
constexpr DialogItem kPromptItems[] = {
    {CPromptDialog::IDC_PROMPT, qx::appui::kStatic, 7, 7, 115, 8, 0},
    {CPromptDialog::IDC_VALUE, MakeControl<CFilteredEdit>, 7, 20, 119, 14, 0},
    {1, qx::appui::kPushButton, 129, 7, 50, 14, 1},
    {2, qx::appui::kPushButton, 129, 24, 50, 14, 0},
};
constexpr qx::appui::DialogTemplate kPromptTemplate{CPromptDialog::kTemplateId, 186, 46, kPromptItems};

}  // namespace

CPromptDialog::CPromptDialog(std::u16string_view prompt, std::string_view value, QWidget* parent)
    : CUnicodeDialog(kPromptTemplate, parent), m_strPrompt(prompt), m_strValue(value), m_Edit(*Item<CFilteredEdit>(IDC_VALUE))
{
    m_Edit.SetFilter(kFilter);
    m_Edit.SetValidate(true);
}

CPromptDialog::~CPromptDialog() = default;

void CPromptDialog::DoDataExchange(qx::ui::FieldExchange& dx)
{
    CUnicodeDialog::DoDataExchange(dx);
    // The value travels in both directions, whereas the prompt is display text and is written only
    // when the controls are loaded.
    DDX_FilteredEdit(dx, IDC_VALUE, m_strValue);
    if (!dx.IsSaving())
        qx::appui::SetWindowTextW(*GetDlgItem(IDC_PROMPT), m_strPrompt);
}

bool CPromptDialog::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    SetDlgItemTextFromId(this, 2);
    m_Edit.selectAll();
    m_Edit.setFocus(Qt::OtherFocusReason);
    return true;
}

void CPromptDialog::OnOK()
{
    // The edit has shown its message for an empty or too long text.
    if (!m_Edit.ValidateText(true)) {
        m_Edit.setFocus(Qt::OtherFocusReason);
        return;
    }
    std::string value;
    // Reading into a local first keeps m_strValue at its former value when the read fails; the
    // dialog then stays open with the focus back in the edit.
    if (!m_Edit.GetTextUtf8(value, false)) {
        m_Edit.setFocus(Qt::OtherFocusReason);
        return;
    }
    m_strValue = std::move(value);
    EndDialog(qx::ui::IDOK);
}
