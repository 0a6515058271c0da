/*
 * Shows a picture beside its threshold version and collects how it is to be used: with an
 * intensity, or traced to a file of a chosen size. Control events enter through ConnectControls
 * and OnCommand. The size and resolution fields recompute each other under the m_bLinking guard,
 * and m_bPixeltrace decides which controls show and whether OnOK runs the converter. GetTracedFile
 * reports the outcome after OK. Picture and frames must be set before OnInitDialog, which derives
 * sizes and visibility from them.
 */
#include "app/ui/dialogs/CBitmapDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <cmath>

#include "app/screen/DeviceColours.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/ComboDropHeight.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/dialogs/internal/BitmapPreview.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/graphics/logos/SECScaleBitmap.h"
#include "core/persist/ImportConverter.h"
#include "core/persist/NumberText.h"
#include "core/persist/PathHelpers.h"
#include "core/persist/TextHelpers.h"
#include "platform/sys/ProfileStore.h"
#include "uikit/FieldExchange.h"
#include "uikit/ScaleLayout.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;
using qx::appui::internal::BitmapPreview;
using BitmapDlg = CBitmapDialog;

namespace {

constexpr unsigned kInfoFormat = 11316;  // "Bildgröße: %d x %d\tFarbtiefe: %d Bit"
constexpr unsigned kInchText = 11380;
constexpr unsigned kMillimetreText = 11381;
// Handed to the converter as the output name and joined to the temp directory in OnOK; both uses
// must name the same file.
constexpr const char* kTracedName = "__bmptmp.ai";
// The size limits in the two units describe nearly the same length: 16.5 × 25.4 = 419.1 mm against
// 420 mm.
constexpr float kMaxInches = 16.5f;
constexpr float kMaxMillimetres = 420.0f;
constexpr float kMinDpi = 60.0f;
constexpr float kMaxDpi = 4800.0f;

QWidget* MakeScrollBar(QWidget*)
{
    return new QScrollBar(Qt::Horizontal);
}

QWidget* MakeSlider(QWidget*)
{
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    // QSlider pages by 10 unless told otherwise; with 1, a click beside the handle moves a single
    // frame.
    slider->setPageStep(1);
    return slider;
}

QWidget* MakeRightText(QWidget*)
{
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QWidget* MakeLeftText(QWidget*)
{
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// 366 × 271 dialog units (549 × 440 pixels, the layout's reference size): the previews side
// by side, the picture's description, the filter, then either the intensity or the trace
// size with its resolution in the same row, the frames, OK and Cancel.
constexpr DialogItem kBitmapItems[] = {
    {BitmapDlg::IDC_IMAGE, MakeControl<BitmapPreview>, 7, 7, 172, 150, 0},
    {BitmapDlg::IDC_BITMAP, MakeControl<BitmapPreview>, 187, 7, 172, 150, 0},
    {BitmapDlg::IDC_INFO, MakeLeftText, 7, 161, 352, 10, 0},
    {BitmapDlg::IDC_FILTER_LABEL, MakeLeftText, 7, 179, 52, 10, BitmapDlg::IDC_FILTER_LABEL},
    {BitmapDlg::IDC_FILTER, qx::appui::kComboBox, 62, 177, 90, 14, 0},
    {BitmapDlg::IDC_INTENSITY_LABEL, MakeLeftText, 7, 198, 52, 10, BitmapDlg::IDC_INTENSITY_LABEL},
    {BitmapDlg::IDC_INTENSITY, MakeScrollBar, 62, 197, 200, 12, 0},
    {BitmapDlg::IDC_X_LABEL, MakeRightText, 7, 198, 10, 10, BitmapDlg::IDC_X_LABEL},
    {BitmapDlg::IDC_SIZE_X, MakeControl<CNumEdit>, 20, 196, 48, 14, 0},
    {BitmapDlg::IDC_UNIT_X, MakeLeftText, 71, 198, 22, 10, 0},
    {BitmapDlg::IDC_Y_LABEL, MakeRightText, 95, 198, 10, 10, BitmapDlg::IDC_Y_LABEL},
    {BitmapDlg::IDC_SIZE_Y, MakeControl<CNumEdit>, 108, 196, 48, 14, 0},
    {BitmapDlg::IDC_UNIT_Y, MakeLeftText, 159, 198, 22, 10, 0},
    {BitmapDlg::IDC_DPI, MakeControl<CNumEdit>, 190, 196, 52, 14, 0},
    {BitmapDlg::IDC_DPI_LABEL, MakeLeftText, 245, 198, 20, 10, BitmapDlg::IDC_DPI_LABEL},
    {BitmapDlg::IDC_FRAME_SLIDER, MakeSlider, 7, 217, 200, 16, 0},
    {BitmapDlg::IDC_FRAME_NUMBER, MakeLeftText, 212, 219, 20, 10, 0},
    {BitmapDlg::IDC_THIS_FRAME, qx::appui::kCheckBox, 7, 237, 110, 10, BitmapDlg::IDC_THIS_FRAME},
    {BitmapDlg::IDC_ALL_FRAMES, qx::appui::kCheckBox, 120, 237, 90, 10, BitmapDlg::IDC_ALL_FRAMES},
    {1, qx::appui::kPushButton, 253, 250, 50, 14, 1},
    {2, qx::appui::kPushButton, 309, 250, 50, 14, 2},
};
constexpr qx::appui::DialogTemplate kBitmapTemplate{BitmapDlg::kTemplateId, 366, 271, kBitmapItems, "MS Shell Dlg", 8};

// Pixels per metre as dots per inch: × 2.54 / 100 to the nearest whole number, halves
// toward zero.
int DotsPerInch(int pelsPerMeter)
{
    // Widened to 64 bits because the product would overflow a 32-bit int from about 8.4 million
    // pixels per metre on.
    const std::int64_t scaled = std::int64_t{pelsPerMeter} * 254;
    const std::int64_t magnitude = scaled < 0 ? -scaled : scaled;
    std::int64_t whole = magnitude / 10000;
    // For example 2835 gives 720090, so 72 with a remainder of 90 and no rounding up; 11811 gives
    // 2999994, so 299 with a remainder of 9994, which becomes 300.
    if (magnitude % 10000 > 5000)
        ++whole;
    return int(scaled < 0 ? -whole : whole);
}

// Both bounds are included. A header without a resolution gives 0 and fails here, so the default
// stays in use.
bool Within(int dpi)
{
    return dpi >= int(kMinDpi) && dpi <= int(kMaxDpi);
}

}  // namespace

CBitmapDialog::CBitmapDialog(CDatabaseClient& database, QWidget* parent)
    : CUnicodeDialog(kBitmapTemplate, parent), m_Database(database)
{
    resize(550, 440);
    Item<BitmapPreview>(IDC_IMAGE)->SetPainter(
        [this](qx::ui::DeviceContext& dc, const qx::ui::Rect& area) { PaintImage(dc, area); });
    Item<BitmapPreview>(IDC_BITMAP)->SetPainter(
        [this](qx::ui::DeviceContext& dc, const qx::ui::Rect& area) { PaintThresholdBitmap(dc, area); });
    for (const int id : {IDC_SIZE_X, IDC_SIZE_Y, IDC_DPI})
        Item<CNumEdit>(id)->SetDecimals(3);
    // Connected last, so the setup above triggers none of the handlers.
    ConnectControls();
}

CBitmapDialog::~CBitmapDialog() = default;

void CBitmapDialog::ConnectControls()
{
    auto* intensity = Item<QScrollBar>(IDC_INTENSITY);
    // actionTriggered comes from the operator's actions and not from setValue, so positions set by
    // code do not come back as scroll events.
    connect(intensity, &QAbstractSlider::actionTriggered, this, [this, intensity](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            OnHScroll(SB_LINELEFT, 0, intensity);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            OnHScroll(SB_LINERIGHT, 0, intensity);
            break;
        case QAbstractSlider::SliderPageStepSub:
            OnHScroll(SB_PAGELEFT, 0, intensity);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            OnHScroll(SB_PAGERIGHT, 0, intensity);
            break;
        case QAbstractSlider::SliderToMinimum:
            OnHScroll(SB_LEFT, 0, intensity);
            break;
        case QAbstractSlider::SliderToMaximum:
            OnHScroll(SB_RIGHT, 0, intensity);
            break;
        case QAbstractSlider::SliderMove:
            // When actionTriggered is sent, Qt has already moved sliderPosition but not yet value;
            // value() would still give the position before the drag step.
            OnHScroll(SB_THUMBTRACK, intensity->sliderPosition(), intensity);
            break;
        default:
            break;
        }
    });
    auto* slider = Item<QSlider>(IDC_FRAME_SLIDER);
    // Unlike actionTriggered, valueChanged also fires when code moves the slider.
    // ShowFrameControls and DoDataExchange therefore block its signals while they set it.
    connect(slider, &QAbstractSlider::valueChanged, this,
            [this, slider](int value) { OnHScroll(SB_THUMBPOSITION, value, slider); });
    connect(Item<QComboBox>(IDC_FILTER), &QComboBox::currentIndexChanged, this, [this] { OnSelchangeFilter(); });
    connect(Item<CNumEdit>(IDC_SIZE_X), &QLineEdit::textChanged, this, [this] { OnChangeSizeX(); });
    connect(Item<CNumEdit>(IDC_SIZE_Y), &QLineEdit::textChanged, this, [this] { OnChangeSizeY(); });
    connect(Item<CNumEdit>(IDC_DPI), &QLineEdit::textChanged, this, [this] { OnChangeDpi(); });
}

bool CBitmapDialog::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    const int unit = GetAppProfile().GetProfileInt("Unit", "Unit", 0);
    // A stored unit other than 1 counts as millimetres, so the later tests against 1 have just two
    // cases.
    m_nUnit = unit == 1 ? 1 : 0;
    for (const int id : {IDC_THIS_FRAME, IDC_ALL_FRAMES, IDC_X_LABEL, IDC_Y_LABEL, IDC_FILTER_LABEL,
                         IDC_INTENSITY_LABEL, 2, IDC_DPI_LABEL})
        SetDlgItemTextFromId(this, unsigned(id));
    const std::u16string unitText = qx::appui::LoadTextW(m_nUnit == 1 ? kInchText : kMillimetreText);
    qx::appui::SetWindowTextW(*GetDlgItem(IDC_UNIT_X), unitText);
    qx::appui::SetWindowTextW(*GetDlgItem(IDC_UNIT_Y), unitText);

