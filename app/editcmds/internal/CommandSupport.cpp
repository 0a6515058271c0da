/*
 * Gives editor commands their tree walks, deep copies, bounds tests and update notices. CellCopies
 * and Runs own their objects, while NodeList and the result of ViewCells hold borrowed pointers
 * that are valid just as long as the owner keeps the nodes. Saved cells go back through
 * RestoreCells, which copies them again.
 */
#include "app/editcmds/internal/CommandSupport.h"

#include <algorithm>

#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "core/graphics/fields/CDynamicFieldRef.h"

namespace qx::editcmds {

void CollectTemplateComponents(Node* node, NodeList& out)
{
    if (node == nullptr)
        return;
    if (dynamic_cast<CGraphTemplateComponent*>(node) != nullptr) {
        out.push_back(node);
        // Stops here: components inside a template component are not collected.
        return;
    }
    for (const auto& child : node->GetChildren())
        CollectTemplateComponents(child.get(), out);
}

void CollectSubtree(Node* node, NodeList& out)
{
    if (node == nullptr)
        return;
    out.push_back(node);
    for (const auto& child : node->GetChildren())
        CollectSubtree(child.get(), out);
}

std::unique_ptr<Node> CopyComponent(const Node& node)
{
    // When Duplicate returns null, the general copy below takes over.
    if (const auto* component = dynamic_cast<const CGraphTemplateComponent*>(&node))
        if (auto copy = component->Duplicate(false))
            return copy;
    if (node.GetChildren().empty())
        return node.Clone();
    // Any other node with children is copied as a GroupNode, whatever its class. The recursion
    // lets template components inside it duplicate themselves, and the region is updated once all
    // members are in.
    auto group = std::make_unique<qx::diagram::GroupNode>();
    group->GetProperties() = node.GetProperties().Copy();
    group->SetTransform(node.GetTransform());
    for (const auto& child : node.GetChildren())
        group->InsertChild(CopyComponent(*child));
    group->UpdateRegion();
    return group;
}

CellCopies CopyCells(const CellCopies& cells)
{
    CellCopies copies(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i)
        for (const auto& node : cells[i])
            if (node != nullptr)
                copies[i].push_back(CopyComponent(*node));
    return copies;
}

std::vector<std::vector<Node*>> ViewCells(const CellCopies& cells)
{
    std::vector<std::vector<Node*>> view(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i)
        for (const auto& node : cells[i])
            view[i].push_back(node.get());
    return view;
}

void RestoreCells(CGraphMatrixComponent& matrix, const CellCopies& cells)
{
    // Handing over fresh copies keeps the saved cells intact for another undo.
    matrix.TakeCellContents(CopyCells(cells));
    matrix.RebuildTemplate();
}

Runs CopyRuns(const Runs& runs)
{
    Runs copies;
    copies.reserve(runs.size());
    for (const auto& run : runs)
        if (run != nullptr)
            copies.push_back(run->Clone(false));
    return copies;
}

bool Inside(const qx::diagram::IntRect& b, const qx::diagram::IntRect& limit)
{
    if (b.IsEmpty())
        return true;
    return b.left >= limit.left && b.right <= limit.right && b.top >= limit.top && b.bottom <= limit.bottom;
}

Node* FirstOutside(const NodeList& nodes, const qx::diagram::IntRect& limit)
{
    for (Node* node : nodes) {
        // Brings the bounds up to date before they are tested; nodes after the first one outside
        // are not recomputed.
        node->RecomputeRegion(false);
        if (!Inside(node->GetBounds(), limit))
            return node;
    }
    return nullptr;
}

void Announce(qx::diagram::Document& model, const NodeList& nodes, int code, const qx::diagram::Command* command)
{
    model.AnnounceUpdate(qx::diagram::UpdateKind::Changed, nodes, command, code);
}

bool Contains(const NodeList& nodes, const Node* node)
{
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

}  // namespace qx::editcmds
