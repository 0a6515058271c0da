/*
 * Connects a CMarkView to a Qt scroll area in both directions. Resizes, bar moves and paint events
 * go to the view, which calls back through the window interface to set the bars, scroll or
 * repaint. Setting a bar can itself resize the viewport, so m_bUpdatingBar and m_bSizePending hold
 * that size back until the view's change is done.
 */
#include "controls/markview/CMarkViewWidget.h"

#include "controls/markview/QtMarkViewPainter.h"
#include "uikit/DeviceContext.h"

#include <QEvent>
#include <QMetaObject>
#include <QScrollBar>

#include <algorithm>

CMarkViewWidget::CMarkViewWidget(CMarkView& view, QWidget* parent) : QAbstractScrollArea(parent), m_pView(&view)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        bar->setSingleStep(CMarkView::kLineStep);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { OnBarMoved(MarkViewBar::kHorizontal, value); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { OnBarMoved(MarkViewBar::kVertical, value); });
    // The view gets its window before OnCreate, so that it can already call back from there.
    m_pView->SetWindow(this);
    m_pView->OnCreate();
}

CMarkViewWidget::~CMarkViewWidget()
{
    // Unregisters only if the view still points here; another widget may have taken its place.
    if (m_pView && m_pView->GetWindow() == this)
        m_pView->SetWindow(nullptr);
}

void CMarkViewWidget::SetUserMode(bool userMode)
{
    m_bUserMode = userMode;
    viewport()->update();
}

int CMarkViewWidget::GetClientWidth() const
{
    return viewport()->width();
}

int CMarkViewWidget::GetClientHeight() const
{
    return viewport()->height();
}

void CMarkViewWidget::SetScrollBar(MarkViewBar bar, bool visible, int maximum, int page, int position)
{
    const bool horizontal = bar == MarkViewBar::kHorizontal;
    QScrollBar* scrollBar = horizontal ? horizontalScrollBar() : verticalScrollBar();
    // Only the outermost call clears the flag, so a nested call cannot end the protection early.
    const bool outer = !m_bUpdatingBar;
    m_bUpdatingBar = true;
    {
        // Without the blocker the new value would come back to the view through OnBarMoved as if
        // the user had scrolled.
        const QSignalBlocker blocker(scrollBar);
        // The view's range is 0 … maximum with a page; Qt's ends at the last page start.
        scrollBar->setRange(0, std::max(0, maximum - page + 1));
        scrollBar->setPageStep(std::max(1, page));
        // Set after the range, because Qt clamps the value to it. With maximum 99 and page 20 the
        // last position is 99 - 20 + 1 = 80.
        scrollBar->setValue(position);
    }
    const auto policy = visible ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (horizontal && horizontalScrollBarPolicy() != policy)
        setHorizontalScrollBarPolicy(policy);
    else if (!horizontal && verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
    if (outer) {
        m_bUpdatingBar = false;
        if (m_bSizePending || viewport()->size() != m_LastSize)
            QueueSize();
    }
}

void CMarkViewWidget::ScrollContents(int dx, int dy)
{
    viewport()->scroll(dx, dy);
}

void CMarkViewWidget::Repaint()
{
    viewport()->update();
}

void CMarkViewWidget::Show(bool visible)
{
    setVisible(visible);
    if (visible)
        viewport()->update();
}

void CMarkViewWidget::ViewGone()
{
    m_pView = nullptr;
    m_bSizePending = false;
    viewport()->update();
}

void CMarkViewWidget::DeliverSize()
{
    // Both fields are updated before OnSize, since the view may set its bars from there and so
    // request another delivery.
    m_bSizePending = false;
    m_LastSize = viewport()->size();
    if (m_pView)
        m_pView->OnSize(m_LastSize.width(), m_LastSize.height());
}

void CMarkViewWidget::QueueSize()
{
    m_bSizePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Of several queued calls the first delivers and clears the flag, and the rest find
            // nothing to do. During a bar change the flag stays set, and SetScrollBar queues again
            // at its end.
            if (m_bSizePending && !m_bUpdatingBar)
                DeliverSize();
        },
        Qt::QueuedConnection);
}

void CMarkViewWidget::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // A bar shown while the window was hidden takes its room only now.
    QueueSize();
}

bool CMarkViewWidget::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (m_bUpdatingBar)
            m_bSizePending = true;
        else
            DeliverSize();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CMarkViewWidget::paintEvent(QPaintEvent*)
{
    if (!m_pView)
        return;
    qx::ui::DeviceContext dc(*viewport());
    QtMarkViewPainter painter(dc);
    m_pView->Paint(painter, m_bUserMode);
}

void CMarkViewWidget::scrollContentsBy(int, int) {}

void CMarkViewWidget::OnBarMoved(MarkViewBar bar, int value)
{
    // The signal blocker is gone by the time SetScrollBar changes the policy, so the flag is what
    // keeps bar moves from that step away from the view.
    if (m_pView && !m_bUpdatingBar)
        m_pView->OnScroll(bar, MarkViewScroll::kThumbTrack, value);
}
