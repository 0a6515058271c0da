#include "app/ui/controls/EditorLock.h"

#include "app/ui/UiHooks.h"

void LockLayoutEditor(bool lock)
{
    try {
        const qx::UiHooks& hooks = qx::UiHooks::Instance();
        if (!hooks.editorViewport)
            return;
        qx::IEditorViewport* viewport = hooks.editorViewport();
        if (!viewport)
            return;
        qx::IEditorController* controller = viewport->GetEditorController();
        if (!controller)
            return;
        controller->EnableEditing(!lock);
    } catch (...) {
        // The editor's trouble must not keep a dialog from showing or closing.
    }
}
