// Glyphs of a field's text: one record per character position.
#include "core/graphics/fields/PDynamic.h"

#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/CFontPool.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/Bidi.h"
#include "core/persist/STLpIntVector.h"
#include "core/persist/Utf.h"

namespace {

constexpr int kTabWidth = 5;

// Explicit embeddings and overrides stay in the reordered text; they show nothing.
bool IsDirectionalFormatting(int code)
{
    return code >= 0x202A && code <= 0x202E;
}

}  // namespace

// Two counters run apart: j walks the reordered text up to count, next walks the records. For
// "A\tB" the A takes record 0, the tab records 1 to 5 and the B record 6. Returns true only if at
// least one record was given another glyph.
bool PDynamic::RenderText(STLpIntVector* records, const char* text, int count, int direction,
                          PDynamic* field, float* aspectChange)
{
    if (text == nullptr || records == nullptr || field == nullptr)
        return false;
    std::u16string wide;
    if (!qx::DecodeUtf8(text, wide))
        return false;
    // Shaping works on logical order, so it comes first.
    ShapeArabic(wide);
    BidiReorder(wide, direction);

    const int length = static_cast<int>(wide.size());
    const int total = records->Count();
    bool changed = false;
    int next = 0;
    auto put = [&](int code) {
        PPath* record = records->GetPtrAt<PPath>(next++);
        if (record == nullptr)
            return;
        PPolygroup* glyph = field->LookupGlyph(code, true);
        // A record that already points at this glyph is skipped, so it neither sets changed nor
        // adds to aspectChange.
        if (record->GetItem() == glyph)
            return;
        const float change = record->SetItem(glyph);
        if (aspectChange != nullptr)
            *aspectChange += change;
        changed = true;
    };
    for (int j = 0; j < count && next < total; ++j) {
        // Past the end of the text the code is 0, so positions that a longer earlier text filled
        // get a new lookup instead of keeping their old glyph.
        const int code = j < length ? wide[static_cast<std::size_t>(j)] : 0;
        if (IsDirectionalFormatting(code))
            continue;
        if (code == '\t') {
            for (int k = 0; k < kTabWidth && next < total; ++k)
                put(' ');
            continue;
        }
        put(code);
    }
    return changed;
}

bool PDynamic::LayoutGlyphs(STLpIntVector* records, const char* text, int limit, int direction,
                            float* widthChange)
{
    return RenderText(records, text, limit, direction, this, widthChange);
}

void PDynamic::FetchSystemFont()
{
    const char* name = GetFontName();
    if (!m_bSystemFont || m_pFontPool == nullptr || name == nullptr)
        return;
    CCFont* font = m_pFontPool->Find(name);
    // The result of Load is not looked at; the second Find decides. If that is null too, m_pFont
    // becomes null and LookupGlyph returns null for every code.
    if (font == nullptr) {
        m_pFontPool->Load(name);
        font = m_pFontPool->Find(name);
    }
    m_pFont = font;
}

PPolygroup* PDynamic::LookupGlyph(int code, bool usePool)
{
    if (m_pFont == nullptr)
        return nullptr;
    PPolygroup* glyph = m_pFont->GetElement(code);
    // Positions past the text (code 0) never make the pool render anything.
    const char* name = GetFontName();
    // Loads only when the pool's font of this name is the one in use, since the pool is addressed
    // by name while the glyph is read from m_pFont. The upper bound lets the code fit one
    // char16_t.
    if (glyph == nullptr && usePool && code > 0 && code <= 0xFFFF && m_pFontPool != nullptr && name != nullptr &&
        m_pFontPool->Find(name) == m_pFont) {
        const char16_t wide = static_cast<char16_t>(code);
        m_pFontPool->LoadGlyphs(name, &wide, 1);
        glyph = m_pFont->GetElement(code);
    }
    return m_pFont->GetGlyphOrDefault(glyph, code);
}
