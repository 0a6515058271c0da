// The value fields of the parameter-set editor: set-up, exchange with the working copy,
// their handlers, the laser kind's rows and the access rights.
#include "app/configbase/pset/CParameterDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSlider>

#include "app/configbase/pset/internal/ParameterDlgControls.h"
#include "app/screen/DeviceColours.h"
#include "app/ui/UiHooks.h"
#include "app/ui/access/CAccessRights.h"
#include "app/ui/controls/KeyboardExports.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/CSKPEdit.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/NumberText.h"
#include "core/persist/Rounding.h"
#include "core/persist/TextHelpers.h"
#include "platform/sys/ProfileStore.h"
#include "uikit/FieldExchange.h"
#include "uikit/QtText.h"

using qx::pset::NumberOf;

namespace {

// Catalogue texts for OnFieldEdited, shown through ShowWithNumber: the first is given the highest
// frequency for the current Q-switch time, the second the longest Q-switch time for the current
// frequency.
constexpr unsigned kFrequencyTooHigh = 16132, kQSwitchTooLong = 16133;

// The largest number of characters a user can type into a field. Signs and decimal points count
// too, unless the field takes digits alone.
struct Limit {
    int id;
    int chars;
};
// The two speed fields have no entry, so ConnectFields leaves their validators as they are.
constexpr Limit kTextLimits[] = {{CParameterDlg::IDC_JUMP_DELAY, 4}, {CParameterDlg::IDC_MARK_DELAY, 3},
                                 {CParameterDlg::IDC_STROKE_DELAY, 4}, {CParameterDlg::IDC_ON_DELAY, 5},
                                 {CParameterDlg::IDC_OFF_DELAY, 4}, {CParameterDlg::IDC_INTENSITY, 5},
                                 {CParameterDlg::IDC_FREQUENCY, 7}, {CParameterDlg::IDC_QSWITCH, 5},
                                 {CParameterDlg::IDC_FPS, 4}, {CParameterDlg::IDC_GREY, 3},
                                 {CParameterDlg::IDC_PULSE_WIDTH, 5}, {CParameterDlg::IDC_LINE_WIDTH, 7},
                                 {CParameterDlg::IDC_OVERLAP, 5}, {CParameterDlg::IDC_MIN_VECTOR, 8},
                                 {CParameterDlg::IDC_MAX_VECTOR, 9}};

// Serves up-down controls and sliders alike; for a slider the numbers are positions, which need
// not be in the field's unit.
struct SpinRange {
    int id, minimum, maximum;
};
// Starting ranges. ReadFields later replaces the two speed ranges with ones in the shown unit, and
// RenewOnDelayRange replaces the laser-on range.
constexpr SpinRange kSpinRanges[] = {{CParameterDlg::IDC_MARK_SPEED_SPIN, 1, 30000},
                                     {CParameterDlg::IDC_JUMP_SPEED_SPIN, 500, 40000},
                                     {CParameterDlg::IDC_JUMP_DELAY_SPIN, 0, 5000},
                                     {CParameterDlg::IDC_MARK_DELAY_SPIN, 0, 999},
                                     {CParameterDlg::IDC_STROKE_DELAY_SPIN, 0, 2000},
                                     {CParameterDlg::IDC_ON_DELAY_SPIN, 0, 1000},
                                     {CParameterDlg::IDC_OFF_DELAY_SPIN, 0, 1000}};

// Slider positions are whole numbers, so the FPS slider counts hundredths: 0 to 300 stands for
// 0.00 to 3.00. The pulse-width slider cannot move while its range is 0 to 0; OnFieldEdited gives
// it the range of the current limits.
constexpr SpinRange kSliderRanges[] = {{CParameterDlg::IDC_INTENSITY_SLIDER, 0, 100},
                                       {CParameterDlg::IDC_FREQUENCY_SLIDER, 10, 65000},
                                       {CParameterDlg::IDC_QSWITCH_SLIDER, 1, 999},
                                       {CParameterDlg::IDC_FPS_SLIDER, 0, 300},
                                       {CParameterDlg::IDC_GREY_SLIDER, 1, 100},
                                       {CParameterDlg::IDC_PULSE_WIDTH_SLIDER, 0, 0}};

// Cuts towards zero, so 19.9 gives 19 and -3.7 gives -3. The clamp comes first because converting
// a double beyond the int range is undefined, and a user can type such a number.
int CutInt(double value)
{
    return static_cast<int>(std::trunc(std::clamp(value, -2147483648.0, 2147483647.0)));
}

// The catalogue text with its "%d" replaced by the number, in an OK box.
void ShowWithNumber(unsigned id, int number)
{
    std::string message = qx::appui::LoadText(id);
    // The first "%d" is replaced; a text without one is shown unchanged.
    const std::size_t at = message.find("%d");
    if (at != std::string::npos)
        message.replace(at, 2, qx::FormatInt(number));
    UniMessageBox(Utf8ToCStringW(message), qx::ui::MB_OK);
}

}  // namespace

