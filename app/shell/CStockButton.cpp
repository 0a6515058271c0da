/*
 * Draws the base button and then, once an accent colour is set, a filled strip over its lower
 * edge.
 */
#include "app/shell/CStockButton.h"

using qx::ui::Point;
using qx::ui::Rect;

CStockButton::CStockButton(QWidget* parent) : CBackgroundButton(parent) {}

CStockButton::~CStockButton() = default;

void CStockButton::SetAccentColor(qx::appui::COLORREF colour)
{
    m_crAccent = colour;
    update();
}

void CStockButton::DrawItem(qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item)
{
    CBackgroundButton::DrawItem(dc, item);
    if (!m_crAccent)
        return;
    // For an item from (0, 0) to (100, 30), r runs from (1, 1) to (99, 28); 0.9 * 27 = 24.3 is cut
    // to 24, so the strip spans y 24 to 28.
    const Rect r{item.rcItem.left + 1, item.rcItem.top + 1, item.rcItem.right - 1, item.rcItem.bottom - 2};
    // An absolute row, as the tabs have always been drawn (their top is 0).
    const int y = static_cast<int>(0.9 * (r.bottom - r.top));
    const qx::ui::Pen oldPen = dc.SelectPen({qx::ui::PS_SOLID, 1, *m_crAccent});
    const qx::ui::Brush oldBrush = dc.SelectBrush({qx::ui::BS_SOLID, *m_crAccent});
    dc.Polygon({Point{r.left, y}, Point{r.right, y}, Point{r.right, r.bottom}, Point{r.left, r.bottom}});
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
}
