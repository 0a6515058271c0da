#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/diagram/History.h"
#include "platform/diagram/Node.h"

// The diagram: its top-level nodes in stacking order (index 0 lowest), the page, the
// document's own properties, queries by point and rectangle, grouping, observers, and
// two command histories of which one is active.

namespace qx::diagram {

class Command;

enum class UpdateKind { Changed, Inserted, Removed, Moved, Properties, Reset };

struct UpdateNotice {
    UpdateKind kind = UpdateKind::Changed;
    std::vector<Node*> nodes;
    const Command* command = nullptr;
    // The editor's update code: 1 a component changed by a command, 2 one a command
    // restored or rebuilt; 0 for the kit's own notices.
    int code = 0;
};

// A place of a node: its parent (none: the document) and its index there.
struct NodePlace {
    Node* parent = nullptr;
    std::size_t index = 0;
};

class Document {
public:
    using Observer = std::function<void(const UpdateNotice&)>;

    Document();
    virtual ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Nodes.
    const std::vector<std::unique_ptr<Node>>& GetNodes() const { return m_nodes; }
    Node* Append(std::unique_ptr<Node> node);
    Node* Insert(std::unique_ptr<Node> node, std::size_t index);
    Node* InsertAt(std::unique_ptr<Node> node, const NodePlace& place);
    // Takes the node out of the document or of its group.
    std::unique_ptr<Node> Remove(const Node* node);
    // Puts the top-level nodes into the given stacking order; nodes not listed follow in
    // their present order, others in the list are ignored. Observers hear of the move.
    void Reorder(const std::vector<Node*>& order);
    // The stacking index among the top-level nodes; -1 for another node (also one that
    // has been deleted: the pointer is only compared).
    int IndexOf(const Node* node) const;
    // Where the node is (a top-level node or one inside a group); false when not here.
    bool FindPlace(const Node* node, NodePlace& place) const;

    // Page: origin and size as set (the size may be negative: y up), and the extent
    // normalised so that left <= right and top <= bottom.
    void SetPage(IntPoint origin, IntPoint size);
    IntPoint GetPageOrigin() const { return m_pageOrigin; }
    IntPoint GetPageSize() const { return m_pageSize; }
    IntRect GetExtent() const;
    // The page defaults: origin (-11250000, 7500000), size (22500000, -15000000), colour
    // property white, edit properties 40 and 50 with their first switch on.
    void ResetPage();
    PropertyList& GetProperties() { return m_properties; }

    // Top-level nodes hit within tolerance, in stacking order.
    std::vector<Node*> PointQuery(IntPoint point, int tolerance) const;
    // Mode 0: nodes whose bounds lie inside the rectangle; mode 1: also those touching it.
    std::vector<Node*> RectQuery(const IntRect& rect, int mode) const;

    // Moves the top-level nodes (in stacking order) into a group appended last; the
    // group node given is used (the command keeps it between undo and redo), else a new
    // one. None when fewer than one node here.
    GroupNode* Group(const std::vector<Node*>& nodes, std::unique_ptr<GroupNode> group = nullptr);
    // Dissolves the group: each member's transform becomes its own then the group's; the
    // members take the group's place, in order. Returns the group (now empty and out of
    // the document); *members gets the members. None for a node that is no group here.
    // Virtual: an editor's document renumbers its stacking after an ungroup.
    virtual std::unique_ptr<Node> Ungroup(Node* group, std::vector<Node*>* members = nullptr);
    // Puts a dissolved group back with its members at index (-1: at the end) of parent
    // (none: the document).
    Node* Regroup(std::unique_ptr<Node> group, const std::vector<Node*>& members, int index,
                  Node* parent = nullptr);

    // Each node's property answering property's id takes over the masked values; nodes
    // without one get a clone. Notifies observers.
    void ApplyProperty(const std::vector<Node*>& nodes, const Property& property, std::uint32_t mask);

    int AddObserver(Observer observer);
    void RemoveObserver(int id);
    void AnnounceUpdate(UpdateKind kind, std::vector<Node*> nodes, const Command* command = nullptr, int code = 0);

    // Empties the document and both histories and sets the page defaults. Virtual: an
    // editor's document keeps its page on a reset.
    virtual void Reset();

    History& GetHistory() { return m_histories[m_activeHistory]; }
    History& GetHistory(int which) { return m_histories[which == 0 ? 0 : 1]; }
    void SetActiveHistory(int which) { m_activeHistory = which == 0 ? 0 : 1; }
    int GetActiveHistory() const { return m_activeHistory; }

    // Page, properties, then every node as a component record.
    void Serialize(platform::BinArchive& archive);

private:
    struct Index;
    // Each top-level node's stacking index, ordered by address; made by the second query
    // after a change, so that sorting every node by its index is no longer quadratic.
    struct Positions {
        std::uint64_t structure = ~std::uint64_t{0};
        bool made = false;
        std::vector<std::pair<const Node*, int>> byNode;
    };
    void MarkChanged() { ++m_structure; }
    const Index& GetIndex() const;

    std::vector<std::unique_ptr<Node>> m_nodes;
    IntPoint m_pageOrigin;
    IntPoint m_pageSize;
    PropertyList m_properties;
    std::map<int, Observer> m_observers;
    int m_nextObserver = 1;
    History m_histories[2];
    int m_activeHistory = 0;
    std::uint64_t m_structure = 0;
    mutable std::unique_ptr<Index> m_pIndex;
    mutable Positions m_positions;
};

}  // namespace qx::diagram
