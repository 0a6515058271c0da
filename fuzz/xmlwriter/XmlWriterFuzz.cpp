// Template elements of any shape written back as text: whatever the tree holds,
// the writer returns a text or null, never reads outside the nodes and leaks
// nothing. The input is XML (parsed without network or entity expansion); its
// root element becomes the template "F" of a data tree.
#include "core/persist/CXmlLibWrapper.h"
#include "core/templatetext/xml/CXmlDom2TemplateText.h"

#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    xmlDocPtr input = CXmlLibWrapper::ParseMemory(reinterpret_cast<const char*>(data), size);
    if (input == nullptr)
        return 0;
    xmlNodePtr parsed = CXmlLibWrapper::GetRootElement(input);
    xmlDocPtr doc = CXmlLibWrapper::NewDoc("1.0");
    xmlNodePtr root = CXmlLibWrapper::NewNode("Root");
    CXmlLibWrapper::SetRootElement(doc, root);
    xmlNodePtr database = CXmlLibWrapper::NewChild(CXmlLibWrapper::NewChild(root, "Databases"), "Database");
    xmlNodePtr templates = CXmlLibWrapper::NewChild(database, "Templates");
    xmlNodePtr copy = parsed != nullptr ? xmlDocCopyNode(parsed, doc, 1) : nullptr;
    if (copy != nullptr) {
        xmlNodeSetName(copy, BAD_CAST "Template");
        CXmlLibWrapper::UpdateProp(copy, "ID", "F");
        CXmlLibWrapper::AddChild(templates, copy);
        // A parameter set for the template mode, when the input names one.
        xmlNodePtr set = CXmlLibWrapper::NewChild(CXmlLibWrapper::NewChild(database, "ParameterSets"), "ParameterSet");
        CXmlLibWrapper::NewProp(set, "ID", "PS");
        xmlNodePtr indices = CXmlLibWrapper::NewChild(set, "Indices");
        for (int i = 0; i < 4; ++i)
            CXmlLibWrapper::NewChild(indices, "Index");

        qx::DocTemplateTree tree(doc);
        CXmlDom2TemplateText writer(&tree);
        CParameterSetIdList sets;
        std::unique_ptr<char[]> text(writer.Generate(copy, sets));
    }
    CXmlLibWrapper::FreeDoc(doc);
    CXmlLibWrapper::FreeDoc(input);
    return 0;
}
