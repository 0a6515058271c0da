/*
 * Edits the outline and hatch fill values of a fill property set, as the common base of a classic
 * and a full dialog that add their parts through virtual hooks. OnInitDialog copies the set into
 * members and shows them; OnOK reads the controls back, refuses fill and outline both being off,
 * and lets CopyCommon and CopyExtra store the differences. With an external target these go
 * straight into the caller's objects, otherwise into a copy that Execute sends to the model in one
 * command. The target must be set before the dialog is initialised, since OnInitDialog closes it
 * when there is nothing to edit. MakeFillDialog and RunFillDialog choose, prepare and run a
 * dialog.
 */
#include "app/editcmds/CGraphFillParameterBaseDlg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <algorithm>
#include <cmath>
#include <functional>

#include "app/editcmds/CGraphBasePP.h"
#include "app/editcmds/CGraphFillParameterClassicDlg.h"
#include "app/editcmds/CGraphFillParameterDlg.h"
#include "app/editcmds/CGraphPropertyCommand.h"
#include "app/editcmds/EditorServices.h"
#include "app/editcmds/IPropertyHost.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/EditCommands.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/screen/DeviceColours.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/NumberText.h"
#include "platform/diagram/Node.h"
#include "platform/sys/ProfileStore.h"
#include "uikit/FieldExchange.h"

namespace {

// The configuration of the editor the dialog fills for: its model's, else its host's, else
// the open editor's; the defaults without an editor.
const CQxConfig& EditorConfig(const CGraphModel* model, const IPropertyHost* host)
{
    if (model != nullptr)
        return model->GetServices()->config;
    if (const qx::shell::AppServices* services = qx::editcmds::ServicesOf(host))
        return services->config;
    if (const qx::shell::AppServices* services = qx::editor::GetEditorServices())
        return services->config;
    // Static because the function returns a reference, which must stay valid after the call.
    static const CQxConfig defaults;
    return defaults;
}

}  // namespace

using Fill = CGraphFillProperties;

namespace {

constexpr int kMm = 16185;
constexpr int kInch = 16186;
// Equals 500 mm; the upper bound for both the border and the line distance.
constexpr float kMaxDistance = 500000.0f;  // micrometres
constexpr unsigned kMbOk = 0;

}  // namespace

CGraphFillParameterBaseDlg::CGraphFillParameterBaseDlg(const qx::appui::DialogTemplate& dialogTemplate, QWidget* parent)
    : CUnicodeDialog(dialogTemplate, parent, true)
{
    resize(DluX(dialogTemplate.cx), DluY(dialogTemplate.cy));
}

CGraphFillParameterBaseDlg::~CGraphFillParameterBaseDlg() = default;

void CGraphFillParameterBaseDlg::SetTarget(qx::diagram::Node* component, CGraphModel* model, CGraphController* controller)
{
    // Only the pointers are kept, so all three objects must outlive the dialog's use of them.
    m_pComponent = component;
    m_pModel = model;
    m_pController = controller;
}

CGraphFillProperties* CGraphFillParameterBaseDlg::TargetFill() const
{
    // The external flag decides alone: if it is set and the caller gave no set, the result is null
    // and the component is not tried instead. A missing set or one of another type gives null as
    // well.
    if (m_bExternalTarget)
        return m_pTargetFillProperties;
    return m_pComponent != nullptr ? dynamic_cast<Fill*>(m_pComponent->GetProperties().Find(Fill::kPropertyId)) : nullptr;
}

CGraphTwoIntProperty* CGraphFillParameterBaseDlg::TargetIndex() const
{
    if (m_bExternalTarget)
        return m_pTargetIndexProperty;
    return m_pComponent != nullptr ? dynamic_cast<CGraphTwoIntProperty*>(
                                         m_pComponent->GetProperties().Find(CGraphTemplateComponent::kParameterProperty))
                                   : nullptr;
}

// Asked afresh on each call rather than cached, so reading and showing follow the display unit in
// force at that moment.
float CGraphFillParameterBaseDlg::UnitScale() const
{
    int decimals = 4;
    float scale = 1.0f;
    CGraphBasePP::GetDisplayPrecision(decimals, scale);
    return scale;
}

void CGraphFillParameterBaseDlg::Enable(std::initializer_list<int> ids, bool on)
{
    // Ids without a control are skipped, so one list can serve dialogs with different controls.
    for (int id : ids)
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(on);
}

bool CGraphFillParameterBaseDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kCaptionText));
    for (int id : {1, 2})
        if (auto* button = Item<CBackgroundButton>(id))
            button->SetBackgroundColor(0xE3E3E3);
    // Five decimals hold only until showEvent sets the number that the display unit asks for.
    for (int id : {IDC_CURVE, IDC_BORDER, IDC_LINE_DISTANCE, IDC_DIRECTION, IDC_ANGLE_CHANGE}) {
        if (auto* edit = Item<CNumEdit>(id)) {
            edit->SetDecimals(5);
            edit->setMaxLength(10);
        }
    }
    // The two angle fields are left out because they accept values from -360 to 360.
    for (int id : {IDC_CURVE, IDC_BORDER, IDC_LINE_DISTANCE})
        if (auto* edit = Item<CNumEdit>(id))
            edit->SetNoNegative(true);
    if (auto* passes = Item<CNumEdit>(IDC_PASSES))
        passes->SetNumberType(0);
    InitExtra();
    const Fill* fill = TargetFill();
    if (fill == nullptr || (!m_bExternalTarget && m_pModel == nullptr)) {
        // Ends with 2, so RunFillDialog, which looks for 1, returns false.
        EndDialog(2);
        return true;
    }
    m_bOutline = fill->GetIntValue(Fill::kOutlineOn) == 1;
    m_bFill = fill->GetIntValue(Fill::kFillingOn) == 1;
    m_bCoverable = fill->GetIntValue(Fill::kPolylinesCoverable) == 1;
    m_fFillDirection = fill->GetFloatValue(Fill::kFillDirection);
    m_fAngleChange = fill->GetFloatValue(Fill::kAngleOffset);
    m_fCurveResolution = fill->GetFloatValue(Fill::kCurveResolution);
    m_fLineDistance = fill->GetFloatValue(Fill::kLineDistance);
    m_fBorderDistance = fill->GetFloatValue(Fill::kOutlineDistance);
    const int passes = fill->GetIntValue(Fill::kFillPasses);
    // One pass means that multiple filling is off. The pass field then gets 2, the smallest value
    // its check accepts: a stored 1 gives an unticked box and 2, a stored 5 a ticked box and 5.
    m_bMultiple = passes > 1 ? 1 : 0;
    m_nPasses = passes > 1 ? passes : 2;
    LoadExtra(*fill);
    // Clearing m_bFill before UpdateData(false) shows the box unticked, which in turn makes
    // UpdateEnabledStates grey out the fill settings.
    if (!m_bFillAllowed) {
        Enable({IDC_FILL, IDC_OUTLINE, IDC_COVERABLE}, false);
        m_bFill = 0;
    }
    UpdateData(false);
    // Must follow UpdateData(false), because it looks at the boxes and not at the members.
    UpdateEnabledStates();
    return true;
}

void CGraphFillParameterBaseDlg::showEvent(QShowEvent* event)
{
    CUnicodeDialog::showEvent(event);
    int decimals = 4;
    float scale = 1.0f;
    CGraphBasePP::GetDisplayPrecision(decimals, scale);
    // A display precision of five decimals is taken as the sign for inches; any other number shows
    // the millimetre texts.
    SetUnitTexts(decimals == 5);
    for (int id : {IDC_CURVE, IDC_BORDER, IDC_LINE_DISTANCE, IDC_DIRECTION, IDC_ANGLE_CHANGE})
        if (auto* edit = Item<CNumEdit>(id))
            edit->SetDecimals(decimals);
}

void CGraphFillParameterBaseDlg::SetUnitTexts(bool inch)
{
    for (int id : {15208, 15209, 15211})
        if (QWidget* label = GetDlgItem(id))
            qx::appui::SetWindowTextW(*label, qx::appui::LoadTextW(inch ? kInch : kMm));
}

void CGraphFillParameterBaseDlg::ShowLength(int id, float micrometres)
{
    if (auto* edit = Item<CNumEdit>(id))
        edit->SetText(qx::FormatFixed(double(micrometres) / m_fLengthScale / UnitScale(), 5));
}

// The inverse of ShowLength: 1.5 in the field becomes 1.5 * 1000 * 1 = 1500 micrometres. On a
// failed read the caller's value stays as it was.
bool CGraphFillParameterBaseDlg::ReadLength(qx::ui::FieldExchange& dx, int id, float& micrometres)
{
    double value = 0;
    dx.Double(id, value, 5);
    if (dx.Failed())
        return false;
    micrometres = static_cast<float>(value * m_fLengthScale * UnitScale());
    return true;
}

