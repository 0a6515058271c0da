/*
 * Gives the processor's handlers their tree look-ups and their steps over elements, names and
 * text. FindNode first compares the location with a result stored per thread by
 * ScopedLocationResult, and evaluates the tree only when that does not match. The readers take a
 * null node and answer with null, false, an empty string or no value, so calls can be chained
 * without a check between them.
 */
#include "app/remoteexec/internal/ProcessorTree.h"

#include <libxml/tree.h>

#include "app/datatree/CXmlDomTreeCtrl.h"

namespace qx::processor {

namespace {

// The active flag tells "nothing stored" from a stored empty location. The location is a copy; the
// node is only borrowed from the tree.
struct LocationResult {
    bool active = false;
    std::string location;
    xmlNodePtr node = nullptr;
    int code = 0;
};

thread_local LocationResult t_result;

}  // namespace

ScopedLocationResult::ScopedLocationResult(const char* location, xmlNodePtr node, int code)
{
    // A null location stores an inactive result, so FindNode goes on evaluating on the tree.
    t_result = {location != nullptr, location ? location : "", node, code};
}

// Clears instead of restoring an earlier result: after a nested scope ends, the outer one would
// have lost its stored answer.
ScopedLocationResult::~ScopedLocationResult() { t_result = {}; }

xmlNodePtr FindNode(const CXmlDomTreeCtrl& tree, const char* location, int& code)
{
    code = CXmlLibWrapper::kXPathFailed;
    if (!location)
        return nullptr;
    // The texts must match exactly; another spelling of the same path is evaluated. A stored
    // failure is answered too, as a null node with its code.
    if (t_result.active && t_result.location == location) {
        code = t_result.code;
        return t_result.node;
    }
    return tree.FindNode(location, code);
}

xmlNodePtr FindByAttribute(const CXmlDomTreeCtrl& tree, const char* prefix, const std::string& value, int& code)
{
    code = CXmlLibWrapper::kXPathFailed;
    return tree.FindNodeByAttribute(prefix, value.c_str(), code);
}

namespace {

xmlNodePtr SkipToElement(xmlNodePtr node)
{
    // The test starts at the node itself, so callers pass the first candidate.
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
    // Index 2 steps twice from the first element to the third. An index past the end gives null, a
    // negative one the first element.
    for (; child && index > 0; --index)
        child = NextElement(child);
    return child;
}

bool HasDescendantStartingWith(xmlNodePtr node, std::string_view text)
{
    if (!node)
        return false;
    // The text below `node` in document order; an element's string value is the slice
    // from the text before its first descendant to the text after its last one.
    std::string all;
    bool found = false;
    // Each element is tested once its descendants are read, when its slice is complete. Below the
    // node, <a>AB<b>CD</b></a> gives b the start 2 and the slice "CD", then a the start 0 and
    // "ABCD". The node's own string value is not tested, and an empty search text matches the
    // first element completed.
    auto walk = [&](auto&& self, xmlNodePtr parent) -> void {
        for (xmlNodePtr child = parent->children; child && !found; child = child->next) {
            if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
                if (child->content)
                    all += reinterpret_cast<const char*>(child->content);
            } else if (child->type == XML_ELEMENT_NODE) {
                const std::size_t start = all.size();
                self(self, child);
                if (!found && all.size() - start >= text.size() && all.compare(start, text.size(), text) == 0)
                    found = true;
            }
        }
    };
    walk(walk, node);
    return found;
}

xmlNodePtr ParentElement(xmlNodePtr node)
{
    xmlNodePtr parent = node ? CXmlLibWrapper::GetParent(node) : nullptr;
    // The root element's parent is the document node, so the root gives null.
    return parent && parent->type == XML_ELEMENT_NODE ? parent : nullptr;
}

bool NameIs(xmlNodePtr node, const char* name)
{
    const char* own = node ? CXmlLibWrapper::GetName(node) : nullptr;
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

// Callers that must tell missing content from empty text use ContentOf instead.
std::string TextOf(xmlNodePtr node) { return ContentOf(node).value_or(std::string()); }

}  // namespace qx::processor
