/*
 * Owns a diagram's top-level nodes and hands out raw pointers to them. Single edits go through
 * Insert, InsertAt, Remove and Reorder, which raise m_structure; Group, Ungroup and Regroup are
 * built from these. That counter dates two caches made on demand: the address table behind IndexOf
 * and the R-tree behind PointQuery and RectQuery, which also depends on the nodes' geometry
 * generation. Insert, InsertAt and Remove send no notice, so their callers announce the change,
 * while Reorder, grouping, ApplyProperty and Reset notify observers themselves.
 */
#include "platform/diagram/Document.h"

#include <algorithm>
#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/intersects.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cstdint>
#include <iterator>
#include <utility>

#include "platform/diagram/Command.h"
#include "platform/diagram/ComponentArchive.h"
#include "platform/sys/BinArchive.h"

namespace qx::diagram {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

// The top-level nodes' bounds in an R-tree, rebuilt when the document's nodes or any
// node's region changed since it was built.
struct Document::Index {
    using Point = bg::model::point<std::int64_t, 2, bg::cs::cartesian>;
    using Box = bg::model::box<Point>;
    using Value = std::pair<Box, std::size_t>;  // bounds, stacking index
    // Values carry an index rather than a node pointer, so that results, which the tree yields in
    // no set order, can be sorted back into stacking order.
    bgi::rtree<Value, bgi::rstar<16>> tree;
    // The m_structure and geometry generation the tree was built from; GetIndex compares both
    // before reusing it.
    std::uint64_t structure = 0;
    std::uint64_t geometry = 0;

