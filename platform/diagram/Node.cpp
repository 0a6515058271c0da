/*
 * Builds the diagram's tree: nodes own their children, combine transforms up through their parents
 * and keep a region in model coordinates. A transform change recomputes the node's region, running
 * down through its children, and then the regions of the groups above. New regions are stored
 * through SetRegion, which saves the previous bounds and raises a counter shared by all nodes.
 * Inserting or removing a child changes the tree alone, so regions have to be recomputed
 * afterwards. Copies get new ids, while reading keeps the stored ids and moves the id counter past
 * them.
 */
#include "platform/diagram/Node.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/sys/BinArchive.h"

namespace qx::diagram {

namespace {

std::atomic<std::uint32_t> g_nextId{1};
std::atomic<std::uint64_t> g_geometryGeneration{1};

std::int32_t RoundToInt(double v)
{
    // The clamp comes first because lround has no defined result beyond the range of long, which
    // is 32 bits on some platforms. Halves round away from zero: 2.5 gives 3, -2.5 gives -3.
    return static_cast<std::int32_t>(std::lround(std::clamp(v, -2147483648.0, 2147483647.0)));
}

}  // namespace

Node::Node() : m_id(g_nextId++) {}

Node::~Node() = default;

std::uint64_t Node::GetGeometryGeneration()
{
    return g_geometryGeneration.load();
}

std::string Node::GetName() const
{
    Property* name = m_properties.Find(kPropName);
    // The exact id is checked too, because a property may answer for ids other than its own
    // (CompareId).
    if (auto* text = dynamic_cast<StringProperty*>(name); text != nullptr && text->GetId() == kPropName)
        return text->GetString();
    return {};
}

void Node::SetName(const std::string& name)
{
    m_properties.Set(std::make_shared<StringProperty>(kPropName, name));
}

Node* Node::InsertChild(std::unique_ptr<Node> child, std::size_t index)
{
    child->m_pParent = this;
    // With 3 children, index 7 or the default becomes 3, which appends. The child must not be
    // null.
    index = std::min(index, m_children.size());
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    return m_children[index].get();
}

std::unique_ptr<Node> Node::RemoveChild(const Node* child)
{
    int index = IndexOfChild(child);
    if (index < 0)
        return nullptr;
    // Ownership moves out before the erase, which would otherwise destroy the node.
    std::unique_ptr<Node> removed = std::move(m_children[static_cast<std::size_t>(index)]);
    m_children.erase(m_children.begin() + index);
    removed->m_pParent = nullptr;
    return removed;
}

int Node::IndexOfChild(const Node* child) const
{
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == child)
            return static_cast<int>(i);
    return -1;
}

void Node::SetTransform(std::optional<Xform> transform)
{
    m_transform = transform;
    RecomputeRegion(true);
}

void Node::RecomputeRegion(bool notify)
{
    UpdateRegion();
    // Each group's UpdateRegion runs down to this node again, so its previous bounds may already
    // equal the new ones afterwards. Save the old bounds before the change if they are needed.
    if (!notify || !NotifiesParent())
        return;
    // The groups above hold this region in theirs.
    for (Node* p = m_pParent; p != nullptr; p = p->m_pParent)
        p->UpdateRegion();
}

Xform Node::GetAccumulatedXform() const
{
    Xform own = GetLocalXform();
    // The order matters: with an own shift of (10,0) inside a parent that doubles about the
    // origin, (1,0) becomes (11,0) and then (22,0).
    return m_pParent != nullptr ? own.Then(m_pParent->GetAccumulatedXform()) : own;
}

void Node::SetRegion(Region region)
{
    m_previousBounds = m_region.GetBounds();
    m_region = std::move(region);
    // Rises even when the new region equals the old one.
    ++g_geometryGeneration;
}

void Node::UpdateRegion()
{
    // A group's region is the union of its children's.
    Region region;
    for (const auto& child : m_children) {
        // The child goes first, so that its polygons are current. They are already in model
        // coordinates and are appended without mapping.
        child->UpdateRegion();
        for (const auto& polygon : child->GetRegion().polygons)
            region.polygons.push_back(polygon);
    }
    SetRegion(std::move(region));
}

IntPoint Node::GetHandle(int index) const
{
    IntRect b = GetBounds();
    if (b.IsEmpty())
        return {};
    // The sum is taken in 64 bits: edges at 2000000000 and 2100000000 would overflow 32 bits.
    std::int32_t cx = static_cast<std::int32_t>((static_cast<std::int64_t>(b.left) + b.right) / 2);
    std::int32_t cy = static_cast<std::int32_t>((static_cast<std::int64_t>(b.top) + b.bottom) / 2);
    switch (index) {
    case 0: return {b.left, b.top};
    case 1: return {cx, b.top};
    case 2: return {b.right, b.top};
    case 3: return {b.right, cy};
    case 4: return {b.right, b.bottom};
    case 5: return {cx, b.bottom};
    case 6: return {b.left, b.bottom};
    case 7: return {b.left, cy};
    default: return {cx, cy};
    }
}

void Node::MoveBy(double dx, double dy)
{
    // The shift follows the node's own transform and precedes the parent's, so it is in the
    // parent's coordinates: in a parent that doubles, a dx of 5 moves the node by 10 in the model.
    SetTransform(GetLocalXform().Then(Xform::Translation(dx, dy)));
}