// Puts the earlier m_bFilling value back instead of clearing it, so a call from inside WriteFields
// leaves the flag raised until WriteFields itself ends. An id without a line edit is ignored.
void CParameterDlg::SetText(int id, const std::string& text)
{
    if (auto* edit = Item<QLineEdit>(id)) {
        const bool filling = m_bFilling;
        m_bFilling = true;
        edit->setText(qx::ui::ToQString(text));
        m_bFilling = filling;
    }
}

std::string CParameterDlg::Text(int id) const
{
    const auto* edit = Item<QLineEdit>(id);
    // A missing control reads like an empty field, so callers need no check of their own.
    return edit ? qx::ui::ToUtf8(edit->text()) : std::string();
}

void CParameterDlg::SetSlider(int id, int position)
{
    if (auto* slider = Item<QSlider>(id)) {
        // Without the block, valueChanged would reach OnSliderMoved, which writes the slider's
        // whole position back into the field. Typing 12.5 as intensity puts the slider at 12, and
        // the field would then turn into "12" under the user's hands.
        const QSignalBlocker block(slider);
        slider->setValue(position);
    }
}

void CParameterDlg::SelectFieldText(int id)
{
    if (auto* edit = Item<QLineEdit>(id)) {
        edit->setFocus();
        edit->selectAll();
    }
}

// Run this once per dialog: a second call would connect the handlers again, and one edit would
// then be handled twice. The slider ranges are set before the signals are connected, so a position
// moved by its new range does not arrive as a user change.
void CParameterDlg::ConnectFields()
{
    // The limits hold for typing only, as the old edits' did: a text the dialog writes
    // (the Q-switch time's "19.000") is shown whole.
    for (const Limit& limit : kTextLimits) {
        auto* edit = Item<QLineEdit>(limit.id);
        if (!edit)
            continue;
        // An edit that already has a validator is taken to be a digits field; others accept
        // anything but a line break. This must be asked before the new validator is installed
        // below. For the frequency the pattern becomes [0-9]{0,7} or [^\n]{0,7}.
        const bool digits = edit->validator() != nullptr;
        const QString pattern = QStringLiteral("%1{0,%2}").arg(digits ? QStringLiteral("[0-9]") : QStringLiteral("[^\\n]")).arg(limit.chars);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    }
    for (const SpinRange& range : kSpinRanges)
        if (auto* spin = Item<qx::pset::UpDownControl>(range.id))
            spin->SetRangeKeepingField(range.minimum, range.maximum);
    for (const SpinRange& range : kSliderRanges)
        if (auto* slider = Item<QSlider>(range.id))
            slider->setRange(range.minimum, range.maximum);
    if (auto* comment = Item<CGraphEditCtrl>(IDC_COMMENT)) {
        comment->SetOnScreenKeypad(IDC_COMMENT_GROUP, 0, 3, 0);
    }
    const bool softkey = qx::appui::IsSoftkeyEnabled(m_Services.uiHooks);
    // A row ties a label, an edit and an optional partner, which is either an up-down control or a
    // slider. A row whose edit is missing is skipped whole, so its slider is not connected either.
    for (const qx::pset::FieldRow& row : qx::pset::ParameterDlgRows()) {
        auto* edit = Item<QLineEdit>(row.edit);
        if (!edit)
            continue;
        if (auto* keypad = dynamic_cast<CSKPEdit*>(edit)) {
            keypad->SetOnScreenKeypad(static_cast<unsigned>(row.label), 0, 5, 0x40000000u);
            keypad->EnableOnScreenKeypad(softkey);
        }
        const int id = row.edit;
        // Qt emits textEdited for the user's changes but not for setText, so OnFieldEdited can
        // correct its own field through SetText without being called again.
        connect(edit, &QLineEdit::textEdited, this, [this, id] {
            if (!m_bFilling)
                OnFieldEdited(id);
        });
        // The arrows or the slider beside a field carry the field's name for screen readers
        // (the row's label names only the field).
        if (QWidget* partner = row.partner ? GetDlgItem(row.partner) : nullptr) {
            if (auto* label = Item<QLabel>(row.label)) {
                // The colon belongs to the visible label and not to the name: "Delay:" is
                // announced as "Delay".
                QString name = label->text().trimmed();
                if (name.endsWith(u':'))
                    name.chop(1);
                partner->setAccessibleName(name);
            }
        }
        if (auto* spin = Item<qx::pset::UpDownControl>(row.partner))
            spin->SetBuddy(edit);
        if (auto* slider = Item<QSlider>(row.partner)) {
            const int sliderId = row.partner;
            // Unlike textEdited, valueChanged also fires when code moves the slider. That is why
            // code that sets a position or range after this point blocks the slider's signals.
            connect(slider, &QSlider::valueChanged, this, [this, sliderId](int position) {
                if (!m_bFilling)
                    OnSliderMoved(sliderId, position);
            });
        }
    }
    if (auto* cw = Item<QCheckBox>(IDC_CW))
        connect(cw, &QCheckBox::clicked, this, [this](bool checked) {
            // The mode has to change before WriteFields runs, because WriteFields picks the
            // default or the working frequency and Q-switch time by it. Unchecking thus brings
            // back the two values that the working copy kept while the defaults were shown.
            OnCwChanged(checked);
            if (!checked)
                WriteFields();
            SetModified(true);
        });
}

