/*
 * Edits the display settings of a bitmap logo: points or raster, inverted, and a scalable flag
 * that is only shown. SetTarget must supply the component and model before the dialog opens, since
 * OnInitDialog reads the component's fill properties into the members and controls. On OK, OnApply
 * compares the controls with the component's present values and, if something differs, sends a
 * changed copy of the properties to the model as one command. The component's own property object
 * is not edited here.
 */
#include "app/editcmds/layout/CGraphLogoMoreDlg.h"

#include <QCheckBox>
#include <QRadioButton>

#include "app/editcmds/CGraphPropertyCommand.h"
#include "app/editcmds/layout/LogoPageRules.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/ControlText.h"
#include "platform/diagram/Node.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;

namespace {

using LM = CGraphLogoMoreDlg;
constexpr DialogItem kLogoMoreItems[] = {
    {LM::IDC_DISPLAY_GROUP, qx::appui::kGroupBox, 7, 7, 199, 46, LM::IDC_DISPLAY_GROUP},
    {LM::IDC_POINTS, qx::appui::kRadioButton, 16, 20, 80, 10, LM::IDC_POINTS},
    {LM::IDC_RASTER, qx::appui::kRadioButton, 106, 20, 80, 10, LM::IDC_RASTER},
    {LM::IDC_INVERTED, qx::appui::kCheckBox, 16, 36, 180, 10, LM::IDC_INVERTED},
    {LM::IDC_FILL_GROUP, qx::appui::kGroupBox, 7, 60, 199, 34, LM::IDC_FILL_GROUP},
    {LM::IDC_SCALABLE, qx::appui::kCheckBox, 16, 74, 186, 10, LM::IDC_SCALABLE},
    {LM::IDC_OK, qx::appui::MakeControl<CBackgroundButton>, 45, 106, 56, 16, LM::IDC_OK},
    {LM::IDC_CANCEL, qx::appui::MakeControl<CBackgroundButton>, 112, 106, 56, 16, LM::IDC_CANCEL},
};
constexpr qx::appui::DialogTemplate kLogoMoreTemplate{LM::kTemplateId, 213, 130, kLogoMoreItems, "MS Shell Dlg", 8};

// Gives null for a null component, a missing property or a property of another class, so callers
// need just one check.
CGraphFillProperties* FillOf(qx::diagram::Node* component)
{
    return component != nullptr
               ? dynamic_cast<CGraphFillProperties*>(component->GetProperties().Find(CGraphFillProperties::kPropertyId))
               : nullptr;
}

}  // namespace

CGraphLogoMoreDlg::CGraphLogoMoreDlg(QWidget* parent) : CUnicodeDialog(kLogoMoreTemplate, parent, true)
{
    SetDefId(IDC_OK);
}

CGraphLogoMoreDlg::~CGraphLogoMoreDlg() = default;

void CGraphLogoMoreDlg::SetTarget(qx::diagram::Node* component, CGraphModel* model, CGraphController* controller)
{
    // The pointers are borrowed, not owned; the objects must stay alive until the dialog has
    // ended. The controller is only handed on to SetLogoCommandLimit.
    m_pComponent = component;
    m_pModel = model;
    m_pController = controller;
}

std::uint32_t CGraphLogoMoreDlg::ChangeHint(int modeBefore, bool invertedBefore, bool scalableBefore, int mode,
                                           bool inverted, bool scalable)
{
    // The result serves two purposes: it tells the command which values changed, and zero tells
    // OnApply to send no command. Only the before and after values count, so toggling a box twice
    // leaves no trace.
    std::uint32_t hint = 0;
    if (inverted != invertedBefore)
        hint = CGraphFillProperties::kInverted;
    if (mode != modeBefore)
        hint |= CGraphFillProperties::kFillType;
    if (scalable != scalableBefore)
        hint |= CGraphFillProperties::kScalable;
    return hint;
}