    // The controls scale with the dialog.
    if (!m_pLayout) {
        // Built at the first showing and kept for later ones, so the controls are not registered
        // twice.
        m_pLayout = new qx::ui::ScaleLayout(this, QSize(550, 440), QSize(1024, 800));
        m_pLayout->AddAll();
    }

    auto* intensity = Item<QScrollBar>(IDC_INTENSITY);
    // The range has to come before the position: a Qt slider clamps to its current range, which
    // ends at 99 by default, and 127 would not fit.
    intensity->setRange(0, 255);
    intensity->setSingleStep(1);
    intensity->setPageStep(16);
    SetScrollPos(127);
    // The thresholds start at the position just given to the bar, so preview and control agree.
    m_nThresholdR = m_nThresholdG = m_nThresholdB = 127;
    GetDlgItem(IDC_THIS_FRAME)->hide();
    GetDlgItem(IDC_ALL_FRAMES)->hide();

    // The resolution the picture's header states, when both axes give a usable one.
    m_fDpi = 72.0f;
    if (m_pImage) {
        const qx::platform::RgbImage& image = m_pImage->GetImage();
        const int x = DotsPerInch(image.pelsPerMeterX);
        const int y = DotsPerInch(image.pelsPerMeterY);
        // The two axes are averaged: 72 and 73 give 72.5. If either is outside the limits, both
        // are ignored and 72 remains.
        if (Within(x) && Within(y))
            m_fDpi = float(x + y) / 2.0f;
    }
    // Reads m_fDpi, so it has to follow the choice of resolution above.
    UpdateSizeFields();
    SetNumberText(IDC_DPI, m_fDpi, 4);

