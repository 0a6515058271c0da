#pragma once
#include <memory>
#include <string>

#include <libxml/tree.h>

namespace qx::client {

// A libxml2 document owned by the caller, and the few building steps the views need. Texts and
// attribute values are taken as they are and escaped when the document is written.
struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;

XmlDocPtr NewXmlDoc(const char* rootName);
xmlNode* AddElement(xmlNode* parent, const char* name);
xmlNode* AddTextElement(xmlNode* parent, const char* name, const std::string& text);
void SetAttribute(xmlNode* node, const char* name, const std::string& value);
// The document element without a declaration, or the whole document with the UTF-8 one.
std::string SerializeElement(xmlDoc* doc);
std::string SerializeDocument(xmlDoc* doc);
// A document from text, whitespace-only text left out; null when the text does not parse.
XmlDocPtr ParseXml(const std::string& text);
// A copy of `node` (another document's) appended to `parent`.
void AppendCopy(xmlNode* parent, xmlNode* node);

}  // namespace qx::client
