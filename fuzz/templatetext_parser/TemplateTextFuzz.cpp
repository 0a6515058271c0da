// Template text as it arrives from files and remote clients: whatever it holds,
// the reader either parses it or ends with its own parse error, and everything
// it made is freed with it. Script output stays off: no files are written.
#include "core/graphics/CCFont.h"
#include "core/graphics/CLogo.h"
#include "core/graphics/CPolygroup.h"
#include "core/persist/CIStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// A database with one stroke font, "STAND-1L", and the logo "lg", so that quoted text reaches the
// glyph items and the line and ring layouts: one small glyph per printable
// ASCII code (no glyph for other codes, so missing glyphs are reached too).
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
    // The error lines would flood the fuzzer's output.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);  // NUL behind the last byte
    CParser reader(FontDatabase(), text.c_str(), static_cast<int>(text.size()), 0);
    if (size > 0 && (data[0] & 1))
        reader.ToggleIgnoreUids();
    try {
        reader.Parse();
    } catch (const CParser::Exception& e) {
        if (e.code < 0 || e.code > 20)
            __builtin_trap();
    }
    return 0;
}
