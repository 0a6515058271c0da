/*
 * Inserts a copy of an element into the tree, as last child of the target or before it, and
 * removes it again on undo. Both commands pass their place to ExecuteAt, which inserts, works out
 * a path for the new node and stores it as the command's location. From then on the location names
 * the new node and no longer the target, and undo relies on that.
 */
#include "app/datatree/CXmlInsertTreeCommand.h"

#include <charconv>
#include <cstdio>
#include <string>

#include <libxml/tree.h>

#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/internal/CopyTreeCommand.h"
#include "app/datatree/internal/MessageText.h"

using W = CXmlLibWrapper;
namespace code = qx::treecode;

namespace {

using Place = qx::NodeInsertCommand::Place;

// Puts a copy of the node at its place and computes the new node's location, with
// "[n]" when that location also selects other nodes. On failure the tree is left
// as it was. Only elements are inserted: the location of any other node would name
// its parent, and undo would then remove the parent.
int InsertAndLocate(CXmlDomTreeCtrl& tree, Place place, const char* location, xmlNodePtr node, const char* errorFormat,
                    std::string& newLocation)
{
    if (!location || !node || node->type != XML_ELEMENT_NODE)
        return code::kCommandIncomplete;
    int result = code::kOk;
    xmlNodePtr target = tree.FindNode(location, result);
    if (!target)
        return result;
    // The tree gets a copy of its own; the command keeps its node.
    qx::OwnedNode copy = qx::DetachedCopy(node);
    xmlNodePtr added = place == Place::LastChild ? W::AddChild(target, copy.get())
                                                 : W::AddPrevSibling(target, copy.get());
    // On failure copy still owns the node and frees it on return; after success the tree owns it,
    // hence the release.
    if (!added)
        return code::kCannotCreate;
    copy.release();

    auto path = W::GetNodePath(added, false);
    qx::XPathResult selected = tree.EvalNodeSet(path ? path.get() : nullptr, result);
    if (!selected || qx::GetNodeCount(selected.get()) == 0) {
        // The message names the failing step ("1" or "2"), not the location.
        std::fputs((qx::FormatMessage(errorFormat, selected ? "2" : "1") + "\r\n").c_str(), stdout);
        W::FreeNode(added);
        return selected ? code::kFixedNodeMissing : result;
    }
    newLocation = path.get();
    const int count = qx::GetNodeCount(selected.get());
    // The path may fit siblings too. If /A/B selects two nodes and the new one is second, i is 1
    // and the location becomes /A/B[2], as XPath counts from 1.
    if (count > 1) {
        for (int i = 0; i < count; ++i) {
            if (qx::GetNodeAt(selected.get(), i) != added)
                continue;
            char digits[16];
            auto end = std::to_chars(digits, digits + sizeof digits, i + 1).ptr;
            newLocation += "[" + std::string(digits, end) + "]";
            break;
        }
    }
    return code::kOk;
}

// Looks the node up by its stored location, so inserts have to be undone in reverse order: a later
// insert before /A/B[2] would make that path name another node.
int RemoveInserted(CXmlDomTreeCtrl& tree, const char* location, bool executed)
{
    if (!executed)
        return code::kMissing;
    if (!location)
        return code::kCommandIncomplete;
    int result = code::kOk;
    xmlNodePtr node = tree.FindNode(location, result);
    if (!node)
        return result;
    W::FreeNode(node);
    return code::kOk;
}

}  // namespace

namespace qx {

NodeInsertCommand::NodeInsertCommand(const char* location, xmlNodePtr node)
    : CXmlTreeCommand(location)
    , m_pNode(qx::DetachedCopy(node))
{
}

NodeInsertCommand::NodeInsertCommand(const NodeInsertCommand& other)
    : CXmlTreeCommand(other)
    , m_pNode(qx::DetachedCopy(other.m_pNode.get()))
{
}

NodeInsertCommand::~NodeInsertCommand() = default;

int NodeInsertCommand::ExecuteAt(CXmlDomTreeCtrl& tree, Place place, const char* errorFormat)
{
    std::string location;
    const int result = InsertAndLocate(tree, place, GetLocation(), m_pNode.get(), errorFormat, location);
    // A failed insert leaves both the location and the executed flag as they were.
    if (result != code::kOk)
        return result;
    if (!location.empty())
        SetLocation(location.c_str());
    m_bExecuted = true;
    return code::kOk;
}

int NodeInsertCommand::UndoCmd(CXmlDomTreeCtrl& tree)
{
    const int result = RemoveInserted(tree, GetLocation(), m_bExecuted);
    // Cleared only after the removal, so a failed undo can be repeated, while a second undo after
    // success gives kMissing.
    if (result == code::kOk)
        m_bExecuted = false;
    return result;
}

}  // namespace qx

int CXmlInsertTreeCommand::ExecuteCmd(CXmlDomTreeCtrl& tree)
{
    return ExecuteAt(tree, Place::LastChild, "*** Error at CXmlInsertTreeCommand::ExecuteCmd() Loc[%s]");
}

int CXmlInsertBeforeTreeCommand::ExecuteCmd(CXmlDomTreeCtrl& tree)
{
    return ExecuteAt(tree, Place::Before, "*** Error at CXmlInsertBeforeTreeCommand::ExecuteCmd() Loc[%s]");
}
