// Documents, node building and attributes. Navigation and XPath live in
// CXmlLibWrapperQuery.cpp.
#include "core/persist/CXmlLibWrapper.h"

#include <climits>

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "core/persist/XmlEntityBound.h"
#include "core/persist/internal/XmlLibText.h"
#include "core/persist/internal/XmlLibLock.h"
#include "platform/sys/BoundedFile.h"

#include <string>

namespace {

using qx::xml::X;
char* C(xmlChar* text) { return reinterpret_cast<char*>(text); }

std::recursive_mutex& LibMutex()
{
    // Never destroyed: calls made while statics are torn down must still find it.
    static std::recursive_mutex* mutex = new std::recursive_mutex;
    return *mutex;
}

// No network, no external DTD, no output: callers report failures themselves. Entity
// references stay references (no XML_PARSE_NOENT); XmlEntityBound bounds what they stand for.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// The largest XML file read: drawings, settings and trees of this program stay far below.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{64} << 20;

// True when `candidate` is `node` or one of its ancestors: inserting it there would
// make a cycle.
bool IsSelfOrAncestor(xmlNodePtr candidate, xmlNodePtr node)
{
    for (xmlNodePtr cur = node; cur; cur = cur->parent) {
        if (cur == candidate)
            return true;
    }
    return false;
}

bool IsNamespace(xmlNodePtr node) { return node && node->type == XML_NAMESPACE_DECL; }

bool CanInsert(xmlNodePtr place, xmlNodePtr node)
{
    return place && node && !IsNamespace(place) && !IsNamespace(node) &&
           node->type != XML_DOCUMENT_NODE && !IsSelfOrAncestor(node, place);
}

xmlDocPtr ReadDocument(int* errorLine, xmlDocPtr (*read)(xmlParserCtxtPtr, const void*), const void* arg)
{
    if (errorLine)
        *errorLine = 0;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        return nullptr;
    xmlCtxtUseOptions(ctxt, kParseOptions);
    xmlDocPtr doc = nullptr;
    {
        qx::XmlEntityBound bound(ctxt);
        doc = read(ctxt, arg);
        if (bound.Exceeded() && doc) {
            xmlFreeDoc(doc);
            doc = nullptr;
        }
    }
    if (!doc && errorLine)
        *errorLine = ctxt->lastError.line;
    xmlFreeParserCtxt(ctxt);
    return doc;
}

}  // namespace

namespace qx {

XmlLibLock::XmlLibLock()
    : m_guard(LibMutex())
{
    // Cheap once started; also restarts the library should anyone have cleaned it up.
    xmlInitParser();
}

}  // namespace qx

void CXmlLibWrapper::InitLibrary()
{
    qx::XmlLibLock lock;
}

xmlDocPtr CXmlLibWrapper::NewDoc(const char* version)
{
    if (!version)
        return nullptr;
    qx::XmlLibLock lock;
    xmlDocPtr doc = xmlNewDoc(X(version));
    if (doc)
        doc->encoding = xmlStrdup(X("UTF-8"));
    return doc;
}

xmlDocPtr CXmlLibWrapper::ParseFile(const char* path, int* errorLine)
{
    if (errorLine)
        *errorLine = 0;
    if (!path)
        return nullptr;
    // Read by us, not by libxml2: a named pipe or a device is refused without blocking,
    // a file above the bound before it is read.
    std::string bytes;
    if (qx::ReadOutsideFile(path, kMaxFileBytes, bytes) != qx::OutsideFileError::None || bytes.size() > INT_MAX)
        return nullptr;
    struct Input {
        const char* path;
        const std::string* bytes;
    } input{path, &bytes};
    qx::XmlLibLock lock;
    return ReadDocument(
        errorLine,
        [](xmlParserCtxtPtr ctxt, const void* p) {
            auto in = static_cast<const Input*>(p);
            // The path stays the document's address, as a file read by libxml2 would have it.
            return xmlCtxtReadMemory(ctxt, in->bytes->data(), static_cast<int>(in->bytes->size()), in->path, nullptr,
                                     kParseOptions);
        },
        &input);
}

