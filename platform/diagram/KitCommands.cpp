/*
 * Implements the edits of a document as commands: transforms, insert, delete, group, ungroup,
 * property changes and bare notices. Execute serves as both first run and redo, working from what
 * the command has stored, and Revert goes back by the same state. Transform and property snapshots
 * are paired with GetNodes() by index, so the node list has to stay the same between runs.
 * Commands that take nodes out of the document own them meanwhile, which keeps raw pointers to
 * them valid.
 */
#include "platform/diagram/KitCommands.h"

#include <algorithm>

#include "platform/sys/TextFormat.h"

namespace qx::diagram {

namespace {

int Count(const std::vector<Node*>& nodes)
{
    return static_cast<int>(nodes.size());
}

}  // namespace

// ------------------------------------------------------------------ transforms

std::string TransformCmd::CountDescription(const char* what) const
{
    return platform::FormatText("%s Command: %d components", {what, Count(GetNodes())});
}

// The first run applies the change and records each node's transform before and after it. A redo
// puts the recorded results back instead of applying the change again, so it gives exactly the
// same transforms, free of new rounding.
bool TransformCmd::Execute()
{
    const auto& nodes = GetNodes();
    if (m_after.empty()) {
        for (Node* node : nodes) {
            m_before.push_back(node->GetTransform());
            Apply(*node);
            m_after.push_back(node->GetTransform());
        }
    } else {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            nodes[i]->SetTransform(m_after[i]);
    }
    GetDocument().AnnounceUpdate(UpdateKind::Moved, nodes, this);
    return true;
}

bool TransformCmd::Revert()
{
    const auto& nodes = GetNodes();
    // The sizes differ when the command has nodes but has not run yet, so there is nothing to go
    // back to.
    if (m_before.size() != nodes.size())
        return false;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        nodes[i]->SetTransform(m_before[i]);
    GetDocument().AnnounceUpdate(UpdateKind::Moved, nodes, this);
    return true;
}

MoveCmd::MoveCmd(Document& document, double dx, double dy) : TransformCmd(document, kCmdMove), m_dx(dx), m_dy(dy) {}

void MoveCmd::Apply(Node& node) const
{
    node.MoveBy(m_dx, m_dy);
}

std::unique_ptr<Command> MoveCmd::Clone() const
{
    auto copy = std::make_unique<MoveCmd>(GetDocument(), m_dx, m_dy);
    CopyBaseInto(*copy);
    return copy;
}

RotateCmd::RotateCmd(Document& document, int tenths, PointF centre)
    : TransformCmd(document, kCmdRotate), m_tenths(tenths), m_centre(centre)
{
}

void RotateCmd::Apply(Node& node) const
{
    node.Rotate(m_tenths, m_centre);
}

std::unique_ptr<Command> RotateCmd::Clone() const
{
    auto copy = std::make_unique<RotateCmd>(GetDocument(), m_tenths, m_centre);
    CopyBaseInto(*copy);
    return copy;
}

ScaleCmd::ScaleCmd(Document& document, double sx, double sy, int referencePoint)
    : TransformCmd(document, kCmdScale), m_sx(sx), m_sy(sy), m_reference(referencePoint)
{
}

// A redo computes the reference point again, but this has no effect, as the base class then
// restores the stored transforms without calling Apply.
bool ScaleCmd::Execute()
{
    // The reference point of the nodes' common bounds, taken before the first change.
    IntRect all{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    // The rectangle starts inside out so that the first bounds replace every side. Bounds (0, 0,
    // 10, 10) and (20, 5, 40, 30) join to (0, 0, 40, 30).
    for (Node* node : GetNodes()) {
        IntRect b = node->GetBounds();
        if (b.IsEmpty())
            continue;
        all = {std::min(all.left, b.left), std::min(all.top, b.top), std::max(all.right, b.right),
               std::max(all.bottom, b.bottom)};
    }
    // A temporary node with the rectangle's corners as its points turns the handle number into a
    // position. If the joined rectangle is empty, m_about keeps its earlier value.
    if (!all.IsEmpty()) {
        PointNode frame({{all.left, all.top}, {all.right, all.top}, {all.right, all.bottom}, {all.left, all.bottom}});
        IntPoint h = frame.GetHandle(m_reference);
        m_about = {static_cast<double>(h.x), static_cast<double>(h.y)};
    }
    return TransformCmd::Execute();
}

void ScaleCmd::Apply(Node& node) const
{
    node.ScaleAbout(m_sx, m_sy, m_about);
}

// Passes on the handle number rather than m_about, as the copy works out its own point when it
// runs.
std::unique_ptr<Command> ScaleCmd::Clone() const
{
    auto copy = std::make_unique<ScaleCmd>(GetDocument(), m_sx, m_sy, m_reference);
    CopyBaseInto(*copy);
    return copy;
}

// ------------------------------------------------------------------ insert, delete

InsertCmd::InsertCmd(Document& document) : Command(document, kCmdInsert) {}

// Keeps three lists in step: the node at index i of GetNodes() has its owner in m_owned[i] and its
// place in m_places[i]. Revert relies on this. No place means the node is appended.
Node* InsertCmd::AddNew(std::unique_ptr<Node> node, std::optional<NodePlace> place)
{
    Node* raw = node.get();
    AddNode(raw);
    m_owned.push_back(std::move(node));
    m_places.push_back(place);
    return raw;
}

std::string InsertCmd::GetDescription() const
{
    return platform::FormatText("Insert Command: %d components", {Count(GetNodes())});
}

// A null entry in m_owned means that the document holds the node; a filled one means that the
// command does.
bool InsertCmd::Execute()
{
    Document& doc = GetDocument();
    for (std::size_t i = 0; i < m_owned.size(); ++i) {
        if (!m_owned[i])
            continue;  // inserted already
        Node* node = m_owned[i].get();
        if (m_places[i])
            doc.InsertAt(std::move(m_owned[i]), *m_places[i]);
        else
            doc.Append(std::move(m_owned[i]));
        // Remember where it went, so that redo puts it there again.
        NodePlace place;
        // Recorded right after each insertion, so the indexes suit a replay in the same order.
        // With X and then Y inserted at 0, both record 0; undo takes out Y, then X, and redo
        // repeats the two steps.
        if (doc.FindPlace(node, place))
            m_places[i] = place;
    }
    doc.AnnounceUpdate(UpdateKind::Inserted, GetNodes(), this);
    return true;
}

bool InsertCmd::Revert()
{
    Document& doc = GetDocument();
    const auto& nodes = GetNodes();
    // Last first, so that the remembered indexes of the others stay right.
    for (std::size_t i = nodes.size(); i-- > 0;) {
        if (!m_owned[i])
            m_owned[i] = doc.Remove(nodes[i]);
    }
    doc.AnnounceUpdate(UpdateKind::Removed, nodes, this);
    return true;
}

DeleteCmd::DeleteCmd(Document& document) : Command(document, kCmdDelete) {}

std::string DeleteCmd::GetDescription() const
{
    return platform::FormatText("Delete Command: %d components", {Count(GetNodes())});
}

// Takes the nodes into m_removed together with their places. Nodes that are not in the document
// are passed over.
bool DeleteCmd::Execute()
{
    Document& doc = GetDocument();
    // Places in document order; removed from the last so earlier indexes hold.
    std::vector<std::pair<NodePlace, Node*>> places;
    for (Node* node : GetNodes()) {
        NodePlace place;
        if (doc.FindPlace(node, place))
            places.emplace_back(place, node);
    }
    // Nodes with the same parent end up next to each other in ascending index; the order of the
    // parents among themselves does not matter.
    std::sort(places.begin(), places.end(), [](const auto& a, const auto& b) {
        return a.first.parent != b.first.parent ? std::less<Node*>()(a.first.parent, b.first.parent)
                                                : a.first.index < b.first.index;
    });
    m_removed.clear();
    for (std::size_t i = places.size(); i-- > 0;)
        m_removed.emplace_back(places[i].first, doc.Remove(places[i].second));
    // Turned round to ascending order for Revert. With indexes 1 and 3 deleted, removal goes 3, 1,
    // while putting back goes 1, 3, so each index is right when it is used.
    std::reverse(m_removed.begin(), m_removed.end());
    doc.AnnounceUpdate(UpdateKind::Removed, GetNodes(), this);
    return true;
}

bool DeleteCmd::Revert()
{
    Document& doc = GetDocument();
    for (auto& [place, node] : m_removed)
        doc.InsertAt(std::move(node), place);
    m_removed.clear();
    doc.AnnounceUpdate(UpdateKind::Inserted, GetNodes(), this);
    return true;
}

UpdateCmd::UpdateCmd(Document& document, UpdateKind kind) : Command(document, kCmdUpdate), m_kind(kind) {}

// Changes no node itself; it just sends observers the chosen kind of notice.
bool UpdateCmd::Execute()
{
    GetDocument().AnnounceUpdate(m_kind, GetNodes(), this);
    return true;
}

std::unique_ptr<Command> UpdateCmd::Clone() const
{
    auto copy = std::make_unique<UpdateCmd>(GetDocument(), m_kind);
    CopyBaseInto(*copy);
    return copy;
}

// ------------------------------------------------------------------ group, ungroup

GroupCmd::GroupCmd(Document& document) : Command(document, kCmdGroup) {}

std::string GroupCmd::GetDescription() const
{
    return platform::FormatText("Group Command: %d components", {Count(GetNodes())});
}

// Records the members in stacking order with their places before Group moves them. Nodes that are
// not top-level here are left out, and without members the command fails.
bool GroupCmd::Execute()
{
    Document& doc = GetDocument();
    m_places.clear();
    m_members.clear();
    for (const auto& node : doc.GetNodes()) {
        const auto& nodes = GetNodes();
        if (std::find(nodes.begin(), nodes.end(), node.get()) != nodes.end()) {
            m_members.push_back(node.get());
            m_places.push_back({nullptr, static_cast<std::size_t>(doc.IndexOf(node.get()))});
        }
    }
    if (m_members.empty())
        return false;
    // m_pKeptGroup is null on the first run, so Group makes a node; on redo the same node goes
    // back in, and pointers to it in later commands stay valid.
    m_pGroup = doc.Group(m_members, std::move(m_pKeptGroup));
    return m_pGroup != nullptr;
}

bool GroupCmd::Revert()
{
    Document& doc = GetDocument();
    if (m_pGroup == nullptr)
        return false;
    // The group has to leave first, since the places were recorded without it. Grouping B and D of
    // A, B, C, D, E leaves A, C, E and the group; with the group gone, B goes back at 1 and D at
    // 3.
    std::unique_ptr<Node> group = doc.Remove(m_pGroup);
    if (!group)
        return false;
    // Children are taken from the front, because m_places is matched to them by order.
    std::vector<std::unique_ptr<Node>> members;
    while (!group->GetChildren().empty())
        members.push_back(group->RemoveChild(group->GetChildren().front().get()));
    // Back to their places, lowest first: each lands where it was.
    for (std::size_t i = 0; i < members.size(); ++i)
        doc.InsertAt(std::move(members[i]), m_places[i]);
    // The emptied group is kept for the next redo.
    m_pKeptGroup.reset(static_cast<GroupNode*>(group.release()));
    m_pGroup = nullptr;
    doc.AnnounceUpdate(UpdateKind::Changed, m_members, this);
    return true;
}

UngroupCmd::UngroupCmd(Document& document) : Command(document, kCmdUngroup) {}

std::string UngroupCmd::GetDescription() const
{
    return platform::FormatText("Ungroup Command: %d groups", {Count(GetNodes())});
}

// Dissolves the groups one by one and stores for each what Revert needs. Nodes that do not qualify
// are skipped, and the result is true even if none did.
bool UngroupCmd::Execute()
{
    Document& doc = GetDocument();
    m_dissolved.clear();
    for (Node* node : GetNodes()) {
        // Goes by the node's name, so a group under another name is left whole.
        if (node->GetName() != GroupNode::kGroupName)
            continue;
        Dissolved d;
        d.group = node;
        // This place already reflects the groups dissolved before it. With groups at 0 and 1, the
        // first having two members, the second is found at 2. Revert must therefore work
        // backwards.
        if (!doc.FindPlace(node, d.place))
            continue;
        // Saved now, because Ungroup merges the group's transform into the members'.
        for (const auto& child : node->GetChildren())
            d.memberTransforms.push_back(child->GetTransform());
        d.kept = doc.Ungroup(node, &d.members);
        if (d.kept)
            m_dissolved.push_back(std::move(d));
    }
    return true;
}

bool UngroupCmd::Revert()
{
    Document& doc = GetDocument();
    // Last dissolved first, each group back at its recorded place with its members.
    for (std::size_t i = m_dissolved.size(); i-- > 0;) {
        Dissolved& d = m_dissolved[i];
        Node* group = doc.Regroup(std::move(d.kept), d.members, static_cast<int>(d.place.index), d.place.parent);
        if (group == nullptr)
            return false;
        // Regroup gets the members' transforms through an inverse, which may round or not exist;
        // the saved ones restore them exactly, including having none. The group's region is then
        // recomputed from the final transforms.
        for (std::size_t k = 0; k < d.members.size() && k < d.memberTransforms.size(); ++k)
            d.members[k]->SetTransform(d.memberTransforms[k]);
        group->UpdateRegion();
    }
    m_dissolved.clear();
    return true;
}

// ------------------------------------------------------------------ property

PropertyCmd::PropertyCmd(Document& document, std::shared_ptr<Property> property, std::uint32_t mask)
    : Command(document, kCmdProperty), m_pProperty(std::move(property)), m_mask(mask)
{
    SetUpdateCode(2);
}

std::string PropertyCmd::GetDescription() const
{
    std::uint32_t id = m_pProperty ? m_pProperty->GetId() : 0;
    return platform::FormatText("Property command -> property type = %u", {id});
}

// The first run copies the property lists around ApplyProperty, whose notice carries no command. A
// redo copies the stored lists back and announces the change with this command.
bool PropertyCmd::Execute()
{
    if (!m_pProperty)
        return false;
    const auto& nodes = GetNodes();
    if (m_after.empty()) {
        for (Node* node : nodes)
            m_before.push_back(node->GetProperties().Copy());
        GetDocument().ApplyProperty(nodes, *m_pProperty, m_mask);
        for (Node* node : nodes)
            m_after.push_back(node->GetProperties().Copy());
        return true;
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->GetProperties().CopyFrom(m_after[i]);
        nodes[i]->OnPropertyChanged(m_pProperty->GetId());
    }
    GetDocument().AnnounceUpdate(UpdateKind::Properties, nodes, this);
    return true;
}

// Puts back whole property lists, not just the masked values. The size check also stops a command
// that has nodes but did not run for want of a property.
bool PropertyCmd::Revert()
{
    const auto& nodes = GetNodes();
    if (m_before.size() != nodes.size())
        return false;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->GetProperties().CopyFrom(m_before[i]);
        nodes[i]->OnPropertyChanged(m_pProperty->GetId());
    }
    GetDocument().AnnounceUpdate(UpdateKind::Properties, nodes, this);
    return true;
}

// Returns raw pointers that the command still owns: its own property, then the matching entries in
// the copies. For two nodes that lacked the property at first, that makes 1 + 0 + 2 = 3.
std::vector<Property*> PropertyCmd::GetHeldProperties() const
{
    std::vector<Property*> held;
    if (!m_pProperty)
        return held;
    held.push_back(m_pProperty.get());
    for (const auto* lists : {&m_before, &m_after})
        for (const PropertyList& list : *lists)
            if (Property* p = list.Find(m_pProperty->GetId()))
                held.push_back(p);
    return held;
}

std::unique_ptr<Command> PropertyCmd::Clone() const
{
    // The property is cloned so that the copy does not share it; m_pProperty must not be null
    // here.
    auto copy = std::make_unique<PropertyCmd>(GetDocument(), std::shared_ptr<Property>(m_pProperty->Clone()), m_mask);
    CopyBaseInto(*copy);
    return copy;
}

}  // namespace qx::diagram
