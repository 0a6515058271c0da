#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/diagram/Region.h"

class CDatabaseClient;
class CLayerList;
class COrder;
class CPerDatabase;
class CSysFontPool;
class CUnitSettings;
class CGraphTemplateComponent;

namespace qx::diagram {
class Node;
}
namespace qx::shell {
struct AppServices;
}

// What the editor's components and the layer list need of the editor that holds them
// (its model with its controller). The editor registers itself when it is made and
// unregisters when it goes; without a session the components work "without a model":
// they draw, own no font pool, find layers only in a list they are given, use the
// default unit settings and keep their uids. The components are made by the class
// factory, so the program's services (database client, change flags, configuration)
// reach them through the session too; without one they have no database.

class IEditorSession {
public:
    // Drawing is suspended while the model rebuilds itself.
    virtual bool IsDrawingSuspended() const = 0;
    // The services the editor was handed; null for a session without them.
    virtual const qx::shell::AppServices* GetServices() const { return nullptr; }
    // The model's pool of system fonts, which the components' templates share.
    virtual CSysFontPool* GetFontPool() = 0;
    // The layers of the template being edited.
    virtual CLayerList* GetLayerList() = 0;
    virtual const CUnitSettings& GetUnitSettings() const = 0;
    // Whether layers are drawn with their transparency.
    virtual bool IsLayerTransparencyOn() const = 0;
    // Live templates: components rebuild their template before they draw (set while
    // the parameter sets have just changed).
    virtual bool IsLiveTemplate() const = 0;
    // The numbering flag of the model (the marking order is shown).
    virtual bool IsNumberingShown() const = 0;
    // Repaints the component in the editor's viewport (all when null).
    virtual void Repaint(CGraphTemplateComponent* component) = 0;
    // Whether loaded components take new uids: the controller is idle, or moving with
    // Ctrl held (a copy is being dragged).
    virtual bool MayRenewUids() const = 0;
    // Scales a component (a group member by member) by the factors about its kit handle
    // (0-8) inside the limit; the factors come back as applied. Without the model's
    // rules: a plain scale about the handle.
    virtual void ScaleComponent(qx::diagram::Node* component, double& sx, double& sy, int anchor,
                                const qx::diagram::IntRect* limit);
    // The template components among the members of a group, nested groups searched;
    // null for a node without members.
    virtual std::unique_ptr<std::vector<CGraphTemplateComponent*>> GetTemplateComponents(
        const qx::diagram::Node* container) const;

protected:
    ~IEditorSession() = default;
};

namespace qx::editor {

// The registered session; null without an editor.
IEditorSession* GetEditorSession();
void SetEditorSession(IEditorSession* session);

// The session's services; null without an editor or without services.
const qx::shell::AppServices* GetEditorServices();
// The database client's selected database; null without services or a database.
CPerDatabase* GetEditorDatabase();
// The actual job of that database; null without one.
COrder* GetEditorJob();

// The session's scale of a component, or the plain scale without a session.
void ScaleComponent(qx::diagram::Node* component, double& sx, double& sy, int anchor,
                    const qx::diagram::IntRect* limit);
// The session's list, or the plain tree walk without a session.
std::unique_ptr<std::vector<CGraphTemplateComponent*>> GetTemplateComponents(const qx::diagram::Node* container);

}  // namespace qx::editor
