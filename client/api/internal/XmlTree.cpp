/*
 * Wraps the libxml2 calls that build, parse, copy and write XML trees. The document owns every
 * node created in it, so the raw node pointers handed out stay valid only while its XmlDocPtr
 * lives and must not be freed separately.
 */
#include "client/api/internal/XmlTree.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

namespace qx::client {

namespace {

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

}  // namespace

XmlDocPtr NewXmlDoc(const char* rootName) {
    XmlDocPtr doc(xmlNewDoc(X("1.0")));
    xmlDocSetRootElement(doc.get(), xmlNewDocNode(doc.get(), nullptr, X(rootName), nullptr));
    return doc;
}

xmlNode* AddElement(xmlNode* parent, const char* name) { return xmlNewChild(parent, nullptr, X(name), nullptr); }

xmlNode* AddTextElement(xmlNode* parent, const char* name, const std::string& text) {
    // xmlNewTextChild takes the content literally, whereas xmlNewChild would expect a raw "&" to
    // be escaped already.
    return xmlNewTextChild(parent, nullptr, X(name), X(text.c_str()));
}

void SetAttribute(xmlNode* node, const char* name, const std::string& value) {
    xmlSetProp(node, X(name), X(value.c_str()));
}

std::string SerializeElement(xmlDoc* doc) {
    xmlBuffer* buffer = xmlBufferCreate();
    xmlSaveCtxt* save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
    xmlSaveTree(save, xmlDocGetRootElement(doc));
    // Closing flushes the pending output into the buffer, so it must come before the content is
    // read.
    xmlSaveClose(save);
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)), static_cast<std::size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return text;
}

std::string SerializeDocument(xmlDoc* doc) {
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &bytes, &size, "UTF-8");
    std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    // The dump was allocated by libxml2 and is released with its own function once copied.
    xmlFree(bytes);
    return text;
}

XmlDocPtr ParseXml(const std::string& text) {
    return XmlDocPtr(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                   XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

// The flag 1 copies attributes and descendants too. The copy belongs to the parent's document, and
// the original stays in its own.
void AppendCopy(xmlNode* parent, xmlNode* node) { xmlAddChild(parent, xmlDocCopyNode(node, parent->doc, 1)); }

}  // namespace qx::client
