// Navigation, XPath and node paths of CXmlLibWrapper.
#include <cstring>
#include <string>
#include <string_view>

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include "core/persist/CXmlLibWrapper.h"
#include "core/persist/internal/XmlLibText.h"
#include "core/persist/internal/XmlLibLock.h"

namespace {

using qx::xml::X;

// Namespace declarations share only the type field with other nodes; none of the
// link fields may be read from them.
bool IsLinked(xmlNodePtr node) { return node && node->type != XML_NAMESPACE_DECL; }

// The name is compared without its prefix, which libxml2 keeps apart in the node's namespace. The
// node may be of any kind, and libxml2 names text nodes "text".
bool NameIs(xmlNodePtr node, const char* name) { return xmlStrEqual(node->name, X(name)) != 0; }

void QuietXPathError(void*, xmlErrorPtr) {}

// An XPath 1.0 literal for `value`: double quotes, single quotes, or concat() when
// the value holds both kinds.
std::string XPathLiteral(std::string_view value)
{
    // XPath 1.0 has no escape inside a literal, so the quotes around it must be of a kind the
    // value lacks.
    if (value.find('"') == std::string_view::npos)
        return "\"" + std::string(value) + "\"";
    if (value.find('\'') == std::string_view::npos)
        return "'" + std::string(value) + "'";
    // Each double quote closes the running piece, adds itself in single quotes and opens the next
    // piece: a"b'c becomes concat("a",'"',"b'c"). At least one double quote is present here, so
    // concat() gets the two or more arguments it requires.
    std::string out = "concat(\"";
    for (char c : value) {
        if (c == '"')
            out += "\",'\"',\"";
        else
            out += c;
    }
    return out + "\")";
}

// "[attribute::ID=...]" for an element that has an ID attribute, else "".
std::string IdPredicate(xmlNodePtr element)
{
    for (xmlAttrPtr attr = element->properties; attr; attr = attr->next) {
        if (!xmlStrEqual(attr->name, X("ID")))
            continue;
        // An attribute's value is a list of child nodes; the last argument asks for entity
        // references to be replaced by their text. The result is an allocated string, or null for
        // an attribute without content, which then counts as an empty ID.
        xmlChar* value = xmlNodeListGetString(element->doc, attr->children, 1);
        std::string literal = XPathLiteral(value ? reinterpret_cast<const char*>(value) : "");
        xmlFree(value);
        return "[attribute::ID=" + literal + "]";
    }
    return {};
}

}  // namespace

xmlNodePtr CXmlLibWrapper::FindChild(xmlNodePtr node, const char* name)
{
    if (!IsLinked(node) || !name)
        return nullptr;
    qx::XmlLibLock lock;
    // Direct children only; the first match in document order wins.
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (NameIs(child, name))
            return child;
    }
    return nullptr;
}

xmlNodePtr CXmlLibWrapper::FindChildByProp(xmlNodePtr node, const char* attribute, const char* value)
{
    if (!IsLinked(node) || !attribute || !value)
        return nullptr;
    qx::XmlLibLock lock;
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // xmlGetProp returns a copy, so it is released on each pass, before the match decides
        // whether to leave the loop.
        xmlChar* found = xmlGetProp(child, X(attribute));
        const bool match = found && xmlStrEqual(found, X(value));
        xmlFree(found);
        if (match)
            return child;
    }
    return nullptr;
}

xmlNodePtr CXmlLibWrapper::FindNamedNode(xmlNodePtr node, const char* name)
{
    if (!IsLinked(node) || !name)
        return nullptr;
    qx::XmlLibLock lock;
    for (xmlNodePtr cur = node->parent; cur; cur = cur->parent) {
        if (NameIs(cur, name))
            return cur;
    }
    return nullptr;
}

// As in the other link getters below, the lock covers just the read of the field. The returned
// pointer is used after the lock is gone, so a tree shared between threads needs the caller's own
// lock around the whole walk.
xmlNodePtr CXmlLibWrapper::GetChildren(xmlNodePtr node)
{
    if (!IsLinked(node))
        return nullptr;
    qx::XmlLibLock lock;
    return node->children;
}

xmlNodePtr CXmlLibWrapper::GetNext(xmlNodePtr node)
{
    if (!IsLinked(node))
        return nullptr;
    qx::XmlLibLock lock;
    return node->next;
}

xmlNodePtr CXmlLibWrapper::GetPrev(xmlNodePtr node)
{
    if (!IsLinked(node))
        return nullptr;
    qx::XmlLibLock lock;
    return node->prev;
}

xmlNodePtr CXmlLibWrapper::GetLastChild(xmlNodePtr node)
{
    if (!IsLinked(node))
        return nullptr;
    qx::XmlLibLock lock;
    return node->last;
}

xmlNodePtr CXmlLibWrapper::GetParent(xmlNodePtr node)
{
    if (!IsLinked(node))
        return nullptr;
    qx::XmlLibLock lock;
    return node->parent;
}