    // Works in 64 bits so that growing a box at the edge of the 32-bit range cannot wrap: a right
    // edge of 2147483647 grown by 5 becomes 2147483652.
    static Box MakeBox(const IntRect& r, std::int64_t grow = 0)
    {
        return Box(Point(r.left - grow, r.top - grow), Point(r.right + grow, r.bottom + grow));
    }
};

Document::Document()
{
    ResetPage();
}

Document::~Document()
{
    // Commands may hold nodes that refer to the document's; they go first.
    m_histories[0].Clear();
    m_histories[1].Clear();
}

Node* Document::Append(std::unique_ptr<Node> node)
{
    return Insert(std::move(node), m_nodes.size());
}

Node* Document::Insert(std::unique_ptr<Node> node, std::size_t index)
{
    if (!node)
        return nullptr;
    // An index past the end means append.
    index = std::min(index, m_nodes.size());
    node->UpdateRegion();
    m_nodes.insert(m_nodes.begin() + static_cast<std::ptrdiff_t>(index), std::move(node));
    MarkChanged();
    return m_nodes[index].get();
}

Node* Document::InsertAt(std::unique_ptr<Node> node, const NodePlace& place)
{
    if (place.parent == nullptr)
        return Insert(std::move(node), place.index);
    Node* added = place.parent->InsertChild(std::move(node), place.index);
    added->UpdateRegion();
    // Goes from the direct parent outward, so each group is recomputed after the one inside it.
    for (Node* p = place.parent; p != nullptr; p = p->GetParent())
        p->UpdateRegion();
    MarkChanged();
    return added;
}

// Ownership passes to the caller. A null node or one that is not here yields null and leaves the
// nodes as they are.
std::unique_ptr<Node> Document::Remove(const Node* node)
{
    NodePlace place;
    if (!FindPlace(node, place))
        return nullptr;
    MarkChanged();
    if (place.parent != nullptr) {
        std::unique_ptr<Node> removed = place.parent->RemoveChild(node);
        for (Node* p = place.parent; p != nullptr; p = p->GetParent())
            p->UpdateRegion();
        removed->UpdateRegion();
        return removed;
    }
    // The owner is moved out before the erase, which would otherwise destroy the node.
    std::unique_ptr<Node> removed = std::move(m_nodes[place.index]);
    m_nodes.erase(m_nodes.begin() + static_cast<std::ptrdiff_t>(place.index));
    return removed;
}

// Moves the listed owners first, then the rest, then compares with the old indexes. With A, B, C
// and the order {C, A} the result is C, A, B and all three count as moved; with {A} nothing has
// moved and no notice goes out.
void Document::Reorder(const std::vector<Node*>& order)
{
    std::vector<std::unique_ptr<Node>> sorted;
    sorted.reserve(m_nodes.size());
    std::map<const Node*, std::size_t> where;
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        where[m_nodes[i].get()] = i;
    for (Node* node : order) {
        auto it = where.find(node);
        // An owner already moved out is null, so a node listed twice is taken at its first
        // mention.
        if (it != where.end() && m_nodes[it->second])
            sorted.push_back(std::move(m_nodes[it->second]));
    }
    for (auto& node : m_nodes)
        if (node)
            sorted.push_back(std::move(node));
    std::vector<Node*> moved;
    for (std::size_t i = 0; i < sorted.size(); ++i)
        if (where[sorted[i].get()] != i)
            moved.push_back(sorted[i].get());
    // Needed even when nothing moved, because the owners have left m_nodes by now.
    m_nodes = std::move(sorted);
    if (moved.empty())
        return;
    MarkChanged();
    AnnounceUpdate(UpdateKind::Moved, moved);
}

// Answers in stages for each value of m_structure: the first query scans, the second sorts a table
// of addresses, and later ones do a binary search in it. A single query after an edit thus costs
// no sort.
int Document::IndexOf(const Node* node) const
{
    // std::less gives unrelated pointers a consistent order, which a plain < does not promise.
    const auto byAddress = [](const std::pair<const Node*, int>& entry, const Node* wanted) {
        return std::less<const Node*>()(entry.first, wanted);
    };
    if (m_positions.structure == m_structure) {
        if (!m_positions.made) {
            m_positions.byNode.reserve(m_nodes.size());
            for (std::size_t i = 0; i < m_nodes.size(); ++i)
                m_positions.byNode.emplace_back(m_nodes[i].get(), static_cast<int>(i));
            std::sort(m_positions.byNode.begin(), m_positions.byNode.end(),
                      [](const auto& a, const auto& b) { return std::less<const Node*>()(a.first, b.first); });
            m_positions.made = true;
        }
        auto it = std::lower_bound(m_positions.byNode.begin(), m_positions.byNode.end(), node, byAddress);
        return it != m_positions.byNode.end() && it->first == node ? it->second : -1;
    }
    // The first query after a change scans, from the back: nodes are removed last first.
    m_positions.structure = m_structure;
    // A matching structure number without a table marks the first stage as done.
    m_positions.made = false;
    m_positions.byNode.clear();
    for (std::size_t i = m_nodes.size(); i-- > 0;)
        if (m_nodes[i].get() == node)
            return static_cast<int>(i);
    return -1;
}

// Reads the node's parent, so unlike IndexOf it needs a live node. On false, place is left as it
// was.
bool Document::FindPlace(const Node* node, NodePlace& place) const
{
    if (node == nullptr)
        return false;
    if (Node* parent = node->GetParent()) {
        // Only a group that belongs to this document.
        const Node* top = parent;
        while (top->GetParent() != nullptr)
            top = top->GetParent();
        if (IndexOf(top) < 0)
            return false;
        place = {parent, static_cast<std::size_t>(parent->IndexOfChild(node))};
        return true;
    }
    int index = IndexOf(node);
    if (index < 0)
        return false;
    place = {nullptr, static_cast<std::size_t>(index)};
    return true;
}

void Document::SetPage(IntPoint origin, IntPoint size)
{
    m_pageOrigin = origin;
    m_pageSize = size;
}

// Origin plus size may leave the 32-bit range, so the sum is made in 64 bits and clamped. With the
// defaults y runs from 7500000 to 7500000 - 15000000 = -7500000, so top becomes -7500000 and
// bottom 7500000.
IntRect Document::GetExtent() const
{
    std::int64_t x0 = m_pageOrigin.x, y0 = m_pageOrigin.y;
    std::int64_t x1 = x0 + m_pageSize.x, y1 = y0 + m_pageSize.y;
    auto clamp = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {clamp(std::min(x0, x1)), clamp(std::min(y0, y1)), clamp(std::max(x0, x1)), clamp(std::max(y0, y1))};
}

void Document::ResetPage()
{
    SetPage({-11250000, 7500000}, {22500000, -15000000});
    m_properties.Set(std::make_shared<IntProperty>(kPropColour, 0xFFFFFF));
    m_properties.Set(std::make_shared<BoolProperty>(kPropEdit, true));
    m_properties.Set(std::make_shared<BoolProperty>(kPropEditPage, true));
}

// Returns the cached tree while both counters match, else builds a new one. The reference holds
// until the next rebuild, which replaces the object.
const Document::Index& Document::GetIndex() const
{
    // Read before the bounds are, so a change of geometry during the build leaves the tree out of
    // date and the next query makes it again.
    std::uint64_t geometry = Node::GetGeometryGeneration();
    if (m_pIndex && m_pIndex->structure == m_structure && m_pIndex->geometry == geometry)
        return *m_pIndex;
    auto index = std::make_unique<Index>();
    std::vector<Index::Value> values;
    values.reserve(m_nodes.size());
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        IntRect b = m_nodes[i]->GetBounds();
        // Nodes with empty bounds stay out of the tree and so are found by neither query.
        if (!b.IsEmpty())
            values.emplace_back(Index::MakeBox(b), i);
    }
    // Building from the whole range lets Boost pack the tree instead of inserting values one at a
    // time.
    index->tree = decltype(index->tree)(values.begin(), values.end());
    index->structure = m_structure;
    index->geometry = geometry;
    m_pIndex = std::move(index);
    return *m_pIndex;
}

