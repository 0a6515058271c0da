#pragma once
#include <memory>
#include <vector>

#include "platform/diagram/Document.h"
#include "platform/diagram/Node.h"

class CDynamicFieldRef;
class CGraphMatrixComponent;

// What the editor's commands share: walks over component trees, copies that keep a
// component's content and uid, the limit-rectangle test and the update notices.
namespace qx::editcmds {

// Update codes of the notices: a component a command changed, one it restored or
// rebuilt.
inline constexpr int kUpdateChanged = 1;
inline constexpr int kUpdateRestored = 2;

using Node = qx::diagram::Node;
using NodeList = std::vector<Node*>;
using Runs = std::vector<std::unique_ptr<CDynamicFieldRef>>;
// A matrix's cells: per cell the copies of its components.
using CellCopies = std::vector<std::vector<std::unique_ptr<Node>>>;

// The node itself when it is a template component, else every template component
// inside it, at any depth.
void CollectTemplateComponents(Node* node, NodeList& out);
// The node and every node inside it, the node first.
void CollectSubtree(Node* node, NodeList& out);
// A copy with the same uid and content: a template component duplicates itself, a group
// copies its name, properties, transform and members the same way.
std::unique_ptr<Node> CopyComponent(const Node& node);
CellCopies CopyCells(const CellCopies& cells);
// Borrowed pointers of the copies, as the matrix takes them.
std::vector<std::vector<Node*>> ViewCells(const CellCopies& cells);
Runs CopyRuns(const Runs& runs);
// Gives the matrix copies of the saved cells, uids kept (undo gives back what was), and
// rebuilds its template.
void RestoreCells(CGraphMatrixComponent& matrix, const CellCopies& cells);
// The first component whose bounds leave the limit (touching passes, empty bounds pass);
// none when all lie inside.
Node* FirstOutside(const NodeList& nodes, const qx::diagram::IntRect& limit);
bool Inside(const qx::diagram::IntRect& bounds, const qx::diagram::IntRect& limit);
// Tells the observers that the components changed, with the editor's update code.
void Announce(qx::diagram::Document& model, const NodeList& nodes, int code, const qx::diagram::Command* command);
bool Contains(const NodeList& nodes, const Node* node);

}  // namespace qx::editcmds
