/*
 * Lays out a question dialog from a fixed table of three texts and two buttons. OnInitDialog then
 * loads the title by the template's number and has each control's text set from the control's own
 * id, so an id in the table also selects its wording.
 */
#include "app/configbase/CApplyWarningDialog.h"

#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"

#include <QLabel>

using qx::appui::DialogItem;

namespace {

QWidget* MakeCentredText(QWidget*)
{
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

constexpr DialogItem kItems[] = {
    {CApplyWarningDialog::IDC_TEXT, MakeCentredText, 7, 7, 230, 26, 0},
    {CApplyWarningDialog::IDC_OK_TEXT, qx::appui::kStatic, 7, 38, 230, 10, 0},
    {CApplyWarningDialog::IDC_CANCEL_TEXT, qx::appui::kStatic, 7, 50, 230, 10, 0},
    {1, qx::appui::kPushButton, 65, 72, 50, 14, 0},
    {2, qx::appui::kPushButton, 129, 72, 50, 14, 0},
};
constexpr qx::appui::DialogTemplate kTemplate{CApplyWarningDialog::kTemplateId, 244, 95, kItems, "MS Shell Dlg", 8};

}  // namespace

CApplyWarningDialog::CApplyWarningDialog(QWidget* parent) : CUnicodeDialog(kTemplate, parent) {}

CApplyWarningDialog::~CApplyWarningDialog() = default;

bool CApplyWarningDialog::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    // The texts must be set before the label is read back below, because the line-break
    // replacement works on the text already loaded.
    for (const int id : {IDC_TEXT, IDC_OK_TEXT, IDC_CANCEL_TEXT, 2, 1})
        SetDlgItemTextFromId(this, id);
    // The text's line break is "\r\n"; a label breaks at "\n" alone.
    if (auto* text = Item<QLabel>(IDC_TEXT))
        text->setText(text->text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
    return true;
}