    auto* filter = Item<QComboBox>(IDC_FILTER);
    filter->clear();
    // The entries must stand in the order of kPixeltrace and kStandard, since ShowFilterControls
    // compares the combobox index with them. Adding the first entry already makes it current and
    // sends the change signal; the selection below then settles the choice.
    filter->addItem(QStringLiteral("Pixeltrace"));
    filter->addItem(QStringLiteral("Standard"));
    SetComboDropHeight(this, IDC_FILTER, 5);
    filter->setCurrentIndex(kStandard);
    ShowFilterControls();

    const qx::platform::RgbImage* image = m_pImage ? &m_pImage->GetImage() : nullptr;
    const std::string info = qx::appui::FormatText(int(kInfoFormat), image ? image->width : 0,
                                                   image ? image->height : 0, image ? image->bitsPerPixel : 0);
    qx::appui::SetWindowTextW(*GetDlgItem(IDC_INFO), m_strInfo = Utf8ToCStringW(info));

    ShowFrameControls();
    return true;
}

void CBitmapDialog::ShowFrameControls()
{
    // A single frame leaves nothing to choose, and without the array there are no insert flags to
    // show, so either case hides the whole group.
    const bool frames = m_nFrames >= 2 && m_pFrames;
    for (const int id : {IDC_FRAME_SLIDER, IDC_FRAME_NUMBER, IDC_THIS_FRAME, IDC_ALL_FRAMES})
        GetDlgItem(id)->setVisible(frames);
    if (!frames)
        return;
    auto* slider = Item<QSlider>(IDC_FRAME_SLIDER);
    const QSignalBlocker quiet(slider);
    slider->setRange(0, m_nFrames - 1);
    slider->setValue(m_nFrame);
    // Frames count from 0 internally and from 1 on screen: frame 0 shows as "1".
    SetDlgItemText(IDC_FRAME_NUMBER, std::to_string(m_nFrame + 1));
    UpdateFrameChecks();
}