void CParameterDlg::SetUnitTexts()
{
    // The profile value 1 selects inch; a missing entry counts as 0, the other unit. The field
    // conversions here take m_bInch, so this must run before fields are filled or read.
    m_bInch = GetAppProfile().GetProfileInt("Unit", "Unit", 0) == 1;
    const std::u16string speed = qx::appui::LoadTextW(m_bInch ? 12302 : 12301);
    const std::u16string length = qx::appui::LoadTextW(m_bInch ? 16186 : 16185);
    for (const int id : {12156, 12170})
        if (QWidget* label = GetDlgItem(id))
            qx::appui::SetWindowTextW(*label, speed);
    for (const int id : {12158, 12171, 12172})
        if (QWidget* label = GetDlgItem(id))
            qx::appui::SetWindowTextW(*label, length);
    // WriteFields later asks the line-width edit for this count and formats both vector lengths
    // with it too, so the three fields need the same number of decimals.
    for (const int id : {IDC_LINE_WIDTH, IDC_MIN_VECTOR, IDC_MAX_VECTOR})
        if (auto* edit = Item<CNumEdit>(id))
            edit->SetDecimals(m_bInch ? 5 : 3);
}

// The result depends on the jump delay and frequency in the working copy. Whoever changes one of
// these must call RenewOnDelayRange afterwards, as the handlers and WriteFields do.
int CParameterDlg::GetLaserOnDelayMinimum() const
{
    return qx::pset::LaserOnDelayMinimum(m_kind, m_work.jumpDelay, m_work.frequency, m_iMinFrequency);
}

// Adjusts the arrows alone. A typed laser-on delay below the new minimum is left standing until
// ReadFields checks it.
void CParameterDlg::RenewOnDelayRange()
{
    if (auto* spin = Item<qx::pset::UpDownControl>(IDC_ON_DELAY_SPIN))
        spin->SetRangeKeepingField(GetLaserOnDelayMinimum(), qx::pset::kLaserOnDelayMaximum);
}

