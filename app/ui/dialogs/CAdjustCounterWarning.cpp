/*
 * Shows a fixed notice with a single OK button. There is no exchange and no result: OnInitDialog
 * loads the texts, and closing is left to the base class.
 */
#include "app/ui/dialogs/CAdjustCounterWarning.h"

#include <QLabel>

#include "app/ui/controls/ControlText.h"

using qx::appui::DialogItem;

namespace {

QWidget* MakeWarningText(QWidget*)
{
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Without wrapping, a text wider than the 135-unit control would be cut off instead of using
    // its second line.
    label->setWordWrap(true);
    return label;
}

// 204 × 65 dialog units, no caption.
constexpr DialogItem kWarningItems[] = {
    {CAdjustCounterWarning::IDC_TEXT, MakeWarningText, 7, 19, 135, 24, CAdjustCounterWarning::IDC_TEXT},
    {1, qx::appui::kPushButton, 147, 22, 50, 14, 1},
};
// Caption id 0 here, as OnInitDialog sets the title itself.
constexpr qx::appui::DialogTemplate kWarningTemplate{0, 204, 65, kWarningItems, "MS Shell Dlg", 8};

}  // namespace

CAdjustCounterWarning::CAdjustCounterWarning(QWidget* parent) : CUnicodeDialog(kWarningTemplate, parent) {}

CAdjustCounterWarning::~CAdjustCounterWarning() = default;

bool CAdjustCounterWarning::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));  // empty
    SetDlgItemTextFromId(this, IDC_TEXT);
    SetDlgItemTextFromId(this, 1);
    return true;
}
