/*
 * Walks from the host or the editor to the model's services, testing each pointer on the way, so a
 * gap gives null and callers must check the result.
 */
#include "app/editcmds/EditorServices.h"

#include "app/editcmds/ILayoutEditor.h"
#include "app/editcmds/IPropertyHost.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"

namespace qx::editcmds {

const qx::shell::AppServices* ServicesOf(const IPropertyHost* host)
{
    const CGraphModel* model = host != nullptr ? host->GetModel() : nullptr;
    return model != nullptr ? model->GetServices() : nullptr;
}

const qx::shell::AppServices* ServicesOf(ILayoutEditor* editor)
{
    const CGraphController* controller = editor != nullptr ? editor->GetController() : nullptr;
    // The controller hands out its model by reference, so there is no model pointer to test.
    return controller != nullptr ? controller->GetModel().GetServices() : nullptr;
}

}  // namespace qx::editcmds
