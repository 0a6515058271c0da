// The rewriting reader on template text from files and remote clients. The
// oracle: a text the plain reader rejects gives the same error and no result;
// otherwise the rewritten text parses with the plain reader and rewriting it
// again changes nothing.
#include "core/graphics/CCFont.h"
#include "core/graphics/CPolygroup.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CFixParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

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

template <class Reader>
std::optional<CParser::Exception> Run(Reader& reader)
{
    try {
        reader.Parse();
    } catch (const CParser::Exception& e) {
        return e;
    }
    return std::nullopt;
}

bool Same(const std::optional<CParser::Exception>& a, const std::optional<CParser::Exception>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->code == b->code && a->line == b->line && a->column == b->column);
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
    if (size > (1u << 16))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CParser plain(FontDatabase(), text.c_str(), static_cast<int>(text.size()));
    const auto plainError = Run(plain);
    CFixParser fixer(FontDatabase(), text.c_str(), static_cast<int>(text.size()));
    const auto fixError = Run(fixer);
    if (!Same(plainError, fixError))
        __builtin_trap();
    const std::optional<std::string> result = fixer.TakeResult();
    if (fixError) {
        if (result)
            __builtin_trap();
        return 0;
    }
    if (!result)
        return 0;
    CParser again(FontDatabase(), result->c_str(), static_cast<int>(result->size()));
    if (Run(again))
        __builtin_trap();  // the rewritten text must parse
    CFixParser second(FontDatabase(), result->c_str(), static_cast<int>(result->size()));
    if (Run(second) || second.IsChanged())
        __builtin_trap();  // and be a fixed point
    return 0;
}
