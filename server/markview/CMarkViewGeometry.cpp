// Zoom, fit and scrolling of the mark view.
#include "server/markview/CMarkView.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixels per millimetre at zoom 1.
constexpr double kPixelsPerMm = 10000.0 / CMarkView::kUnitsPerPixel;
// Half the field, mm.
constexpr double kHalfFieldMm = CMarkView::kFieldCentre / 10000.0;

// Scaled field length in whole pixels: units × zoom / units per pixel, truncated.
int Pixels(double units, double zoom)
{
    return static_cast<int>(units * zoom / CMarkView::kUnitsPerPixel);
}

}  // namespace

int CMarkView::GetScrollPosition(MarkViewBar bar) const
{
    return BarOf(bar).position;
}

bool CMarkView::IsScrollBarVisible(MarkViewBar bar) const
{
    return BarOf(bar).visible;
}

int CMarkView::MaxPosition(MarkViewBar bar) const
{
    const Bar& b = BarOf(bar);
    // With the whole content visible, or without a window, 0 is the only position, so every
    // request is clamped to it.
    if (b.page >= ContentOf(bar) || m_pWindow == nullptr)
        return 0;
    // The range is 0 … content, so the last page starts one past content − page.
    return ContentOf(bar) - b.page + 1;
}

int CMarkView::Clamp(MarkViewBar bar, int position) const
{
    // The upper limit is never below 0, as std::clamp requires: past the test in MaxPosition the
    // page is smaller than the content.
    return std::clamp(position, 0, MaxPosition(bar));
}

void CMarkView::SetPosition(MarkViewBar bar, int position)
{
    Bar& b = BarOf(bar);
    // Callers may pass positions outside the range. Nothing is redrawn here; they scroll or
    // repaint themselves.
    b.position = Clamp(bar, position);
    if (m_pWindow)
        m_pWindow->SetScrollBar(bar, b.visible, ContentOf(bar), b.page, b.position);
}

void CMarkView::UpdateBar(MarkViewBar bar, int clientSize)
{
    Bar& b = BarOf(bar);
    // The page must be stored first, because Clamp works out the largest position from it.
    b.page = clientSize;
    if (clientSize < ContentOf(bar)) {
        // Hidden bars keep their range, so the view still scrolls by the interface.
        b.visible = !m_bHideScrollBars;
        b.position = Clamp(bar, b.position);
    } else {
        b.visible = false;
        b.position = 0;
    }
    if (m_pWindow)
        m_pWindow->SetScrollBar(bar, b.visible, ContentOf(bar), b.page, b.position);
}

void CMarkView::Repaint()
{
    if (m_pWindow)
        m_pWindow->Repaint();
}

void CMarkView::RedrawView()
{
    Repaint();
}

void CMarkView::ClearView()
{
    if (m_pOwner == nullptr || !m_pOwner->IsViewOutput())
        return;
    Empty();
    Repaint();
}

void CMarkView::OnCreate()
{
    // Half the field is truncated and then doubled, so the size is always even. At zoom 1.003 this
    // gives 500, while ZoomFactor, truncating the whole field, gives 501.
    m_iContentWidth = m_iContentHeight = 2 * Pixels(kFieldCentre, m_dZoom);
}

void CMarkView::OnSize(int width, int height)
{
    // Kept because UpdateBar may move both positions. The contents shift by old minus new: going
    // from 120 to 100 moves them by 20.
    const int oldX = m_Horizontal.position;
    const int oldY = m_Vertical.position;
    UpdateBar(MarkViewBar::kVertical, height);
    UpdateBar(MarkViewBar::kHorizontal, width);
    if (m_pWindow && (oldX != m_Horizontal.position || oldY != m_Vertical.position))
        m_pWindow->ScrollContents(oldX - m_Horizontal.position, oldY - m_Vertical.position);
}

void CMarkView::OnScroll(MarkViewBar bar, MarkViewScroll request, int trackPosition)
{
    Bar& b = BarOf(bar);
    int position = b.position;
    switch (request) {
    case MarkViewScroll::kLineUp: position -= kLineStep; break;
    case MarkViewScroll::kLineDown: position += kLineStep; break;
    case MarkViewScroll::kPageUp: position -= b.page; break;
    case MarkViewScroll::kPageDown: position += b.page; break;
    case MarkViewScroll::kThumbPosition:
    case MarkViewScroll::kThumbTrack: position = trackPosition; break;
    case MarkViewScroll::kTop: position = 0; break;
    // This lies past the last position when the page is larger than one pixel; SetPosition clamps
    // it.
    case MarkViewScroll::kBottom: position = ContentOf(bar); break;
    // The end of a scroll moves nothing, so it leaves before the bar is set.
    case MarkViewScroll::kEndScroll: return;
    }
    // A copy is needed, since b refers to the bar that SetPosition changes.
    const int old = b.position;
    SetPosition(bar, position);
    if (m_pWindow && b.position != old) {
        const int delta = old - b.position;
        if (bar == MarkViewBar::kHorizontal)
            m_pWindow->ScrollContents(delta, 0);
        else
            m_pWindow->ScrollContents(0, delta);
    }
}

