// The helpers that walk a component tree: layers, numbering, duplicates, set-aside,
// drawing attributes and whether a selection may be scaled freely.
#include <cmath>

#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/ui/controls/ControlText.h"
#include "platform/diagram/Node.h"

namespace {

CGraphTemplateComponent* AsComponent(qx::diagram::Node* node) { return dynamic_cast<CGraphTemplateComponent*>(node); }
const CGraphTemplateComponent* AsComponent(const qx::diagram::Node* node)
{
    return dynamic_cast<const CGraphTemplateComponent*>(node);
}

bool RightAngle(int degrees)
{
    // The second remainder brings negative angles into 0..359: -90 becomes 270, which passes,
    // while -45 becomes 315 and fails.
    const int d = ((degrees % 360) + 360) % 360;
    return d % 90 == 0;
}

}  // namespace

// Descends through plain nodes and stops at the first template component on each path, so whatever
// hangs below a component is not visited here.
void CGraphTemplateComponent::SetLayerRecursive(qx::diagram::Node* node, int layer)
{
    if (node == nullptr)
        return;
    if (CGraphTemplateComponent* component = AsComponent(node)) {
        component->SetLayerNumber(layer, false);
        component->CheckParameterSetIndex();
        return;
    }
    for (const auto& child : node->GetChildren())
        SetLayerRecursive(child.get(), layer);
}

// Gives -1 both for "no layer" and for "mixed": members on 2 and 2 give 2, on 2 and 3 give -1.
// Unlike GetLayerIdRecursive, a childless plain member counts here and makes the whole answer -1.
int CGraphTemplateComponent::GetCommonLayer(const qx::diagram::Node* node)
{
    if (node == nullptr)
        return -1;
    if (const CGraphTemplateComponent* component = AsComponent(node))
        return component->GetLayerNumber();
    const auto& children = node->GetChildren();
    if (children.empty())
        return -1;
    const int common = GetCommonLayer(children.front().get());
    // Only a shortcut: whether the other members differ or are -1 too, the result would be -1.
    if (common == -1)
        return -1;
    for (std::size_t i = 1; i < children.size(); ++i) {
        if (GetCommonLayer(children[i].get()) != common)
            return -1;
    }
    return common;
}

// Differs from CloneComponent only in the flag passed to Duplicate, true here and false there. A
// plain node without children has nothing to copy and gives null.
std::unique_ptr<qx::diagram::Node> CGraphTemplateComponent::DuplicateRecursive(const qx::diagram::Node* node)
{
    if (node == nullptr)
        return nullptr;
    if (const CGraphTemplateComponent* component = AsComponent(node))
        return component->Duplicate(true);
    if (node->GetChildren().empty())
        return nullptr;
    return DuplicateGroup(*node);
}

namespace {

// The caller passes its own recursive function as copyMember, so nested groups are copied in the
// same way, with the same Duplicate flag, as the outermost one.
std::unique_ptr<qx::diagram::Node> CopyGroup(const qx::diagram::Node& group,
                                             std::unique_ptr<qx::diagram::Node> (*copyMember)(const qx::diagram::Node*))
{
    auto copy = std::make_unique<qx::diagram::GroupNode>();
    const std::string name = qx::appui::LoadText(22131);
    copy->SetName(name.empty() ? qx::diagram::GroupNode::kGroupName : name);
    for (const auto& child : group.GetChildren()) {
        // A member whose copy is null is left out, so the new group can have fewer members than
        // the source, or none.
        if (auto duplicate = copyMember(child.get()))
            copy->InsertChild(std::move(duplicate));
    }
    if (group.GetTransform())
        copy->SetTransform(group.GetTransform());
    return copy;
}

}  // namespace

std::unique_ptr<qx::diagram::Node> CGraphTemplateComponent::DuplicateGroup(const qx::diagram::Node& group)
{
    return CopyGroup(group, &DuplicateRecursive);
}

std::unique_ptr<qx::diagram::Node> CGraphTemplateComponent::CloneComponent(const qx::diagram::Node* node)
{
    if (node == nullptr)
        return nullptr;
    if (const CGraphTemplateComponent* component = AsComponent(node))
        return component->Duplicate(false);
    if (node->GetChildren().empty())
        return nullptr;
    return CopyGroup(*node, &CloneComponent);
}