void CParameterDlg::UpdateLaserTypeControls()
{
    const CQxConfig* config = &m_Services.config;
    // The laser kind is combined with what the configuration supports for this laser name; the
    // callback answers for one property at a time.
    const qx::pset::FieldVisibility v = qx::pset::VisibleFields(
        m_kind, [&](int kind) { return config->IsParameterPropertySupported(kind, m_strLaserName); });
    const auto show = [this](std::initializer_list<int> ids, bool on) {
        for (const int id : ids)
            if (QWidget* control = GetDlgItem(id))
                control->setVisible(on);
    };
    // Hiding a row does not take it out of the exchange: ReadFields chooses the rows to read by
    // m_kind and the mode, not by visibility.
    show({IDC_QSWITCH, 12147, 12181, IDC_QSWITCH_SLIDER}, v.qSwitch);
    show({IDC_FPS, 12148, IDC_FPS_SLIDER}, v.fps);
    show({IDC_GREY, 12166, IDC_GREY_SLIDER, 12289}, v.grey);
    show({IDC_CW}, v.cwBox);
    // The Q-switch and pulse-width rows share a place; at most one is shown.
    show({12291, IDC_PULSE_WIDTH, 12294, IDC_PULSE_WIDTH_SLIDER}, v.pulseWidth && !v.qSwitch);
}

// Disables controls for missing rights and enables none, so a control that is already disabled for
// another reason stays so.
void CParameterDlg::ApplyAccessRights()
{
    const CAccessRights& rights = qx::appui::GetAccessRights(m_Services.uiHooks);
    struct Rule {
        CAccessRights::Right right;
        int edit, slider;
    };
    // A slider id of 0 means that the field has no slider to disable along with it.
    static constexpr Rule kRules[] = {
        {CAccessRights::kPSetMarkSpeed, IDC_MARK_SPEED, 0},      {CAccessRights::kPSetJumpSpeed, IDC_JUMP_SPEED, 0},
        {CAccessRights::kPSetJumpDelay, IDC_JUMP_DELAY, 0},      {CAccessRights::kPSetMarkDelay, IDC_MARK_DELAY, 0},
        {CAccessRights::kPSetStrokeDelay, IDC_STROKE_DELAY, 0},  {CAccessRights::kPSetLaserOnDelay, IDC_ON_DELAY, 0},
        {CAccessRights::kPSetLaserOffDelay, IDC_OFF_DELAY, 0},   {CAccessRights::kPSetPower, IDC_INTENSITY, IDC_INTENSITY_SLIDER},
        {CAccessRights::kPSetFrequency, IDC_FREQUENCY, IDC_FREQUENCY_SLIDER},
        {CAccessRights::kPSetQSWidth, IDC_QSWITCH, IDC_QSWITCH_SLIDER},
        {CAccessRights::kPSetFPSCorrection, IDC_FPS, IDC_FPS_SLIDER},
        {CAccessRights::kPSetGreyScale, IDC_GREY, IDC_GREY_SLIDER},
        {CAccessRights::kPSetLineWidth, IDC_LINE_WIDTH, 0},      {CAccessRights::kPSetOverlap, IDC_OVERLAP, 0},
        {CAccessRights::kPSetMinVector, IDC_MIN_VECTOR, 0},      {CAccessRights::kPSetMaxVector, IDC_MAX_VECTOR, 0},
        {CAccessRights::kPSetComment, IDC_COMMENT, 0},
    };
    for (const Rule& rule : kRules) {
        if (rights.HasRight(rule.right))
            continue;
        for (const int id : {rule.edit, rule.slider})
            if (QWidget* control = id ? GetDlgItem(id) : nullptr)
                control->setEnabled(false);
    }
    // Pulse width has no right in the table above; its field and slider are locked when the user
    // may edit no parameter at all.
    if (!rights.CanEditAnyParameter())
        for (const int id : {IDC_PULSE_WIDTH, IDC_PULSE_WIDTH_SLIDER})
            if (QWidget* control = GetDlgItem(id))
                control->setEnabled(false);
}

// --- exchange ---------------------------------------------------------------------------------------------

