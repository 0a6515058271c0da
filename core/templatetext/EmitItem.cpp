/*
 * Turns the parser's current state into drawable records: each item or character becomes a PPath
 * filed under the sequence number of the current layer record. Text goes through EmitGlyph, which
 * asks GetGlyph for the shape in the context's font and hands it to EmitItem. SelectFont must have
 * set that font first, and GetGlyph and PreloadDigitGlyphs may replace it when the font pool
 * supplies more characters. ReadAlignment stores the anchor codes in the same context.
 */
#include "core/templatetext/CParser.h"

#include "core/geometry/PProjection.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/CFontPool.h"
#include "core/persist/PPersistent.h"

#include <algorithm>

// With keep false the parser takes ownership of the item; with keep true it must already belong to
// someone else. The returned pointer is only borrowed, as the path itself stays in m_LayerPaths.
PPath* CParser::EmitItem(PPolygroup* item, const CTransMatrix& transform, bool keep, bool join)
{
    CParseContext& ctx = *m_pContext;
    CTransMatrix placed = transform;
    if (const PProjection* projection = ctx.m_Projection.Get())
        placed.SetProjection(projection);  // each item gets its own clone

    if (ctx.m_pLayerRecord == nullptr)
        NewLayerRecord();
    qx::LayerRecord& layer = *ctx.m_pLayerRecord;
    // Once defined by a LAYER statement, a record stays defined: the items after
    // the definition do not clear the byte.
    if (m_bLayerDefinition)
        layer.m_bDefined = 1;

    auto path = std::make_unique<PPath>();
    PPath::Naming naming;
    naming.componentName = GetComponentName();
    naming.uid = ctx.m_ComponentName ? std::string_view(*ctx.m_ComponentName) : std::string_view();
    naming.drawOptions = ctx.m_FillRecord.Get();
    path->Init(placed, item, ctx.m_Parameter, layer.m_iRepeat, layer.m_iDelay, layer.m_iMSeq,
               layer.m_bHasStartScript != 0, layer.m_bHasEndScript != 0,
               layer.m_Uid ? layer.m_Uid->c_str() : nullptr, layer.m_iScriptHeader, ctx.m_SecondParameter, naming);
    path->SetCellIndex(ctx.m_iCellIndex);
    path->SetCellCounter(ctx.m_iCellCounter);
    path->SetZOffset(ctx.m_iZOffset);

    if (!keep) {
        if (!m_pPolygroupList)
            m_pPolygroupList = std::make_unique<qx::OwnedList<PPolygroup>>();
        m_pPolygroupList->emplace_back(item);
    }
    PPath* record = path.get();
    m_LayerPaths[layer.m_iMSeq].push_back(std::move(path));
    if (join)
        JoinDrawingPath(*record);
    // The flag serves one item only; left set, it would mark the records of later layers as
    // defined too.
    m_bLayerDefinition = 0;
    return record;
}

PPath* CParser::EmitItem(std::unique_ptr<PPolygroup> item, const CTransMatrix& transform, bool join)
{
    if (!m_pPolygroupList)
        m_pPolygroupList = std::make_unique<qx::OwnedList<PPolygroup>>();
    PPolygroup* taken = item.get();
    m_pPolygroupList->push_back(std::move(item));
    // Passes keep as true because the list already owns the item; false would add it a second
    // time.
    return EmitItem(taken, transform, true, join);
}

// A null name picks the default font and leaves the pool and missing-font flags untouched.
void CParser::SelectFont(const char* name)
{
    CParseContext& ctx = *m_pContext;
    ctx.m_pFont = nullptr;
    if (name == nullptr) {
        ctx.m_pFont = ctx.FindDefaultFont();
        return;
    }
    CCFont* font = nullptr;
    if (!m_bSystemFontMode)
        font = ctx.FindFont(name);
    if (m_bSystemFontMode || font == nullptr)
        m_bReachedForPool = 1;
    if ((m_bSystemFontMode || font == nullptr) && m_pFontPool != nullptr) {
        font = m_pFontPool->Find(name);
        if (font == nullptr)
            font = m_pFontPool->Load(name);
        // Set even if the pool finds nothing, so later names skip FindFont and go straight to the
        // pool.
        m_bSystemFontMode = 1;
    }
    // Recorded before the fallback below, which would otherwise hide that the named font was not
    // found.
    m_bFontMissing = font == nullptr ? 1 : 0;
    if (font == nullptr)
        font = ctx.FindDefaultFont();
    if (font == nullptr)
        Error(kErrFont);
    ctx.m_pFont = font;
}

