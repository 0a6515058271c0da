/*
 * Ties a Qt scroll area to a View, which renders the picture, and an Interaction, which interprets
 * input. The input handlers pass their event on and then call AfterInput, so scroll bars and dirty
 * pixels follow at once. Changes from elsewhere come in through the document observer or the
 * view's invalidation handler, which queues one update for later. Three flags keep these paths
 * from feeding each other: m_bSyncing while the scroll bars are being set, m_bPainting during a
 * render and m_bUpdatePosted while an update is queued.
 */
#include "diagramview/Canvas.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

#include "platform/diagram/Document.h"
#include "diagramview/Interaction.h"
#include "diagramview/KitClipboard.h"
#include "diagramview/View.h"
#include "uikit/Cursors.h"

namespace qx::diagram::view {

Canvas::Canvas(View& view, Interaction& interaction, QWidget* parent)
    : QAbstractScrollArea(parent), m_view(view), m_interaction(interaction)
{
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // Without tracking Qt reports moves only while a button is held, and both the hover cursors
    // and the rubber segment of the drawing tools need moves without one.
    viewport()->setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent has to cover the exposed area with its
    // image.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The pointer shows the interaction's cursor over the drawing.
    viewport()->setCursor(ui::LoadCursor(m_interaction.GetCursor()));
    m_interaction.SetCursorHandler([this](int id) { viewport()->setCursor(ui::LoadCursor(id)); });
    // In milliseconds: at most 20 scroll steps a second while a drag rests near the border.
    m_autoScroll.setInterval(50);
    QObject::connect(&m_autoScroll, &QTimer::timeout, this, [this] {
        if (!m_interaction.AutoScrollStep())
            m_autoScroll.stop();
        AfterInput();
    });
    // Changes made elsewhere (commands of the editor, undo) repaint too; the view's own
    // observer, registered first, has marked what is dirty.
    m_observer = m_view.GetDocument().AddObserver([this](const UpdateNotice&) {
        if (!m_view.GetDirtyRegion().isEmpty())
            viewport()->update(m_view.GetDirtyRegion());
    });
    // A change of zoom, origin or settings made by a page or a menu, not by input here:
    // scroll bars and picture follow once the change is complete.
    m_view.SetInvalidationHandler([this] { PostUpdateFromView(); });
}

Canvas::~Canvas()
{
    // These callbacks capture this, while the view and the interaction are held by reference and
    // can outlive the canvas.
    m_view.SetInvalidationHandler({});
    m_interaction.SetCursorHandler({});
    m_view.GetDocument().RemoveObserver(m_observer);
}

void Canvas::UpdateFromView()
{
    // Setting a range or value below makes Qt call scrollContentsBy, which would write a
    // half-updated position back into the view.
    m_bSyncing = true;
    QSize virtualSize = m_view.GetVirtualSizePixels();
    QSize client = viewport()->size();
    QPoint position = m_view.GetScrollPosition();
    // The range is widened to hold the current position, which setValue would otherwise clamp.
    // With a virtual width of 1000, a client width of 400 and position 700 the maximum is 700, not
    // 600; position -50 gives a minimum of -50.
    horizontalScrollBar()->setRange(std::min(0, position.x()), std::max(virtualSize.width() - client.width(), position.x()));
    verticalScrollBar()->setRange(std::min(0, position.y()), std::max(virtualSize.height() - client.height(), position.y()));
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setPageStep(client.height());
    // Logical units divided by units per pixel give pixels; the lower bound of 1 keeps the arrows
    // working when the quotient truncates to 0.
    horizontalScrollBar()->setSingleStep(std::max(1, int(m_view.GetLineStep() / m_view.UnitsPerPixelX())));
    verticalScrollBar()->setSingleStep(std::max(1, int(m_view.GetLineStep() / m_view.UnitsPerPixelY())));
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
    m_bSyncing = false;
    if (!m_view.GetDirtyRegion().isEmpty())
        viewport()->update(m_view.GetDirtyRegion());
}

void Canvas::AfterInput() { UpdateFromView(); }

void Canvas::PostUpdateFromView()
{
    // What painting itself marks is painted with it.
    if (m_bPainting || m_bUpdatePosted)
        return;
    m_bUpdatePosted = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the update, so that an invalidation raised during it can queue another
        // one.
        m_bUpdatePosted = false;
        UpdateFromView();
    }, Qt::QueuedConnection);
}

