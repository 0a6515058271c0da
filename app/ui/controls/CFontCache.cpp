/*
 * Hands out shared fonts and pens, building each at its first request. A request is turned into a
 * text key, and equal keys give the same pointer.
 */
#include "app/ui/controls/CFontCache.h"

#include <charconv>
#include <cstdint>

#include "uikit/DeviceContext.h"

namespace {

void AppendInt(std::string& key, int value)
{
    char digits[16];
    // No terminator is written, hence the append by range. Sixteen characters hold any 32-bit int;
    // the longest, -2147483648, takes eleven.
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    key.append(digits, result.ptr);
}

}  // namespace

QFont CFont::GetQFont() const
{
    return qx::ui::ToQFont(m_font);
}

CFont* CFontCache::GetFont(const char* face, int height, int weight)
{
    std::string key = face ? face : "";
    key += ':';
    AppendInt(key, height);
    key += ':';
    AppendInt(key, weight);
    // A new key gets an empty entry here, filled just below. The object is held by pointer, so
    // later insertions do not move it.
    auto& entry = m_fonts[key];
    if (!entry) {
        qx::ui::Font font;
        font.face = face ? face : "";
        font.height = height;
        font.weight = weight;
        entry = std::make_unique<CFont>(std::move(font));
    }
    return entry.get();
}

CPen* CFontCache::GetPen(qx::ui::COLORREF colour, int style, int width)
{
    // The colour as a signed number, as "%i" printed it.
    std::string key;
    AppendInt(key, static_cast<int>(static_cast<std::int32_t>(colour)));
    key += ':';
    AppendInt(key, style);
    key += ':';
    AppendInt(key, width);
    auto& entry = m_pens[key];
    if (!entry)
        entry = std::make_unique<CPen>(CPen{style, width, colour});
    return entry.get();
}

CFontCache* GetFontCache()
{
    static CFontCache cache;
    return &cache;
}
