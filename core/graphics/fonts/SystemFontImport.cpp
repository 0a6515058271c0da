#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/CodeTable.h"
#include "core/graphics/fonts/FontImport.h"
#include "core/graphics/fonts/TrueTypeGlyphs.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphShape.h"

#include <charconv>
#include <vector>

std::unique_ptr<CCFont> ImportTrueTypeFont(std::string_view fileName, CPerDatabase* database)
{
    return ImportFontFile(fileName, database);
}

bool ImportSystemFont(std::string_view description, CCFont& font)
{
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t colon = description.find(':', start);
        fields.push_back(description.substr(start, colon - start));
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    if (fields.size() != 4 || fields[0].empty())
        return false;
    std::unique_ptr<qx::LogFont> logFont = MakeSystemLogFont(fields[0]);
    if (!logFont)
        return false;
    int weight = 0;
    const char* end = fields[1].data() + fields[1].size();
    if (std::from_chars(fields[1].data(), end, weight).ptr == end && weight > 0)
        logFont->weight = weight;
    logFont->italic = fields[2] == "1";

    std::vector<int> codes;
    if (const std::int32_t* table = qx::GetCodeTable()) {
        for (int code = 0; code < qx::kCodeTableSize; ++code)
            if (table[code] != 0)
                codes.push_back(code);
    }
    if (codes.empty())
        for (int code = 32; code <= 255; ++code)
            codes.push_back(code);

    if (font.GetCellHeight() == 0)
        font.SetMetrics(logFont->height, 0, 0);
    int drawn = 0;
    for (int code : codes) {
        qx::GlyphMetrics metrics;
        std::unique_ptr<CGraphShape> shape = GetGlyphShape(logFont.get(), code, metrics);
        if (!shape)
            continue;
        auto glyph = std::make_unique<CGraphObject>(font.GetDatabase());
        if (!glyph->AddShape(shape.release()))
            continue;
        glyph->SetHeight(logFont->height);
        if (font.AddGlyph(code, std::move(glyph), 0.0f, static_cast<float>(metrics.cellIncX), 0.0f))
            ++drawn;
    }
    font.UpdateCellWidth();
    font.SetLoaded(true);
    return drawn > 0;
}
