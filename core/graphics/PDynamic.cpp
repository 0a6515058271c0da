/*
 * Keeps a field's default text and its value, decides which one is in force, and puts the glyphs
 * of a text into records. Storing a value notifies the drawing path, whereas setting a default
 * does not. The path and the font are borrowed, and either may be null.
 */
#include "core/graphics/PDynamic.h"

#include "core/graphics/CCFont.h"
#include "core/graphics/PDrawingPath.h"
#include "core/graphics/PPath.h"
#include "core/persist/STLpIntVector.h"
#include "core/persist/Utf.h"

#include <cstring>

void PDynamic::SetDefault(const char* text)
{
    // Repeating the current default is ignored, so a value in force survives it.
    if (text == nullptr || (m_Default && text == m_Default->c_str()))
        return;
    m_Default = text;
    m_Value.reset();
    m_bUsesDefault = true;
}

int PDynamic::SetValue(const char* text)
{
    if (text == nullptr)
        return 0;
    if (!m_Default) {
        SetDefault(text);
        return 1;
    }
    // With default "A" and value "B", setting "A" stores "A" as the value and does not return to
    // default mode.
    if (*m_Default == text) {
        if (m_bUsesDefault)
            return 1;
        // A field that shows a value keeps showing one, even the default text.
        m_Value.reset();
    }
    m_bUsesDefault = false;
    m_Value = text;
    m_iLength = static_cast<int>(std::strlen(text));
    if (m_pDrawingPath)
        m_pDrawingPath->Update(0, 0.0f, nullptr);
    return 1;
}

const char* PDynamic::GetValue() const
{
    if (!m_bUsesDefault && m_Value)
        return m_Value->c_str();
    return GetDefault();
}

const char* PDynamic::GetDisplayText() const
{
    if (m_bUsesDefault)
        return GetDefault();
    return m_Value ? m_Value->c_str() : nullptr;
}

bool PDynamic::LayoutGlyphs(STLpIntVector* records, const char* text, int limit, int /*direction*/,
                            float* widthChange)
{
    if (records == nullptr || text == nullptr)
        return false;
    // A failed conversion counts as empty text, so the records get the glyph of character 0.
    const std::u16string wide = Utf8ToWide(text).value_or(std::u16string());
    bool changed = false;
    int next = 0;
    // Uses up one list position per call, even when its record is null. A record that already has
    // the glyph adds no width and does not count as changed.
    auto put = [&](int code) {
        PPath* record = records->GetPtrAt<PPath>(next++);
        if (record == nullptr)
            return;
        PPolygroup* glyph = nullptr;
        if (m_pFont != nullptr)
            glyph = m_pFont->GetGlyphOrDefault(m_pFont->GetElement(code), code);
        if (record->GetItem() == glyph)
            return;
        const float change = record->SetItem(glyph);
        if (widthChange != nullptr)
            *widthChange += change;
        changed = true;
    };
    // Text positions and records advance separately: "A", tab, "B" with limit 3 fills seven
    // records if there are enough.
    for (int j = 0; j < limit && next < records->Count(); ++j) {
        const int code = j < static_cast<int>(wide.size()) ? wide[j] : 0;
        if (code >= 0x202A && code <= 0x202E)
            continue;
        if (code == '\t') {
            for (int k = 0; k < 5 && next < records->Count(); ++k)
                put(' ');
            continue;
        }
        put(code);
    }
    return changed;
}