xmlDocPtr CXmlLibWrapper::ParseMemory(const char* text, std::size_t size, int* errorLine)
{
    if (errorLine)
        *errorLine = 0;
    if (!text || size > INT_MAX)
        return nullptr;
    struct Input {
        const char* text;
        int size;
    } input{text, static_cast<int>(size)};
    qx::XmlLibLock lock;
    return ReadDocument(
        errorLine,
        [](xmlParserCtxtPtr ctxt, const void* p) {
            auto in = static_cast<const Input*>(p);
            return xmlCtxtReadMemory(ctxt, in->text, in->size, nullptr, nullptr, kParseOptions);
        },
        &input);
}

void CXmlLibWrapper::FreeDoc(xmlDocPtr doc)
{
    if (!doc)
        return;
    qx::XmlLibLock lock;
    xmlFreeDoc(doc);
}

xmlNodePtr CXmlLibWrapper::SetRootElement(xmlDocPtr doc, xmlNodePtr root)
{
    if (!doc || !root || root->type != XML_ELEMENT_NODE)
        return nullptr;
    qx::XmlLibLock lock;
    return xmlDocSetRootElement(doc, root);
}

xmlNodePtr CXmlLibWrapper::GetRootElement(xmlDocPtr doc)
{
    if (!doc)
        return nullptr;
    qx::XmlLibLock lock;
    return xmlDocGetRootElement(doc);
}

char* CXmlLibWrapper::DumpDocument(xmlDocPtr doc, bool format)
{
    if (!doc)
        return nullptr;
    qx::XmlLibLock lock;
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &text, &size, "UTF-8", format ? 1 : 0);
    return C(text);
}

char* CXmlLibWrapper::DumpNode(xmlNodePtr node, int level, bool format)
{
    if (!node || IsNamespace(node))
        return nullptr;
    qx::XmlLibLock lock;
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer)
        return nullptr;
    xmlChar* text = nullptr;
    if (xmlNodeDump(buffer, node->doc, node, level, format ? 1 : 0) >= 0)
        text = xmlStrndup(xmlBufferContent(buffer), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return C(text);
}

xmlNodePtr CXmlLibWrapper::NewNode(const char* name)
{
    if (!name)
        return nullptr;
    qx::XmlLibLock lock;
    return xmlNewNode(nullptr, X(name));
}

xmlNodePtr CXmlLibWrapper::NewChild(xmlNodePtr parent, const char* name, const char* text)
{
    return NewChild(parent, nullptr, name, text);
}

xmlNodePtr CXmlLibWrapper::NewChild(xmlNodePtr parent, xmlNsPtr ns, const char* name, const char* text)
{
    if (!parent || !name || IsNamespace(parent))
        return nullptr;
    qx::XmlLibLock lock;
    // The text-child form escapes the content itself, so "&" and "<" stay literal.
    return xmlNewTextChild(parent, ns, X(name), X(text));
}

xmlNodePtr CXmlLibWrapper::AddChild(xmlNodePtr parent, xmlNodePtr node)
{
    if (!CanInsert(parent, node))
        return nullptr;
    qx::XmlLibLock lock;
    // libxml2 appends without taking the node out of an old place first.
    xmlUnlinkNode(node);
    return xmlAddChild(parent, node);
}

xmlNodePtr CXmlLibWrapper::AddNextSibling(xmlNodePtr node, xmlNodePtr newNode)
{
    if (!CanInsert(node, newNode))
        return nullptr;
    qx::XmlLibLock lock;
    return xmlAddNextSibling(node, newNode);
}

xmlNodePtr CXmlLibWrapper::AddPrevSibling(xmlNodePtr node, xmlNodePtr newNode)
{
    if (!CanInsert(node, newNode))
        return nullptr;
    qx::XmlLibLock lock;
    return xmlAddPrevSibling(node, newNode);
}

xmlNodePtr CXmlLibWrapper::InsertAtIndex(xmlNodePtr parent, xmlNodePtr node, int index)
{
    if (index < 0 || !CanInsert(parent, node))
        return nullptr;
    qx::XmlLibLock lock;
    if (index == 0) {
        if (!parent->children) {
            xmlUnlinkNode(node);
            return xmlAddChild(parent, node);
        }
        return xmlAddPrevSibling(parent->children, node);
    }
    xmlNodePtr after = parent->children;
    for (int i = 1; after && i < index; ++i)
        after = after->next;
    if (!after)
        return nullptr;
    return xmlAddNextSibling(after, node);
}

