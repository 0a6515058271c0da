#pragma once
#include "app/datatree/CXmlTreeCommand.h"

// Appends a copy of a node as the last child of the element at the location; the
// location then names the new node.
class CXmlInsertTreeCommand : public CXmlTreeCommand {
public:
    CXmlInsertTreeCommand(const char* location, xmlNodePtr node);
    explicit CXmlInsertTreeCommand(const CXmlInsertTreeCommand& other);
    ~CXmlInsertTreeCommand() override;

    int ExecuteCmd() override;
    int UndoCmd() override;

protected:
    qx::OwnedNode m_pNode;
};

// Inserts a copy of a node before the node at the location; the location then
// names the new node.
class CXmlInsertBeforeTreeCommand : public CXmlTreeCommand {
public:
    CXmlInsertBeforeTreeCommand(const char* location, xmlNodePtr node);
    explicit CXmlInsertBeforeTreeCommand(const CXmlInsertBeforeTreeCommand& other);
    ~CXmlInsertBeforeTreeCommand() override;

    int ExecuteCmd() override;
    int UndoCmd() override;

protected:
    qx::OwnedNode m_pNode;
};