const char* CXmlLibWrapper::GetName(xmlNodePtr node)
{
    if (!IsLinked(node))
        return nullptr;
    qx::XmlLibLock lock;
    return reinterpret_cast<const char*>(node->name);
}

int CXmlLibWrapper::GetSiblingIndex(xmlNodePtr node)
{
    if (!IsLinked(node))
        return -1;
    qx::XmlLibLock lock;
    int index = 0;
    // Text and comment nodes count too, line breaks between elements included: in <a/>text<b/> the
    // index of b is 2.
    for (xmlNodePtr cur = node->prev; cur; cur = cur->prev)
        ++index;
    return index;
}

xmlXPathObjectPtr CXmlLibWrapper::EvalXPath(xmlDocPtr doc, const char* expression, int& code,
                                            xmlNodePtr context, bool requireNodes)
{
    // Set first, so that every early return below reports failure; only a result that is handed
    // out changes it.
    code = kXPathFailed;
    if (!doc || !expression || (context && !IsLinked(context)))
        return nullptr;
    qx::XmlLibLock lock;
    xmlXPathContextPtr ctxt = xmlXPathNewContext(doc);
    if (!ctxt)
        return nullptr;
    // A bad expression is reported through the code only.
    ctxt->error = QuietXPathError;
    if (context)
        ctxt->node = context;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(X(expression), ctxt);
    xmlXPathFreeContext(ctxt);
    if (!result)
        return nullptr;
    // A number, string or boolean result has no node set and is refused here as well, so
    // count(//a) fails when nodes are required.
    if (requireNodes && xmlXPathNodeSetIsEmpty(result->nodesetval)) {
        xmlXPathFreeObject(result);
        return nullptr;
    }
    code = kXPathOk;
    return result;
}

void CXmlLibWrapper::FreeXPathObject(xmlXPathObjectPtr result)
{
    if (!result)
        return;
    qx::XmlLibLock lock;
    xmlXPathFreeObject(result);
}

xmlNodePtr CXmlLibWrapper::SelectNode(xmlDocPtr doc, const char* expression)
{
    int code = kXPathOk;
    return SelectNode(doc, expression, code);
}

xmlNodePtr CXmlLibWrapper::SelectNode(xmlDocPtr doc, const char* expression, int& code, xmlNodePtr context)
{
    // Nodes are required, so an empty selection ends here with kXPathFailed and not with
    // kNoNodeTable.
    xmlXPathObjectPtr result = EvalXPath(doc, expression, code, context, true);
    if (!result)
        return nullptr;
    qx::XmlLibLock lock;
    xmlNodePtr node = nullptr;
    if (!result->nodesetval || !result->nodesetval->nodeTab) {
        code = kNoNodeTable;
    } else {
        node = result->nodesetval->nodeTab[0];
        // A selected namespace node is a copy that dies with the result.
        if (!IsLinked(node)) {
            node = nullptr;
            code = kXPathFailed;
        }
    }
    // This releases the set, not the tree nodes it points to, so the node returned stays valid as
    // long as its tree does.
    xmlXPathFreeObject(result);
    return node;
}

std::unique_ptr<char[]> CXmlLibWrapper::GetNodePath(xmlNodePtr node, bool plain)
{
    if (!IsLinked(node))
        return nullptr;
    qx::XmlLibLock lock;
    std::string path;
    // Climbs from the node to the top, putting each step in front of the path. Kinds without a
    // step of their own add nothing: a text inside /Root/Item gets the path of Item. In a detached
    // subtree the path starts at its topmost node.
    for (xmlNodePtr cur = node; cur; cur = cur->parent) {
        std::string step;
        if (cur->type == XML_ELEMENT_NODE) {
            step = "/" + std::string(reinterpret_cast<const char*>(cur->name));
            if (!plain)
                step += IdPredicate(cur);
        } else if (cur->type == XML_ATTRIBUTE_NODE) {
            step = "/@" + std::string(reinterpret_cast<const char*>(cur->name));
        } else if (cur->type == XML_DOCUMENT_NODE || cur->type == XML_HTML_DOCUMENT_NODE) {
            break;
        }
        path.insert(0, step);
    }
    // The extra byte takes the closing zero of c_str(). A document node yields an empty path, not
    // null.
    auto out = std::make_unique<char[]>(path.size() + 1);
    std::memcpy(out.get(), path.c_str(), path.size() + 1);
    return out;
}

std::unique_ptr<char[]> CXmlLibWrapper::GetNodePath(xmlAttrPtr attribute, bool plain)
{
    // The cast works because libxml2 lays out attributes and nodes with the same leading fields,
    // name and parent among them; the walk therefore continues from the attribute to its element.
    return GetNodePath(reinterpret_cast<xmlNodePtr>(attribute), plain);
}
