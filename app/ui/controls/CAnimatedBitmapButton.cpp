/*
 * Draws a bitmap button whose look follows the mouse. The mouse handlers and SetActive pick a
 * bitmap number and a text style, Show stores both and repaints, and paintEvent passes the drawing
 * on to DrawItem. The look is thus kept in m_nShownBitmap and m_current, apart from Qt's own down
 * state. A press in the band sets m_bPressed, which stops hover changes until the pointer leaves.
 */
#include "app/ui/controls/CAnimatedBitmapButton.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "app/ui/controls/AccessibleName.h"
#include "app/ui/controls/BitmapResources.h"
#include "app/ui/controls/ControlText.h"
#include "uikit/DeviceContext.h"

using qx::ui::DeviceContext;
using qx::ui::Rect;

CAnimatedBitmapButton::CAnimatedBitmapButton(QWidget* parent) : QPushButton(parent)
{
    // Hover is found in mouseMoveEvent, and without tracking Qt sends moves only while a mouse
    // button is held.
    setMouseTracking(true);
}

CAnimatedBitmapButton::CAnimatedBitmapButton(int normalId, int inactiveId, int pressedId, int fourthId, QWidget* parent)
    : CAnimatedBitmapButton(parent)
{
    SetBitmapIds(normalId, inactiveId, pressedId, fourthId);
}

void CAnimatedBitmapButton::SetCaption(std::string_view text)
{
    m_strCaption.assign(text);
    update();
}

void CAnimatedBitmapButton::SetBitmapIds(int normalId, int inactiveId, int pressedId, int fourthId)
{
    m_bitmapIds = {normalId, inactiveId, pressedId, fourthId};
    update();
}

void CAnimatedBitmapButton::SetTextStyles(int normalHeight, int normalWeight, int normalGrey, int hoverHeight,
                                          int hoverWeight, int hoverGrey)
{
    m_normal = {normalHeight, normalWeight, normalGrey};
    m_hover = {hoverHeight, hoverWeight, hoverGrey};
    m_current = m_normal;
    update();
}

void CAnimatedBitmapButton::SetActive(bool active)
{
    m_bActive = active;
    Show(active ? 1 : 2, m_hover);
    setEnabled(active);
}

void CAnimatedBitmapButton::Show(int bitmap, const TextStyle& style)
{
    m_nShownBitmap = bitmap;
    m_current = style;
    // Unlike update(), repaint() draws a visible button before it returns, so the new look is
    // there before the caller goes on.
    repaint();
}

bool CAnimatedBitmapButton::InHoverZone(const QPoint& point, bool buttonDown) const
{
    // The band reaches about r divided by the square root of 2 above and below the middle, at any
    // x. With height 45, r is 20 and dy may be up to 14 (2 * 196 = 392 < 400), so y runs from 8 to
    // 36.
    const qint64 r = (height() - 5) / 2;
    const qint64 dy = point.y() - height() / 2;
    return buttonDown ? 2 * dy * dy <= r * r : 2 * dy * dy < r * r;
}

void CAnimatedBitmapButton::paintEvent(QPaintEvent*)
{
    qx::appui::NameByCaption(*this, QString::fromStdString(m_strCaption).toStdU16String());
    DeviceContext dc(*this);
    qx::appui::CtlColor(*this, dc, qx::appui::CTLCOLOR_BTN);
    DrawItem(dc, qx::appui::MakeDrawItemInfo(*this, isDown()));
}

void CAnimatedBitmapButton::DrawItem(DeviceContext& dc, const qx::appui::DrawItemInfo& item)
{
    // Bitmap numbers count from 1 and the id array from 0; the clamp keeps the index inside its
    // four entries.
    const int shown = std::clamp(m_nShownBitmap, 1, 4);
    const QImage bitmap = qx::appui::LoadBitmapResource(m_bitmapIds[std::size_t(shown - 1)]);
    if (!bitmap.isNull() && dc.Painter())
        dc.Painter()->drawImage(QPoint(item.rcItem.left, item.rcItem.top), bitmap);

    // A font of the current style for this drawing only.
    qx::ui::Font font;
    font.face = "Arial";
    font.height = m_current.height;
    font.weight = m_current.weight;
    const qx::ui::Font old = dc.SelectFont(font);
    dc.SetBkMode(qx::ui::TRANSPARENT);
    const unsigned format = qx::ui::DT_CENTER | qx::ui::DT_SINGLELINE | qx::ui::DT_VCENTER;
    Rect r = item.rcItem;
    // Under the mouse the caption is drawn twice: white in place, then in the style's grey two
    // pixels right and down, which leaves a white edge at the upper left.
    if (m_bHover) {
        dc.SetTextColor(0xFFFFFF);
        dc.DrawText(m_strCaption, r, format);
        r.left += 2;
        r.top += 2;
        r.right += 2;
        r.bottom += 2;
    }
    dc.SetTextColor(qx::ui::RGB(m_current.grey, m_current.grey, m_current.grey));
    dc.DrawText(m_strCaption, r, format);
    dc.SelectFont(old);
}

void CAnimatedBitmapButton::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bActive && !m_bPressed) {
        m_bTracking = true;
        if (InHoverZone(event->position().toPoint(), false)) {
            // Moves within the band repaint on entry alone, not again while the pointer stays
            // there.
            if (!m_bHover) {
                m_bHover = true;
                Show(1, m_hover);
            }
        } else {
            m_bHover = false;
            Show(1, m_normal);
        }
    }
    QPushButton::mouseMoveEvent(event);
}

void CAnimatedBitmapButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && InHoverZone(event->position().toPoint(), true)) {
        m_bPressed = true;
        QPushButton::mousePressEvent(event);
        Show(3, m_hover);
        return;
    }
    // Outside the band the press does nothing.
    event->ignore();
}

void CAnimatedBitmapButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bActive)
        return;
    // The click is emitted inside the base call, and its handler may delete the button.
    QPointer<CAnimatedBitmapButton> self(this);
    QPushButton::mouseReleaseEvent(event);
    if (self && rect().contains(event->position().toPoint()))
        Show(1, m_hover);
}

void CAnimatedBitmapButton::leaveEvent(QEvent* event)
{
    // The release leaves m_bPressed set; clearing it here lets mouseMoveEvent follow the hover
    // again.
    m_bPressed = false;
    m_bHover = false;
    m_bTracking = false;
    Show(m_bActive ? 1 : 2, m_normal);
    QPushButton::leaveEvent(event);
}
