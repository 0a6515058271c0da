#include "app/filemanager/svg/CSVGImporter.h"

#include <libxml/tree.h>

#include <cstring>

#include "app/filemanager/svg/CSVG2QXDBItem.h"
#include "core/persist/CXmlLibWrapper.h"

namespace {

CSVGImporter::WaitCursorHook& Hook()
{
    static CSVGImporter::WaitCursorHook hook;
    return hook;
}

const char* Name(const xmlNode* node)
{
    return node->name ? reinterpret_cast<const char*>(node->name) : "";
}

// The text children of a node put together; entity references (their children are the
// entity's shared content) are left out.
std::string TextOf(const xmlNode* first)
{
    std::string text;
    for (const xmlNode* node = first; node; node = node->next) {
        if (node->type == XML_TEXT_NODE && node->content)
            text += reinterpret_cast<const char*>(node->content);
    }
    return text;
}

CSVG2QXDBItem::AttributeMap Attributes(const xmlNode* node)
{
    CSVG2QXDBItem::AttributeMap map;
    if (node->type == XML_TEXT_NODE) {
        map.emplace("textcontent", node->content ? reinterpret_cast<const char*>(node->content) : "");
        return map;
    }
    for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
        if (attribute->name)
            map.insert_or_assign(reinterpret_cast<const char*>(attribute->name), TextOf(attribute->children));
    }
    return map;
}

// Elements of SVG that draw something: one no handler of the converter takes is named as
// not read. Containers, definitions, styles and other vocabularies are not.
bool IsDrawingElement(const xmlNode* node)
{
    if (node->type != XML_ELEMENT_NODE)
        return false;
    if (node->ns && node->ns->href &&
        std::strcmp(reinterpret_cast<const char*>(node->ns->href), "http://www.w3.org/2000/svg") != 0)
        return false;
    static constexpr const char* kDrawing[] = {"rect", "circle", "ellipse", "line",  "polyline",     "polygon",
                                               "path", "text",   "image",   "use",   "foreignObject"};
    const char* name = Name(node);
    for (const char* drawing : kDrawing)
        if (std::strcmp(name, drawing) == 0)
            return true;
    return false;
}

// A transform with a function none of the four: named as not read (what was read before
// it still applies).
void CheckTransform(const CSVG2QXDBItem::AttributeMap& attributes, CSVG2QXDBItem& converter)
{
    const std::string* value = CSVG2QXDBItem::FindAttribute(attributes, "transform");
    qx::diagram::Xform scratch;
    if (value && !CSVG2QXDBItem::ParseTransformText(*value, scratch))
        converter.NoteUnread("transform");
}

struct DocumentDeleter {
    void operator()(xmlDoc* doc) const { CXmlLibWrapper::FreeDoc(doc); }
};

}  // namespace

CSVGImporter::WaitCursorHook CSVGImporter::SetWaitCursorHook(WaitCursorHook hook)
{
    std::swap(Hook(), hook);
    return hook;
}

CSVGImporter::CSVGImporter(std::string path) : m_strPath(std::move(path)) {}

CSVGImporter::~CSVGImporter() = default;

bool CSVGImporter::Import(CSVG2QXDBItem& converter, int& error)
{
    const std::shared_ptr<void> waitCursor = Hook() ? Hook()() : nullptr;

    const std::unique_ptr<xmlDoc, DocumentDeleter> document(CXmlLibWrapper::ParseFile(m_strPath.c_str()));
    if (!document) {
        error = kNotWellFormed;
        return false;
    }
    xmlNode* root = xmlDocGetRootElement(document.get());
    if (!root || std::strcmp(Name(root), "svg") != 0 || !root->children) {
        error = kNotSvg;
        return false;
    }
    const int walked = Walk(root->children, converter);
    // Only a conversion that holds something is stored: no empty logo or template.
    if (walked == 1 && converter.HasContent())
        return converter.Finish();
    error = walked == 0 && converter.GetUnread().empty() ? kUnknown : converter.EmptyError();
    return false;
}

int CSVGImporter::Walk(xmlNode* first, CSVG2QXDBItem& converter)
{
    bool handled = false;
    bool unknown = false;
    for (xmlNode* node = first; node; node = node->next) {
        const bool shown = node->type == XML_ELEMENT_NODE || node->type == XML_TEXT_NODE;
        if (!shown)
            continue;  // comments, processing instructions, entity references: no calls, no descent
        // libxml2 names text nodes "text"; the handlers know them as "#text", so that a
        // text node is never taken for a text element.
        const std::string name = node->type == XML_TEXT_NODE ? "#text" : Name(node);
        if (converter.HasHandler(Name(node))) {
            const CSVG2QXDBItem::AttributeMap attributes = Attributes(node);
            if (node->type == XML_ELEMENT_NODE)
                CheckTransform(attributes, converter);
            if (converter.OnElement(name, attributes))
                handled = true;
        } else {
            unknown = true;
            if (IsDrawingElement(node))
                converter.NoteUnread("<" + std::string(Name(node)) + ">");
        }
        if (node->type == XML_ELEMENT_NODE && Walk(node->children, converter) == 1)
            handled = true;
        converter.OnElementEnd(name);
    }
    return handled ? 1 : unknown ? -1 : 0;
}
