#pragma once
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/persist/CXmlLibWrapper.h"

class CXmlDomTreeCtrl;

// Reading the controller data tree and command elements for the processor's handlers.
// Element steps skip text, comments and the like, so an indented document reads as
// a compact one.

namespace qx::processor {

// True for exactly that action word.
inline bool ActionIs(const char* action, const char* word) { return action && std::strcmp(action, word) == 0; }

// The node the location selects in the tree; null with the look-up's code (45023,
// 1207) otherwise.
xmlNodePtr FindNode(const CXmlDomTreeCtrl& tree, const char* location, int& code);

// While it lives, FindNode answers the command's own location from this result
// instead of evaluating it again (handlers look it up several times; they never
// change the tree). One per thread, not nested.
class ScopedLocationResult {
public:
    ScopedLocationResult(const char* location, xmlNodePtr node, int code);
    ~ScopedLocationResult();
    ScopedLocationResult(const ScopedLocationResult&) = delete;
    ScopedLocationResult& operator=(const ScopedLocationResult&) = delete;
};
// The location evaluated on the tree with the prefix + quoted value form of the ID
// look-ups; a value holding a double quote selects nothing (45023).
xmlNodePtr FindByAttribute(const CXmlDomTreeCtrl& tree, const char* prefix, const std::string& value, int& code);

xmlNodePtr FirstElement(xmlNodePtr node);
xmlNodePtr NextElement(xmlNodePtr node);
xmlNodePtr LastElement(xmlNodePtr node);
// The n-th child element (0 the first), or null.
xmlNodePtr ChildElement(xmlNodePtr node, int index);
// Whether an element below `node` has a string value (its text content) that begins
// with the text.
bool HasDescendantStartingWith(xmlNodePtr node, std::string_view text);
// The parent when it is an element.
xmlNodePtr ParentElement(xmlNodePtr node);

bool NameIs(xmlNodePtr node, const char* name);
// The element's name, empty for none.
std::string NameOf(xmlNodePtr node);
// The attribute's value; none when the attribute is missing.
std::optional<std::string> Attribute(xmlNodePtr node, const char* name);
// The text content ("" for none or a null node).
std::string TextOf(xmlNodePtr node);
// The text content; none when the node is null or has no content at all.
std::optional<std::string> ContentOf(xmlNodePtr node);

}  // namespace qx::processor
