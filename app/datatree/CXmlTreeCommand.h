#pragma once
#include <memory>

#include "core/persist/CXmlLibWrapper.h"

class CXmlDomTreeCtrl;

// One undoable edit of a tree at a location: execute on a tree, then undo once on the
// same tree. Commands take no lock: callers that share the tree hold its tree lock.
class CXmlTreeCommand {
public:
    // Copies the location (null: a command without one).
    explicit CXmlTreeCommand(const char* location);
    // The location and the executed flag; the one explicit copy.
    explicit CXmlTreeCommand(const CXmlTreeCommand& other);
    CXmlTreeCommand& operator=(const CXmlTreeCommand&) = delete;
    virtual ~CXmlTreeCommand();

    virtual int ExecuteCmd(CXmlDomTreeCtrl& tree) = 0;
    virtual int UndoCmd(CXmlDomTreeCtrl& tree) = 0;

    // Null when the command has none. Some commands move it when they execute.
    const char* GetLocation() const { return m_pLocation.get(); }
    bool IsExecuted() const { return m_bExecuted; }

protected:
    void SetLocation(const char* location);

    std::unique_ptr<char[]> m_pLocation;
    bool m_bExecuted = false;
};

namespace qx {
// Frees a node (and its subtree) the command owns.
struct OwnedNodeFree {
    void operator()(xmlNodePtr node) const { CXmlLibWrapper::FreeNode(node); }
};
using OwnedNode = std::unique_ptr<xmlNode, OwnedNodeFree>;
// A detached deep copy (attributes and descendants); null for null.
OwnedNode DetachedCopy(xmlNodePtr node);
}  // namespace qx