void CBitmapDialog::UpdateFrameChecks()
{
    if (m_pFrames && m_nFrame >= 0 && m_nFrame < m_nFrames)
        Item<QCheckBox>(IDC_THIS_FRAME)->setChecked(m_pFrames[std::size_t(m_nFrame)].nInsert != 0);
    Item<QCheckBox>(IDC_ALL_FRAMES)->setChecked(m_bAllFrames != 0);
}

void CBitmapDialog::DoDataExchange(qx::ui::FieldExchange& dx)
{
    CUnicodeDialog::DoDataExchange(dx);
    auto* slider = Item<QSlider>(IDC_FRAME_SLIDER);
    if (!dx.IsSaving()) {
        // As the dialog writes them everywhere: sizes "%.3f", the resolution "%.4f".
        const bool linking = m_bLinking;
        // setText sends textChanged, and the change handlers would recompute the other fields from
        // a half-written set. The former flag value is restored afterwards, so a guard held by a
        // caller survives.
        m_bLinking = true;
        SetNumberText(IDC_SIZE_X, m_fSizeX, 3);
        SetNumberText(IDC_SIZE_Y, m_fSizeY, 3);
        SetNumberText(IDC_DPI, m_fDpi, 4);
        m_bLinking = linking;
        const QSignalBlocker quiet(slider);
        slider->setValue(m_nSliderPos);
        return;
    }
    // The exchange works on copies, so if one field is refused none of the three members changes.
    double x = m_fSizeX, y = m_fSizeY, dpi = m_fDpi;
    dx.Double(IDC_SIZE_X, x, 3);
    dx.Double(IDC_SIZE_Y, y, 3);
    // The resolution limits apply while tracing; with the other filter the field is hidden, and a
    // value outside them must not block OK.
    if (m_bPixeltrace)
        dx.Double(IDC_DPI, dpi, kMinDpi, kMaxDpi, 4);
    else
        dx.Double(IDC_DPI, dpi, 4);
    if (dx.Failed())
        return;
    m_fSizeX = float(x);
    m_fSizeY = float(y);
    m_fDpi = float(dpi);
    m_nSliderPos = slider->value();
}

