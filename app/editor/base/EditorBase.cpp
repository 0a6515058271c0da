/*
 * Holds the editor's process-wide hooks and registers its archive classes with the class factory.
 * The session, the text reader and the maintenance flag are plain globals behind get and set
 * functions, without any locking. Registration ties each class name to a function that makes an
 * empty object, which can then be filled by its Serialize.
 */
#include "app/editor/base/EditorBase.h"

#include "app/editor/base/CGraphComponentProperties.h"
#include "app/editor/base/CGraphFillProperties.h"
#include "app/editor/base/CGraphShapeComponents.h"
#include "app/editor/base/CGraphTextFieldComponent.h"
#include "app/editor/base/CGraphTextProperties.h"
#include "app/editor/base/IComponentTextReader.h"
#include "app/editor/base/IEditorSession.h"
#include "platform/sys/ClassFactory.h"

namespace qx::editor {

namespace {

// Neither pointer is owned: setting a new one does not delete the old, and both are null until
// set, so users have to check.
IEditorSession* g_pSession = nullptr;
IComponentTextReader* g_pTextReader = nullptr;
bool g_bMaintenance = false;

// T needs a default constructor and is registered with schema 0.
template <class T>
void RegisterVersionable(qx::platform::ClassFactory& factory, const char* name)
{
    factory.Register(name, 0, [] { return std::unique_ptr<qx::platform::ArchiveObject>(new T()); }, true);
}

}  // namespace

IEditorSession* GetEditorSession() { return g_pSession; }
void SetEditorSession(IEditorSession* session) { g_pSession = session; }
IComponentTextReader* GetComponentTextReader() { return g_pTextReader; }
void SetComponentTextReader(IComponentTextReader* reader) { g_pTextReader = reader; }

void SetMaintenanceMode(bool on) { g_bMaintenance = on; }
bool IsMaintenanceMode() { return g_bMaintenance; }

void RegisterEditorBaseClasses(qx::platform::ClassFactory& factory)
{
    RegisterVersionable<CGraphFillProperties>(factory, "CGraphFillProperties");
    RegisterVersionable<CGraphTextProperties>(factory, "CGraphTextProperties");
    RegisterVersionable<CGraphTwoIntProperty>(factory, "CGraphTwoIntProperty");
    // This name equals what the class returns from GetArchiveClassName, so the two have to change
    // together.
    RegisterVersionable<CGraphComponentProperties>(factory, "CGraphComponentProperties");
    RegisterVersionable<CGraphTemplateComponent>(factory, "CGraphTemplateComponent");
    RegisterVersionable<CGraphPolygonComponent>(factory, "CGraphPolygonComponent");
    RegisterVersionable<CGraphRectComponent>(factory, "CGraphRectComponent");
    // Registered directly because it passes its own schema number, where the helper passes 0.
    factory.Register(
        "CGraphTextFieldComponent", CGraphTextFieldComponent::kSchema,
        [] { return std::unique_ptr<qx::platform::ArchiveObject>(new CGraphTextFieldComponent()); }, true);
    qx::diagram::RegisterDiagramClasses(factory);
}

}  // namespace qx::editor