bool Canvas::event(QEvent* event)
{
    // Arrow keys and the like would move the focus inside a dialog or go to a shortcut;
    // the diagram takes them first.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // An accepted override makes Qt deliver the key as a normal key press, which then
            // reaches keyPressEvent.
            event->accept();
            return true;
        default:
            break;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool Canvas::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        m_view.SetClientSize(viewport()->size());
        UpdateFromView();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void Canvas::paintEvent(QPaintEvent* event)
{
    // While this is set, PostUpdateFromView returns at once; otherwise an invalidation raised by
    // rendering could queue a new update after each paint.
    m_bPainting = true;
    m_view.SetClientSize(viewport()->size());
    const QImage& image = m_view.Render();
    m_bPainting = false;
    QPainter painter(viewport());
    painter.drawImage(0, 0, image);
}

void Canvas::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_view.SetClientSize(viewport()->size());
    UpdateFromView();
}

void Canvas::scrollContentsBy(int dx, int dy)
{
    if (m_bSyncing)
        return;
    // Both bars are read afresh, so dx and dy are not needed. The whole viewport is redrawn rather
    // than shifted.
    m_view.SetScrollPosition(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    viewport()->update();
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton)
        m_interaction.OnLButtonDown(event->modifiers(), event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        m_interaction.OnRButtonDown(event->modifiers(), event->position().toPoint());
    AfterInput();
}

void Canvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_interaction.OnLButtonUp(event->modifiers(), event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        m_interaction.OnRButtonUp(event->modifiers(), event->position().toPoint());
    // Stops on the release of either button; a later move restarts it if the interaction is still
    // captured.
    m_autoScroll.stop();
    AfterInput();
}

void Canvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_interaction.OnLButtonDblClk(event->modifiers(), event->position().toPoint());
    AfterInput();
}

void Canvas::mouseMoveEvent(QMouseEvent* event)
{
    m_interaction.OnMouseMove(event->modifiers(), event->position().toPoint());
    // Any captured move starts the timer. Away from the border AutoScrollStep returns false and
    // the first tick stops it again.
    if (m_interaction.IsCaptured() && !m_autoScroll.isActive())
        m_autoScroll.start();
    AfterInput();
}

void Canvas::wheelEvent(QWheelEvent* event)
{
    // One notch of a standard wheel is 120, so 240 gives 2 steps and 60 gives 0, which is not
    // passed on.
    int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        m_interaction.OnWheel(steps, event->modifiers());
    AfterInput();
}

void Canvas::keyPressEvent(QKeyEvent* event)
{
    if (m_keyHook && m_keyHook(*event))
        return;
    // An ignored key, Tab for instance, goes on to the parent widget.
    if (!m_interaction.OnKeyDown(event->key(), event->modifiers()))
        event->ignore();
    AfterInput();
}

void Canvas::contextMenuEvent(QContextMenuEvent* event)
{
    // The interaction opens it on the right button's release.
    event->accept();
}

void Canvas::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends no moves or drop to a widget that did not accept the enter event.
    if (HoldsKitData(event->mimeData()))
        event->acceptProposedAction();
}

void Canvas::dragMoveEvent(QDragMoveEvent* event)
{
    if (HoldsKitData(event->mimeData()))
        event->acceptProposedAction();
}

void Canvas::dropEvent(QDropEvent* event)
{
    if (m_interaction.Drop(*event->mimeData(), event->position().toPoint()))
        event->acceptProposedAction();
    AfterInput();
}

}  // namespace qx::diagram::view
