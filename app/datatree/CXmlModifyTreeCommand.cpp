/*
 * Replaces an element, or changes an attribute's value, at a location in the tree and keeps what
 * is needed to undo it. Execution writes from the command's new node and stores the former state
 * in the old node; undo writes that state back. Both steps look the target up again by location
 * and choose the attribute or element way by its node type.
 */
#include "app/datatree/CXmlModifyTreeCommand.h"

#include <string>

#include <libxml/tree.h>

#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/internal/CopyTreeCommand.h"

using W = CXmlLibWrapper;
namespace code = qx::treecode;

CXmlModifyTreeCommand::CXmlModifyTreeCommand(const char* location, xmlNodePtr node)
    : CXmlTreeCommand(location)
    , m_pNewNode(qx::DetachedCopy(node))
{
}

CXmlModifyTreeCommand::CXmlModifyTreeCommand(const CXmlModifyTreeCommand& other)
    : CXmlTreeCommand(other)
    , m_pNewNode(qx::DetachedCopy(other.m_pNewNode.get()))
    , m_pOldNode(qx::DetachedCopy(other.m_pOldNode.get()))
{
}

CXmlModifyTreeCommand::~CXmlModifyTreeCommand() = default;

int CXmlModifyTreeCommand::ExecuteCmd(CXmlDomTreeCtrl& tree)
{
    if (!GetLocation())
        return code::kNoAttributeName;
    if (m_bExecuted)
        m_pOldNode.reset();
    int result = code::kOk;
    xmlNodePtr target = tree.FindNode(GetLocation(), result);
    if (!target)
        return result;

    if (target->type == XML_ATTRIBUTE_NODE) {
        qx::XmlText newValue(W::GetContent(m_pNewNode.get()));
        if (!newValue)
            return code::kNoModifyText;
        qx::XmlText oldValue(W::GetContent(target));
        // For an attribute the old node is a copy of the new one carrying the old text; undo reads
        // just that text.
        qx::OwnedNode old = qx::DetachedCopy(m_pNewNode.get());
        W::SetContent(old.get(), oldValue ? oldValue.get() : "");
        // Copied before the update, so the ID test below does not read from target afterwards.
        const std::string name = W::GetName(target);
        xmlAttrPtr attribute = W::UpdateProp(W::GetParent(target), name.c_str(), newValue.get());
        if (!attribute)
            return code::kNoModifyText;
        m_pOldNode = std::move(old);
        // The element's predicate carries the ID: follow it to the new value.
        if (name == "ID") {
            // With a path such as /A/B[@ID="1"]/@ID, a change to 2 would leave undo searching for
            // an ID that is gone.
            auto path = W::GetNodePath(attribute, false);
            if (path && *path.get())
                SetLocation(path.get());
        }
    } else {
        qx::OwnedNode copy = qx::DetachedCopy(m_pNewNode.get());
        xmlNodePtr old = W::ReplaceNode(target, copy.get());
        if (!old)
            return code::kNoModifyText;
        // The tree now owns the copy, and the command takes over the replaced element for undo.
        copy.release();
        m_pOldNode.reset(old);
    }
    m_bExecuted = true;
    return code::kOk;
}

int CXmlModifyTreeCommand::UndoCmd(CXmlDomTreeCtrl& tree)
{
    if (!m_bExecuted)
        return code::kMissing;
    if (!GetLocation())
        return code::kNoAttributeName;
    int result = code::kOk;
    xmlNodePtr node = tree.FindNode(GetLocation(), result);
    if (!node)
        return result;
    if (node->type == XML_ATTRIBUTE_NODE) {
        qx::XmlText oldValue(W::GetContent(m_pOldNode.get()));
        if (!W::UpdateProp(W::GetParent(node), W::GetName(node), oldValue ? oldValue.get() : ""))
            return code::kCommandIncomplete;
    } else {
        // A copy goes back into the tree, so the command keeps its old node; the element taken out
        // is freed below.
        qx::OwnedNode copy = qx::DetachedCopy(m_pOldNode.get());
        xmlNodePtr taken = W::ReplaceNode(node, copy.get());
        if (!taken)
            return code::kNoModifyText;
        copy.release();
        W::FreeNode(taken);
    }
    m_bExecuted = false;
    return code::kOk;
}
