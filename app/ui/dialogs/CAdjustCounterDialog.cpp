/*
 * Reads one signed whole number from an edit field and keeps it in m_nOffset. OnInitDialog sets
 * the texts and empties the field at each showing, and OnOK runs the exchange, passing OK on to
 * the base class when the exchange succeeds. The title id has to be set before the dialog is
 * shown, since OnInitDialog reads it.
 */
#include "app/ui/dialogs/CAdjustCounterDialog.h"

#include <QLabel>
#include <QPushButton>

#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/ControlText.h"
#include "uikit/FieldExchange.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;

namespace {

constexpr int kCounterCaption = 9628;  // "Zähler anpassen", the template's caption

QWidget* MakeCounterPrompt(QWidget*)
{
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

// 204 × 65 dialog units.
constexpr DialogItem kCounterItems[] = {
    {CAdjustCounterDialog::IDC_PROMPT, MakeCounterPrompt, 12, 12, 132, 24, CAdjustCounterDialog::IDC_PROMPT},
    {CAdjustCounterDialog::IDC_OFFSET, MakeControl<CNumerEdit>, 48, 36, 60, 14, 0},
    {1, qx::appui::kPushButton, 147, 7, 50, 14, 1},
    {2, qx::appui::kPushButton, 147, 24, 50, 14, 2},
};
constexpr qx::appui::DialogTemplate kCounterTemplate{kCounterCaption, 204, 65, kCounterItems, "MS Shell Dlg", 8};

}  // namespace

CAdjustCounterDialog::CAdjustCounterDialog(QWidget* parent) : CUnicodeDialog(kCounterTemplate, parent)
{
    m_staticPrompt = Item<QLabel>(IDC_PROMPT);
    m_editOffset = Item<CNumerEdit>(IDC_OFFSET);
    m_btnCancel = Item<QPushButton>(2);
    // Whole base-10 numbers; no range and negative values allowed, a lone "-" while typing.
    m_editOffset->SetNumberType(0);
}

CAdjustCounterDialog::~CAdjustCounterDialog() = default;

bool CAdjustCounterDialog::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    // Entry 9624 is empty: no caption unless the caller gives one.
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    for (const unsigned id : {unsigned(IDC_PROMPT), 2u, 1u})
        SetDlgItemTextFromId(this, id);
    // Comes after the base call, so a number an exchange may have put there, such as the last
    // offset, does not show.
    m_editOffset->clear();
    // The later title wins over the one set above; with id 0 that one stays.
    if (m_nTitleId != 0)
        SetUnicodeTitle(qx::appui::LoadTextW(m_nTitleId));
    return true;
}

void CAdjustCounterDialog::DoDataExchange(qx::ui::FieldExchange& dx)
{
    CUnicodeDialog::DoDataExchange(dx);
    // No limits are passed, unlike a ranged field, so -5 is as acceptable as 5.
    dx.Int(IDC_OFFSET, m_nOffset);
}

void CAdjustCounterDialog::OnOK()
{
    // A failed exchange ends the click here and the dialog stays open for another try.
    if (UpdateData(true))
        CUnicodeDialog::OnOK();
}