void CMarkView::ScrollToPosition(double x, double y)
{
    // Field mm are counted from the centre, canvas pixels from the top-left corner. At zoom 2, x =
    // 0 gives 500, and y = 50 gives 400 because y points up. Clamping can keep a point near the
    // right or lower edge from reaching the corner.
    SetPosition(MarkViewBar::kHorizontal, static_cast<int>((x + kHalfFieldMm) * kPixelsPerMm * m_dZoom));
    SetPosition(MarkViewBar::kVertical, static_cast<int>((kHalfFieldMm - y) * kPixelsPerMm * m_dZoom));
    Repaint();
}

void CMarkView::Fit()
{
    if (m_pOwner == nullptr || !m_pOwner->IsViewOutput())
        return;
    int xMin, yMin, xMax, yMax;
    if (!GetRecordedExtent(xMin, yMin, xMax, yMax))
        return;
    // The largest y goes in as top, because Zoom wants bottom below top. A recording without width
    // or height, such as one point, therefore changes nothing.
    Zoom(xMin / 10000.0, xMax / 10000.0, yMax / 10000.0, yMin / 10000.0);
}

void CMarkView::Zoom(double left, double right, double top, double bottom)
{
    if (!(left < right) || !(bottom < top) || m_pWindow == nullptr)
        return;
    const double maxZoom = GetMaxZoom();
    // The tightest of the three limits, less 5 percent as a margin. A rectangle of 200 by 100 mm
    // in a window of 800 by 600 gives 4 × 0.95 = 3.8, if the maximum zoom allows 4.
    auto factor = [&](int width, int height) {
        return std::min({maxZoom, width / kPixelsPerMm / (right - left), height / kPixelsPerMm / (top - bottom)}) *
               0.95;
    };
    const int width = m_pWindow->GetClientWidth();
    const int height = m_pWindow->GetClientHeight();
    const double f = factor(width, height);
    ZoomFactor(f * 100.0);
    // Zooming can show or hide scroll bars and so change the client area; the factor is then
    // worked out again from the new size.
    const int newWidth = m_pWindow->GetClientWidth();
    const int newHeight = m_pWindow->GetClientHeight();
    if (newWidth != width || newHeight != height)
        ZoomFactor(factor(newWidth, newHeight) * 100.0);
    // ZoomFactor has already refused such a factor, and the lines below divide by it.
    if (!(f > 0.0))
        return;
    // Half the window in mm is taken from the rectangle's middle to find the left edge, and added
    // to find the top, as y points up.
    ScrollToPosition((left + right) / 2.0 - width / 2 / f / kPixelsPerMm,
                     height / 2 / f / kPixelsPerMm + (top + bottom) / 2.0);
}

void CMarkView::ZoomFactor(double percent)
{
    const double zoom = percent / 100.0;
    // A refused zoom leaves the zoom, content size and positions as they were. The negated test
    // refuses NaN as well.
    if (!(zoom > 0.0) || zoom > GetMaxZoom())
        return;
    m_dZoom = zoom;
    // Must come before UpdateBar, which compares the client size with the content to decide
    // whether a bar is needed.
    m_iContentWidth = m_iContentHeight = Pixels(kFieldSize, zoom);
    int width = 0, height = 0;
    if (m_pWindow) {
        width = m_pWindow->GetClientWidth();
        height = m_pWindow->GetClientHeight();
        UpdateBar(MarkViewBar::kVertical, height);
        UpdateBar(MarkViewBar::kHorizontal, width);
    }
    double centreX = 0.0, centreY = 0.0;
    int xMin, yMin, xMax, yMax;
    // With nothing recorded, the field's origin is centred instead.
    if (GetRecordedExtent(xMin, yMin, xMax, yMax)) {
        centreX = (double(xMin) + xMax) / 2.0;
        centreY = (double(yMin) + yMax) / 2.0;
    }
    // Puts the chosen centre in the middle of the window. At zoom 2 the origin lies at pixel 500,
    // so a client width of 400 gives position 300. Zoom scrolls again afterwards to centre its own
    // rectangle.
    SetPosition(MarkViewBar::kHorizontal,
                static_cast<int>((centreX + kFieldCentre) * zoom / kUnitsPerPixel - width / 2));
    SetPosition(MarkViewBar::kVertical,
                static_cast<int>((kFieldCentre - centreY) * zoom / kUnitsPerPixel - height / 2));
    Repaint();
}
