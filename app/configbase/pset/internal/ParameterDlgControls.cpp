/*
 * Supplies the layout of the parameter-set editor as constant tables, together with the spin
 * arrows used in them. kItems places each control and names the function that makes its widget,
 * while kRows ties the field, its slider or arrows and its labels together by the same control
 * numbers. The arrows keep no number of their own: a step reads the linked field, changes the
 * number and writes it back, then reports it as an edit. They need SetBuddy and a range before
 * they are of use.
 */
#include "app/configbase/pset/internal/ParameterDlgControls.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSlider>

#include "app/configbase/pset/CParameterDlg.h"
#include "app/configbase/pset/PSetFieldRules.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/CSKPEdit.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/controls/ComboDropHeight.h"
#include "uikit/QtText.h"

using qx::appui::DialogItem;
using D = CParameterDlg;

namespace qx::pset {

UpDownControl::UpDownControl() : QScrollBar(Qt::Vertical)
{
    // Up raises the number, as the arrows of a spin field do.
    setInvertedAppearance(true);
    setInvertedControls(true);
    // The triggered action drives the step, not the scroll bar's own value, which may differ from
    // the number typed into the field.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { Step(action); });
}

void UpDownControl::SetRangeKeepingField(int minimum, int maximum)
{
    // Setting a range can move the bar's own value; blocking the signals keeps listeners from
    // taking that for a change by the user.
    const QSignalBlocker block(this);
    setRange(minimum, maximum);
}

int UpDownControl::Acceleration(qint64 heldMilliseconds)
{
    // The longest time is tested first, as a hold of 7 s passes all three tests and must give 10.
    if (heldMilliseconds >= 6000)
        return 10;
    if (heldMilliseconds >= 4000)
        return 5;
    if (heldMilliseconds >= 2000)
        return 2;
    return 1;
}

void UpDownControl::mousePressEvent(QMouseEvent* event)
{
    // The timer must start before the base class handles the press, because that can already
    // trigger the first step. Otherwise this step would be measured from an earlier press and
    // could jump by 10.
    m_held.start();
    QScrollBar::mousePressEvent(event);
}

void UpDownControl::Step(int action)
{
    // Without a linked field there is no number to start from, so the step is dropped.
    if (!m_pBuddy)
        return;
    // Held with the mouse: the longer, the larger the step; keys step by 1.
    const int step = m_held.isValid() && QApplication::mouseButtons() != Qt::NoButton
                         ? Acceleration(m_held.elapsed())
                         : 1;
    // Decimals are cut, so a step up from "12.7" gives 13; an empty field counts as 0.
    int value = static_cast<int>(NumberOf(qx::ui::ToUtf8(m_pBuddy->text())));
    // A click on the bar between the arrows arrives as a page step and counts like an arrow; other
    // actions, such as dragging, leave the field alone.
    if (action == SliderSingleStepAdd || action == SliderPageStepAdd)
        value += step;
    else if (action == SliderSingleStepSub || action == SliderPageStepSub)
        value -= step;
    else
        return;
    // A typed number outside the range is pulled to the nearest end: with 0 to 5000, a step up
    // from 9000 gives 5000.
    value = std::clamp(value, minimum(), maximum());
    // QLineEdit::setText does not emit textEdited, so the signal has to be sent by hand
    // afterwards, when the field already holds the new number.
    m_pBuddy->setText(QString::number(value));
    // The field's edit handler runs as for typing.
    Q_EMIT m_pBuddy->textEdited(m_pBuddy->text());
}

namespace {

QWidget* MakeDigits(QWidget*)
{
    auto* edit = new CSKPEdit;
    // The pattern admits digits only, so no sign or decimal point can be typed, but it also
    // accepts an empty text, which NumberOf reads as 0. The edit owns the validator and deletes it
    // with itself.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}
QWidget* MakeNumber(QWidget*)
{
    auto* edit = new CNumEdit;
    return edit;
}
QWidget* MakePositiveNumber(QWidget*)
{
    auto* edit = new CNumEdit;
    edit->SetNoNegative(true);
    // Matches the five decimals that CutDecimals formats for line widths and vector lengths, so a
    // shown text has no more digits than the field takes.
    edit->SetDecimals(5);
    return edit;
}
QWidget* MakeText(QWidget*)
{
    return new CSKPEdit;
}
QWidget* MakeSlider(QWidget*)
{
    return new QSlider(Qt::Horizontal);
}
// Comes without a linked field, so its arrows do nothing until SetBuddy has been called.
QWidget* MakeUpDown(QWidget*)
{
    return new UpDownControl;
}
QWidget* MakeComment(QWidget*)
{
    auto* edit = new CGraphEditCtrl;
    edit->SetMultiLine(true);
    edit->LimitText(1000);
    edit->setLineWrapMode(QTextEdit::WidgetWidth);
    return edit;
}
QWidget* MakeList(QWidget*)
{
    auto* combo = new CUniComboBox;
    qx::appui::UseDropDownList(*combo);
    qx::appui::SetDropRows(*combo, 10);
    return combo;
}

// Rows of the left column (head values) and the right column (laser, fill, vectors).
constexpr int kLeftLabel = 14, kLeftEdit = 126, kLeftSpin = 177, kLeftUnit = 190;
// Slider rows have the unit at 426, right after the 40 wide edit that ends at 424, and the slider
// from 444 to 520.
constexpr int kRightLabel = 272, kRightEdit = 384, kRightUnit = 426, kRightSlider = 444;
// In spin rows the arrows take the place of the unit, from 425 to 435, and the unit moves on to
// 438.
constexpr int kSpin = 425, kSpinUnit = 438;

// Each row macro expands to several items without a closing comma, so the use supplies it. Labels
// are 9 high and sit 2 lower than the 12 high edit to line up with its text.
#define LEFT_ROW(label, edit, make, spin, unit, y)                                              \
    {label, qx::appui::kStatic, kLeftLabel, (y) + 2, 110, 9, label}, {edit, make, kLeftEdit, y, 50, 12, 0}, \
        {spin, MakeUpDown, kLeftSpin, y, 10, 12, 0}, {unit, qx::appui::kStatic, kLeftUnit, (y) + 2, 40, 9, unit}
#define SLIDER_ROW(label, edit, make, unit, slider, y)                                              \
    {label, qx::appui::kStatic, kRightLabel, (y) + 2, 110, 9, label}, {edit, make, kRightEdit, y, 40, 12, 0}, \
        {unit, qx::appui::kStatic, kRightUnit, (y) + 2, 16, 9, unit}, {slider, MakeSlider, kRightSlider, y, 76, 12, 0}
#define SPIN_ROW(label, edit, make, spin, unit, y)                                                  \
    {label, qx::appui::kStatic, kRightLabel, (y) + 2, 110, 9, label}, {edit, make, kRightEdit, y, 40, 12, 0}, \
        {spin, MakeUpDown, kSpin, y, 10, 12, 0}, {unit, qx::appui::kStatic, kSpinUnit, (y) + 2, 20, 9, unit}
// The edit is 50 wide here, as there is no slider or spin; the unit at 384 + 54 = 438 lines up
// with those of the spin rows.
#define PLAIN_ROW(label, edit, make, unit, y)                                                       \
    {label, qx::appui::kStatic, kRightLabel, (y) + 2, 110, 9, label}, {edit, make, kRightEdit, y, 50, 12, 0}, \
        {unit, qx::appui::kStatic, kRightEdit + 54, (y) + 2, 24, 9, unit}

// The rows of IDC_QSWITCH and IDC_PULSE_WIDTH share the place at y 49, so moving one means moving
// both. The row of IDC_FPS is written out because it has no unit label. Everything must stay
// inside kParameterDlgWidth and kParameterDlgHeight; the lowest buttons end at 349 + 14 = 363 of
// 370.
constexpr DialogItem kItems[] = {
    {D::IDC_SET_GROUP, qx::appui::kGroupBox, 7, 4, 250, 40, D::IDC_SET_GROUP},
    {D::IDC_SET_LIST, MakeList, 14, 18, 150, 13, 0},
    {D::IDC_NEW, qx::appui::kPushButton, 170, 17, 40, 14, D::IDC_NEW},
    {D::IDC_DELETE, qx::appui::kPushButton, 213, 17, 40, 14, D::IDC_DELETE},
    {D::IDC_LEVEL_GROUP, qx::appui::kGroupBox, 7, 47, 250, 50, D::IDC_LEVEL_GROUP},
    {D::IDC_LEVEL_COUNT, qx::appui::kStatic, 14, 59, 236, 9, D::IDC_LEVEL_COUNT},
    {D::IDC_LEVEL_LIST, MakeList, 14, 72, 120, 13, 0},
    {D::IDC_ADD_LEVEL, qx::appui::kPushButton, 140, 71, 55, 14, D::IDC_ADD_LEVEL},
    {D::IDC_REMOVE_LEVEL, qx::appui::kPushButton, 198, 71, 55, 14, D::IDC_REMOVE_LEVEL},
    {D::IDC_HEAD_GROUP, qx::appui::kGroupBox, 7, 100, 250, 98, D::IDC_HEAD_GROUP},
    LEFT_ROW(12140, D::IDC_JUMP_SPEED, MakeNumber, D::IDC_JUMP_SPEED_SPIN, 12156, 113),
    LEFT_ROW(12141, D::IDC_MARK_SPEED, MakeNumber, D::IDC_MARK_SPEED_SPIN, 12170, 129),
    LEFT_ROW(12142, D::IDC_JUMP_DELAY, MakeDigits, D::IDC_JUMP_DELAY_SPIN, 12157, 145),
    LEFT_ROW(12143, D::IDC_MARK_DELAY, MakeDigits, D::IDC_MARK_DELAY_SPIN, 12284, 161),
    LEFT_ROW(12144, D::IDC_STROKE_DELAY, MakeDigits, D::IDC_STROKE_DELAY_SPIN, 12285, 177),
    {D::IDC_COMMENT_GROUP, qx::appui::kGroupBox, 7, 201, 250, 142, D::IDC_COMMENT_GROUP},
    {D::IDC_COMMENT, MakeComment, 14, 213, 236, 124, 0},
    {D::IDC_LASER_GROUP, qx::appui::kGroupBox, 265, 4, 261, 160, D::IDC_LASER_GROUP},
    SLIDER_ROW(12145, D::IDC_INTENSITY, MakeText, 12286, D::IDC_INTENSITY_SLIDER, 17),
    SLIDER_ROW(12146, D::IDC_FREQUENCY, MakeDigits, 12160, D::IDC_FREQUENCY_SLIDER, 33),
    SLIDER_ROW(12147, D::IDC_QSWITCH, MakeText, 12181, D::IDC_QSWITCH_SLIDER, 49),
    SLIDER_ROW(12291, D::IDC_PULSE_WIDTH, MakeText, 12294, D::IDC_PULSE_WIDTH_SLIDER, 49),
    {12148, qx::appui::kStatic, kRightLabel, 67, 110, 9, 12148},
    {D::IDC_FPS, MakeText, kRightEdit, 65, 40, 12, 0},
    {D::IDC_FPS_SLIDER, MakeSlider, kRightSlider, 65, 76, 12, 0},
    SLIDER_ROW(12166, D::IDC_GREY, MakeText, 12289, D::IDC_GREY_SLIDER, 81),
    SPIN_ROW(12153, D::IDC_ON_DELAY, MakeText, D::IDC_ON_DELAY_SPIN, 12287, 97),
    SPIN_ROW(12154, D::IDC_OFF_DELAY, MakeDigits, D::IDC_OFF_DELAY_SPIN, 12288, 113),
    {D::IDC_CW, qx::appui::kCheckBox, kRightLabel, 131, 120, 10, D::IDC_CW},
    {D::IDC_FILL_GROUP, qx::appui::kGroupBox, 265, 167, 261, 48, D::IDC_FILL_GROUP},
    PLAIN_ROW(12149, D::IDC_LINE_WIDTH, MakePositiveNumber, 12158, 180),
    PLAIN_ROW(12150, D::IDC_OVERLAP, MakeText, 12159, 196),
    {D::IDC_VECTOR_GROUP, qx::appui::kGroupBox, 265, 218, 261, 48, D::IDC_VECTOR_GROUP},
    PLAIN_ROW(12151, D::IDC_MIN_VECTOR, MakePositiveNumber, 12171, 231),
    PLAIN_ROW(12152, D::IDC_MAX_VECTOR, MakePositiveNumber, 12172, 247),
    {D::IDC_PRINT, qx::appui::kPushButton, 7, 349, 56, 14, D::IDC_PRINT},
    {D::IDC_OK, qx::appui::kPushButton, 326, 349, 64, 14, 1},
    {D::IDC_CANCEL, qx::appui::kPushButton, 394, 349, 64, 14, D::IDC_CANCEL},
    {D::IDC_APPLY, qx::appui::kPushButton, 462, 349, 64, 14, D::IDC_APPLY},
};

#undef LEFT_ROW
#undef SLIDER_ROW
#undef SPIN_ROW
#undef PLAIN_ROW

// Repeats the control numbers of kItems, and nothing checks that the two agree, so a row changed
// there must be changed here too. The partner is an up-down control in the first seven rows, a
// slider in the next six and 0 in the last four.
constexpr FieldRow kRows[] = {
    {12140, D::IDC_JUMP_SPEED, D::IDC_JUMP_SPEED_SPIN, 12156},
    {12141, D::IDC_MARK_SPEED, D::IDC_MARK_SPEED_SPIN, 12170},
    {12142, D::IDC_JUMP_DELAY, D::IDC_JUMP_DELAY_SPIN, 12157},
    {12143, D::IDC_MARK_DELAY, D::IDC_MARK_DELAY_SPIN, 12284},
    {12144, D::IDC_STROKE_DELAY, D::IDC_STROKE_DELAY_SPIN, 12285},
    {12153, D::IDC_ON_DELAY, D::IDC_ON_DELAY_SPIN, 12287},
    {12154, D::IDC_OFF_DELAY, D::IDC_OFF_DELAY_SPIN, 12288},
    {12145, D::IDC_INTENSITY, D::IDC_INTENSITY_SLIDER, 12286},
    {12146, D::IDC_FREQUENCY, D::IDC_FREQUENCY_SLIDER, 12160},
    {12147, D::IDC_QSWITCH, D::IDC_QSWITCH_SLIDER, 12181},
    {12291, D::IDC_PULSE_WIDTH, D::IDC_PULSE_WIDTH_SLIDER, 12294},
    {12148, D::IDC_FPS, D::IDC_FPS_SLIDER, 0},
    {12166, D::IDC_GREY, D::IDC_GREY_SLIDER, 12289},
    {12149, D::IDC_LINE_WIDTH, 0, 12158},
    {12150, D::IDC_OVERLAP, 0, 12159},
    {12151, D::IDC_MIN_VECTOR, 0, 12171},
    {12152, D::IDC_MAX_VECTOR, 0, 12172},
};

}  // namespace

// The span refers to a constant array that lives as long as the program, so callers may keep it.
std::span<const DialogItem> ParameterDlgItems()
{
    return kItems;
}

std::span<const FieldRow> ParameterDlgRows()
{
    return kRows;
}

}  // namespace qx::pset
