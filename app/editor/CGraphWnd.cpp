/*
 * Maps editing keys to controller commands and gives the viewport its size and scroll step. The
 * constructor hooks OnKey into the canvas; a recognised key runs its command and then updates the
 * canvas from the view before the hook returns.
 */
#include "app/editor/CGraphWnd.h"

#include <QKeyEvent>

#include "app/editor/CGraphViewport.h"
#include "diagramview/Interaction.h"

CGraphWnd::CGraphWnd(CGraphViewport& viewport, qx::diagram::view::Interaction& controller, QWidget* parent)
    : Canvas(viewport, controller, parent), m_viewport(viewport)
{
    SetKeyHook([this](QKeyEvent& event) { return OnKey(event); });
}

void CGraphWnd::Resize()
{
    m_viewport.SetClientSize(viewport()->size());
    m_viewport.InitialUpdate();
    m_viewport.SetLineStep(kLineStep);
    UpdateFromView();
}

bool CGraphWnd::OnKey(QKeyEvent& event)
{
    int command = 0;
    if (event.modifiers() & Qt::ControlModifier) {
        switch (event.key()) {
        case Qt::Key_C: command = kEditCopy; break;
        case Qt::Key_X: command = kEditCut; break;
        case Qt::Key_V: command = kEditPaste; break;
        default: break;
        }
    }
    // Only the Delete key itself clears: not its release, not a typed '.'.
    if (event.key() == Qt::Key_Delete && event.type() == QEvent::KeyPress && !event.isAutoRepeat())
        command = kEditClear;
    // 0 stands for no command, so returning false reports that this key was not handled here.
    if (command == 0)
        return false;
    // The command runs first, so the update that follows sees its result.
    GetInteraction().OnCommand(command);
    UpdateFromView();
    return true;
}