// The tree gives candidates whose box meets a square around the point, for (100, 50) and tolerance
// 3 the one from (97, 47) to (103, 53); the region test then decides. A negative tolerance counts
// as 0 for the square but reaches the region test as given.
std::vector<Node*> Document::PointQuery(IntPoint point, int tolerance) const
{
    const Index& index = GetIndex();
    std::vector<Index::Value> found;
    IntRect r{point.x, point.y, point.x, point.y};
    index.tree.query(bgi::intersects(Index::MakeBox(r, std::max(tolerance, 0))), std::back_inserter(found));
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<Node*> hits;
    for (const auto& [box, i] : found) {
        if (RegionHitTest(m_nodes[i]->GetRegion(), point, tolerance))
            hits.push_back(m_nodes[i].get());
    }
    return hits;
}

// Judges by bounds alone, without a region test. The border belongs to the rectangle in both
// modes: covered_by accepts a box touching it from inside, intersects one touching it from
// outside.
std::vector<Node*> Document::RectQuery(const IntRect& rect, int mode) const
{
    const Index& index = GetIndex();
    std::vector<Index::Value> found;
    if (mode == 0)
        index.tree.query(bgi::covered_by(Index::MakeBox(rect)), std::back_inserter(found));
    else
        index.tree.query(bgi::intersects(Index::MakeBox(rect)), std::back_inserter(found));
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<Node*> hits;
    for (const auto& value : found)
        hits.push_back(m_nodes[value.second].get());
    return hits;
}

GroupNode* Document::Group(const std::vector<Node*>& nodes, std::unique_ptr<GroupNode> group)
{
    // Walking m_nodes instead of the argument gives stacking order and drops duplicates and nested
    // nodes. The members are collected first because Remove alters m_nodes.
    std::vector<Node*> members;
    for (const auto& n : m_nodes)
        if (std::find(nodes.begin(), nodes.end(), n.get()) != nodes.end())
            members.push_back(n.get());
    if (members.empty())
        return nullptr;
    if (!group)
        group = std::make_unique<GroupNode>();
    for (Node* member : members)
        group->InsertChild(Remove(member));
    GroupNode* added = static_cast<GroupNode*>(Append(std::move(group)));
    AnnounceUpdate(UpdateKind::Inserted, {added});
    return added;
}

// Place and transform are read while the group is still in the document. Its members are taken
// from the front to keep their order, then the group is removed, which frees its index for them: a
// group at index 3 with three members leaves them at 3, 4 and 5.
std::unique_ptr<Node> Document::Ungroup(Node* group, std::vector<Node*>* members)
{
    NodePlace place;
    if (group == nullptr || !group->IsGroup() || !FindPlace(group, place))
        return nullptr;
    Xform outer = group->GetLocalXform();
    bool hasOuter = group->GetTransform().has_value();
    std::vector<std::unique_ptr<Node>> children;
    while (!group->GetChildren().empty())
        children.push_back(group->RemoveChild(group->GetChildren().front().get()));
    std::unique_ptr<Node> removed = Remove(group);
    std::vector<Node*> placed;
    std::size_t index = place.index;
    for (auto& child : children) {
        // If the group has no transform, the members keep theirs untouched, even when that is
        // none.
        if (hasOuter)
            child->SetTransform(child->GetLocalXform().Then(outer));
        placed.push_back(InsertAt(std::move(child), {place.parent, index++}));
    }
    removed->UpdateRegion();
    if (members != nullptr)
        *members = placed;
    AnnounceUpdate(UpdateKind::Changed, placed);
    return removed;
}

