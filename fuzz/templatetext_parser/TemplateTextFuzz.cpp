// Template text as it arrives from files and remote clients: whatever it holds,
// the reader either parses it or ends with its own parse error, and everything
// it made is freed with it. Script output stays off: no files are written.
#include "core/graphics/CCFont.h"
#include "core/graphics/CPolygroup.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// A database with one stroke font, "STAND-1L", so that quoted text reaches the
// glyph items and the line and ring layouts: one small glyph per printable
// ASCII code (no glyph for other codes, so missing glyphs are reached too).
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