xmlNodePtr CXmlLibWrapper::ReplaceNode(xmlNodePtr oldNode, xmlNodePtr newNode)
{
    if (!CanInsert(oldNode, newNode))
        return nullptr;
    qx::XmlLibLock lock;
    return xmlReplaceNode(oldNode, newNode);
}

void CXmlLibWrapper::UnlinkNode(xmlNodePtr node)
{
    if (!node || node->type == XML_DOCUMENT_NODE)
        return;
    qx::XmlLibLock lock;
    xmlUnlinkNode(node);
}

xmlNodePtr CXmlLibWrapper::CopyNode(xmlNodePtr node, int mode)
{
    if (!node)
        return nullptr;
    qx::XmlLibLock lock;
    return xmlCopyNode(node, mode);
}

void CXmlLibWrapper::FreeNode(xmlNodePtr node)
{
    if (!node)
        return;
    qx::XmlLibLock lock;
    if (node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE) {
        xmlFreeDoc(reinterpret_cast<xmlDocPtr>(node));
        return;
    }
    // Freeing a node that is still linked would leave its neighbours pointing at freed memory.
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

void CXmlLibWrapper::Free(char* text)
{
    if (!text)
        return;
    qx::XmlLibLock lock;
    xmlFree(text);
}

void CXmlLibWrapper::SetContent(xmlNodePtr node, const char* text)
{
    if (!node || IsNamespace(node) || node->type == XML_DOCUMENT_NODE)
        return;
    qx::XmlLibLock lock;
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_DOCUMENT_FRAG_NODE: {
        // These parse entity references in the new content; encode so the text stays literal.
        xmlChar* encoded = text ? xmlEncodeSpecialChars(node->doc, X(text)) : nullptr;
        xmlNodeSetContent(node, encoded);
        xmlFree(encoded);
        break;
    }
    default:
        // Text, comments and the like store the content as it is.
        xmlNodeSetContent(node, X(text));
        break;
    }
}

char* CXmlLibWrapper::GetContent(xmlNodePtr node)
{
    if (!node || IsNamespace(node))
        return nullptr;
    qx::XmlLibLock lock;
    return C(xmlNodeGetContent(node));
}

char* CXmlLibWrapper::GetProp(xmlNodePtr node, const char* name)
{
    if (!node || !name || node->type != XML_ELEMENT_NODE)
        return nullptr;
    qx::XmlLibLock lock;
    return C(xmlGetProp(node, X(name)));
}

xmlAttrPtr CXmlLibWrapper::HasProp(xmlNodePtr node, const char* name)
{
    if (!node || !name || node->type != XML_ELEMENT_NODE)
        return nullptr;
    qx::XmlLibLock lock;
    // Only real attributes: libxml2's own lookup may answer a DTD declaration instead.
    for (xmlAttrPtr attr = node->properties; attr; attr = attr->next) {
        if (xmlStrEqual(attr->name, X(name)))
            return attr;
    }
    return nullptr;
}

xmlAttrPtr CXmlLibWrapper::NewProp(xmlNodePtr node, const char* name, const char* value)
{
    if (!node || !name || !value || node->type != XML_ELEMENT_NODE)
        return nullptr;
    qx::XmlLibLock lock;
    return xmlNewProp(node, X(name), X(value));
}

xmlAttrPtr CXmlLibWrapper::UpdateProp(xmlNodePtr node, const char* name, const char* value)
{
    if (!node || !name || !value || node->type != XML_ELEMENT_NODE)
        return nullptr;
    qx::XmlLibLock lock;
    return xmlSetProp(node, X(name), X(value));
}

xmlAttrPtr CXmlLibWrapper::SetPropValue(xmlNodePtr node, const char* name, const char* value)
{
    return UpdateProp(node, name, value);
}

bool CXmlLibWrapper::TrySetProp(xmlNodePtr node, const char* name, const char* value)
{
    return UpdateProp(node, name, value) != nullptr;
}
