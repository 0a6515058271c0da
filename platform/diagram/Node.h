#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/diagram/PropertyList.h"
#include "platform/diagram/Region.h"
#include "platform/diagram/Xform.h"
#include "platform/sys/ClassFactory.h"

namespace qx::ui {
class DeviceContext;
}

// A component of a diagram: a unique id, a name (kit property 340), properties, an
// optional transform of its own, a region in model coordinates and, for a group, the
// children it owns. Model coordinates of a node are its own transform, then its
// parent's, and so on up (GetAccumulatedXform).

namespace qx::diagram {

class Node : public platform::ArchiveObject {
public:
    Node();
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    std::uint32_t GetId() const { return m_id; }
    std::string GetName() const;
    void SetName(const std::string& name);

    Node* GetParent() const { return m_pParent; }
    const std::vector<std::unique_ptr<Node>>& GetChildren() const { return m_children; }
    bool IsGroup() const { return !m_children.empty(); }
    // index beyond the end (or npos): at the end.
    Node* InsertChild(std::unique_ptr<Node> child, std::size_t index = static_cast<std::size_t>(-1));
    std::unique_ptr<Node> RemoveChild(const Node* child);
    int IndexOfChild(const Node* child) const;

    const std::optional<Xform>& GetTransform() const { return m_transform; }
    void SetTransform(std::optional<Xform> transform);
    Xform GetLocalXform() const { return m_transform.value_or(Xform{}); }
    Xform GetAccumulatedXform() const;

    // Recomputes the region (and those of the children) from the geometry.
    virtual void UpdateRegion();
    // Runs UpdateRegion; with notify, the groups above recompute theirs, unless the node
    // keeps its region changes from them (NotifiesParent).
    void RecomputeRegion(bool notify);
    const Region& GetRegion() const { return m_region; }
    IntRect GetBounds() const { return m_region.GetBounds(); }
    // The bounds before the last region change; every region change overwrites it.
    const IntRect& GetPreviousBounds() const { return m_previousBounds; }
    void SetPreviousBounds(const IntRect& bounds) { m_previousBounds = bounds; }
    // Handle points of the bounds: 0 (l,t), 1 top centre, 2 (r,t), 3 right centre,
    // 4 (r,b), 5 bottom centre, 6 (l,b), 7 left centre, 8 centre (t is the smaller y,
    // so with y up 0 is the lower left).
    IntPoint GetHandle(int index) const;

    void MoveBy(double dx, double dy);
    // Components that must not be distorted (texts, codes) scale themselves.
    virtual void ScaleAbout(double sx, double sy, PointF about);
    virtual void Rotate(int tenths, PointF centre);

    PropertyList& GetProperties() { return m_properties; }
    const PropertyList& GetProperties() const { return m_properties; }

    // A deep copy with new ids.
    virtual std::unique_ptr<Node> Clone() const = 0;
    // Painting belongs to the UI layer, which implements it.
    virtual void Draw(ui::DeviceContext& dc) {}
    // Called after a property of this id was applied to the node, undone or redone;
    // nodes whose look follows their properties rebuild here.
    virtual void OnPropertyChanged(std::uint32_t id) {}

    // Id, properties, then the children (each as an object with its own transform).
    void Serialize(platform::BinArchive& archive) override;

    // Rises with every region change of any node; spatial indexes compare it.
    static std::uint64_t GetGeometryGeneration();

protected:
    // Whether a requested region notice reaches the groups above; the kit's nodes always
    // send it, components that a group places itself may hold it back.
    virtual bool NotifiesParent() const { return true; }
    // Copies id-independent state (name, properties, transform, children) into copy.
    void CopyInto(Node& copy) const;
    void SetRegion(Region region);

private:
    std::uint32_t m_id;
    Node* m_pParent = nullptr;
    std::vector<std::unique_ptr<Node>> m_children;
    std::optional<Xform> m_transform;
    Region m_region;
    IntRect m_previousBounds{0, 0, -1, -1};
    PropertyList m_properties;
};

// A node drawn through points of its own (local coordinates).
class PointNode : public Node {
public:
    PointNode() = default;
    explicit PointNode(std::vector<IntPoint> points) : m_points(std::move(points)) { UpdateRegion(); }
    std::string_view GetArchiveClassName() const override { return "CODPointComponent"; }

    const std::vector<IntPoint>& GetPoints() const { return m_points; }
    void SetPoints(std::vector<IntPoint> points);
    // The points in model coordinates.
    std::vector<IntPoint> GetReferencePoints() const;
    // Moves one vertex to a point in model coordinates; false for a bad index or a
    // transform that cannot be inverted.
    virtual bool SetVertex(std::size_t index, IntPoint model);

    void UpdateRegion() override;
    std::unique_ptr<Node> Clone() const override;
    // The node's part, then a count and the points (32-bit x, y).
    void Serialize(platform::BinArchive& archive) override;

private:
    std::vector<IntPoint> m_points;
};

// A node made of other nodes, named "Group".
class GroupNode : public Node {
public:
    static constexpr const char* kGroupName = "Group";
    GroupNode();
    std::string_view GetArchiveClassName() const override { return "CODComponent"; }
    std::unique_ptr<Node> Clone() const override;
};

// Registers the kit's node and property classes.
void RegisterDiagramClasses(platform::ClassFactory& factory);

}  // namespace qx::diagram
