#pragma once
// Small stroke fonts and a vector logo for tests, benchmarks and fuzzers: one
// glyph per printable ASCII code (none for other codes), inserted into a database
// under the default font name. Header only and free of gtest, so that benchmarks
// and fuzzers can use it too.
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/logos/CLogo.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/persist/CIStream.h"
#include "core/persist/CPerDatabase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qx::test {

// Cell metrics of a test font; the cell width is also every glyph's advance and
// glyph width, the cell height every glyph's height.
struct StrokeFontMetrics {
    int cellHeight = 1000;
    int baseline = 800;
    int cellWidth = 600;
};

// Advance 600, baseline 800: the font the order and data-tree tests lay text with.
inline constexpr StrokeFontMetrics kTickMetrics{1000, 800, 600};
// Advance 1000, baseline 0: the font the template-text readers are timed and fuzzed with.
inline constexpr StrokeFontMetrics kSlashMetrics{1000, 0, 1000};

// One stroke from the origin to (code, 100), so every code draws differently.
inline std::unique_ptr<CPolygroup> TickGlyph(int code)
{
    auto glyph = std::make_unique<CPolygroup>(nullptr, 1);
    glyph->BeginContour(0, 0, 2);
    glyph->AddPoint(code, 100);
    return glyph;
}

// The same stroke (100, 0) - (900, 700) for every code.
inline std::unique_ptr<CPolygroup> SlashGlyph(int /*code*/)
{
    auto glyph = std::make_unique<CPolygroup>(nullptr, 4);
    glyph->BeginContour(100, 0);
    glyph->AddPoint(900, 700);
    return glyph;
}

// A loaded stroke font whose glyph for each code 32..126 is makeGlyph(code), sized
// cellWidth x cellHeight, inserted as "Font" name. The font, or null when the
// database refused it.
template <class MakeGlyph>
CCFont* AddStrokeFont(CPerDatabase& db, const StrokeFontMetrics& metrics, MakeGlyph makeGlyph,
                      const char* name = "STAND-1L")
{
    auto font = std::make_unique<CCFont>(&db);
    font->SetMetrics(metrics.cellHeight, metrics.baseline, metrics.cellWidth);
    for (int code = 32; code < 127; ++code) {
        std::unique_ptr<CPolygroup> glyph = makeGlyph(code);
        glyph->SetWidth(metrics.cellWidth);
        glyph->SetHeight(metrics.cellHeight);
        font->SetElement(code, std::move(glyph), metrics.cellWidth);
    }
    font->SetLoaded(true);
    if (!db.InsertEntry(font.get(), "Font", name))
        return nullptr;
    return font.release();
}

// The same with glyphs of their own widths: the glyph for each code 32..126 is
// makeGlyph(code, width) with width = widthOf(code), which is also its advance.
template <class MakeGlyph, class WidthOf>
CCFont* AddStrokeFontWithWidths(CPerDatabase& db, const StrokeFontMetrics& metrics, MakeGlyph makeGlyph,
                                WidthOf widthOf, const char* name = "STAND-1L")
{
    auto font = std::make_unique<CCFont>(&db);
    font->SetMetrics(metrics.cellHeight, metrics.baseline, metrics.cellWidth);
    for (int code = 32; code < 127; ++code) {
        const int width = widthOf(code);
        std::unique_ptr<CPolygroup> glyph = makeGlyph(code, width);
        glyph->SetWidth(width);
        glyph->SetHeight(metrics.cellHeight);
        font->SetElement(code, std::move(glyph), width);
    }
    font->SetLoaded(true);
    if (!db.InsertEntry(font.get(), "Font", name))
        return nullptr;
    return font.release();
}

// A diagonal across the glyph's box and a bar whose height tells the code.
inline std::unique_ptr<CPolygroup> BoxGlyph(int code, int width)
{
    auto glyph = std::make_unique<CPolygroup>(nullptr, 4);
    glyph->BeginContour(0, 0, 2);
    glyph->AddPoint(width, 1000);
    const int y = 100 + (code % 16) * 50;
    glyph->BeginContour(width / 6, y, 2);
    glyph->AddPoint(width - width / 6, y);
    return glyph;
}

// "STAND-1L" whose "1" is half as wide as every other glyph (300 against 600).
inline CCFont* AddNarrowOneFont(CPerDatabase& db)
{
    return AddStrokeFontWithWidths(db, kTickMetrics, BoxGlyph, [](int code) { return code == '1' ? 300 : 600; });
}

inline void PutBigEndian(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

// The record of a vector logo of that size: one rectangle contour around the
// origin, with a known uuid.
inline std::string VectorLogoRecord(int width, int height)
{
    const int x = width / 2, y = height / 2;
    const std::vector<std::pair<int, int>> contour = {{-x, -y}, {x, -y}, {x, y}, {-x, y}, {-x, -y}};
    std::string body;
    PutBigEndian(body, 1);
    PutBigEndian(body, static_cast<std::uint32_t>(contour.size()));
    for (auto [px, py] : contour)
        PutBigEndian(body, (static_cast<std::uint32_t>(px) << 16) | (static_cast<std::uint32_t>(py) & 0xFFFF));
    return "L:V3.2:a0123abcd-0000-4000-8000-00000000beef:" + std::to_string(width) + ":" + std::to_string(height) +
           ":" + body + "V1.1:124:5:12:10:5:7:";
}

// "STAND-1L" of tick glyphs with kTickMetrics.
inline CCFont* AddTickFont(CPerDatabase& db) { return AddStrokeFont(db, kTickMetrics, TickGlyph); }

// "STAND-1L" of slash glyphs with kSlashMetrics.
inline CCFont* AddSlashFont(CPerDatabase& db) { return AddStrokeFont(db, kSlashMetrics, SlashGlyph); }

// The vector logo "lg": one closed rectangle (-1000, -500) - (1000, 500), 2000 x 1000.
// False when the database refused it.
inline bool AddTestLogo(CPerDatabase& db)
{
    const std::string record = VectorLogoRecord(2000, 1000);
    auto logo = std::make_unique<CLogo>(&db);
    CIStream in(record);
    logo->ReadBody(in);
    if (!db.InsertEntry(logo.get(), "Logo", "lg"))
        return false;
    (void)logo.release();
    return true;
}

}  // namespace qx::test
