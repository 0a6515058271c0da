// Template text from remote clients turned into data-tree elements: whatever it
// holds, the reader converts it or ends with its parse error, frees its model
// objects, and the document it wrote to stays well-formed.
#include "core/graphics/CCFont.h"
#include "core/graphics/CLogo.h"
#include "core/graphics/CPolygroup.h"
#include "core/persist/CIStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CXmlLibWrapper.h"
#include "core/templatetext/CXmlTemplateTextParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A vector logo "lg" of 2000 x 1000 (one rectangle around the origin), so that
// LOGO and LOGOMCL reach the logo items and dynamic logos.
void AddLogo(CPerDatabase* db)
{
    auto word = [](std::string& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>(v >> shift);
    };
    const int corners[5][2] = {{-1000, -500}, {1000, -500}, {1000, 500}, {-1000, 500}, {-1000, -500}};
    std::string body;
    word(body, 1);
    word(body, 5);
    for (const auto& c : corners)
        word(body, (static_cast<std::uint32_t>(c[0]) << 16) | (static_cast<std::uint32_t>(c[1]) & 0xFFFF));
    const std::string record = "L:V3.2:a0123abcd-0000-4000-8000-00000000beef:2000:1000:" + body + "V1.1:124:5:12:10:5:7:";
    auto logo = std::make_unique<CLogo>(db);
    CIStream in(record);
    logo->ReadBody(in);
    db->InsertEntry(logo.release(), "Logo", "lg");
}

CPerDatabase* FontDatabase()
{
    static CPerDatabase* database = [] {
        auto* db = new CPerDatabase();
        auto font = std::make_unique<CCFont>(db);
        font->SetLoaded(true);
        font->SetMetrics(1000, 0, 1000);
        for (int code = 32; code < 127; ++code) {
            auto glyph = std::make_unique<CPolygroup>(nullptr, 4);
            if (code != ' ') {
                glyph->BeginContour(100, (code % 7) * 50 - 100);
                glyph->AddPoint(900, 700);
            }
            glyph->SetWidth(1000);
            glyph->SetHeight(1000);
            font->SetElement(code, std::move(glyph), 1000);
        }
        font->UpdateCellWidth();
        db->InsertEntry(font.release(), "Font", "STAND-1L");
        AddLogo(db);
        return db;
    }();
    return database;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)FontDatabase();
    std::freopen("/dev/null", "w", stdout);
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
        CXmlTemplateTextParser reader(FontDatabase(), text.c_str(), static_cast<int>(text.size()));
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