void CGraphFillParameterBaseDlg::DoDataExchange(qx::ui::FieldExchange& dx)
{
    // Runs in both directions. When saving, the fields are read, converted and then clamped; when
    // showing, the members are clamped first, so the fields never start outside the limits.
    dx.Int(IDC_PASSES, m_nPasses, 2, 10);
    if (dx.Failed())
        return;
    const float unit = UnitScale();
    const CQxConfig& config = EditorConfig(m_pModel, m_pHost);
    const float minVector = float(config.GetMinVectorLength()), maxVector = float(config.GetMaxVectorLength());
    const float minLine = float(config.GetMinFillingLineDistance());
    if (dx.IsSaving()) {
        double curve = 0;
        // The configured limits are in micrometres and are turned into display units for the
        // check. With scales of 1000 and 1, a minimum of 100 micrometres becomes 0.1 in the field.
        dx.Double(IDC_CURVE, curve, minVector / m_fLengthScale / unit, maxVector / m_fLengthScale / unit, 5);
        if (dx.Failed())
            return;
        m_fCurveResolution = static_cast<float>(curve * m_fLengthScale * unit);
        if (!ReadLength(dx, IDC_BORDER, m_fBorderDistance) || !ReadLength(dx, IDC_LINE_DISTANCE, m_fLineDistance))
            return;
        // Both angles go through locals, so neither member changes unless both fields are valid.
        double direction = 0, change = 0;
        dx.Double(IDC_DIRECTION, direction, -360.0, 360.0, 5);
        dx.Double(IDC_ANGLE_CHANGE, change, -360.0, 360.0, 5);
        if (dx.Failed())
            return;
        m_fFillDirection = static_cast<float>(direction);
        m_fAngleChange = static_cast<float>(change);
    }
    // ReadLength checks no range, so border and line distances are pulled into range here without
    // a message: 600000 micrometres becomes 500000. std::clamp requires the lower limit not to
    // exceed the upper one, so the configured values must be in that order.
    m_fCurveResolution = std::clamp(m_fCurveResolution, minVector, maxVector);
    m_fBorderDistance = std::clamp(m_fBorderDistance, 0.0f, kMaxDistance);
    m_fLineDistance = std::clamp(m_fLineDistance, minLine, kMaxDistance);
    if (!dx.IsSaving()) {
        ShowLength(IDC_CURVE, m_fCurveResolution);
        ShowLength(IDC_BORDER, m_fBorderDistance);
        ShowLength(IDC_LINE_DISTANCE, m_fLineDistance);
        if (auto* edit = Item<CNumEdit>(IDC_DIRECTION))
            edit->SetText(qx::FormatFixed(m_fFillDirection, 5));
        if (auto* edit = Item<CNumEdit>(IDC_ANGLE_CHANGE))
            edit->SetText(qx::FormatFixed(m_fAngleChange, 5));
    }
    // Reached only when the number fields were good; after a failed one the switches keep their
    // previous member values.
    dx.Check(IDC_MULTIPLE, m_bMultiple);
    dx.Check(IDC_FILL, m_bFill);
    dx.Check(IDC_OUTLINE, m_bOutline);
    dx.Check(IDC_COVERABLE, m_bCoverable);
    ExchangeExtra(dx);
}

void CGraphFillParameterBaseDlg::UpdateEnabledStates()
{
    // Reads the boxes themselves, so it is right straight after a click, before UpdateData has
    // run. The multiple-fill box can stay ticked while greyed out, which is why its dependent
    // fields need both conditions.
    auto* fill = Item<QAbstractButton>(IDC_FILL);
    auto* multiple = Item<QAbstractButton>(IDC_MULTIPLE);
    const bool f = fill != nullptr && fill->isChecked();
    const bool m = multiple != nullptr && multiple->isChecked();
    Enable({14851, IDC_ANGLE_CHANGE, 14850, IDC_PASSES, 15217}, f && m);
    Enable({IDC_MULTIPLE, 14846, IDC_DIRECTION, 14848, IDC_LINE_DISTANCE, 14847, IDC_BORDER, IDC_FILL_GROUP, 15209, 15211,
            15216},
           f);
}

void CGraphFillParameterBaseDlg::OnFillClicked()
{
    auto* box = Item<QAbstractButton>(IDC_FILL);
    // Switching off greys out the fill fields, so their contents are checked first. If one is
    // invalid the tick returns, and the user can still reach the field to correct it. Switching on
    // needs no check.
    if (box != nullptr && !box->isChecked() && !UpdateData(true))
        box->setChecked(true);
    UpdateEnabledStates();
}

