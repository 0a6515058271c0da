// The two previews and the intensity scroll bar.
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cstdint>

#include "app/screen/CQuorvantixJobCompDC.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dialogs/CBitmapDialog.h"
#include "app/ui/dialogs/internal/BitmapPreview.h"
#include "core/geometry/CTransMatrix.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/graphics/logos/SECScaleBitmap.h"
#include "core/model/CCO2Parameter.h"

using qx::appui::internal::BitmapPreview;

namespace qx::appui::internal {

// Both previews are drawn from m_pImage: PaintImage scales the picture itself,
// PaintThresholdBitmap converts it to 1 bit and draws that through a job device. BitmapPreview
// only supplies the frame and hands its inside to the painter it was given. The intensity bar is
// the source of the threshold, which is copied to the three m_nThreshold members when the bar
// moves and again at each painting of the bitmap. MakeThresholdBitmap reads those members, not the
// bar.
BitmapPreview::BitmapPreview()
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

void BitmapPreview::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    // Three pixels is the least that leaves an inside: a width of 3 gives the painter one column,
    // from 1 to 2.
    if (!m_painter || width() < 3 || height() < 3)
        return;
    qx::ui::DeviceContext dc(*this);
    m_painter(dc, qx::ui::Rect{1, 1, width() - 1, height() - 1});
}

}  // namespace qx::appui::internal

namespace {

// Device units of a bitmap side (1000 per pixel), within the device's range.
int32_t DeviceUnits(int pixels)
{
    // The product is formed in 64 bits and then capped: 3,000,000 pixels would give 3,000,000,000,
    // beyond INT32_MAX.
    return int32_t(std::min<std::int64_t>(std::int64_t{pixels} * 1000, INT32_MAX));
}

}  // namespace

std::unique_ptr<CScaleBitmap> CBitmapDialog::MakeThresholdBitmap() const
{
    if (!m_pImage)
        return nullptr;
    return m_pImage->ToScaleBitmap(m_nThresholdR, m_nThresholdG, m_nThresholdB, false, m_Database.GetDatabase());
}

int CBitmapDialog::GetScrollPos() const
{
    return Item<QScrollBar>(IDC_INTENSITY)->value();
}

void CBitmapDialog::SetScrollPos(int position)
{
    auto* bar = Item<QScrollBar>(IDC_INTENSITY);
    // Blocked signals keep a position set by code from being handled as a scroll by the user.
    const QSignalBlocker quiet(bar);
    bar->setSliderPosition(position);
    bar->setValue(position);
}

void CBitmapDialog::RedrawPreviews()
{
    GetDlgItem(IDC_IMAGE)->update();
    GetDlgItem(IDC_BITMAP)->update();
}

void CBitmapDialog::PaintImage(qx::ui::DeviceContext& dc, const qx::ui::Rect& area)
{
    if (!m_pImage)
        return;
    const qx::platform::RgbImage& picture = m_pImage->GetImage();
    if (picture.width <= 0 || picture.height <= 0)
        return;
    // Fitted into the area, the aspect kept, centred along the free axis.
    const double w = picture.width, h = picture.height, c = area.Width(), d = area.Height();
    QRect target;
    // A picture of 400 × 200 in an area of 300 × 300 takes the second branch: height 200 * 300 /
    // 400 = 150, moved down by 75. One of 200 × 400 takes the first and is moved right by 75.
    if (w / h < c / d) {
        const int width = int(w * d / h);
        target = QRect(area.left + (int(c) - width) / 2, area.top, width, int(d));
    } else {
        const int height = int(h * c / w);
        target = QRect(area.left, area.top + (int(d) - height) / 2, int(c), height);
    }
    // The QImage borrows the pixels without copying them. The row length is passed because the
    // rows are packed: at width 5 a row has 15 bytes, where QImage would otherwise assume 16.
    const QImage image(picture.rgb.data(), picture.width, picture.height, picture.width * 3, QImage::Format_RGB888);
    dc.Painter()->drawImage(target, image);
}

void CBitmapDialog::PaintThresholdBitmap(qx::ui::DeviceContext& dc, const qx::ui::Rect& area)
{
    // The threshold is the scroll bar's position, as at every painting.
    m_nThresholdR = m_nThresholdG = m_nThresholdB = GetScrollPos();
    // Filling comes before the checks, so the area turns white even without a picture.
    dc.FillSolidRect(area, 0xFFFFFF);
    std::unique_ptr<CScaleBitmap> bitmap = MakeThresholdBitmap();
    if (!bitmap || area.Width() <= 0 || area.Height() <= 0)
        return;
    int bw = 0, bh = 0;
    bitmap->GetSize(bw, bh);
    CQuorvantixJobCompDC device(dc, area, 0, 0, DeviceUnits(bw), DeviceUnits(bh));
    CTransMatrix transform;
    transform.Scale(1000.0f, 1000.0f);
    // The shift is half a screen pixel in device units. A bitmap 200 wide in an area 100 wide
    // spans 200000 units, so a screen pixel covers 2000 and the shift is 1000.
    transform.Translate(float(bw) / float(area.Width()) * 500.0f, float(bh) / float(area.Height()) * 500.0f);
    CCO2Parameter parameter(m_Database.GetDatabase());
    parameter.SetValue30(100);
    device.SetParameter(ParamRef::Object(&parameter));
    bitmap->Draw(&device, &transform, 0.0f, {}, {});
}

void CBitmapDialog::OnHScroll(int code, int position, QWidget* bar)
{
    if (bar == GetDlgItem(IDC_FRAME_SLIDER)) {
        OnFrameChanged();
        return;
    }
    if (bar != GetDlgItem(IDC_INTENSITY))
        return;
    auto* intensity = Item<QScrollBar>(IDC_INTENSITY);
    // The position before this move: the bar's value (a tracked thumb moves only the slider).
    int current = intensity->value();
    switch (code) {
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        current = position;
        break;
    case SB_LINELEFT:
        // Single steps stop at the ends of the bar's range.
        current = std::max(intensity->minimum(), current - 1);
        break;
    case SB_LINERIGHT:
        current = std::min(intensity->maximum(), current + 1);
        break;
    default:
        break;
    }
    // Page moves change nothing: the bar goes back where it was.
    {
        const QSignalBlocker quiet(intensity);
        intensity->setSliderPosition(current);
    }
    UpdateData(true);
    // Only the right preview depends on the threshold, so the picture is not repainted.
    if (current != m_nThresholdR) {
        m_nThresholdR = m_nThresholdG = m_nThresholdB = current;
        GetDlgItem(IDC_BITMAP)->update();
    }
}