bool CParameterDlg::ReadFields()
{
    qx::ui::FieldExchange dx(*this, true);
    double number = 0;
    // m_bInvalid tells WriteFields that a read failed, so that it brings frequency and pulse width
    // back into range.
    const auto fail = [this] {
        m_bInvalid = true;
        return false;
    };
    dx.Double(IDC_MARK_SPEED, number);
    if (dx.Failed())
        return fail();
    // Speeds are read without a range here, because the field is in the shown unit; the limits are
    // applied further down, on the converted value.
    m_work.vMark = qx::pset::SpeedFromField(number, m_bInch);
    dx.Double(IDC_JUMP_SPEED, number);
    if (dx.Failed())
        return fail();
    m_work.vJump = qx::pset::SpeedFromField(number, m_bInch);
    dx.Int(IDC_JUMP_DELAY, m_work.jumpDelay, 0, 5000);
    dx.Int(IDC_MARK_DELAY, m_work.markDelay, 0, 999);
    dx.Int(IDC_STROKE_DELAY, m_work.strokeDelay, 0, 2000);
    dx.Int(IDC_OFF_DELAY, m_work.laserOffDelay, 0, 1000);
    dx.Double(IDC_INTENSITY, m_work.intensity, 0, 100);
    if (dx.Failed())
        return fail();
    if (m_kind.qSwitched) {
        dx.Double(IDC_FPS, m_work.fps, 0, 3);
        int grey = m_work.grey;
        dx.Int(IDC_GREY, grey, 1, 100);
        if (dx.Failed())
            return fail();
        m_work.grey = grey;
    }
    // The overlap field shows the whole number of a value kept to 0.1; unchanged, it keeps it.
    if (Text(IDC_OVERLAP) != qx::pset::OverlapText(m_work.overlap) || !qx::pset::kOverlapRange.Contains(m_work.overlap))
        dx.Double(IDC_OVERLAP, m_work.overlap, -50, 50);
    if (dx.Failed())
        return fail();
    // In mode 'c' the two fields show the defaults. Reading them would overwrite the working
    // frequency and Q-switch time that unchecking the box has to restore.
    if (m_work.mode != 'c') {
        if (m_kind.qSwitched)
            dx.Double(IDC_QSWITCH, m_work.qSwitch, 1, 999);
        // Before the dialog is shown, the frequency is taken over without a range check, so a
        // stored value outside the limits brings up no message while the dialog is still opening.
        if (m_bShown)
            dx.Int(IDC_FREQUENCY, m_work.frequency, m_iMinFrequency, std::max(m_iMinFrequency, m_iMaxFrequency));
        else
            m_work.frequency = static_cast<int>(NumberOf(Text(IDC_FREQUENCY)));
        if (dx.Failed())
            return fail();
    }
    if (m_kind.pulseWidth) {
        // Two limits of 0 mean that no pulse-width range is known; the number is then taken as it
        // stands.
        if (m_bShown && (m_iMinPulseWidth != 0 || m_iMaxPulseWidth != 0))
            dx.Int(IDC_PULSE_WIDTH, m_work.pulseWidth, m_iMinPulseWidth, std::max(m_iMinPulseWidth, m_iMaxPulseWidth));
        else
            m_work.pulseWidth = static_cast<int>(NumberOf(Text(IDC_PULSE_WIDTH)));
        if (dx.Failed())
            return fail();
    }
    // Must follow the jump delay and frequency, since the minimum is worked out from the values
    // just read.
    dx.Int(IDC_ON_DELAY, m_work.laserOnDelay, GetLaserOnDelayMinimum(), qx::pset::kLaserOnDelayMaximum);
    if (dx.Failed())
        return fail();
    m_work.lineWidth = qx::pset::LineWidthFromField(NumberOf(Text(IDC_LINE_WIDTH)), m_bInch);
    m_work.minVector = qx::pset::VectorFromField(NumberOf(Text(IDC_MIN_VECTOR)), m_bInch);
    m_work.maxVector = qx::pset::VectorFromField(NumberOf(Text(IDC_MAX_VECTOR)), m_bInch);
    qx::pset::LimitedValues limited{m_work.vMark, m_work.vJump, m_work.lineWidth, m_work.minVector, m_work.maxVector};
    // Works on converted values, so the limits are the same for both units. A value changed here
    // appears in its field at the next WriteFields, not at once.
    qx::pset::ApplyLimits(limited, m_limits);
    m_work.vMark = limited.vMark;
    m_work.vJump = limited.vJump;
    m_work.lineWidth = limited.lineWidth;
    m_work.minVector = limited.minVector;
    m_work.maxVector = limited.maxVector;
    // The speed arrows count in the shown unit, so the stored-unit bounds are divided by the
    // factor and cut. A factor of 25.4, for example, would turn 500 to 40000 into 19 to 1574.
    const double factor = qx::pset::UnitFactor(m_bInch);
    if (auto* spin = Item<qx::pset::UpDownControl>(IDC_JUMP_SPEED_SPIN))
        spin->SetRangeKeepingField(static_cast<int>(500 / factor), static_cast<int>(40000 / factor));
    // The lower end stays 1 in both units; divided by a factor above 1 it would be cut to 0.
    if (auto* spin = Item<qx::pset::UpDownControl>(IDC_MARK_SPEED_SPIN))
        spin->SetRangeKeepingField(1, static_cast<int>(30000 / factor));
    return true;
}

