/*
 * Adds one attribute to an element of the tree and can take it away again. The command owns a
 * detached copy of an element whose name and text supply the attribute. Execution finds the
 * target, refuses an attribute that is already there and sets the executed flag once the new one
 * exists; undo needs that flag and finds the attribute again by its path.
 */
#include "app/datatree/CXmlInsertTreeAttrCommand.h"

#include <iostream>
#include <string>

#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/internal/CopyTreeCommand.h"
#include "app/datatree/internal/MessageText.h"

using W = CXmlLibWrapper;
namespace code = qx::treecode;

CXmlInsertTreeAttrCommand::CXmlInsertTreeAttrCommand(const char* location, xmlNodePtr node)
    : CXmlTreeCommand(location)
    , m_pNode(qx::DetachedCopy(node))
{
}

// The new command gets its own copy of the node, so either can be destroyed first.
CXmlInsertTreeAttrCommand::CXmlInsertTreeAttrCommand(const CXmlInsertTreeAttrCommand& other)
    : CXmlTreeCommand(other)
    , m_pNode(qx::DetachedCopy(other.m_pNode.get()))
{
}

CXmlInsertTreeAttrCommand::~CXmlInsertTreeAttrCommand() = default;

int CXmlInsertTreeAttrCommand::ExecuteCmd(CXmlDomTreeCtrl& tree)
{
    const char* location = GetLocation();
    if (!location || !m_pNode)
        return code::kCommandIncomplete;
    int result = code::kOk;
    xmlNodePtr element = tree.FindNode(location, result);
    if (!element) {
        std::cout << "CXmlInsertTreeAttrCommand failed at loc " << location << std::endl;
        return code::kNotFound;
    }
    const char* name = W::GetName(m_pNode.get());
    if (!name) {
        std::cout << "CXmlInsertTreeAttrCommand failed: no AttrName " << location << std::endl;
        return code::kNoAttributeName;
    }
    // Refusing an existing attribute means undo has no old value to restore; it can simply delete.
    if (W::HasProp(element, name)) {
        std::cout << "Attribute " << name << " already exists at loc " << location << std::endl;
        return code::kCommandIncomplete;
    }
    qx::XmlText value(W::GetContent(m_pNode.get()));
    if (!W::NewProp(element, name, value ? value.get() : ""))
        return code::kCannotCreate;
    m_bExecuted = true;
    std::cout << qx::FormatMessage("*** CXmlInsertTreeAttrCommand::ExecuteCmd() m_pLocation[%s]\r\n", location)
              << std::flush;
    return code::kOk;
}

int CXmlInsertTreeAttrCommand::UndoCmd(CXmlDomTreeCtrl& tree)
{
    if (!m_bExecuted)
        return code::kMissing;
    if (!GetLocation())
        return code::kCommandIncomplete;
    if (const char* name = W::GetName(m_pNode.get())) {
        // For location /A/B and name N the path is /A/B/@N.
        const std::string path = std::string(GetLocation()) + "/@" + name;
        int result = code::kOk;
        xmlNodePtr attribute = tree.FindNode(path.c_str(), result);
        // The executed flag stays set here, so undo can be tried again.
        if (!attribute)
            return result;
        W::FreeNode(attribute);
        m_bExecuted = false;
    }
    return code::kOk;
}
