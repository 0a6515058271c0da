#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <libxml/tree.h>

// libxml2 as the job-control program uses it: documents read without network access and
// without whitespace-only text nodes, their error reasons, texts and written forms.

namespace qx::jobrix {

struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;

// The reading options of every document: no network, no whitespace-only text nodes.
inline constexpr int kXmlReadOptions = XML_PARSE_NOBLANKS | XML_PARSE_NONET;

// Parses a document; on failure null and the parser's reason in `reason`.
XmlDocPtr ParseXml(std::string_view bytes, std::string& reason);

enum class FileRead { Ok, Missing, Failed };
// Reads a whole file of at most maxBytes; on failure a reason naming the path.
FileRead ReadFileBytes(const std::string& path, std::string& bytes, std::string& reason, std::size_t maxBytes);

// The text of a node and its descendants (an attribute's value).
std::string NodeText(const xmlNode* node);
// A node's local name ("" for null).
std::string_view NodeName(const xmlNode* node);
bool IsElement(const xmlNode* node);
// The first child element of that name, or null.
xmlNode* FirstChildElement(xmlNode* parent, std::string_view name);
// Appends element `name` holding `text` (stored as text, escaped when written).
xmlNode* AddTextElement(xmlNode* parent, std::string_view name, std::string_view text);
xmlNode* AddElement(xmlNode* parent, std::string_view name);
void SetAttribute(xmlNode* element, std::string_view name, std::string_view value);
std::string GetAttribute(const xmlNode* element, std::string_view name);

// The whole document as bytes in the encoding ("iso-8859-1", "UTF-8"), declaration first;
// characters the encoding lacks become character references. False when it cannot be written.
bool DumpXml(xmlDoc* doc, const char* encoding, bool indent, std::string& bytes);

// Replaces the file by the bytes through a new file beside it, renamed over the old one, so
// that a failure keeps the old file; a reason naming the path on failure.
bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string& reason);

}  // namespace qx::jobrix
