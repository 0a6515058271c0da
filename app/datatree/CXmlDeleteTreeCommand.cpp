/*
 * Takes one node out of the tree and can put it back. Executing swaps the stored location for the
 * parent's path and keeps a detached copy with the sibling index; undoing finds that parent again
 * and inserts from these. An undo needs a successful execute before it.
 */
#include "app/datatree/CXmlDeleteTreeCommand.h"

#include <libxml/tree.h>

#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/internal/CopyTreeCommand.h"

using W = CXmlLibWrapper;
namespace code = qx::treecode;

CXmlDeleteTreeCommand::CXmlDeleteTreeCommand(const char* location)
    : CXmlTreeCommand(location)
{
}

CXmlDeleteTreeCommand::CXmlDeleteTreeCommand(const CXmlDeleteTreeCommand& other)
    : CXmlTreeCommand(other)
    , m_pNode(qx::DetachedCopy(other.m_pNode.get()))
    , m_iIndex(other.m_iIndex)
{
}

CXmlDeleteTreeCommand::~CXmlDeleteTreeCommand() = default;

int CXmlDeleteTreeCommand::ExecuteCmd(CXmlDomTreeCtrl& tree)
{
    if (!GetLocation())
        return code::kNoAttributeName;
    int result = code::kOk;
    xmlNodePtr node = tree.FindNode(GetLocation(), result);
    // The search's own code is dropped here, while UndoCmd passes it on.
    if (!node)
        return code::kNoNodeTable;
    // Undo finds the node's place through its parent; without a parent location (the
    // root element) the delete could not be undone, so it is not done.
    auto parentPath = W::GetNodePath(W::GetParent(node), false);
    if (!parentPath || !*parentPath.get())
        return code::kMissing;
    // Index and parent path are read while the node is still linked, since unlinking clears its
    // parent and sibling pointers.
    m_iIndex = W::GetSiblingIndex(node);
    SetLocation(parentPath.get());
    W::UnlinkNode(node);
    m_pNode = qx::DetachedCopy(node);
    W::FreeNode(node);
    m_bExecuted = true;
    return code::kOk;
}

int CXmlDeleteTreeCommand::UndoCmd(CXmlDomTreeCtrl& tree)
{
    // Before an execute the location still names the node itself, not its parent, and there is no
    // copy to insert.
    if (!m_bExecuted)
        return code::kMissing;
    if (!GetLocation())
        return code::kNoAttributeName;
    int result = code::kOk;
    xmlNodePtr parent = tree.FindNode(GetLocation(), result);
    if (!parent)
        return result;
    if (m_pNode && m_pNode->type == XML_ATTRIBUTE_NODE) {
        // Attributes have no place among the children: set it again.
        qx::XmlText value(W::GetContent(m_pNode.get()));
        if (!W::UpdateProp(parent, W::GetName(m_pNode.get()), value ? value.get() : ""))
            return code::kFixedNodeMissing;
    } else {
        // A second copy goes into the tree, so m_pNode stays with the command. It is released only
        // once inserted; on failure it is still owned here and freed.
        qx::OwnedNode copy = qx::DetachedCopy(m_pNode.get());
        if (!W::InsertAtIndex(parent, copy.get(), m_iIndex))
            return code::kFixedNodeMissing;
        copy.release();
    }
    m_bExecuted = false;
    return code::kOk;
}