bool CGraphLogoMoreDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    for (unsigned id : {14643u, 14644u, 49080u, 49001u})
        SetDlgItemTextFromId(this, id);
    for (int id : {IDC_OK, IDC_CANCEL})
        if (auto* button = Item<CBackgroundButton>(id))
            button->SetBackgroundColor(0xE3E3E3);
    const CGraphFillProperties* fill = FillOf(m_pComponent);
    // Without a full target there is nothing to edit, so the dialog ends as cancelled during its
    // own initialisation. The public members then keep the values they had.
    if (m_pComponent == nullptr || m_pModel == nullptr || fill == nullptr) {
        EndDialog(qx::ui::IDCANCEL);
        return true;
    }
    m_nDisplayMode = fill->GetIntValue(CGraphFillProperties::kFillType);
    // Flags are stored as integers, and anything above zero counts as on.
    m_bInverted = fill->GetIntValue(CGraphFillProperties::kInverted) > 0;
    m_bScalable = fill->GetIntValue(CGraphFillProperties::kScalable) > 0;
    if (auto* scalable = Item<QCheckBox>(IDC_SCALABLE)) {
        scalable->setChecked(m_bScalable);
        // The box is locked but still holds the stored value. OnApply reads it like the others and
        // so normally gets the same value back.
        scalable->setEnabled(false);
    }
    if (auto* points = Item<QRadioButton>(IDC_POINTS))
        points->setChecked(m_nDisplayMode == 0);
    if (auto* raster = Item<QRadioButton>(IDC_RASTER))
        raster->setChecked(m_nDisplayMode == 1);
    if (auto* inverted = Item<QCheckBox>(IDC_INVERTED))
        inverted->setChecked(m_bInverted);
    return true;
}

bool CGraphLogoMoreDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_OK:
        // This dialog's buttons have ids of their own, 49080 and 49001, and are handled here.
        // Applying comes before EndDialog, while the controls still hold the user's choice.
        OnApply();
        EndDialog(qx::ui::IDOK);
        return true;
    case IDC_CANCEL:
        EndDialog(qx::ui::IDCANCEL);
        return true;
    default:
        return CUnicodeDialog::OnCommand(id);
    }
}

void CGraphLogoMoreDlg::OnApply()
{
    const CGraphFillProperties* fill = FillOf(m_pComponent);
    if (fill == nullptr || m_pModel == nullptr)
        return;
    // Each value starts from what was loaded and is replaced only if its control exists, so a
    // missing control cannot cause a change.
    int mode = m_nDisplayMode;
    if (auto* points = Item<QRadioButton>(IDC_POINTS); points != nullptr && points->isChecked())
        mode = 0;
    else if (auto* raster = Item<QRadioButton>(IDC_RASTER); raster != nullptr && raster->isChecked())
        mode = 1;
    const auto* invertedBox = Item<QCheckBox>(IDC_INVERTED);
    const bool inverted = invertedBox != nullptr ? invertedBox->isChecked() : m_bInverted;
    const auto* scalableBox = Item<QCheckBox>(IDC_SCALABLE);
    const bool scalable = scalableBox != nullptr ? scalableBox->isChecked() : m_bScalable;

    // The old values are read again from the component, not taken from the members, so the hint
    // describes the difference to its state at this moment.
    const int modeBefore = fill->GetIntValue(CGraphFillProperties::kFillType);
    const bool invertedBefore = fill->GetIntValue(CGraphFillProperties::kInverted) > 0;
    const bool scalableBefore = fill->GetIntValue(CGraphFillProperties::kScalable) > 0;
    const std::uint32_t hint = ChangeHint(modeBefore, invertedBefore, scalableBefore, mode, inverted, scalable);
    // The members are updated before the early return, so whoever reads them after OK sees the
    // final choice even when no command was needed.
    m_nDisplayMode = mode;
    m_bInverted = inverted;
    m_bScalable = scalable;
    if (hint == 0)
        return;
    // The new values go into a clone, and the component changes only through the command, which
    // the model needs for undo. The static_cast relies on Clone returning the same class. For
    // example, loaded as raster and not inverted, then switched to points: the copy gets mode 0
    // and inverted 0, and the hint is kFillType alone.
    std::shared_ptr<qx::diagram::Property> copy(fill->Clone());
    auto* values = static_cast<CGraphFillProperties*>(copy.get());
    values->SetInt(CGraphFillProperties::kFillType, mode);
    values->SetInt(CGraphFillProperties::kInverted, inverted ? 1 : 0);
    values->SetInt(CGraphFillProperties::kScalable, scalable ? 1 : 0);
    auto command = std::make_unique<CGraphPropertyCommand>(*m_pModel, copy, hint);
    // The limit has to be set before ExecuteCommand, which takes over ownership of the command.
    qx::editcmds::SetLogoCommandLimit(*command, m_pController);
    command->AddComponents({m_pComponent});
    m_pModel->ExecuteCommand(std::move(command));
}
