#pragma once
#include "app/datatree/CXmlTreeCommand.h"

// Replaces the node at the location by a copy of the new node, or for an attribute
// sets its value to the new node's text. Changing an "ID" attribute moves the
// location along.
class CXmlModifyTreeCommand : public CXmlTreeCommand {
public:
    CXmlModifyTreeCommand(const char* location, xmlNodePtr node);
    explicit CXmlModifyTreeCommand(const CXmlModifyTreeCommand& other);
    ~CXmlModifyTreeCommand() override;

    int ExecuteCmd(CXmlDomTreeCtrl& tree) override;
    int UndoCmd(CXmlDomTreeCtrl& tree) override;

protected:
    qx::OwnedNode m_pNewNode;
    qx::OwnedNode m_pOldNode;  // what was replaced; null until executed
};
