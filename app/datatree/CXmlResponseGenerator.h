#pragma once
#include "core/persist/CXmlLibWrapper.h"

class CXmlDomTreeCtrl;

// Builds XML command documents: a "Commands" root holding "Command" elements with
// "Action" ("modify", "appendchild", "delete") and "Location", each carrying the
// element concerned. Texts come from libxml2's formatted UTF-8 dump. Made on the
// stack around each use; takes no lock beyond the XML library's own.
class CXmlResponseGenerator {
public:
    // The tree the documents speak of (not owned): a command without a node carries the
    // tree's node at its location.
    explicit CXmlResponseGenerator(const CXmlDomTreeCtrl& tree) : m_tree(tree) {}
    CXmlResponseGenerator(const CXmlResponseGenerator&) = delete;
    CXmlResponseGenerator& operator=(const CXmlResponseGenerator&) = delete;
    virtual ~CXmlResponseGenerator() = default;

    xmlDocPtr CreateCommandDocument();
    // 0, or 40004 after freeing the document.
    int AddCommandsRoot(xmlDocPtr document);
    // The new "Command" (attributes "Action" then "Location"); null after freeing the
    // document when anything cannot be made.
    xmlNodePtr AddCommand(xmlDocPtr document, const char* action, const char* location);
    // Appends a detached deep copy of the node; 40000 when either is missing.
    int AppendNodeCopy(xmlNodePtr command, xmlNodePtr node);
    // Appends a copy of the tree's node at the location (byLocation) or of the template
    // with that ID; the find code when there is none.
    int AppendTreeNodeCopy(xmlNodePtr command, const char* text, bool byLocation);
    void FreeCommandDocument(xmlDocPtr document);

    // One command; without a node the tree's node at the location is the
    // payload, and an attribute travels as an element named like it. Null on any
    // failure (nothing left behind).
    qx::XmlText BuildCommandDocument(const char* action, const char* location, xmlNodePtr node);
    qx::XmlText MakeModifyCommand(xmlNodePtr node, bool modify, const char* location);
    qx::XmlText MakeDeleteCommand(xmlNodePtr node, const char* location);
    // Adds to an existing command document what turns `node` into an element `name`
    // with text `text`: one "modify" for the same name, else "delete" and
    // "appendchild" under `parent`. False when a command cannot be added; the
    // document stays the caller's in every case.
    bool MakeDiffCommands(const char* name, xmlNodePtr node, xmlNodePtr parent, const char* text,
                          xmlDocPtr document);
    qx::XmlText MakeSystemStateResponse();
    qx::XmlText MakeActualTemplateResponse();
    // As AddCommand, but the document stays the caller's also on failure.
    xmlNodePtr AddCommandKeepingDocument(xmlDocPtr document, const char* action, const char* location);

private:
    const CXmlDomTreeCtrl& m_tree;
};
