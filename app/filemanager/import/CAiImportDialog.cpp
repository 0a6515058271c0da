/*
 * Puts up a dialog with an on/off option and a threshold from 0 to 100, and leaves the answer in a
 * file. Two members hold the state: UpdateData carries them to and from the box and the bar, and
 * ApplyEnabling and ShowPercent derive the look of the other controls from them. Actions of the
 * bar are turned into SB_ codes, so that OnHScroll alone works out a new position. The file is
 * removed when the dialog opens and written by OnOK, so an old answer cannot outlive a cancelled
 * dialog.
 */
#include "app/filemanager/import/CAiImportDialog.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>

#include "app/ui/controls/ControlText.h"
#include "core/persist/PathHelpers.h"
#include "uikit/FieldExchange.h"

using qx::appui::DialogItem;

namespace {

// The option's label takes clicks as the box does.
class AiOptionLabel : public QLabel {
public:
    // Filled in by the dialog's constructor once the template has made the label; while it is
    // null, a click gets QLabel's handling alone.
    CAiImportDialog* dialog = nullptr;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        // The release must happen over the label, so a press can still be taken back by dragging
        // off it, as with a check box.
        if (dialog && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            dialog->OnLabelClicked();
    }
};

// The label is made without a parent, so the caller has to take ownership; the other makers below
// do the same.
QWidget* MakeAiOptionLabel(QWidget*)
{
    auto* label = new AiOptionLabel;
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QWidget* MakeAiThresholdBar(QWidget*)
{
    return new QScrollBar(Qt::Horizontal);
}

QWidget* MakeAiPercentText(QWidget*)
{
    auto* label = new QLabel(QStringLiteral("%"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget* MakeAiSwatch(const char* colour)
{
    auto* swatch = new QLabel;
    swatch->setFrameShape(QFrame::Box);
    swatch->setAutoFillBackground(true);
    swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(QLatin1String(colour)));
    return swatch;
}

QWidget* MakeAiBlack(QWidget*)
{
    return MakeAiSwatch("black");
}

QWidget* MakeAiWhite(QWidget*)
{
    return MakeAiSwatch("white");
}

// Negative numbers keep the two swatches apart from the control ids, which are all positive.
constexpr int kBlackSwatch = -1;
constexpr int kWhiteSwatch = -2;

// 200 × 100 dialog units: the option, the threshold group with its bar between black and
// white and the percentage below it, OK and Cancel.
constexpr DialogItem kAiItems[] = {
    {CAiImportDialog::IDC_BREAK_DOWN, qx::appui::kCheckBox, 10, 9, 12, 10, 0},
    {CAiImportDialog::IDC_BREAK_DOWN_LABEL, MakeAiOptionLabel, 24, 9, 166, 10, CAiImportDialog::IDC_BREAK_DOWN_LABEL},
    {CAiImportDialog::IDC_THRESHOLD_GROUP, qx::appui::kGroupBox, 7, 26, 186, 46, CAiImportDialog::IDC_THRESHOLD_GROUP},
    {kBlackSwatch, MakeAiBlack, 15, 41, 10, 10, 0},
    {CAiImportDialog::IDC_THRESHOLD, MakeAiThresholdBar, 29, 41, 142, 10, 0},
    {kWhiteSwatch, MakeAiWhite, 175, 41, 10, 10, 0},
    {CAiImportDialog::IDC_PERCENT, MakeAiPercentText, 29, 56, 142, 10, 0},
    {1, qx::appui::kPushButton, 89, 80, 50, 14, 1},
    {2, qx::appui::kPushButton, 143, 80, 50, 14, 2},
};
constexpr qx::appui::DialogTemplate kAiTemplate{CAiImportDialog::kTemplateId, 200, 100, kAiItems};

void DeleteAiThresholdFile()
{
    std::string path;
    if (GetThresholdIniPath(path))
        std::remove(path.c_str());
}

}  // namespace

CAiImportDialog::CAiImportDialog(QWidget* parent) : CUnicodeDialog(kAiTemplate, parent)
{
    if (auto* label = Item<AiOptionLabel>(IDC_BREAK_DOWN_LABEL))
        label->dialog = this;
    auto* bar = Item<QScrollBar>(IDC_THRESHOLD);
    // Qt raises this signal after it has moved sliderPosition but before it changes value.
    // OnHScroll can therefore step from the old value, and only a drag has to pass the new
    // position in.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            OnHScroll(SB_LINELEFT, 0);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            OnHScroll(SB_LINERIGHT, 0);
            break;
        case QAbstractSlider::SliderPageStepSub:
            OnHScroll(SB_PAGELEFT, 0);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            OnHScroll(SB_PAGERIGHT, 0);
            break;
        case QAbstractSlider::SliderToMinimum:
            OnHScroll(SB_LEFT, 0);
            break;
        case QAbstractSlider::SliderToMaximum:
            OnHScroll(SB_RIGHT, 0);
            break;
        case QAbstractSlider::SliderMove:
            OnHScroll(SB_THUMBTRACK, bar->sliderPosition());
            break;
        default:
            break;
        }
        // The bar's own move is replaced by the position set above.
        bar->setSliderPosition(m_nThreshold);
    });
}

