// Change documents sent from the tree, and the error list.
#include <ctime>
#include <iostream>
#include <mutex>
#include <string_view>

#include "app/datatree/CXmlConnectionList.h"
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/CXmlResponseGenerator.h"
#include "app/datatree/CXmlTreeCommand.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/LaserPaths.h"
#include "core/persist/Guid.h"
#include "core/templatetext/Latin1ToUtf8.h"

using W = CXmlLibWrapper;
namespace code = qx::treecode;

namespace {

// Holds the notification lock for a scope.
class DBMutexGuard {
public:
    // The mutex must not be null and is not owned; it has to outlive the guard.
    explicit DBMutexGuard(CXmlDBMutex* mutex)
        : m_mutex(mutex)
    {
        m_mutex->Lock();
    }
    ~DBMutexGuard() { m_mutex->Unlock(); }
    DBMutexGuard(const DBMutexGuard&) = delete;
    DBMutexGuard& operator=(const DBMutexGuard&) = delete;

private:
    CXmlDBMutex* m_mutex;
};

std::string PathOf(xmlNodePtr node)
{
    auto path = W::GetNodePath(node, false);
    return path ? std::string(path.get()) : std::string();
}

}  // namespace

int CXmlDomTreeCtrl::SendNodeCommand(xmlNodePtr node, bool modify, const char* location)
{
    // An appended node is announced at its parent's location; the given one is not used.
    std::string computed;
    // Three cases: an appended node takes its parent's path, a modified node without a given
    // location takes its own, and a modified node with one leaves this string empty and unused.
    if (!modify)
        computed = PathOf(W::GetParent(node));
    else if (!location)
        computed = PathOf(node);
    const char* where = (modify && location) ? location : computed.c_str();
    qx::XmlText text = CXmlResponseGenerator(*this).MakeModifyCommand(node, modify, where);
    if (!text)
        return code::kCannotCreate;
    return SendCommand(text.get());
}

// The tree lock spans look-up, document building and sending, so no other holder of that lock can
// remove the node in between. A missing node, an absent connection list and a document that cannot
// be built all end without a report.
void CXmlDomTreeCtrl::SendModifyCommand(const char* location)
{
    std::lock_guard<CDeadLockFreeMutex> lock(*m_pTreeLock);
    int result = code::kOk;
    xmlNodePtr node = FindNode(location, result);
    if (!node || !m_pConnectionList)
        return;
    qx::XmlText text = CXmlResponseGenerator(*this).BuildCommandDocument("modify", location, node);
    if (text)
        m_pConnectionList->Send(text.get());
}

void CXmlDomTreeCtrl::NodeChanged(const char* location, const char* action)
{
    // Lock order: tree lock, then notification lock.
    std::lock_guard<CDeadLockFreeMutex> lock(*m_pTreeLock);
    int result = code::kOk;
    xmlNodePtr node = FindNode(location, result);
    if (!node || !action)
        return;
    const std::string_view verb = action;
    if (verb == "modify" || verb == "appendchild") {
        // For appendchild the location only serves the error message, because SendNodeCommand then
        // takes the parent's path.
        if (SendNodeCommand(node, verb == "modify", location) != code::kOk)
            std::cerr << "Failed to execute NodeChanged at " << location << std::endl;
    } else if (verb == "delete") {
        DBMutexGuard notification(m_pDBMutex.get());
        W::UnlinkNode(node);
        // The removed element travels without its descendants.
        qx::OwnedNode copy(W::CopyNode(node, 2));
        W::FreeNode(node);
        // The node is already freed, so the document is built from the copy and from the caller's
        // location, which still gives the old place.
        qx::XmlText text = CXmlResponseGenerator(*this).MakeDeleteCommand(copy.get(), location);
        if (text && m_pConnectionList)
            m_pConnectionList->Send(text.get());
    } else {
        std::cerr << "Invalid Action: Could not send changes for " << location << std::endl;
    }
}

