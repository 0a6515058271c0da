// Template text from remote clients turned into data-tree elements: whatever it
// holds, the reader converts it or ends with its parse error, frees its model
// objects, and the document it wrote to stays well-formed.
#include "fuzz/support/TemplateDatabase.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CXmlLibWrapper.h"
#include "core/templatetext/xml/CXmlTemplateTextParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using qx::fuzz::TemplateDatabase;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::fuzz::StartTemplateFuzzer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 18))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    xmlDocPtr doc = CXmlLibWrapper::NewDoc("1.0");
    xmlNodePtr root = CXmlLibWrapper::NewNode("Template");
    CXmlLibWrapper::SetRootElement(doc, root);
    for (const char* child : {"TemplateProperties", "Layers", "GraphObjectPool", "Matrices"})
        CXmlLibWrapper::NewChild(root, child);
    {
        CXmlTemplateTextParser reader(TemplateDatabase(), text.c_str(), static_cast<int>(text.size()));
        reader.SetTarget(root, "T");
        if (!reader.PrepareTemplateProperties())
            __builtin_trap();
        try {
            reader.Parse();
        } catch (const CParser::Exception& e) {
            if (e.code < 0 || e.code > 20)
                __builtin_trap();
        }
        reader.DestroyLists();
    }
    char* dump = CXmlLibWrapper::DumpDocument(doc, false);
    if (dump == nullptr)
        __builtin_trap();
    xmlDocPtr again = CXmlLibWrapper::ParseMemory(dump, std::strlen(dump));
    if (again == nullptr)
        __builtin_trap();  // the elements must always make a well-formed document
    CXmlLibWrapper::FreeDoc(again);
    CXmlLibWrapper::Free(dump);
    CXmlLibWrapper::FreeDoc(doc);
    return 0;
}
