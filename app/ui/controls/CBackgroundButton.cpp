/*
 * Draws a text button from two flags of its own, m_bHover and m_bPressed, which the mouse handlers
 * keep and change together with an update(). paintEvent prepares the device context with the
 * dialog's colours and the widget's font, then calls DrawItem, which a derived class may replace.
 * The caption is looked up anew for a paint, so a changed window text or catalogue shows at the
 * next one.
 */
#include "app/ui/controls/CBackgroundButton.h"

#include <QMouseEvent>
#include <QPointer>

#include "app/ui/controls/AccessibleName.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/ProductName.h"
#include "core/persist/TextHelpers.h"
#include "uikit/DeviceContext.h"

using qx::appui::COLORREF;
using qx::ui::DeviceContext;
using qx::ui::Rect;

CBackgroundButton::CBackgroundButton(QWidget* parent) : QPushButton(parent)
{
    setMouseTracking(true);
}

void CBackgroundButton::SetBackgroundColor(const COLORREF& colour)
{
    m_crBackground = colour;
    update();
}

void CBackgroundButton::SetStyle(unsigned style)
{
    m_nStyle = style;
    update();
}

std::u16string CBackgroundButton::GetCaption() const
{
    // The object name carries the control id as a decimal number. A name that is not a number
    // converts to 0, which skips the catalogue and leaves the window text.
    const int id = objectName().toInt();
    if (id == kProductNameId)
        return qx::appui::ProductName();
    std::u16string caption = id > 0 ? qx::appui::LoadTextW(unsigned(id)) : std::u16string();
    if (caption.empty())
        caption = qx::appui::GetWindowTextW(*this).substr(0, qx::appui::kMaxWindowText);
    return caption;
}

COLORREF CBackgroundButton::BackgroundColor(const DeviceContext& dc) const
{
    // Without a colour of its own the button takes the context's, so CtlColor must have run on dc
    // first, as paintEvent sees to.
    return m_crBackground ? *m_crBackground : dc.GetBkColor();
}

void CBackgroundButton::paintEvent(QPaintEvent*)
{
    qx::appui::NameByCaption(*this, GetCaption());
    DeviceContext dc(*this);
    dc.SelectBrush(qx::appui::CtlColor(*this, dc, qx::appui::CTLCOLOR_BTN));
    dc.SelectFont(qx::appui::WidgetFont(*this));
    DrawItem(dc, qx::appui::MakeDrawItemInfo(*this, isDown()));
}

void CBackgroundButton::DrawItem(DeviceContext& dc, const qx::appui::DrawItemInfo& item)
{
    const bool disabled = (item.itemState & (qx::appui::ODS_DISABLED | qx::appui::ODS_GRAYED)) != 0;
    const COLORREF background = BackgroundColor(dc);
    dc.FillSolidRect(item.rcItem, background);
    if (m_bPressed)
        qx::appui::Draw3dRect(dc, item.rcItem, 0x000000, kFrameLight);
    else
        qx::appui::Draw3dRect(dc, item.rcItem, kFrameLight, 0x000000);

    // Disabled wins over hover. A COLORREF has red in its lowest byte, so 0x0A0AF0 is red 240,
    // green 10, blue 10.
    dc.SetTextColor(disabled ? kTextDisabled : m_bHover ? kTextHover : COLORREF(0x000000));
    dc.SetBkMode(qx::ui::OPAQUE);
    dc.SetBkColor(background);
    Rect text = item.rcItem;
    text.left += 5;
    text.right -= 5;
    text.top += 2;
    text.bottom -= 2;
    // BS_CENTER consists of the left and right bits together, so it serves as the mask: the right
    // bit alone gives right alignment, while both bits, the left one or none give centred text.
    const unsigned align =
        (m_nStyle & qx::appui::BS_CENTER) == qx::appui::BS_RIGHT ? qx::ui::DT_RIGHT : qx::ui::DT_CENTER;
    dc.DrawText(CStringWToUtf8(GetCaption()), text, align | qx::ui::DT_SINGLELINE | qx::ui::DT_VCENTER);

    if (item.itemState & qx::appui::ODS_FOCUS) {
        const Rect r = item.rcItem;
        qx::appui::DrawFocusRect(dc, Rect{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3});
    }
}

void CBackgroundButton::mouseMoveEvent(QMouseEvent* event)
{
    const bool inside = rect().contains(event->position().toPoint());
    if (inside && !m_bHover) {
        m_bHover = true;
        update();
    } else if (!inside && (m_bHover || m_bPressed)) {
        // Dragging out with the button held also drops the pressed look; coming back in restores
        // the hover but not the sunken frame.
        m_bHover = false;
        m_bPressed = false;
        update();
    }
    QPushButton::mouseMoveEvent(event);
}

void CBackgroundButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_bPressed) {
        m_bPressed = true;
        update();
    }
    QPushButton::mousePressEvent(event);
}

void CBackgroundButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The click may close the dialog and the button with it.
    QPointer<CBackgroundButton> self(this);
    QPushButton::mouseReleaseEvent(event);
    // The flag is cleared after the base call, so the frame stays sunken while the click's handler
    // runs.
    if (self && event->button() == Qt::LeftButton && m_bPressed) {
        m_bPressed = false;
        update();
    }
}

void CBackgroundButton::leaveEvent(QEvent* event)
{
    if (m_bHover) {
        m_bHover = false;
        update();
    }
    QPushButton::leaveEvent(event);
}
