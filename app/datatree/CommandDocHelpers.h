#pragma once
#include <memory>
#include <string>

#include "core/persist/CXmlLibWrapper.h"

class CParameterSet;
class CXmlDomTreeCtrl;
class CPerDatabase;
class PPersistent;

// Small steps of applying command documents to the database and the data tree.
// Codes are those of DataTreeCodes.h. Look-ups by location use the tree handed in;
// callers that share the tree hold its lock around the call and the use of the node
// returned.

// Hands every child element's name and text to the set's SetAttribute, in order;
// then "ManualMode" decides manual mode: off only for the exact text "0", on for any
// other text and when the child is missing. 40007 at the first child without name or
// text (an empty element has none; the children before it stay applied), 40000 for a
// missing argument, else 0.
int ApplyParameterChildren(xmlNodePtr element, CParameterSet* set);

// Whether (category, name) holds a subject that someone observes.
bool IsObservedEntry(CPerDatabase* database, const char* category, const char* name);

// The node the location selects in the tree, or its nearest ancestor named exactly
// `name`; null when the location selects nothing or no such ancestor exists.
xmlNodePtr ParseXmlAndFindElement(const CXmlDomTreeCtrl& tree, const char* name, const char* location);

// A copy of the text without blanks, tabs and line feeds (carriage returns stay);
// null for null.
std::unique_ptr<char[]> RemoveWhitespace(const char* text);

// The first entry of the category, in key order, whose UUID equals the text (the
// first 38 characters compared); its name goes to `name`. An entry without UUID never
// matches. Null (name untouched) when none matches or the category is missing.
PPersistent* FindObjectByUuid(CPerDatabase* database, const char* category, const char* uuid,
                              std::string& name);

// Checks the last child element of the node at the location in the tree: for a "TextLine" element
// it must be named `expectedChild` (else 40120), for a "TextFragment" element likewise
// (else 40121). 40000 for any other element (the location is not looked at) or when
// the node has no child element; the look-up's own code when the location selects
// nothing; 0 when the name matches.
int CheckTextElementChild(const CXmlDomTreeCtrl& tree, const char* expectedChild, const char* location,
                          xmlNodePtr element);
