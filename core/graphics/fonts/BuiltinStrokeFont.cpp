#include "core/graphics/fonts/BuiltinStrokeFont.h"

#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/internal/StrokeFontDesign.h"
#include "core/graphics/polygroups/CPolygroup.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>

namespace qx::detail {
// rowmans.jhf of hershey-fonts-data, embedded at build time.
extern const unsigned char kHersheyRomanSimplex[];
extern const std::size_t kHersheyRomanSimplexSize;
}  // namespace qx::detail

namespace qx {

namespace {

// Font units per Hershey unit: capitals (21 units) become 840 = 0.6 of the 1400 cell.
constexpr int kUnit = 40;
// Hershey's y of the cell's top: accents on capitals reach up to it.
constexpr double kTopY = -17.0;

int FontX(double x, double left)
{
    return static_cast<int>(std::lround((x - left) * kUnit));
}
// y up, the cell's top at 0 and the baseline (Hershey's 9) at -kBuiltinFontBaseline.
int FontY(double y)
{
    return static_cast<int>(std::lround(-(y - kTopY) * kUnit));
}

std::optional<std::map<int, strokefont::Glyph>> Glyphs(std::string* error)
{
    const std::string_view data(reinterpret_cast<const char*>(detail::kHersheyRomanSimplex),
                                detail::kHersheyRomanSimplexSize);
    const auto ascii = strokefont::ParseHershey(data, error);
    if (!ascii)
        return std::nullopt;
    std::map<int, strokefont::Glyph> glyphs = strokefont::ComposeGlyphs(*ascii);
    if (glyphs.empty()) {
        if (error)
            *error = "the built-in stroke data holds fewer than 95 glyphs";
        return std::nullopt;
    }
    return glyphs;
}

}  // namespace

std::unique_ptr<CCFont> MakeBuiltinStrokeFont(CPerDatabase* database, std::string* error)
{
    const auto glyphs = Glyphs(error);
    if (!glyphs)
        return nullptr;
    auto font = std::make_unique<CCFont>(database);
    font->SetMetrics(kBuiltinFontCellHeight, kBuiltinFontBaseline, 0);
    int lowest = 0, highest = 0;
    for (const auto& [code, design] : *glyphs) {
        std::size_t points = 0;
        for (const auto& stroke : design.strokes)
            points += stroke.size() + 1;
        auto glyph = std::make_unique<CPolygroup>(database, static_cast<int>(std::max<std::size_t>(points, 1)));
        for (const auto& stroke : design.strokes) {
            if (stroke.empty())
                continue;
            glyph->BeginContour(FontX(stroke[0].x, design.left), FontY(stroke[0].y), static_cast<int>(stroke.size()));
            for (std::size_t i = 1; i < stroke.size(); ++i)
                glyph->AddPoint(FontX(stroke[i].x, design.left), FontY(stroke[i].y));
            for (const auto& p : stroke) {
                lowest = std::min(lowest, FontY(p.y));
                highest = std::max(highest, FontY(p.y));
            }
        }
        const int width = static_cast<int>(std::lround(design.Advance() * kUnit));
        // The box every stroke glyph read from a font file gets.
        font->SetStrokeGlyphBox(*glyph, width);
        font->SetElement(code, std::move(glyph), width);
    }
    font->UpdateCellWidth();
    // As a font file read back measures it: the glyphs' extent over the nominal height.
    const float nominal = static_cast<float>(NominalGlyphHeight(kBuiltinFontCellHeight));
    font->SetSizeFactor(static_cast<float>(highest - lowest) / nominal, true);
    font->SetLoaded(true);
    return font;
}

std::vector<int> BuiltinStrokeFontCodes()
{
    std::vector<int> codes;
    if (const auto glyphs = Glyphs(nullptr))
        for (const auto& entry : *glyphs)
            codes.push_back(entry.first);
    return codes;
}

}  // namespace qx