// One counter is handed by reference through the whole walk, depth first in child order; the
// caller sets its starting value.
void CGraphTemplateComponent::CountComponents(qx::diagram::Node* node, int& counter)
{
    if (node == nullptr)
        return;
    if (CGraphTemplateComponent* component = AsComponent(node)) {
        component->TakeNumber(counter);
        return;
    }
    for (const auto& child : node->GetChildren())
        CountComponents(child.get(), counter);
}

int CGraphTemplateComponent::CountOnLayer(const qx::diagram::Node* node, int layer)
{
    if (node == nullptr)
        return 0;
    if (const CGraphTemplateComponent* component = AsComponent(node))
        return component->GetLayerNumber() == layer ? 1 : 0;
    int count = 0;
    for (const auto& child : node->GetChildren())
        count += CountOnLayer(child.get(), layer);
    return count;
}

int CGraphTemplateComponent::GetLayerIdRecursive(const qx::diagram::Node* node)
{
    if (node == nullptr)
        return -1;
    if (const CGraphTemplateComponent* component = AsComponent(node))
        return component->GetLayerId();
    int common = -1;
    bool first = true;
    // Members on 2 and 2 give 2, on 2 and 3 give -1. A group whose members all have no say gives
    // -1.
    for (const auto& child : node->GetChildren()) {
        // A member that is neither a template component nor holds any has no say.
        if (AsComponent(child.get()) == nullptr && child->GetChildren().empty())
            continue;
        const int id = GetLayerIdRecursive(child.get());
        // The flag is needed because -1 is also a real answer of a member: with -1 read as "not
        // set yet", members answering -1 and 2 would wrongly yield 2.
        if (first)
            common = id;
        else if (id != common)
            return -1;
        first = false;
    }
    return common;
}

// Does not stop at a component as the layer and draw mode walks do: the children of a component
// are visited and flagged too.
void CGraphTemplateComponent::SetExcludedRecursive(qx::diagram::Node* node, bool excluded)
{
    if (node == nullptr)
        return;
    if (CGraphTemplateComponent* component = AsComponent(node))
        component->m_bHitTestExcluded = excluded ? 1 : 0;
    for (const auto& child : node->GetChildren())
        SetExcludedRecursive(child.get(), excluded);
}

// A component answers with its own flag alone; a group counts as excluded as soon as one member
// is.
bool CGraphTemplateComponent::IsExcludedRecursive(const qx::diagram::Node* node)
{
    if (node == nullptr)
        return false;
    if (const CGraphTemplateComponent* component = AsComponent(node))
        return component->m_bHitTestExcluded != 0;
    for (const auto& child : node->GetChildren()) {
        if (IsExcludedRecursive(child.get()))
            return true;
    }
    return false;
}

void CGraphTemplateComponent::SetDrawModeRecursive(qx::diagram::Node* node, int mode)
{
    if (node == nullptr)
        return;
    if (CGraphTemplateComponent* component = AsComponent(node)) {
        component->m_iDrawMode = mode;
        return;
    }
    for (const auto& child : node->GetChildren())
        SetDrawModeRecursive(child.get(), mode);
}

void CGraphTemplateComponent::SetAttributeRecursive(qx::diagram::Node* node, float zoom)
{
    if (node == nullptr)
        return;
    if (CGraphTemplateComponent* component = AsComponent(node)) {
        component->m_fZoom = zoom;
        return;
    }
    for (const auto& child : node->GetChildren())
        SetAttributeRecursive(child.get(), zoom);
}

// The children are looked at first, so a node that has any is judged by them alone, and one
// refusal decides for the whole group. Members are asked strictly whatever the caller passed; the
// caller's strict matters only for a node without children.
bool CGraphTemplateComponent::CanScaleFreely(const qx::diagram::Node& node, bool strict)
{
    const auto& children = node.GetChildren();
    if (!children.empty()) {
        for (const auto& child : children) {
            if (!CanScaleFreely(*child, true))
                return false;
        }
        return true;
    }
    const CGraphTemplateComponent* component = AsComponent(&node);
    if (component == nullptr)
        return true;
    // 1 allows and 0 refuses; a negative answer leaves the decision to the angles below, where 90
    // with 180 passes and 45 with 0 does not.
    const int answer = component->FreeScaleAnswer(strict);
    if (answer >= 0)
        return answer == 1;
    // The component's own angle in the model and the angle of the groups above it.
    return RightAngle(component->GetScaledRotation(true, false)) && RightAngle(component->GetScaledRotation(false, true));
}
