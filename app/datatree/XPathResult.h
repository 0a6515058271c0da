#pragma once
#include <memory>

#include "core/persist/CXmlLibWrapper.h"

// An XPath result owned by its holder, and the few reads callers need, so that
// they do not have to include libxml2 for them.
namespace qx {

struct XPathObjectFree {
    void operator()(xmlXPathObjectPtr result) const { CXmlLibWrapper::FreeXPathObject(result); }
};
using XPathResult = std::unique_ptr<xmlXPathObject, XPathObjectFree>;

enum class XPathKind { None, NodeSet, Boolean, Number, String, Other };

XPathKind GetXPathKind(const xmlXPathObject* result);
// Nodes of a node-set result (0 for anything else), and the i-th of them.
int GetNodeCount(const xmlXPathObject* result);
xmlNodePtr GetNodeAt(const xmlXPathObject* result, int index);
// The value of a number result; 0 for anything else.
double GetNumber(const xmlXPathObject* result);

}  // namespace qx