void Node::ScaleAbout(double sx, double sy, PointF about)
{
    SetTransform(GetLocalXform().Then(Xform::Scaling(sx, sy, about.x, about.y)));
}

void Node::Rotate(int tenths, PointF centre)
{
    SetTransform(GetLocalXform().Then(Xform::Rotation(tenths, centre.x, centre.y)));
}

void Node::CopyInto(Node& copy) const
{
    copy.m_properties = m_properties.Copy();
    copy.m_transform = m_transform;
    for (const auto& child : m_children)
        copy.InsertChild(child->Clone());
    // Runs last, when transform and children are in place. The copy has no parent yet, so its
    // region leaves out the transforms above the source.
    copy.UpdateRegion();
}

void Node::Serialize(platform::BinArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_id;
        m_properties.Serialize(ar);
        ar.WriteCount(static_cast<std::uint32_t>(m_children.size()));
        for (const auto& child : m_children) {
            ar.WriteObject(child.get());
            // The parent writes each child's transform; a node does not write its own. The flag
            // keeps "no transform" apart from a default one.
            ar << child->m_transform.has_value();
            Xform t = child->GetLocalXform();
            t.Serialize(ar);
        }
        return;
    }
    ar >> m_id;
    // Ids made later stay apart from the ones read.
    std::uint32_t next = g_nextId.load();
    // Raises the counter to one past the id read: at 5, reading 9 gives 10 and reading 3 changes
    // nothing. A failed exchange reloads next, and UINT32_MAX is left out because adding 1 would
    // wrap to 0.
    while (m_id >= next && m_id != UINT32_MAX && !g_nextId.compare_exchange_weak(next, m_id + 1)) {
    }
    m_properties.Serialize(ar);
    std::uint32_t count = ar.ReadCount(2);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<Node> child = ar.ReadOwned<Node>();
        if (!child)
            ar.Fail(platform::ArchiveError::Cause::BadClass, "no child");
        bool hasTransform = false;
        Xform t;
        ar >> hasTransform;
        // Read even when the flag is false, since the writer stores it in both cases.
        t.Serialize(ar);
        Node* added = InsertChild(std::move(child));
        added->m_transform = hasTransform ? std::optional<Xform>(t) : std::nullopt;
    }
}

void PointNode::SetPoints(std::vector<IntPoint> points)
{
    // Groups above keep their old union until they are recomputed, for example by
    // RecomputeRegion(true).
    m_points = std::move(points);
    UpdateRegion();
}

std::vector<IntPoint> PointNode::GetReferencePoints() const
{
    Xform t = GetAccumulatedXform();
    std::vector<IntPoint> out;
    out.reserve(m_points.size());
    for (IntPoint p : m_points) {
        PointF q = t.Map(p.x, p.y);
        out.push_back({RoundToInt(q.x), RoundToInt(q.y)});
    }
    return out;
}

bool PointNode::SetVertex(std::size_t index, IntPoint model)
{
    if (index >= m_points.size())
        return false;
    Xform inverse = GetAccumulatedXform();
    if (!inverse.Invert())
        return false;
    PointF local = inverse.Map(model.x, model.y);
    // Local points are whole numbers, so the vertex can miss the requested place: under a scale of
    // 10, model 14 is local 1.4, stored as 1 and shown at 10.
    m_points[index] = {RoundToInt(local.x), RoundToInt(local.y)};
    UpdateRegion();
    return true;
}

void PointNode::UpdateRegion()
{
    Region region;
    if (!m_points.empty())
        region.polygons.push_back(GetReferencePoints());
    for (const auto& child : GetChildren()) {
        child->UpdateRegion();
        for (const auto& polygon : child->GetRegion().polygons)
            region.polygons.push_back(polygon);
    }
    SetRegion(std::move(region));
}

std::unique_ptr<Node> PointNode::Clone() const
{
    auto copy = std::make_unique<PointNode>();
    // The points must be set before CopyInto, which computes the copy's region from them.
    copy->m_points = m_points;
    CopyInto(*copy);
    return copy;
}

void PointNode::Serialize(platform::BinArchive& ar)
{
    Node::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<std::uint32_t>(m_points.size()));
        for (IntPoint p : m_points)
            ar << p.x << p.y;
        return;
    }
    std::uint32_t count = ar.ReadCount(8);
    std::vector<IntPoint> points(count);
    for (IntPoint& p : points)
        ar >> p.x >> p.y;
    // Replaced only after all points are read.
    m_points = std::move(points);
    UpdateRegion();
}

GroupNode::GroupNode()
{
    SetName(kGroupName);
}

std::unique_ptr<Node> GroupNode::Clone() const
{
    auto copy = std::make_unique<GroupNode>();
    // Replaces the name set by the constructor, so a renamed group keeps its name in the copy.
    CopyInto(*copy);
    return copy;
}

void RegisterDiagramClasses(platform::ClassFactory& factory)
{
    // The names must match what each class returns from GetArchiveClassName.
    factory.Register<BoolProperty>("CODBoolProperty", 1);
    factory.Register<IntProperty>("CODIntProperty", 1);
    factory.Register<StringProperty>("CODStringProperty", 1);
    factory.Register<PointNode>("CODPointComponent", 1);
    factory.Register<GroupNode>("CODComponent", 1);
}

}  // namespace qx::diagram
