#pragma once
#include <memory>
#include <vector>

class CGraphFillProperties;
class CGraphTemplateComponent;
class CGraphTwoIntProperty;
namespace qx::diagram {
class Node;
}

// The editor's views of a component as a whole: for a group, the template components
// inside it (nested groups flattened); for a single component, the component itself.
// The general property page shows and edits a group through them.

namespace qx::editor {

// The template components the page looks at: a group's members (those of member groups
// with more than one member, recursively); none for a component without members.
std::vector<CGraphTemplateComponent*> MemberTemplateComponents(const qx::diagram::Node* component);

// The fill settings (66610) of the template components inside: the first one's; same is
// cleared when another one's differ. False (fill untouched) when none has fill settings.
bool GetCommonFillProperties(CGraphFillProperties& fill, const qx::diagram::Node* component, bool& same);
// The same for the parameter-set index pair (65577).
bool GetCommonIndexProperty(CGraphTwoIntProperty& index, const qx::diagram::Node* component, bool& same);
// freeResize: every template component inside may be resized with two factors; fill:
// some template component inside can be filled (not codes, matrices, nor logos unless
// their database logo is a vector drawing).
void GetResizeAndFillFlags(const qx::diagram::Node* component, bool& freeResize, bool& fill);
// Whether one template component can be filled.
bool IsFillable(const CGraphTemplateComponent& component);

}  // namespace qx::editor