PPolygroup* CParser::GetGlyph(int code)
{
    CParseContext& ctx = *m_pContext;
    if (ctx.m_pFont == nullptr)
        return nullptr;
    // Keeps 16 bits, so a negative code wraps: -23 becomes 65513.
    const int low = code & 0xFFFF;
    PPolygroup* glyph = ctx.m_pFont->GetElement(low);
    if (glyph == nullptr && m_bSystemFontMode && m_pFontPool != nullptr) {
        const char16_t c = static_cast<char16_t>(low);
        const char* name = m_SystemFontName ? m_SystemFontName->c_str() : nullptr;
        if (CCFont* extended = m_pFontPool->LoadGlyphs(name, &c, 1)) {
            // The context moves to the font returned by the pool, so callers must read m_pFont
            // again afterwards.
            ctx.m_pFont = extended;
            glyph = extended->GetElement(low);
        }
    }
    // Code 0 may yield null; it gets no substitute glyph.
    if (low == 0)
        return glyph;
    return ctx.m_pFont->GetGlyphOrDefault(glyph, low);
}

void CParser::PreloadDigitGlyphs()
{
    CParseContext& ctx = *m_pContext;
    if (!m_bSystemFontMode || m_pFontPool == nullptr || ctx.m_pFont == nullptr)
        return;
    const char16_t digits[10] = {u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9'};
    const char* name = m_SystemFontName ? m_SystemFontName->c_str() : nullptr;
    if (CCFont* font = m_pFontPool->LoadGlyphs(name, digits, 10))
        ctx.m_pFont = font;
}

PPath* CParser::EmitGlyph(int code)
{
    CParseContext& ctx = *m_pContext;
    if (ctx.m_pFont == nullptr)
        Error(kErrFont);
    if (!m_pReferencedList)
        m_pReferencedList = std::make_unique<std::vector<CSubject*>>();
    auto& referenced = *m_pReferencedList;
    CSubject* font = ctx.m_pFont;
    // Each font is reloaded only on its first use here. It is listed before the attempt, so a
    // failed reload is not repeated.
    if (std::find(referenced.begin(), referenced.end(), font) == referenced.end()) {
        referenced.push_back(font);
        try {
            ctx.m_pFont->ReloadElements();
        } catch (const PPersistent::Exception&) {
            // An unreadable font file leaves the font without glyphs: the
            // fallback glyphs are drawn instead.
        }
    }
    PPolygroup* glyph = GetGlyph(code);
    return EmitItem(glyph, CTransMatrix(), true, true);
}

void CParser::ReadAlignment()
{
    CParseContext& ctx = *m_pContext;
    // Returns the letter's position counted from 1, or 0 when the axis is absent, which leaves the
    // anchor part unchanged. "HM,VT" gives 2 and 3.
    auto readPart = [this](char axis, const char* letters) -> int {
        SkipBlanks();
        if (m_pCurrent >= m_pEnd || *m_pCurrent != axis)
            return 0;
        ++m_pCurrent;
        SkipBlanks();
        for (int i = 0; i < 3; ++i) {
            if (m_pCurrent < m_pEnd && *m_pCurrent == letters[i]) {
                ++m_pCurrent;
                ReadComma();
                return i + 1;
            }
        }
        Error(kErrKeyword);
    };
    if (int h = readPart('H', "LMR"))
        ctx.m_Anchor.m_iFirst = h;
    if (int v = readPart('V', "BMT"))
        ctx.m_Anchor.m_iSecond = v;
}