// Fills the fields from the working copy, but may first change the working copy itself, so that
// the shown and the stored values agree. m_bFilling stays raised throughout, so the edit and
// slider handlers do not take the writing for user input.
void CParameterDlg::WriteFields()
{
    const bool filling = m_bFilling;
    m_bFilling = true;
    if (m_bShown && m_bInvalid) {
        // std::clamp requires a lower bound not above the upper one, which std::max ensures even
        // when the maximum is configured below the minimum. With limits of 10 and 65000, a
        // frequency of 70000 becomes 65000.
        const int frequency = std::clamp(m_work.frequency, m_iMinFrequency, std::max(m_iMinFrequency, m_iMaxFrequency));
        const int pulse = m_iMinPulseWidth == 0 && m_iMaxPulseWidth == 0
                              ? m_work.pulseWidth
                              : std::clamp(m_work.pulseWidth, m_iMinPulseWidth, std::max(m_iMinPulseWidth, m_iMaxPulseWidth));
        if (frequency != m_work.frequency || pulse != m_work.pulseWidth) {
            m_work.frequency = frequency;
            m_work.pulseWidth = pulse;
            // The correction changed a value of the set, so it has to count as an edit.
            SetModified(true);
        }
    }
    qx::pset::LimitedValues limited{m_work.vMark, m_work.vJump, m_work.lineWidth, m_work.minVector, m_work.maxVector};
    qx::pset::ApplyLimits(limited, m_limits);
    m_work.vMark = limited.vMark;
    m_work.vJump = limited.vJump;
    m_work.lineWidth = limited.lineWidth;
    m_work.minVector = limited.minVector;
    m_work.maxVector = limited.maxVector;

    using qx::FormatInt;
    SetText(IDC_MARK_SPEED, qx::pset::SpeedText(m_work.vMark, m_bInch));
    SetText(IDC_JUMP_SPEED, qx::pset::SpeedText(m_work.vJump, m_bInch));
    SetText(IDC_JUMP_DELAY, FormatInt(m_work.jumpDelay));
    SetText(IDC_MARK_DELAY, FormatInt(m_work.markDelay));
    SetText(IDC_STROKE_DELAY, FormatInt(m_work.strokeDelay));
    SetText(IDC_ON_DELAY, FormatInt(m_work.laserOnDelay));
    SetText(IDC_OFF_DELAY, FormatInt(m_work.laserOffDelay));
    SetText(IDC_INTENSITY, qx::FormatG(m_work.intensity));
    SetSlider(IDC_INTENSITY_SLIDER, CutInt(m_work.intensity));
    // The defaults go to the controls alone. The working copy keeps its own frequency and Q-switch
    // time for the return from mode 'c'.
    if (m_work.mode == 'c') {
        SetText(IDC_FREQUENCY, FormatInt(m_iDefaultFrequency));
        SetSlider(IDC_FREQUENCY_SLIDER, m_iDefaultFrequency);
        SetText(IDC_QSWITCH, qx::FormatG(m_dDefaultQSwitch));
        SetSlider(IDC_QSWITCH_SLIDER, CutInt(m_dDefaultQSwitch));
    } else {
        SetText(IDC_FREQUENCY, FormatInt(m_work.frequency));
        SetSlider(IDC_FREQUENCY_SLIDER, m_work.frequency);
        SetText(IDC_QSWITCH, qx::FormatG(m_work.qSwitch));
        SetSlider(IDC_QSWITCH_SLIDER, CutInt(m_work.qSwitch));
    }
    SetText(IDC_PULSE_WIDTH, FormatInt(m_work.pulseWidth));
    SetSlider(IDC_PULSE_WIDTH_SLIDER, m_work.pulseWidth);
    SetText(IDC_FPS, qx::FormatFixed(m_work.fps, 2));
    // Rounded, not cut: 1.15 * 100 comes out just below 115 in floating point, and cutting would
    // put the slider at 114.
    SetSlider(IDC_FPS_SLIDER, RoundToInt(m_work.fps * 100));
    SetText(IDC_GREY, qx::pset::GreyText(m_work.grey));
    SetSlider(IDC_GREY_SLIDER, m_work.grey);
    // setChecked does not emit clicked, so OnCwChanged is not run from here.
    if (auto* cw = Item<QCheckBox>(IDC_CW))
        cw->setChecked(m_work.mode == 'c');
    int decimals = 5;
    if (auto* edit = Item<CNumEdit>(IDC_LINE_WIDTH))
        decimals = edit->GetDecimals();
    SetText(IDC_LINE_WIDTH, qx::pset::LineWidthText(m_work.lineWidth, m_bInch, decimals));
    SetText(IDC_OVERLAP, qx::pset::OverlapText(m_work.overlap));
    SetText(IDC_MIN_VECTOR, qx::pset::VectorText(m_work.minVector, m_bInch, decimals));
    SetText(IDC_MAX_VECTOR, qx::pset::VectorText(m_work.maxVector, m_bInch, decimals));
    // Comes last because the clamping above may have changed the frequency on which the minimum
    // depends.
    RenewOnDelayRange();
    m_bFilling = filling;
}