void CGraphFillParameterBaseDlg::OnMultipleClicked()
{
    auto* box = Item<QAbstractButton>(IDC_MULTIPLE);
    // The same guard as for the fill box: a bad pass count or angle change must not end up in a
    // disabled field.
    if (box != nullptr && !box->isChecked() && !UpdateData(true))
        box->setChecked(true);
    UpdateEnabledStates();
}

bool CGraphFillParameterBaseDlg::OnCommand(int id)
{
    if (id == IDC_FILL) {
        OnFillClicked();
        return true;
    }
    if (id == IDC_MULTIPLE) {
        OnMultipleClicked();
        return true;
    }
    return CUnicodeDialog::OnCommand(id);
}

void CGraphFillParameterBaseDlg::WriteFloatKey(const char* key, float value)
{
    GetAppProfile().WriteProfileString(kProfileSection, key, qx::FormatFixed(value, 5));
}

namespace {

// Values read back from the five-decimal texts differ from the stored ones by less than
// half the last shown digit; that is no change.
bool SameLength(float a, float b, float unit) { return std::fabs(a - b) <= 0.051f * unit; }
// Angles have no unit factor: 45.00004 against 45 counts as unchanged, 45.0001 as a change.
bool SameAngle(float a, float b) { return std::fabs(a - b) <= 0.000051f; }

}  // namespace

bool CGraphFillParameterBaseDlg::CopyCommon(Fill& fill)
{
    // The length tolerance grows with the display unit, as one shown digit then stands for more
    // micrometres. At a scale of 1, 1500.04 against 1500 is no change.
    const float unit = UnitScale();
    bool changed = false;
    // Stores a switch only if it differs and, unlike the helpers for lengths and angles, writes
    // nothing to the profile.
    auto flag = [&](std::uint32_t id, int value) {
        if (fill.GetIntValue(id) != value) {
            fill.SetInt(id, value);
            changed = true;
        }
    };
    auto length = [&](std::uint32_t id, float value, const char* key) {
        if (!SameLength(fill.GetFloatValue(id), value, unit)) {
            fill.SetFloat(id, value);
            changed = true;
            if (key != nullptr)
                WriteFloatKey(key, value);
        }
    };
    auto angle = [&](std::uint32_t id, float value, const char* key) {
        if (!SameAngle(fill.GetFloatValue(id), value)) {
            fill.SetFloat(id, value);
            changed = true;
            WriteFloatKey(key, value);
        }
    };
    flag(Fill::kOutlineOn, m_bOutline);
    flag(Fill::kFillingOn, m_bFill);
    flag(Fill::kPolylinesCoverable, m_bCoverable);
    angle(Fill::kFillDirection, m_fFillDirection, "FillDir");
    angle(Fill::kAngleOffset, m_fAngleChange, "DirOffset");
    // The null key keeps the curve resolution out of the profile; it is stored in the fill set
    // only.
    length(Fill::kCurveResolution, m_fCurveResolution, nullptr);
    length(Fill::kLineDistance, m_fLineDistance, "LineDist");
    length(Fill::kOutlineDistance, m_fBorderDistance, "OutlineDist");
    // With the box off, 1 is stored whatever the pass field holds, which OnInitDialog later reads
    // back as multiple filling off.
    const int passes = m_bMultiple ? m_nPasses : 1;
    if (fill.GetIntValue(Fill::kFillPasses) != passes) {
        fill.SetInt(Fill::kFillPasses, passes);
        changed = true;
        GetAppProfile().WriteProfileInt(kProfileSection, "Level", passes);
    }
    return changed;
}

