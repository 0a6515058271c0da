/*
 * Keeps the process-wide pointers to the editor session and the template text reader, and answers
 * requests for services, database and job by following the session. Each step of that chain gives
 * null when the one before it is missing. Scaling and listing components go to the session when
 * one is set, otherwise to the plain helpers here, which also serve as the default bodies of the
 * IEditorSession virtuals. The class registration stands apart and needs no session.
 */
#include "app/editorbase/EditorBase.h"

#include "app/editorbase/CGraphComponentProperties.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/IComponentTextReader.h"
#include "app/editorbase/IEditorSession.h"
#include "app/shell/AppServices.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "platform/sys/ClassFactory.h"

#include <algorithm>
#include <cmath>

namespace qx::editor {

namespace {

// Neither pointer owns its object: the setters only store it, so whoever registers one must set
// null again before the object goes.
IEditorSession* g_pSession = nullptr;
IComponentTextReader* g_pTextReader = nullptr;

template <class T>
void RegisterVersionable(qx::platform::ClassFactory& factory, const char* name)
{
    factory.Register(name, 0, [] { return std::unique_ptr<qx::platform::ArchiveObject>(new T()); }, true);
}

}  // namespace

IEditorSession* GetEditorSession() { return g_pSession; }
void SetEditorSession(IEditorSession* session) { g_pSession = session; }

const qx::shell::AppServices* GetEditorServices() { return g_pSession != nullptr ? g_pSession->GetServices() : nullptr; }

CPerDatabase* GetEditorDatabase()
{
    const qx::shell::AppServices* services = GetEditorServices();
    return services != nullptr ? services->database.GetDatabase() : nullptr;
}

COrder* GetEditorJob()
{
    const qx::shell::AppServices* services = GetEditorServices();
    CPerDatabase* database = services != nullptr ? services->database.GetDatabase() : nullptr;
    // A database that is not null implies services that are not null, so services can be used
    // unchecked from here on.
    if (database == nullptr || services->database.GetActualJobName().empty())
        return nullptr;
    // The cast turns an entry of another type under that name into null as well.
    return dynamic_cast<COrder*>(database->GetEntry("Order", services->database.GetActualJobName().c_str()));
}

IComponentTextReader* GetComponentTextReader() { return g_pTextReader; }
void SetComponentTextReader(IComponentTextReader* reader) { g_pTextReader = reader; }

namespace {

// A component is taken as a whole and its own children are not searched; only plain nodes are
// entered, so the result is in depth-first child order.
void CollectTemplateComponents(const qx::diagram::Node& node, std::vector<CGraphTemplateComponent*>& out)
{
    for (const auto& child : node.GetChildren()) {
        if (auto* t = dynamic_cast<CGraphTemplateComponent*>(child.get()))
            out.push_back(t);
        else
            CollectTemplateComponents(*child, out);
    }
}

// Null means the container is missing or has no members; members without a component among them
// give an empty vector, so callers must handle both.
std::unique_ptr<std::vector<CGraphTemplateComponent*>> WalkTemplateComponents(const qx::diagram::Node* container)
{
    if (container == nullptr || container->GetChildren().empty())
        return nullptr;
    auto out = std::make_unique<std::vector<CGraphTemplateComponent*>>();
    CollectTemplateComponents(*container, *out);
    return out;
}

// A component that may not be stretched takes the larger factor on both axes.
void PlainScale(qx::diagram::Node* component, double& sx, double& sy, int anchor)
{
    if (component == nullptr)
        return;
    if (!CGraphTemplateComponent::CanScaleFreely(*component, false)) {
        // The larger size wins and each axis keeps its sign, so mirroring survives: -2 and 0.5
        // become -2 and 2. The caller sees the changed factors through the references.
        const double m = std::max(std::fabs(sx), std::fabs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
    }
    // The handle's position is read before scaling, since it is the point the scaling is done
    // about.
    const qx::diagram::IntPoint at = component->GetHandle(anchor);
    component->ScaleAbout(sx, sy, {static_cast<double>(at.x), static_cast<double>(at.y)});
}

}  // namespace

// The limit reaches only a session; the plain scale has no use for it.
void ScaleComponent(qx::diagram::Node* component, double& sx, double& sy, int anchor, const qx::diagram::IntRect* limit)
{
    if (g_pSession != nullptr)
        g_pSession->ScaleComponent(component, sx, sy, anchor, limit);
    else
        PlainScale(component, sx, sy, anchor);
}

std::unique_ptr<std::vector<CGraphTemplateComponent*>> GetTemplateComponents(const qx::diagram::Node* container)
{
    return g_pSession != nullptr ? g_pSession->GetTemplateComponents(container) : WalkTemplateComponents(container);
}

void RegisterEditorBaseClasses(qx::platform::ClassFactory& factory)
{
    RegisterVersionable<CGraphFillProperties>(factory, "CGraphFillProperties");
    RegisterVersionable<CGraphTextProperties>(factory, "CGraphTextProperties");
    RegisterVersionable<CGraphTwoIntProperty>(factory, "CGraphTwoIntProperty");
    RegisterVersionable<CGraphComponentProperties>(factory, "CGraphComponentProperties");
    RegisterVersionable<CGraphTemplateComponent>(factory, "CGraphTemplateComponent");
    RegisterVersionable<CGraphPolygonComponent>(factory, "CGraphPolygonComponent");
    RegisterVersionable<CGraphRectComponent>(factory, "CGraphRectComponent");
    RegisterVersionable<CGraphStatementComponent>(factory, "CGraphStatementComponent");
    // Registered directly because RegisterVersionable passes 0 as the second argument, while this
    // class passes its own kSchema.
    factory.Register(
        "CGraphTextFieldComponent", CGraphTextFieldComponent::kSchema,
        [] { return std::unique_ptr<qx::platform::ArchiveObject>(new CGraphTextFieldComponent()); }, true);
    qx::diagram::RegisterDiagramClasses(factory);
}

}  // namespace qx::editor

// Calls PlainScale rather than qx::editor::ScaleComponent, which would hand the call back to the
// registered session and recurse without end. GetTemplateComponents below goes to its tree walk
// for the same reason.
void IEditorSession::ScaleComponent(qx::diagram::Node* component, double& sx, double& sy, int anchor,
                                    const qx::diagram::IntRect* limit)
{
    (void)limit;
    qx::editor::PlainScale(component, sx, sy, anchor);
}

std::unique_ptr<std::vector<CGraphTemplateComponent*>> IEditorSession::GetTemplateComponents(
    const qx::diagram::Node* container) const
{
    return qx::editor::WalkTemplateComponents(container);
}
