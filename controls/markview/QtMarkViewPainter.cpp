/*
 * Translates the mark view's drawing calls into calls on the borrowed device context, converting
 * colours on the way. Origin, pen and brush live in that context, so they must be set before the
 * shapes that use them and stay in force afterwards.
 */
#include "controls/markview/QtMarkViewPainter.h"

using namespace qx::ui;

namespace {

COLORREF ToColorRef(CViewColor c)
{
    return RGB(c.r, c.g, c.b);
}

}  // namespace

void QtMarkViewPainter::SetOrigin(int x, int y)
{
    m_dc.SetWindowOrg(x, y);
}

void QtMarkViewPainter::FillRect(int left, int top, int right, int bottom, CViewColor color)
{
    m_dc.FillSolidRect(Rect{left, top, right, bottom}, ToColorRef(color));
}

void QtMarkViewPainter::SetPen(CViewColor color, int width)
{
    m_dc.SelectPen(Pen{PS_SOLID, width, ToColorRef(color)});
}

void QtMarkViewPainter::SetBrush(CViewColor color)
{
    m_dc.SelectBrush(Brush{BS_SOLID, ToColorRef(color), HS_HORIZONTAL});
}

void QtMarkViewPainter::MoveTo(int x, int y)
{
    m_dc.MoveTo(x, y);
}

void QtMarkViewPainter::LineTo(int x, int y)
{
    m_dc.LineTo(x, y);
}

void QtMarkViewPainter::SetPixel(int x, int y, CViewColor color)
{
    m_dc.SetPixel(x, y, ToColorRef(color));
}

void QtMarkViewPainter::FrameRect(int left, int top, int right, int bottom)
{
    // The null brush leaves the inside of the rectangle unpainted. The previous brush is put back,
    // so a later Ellipse still fills with the colour from SetBrush.
    const Brush previous = m_dc.SelectBrush(Brush{BS_NULL, 0, HS_HORIZONTAL});
    m_dc.Rectangle(left, top, right, bottom);
    m_dc.SelectBrush(previous);
}

void QtMarkViewPainter::Ellipse(int left, int top, int right, int bottom)
{
    m_dc.Ellipse(left, top, right, bottom);
}

void QtMarkViewPainter::DrawCenteredText(int left, int top, int right, int bottom, std::string_view text)
{
    Rect r{left, top, right, bottom};
    m_dc.SetBkMode(TRANSPARENT);
    // DT_NOPREFIX draws an ampersand as itself instead of underlining the next character.
    m_dc.DrawText(text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}