void CBitmapDialog::SetNumberText(int id, double value, int decimals)
{
    Item<CNumEdit>(id)->setText(QString::fromStdString(qx::FormatFixed(value, decimals)));
}

// Derives the trace size from the picture's pixels and m_fDpi, then shrinks it to the limit in
// proportion. At 72 dpi, 1000 × 2000 pixels are about 352.8 × 705.6 mm; the height is cut to 420
// and the width becomes 210. Without a picture or a positive resolution, sizes and fields stay as
// they are.
void CBitmapDialog::UpdateSizeFields()
{
    const int w = m_pImage ? m_pImage->GetImage().width : 0;
    const int h = m_pImage ? m_pImage->GetImage().height : 0;
    if (w <= 0 || h <= 0 || !(m_fDpi > 0.0f))
        return;
    const float limit = m_nUnit == 1 ? kMaxInches : kMaxMillimetres;
    float x = 0, y = 0;
    if (m_nUnit == 1) {
        x = float(w) / m_fDpi;
        y = float(h) / m_fDpi;
    } else {
        x = 25.4f / m_fDpi * float(w);
        y = float(h) * 25.4f / m_fDpi;
    }
    if (x > limit) {
        x = limit;
        y = float(h) * limit / float(w);
    }
    // Checked after the width: this step can only reduce x further, so both sides end within the
    // limit.
    if (y > limit) {
        y = limit;
        x = limit * float(w) / float(h);
    }
    m_fSizeX = x;
    m_fSizeY = y;
    for (const int id : {IDC_SIZE_X, IDC_SIZE_Y}) {
        auto* edit = Item<CNumEdit>(id);
        edit->SetRange(0.0f, limit);
        edit->EnableRangeCheck(true);
    }
    const bool linking = m_bLinking;
    m_bLinking = true;
    SetNumberText(IDC_SIZE_X, x, 3);
    SetNumberText(IDC_SIZE_Y, y, 3);
    m_bLinking = linking;
}

void CBitmapDialog::ShowFilterControls()
{
    const int selection = Item<QComboBox>(IDC_FILTER)->currentIndex();
    // No selection, as after clearing the combobox, turns tracing off but leaves the visibility of
    // the controls alone.
    if (selection != kPixeltrace && selection != kStandard) {
        m_bPixeltrace = false;
        return;
    }
    const bool trace = selection == kPixeltrace;
    // The two groups share one row of the dialog, so exactly one of them may be visible.
    for (const int id : {IDC_INTENSITY, IDC_INTENSITY_LABEL})
        GetDlgItem(id)->setVisible(!trace);
    for (const int id : {IDC_SIZE_X, IDC_SIZE_Y, IDC_DPI, IDC_X_LABEL, IDC_Y_LABEL, IDC_UNIT_X, IDC_UNIT_Y,
                         IDC_DPI_LABEL})
        GetDlgItem(id)->setVisible(trace);
    m_bPixeltrace = trace;
}

void CBitmapDialog::OnSelchangeFilter()
{
    ShowFilterControls();
}

