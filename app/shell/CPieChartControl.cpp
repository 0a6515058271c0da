/*
 * Draws a pie from a list of shares and fills a small control with one colour. The chart owns its
 * pieces through a vector that holds their addresses as plain integers, so adding, sorting,
 * reading and deleting all convert between the two. AddPiece and SetColor only request a repaint;
 * the drawing happens in Paint, which sorts the stored pieces in place, so an index given to
 * GetPiece may mean another piece after painting.
 */
#include "app/shell/CPieChartControl.h"

#include <cmath>
#include <numbers>

#include "core/devices/DeviceMath.h"

using qx::devices::TruncToInt32;
using qx::ui::Point;
using qx::ui::Rect;

namespace {

// The arguments point at vector slots, and each slot holds a piece's address as an integer, hence
// the two steps to reach the share. The order is ascending, so Paint walks from the back to get
// the largest first.
int ComparePercent(const void* a, const void* b)
{
    const float pa = reinterpret_cast<const CPiePiece*>(*static_cast<const intptr_t*>(a))->m_fPercent;
    const float pb = reinterpret_cast<const CPiePiece*>(*static_cast<const intptr_t*>(b))->m_fPercent;
    return pa < pb ? -1 : pa > pb ? 1 : 0;
}

// The client rectangle made a square, centred along its longer side.
Rect CentredSquare(Rect r)
{
    // A 100 by 60 area becomes left 20, right 80 at full height.
    const int w = r.Width(), h = r.Height();
    if (h > w) {
        r.top += (h - w) / 2;
        r.bottom = r.top + w;
    } else if (w > h) {
        r.left += (w - h) / 2;
        r.right = r.left + h;
    }
    return r;
}

}  // namespace

CPiePiece::CPiePiece(float percent, qx::ui::COLORREF colour)
    : m_fPercent(percent),
      m_pBrush(std::make_unique<qx::ui::Brush>(qx::ui::Brush{qx::ui::BS_SOLID, colour})),
      m_pPen(std::make_unique<qx::ui::Pen>(qx::ui::Pen{qx::ui::PS_SOLID, 1, colour}))
{
}

CPiePiece::~CPiePiece() = default;

CPieChartControl::CPieChartControl(QWidget* parent) : QWidget(parent) {}

CPieChartControl::~CPieChartControl()
{
    // The vector sees only integers and cannot free the pieces, so they are deleted here.
    for (int i = m_pieces.Count() - 1; i >= 0; --i)
        delete m_pieces.GetPtrAt<CPiePiece>(i);
}

bool CPieChartControl::AddPiece(float percent, qx::ui::COLORREF colour)
{
    // A NaN would compare equal to every share in ComparePercent and spoil the sort order.
    if (percent == 0.0f || !std::isfinite(percent))
        return false;
    auto piece = std::make_unique<CPiePiece>(percent, colour);
    if (m_pieces.Add(piece.get()) == 0)
        return false;
    // Ownership passes to the vector only once Add has succeeded; until then a failure frees the
    // piece.
    piece.release();
    update();
    return true;
}

const CPiePiece* CPieChartControl::GetPiece(int index) const
{
    return index >= 0 && index < m_pieces.Count() ? m_pieces.GetPtrAt<CPiePiece>(index) : nullptr;
}

void CPieChartControl::paintEvent(QPaintEvent*)
{
    qx::ui::DeviceContext dc(*this);
    Paint(dc);
}

void CPieChartControl::Paint(qx::ui::DeviceContext& dc)
{
    const int count = m_pieces.Count();
    if (count == 0)
        return;
    const Rect r = CentredSquare(Rect{0, 0, width(), height()});
    m_pieces.Sort(&ComparePercent);
    const int cx = r.left + r.Width() / 2, cy = r.top + r.Height() / 2;
    const int radius = r.Width() / 2;
    const Point top{cx, r.top};
    const qx::ui::Pen oldPen = dc.GetPen();
    const qx::ui::Brush oldBrush = dc.GetBrush();
    if (count == 1) {
        // Its own end is its start: the whole disk (a wedge from a point to itself is empty).
        const CPiePiece* piece = m_pieces.GetPtrAt<CPiePiece>(0);
        dc.SelectPen(*piece->m_pPen);
        dc.SelectBrush(*piece->m_pBrush);
        dc.Ellipse(r.left, r.top, r.right, r.bottom);
    } else {
        Point previous = top;
        // With y growing downwards, -90 degrees is 12 o'clock and rising angles run clockwise: a
        // first share of 25 ends at 0 degrees, which is 3 o'clock.
        float angle = -90.0f;
        for (int i = count - 1; i >= 0; --i) {
            const CPiePiece* piece = m_pieces.GetPtrAt<CPiePiece>(i);
            dc.SelectPen(*piece->m_pPen);
            dc.SelectBrush(*piece->m_pBrush);
            Point next = top;  // the smallest closes the circle
            if (i != 0) {
                angle += piece->m_fPercent * 360.0f / 100.0f;
                const float radians = angle * std::numbers::pi_v<float> / 180.0f;
                next = {TruncToInt32(float(cx) + float(radius) * std::cos(radians)),
                        TruncToInt32(float(cy) + float(radius) * std::sin(radians))};
            }
            // A piece too small to reach another pixel is skipped, and the next wedge starts from
            // the last drawn end while the angle keeps the skipped share.
            if (!(next == previous)) {
                dc.Pie(r.left, r.top, r.right, r.bottom, next.x, next.y, previous.x, previous.y);
                previous = next;
            }
        }
    }
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
}

CPieLegendControl::CPieLegendControl(QWidget* parent) : QWidget(parent) {}

CPieLegendControl::~CPieLegendControl() = default;

void CPieLegendControl::SetColor(qx::ui::COLORREF colour)
{
    m_Color = colour;
    update();
}

void CPieLegendControl::paintEvent(QPaintEvent*)
{
    qx::ui::DeviceContext dc(*this);
    Paint(dc);
}

void CPieLegendControl::Paint(qx::ui::DeviceContext& dc)
{
    dc.FillSolidRect(Rect{0, 0, width(), height()}, m_Color);
}