Node* Document::Regroup(std::unique_ptr<Node> group, const std::vector<Node*>& members, int index, Node* parent)
{
    if (!group)
        return nullptr;
    Xform inverse = group->GetLocalXform();
    // Invert runs when the group has a transform and reports whether it worked; if not, the
    // members keep the transforms they have.
    bool hasOuter = group->GetTransform().has_value() && inverse.Invert();
    for (Node* member : members) {
        std::unique_ptr<Node> taken = Remove(member);
        if (!taken)
            continue;
        if (hasOuter)
            taken->SetTransform(taken->GetLocalXform().Then(inverse));
        group->InsertChild(std::move(taken));
    }
    // Counted after the members have left, so index too refers to the list without them.
    std::size_t end = parent != nullptr ? parent->GetChildren().size() : m_nodes.size();
    std::size_t at = index < 0 ? end : static_cast<std::size_t>(index);
    Node* added = InsertAt(std::move(group), {parent, at});
    AnnounceUpdate(UpdateKind::Changed, {added});
    return added;
}

// Change is tried first; a node it fails for gets its own clone, so that nodes do not share one
// object.
void Document::ApplyProperty(const std::vector<Node*>& nodes, const Property& property, std::uint32_t mask)
{
    for (Node* node : nodes) {
        if (!node->GetProperties().Change(property, mask))
            node->GetProperties().Set(std::shared_ptr<Property>(property.Clone()));
        node->OnPropertyChanged(property.GetId());
    }
    AnnounceUpdate(UpdateKind::Properties, nodes);
}

int Document::AddObserver(Observer observer)
{
    int id = m_nextObserver++;
    m_observers.emplace(id, std::move(observer));
    return id;
}

void Document::RemoveObserver(int id)
{
    m_observers.erase(id);
}

// Calls the observers one after another before returning, in the order they were added, since ids
// count up and the map is sorted by them.
void Document::AnnounceUpdate(UpdateKind kind, std::vector<Node*> nodes, const Command* command, int code)
{
    UpdateNotice notice{kind, std::move(nodes), command, code};
    for (auto& [id, observer] : m_observers)
        observer(notice);
}

// Commands go before the nodes because they hold pointers to them.
void Document::Reset()
{
    m_histories[0].Clear();
    m_histories[1].Clear();
    m_nodes.clear();
    MarkChanged();
    ResetPage();
    AnnounceUpdate(UpdateKind::Reset, {});
}

// Both directions must keep the same order of fields. Loading reads into locals first, so an
// ArchiveError on the way leaves the document as it was. It sends no notice.
void Document::Serialize(platform::BinArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_pageOrigin.x << m_pageOrigin.y << m_pageSize.x << m_pageSize.y;
        m_properties.Serialize(ar);
        ar.WriteCount(static_cast<std::uint32_t>(m_nodes.size()));
        for (const auto& node : m_nodes)
            WriteComponent(ar, *node);
        return;
    }
    IntPoint origin, size;
    ar >> origin.x >> origin.y >> size.x >> size.y;
    PropertyList properties;
    properties.Serialize(ar);
    std::uint32_t count = ar.ReadCount(2);
    std::vector<std::unique_ptr<Node>> nodes;
    for (std::uint32_t i = 0; i < count; ++i)
        nodes.push_back(ReadComponent(ar));
    // Only a whole document replaces what is here.
    m_histories[0].Clear();
    m_histories[1].Clear();
    m_nodes = std::move(nodes);
    m_pageOrigin = origin;
    m_pageSize = size;
    m_properties = std::move(properties);
    // The nodes were replaced without Insert, so both caches are made out of date here.
    MarkChanged();
}

}  // namespace qx::diagram
