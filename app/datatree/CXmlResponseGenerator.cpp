/*
 * Turns tree nodes into command documents and dumps them as text. A document is created, given its
 * root, given a command with a payload, dumped and freed, in that order; BuildCommandDocument runs
 * the whole chain and the "Make" methods with a text result go through it. MakeDiffCommands
 * instead adds to a document of its caller and edits the nodes as it goes. The steps differ in who
 * frees the document on failure, so check that before combining them.
 */
#include "app/datatree/CXmlResponseGenerator.h"

#include <iostream>
#include <string>

#include <libxml/tree.h>

#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/CXmlTreeCommand.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/DatabasePaths.h"
#include "app/datatree/LaserPaths.h"
#include "app/datatree/internal/CopyTreeCommand.h"

using W = CXmlLibWrapper;
namespace code = qx::treecode;

xmlDocPtr CXmlResponseGenerator::CreateCommandDocument() { return W::NewDoc("1.0"); }

int CXmlResponseGenerator::AddCommandsRoot(xmlDocPtr document)
{
    xmlNodePtr root = W::NewNode("Commands");
    if (!root || !document) {
        W::FreeNode(root);
        W::FreeDoc(document);
        return code::kCannotCreate;
    }
    W::SetRootElement(document, root);
    return code::kOk;
}

xmlNodePtr CXmlResponseGenerator::AddCommandKeepingDocument(xmlDocPtr document, const char* action,
                                                            const char* location)
{
    xmlNodePtr root = W::GetRootElement(document);
    if (!root || !action || !location)
        return nullptr;
    xmlNodePtr command = W::NewChild(root, "Command");
    if (!command)
        return nullptr;
    // A command that lacks one of its attributes is taken back, since the caller goes on using
    // this document and may dump it later.
    if (!W::NewProp(command, "Action", action) || !W::NewProp(command, "Location", location)) {
        W::FreeNode(command);
        return nullptr;
    }
    return command;
}

xmlNodePtr CXmlResponseGenerator::AddCommand(xmlDocPtr document, const char* action, const char* location)
{
    xmlNodePtr command = AddCommandKeepingDocument(document, action, location);
    if (!command)
        W::FreeDoc(document);
    return command;
}

int CXmlResponseGenerator::AppendNodeCopy(xmlNodePtr command, xmlNodePtr node)
{
    if (!command || !node)
        return code::kMissing;
    qx::OwnedNode copy = qx::DetachedCopy(node);
    if (!copy || !W::AddChild(command, copy.get()))
        return code::kCannotCreate;
    // The command's tree owns the copy once it is linked in. Without the release, the smart
    // pointer would free a node that the document frees again.
    copy.release();
    return code::kOk;
}

int CXmlResponseGenerator::AppendTreeNodeCopy(xmlNodePtr command, const char* text, bool byLocation)
{
    int result = code::kOk;
    xmlNodePtr node = byLocation ? m_tree.FindNode(text, result)
                                 : m_tree.FindNodeByAttribute(qx::treepath::db::kTemplateIdPrefix, text, result);
    if (!node)
        return result;
    return AppendNodeCopy(command, node);
}

void CXmlResponseGenerator::FreeCommandDocument(xmlDocPtr document) { W::FreeDoc(document); }

qx::XmlText CXmlResponseGenerator::BuildCommandDocument(const char* action, const char* location, xmlNodePtr node)
{
    if (!action || !location)
        return nullptr;
    xmlDocPtr document = CreateCommandDocument();
    // AddCommandsRoot, and AddCommand below, have already freed the document when they fail, so
    // these early returns must not free it. From the payload step on, failures only set the result
    // and run down to the one FreeCommandDocument call.
    if (!document || AddCommandsRoot(document) != code::kOk)
        return nullptr;
    xmlNodePtr command = AddCommand(document, action, location);
    if (!command)
        return nullptr;
    int result = code::kOk;
    // An attribute cannot stand as a child element, so its value becomes the text of a new one:
    // Move="Busy" travels as an element Move with the text Busy. A value that cannot be read is
    // sent as empty text.
    if (node && node->type == XML_ATTRIBUTE_NODE) {
        qx::XmlText value(W::GetContent(node));
        if (!W::NewChild(command, W::GetName(node), value ? value.get() : ""))
            result = code::kCannotCreate;
    } else if (node) {
        result = AppendNodeCopy(command, node);
    } else {
        // With no node given, the location does double duty: it is written into the command and
        // also selects the payload in the tree. If it selects nothing, the result stays null.
        result = AppendTreeNodeCopy(command, location, true);
    }
    qx::XmlText text;
    if (result == code::kOk)
        text.reset(W::DumpDocument(document, true));
    FreeCommandDocument(document);
    return text;
}

qx::XmlText CXmlResponseGenerator::MakeModifyCommand(xmlNodePtr node, bool modify, const char* location)
{
    return BuildCommandDocument(modify ? "modify" : "appendchild", location, node);
}

qx::XmlText CXmlResponseGenerator::MakeDeleteCommand(xmlNodePtr node, const char* location)
{
    return BuildCommandDocument("delete", location, node);
}

// Edits the live node as well as describing the edit. When the names differ the node is freed on
// the way, so the caller must not use its pointer after that path.
bool CXmlResponseGenerator::MakeDiffCommands(const char* name, xmlNodePtr node, xmlNodePtr parent,
                                             const char* text, xmlDocPtr document)
{
    if (!name || !node)
        return false;
    auto location = W::GetNodePath(node, false);
    const char* oldName = W::GetName(node);
    if (oldName && std::string(oldName) == name) {
        // The new text goes in before the copy is taken, so the command carries the new value. For
        // a node Speed with text 1 and a new text 2, the one "modify" holds Speed with 2.
        W::SetContent(node, text);
        xmlNodePtr command = AddCommandKeepingDocument(document, "modify", location.get());
        return command && AppendNodeCopy(command, node) == code::kOk;
    }
    // The location and the copy must both be taken while the old node still exists; the next step
    // frees it.
    xmlNodePtr command = AddCommandKeepingDocument(document, "delete", location.get());
    if (!command || AppendNodeCopy(command, node) != code::kOk)
        return false;
    W::FreeNode(node);
    xmlNodePtr child = W::NewChild(parent, name, text);
    if (!child)
        return false;
    auto parentLocation = W::GetNodePath(parent, false);
    command = AddCommandKeepingDocument(document, "appendchild", parentLocation.get());
    return command && AppendNodeCopy(command, child) == code::kOk;
}

namespace {

// Hands the text through unchanged. A null is reported on standard output and still returned, so
// callers have to test for it.
qx::XmlText ResponseOrMessage(qx::XmlText text)
{
    if (!text)
        std::cout << "Can't generate asyncronise response: Please implement something" << std::endl;
    return text;
}

}  // namespace

qx::XmlText CXmlResponseGenerator::MakeSystemStateResponse()
{
    // The null node makes the builder copy the tree's own element. The search path itself becomes
    // the command's "Location", not the full path of the element found.
    return ResponseOrMessage(BuildCommandDocument("modify", "//SystemState", nullptr));
}

qx::XmlText CXmlResponseGenerator::MakeActualTemplateResponse()
{
    return ResponseOrMessage(BuildCommandDocument("modify", qx::treepath::laser::kOperationActualTemplate, nullptr));
}
