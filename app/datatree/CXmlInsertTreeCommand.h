#pragma once
#include "app/datatree/CXmlTreeCommand.h"

namespace qx {

// What both insert commands share: the owned copy of the node, the insertion at a
// place with the new node's location, and undo by that location.
class NodeInsertCommand : public CXmlTreeCommand {
public:
    enum class Place { LastChild, Before };

    int UndoCmd(CXmlDomTreeCtrl& tree) override;

protected:
    NodeInsertCommand(const char* location, xmlNodePtr node);
    NodeInsertCommand(const NodeInsertCommand& other);
    ~NodeInsertCommand() override;

    int ExecuteAt(CXmlDomTreeCtrl& tree, Place place, const char* errorFormat);

    qx::OwnedNode m_pNode;
};

}  // namespace qx

// Appends a copy of a node as the last child of the element at the location; the
// location then names the new node.
class CXmlInsertTreeCommand : public qx::NodeInsertCommand {
public:
    CXmlInsertTreeCommand(const char* location, xmlNodePtr node) : NodeInsertCommand(location, node) {}
    explicit CXmlInsertTreeCommand(const CXmlInsertTreeCommand& other) : NodeInsertCommand(other) {}

    int ExecuteCmd(CXmlDomTreeCtrl& tree) override;
};

// Inserts a copy of a node before the node at the location; the location then
// names the new node.
class CXmlInsertBeforeTreeCommand : public qx::NodeInsertCommand {
public:
    CXmlInsertBeforeTreeCommand(const char* location, xmlNodePtr node) : NodeInsertCommand(location, node) {}
    explicit CXmlInsertBeforeTreeCommand(const CXmlInsertBeforeTreeCommand& other) : NodeInsertCommand(other) {}

    int ExecuteCmd(CXmlDomTreeCtrl& tree) override;
};
