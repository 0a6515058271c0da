/*
 * Gives the command processor lookups in the shared document tree and small helpers for walking
 * and reading libxml2 nodes. The lookups ask CXmlDomTreeHolder for the current tree on each call.
 * The walking helpers step over nodes that are not elements and take null as well as return it, so
 * calls can be chained and loops end on null. Names, attributes and contents are handed out as
 * std::string copies.
 */
#include "app/remote/executor/internal/ProcessorTree.h"

#include <libxml/tree.h>

#include "app/datatree/CXmlDomTreeHolder.h"

namespace qx::processor {

xmlNodePtr FindNode(const char* location, int& code)
{
    // Set first so that a null location or an absent tree already reports a failure.
    code = CXmlLibWrapper::kXPathFailed;
    if (!location)
        return nullptr;
    CXmlDomTreeCtrl* tree = CXmlDomTreeHolder::GetInstance()->GetTree();
    return tree ? tree->FindNode(location, code) : nullptr;
}

xmlNodePtr FindByAttribute(const char* prefix, const std::string& value, int& code)
{
    code = CXmlLibWrapper::kXPathFailed;
    CXmlDomTreeCtrl* tree = CXmlDomTreeHolder::GetInstance()->GetTree();
    return tree ? tree->FindNodeByAttribute(prefix, value.c_str(), code) : nullptr;
}

namespace {

xmlNodePtr SkipToElement(xmlNodePtr node)
{
    // libxml2 keeps text and comments as siblings of elements: in "<a> <b/></a>" the first child
    // of a may be the blank text, not b.
    while (node && node->type != XML_ELEMENT_NODE)
        node = node->next;
    return node;
}

}  // namespace

xmlNodePtr FirstElement(xmlNodePtr node) { return node ? SkipToElement(CXmlLibWrapper::GetChildren(node)) : nullptr; }

xmlNodePtr NextElement(xmlNodePtr node) { return node ? SkipToElement(CXmlLibWrapper::GetNext(node)) : nullptr; }

xmlNodePtr LastElement(xmlNodePtr node)
{
    xmlNodePtr last = node ? CXmlLibWrapper::GetLastChild(node) : nullptr;
    while (last && last->type != XML_ELEMENT_NODE)
        last = last->prev;
    return last;
}

xmlNodePtr ChildElement(xmlNodePtr node, int index)
{
    xmlNodePtr child = FirstElement(node);
    // Only elements are counted, from 0: index 2 takes two steps from the first one. An index past
    // the end gives null, and a negative one gives the first element.
    for (; child && index > 0; --index)
        child = NextElement(child);
    return child;
}

xmlNodePtr ParentElement(xmlNodePtr node)
{
    xmlNodePtr parent = node ? CXmlLibWrapper::GetParent(node) : nullptr;
    // The parent of the root element is the document node, which is not an element, so climbing
    // stops there.
    return parent && parent->type == XML_ELEMENT_NODE ? parent : nullptr;
}

bool NameIs(xmlNodePtr node, const char* name)
{
    const char* own = node ? CXmlLibWrapper::GetName(node) : nullptr;
    // The view makes this compare characters, not pointers; a null on either side is never a
    // match, even when both are null.
    return own && name && std::string_view(own) == name;
}

std::string NameOf(xmlNodePtr node)
{
    const char* own = node ? CXmlLibWrapper::GetName(node) : nullptr;
    return own ? own : "";
}

std::optional<std::string> Attribute(xmlNodePtr node, const char* name)
{
    if (!node || node->type != XML_ELEMENT_NODE)
        return std::nullopt;
    qx::XmlText value(CXmlLibWrapper::GetProp(node, name));
    // No value gives none, while an empty attribute gives an empty string, so callers can tell the
    // two apart.
    if (!value)
        return std::nullopt;
    return std::string(value.get());
}

std::optional<std::string> ContentOf(xmlNodePtr node)
{
    if (!node)
        return std::nullopt;
    qx::XmlText value(CXmlLibWrapper::GetContent(node));
    if (!value)
        return std::nullopt;
    return std::string(value.get());
}

// Here that difference is dropped: a null node and an empty one both give "".
std::string TextOf(xmlNodePtr node) { return ContentOf(node).value_or(std::string()); }

}  // namespace qx::processor