// Keeps the aspect ratio when one size is typed, from being 0 for the width and 1 for the height.
// For 600 × 300 pixels in millimetres, a width of 50.8 gives a height of 25.4 and 600 × 25.4 /
// 50.8 = 300 dpi. Only the texts change here; the members follow at the next saving exchange.
void CBitmapDialog::LinkSizes(int from)
{
    if (m_bLinking || !m_pImage)
        return;
    auto* edit = Item<CNumEdit>(from == 0 ? IDC_SIZE_X : IDC_SIZE_Y);
    float value = 0;
    bool ok = false;
    edit->GetValue(value, ok);
    // A size of 0 would give an infinite resolution: nothing is linked to it.
    if (!ok || !edit->IsTyped() || !(value > 0.0f))
        return;
    const double w = m_pImage->GetImage().width;
    const double h = m_pImage->GetImage().height;
    const double unit = m_nUnit == 1 ? 1.0 : 25.4;
    const double other = from == 0 ? value * h / w : value * w / h;
    const double dpi = (from == 0 ? w : h) * unit / value;
    m_bLinking = true;
    SetNumberText(from == 0 ? IDC_SIZE_Y : IDC_SIZE_X, other, 4);
    SetNumberText(IDC_DPI, dpi, 4);
    // Plain false is enough, since the method returns at the top when the flag is already set.
    m_bLinking = false;
}

void CBitmapDialog::OnChangeSizeX()
{
    LinkSizes(0);
}

void CBitmapDialog::OnChangeSizeY()
{
    LinkSizes(1);
}

void CBitmapDialog::OnChangeDpi()
{
    if (m_bLinking)
        return;
    auto* edit = Item<CNumEdit>(IDC_DPI);
    float value = 0;
    bool ok = false;
    edit->GetValue(value, ok);
    if (!ok || !edit->IsTyped() || !(value > 0.0f))
        return;
    // Stored at once because UpdateSizeFields calculates from the member. That method rewrites the
    // two sizes and not this field, so the operator's typing is not disturbed.
    m_fDpi = value;
    UpdateSizeFields();
}

bool CBitmapDialog::OnCommand(int id)
{
    switch (id) {
    case IDC_THIS_FRAME:
        OnToggleFrame();
        return true;
    case IDC_ALL_FRAMES:
        OnToggleAll();
        return true;
    default:
        return CUnicodeDialog::OnCommand(id);
    }
}

void CBitmapDialog::OnOK()
{
    // Comes first, since the code below works with the members it fills; a refused field keeps the
    // dialog open.
    if (!UpdateData(true))
        return;
    if (m_bMultiFrame)
        SaveFrameState(m_nPrevFrame);
    m_bTraced = false;
    if (m_bPixeltrace) {
        if (m_nUnit == 1) {
            // The converter options are in millimetres for both units: 2 inches become 50.8 and go
            // out as "50.80". From here on the members no longer hold inches.
            m_fSizeX *= 25.4f;
            m_fSizeY *= 25.4f;
        }
        const std::string options =
            "-f PIXELTRACE -size " + qx::FormatFixed(m_fSizeX, 2) + " " + qx::FormatFixed(m_fSizeY, 2);
        std::string path = m_strFile;
        std::string temp;
        // The temp directory is asked for after the converter has returned 0. If either step
        // fails, m_strFile keeps the original path and m_bTraced stays false, yet the dialog still
        // ends with 1; the caller learns of it from GetTracedFile.
        if (RunImportConverterScript(path, kTracedName, options) == 0 && GetTempDirectory(temp)) {
            m_bTraced = true;
            m_strFile = temp + "/" + kTracedName;
        }
    }
    EndDialog(1);
}

bool CBitmapDialog::GetTracedFile(std::string& out) const
{
    // Without a trace, out is left untouched, so the caller can preset it with the original file.
    if (m_bTraced)
        out = m_strFile;
    return m_bTraced;
}
