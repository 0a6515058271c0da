#pragma once
#include "app/datatree/CXmlTreeCommand.h"

// Adds an attribute to the element at the location. The node is an element named
// like the attribute whose text is the value.
class CXmlInsertTreeAttrCommand : public CXmlTreeCommand {
public:
    CXmlInsertTreeAttrCommand(const char* location, xmlNodePtr node);
    explicit CXmlInsertTreeAttrCommand(const CXmlInsertTreeAttrCommand& other);
    ~CXmlInsertTreeAttrCommand() override;

    int ExecuteCmd(CXmlDomTreeCtrl& tree) override;
    int UndoCmd(CXmlDomTreeCtrl& tree) override;

protected:
    qx::OwnedNode m_pNode;
};
