#pragma once
// The database the template-text fuzzers read against: one stroke font,
// "STAND-1L", with a small glyph per printable ASCII code (none for other
// codes, so missing glyphs are reached too), and a vector logo "lg" of
// 2000 x 1000 (one rectangle around the origin), so that quoted text reaches
// the line and ring layouts and LOGO/LOGOMCL reach the logo items.
#include "core/graphics/CCFont.h"
#include "core/graphics/CLogo.h"
#include "core/graphics/CPolygroup.h"
#include "core/persist/CIStream.h"
#include "core/persist/CPerDatabase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qx::fuzz {

inline void AddTestLogo(CPerDatabase* db)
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

// Made once per process and kept: the fuzzers read it on every input.
inline CPerDatabase* TemplateDatabase()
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
        AddTestLogo(db);
        return db;
    }();
    return database;
}

}  // namespace qx::fuzz