void CGraphFillParameterBaseDlg::OnOK()
{
    // The host's current component replaces the one from SetTarget. This must come before
    // TargetFill, which looks the fill set up in m_pComponent.
    if (!m_bExternalTarget && m_pHost != nullptr && m_pHost->GetComponent() != nullptr)
        m_pComponent = m_pHost->GetComponent();
    Fill* target = TargetFill();
    if (target == nullptr || (!m_bExternalTarget && m_pModel == nullptr)) {
        EndDialog(2);
        return;
    }
    // A field that fails its check keeps the dialog open, with nothing written to the set or the
    // profile.
    if (!UpdateData(true))
        return;
    if (!m_bFill && !m_bOutline) {
        UniMessageBoxId(kBothOffText, kMbOk);
        if (QWidget* box = GetDlgItem(IDC_FILL)) {
            activateWindow();
            box->setFocus();
        }
        return;
    }
    // In normal mode the edits go into a copy, so the component's own set stays untouched until
    // the command runs. With an external target no copy is made and the reference below leads to
    // the caller's object.
    std::shared_ptr<Fill> copy = m_bExternalTarget ? nullptr : std::make_shared<Fill>(*target);
    Fill& edited = m_bExternalTarget ? *target : *copy;
    bool changed = CopyCommon(edited);
    // CopyExtra stands on the left of the || on purpose: the other way round it would be skipped
    // as soon as CopyCommon had found a change, and the added values would be lost.
    changed = CopyExtra(edited) || changed;
    std::shared_ptr<CGraphTwoIntProperty> index = ChangedIndex();
    if (m_bExternalTarget) {
        // The caller builds its one command from the objects; a changed index goes back
        // to it as well.
        if (index != nullptr && m_pTargetIndexProperty != nullptr) {
            m_pTargetIndexProperty->SetInt(index->GetInt());
            m_pTargetIndexProperty->SetSecond(index->GetSecond());
        }
        m_nResult = -1;
        EndDialog(1);
        return;
    }
    // OK without a change counts as success but sends no command.
    if (!changed && index == nullptr) {
        EndDialog(1);
        return;
    }
    m_nResult = kChangeMark;
    // A refusal is never reported as done: the dialog stays open.
    if (!Execute(changed ? copy : nullptr, index))
        return;
    EndDialog(1);
}

bool CGraphFillParameterBaseDlg::Execute(std::shared_ptr<Fill> fill, std::shared_ptr<CGraphTwoIntProperty> index)
{
    // Needs at least one non-null argument and a model, which OnOK has checked. Two changes share
    // one command, so they are carried out together; the fill set carries the general change mark,
    // the index pair its own property id.
    std::unique_ptr<CGraphPropertyCommand> command;
    if (fill != nullptr && index != nullptr) {
        command = std::make_unique<CGraphPropertyCommand>(*m_pModel);
        command->AddProperty(fill, kChangeMark);
        command->AddProperty(index, CGraphTemplateComponent::kParameterProperty);
    } else if (fill != nullptr) {
        command = std::make_unique<CGraphPropertyCommand>(*m_pModel, fill, kChangeMark);
    } else {
        command = std::make_unique<CGraphPropertyCommand>(*m_pModel, index, CGraphTemplateComponent::kParameterProperty);
    }
    // For an elliptic field the command also gets the marking rectangle, which has to be set
    // before it is executed.
    if (m_pController != nullptr && m_pController->Commands().IsEllipticField()) {
        qx::diagram::IntRect r{};
        m_pController->Commands().GetMarkingRect(r);
        command->SetRect(r.left, r.top, r.right, r.bottom);
    }
    command->AddComponents({m_pComponent});
    // The model takes over the command, and a result of 0 means refused, which makes OnOK leave
    // the dialog open.
    return m_pModel->ExecuteCommand(std::move(command)) != 0;
}

namespace qx::editcmds {

namespace {
std::function<bool()>& ClassicChoice()
{
    // One choice for the whole program, created on first use so that it does not depend on the
    // order in which static objects are initialised.
    static std::function<bool()> choice;
    return choice;
}
}  // namespace

// Passing an empty function removes an earlier choice and lets the configuration decide again.
void SetFillDialogChoice(std::function<bool()> classic) { ClassicChoice() = std::move(classic); }

std::unique_ptr<CGraphFillParameterBaseDlg> MakeFillDialog(QWidget* parent)
{
    // The stored function is tested before the call because calling an empty std::function throws.
    // Without it, null arguments make EditorConfig use the open editor's configuration or the
    // defaults.
    const bool classic = ClassicChoice() ? ClassicChoice()() : EditorConfig(nullptr, nullptr).UseClassicFillingsDialog();
    if (classic)
        return std::make_unique<CGraphFillParameterClassicDlg>(parent);
    return std::make_unique<CGraphFillParameterDlg>(parent);
}

bool RunFillDialog(IPropertyHost* host, qx::diagram::Node& component, CGraphModel* model, CGraphController* controller)
{
    std::unique_ptr<CGraphFillParameterBaseDlg> dialog = MakeFillDialog();
    // Host and target must be in place before DoModal, since initialising the dialog already reads
    // them. The dialog is destroyed on return, so only whether it ended with 1 is passed on.
    dialog->m_pHost = host;
    dialog->SetTarget(&component, model, controller);
    return dialog->DoModal() == 1;
}

}  // namespace qx::editcmds
