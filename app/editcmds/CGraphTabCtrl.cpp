/*
 * Paints a tab bar by hand instead of through the widget style: paintEvent clears the strip, sets
 * text colour and font once, then has DrawItem draw each tab over it.
 */
#include "app/editcmds/CGraphTabCtrl.h"

#include <QPaintEvent>

#include "app/ui/controls/OwnerDraw.h"
#include "uikit/DeviceContext.h"

using qx::ui::DeviceContext;
using qx::ui::Rect;

CGraphTabCtrl::CGraphTabCtrl(QWidget* parent) : QTabBar(parent)
{
    setDrawBase(false);
    setExpanding(false);
    setAutoFillBackground(false);
}

void CGraphTabCtrl::DrawItem(DeviceContext& dc, int index, const Rect& rect, bool selected) const
{
    if (index < 0 || index >= count())
        return;
    const std::string text = tabText(index).left(kMaxTextChars).toStdString();
    Rect r = rect;
    const qx::ui::COLORREF oldColour = dc.GetBkColor();
    const int oldMode = dc.SetBkMode(qx::ui::TRANSPARENT);
    // The fill starts one edge lower for selected and unselected tabs alike; a selected tab's text
    // then gets the edge back. A selected tab from 0 to 17 is filled from 2, with its text centred
    // over 0 to 17.
    r.top += kEdge;
    dc.FillSolidRect(r, kFillColour);
    unsigned format = qx::ui::DT_SINGLELINE | qx::ui::DT_CENTER;
    if (selected) {
        r.top -= kEdge;
        format |= qx::ui::DT_VCENTER;
    } else {
        format |= qx::ui::DT_BOTTOM;
    }
    dc.DrawText(text, r, format);
    dc.SetBkMode(oldMode);
    dc.SetBkColor(oldColour);
}

void CGraphTabCtrl::paintEvent(QPaintEvent*)
{
    DeviceContext dc(*this);
    // The background first: the strip right of the last tab stays in the fill colour.
    dc.FillSolidRect(Rect{0, 0, width(), height()}, kFillColour);
    dc.SetTextColor(isEnabled() ? qx::ui::RGB(0, 0, 0) : qx::ui::RGB(100, 100, 100));
    dc.SelectFont(qx::appui::WidgetFont(*this));
    for (int i = 0; i < count(); ++i) {
        const QRect q = tabRect(i);
        // QRect's right() and bottom() are inclusive while Rect ends one past: a 50 pixel tab at 0
        // has right() 49 and needs 50.
        DrawItem(dc, i, Rect{q.left(), q.top(), q.right() + 1, q.bottom() + 1}, i == currentIndex());
    }
}