// --- handlers ---------------------------------------------------------------------------------------------

void CParameterDlg::OnFieldEdited(int id)
{
    const std::string text = Text(id);
    switch (id) {
    case IDC_INTENSITY:
        SetSlider(IDC_INTENSITY_SLIDER, CutInt(NumberOf(text)));
        break;
    case IDC_FREQUENCY: {
        const int typed = CutInt(NumberOf(text));
        const double largest = qx::pset::LargestQSwitchTime(typed, m_iMinFrequency);
        // A higher frequency leaves less time for the Q-switch. The message names the highest
        // frequency that the working Q-switch time allows, but the typed text is left in place.
        if (m_kind.qSwitched && m_work.mode != 'c' && largest < m_work.qSwitch)
            ShowWithNumber(kFrequencyTooHigh, qx::pset::LargestFrequency(m_work.qSwitch));
        if (auto* slider = Item<QSlider>(IDC_QSWITCH_SLIDER)) {
            const QSignalBlocker block(slider);
            // Narrowing the range can move the slider; unblocked, that would change the Q-switch
            // time through OnSliderMoved. The upper end is at least 1, so the range cannot turn
            // over.
            slider->setRange(1, std::max(1, CutInt(largest)));
        }
        // The working copy is limited while the field keeps the typed text, so a number can be
        // entered digit by digit: with a minimum of 10, the "5" of "5000" counts as 10 until more
        // digits follow.
        m_work.frequency = std::clamp(typed, m_iMinFrequency, std::max(m_iMinFrequency, m_iMaxFrequency));
        SetSlider(IDC_FREQUENCY_SLIDER, m_work.frequency);
        RenewOnDelayRange();
        break;
    }
    case IDC_QSWITCH: {
        double q = NumberOf(text);
        // Uses the frequency from the working copy, which is already within its limits, and not
        // the text of the frequency field.
        const double largest = qx::pset::LargestQSwitchTime(m_work.frequency, m_iMinFrequency);
        if (q > largest) {
            ShowWithNumber(kQSwitchTooLong, CutInt(largest));
            SetText(IDC_QSWITCH, qx::pset::CutDecimals(largest, 3));
            q = largest;
        }
        if (auto* slider = Item<QSlider>(IDC_FREQUENCY_SLIDER)) {
            const QSignalBlocker block(slider);
            slider->setRange(m_iMinFrequency, std::max(m_iMinFrequency, m_iMaxFrequency));
        }
        // 999 is also the upper bound in ReadFields. A time below 1 is accepted while typing and
        // refused there.
        m_work.qSwitch = std::min(q, 999.0);
        SetSlider(IDC_QSWITCH_SLIDER, CutInt(m_work.qSwitch));
        break;
    }
    case IDC_PULSE_WIDTH:
        if (auto* slider = Item<QSlider>(IDC_PULSE_WIDTH_SLIDER)) {
            const QSignalBlocker block(slider);
            slider->setRange(m_iMinPulseWidth, std::max(m_iMinPulseWidth, m_iMaxPulseWidth));
        }
        // As with the frequency, the working value is limited and the typed text stays, leaving
        // the final check to ReadFields.
        m_work.pulseWidth = std::clamp(CutInt(NumberOf(text)), m_iMinPulseWidth, std::max(m_iMinPulseWidth, m_iMaxPulseWidth));
        SetSlider(IDC_PULSE_WIDTH_SLIDER, m_work.pulseWidth);
        break;
    case IDC_FPS:
        // Text that is not a number is replaced by the last value in the working copy. Returning
        // here skips SetModified, as nothing has changed.
        if (!IsUnsignedNumber(text)) {
            SetText(IDC_FPS, qx::FormatFixed(m_work.fps, 1));
            return;
        }
        // The slider counts hundredths, so "1.25" moves it to 125.
        SetSlider(IDC_FPS_SLIDER, RoundToInt(NumberOf(text) * 100));
        break;
    case IDC_GREY:
        if (!IsUnsignedNumber(text)) {
            SetText(IDC_GREY, qx::FormatInt(m_work.grey));
            return;
        }
        SetSlider(IDC_GREY_SLIDER, CutInt(NumberOf(text)));
        break;
    case IDC_OVERLAP:
        // Overlap runs from -50 to 50, so a sign is accepted here, unlike in the FPS and grey
        // fields.
        if (!IsSignedNumber(text)) {
            SetText(IDC_OVERLAP, qx::FormatFixed(m_work.overlap, 1));
            return;
        }
        break;
    case IDC_JUMP_DELAY:
        // Stored at once because the laser-on minimum is worked out from it; the range of 0 to
        // 5000 is checked in ReadFields.
        m_work.jumpDelay = CutInt(NumberOf(text));
        RenewOnDelayRange();
        break;
    default:
        break;
    }
    SetModified(true);
}