CAiImportDialog::~CAiImportDialog() = default;

void CAiImportDialog::DoDataExchange(qx::ui::FieldExchange& dx)
{
    CUnicodeDialog::DoDataExchange(dx);
    dx.Check(IDC_BREAK_DOWN, m_bBreakDown);
    auto* bar = Item<QScrollBar>(IDC_THRESHOLD);
    if (dx.IsSaving())
        m_nThreshold = bar->value();
    else
        bar->setValue(m_nThreshold);
}

bool CAiImportDialog::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    for (const int id : {IDC_BREAK_DOWN_LABEL, IDC_THRESHOLD_GROUP, 2, 1})
        SetDlgItemTextFromId(this, unsigned(id));
    for (const int id : {IDC_BREAK_DOWN_LABEL, IDC_PERCENT}) {
        QWidget* item = GetDlgItem(id);
        QFont bold = item->font();
        bold.setWeight(QFont::Bold);
        item->setFont(bold);
    }
    auto* bar = Item<QScrollBar>(IDC_THRESHOLD);
    // The range is set before UpdateData loads the threshold, because setValue clamps to the range
    // in force at that moment.
    bar->setRange(0, 100);
    bar->setSingleStep(1);
    bar->setPageStep(10);
    UpdateData(false);
    ShowPercent();
    ApplyEnabling();
    DeleteAiThresholdFile();
    return true;
}

bool CAiImportDialog::OnCommand(int id)
{
    // The box has already changed when the command arrives; saving brings its state into
    // m_bBreakDown, which ApplyEnabling reads.
    if (id == IDC_BREAK_DOWN) {
        UpdateData(true);
        ApplyEnabling();
        return true;
    }
    return CUnicodeDialog::OnCommand(id);
}

void CAiImportDialog::OnLabelClicked()
{
    // Here the member changes first and the box follows, the reverse of OnCommand. The threshold
    // survives the reload because OnHScroll keeps m_nThreshold current.
    m_bBreakDown = m_bBreakDown ? 0 : 1;
    UpdateData(false);
    ApplyEnabling();
}

// Steps stay within the bar's range: a page right from 45 gives 55, and from 95 it stops at 100.
// An unknown code leaves the value as it is.
void CAiImportDialog::OnHScroll(int code, int position)
{
    auto* bar = Item<QScrollBar>(IDC_THRESHOLD);
    const int low = bar->minimum();
    const int high = bar->maximum();
    int value = bar->value();
    switch (code) {
    case SB_LINELEFT:
        value = std::max(low, value - 1);
        break;
    case SB_LINERIGHT:
        value = std::min(high, value + 1);
        break;
    case SB_PAGELEFT:
        value = std::max(low, value - bar->pageStep());
        break;
    case SB_PAGERIGHT:
        value = std::min(high, value + bar->pageStep());
        break;
    case SB_LEFT:
        value = low;
        break;
    case SB_RIGHT:
        value = high;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        value = std::clamp(position, low, high);
        break;
    default:
        break;
    }
    // The bar's signals are held back while its value is set; the member and the percentage are
    // brought up to date by hand below.
    const QSignalBlocker block(bar);
    bar->setValue(value);
    m_nThreshold = value;
    ShowPercent();
}

void CAiImportDialog::OnOK()
{
    if (!UpdateData(true))
        return;
    // A file that cannot be written is not reported: the converter then works without it.
    if (m_bBreakDown)
        WriteThreshold(m_nThreshold);
    EndDialog(1);
}

void CAiImportDialog::ShowPercent()
{
    // With the option off the text is emptied, not just greyed; with it on, the default shows as
    // "45 %".
    SetDlgItemText(IDC_PERCENT, m_bBreakDown ? std::to_string(m_nThreshold) + " %" : std::string());
}

void CAiImportDialog::ApplyEnabling()
{
    GetDlgItem(IDC_THRESHOLD)->setEnabled(m_bBreakDown != 0);
    GetDlgItem(IDC_PERCENT)->setEnabled(m_bBreakDown != 0);
    ShowPercent();
}
