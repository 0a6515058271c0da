/*
 * Shows a memory image that the owner draws into; painting only copies the image, so new drawing
 * appears at the next repaint.
 */
#include "app/shell/CQuorvantixStatic.h"

#include <QPainter>

#include "app/ui/controls/ControlTimers.h"

CQuorvantixStatic::CQuorvantixStatic(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CQuorvantixStatic::~CQuorvantixStatic()
{
    // The timer's function captures this control, so the timer must not outlive it.
    if (m_bTimerRunning)
        qx::appui::ControlTimers::Get().Kill(*this, kTimerId);
}

void CQuorvantixStatic::StartTimer()
{
    qx::appui::ControlTimers::Get().Set(*this, kTimerId, kTimerMs, [this] { update(); });
    m_nTimerId = kTimerId;
    m_bTimerRunning = true;
}

void CQuorvantixStatic::RecreateMemoryDC()
{
    // A control of size zero still gets a 1 by 1 image, since an image without pixels would be
    // null.
    m_MemoryDC = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_MemoryDC.fill(palette().color(QPalette::Window));
}

void CQuorvantixStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Until the owner has drawn, the window colour: an opaque control has no background
    // of its parent beneath it.
    if (m_MemoryDC.isNull())
        painter.fillRect(rect(), palette().color(QPalette::Window));
    else
        painter.drawImage(0, 0, m_MemoryDC);
}
