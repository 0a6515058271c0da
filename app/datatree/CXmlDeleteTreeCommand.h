#pragma once
#include "app/datatree/CXmlTreeCommand.h"

// Removes the node at the location, keeping a copy and its place among its
// siblings; the location then names the parent.
class CXmlDeleteTreeCommand : public CXmlTreeCommand {
public:
    explicit CXmlDeleteTreeCommand(const char* location);
    explicit CXmlDeleteTreeCommand(const CXmlDeleteTreeCommand& other);
    ~CXmlDeleteTreeCommand() override;

    int ExecuteCmd(CXmlDomTreeCtrl& tree) override;
    int UndoCmd(CXmlDomTreeCtrl& tree) override;

protected:
    qx::OwnedNode m_pNode;  // the removed node; null until executed
    int m_iIndex = 0;       // siblings of every kind before it
};
