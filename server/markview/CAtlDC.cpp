/*
 * Turns model points into pixel drawing on a borrowed painter. Setting a parameter chooses the pen
 * and brush; the points that follow are scaled, drawn and gathered into a pixel frame, which the
 * next parameter change may draw and then starts anew. The scale must be set before the parameter,
 * because the pen width depends on it. Without a painter nothing is drawn, but the last point,
 * frame and point count are still kept.
 */
#include "server/markview/CAtlDC.h"

#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"

#include <algorithm>

namespace {

constexpr CViewColor kFrameColor{255, 128, 0};
constexpr CViewColor kPointsLeftColor{0, 0, 255};

}  // namespace

CAtlDC::CAtlDC(IMarkViewPainter* target) : m_pTarget(target) {}

CAtlDC::~CAtlDC() = default;

void CAtlDC::SetScale(double xZoom, double yZoom)
{
    m_dXZoom = xZoom;
    m_dYZoom = yZoom;
}

void CAtlDC::SetOffset(int32_t x, int32_t y)
{
    m_iXOffset = x;
    m_iYOffset = y;
}

void CAtlDC::SetColors(CViewColor point, CViewColor jump, CViewColor lastPoint)
{
    m_PointColor = point;
    m_JumpColor = jump;
    m_LastPointColor = lastPoint;
}

// Exact for whole-millimetre points: the division comes last.
int CAtlDC::ScreenX(int32_t x) const
{
    // The sum is made in double, so it cannot overflow int32_t. With the default offset and zoom
    // 1, x = 0 lands on pixel 250.
    return static_cast<int>((double(x) + m_iXOffset) * m_dXZoom / kUnitsPerPixel);
}

int CAtlDC::ScreenY(int32_t y) const
{
    // The subtraction turns y over: 100000 units above the origin give pixel 240 at zoom 1, ten
    // above the centre.
    return static_cast<int>((double(m_iYOffset) - y) * m_dYZoom / kUnitsPerPixel);
}

CViewColor CAtlDC::ColorOfIndex(int index)
{
    if (index <= 0)
        return {255, 0, 0};
    // Index 1 is black, 2 is level 25 and 11 is level 250; index 12 wraps round to 19.
    const auto level = static_cast<std::uint8_t>((25 * index - 25) % 256);
    return {level, level, level};
}

void CAtlDC::Square(int x, int y, CViewColor color)
{
    const int half = 2 * m_iPointSize;
    m_pTarget->SetPen(color, 1);
    m_pTarget->FrameRect(x - half, y - half, x + half + 1, y + half + 1);
    // Squares are drawn in the middle of a polyline, so the parameter's pen must be back before
    // the next segment.
    m_pTarget->SetPen(m_PenColor, m_iPenWidth);
}

void CAtlDC::JumpLine(int x, int y)
{
    // The first point has no predecessor from which a jump could start.
    if (m_bFirstPoint)
        return;
    m_pTarget->SetPen(m_JumpColor, 1);
    m_pTarget->MoveTo(m_iLastX, m_iLastY);
    m_pTarget->LineTo(x, y);
    m_pTarget->SetPen(m_PenColor, m_iPenWidth);
}

void CAtlDC::Remember(int x, int y)
{
    m_iLastX = x;
    m_iLastY = y;
    m_bFirstPoint = false;
    // The first point after a parameter change starts the frame; later ones only widen it.
    if (m_bFrameEmpty) {
        m_iFrameLeft = m_iFrameRight = x;
        m_iFrameTop = m_iFrameBottom = y;
        m_bFrameEmpty = false;
    } else {
        m_iFrameLeft = std::min(m_iFrameLeft, x);
        m_iFrameRight = std::max(m_iFrameRight, x);
        m_iFrameTop = std::min(m_iFrameTop, y);
        m_iFrameBottom = std::max(m_iFrameBottom, y);
    }
}

void CAtlDC::MoveTo(int32_t x, int32_t y, int32_t pointCount)
{
    const int sx = ScreenX(x);
    const int sy = ScreenY(y);
    // LineTo counts this down. For three points it goes 2, 1, 0, and at 0 the square takes the
    // last point's colour. AddPoints raises the count for a polyline that goes on.
    m_iPointsLeft = pointCount - 1;
    if (m_pTarget) {
        if (m_bShowPoints)
            Square(sx, sy, m_PointColor);
        if (m_bShowJumps)
            JumpLine(sx, sy);
        // A lone point gets no line, so it is drawn as a dot. Otherwise the painter is placed at
        // the start after JumpLine, which moves its position too.
        if (pointCount == 1)
            m_pTarget->Ellipse(sx - m_iPointSize, sy - m_iPointSize, sx + m_iPointSize + 1, sy + m_iPointSize + 1);
        else
            m_pTarget->MoveTo(sx, sy);
    }
    Remember(sx, sy);
}

void CAtlDC::LineTo(int32_t x, int32_t y)
{
    const int sx = ScreenX(x);
    const int sy = ScreenY(y);
    --m_iPointsLeft;
    if (m_pTarget) {
        m_pTarget->LineTo(sx, sy);
        // Lines leave out their end pixel.
        m_pTarget->SetPixel(sx, sy, m_PenColor);
        if (m_bShowPoints)
            Square(sx, sy, m_iPointsLeft > 0 ? kPointsLeftColor : m_LastPointColor);
    }
    Remember(sx, sy);
}

void CAtlDC::JumpTo(int32_t x, int32_t y)
{
    const int sx = ScreenX(x);
    const int sy = ScreenY(y);
    if (m_pTarget && m_bShowJumps)
        JumpLine(sx, sy);
    // Done even with jumps hidden, so that the next jump line and the frame start from the right
    // place.
    Remember(sx, sy);
}

void CAtlDC::SetParameterSet(const CParameterSet* set)
{
    // The set must be stored first, because SetParameter looks its entry up in it.
    PDC::SetParameterSet(set);
    SetParameter(ParamRef::Index(1));
}

void CAtlDC::SetParameter(ParamRef parameter)
{
    // The frame belongs to the parameter being left, so it is drawn before the pen changes. A
    // frame of a single pixel is skipped.
    if (m_pTarget && m_bShowFrame && !m_bFrameEmpty &&
        (m_iFrameLeft < m_iFrameRight || m_iFrameTop < m_iFrameBottom)) {
        m_pTarget->SetPen(kFrameColor, 1);
        m_pTarget->FrameRect(m_iFrameLeft, m_iFrameTop, m_iFrameRight + 1, m_iFrameBottom + 1);
    }
    m_bFrameEmpty = true;
    PDC::SetParameter(parameter);
    m_PenColor = ColorOfIndex(parameter.GetLevel());
    m_iPenWidth = 1;
    if (const PParameter* entry = parameter.Resolve(GetParameterSet()))
        m_iPenWidth = std::max(1, static_cast<int>(double(entry->GetLineWidth()) * 10.0 * m_dXZoom / kUnitsPerPixel));
    if (m_pTarget) {
        m_pTarget->SetPen(m_PenColor, m_iPenWidth);
        m_pTarget->SetBrush(m_PenColor);
    }
}

void CAtlDC::AddPoints(int32_t count)
{
    m_iPointsLeft += count;
}
