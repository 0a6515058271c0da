#include "app/remoteexec/XmlCommandRunner.h"

#include <libxml/tree.h>

#include <cstring>
#include <memory>

#include "app/datatree/CXmlDeleteTreeCommand.h"
#include "app/datatree/CXmlDomTreeHolder.h"
#include "app/datatree/CXmlInsertTreeCommand.h"
#include "app/datatree/CXmlModifyTreeCommand.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/remoteexec/CXmlCommandRemoteProcessor.h"
#include "app/remoteexec/IProcessorDatabase.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CXmlLibWrapper.h"

using W = CXmlLibWrapper;

namespace {
namespace runner {

struct DocFree {
    void operator()(xmlDoc* doc) const { W::FreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

struct TextFree {
    void operator()(char* text) const { W::Free(text); }
};
using Text = std::unique_ptr<char, TextFree>;

// The tree lock for the whole document: the processor's handlers and the tree commands read
// and change the tree between them.
class TreeLock {
public:
    explicit TreeLock(CXmlDomTreeCtrl& tree) : m_tree(tree) { m_tree.Lock(); }
    ~TreeLock() { m_tree.Unlock(); }
    TreeLock(const TreeLock&) = delete;
    TreeLock& operator=(const TreeLock&) = delete;

private:
    CXmlDomTreeCtrl& m_tree;
};

// The first element child.
xmlNodePtr FirstElement(xmlNodePtr node)
{
    for (xmlNodePtr child = node ? W::GetChildren(node) : nullptr; child; child = W::GetNext(child))
        if (child->type == XML_ELEMENT_NODE)
            return child;
    return nullptr;
}

std::string Attribute(xmlNodePtr node, const char* name)
{
    const Text value(W::GetProp(node, name));
    return value ? std::string(value.get()) : std::string();
}

// A value in a location predicate; empty when it cannot be quoted.
std::string Quoted(const std::string& value)
{
    if (value.find('"') == std::string::npos)
        return "\"" + value + "\"";
    if (value.find('\'') == std::string::npos)
        return "'" + value + "'";
    return {};
}

// The location of the child of `parent` a deletion names: by its "ID", else by its "Name",
// else the first child of that name.
std::string DeletedLocation(const std::string& parent, xmlNodePtr element)
{
    const std::string name = W::GetName(element) ? W::GetName(element) : "";
    for (const char* key : {"ID", "Name"}) {
        const std::string value = Attribute(element, key);
        if (value.empty())
            continue;
        const std::string quoted = Quoted(value);
        if (quoted.empty())
            return {};
        return parent + "/" + name + "[attribute::" + key + "=" + quoted + "]";
    }
    return parent + "/" + name;
}

// The tree change of one command; null for an action the tree does not know.
std::unique_ptr<CXmlTreeCommand> TreeChange(const std::string& action, const std::string& location,
                                            xmlNodePtr element)
{
    if (action == "modify")
        return std::make_unique<CXmlModifyTreeCommand>(location.c_str(), element);
    if (action == "appendchild")
        return std::make_unique<CXmlInsertTreeCommand>(location.c_str(), element);
    if (action == "delete") {
        const std::string deleted = DeletedLocation(location, element);
        return deleted.empty() ? nullptr : std::make_unique<CXmlDeleteTreeCommand>(deleted.c_str());
    }
    return nullptr;
}

}  // namespace runner
}  // namespace

XmlCommandRunner::XmlCommandRunner(CDatabaseClient& client, CQuorvantixCommands& executor,
                                   CXmlDomTreeHolder& dataTrees, qx::IProcessorDatabase* database)
    : m_Client(client), m_Executor(executor), m_DataTrees(dataTrees), m_pDatabase(database)
{
}

int XmlCommandRunner::Run(std::string& document)
{
    W::InitLibrary();
    const runner::Doc request(W::ParseMemory(document.data(), document.size()));
    xmlNodePtr root = request ? W::GetRootElement(request.get()) : nullptr;
    if (!root || std::strcmp(W::GetName(root), "Commands") != 0)
        return kMalformed;

    qx::ClientProcessorDatabase clientDatabase(m_Client);
    qx::IProcessorDatabase& database = m_pDatabase ? *m_pDatabase : clientDatabase;
    CPerDatabase* objects = database.GetDatabase();
    if (!objects)
        return kNoDatabase;
    CXmlDomTreeCtrl* tree = m_DataTrees.GetTree();
    if (!tree)
        return kNoDatabase;
    runner::TreeLock lock(*tree);
    // The tree is built from the selected database as it is now: remote commands and the
    // user may have changed it since the last document. (What the tree cannot take from the
    // controller's files is left out; the database part is what the processor needs.)
    const std::string name = m_Client.GetDatabaseName();
    tree->BuildFromDatabase(objects, name.c_str(), database.IsOnline());
    if (!tree->FindNodeAt("/Root/Databases/Database"))
        return kNoDatabase;

    CXmlCommandRemoteProcessor processor(database, m_Executor, *tree);
    int first = 0;
    for (xmlNodePtr command = W::GetChildren(root); command; command = W::GetNext(command)) {
        if (command->type != XML_ELEMENT_NODE || std::strcmp(W::GetName(command), "Command") != 0)
            continue;
        const std::string action = runner::Attribute(command, "Action");
        const std::string location = runner::Attribute(command, "Location");
        xmlNodePtr element = runner::FirstElement(command);
        int result = 0;
        std::unique_ptr<CXmlTreeCommand> change;
        if (action.empty() || location.empty())
            result = kMissingName;
        else if (!element || !(change = runner::TreeChange(action, location, element)))
            result = kMalformed;
        else if (const int applied = change->ExecuteCmd(*tree); applied != 0)
            result = applied;
        else if ((result = processor.ExecuteHandler(element, action.c_str(), location.c_str())) != 0)
            change->UndoCmd(*tree);
        W::UpdateProp(command, "Result", std::to_string(result).c_str());
        if (result != 0) {
            first = result;
            break;
        }
    }
    const runner::Text reply(W::DumpNode(root, 0, false));
    if (reply)
        document = reply.get();
    return first;
}
