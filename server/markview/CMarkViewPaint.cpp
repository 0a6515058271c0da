// Painting the mark view: the field, its centre cross and the recording.
#include "core/model/CParameterSet.h"
#include "server/markview/CAtlDC.h"
#include "server/markview/CMarkView.h"
#include "server/markview/IMarkViewPainter.h"

namespace {

constexpr CViewColor kWhite{255, 255, 255};
constexpr CViewColor kBlack{0, 0, 0};
constexpr CViewColor kBlue{0, 0, 255};

}  // namespace

void CMarkView::Paint(IMarkViewPainter& painter, bool userMode)
{
    // Without a window the content size stands in for the client size, so neither scroll test
    // below holds and the origin stays at 0, 0.
    const int width = m_pWindow ? m_pWindow->GetClientWidth() : m_iContentWidth;
    const int height = m_pWindow ? m_pWindow->GetClientHeight() : m_iContentHeight;
    if (!userMode) {
        painter.SetOrigin(0, 0);
        painter.FillRect(0, 0, width, height, kWhite);
        painter.SetPen(kBlack, 1);
        painter.FrameRect(0, 0, width, height);
        painter.DrawCenteredText(0, 0, width, height, "ActiveMarkControl");
        return;
    }
    // A scroll position counts only while the content is larger than the client area: with a
    // content of 800 and a client width of 600 it is the origin, with a client width of 1000 the
    // origin is 0 and a leftover position moves nothing.
    const int originX = m_iContentWidth > width ? m_Horizontal.position : 0;
    const int originY = m_iContentHeight > height ? m_Vertical.position : 0;
    painter.SetOrigin(originX, originY);
    painter.FillRect(originX, originY, originX + width, originY + height, kWhite);

    const int centre = static_cast<int>(double(kFieldCentre) * m_dZoom / kUnitsPerPixel);
    const int length = static_cast<int>(double(kFieldSize) * m_dZoom / kUnitsPerPixel);
    painter.SetPen(kBlue, 1);
    painter.MoveTo(0, centre);
    painter.LineTo(length, centre);
    painter.MoveTo(centre, 0);
    painter.LineTo(centre, length);

    CAtlDC device(&painter);
    device.SetScale(m_dZoom, m_dZoom);
    device.SetOffset(kFieldCentre, kFieldCentre);
    // Makes entry 1 of the set the first parameter.
    device.SetParameterSet(m_pOwner ? m_pOwner->GetViewParameterSet() : nullptr);
    // Scale, offset and parameter set must stand before this, as the replay calls the device at
    // once; an empty or failed recording draws nothing and leaves the bare cross.
    m_Recording.Replay(&device);
}
