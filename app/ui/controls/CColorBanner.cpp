/*
 * Paints a push button as one solid rectangle. SetColor stores the colour and asks for a repaint;
 * paintEvent then hands DrawItem a context and the button's rectangle, where pen and brush share
 * that colour, so no caption shows.
 */
#include "app/ui/controls/CColorBanner.h"

#include "uikit/DeviceContext.h"

CColorBanner::CColorBanner(QWidget* parent) : QPushButton(parent) {}

void CColorBanner::SetColor(const qx::appui::COLORREF& colour)
{
    m_crColor = colour;
    update();
}

void CColorBanner::paintEvent(QPaintEvent*)
{
    qx::ui::DeviceContext dc(*this);
    DrawItem(dc, qx::appui::MakeDrawItemInfo(*this, isDown()));
}

void CColorBanner::DrawItem(qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item)
{
    const qx::ui::Pen oldPen = dc.SelectPen(qx::ui::Pen{qx::ui::PS_SOLID, 0, m_crColor});
    const qx::ui::Brush oldBrush = dc.SelectBrush(qx::ui::Brush{qx::ui::BS_SOLID, m_crColor});
    dc.Rectangle(item.rcItem.left, item.rcItem.top, item.rcItem.right, item.rcItem.bottom);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}
