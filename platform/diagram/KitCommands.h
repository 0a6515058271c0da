#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/diagram/Command.h"
#include "platform/diagram/Document.h"

// The kit's commands. Each restores the exact prior state on Revert (saved transforms,
// places and properties, not arithmetic undone), and a Revert then Execute gives the
// exact state of the first Execute.

namespace qx::diagram {

// Type numbers of the kit's commands.
enum KitCommandType : int {
    kCmdMove = 1,
    kCmdRotate = 2,
    kCmdScale = 3,
    kCmdProperty = 7,
    kCmdInsert = 14,
    kCmdDelete = 15,
    kCmdGroup = 16,
    kCmdUngroup = 17,
    kCmdUpdate = 18,
};

// Move, rotate and scale: change each node's transform; remember both states.
class TransformCmd : public Command {
public:
    bool Execute() override;
    bool Revert() override;

protected:
    TransformCmd(Document& document, int type) : Command(document, type) {}
    virtual void Apply(Node& node) const = 0;
    std::string CountDescription(const char* what) const;

private:
    std::vector<std::optional<Xform>> m_before;
    std::vector<std::optional<Xform>> m_after;
};

class MoveCmd : public TransformCmd {
public:
    MoveCmd(Document& document, double dx, double dy);
    std::string GetDescription() const override { return CountDescription("Move"); }
    std::unique_ptr<Command> Clone() const override;

protected:
    void Apply(Node& node) const override;

private:
    double m_dx, m_dy;
};

class RotateCmd : public TransformCmd {
public:
    RotateCmd(Document& document, int tenths, PointF centre);
    std::string GetDescription() const override { return CountDescription("Rotate"); }
    std::unique_ptr<Command> Clone() const override;

protected:
    void Apply(Node& node) const override;

private:
    int m_tenths;
    PointF m_centre;
};

// Scales about a handle (0-8) of the bounds of all the command's nodes.
class ScaleCmd : public TransformCmd {
public:
    ScaleCmd(Document& document, double sx, double sy, int referencePoint = 8);
    std::string GetDescription() const override { return CountDescription("Scale"); }
    std::unique_ptr<Command> Clone() const override;
    bool Execute() override;

protected:
    void Apply(Node& node) const override;

private:
    double m_sx, m_sy;
    int m_reference;
    PointF m_about;
};

// Puts nodes into the document: at remembered places, else at the end.
class InsertCmd : public Command {
public:
    explicit InsertCmd(Document& document);
    // The command owns the node until it is executed.
    Node* AddNew(std::unique_ptr<Node> node, std::optional<NodePlace> place = std::nullopt);
    std::string GetDescription() const override;
    bool Execute() override;
    bool Revert() override;

private:
    std::vector<std::unique_ptr<Node>> m_owned;  // by node order; empty slots while inserted
    std::vector<std::optional<NodePlace>> m_places;
};

class DeleteCmd : public Command {
public:
    explicit DeleteCmd(Document& document);
    std::string GetDescription() const override;
    bool Execute() override;
    bool Revert() override;

private:
    // Removed nodes with their places, in the order to put them back.
    std::vector<std::pair<NodePlace, std::unique_ptr<Node>>> m_removed;
};

// Announces an update of its nodes to the observers; changes nothing.
class UpdateCmd : public Command {
public:
    explicit UpdateCmd(Document& document, UpdateKind kind = UpdateKind::Changed);
    std::string GetDescription() const override { return "Update Command"; }
    bool Execute() override;
    bool Revert() override { return Execute(); }
    std::unique_ptr<Command> Clone() const override;

private:
    UpdateKind m_kind;
};

class GroupCmd : public Command {
public:
    explicit GroupCmd(Document& document);
    std::string GetDescription() const override;
    bool Execute() override;
    bool Revert() override;
    Node* GetGroup() const { return m_pGroup; }

private:
    std::vector<NodePlace> m_places;        // of the members before grouping, by stacking order
    std::vector<Node*> m_members;            // in stacking order
    std::unique_ptr<GroupNode> m_pKeptGroup; // while reverted
    GroupNode* m_pGroup = nullptr;
};

// Dissolves the command's nodes named "Group"; others are left alone.
class UngroupCmd : public Command {
public:
    explicit UngroupCmd(Document& document);
    std::string GetDescription() const override;
    bool Execute() override;
    bool Revert() override;

private:
    struct Dissolved {
        Node* group = nullptr;
        NodePlace place;
        std::vector<Node*> members;
        std::vector<std::optional<Xform>> memberTransforms;  // before dissolving
        std::unique_ptr<Node> kept;                          // the group while dissolved
    };
    std::vector<Dissolved> m_dissolved;
};

// Applies a property (with a change mask) to the command's nodes; update code 2.
class PropertyCmd : public Command {
public:
    PropertyCmd(Document& document, std::shared_ptr<Property> property, std::uint32_t mask);
    // The property applied (an editor shifts the parameter index it holds).
    Property* GetProperty() const { return m_pProperty.get(); }
    std::uint32_t GetMask() const { return m_mask; }
    // The applied property and the properties of its id in the saved lists of the nodes
    // (before and after), so that a renumbering reaches what undo and redo restore.
    virtual std::vector<Property*> GetHeldProperties() const;
    std::string GetDescription() const override;
    bool Execute() override;
    bool Revert() override;
    std::unique_ptr<Command> Clone() const override;

private:
    std::shared_ptr<Property> m_pProperty;
    std::uint32_t m_mask;
    // Per node: its list before the first Execute, and after it.
    std::vector<PropertyList> m_before;
    std::vector<PropertyList> m_after;
};

}  // namespace qx::diagram
