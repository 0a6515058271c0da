/*
 * Shows a message above six buttons and turns the one pressed into an answer code. A button press
 * arrives in OnCommand, while OnOK finds the focused button and hands its identifier to OnCommand,
 * so both work from one table. OnCancel stores its own code without the table. Each path sets
 * m_nResult before it ends the dialog, and DoModal returns that member once the base class has
 * finished running.
 */
#include "app/ui/dbclient/CQuorvantixFileTransferDialog.h"

#include <QApplication>
#include <QLabel>

#include "app/ui/controls/ControlText.h"

using qx::appui::DialogItem;
using TransferDlg = CQuorvantixFileTransferDialog;

namespace {

QWidget* MakeTransferMessage(QWidget*)
{
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// 434 × 50 dialog units: the message across the top, the answers in a row below it.
constexpr DialogItem kTransferItems[] = {
    {TransferDlg::IDC_MESSAGE, MakeTransferMessage, 7, 5, 420, 20, 0},
    {TransferDlg::IDC_RENAME, qx::appui::kPushButton, 7, 30, 62, 14, TransferDlg::IDC_RENAME},
    {TransferDlg::IDC_OVERWRITE, qx::appui::kPushButton, 73, 30, 64, 14, TransferDlg::IDC_OVERWRITE},
    {TransferDlg::IDC_OVERWRITE_ALL, qx::appui::kPushButton, 141, 30, 80, 14, TransferDlg::IDC_OVERWRITE_ALL},
    {TransferDlg::IDC_SKIP, qx::appui::kPushButton, 225, 30, 62, 14, TransferDlg::IDC_SKIP},
    {TransferDlg::IDC_SKIP_ALL, qx::appui::kPushButton, 291, 30, 78, 14, TransferDlg::IDC_SKIP_ALL},
    {TransferDlg::IDC_ABORT, qx::appui::kPushButton, 373, 30, 54, 14, 2},  // the template's own "Abbrechen"
};
// The row fills the width evenly: gaps of 4 units between buttons, and the last one ends at 373 +
// 54 = 427, leaving the same margin of 7 as on the left.
constexpr qx::appui::DialogTemplate kTransferTemplate{TransferDlg::kTemplateId, 434, 50, kTransferItems, "MS Shell Dlg", 8};

struct Answer {
    int id;
    int code;
};
constexpr Answer kTransferAnswers[] = {
    {TransferDlg::IDC_RENAME, TransferDlg::kRename},   {TransferDlg::IDC_OVERWRITE, TransferDlg::kOverwrite}, {TransferDlg::IDC_OVERWRITE_ALL, TransferDlg::kOverwriteAll},
    {TransferDlg::IDC_SKIP, TransferDlg::kSkip},       {TransferDlg::IDC_SKIP_ALL, TransferDlg::kSkipAll},    {TransferDlg::IDC_ABORT, TransferDlg::kAbort},
};

}  // namespace

CQuorvantixFileTransferDialog::CQuorvantixFileTransferDialog(std::u16string_view message, QWidget* parent)
    : CUnicodeDialog(kTransferTemplate, parent), m_strMessage(message)
{
}

CQuorvantixFileTransferDialog::~CQuorvantixFileTransferDialog() = default;

int CQuorvantixFileTransferDialog::DoModal()
{
    CUnicodeDialog::DoModal();
    return m_nResult;
}

bool CQuorvantixFileTransferDialog::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    // The loop needs these identifiers to stay consecutive, 11222 to 11226, and each doubles as
    // the number of its text. IDC_ABORT (11228) lies outside and keeps its template caption.
    for (int id = IDC_RENAME; id <= IDC_SKIP_ALL; ++id)
        SetDlgItemTextFromId(this, unsigned(id));
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    qx::appui::SetWindowTextW(*GetDlgItem(IDC_MESSAGE), m_strMessage);
    GetDlgItem(IDC_RENAME)->setFocus(Qt::OtherFocusReason);
    return true;
}

bool CQuorvantixFileTransferDialog::OnCommand(int id)
{
    for (const Answer& answer : kTransferAnswers) {
        if (answer.id == id) {
            m_nResult = answer.code;
            EndDialog(1);
            return true;
        }
    }
    return CUnicodeDialog::OnCommand(id);
}

void CQuorvantixFileTransferDialog::OnOK()
{
    // With the focus on no answer button the loop runs out and the dialog stays open, so Enter
    // cannot pick an answer by accident.
    const QWidget* focus = QApplication::focusWidget();
    for (const Answer& answer : kTransferAnswers)
        if (focus && focus == GetDlgItem(answer.id)) {
            OnCommand(answer.id);
            return;
        }
}

void CQuorvantixFileTransferDialog::OnCancel()
{
    m_nResult = kCancelled;
    EndDialog(2);
}