// The counterpart of OnFieldEdited for sliders. It writes the field through SetText, which emits
// no textEdited, so the two handlers do not call each other in a circle.
void CParameterDlg::OnSliderMoved(int id, int position)
{
    switch (id) {
    case IDC_INTENSITY_SLIDER:
        SetText(IDC_INTENSITY, qx::FormatInt(position));
        break;
    case IDC_FREQUENCY_SLIDER:
        m_work.frequency = position;
        SetText(IDC_FREQUENCY, qx::FormatInt(position));
        // The frequency was stored first because the new laser-on minimum is computed from the
        // working copy.
        RenewOnDelayRange();
        break;
    case IDC_PULSE_WIDTH_SLIDER:
        m_work.pulseWidth = position;
        SetText(IDC_PULSE_WIDTH, qx::FormatInt(position));
        break;
    case IDC_QSWITCH_SLIDER:
        m_work.qSwitch = position;
        SetText(IDC_QSWITCH, qx::FormatInt(position));
        break;
    case IDC_FPS_SLIDER:
        // Position 125 becomes "1.25"; the working copy receives it when ReadFields runs.
        SetText(IDC_FPS, qx::FormatFixed(position / 100.0, 2));
        break;
    case IDC_GREY_SLIDER:
        SetText(IDC_GREY, qx::pset::GreyText(position));
        break;
    default:
        // An unknown id leaves the set unmodified.
        return;
    }
    SetModified(true);
}

// Switches the mode and locks the fields that do not apply to it. Refilling them after unchecking,
// and marking the set as modified, is left to the caller in ConnectFields.
void CParameterDlg::OnCwChanged(bool checked)
{
    m_work.mode = checked ? 'c' : 'q';
    for (const int id : {IDC_FREQUENCY, IDC_QSWITCH, IDC_QSWITCH_SLIDER, IDC_FREQUENCY_SLIDER})
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(!checked);
    if (checked) {
        const bool filling = m_bFilling;
        m_bFilling = true;
        // Display only: writing the defaults into m_work as well would lose the values to be
        // restored when the box is unchecked.
        SetText(IDC_FREQUENCY, qx::FormatInt(m_iDefaultFrequency));
        SetSlider(IDC_FREQUENCY_SLIDER, m_iDefaultFrequency);
        SetText(IDC_QSWITCH, qx::FormatG(m_dDefaultQSwitch));
        SetSlider(IDC_QSWITCH_SLIDER, CutInt(m_dDefaultQSwitch));
        m_bFilling = filling;
    }
}