int CXmlDomTreeCtrl::AddErrorMessage(bool acknowledged, const char* classText, const char* errorCode,
                                     const struct tm& time, const char* messageText, bool notify)
{
    int result = code::kOk;
    xmlNodePtr list = FindNode(qx::treepath::laser1::kOperationErrorMessages, result);
    if (!list)
        return result;
    xmlNodePtr entry = W::NewChild(list, "ErrorMessage");
    if (!entry)
        return code::kCannotCreate;
    const std::string id = NewGuidId();
    // An entry that gets no ID is taken out again, so it does not stay in the list half made.
    if (id.empty() || !W::NewProp(entry, "ID", id.c_str())) {
        W::FreeNode(entry);
        return code::kCannotCreate;
    }

    // The oldest entry goes once the list would exceed its size. A failed delete
    // send is reported, but only after the new entry is complete.
    int sendResult = code::kOk;
    // The index counts from 0: with a limit of 3, a fourth entry has index 3, and 3 + 1 > 3
    // removes the first child.
    if (W::GetSiblingIndex(entry) + 1 > kMaxErrorMessages) {
        xmlNodePtr oldest = W::GetChildren(list);
        // The path has to be read while the node is still linked, since it leads through the
        // ancestors.
        const std::string where = PathOf(oldest);
        W::UnlinkNode(oldest);
        qx::OwnedNode copy = qx::DetachedCopy(oldest);
        W::FreeNode(oldest);
        qx::XmlText text = CXmlResponseGenerator(*this).MakeDeleteCommand(copy.get(), where.c_str());
        sendResult = text ? SendCommand(text.get()) : code::kCannotCreate;
    }

    char dateTime[32] = "";
    std::strftime(dateTime, sizeof dateTime, "%Y-%m-%dT%H:%M:%S", &time);
    // libxml2 works with UTF-8, and only the message is converted here; class and error code go in
    // as passed. The buffer must live through the loop, because the table holds just its pointer.
    std::unique_ptr<char[]> message = Latin1ToUtf8(messageText);
    const char* const children[][2] = {
        {"Acknowledged", acknowledged ? "true" : "false"},
        {"Class", classText},
        {"ErrorCode", errorCode},
        {"DateTime", dateTime},
        {"MessageText", message.get()},
    };
    for (const auto& child : children) {
        if (!W::NewChild(entry, child[0], child[1]))
            return code::kCannotCreate;
    }
    // After a failed delete send the new entry stays in the tree, but its append document is not
    // sent.
    if (sendResult != code::kOk)
        return sendResult;

    if (notify) {
        qx::XmlText text = CXmlResponseGenerator(*this).BuildCommandDocument("appendchild", PathOf(list).c_str(), entry);
        if (!text)
            return code::kCannotCreate;
        return SendCommand(text.get());
    }
    return code::kOk;
}

// Removes and announces the entries one by one from the front. When a document cannot be made or
// sent it stops: that entry is already gone from the tree, the later ones stay. An empty list
// gives kOk.
int CXmlDomTreeCtrl::DeleteErrorMessages()
{
    std::lock_guard<CDeadLockFreeMutex> lock(*m_pTreeLock);
    int result = code::kOk;
    xmlNodePtr list = FindNode(qx::treepath::laser1::kOperationErrorMessages, result);
    if (!list)
        return result;
    xmlNodePtr child = W::GetChildren(list);
    while (child) {
        // The sibling has to be read before the child is unlinked and freed.
        xmlNodePtr next = W::GetNext(child);
        const std::string where = PathOf(child);
        W::UnlinkNode(child);
        qx::OwnedNode copy = qx::DetachedCopy(child);
        W::FreeNode(child);
        qx::XmlText text = CXmlResponseGenerator(*this).MakeDeleteCommand(copy.get(), where.c_str());
        result = text ? SendCommand(text.get()) : code::kCannotCreate;
        if (result != code::kOk)
            return result;
        child = next;
    }
    return code::kOk;
}

// DeleteErrorMessages takes the same lock again on this thread, so the mutex has to allow nested
// locking. Its result is dropped: a missing list or a failed send still gives kOk.
int CXmlDomTreeCtrl::ClearErrorMessages()
{
    std::lock_guard<CDeadLockFreeMutex> lock(*m_pTreeLock);
    DeleteErrorMessages();
    return code::kOk;
}
