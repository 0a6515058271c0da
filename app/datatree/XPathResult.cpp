/*
 * Reads libxml2 XPath results by their kind, so that a null result or one of another kind gives
 * None, 0 or null instead of a read from a member that does not apply.
 */
#include "app/datatree/XPathResult.h"

#include <libxml/xpath.h>

namespace qx {

XPathKind GetXPathKind(const xmlXPathObject* result)
{
    if (!result)
        return XPathKind::None;
    switch (result->type) {
    case XPATH_NODESET: return XPathKind::NodeSet;
    case XPATH_BOOLEAN: return XPathKind::Boolean;
    case XPATH_NUMBER: return XPathKind::Number;
    case XPATH_STRING: return XPathKind::String;
    default: return XPathKind::Other;
    }
}

int GetNodeCount(const xmlXPathObject* result)
{
    if (!result || result->type != XPATH_NODESET || !result->nodesetval || !result->nodesetval->nodeTab)
        return 0;
    return result->nodesetval->nodeNr;
}

xmlNodePtr GetNodeAt(const xmlXPathObject* result, int index)
{
    // GetNodeCount answers 0 for null and for other kinds, so this range check also covers the
    // nodeTab access below.
    if (index < 0 || index >= GetNodeCount(result))
        return nullptr;
    return result->nodesetval->nodeTab[index];
}

double GetNumber(const xmlXPathObject* result)
{
    return result && result->type == XPATH_NUMBER ? result->floatval : 0.0;
}

}  // namespace qx
