// Life of the tree, location evaluation, locks and sending.
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ControllerSkeleton.h"
#include "app/datatree/ObjectNodeBuilder.h"
#include "app/datatree/StoredTreeMerge.h"

#include "app/datatree/CXmlConnectionList.h"
#include "app/datatree/CXmlTreeCommand.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/internal/CopyTreeCommand.h"

using W = CXmlLibWrapper;
namespace code = qx::treecode;

namespace {

// Root with Databases, Lasers and TestNode in a new document; what was made stays when a part
// cannot be made.
int BuildSkeleton(xmlDocPtr& document)
{
    // Stored through the reference before anything else can fail, so the caller's member already
    // holds a partial document and FreeDocument can release it.
    document = W::NewDoc("1.0");
    if (!document)
        return code::kCannotCreate;
    xmlNodePtr root = W::NewNode("Root");
    if (!root)
        return code::kCannotCreate;
    W::SetRootElement(document, root);
    for (const char* name : {"Databases", "Lasers", "TestNode"}) {
        if (!W::NewChild(root, name))
            return code::kCannotCreate;
    }
    return code::kOk;
}

}  // namespace

CXmlDomTreeCtrl::CXmlDomTreeCtrl(CXmlConnectionList* connectionList)
    : m_pDBMutex(std::make_unique<CXmlDBQXMutex>())
    , m_pConnectionList(connectionList)
    , m_pTreeLock(std::make_unique<CDeadLockFreeMutex>())
    , m_pSkeleton(std::make_unique<CControllerSkeleton>(*this))
    , m_pObjectNodes(std::make_unique<CObjectNodeBuilder>(*this))
    , m_pStoredTree(std::make_unique<CStoredTreeMerge>(*this))
{
    m_pTreeLock->SetName("TreeCtrl");
}

CXmlDomTreeCtrl::~CXmlDomTreeCtrl() { FreeDocument(); }

xmlDocPtr CXmlDomTreeCtrl::GetDocument() const
{
    // A tree may start without a complete skeleton; its users see the missing parts.
    std::call_once(m_firstDocument, [this] { BuildSkeleton(m_pDocument); });
    return m_pDocument;
}

void CXmlDomTreeCtrl::FreeDocument()
{
    // A first document not made yet is never made.
    std::call_once(m_firstDocument, [] {});
    // With the flag spent, GetDocument answers null from here until CreateDocument makes a new
    // document. The IOStatus pointer is cleared too, because it points into the tree just freed.
    W::FreeDoc(m_pDocument);
    m_pDocument = nullptr;
    m_pIOStatusNode = nullptr;
}

int CXmlDomTreeCtrl::CreateDocument()
{
    // Freeing first also spends the once flag. Otherwise a later GetDocument would build its first
    // skeleton over this document and lose it.
    FreeDocument();
    return BuildSkeleton(m_pDocument);
}

xmlNodePtr CXmlDomTreeCtrl::FindNode(const char* location, int& code, xmlNodePtr contextNode) const
{
    // Reset first, so that a code left from an earlier search cannot pass for the result of this
    // one.
    code = code::kOk;
    return W::SelectNode(GetDocument(), location, code, contextNode);
}

xmlNodePtr CXmlDomTreeCtrl::FindNodeAt(const char* location) const
{
    int ignored = 0;
    return FindNode(location, ignored);
}

qx::XPathResult CXmlDomTreeCtrl::EvalNodeSet(const char* location, int& code) const
{
    return EvalNodeSetIn(GetDocument(), location, code);
}

qx::XPathResult CXmlDomTreeCtrl::EvalExpression(const char* location, int& code) const
{
    return qx::XPathResult(W::EvalXPath(GetDocument(), location, code));
}

// Callers get either a set with at least one node or null with a code, so they need not test for
// an empty set. The kind is checked before the count, as a number, text or boolean has no nodes to
// count.
qx::XPathResult CXmlDomTreeCtrl::EvalNodeSetIn(xmlDocPtr document, const char* location, int& code)
{
    qx::XPathResult result(W::EvalXPath(document, location, code, nullptr, true));
    if (!result)
        return nullptr;
    if (qx::GetXPathKind(result.get()) != qx::XPathKind::NodeSet) {
        code = code::kNotFound;
        return nullptr;
    }
    if (qx::GetNodeCount(result.get()) == 0) {
        code = code::kNoNodeTable;
        return nullptr;
    }
    return result;
}

xmlNodePtr CXmlDomTreeCtrl::SelectNodeIn(xmlDocPtr document, const char* location, int& code,
                                         xmlNodePtr contextNode)
{
    return W::SelectNode(document, location, code, contextNode);
}

void CXmlDomTreeCtrl::Lock() { m_pTreeLock->Lock(); }

void CXmlDomTreeCtrl::Unlock() { m_pTreeLock->Unlock(); }

int CXmlDomTreeCtrl::SendCommand(const char* text)
{
    if (!m_pConnectionList)
        return code::kNoConnectionList;
    return m_pConnectionList->Send(text);
}

int CXmlDomTreeCtrl::ExecuteTreeCommand(CXmlTreeCommand* command)
{
    if (!command)
        return code::kMissing;
    const int result = command->ExecuteCmd(*this);
    // A failed command leaves the history alone: the command kept before it can still be undone.
    if (result != code::kOk)
        return result;
    // Copied after the run, because undo needs what the run recorded; a delete, for example, has
    // by then its removed node, index and parent location. The caller keeps its own command. When
    // no copy can be made the answer is kUnknownCommand, although the tree has already changed and
    // the older history is gone.
    m_pLastCommand = qx::CopyTreeCommand(*command);
    return m_pLastCommand ? code::kOk : code::kUnknownCommand;
}

int CXmlDomTreeCtrl::UndoTreeCommand()
{
    if (!m_pLastCommand)
        return code::kOk;
    // Moved out before it runs, so the command is forgotten even when its undo fails, and a second
    // call finds nothing and answers kOk.
    std::unique_ptr<CXmlTreeCommand> command = std::move(m_pLastCommand);
    return command->UndoCmd(*this);
}

const char* CXmlDomTreeCtrl::GetLastCommandLocation() const
{
    // The location is the one the command holds after its run: once Lasers is deleted, it names
    // the parent Root. Use it before the next execute or undo, which replaces or drops the
    // command.
    return m_pLastCommand ? m_pLastCommand->GetLocation() : nullptr;
}
