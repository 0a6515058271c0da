#pragma once
#include <cstddef>
#include <memory>

// libxml2's own type names, declared here so that this header does not pull in
// libxml2. Code that reads node fields directly includes <libxml/tree.h> itself.
struct _xmlDoc;
struct _xmlNode;
struct _xmlAttr;
struct _xmlNs;
struct _xmlXPathObject;
typedef struct _xmlDoc xmlDoc;
typedef xmlDoc* xmlDocPtr;
typedef struct _xmlNode xmlNode;
typedef xmlNode* xmlNodePtr;
typedef struct _xmlAttr xmlAttr;
typedef xmlAttr* xmlAttrPtr;
typedef struct _xmlNs xmlNs;
typedef xmlNs* xmlNsPtr;
typedef struct _xmlXPathObject xmlXPathObject;
typedef xmlXPathObject* xmlXPathObjectPtr;

// Thin access to libxml2. Holds no state; every operation runs under one lock that
// exists for the whole life of the process, so trees may be used from any thread
// (a caller that shares one tree between threads still keeps its own tree lock).
// Every operation accepts null arguments and then answers null / false / -1.
// Texts are UTF-8. A returned `char*` text belongs to the caller and is released
// with Free; names returned by GetName belong to the node.
class CXmlLibWrapper {
public:
    // Result codes of EvalXPath and SelectNode.
    static constexpr int kXPathOk = 0;
    static constexpr int kXPathFailed = 45023;
    static constexpr int kNoNodeTable = 1207;

    CXmlLibWrapper() = default;
    virtual ~CXmlLibWrapper() = default;

    // Library and lock life. The lock and the library's start-up belong to the
    // process; these exist for the data-tree holder and do nothing harmful.
    static void InitLibrary();
    static void CleanupLibrary() {}
    static void CreateGlobalLock() {}
    static void DeleteGlobalLock() {}

    // Documents.
    static xmlDocPtr NewDoc(const char* version);
    // Parsing never reaches the network, loads no external DTD or entity and prints
    // nothing; a document whose entity references stand for more than a small bound is
    // refused (XmlEntityBound). ParseFile reads only a regular file of at most 64 MiB.
    // On failure *errorLine (when given) holds the line of the first error, else 0.
    static xmlDocPtr ParseFile(const char* path, int* errorLine = nullptr);
    static xmlDocPtr ParseMemory(const char* text, std::size_t size, int* errorLine = nullptr);
    static void FreeDoc(xmlDocPtr doc);
    // Returns the previous root element, now detached (the caller frees it), or null.
    static xmlNodePtr SetRootElement(xmlDocPtr doc, xmlNodePtr root);
    static xmlNodePtr GetRootElement(xmlDocPtr doc);
    static char* DumpDocument(xmlDocPtr doc, bool format);
    // One node without declaration, UTF-8, at the given indentation level.
    static char* DumpNode(xmlNodePtr node, int level, bool format);

    // Building and moving nodes. Operations that insert a node take it out of its
    // old place first and refuse (null) to put a node inside itself.
    static xmlNodePtr NewNode(const char* name);
    // Appends element `name`; `text` is stored literally (no entity parsing).
    static xmlNodePtr NewChild(xmlNodePtr parent, const char* name, const char* text = nullptr);
    static xmlNodePtr NewChild(xmlNodePtr parent, xmlNsPtr ns, const char* name, const char* text);
    // Appends as last child; a text node merges into a text node before it and the
    // node kept is returned.
    static xmlNodePtr AddChild(xmlNodePtr parent, xmlNodePtr node);
    static xmlNodePtr AddNextSibling(xmlNodePtr node, xmlNodePtr newNode);
    static xmlNodePtr AddPrevSibling(xmlNodePtr node, xmlNodePtr newNode);
    // 0: before the first child (appends to an empty parent); k >= 1: after the k-th
    // child of any kind; null when the parent has fewer than k children.
    static xmlNodePtr InsertAtIndex(xmlNodePtr parent, xmlNodePtr node, int index);
    // Puts newNode in old's place; returns old, detached, or null.
    static xmlNodePtr ReplaceNode(xmlNodePtr oldNode, xmlNodePtr newNode);
    static void UnlinkNode(xmlNodePtr node);
    // mode 1: attributes and all descendants; 2: the element with its attributes
    // and namespaces only.
    static xmlNodePtr CopyNode(xmlNodePtr node, int mode);
    // Frees the node and its subtree; a node still in a tree is taken out first.
    static void FreeNode(xmlNodePtr node);
    static void Free(char* text);

    // Content and attributes. Texts are stored literally.
    static void SetContent(xmlNodePtr node, const char* text);
    static char* GetContent(xmlNodePtr node);
    static char* GetProp(xmlNodePtr node, const char* name);
    static xmlAttrPtr HasProp(xmlNodePtr node, const char* name);
    // Always adds, even when an attribute of that name exists.
    static xmlAttrPtr NewProp(xmlNodePtr node, const char* name, const char* value);
    // Set the value, adding the attribute when missing.
    static xmlAttrPtr UpdateProp(xmlNodePtr node, const char* name, const char* value);
    static xmlAttrPtr SetPropValue(xmlNodePtr node, const char* name, const char* value);
    static bool TrySetProp(xmlNodePtr node, const char* name, const char* value);

    // Navigation. Names compare exactly (byte for byte).
    static xmlNodePtr FindChild(xmlNodePtr node, const char* name);
    static xmlNodePtr FindChildByProp(xmlNodePtr node, const char* attribute, const char* value);
    // Nearest ancestor of that name, never the node itself.
    static xmlNodePtr FindNamedNode(xmlNodePtr node, const char* name);
    static xmlNodePtr GetChildren(xmlNodePtr node);
    static xmlNodePtr GetNext(xmlNodePtr node);
    static xmlNodePtr GetPrev(xmlNodePtr node);
    static xmlNodePtr GetLastChild(xmlNodePtr node);
    static xmlNodePtr GetParent(xmlNodePtr node);
    static const char* GetName(xmlNodePtr node);
    // Siblings of every kind before the node; -1 for null.
    static int GetSiblingIndex(xmlNodePtr node);

    // XPath 1.0 on the document, from `context` when given. `code` is kXPathOk or
    // kXPathFailed (no context, evaluation error, or - with requireNodes - no node
    // selected). Free a result with FreeXPathObject.
    static xmlXPathObjectPtr EvalXPath(xmlDocPtr doc, const char* expression, int& code,
                                       xmlNodePtr context = nullptr, bool requireNodes = false);
    static void FreeXPathObject(xmlXPathObjectPtr result);
    // First selected node; null with the evaluation's code, or with kNoNodeTable.
    static xmlNodePtr SelectNode(xmlDocPtr doc, const char* expression);
    static xmlNodePtr SelectNode(xmlDocPtr doc, const char* expression, int& code,
                                 xmlNodePtr context = nullptr);

    // "/Root/Databases/Database[attribute::ID="a1"]/@Name": "/" + name per element,
    // "/@" + name for an attribute; the ID predicate only when not `plain`.
    static std::unique_ptr<char[]> GetNodePath(xmlNodePtr node, bool plain);
    static std::unique_ptr<char[]> GetNodePath(xmlAttrPtr attribute, bool plain);
};

namespace qx {
// Owning holder of a text returned by CXmlLibWrapper.
struct XmlTextFree {
    void operator()(char* text) const { CXmlLibWrapper::Free(text); }
};
using XmlText = std::unique_ptr<char, XmlTextFree>;
}  // namespace qx
