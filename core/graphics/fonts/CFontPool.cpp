/*
 * Makes fonts from the system's faces on request and keeps them under their face names until a
 * purge drops the idle ones. Load looks a name up first and builds a font on a miss; LoadGlyphs
 * goes through either and then hands RenderGlyph the codes the font lacks. The lookups and the
 * purge share m_bNewRound and m_InUse, so SuspendPurge has to come before the lookups of a pass
 * and PurgeUnused after them.
 */
#include "core/graphics/fonts/CFontPool.h"

#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/fonts/TrueTypeGlyphs.h"
#include "core/persist/Bidi.h"
#include "platform/fonts/FontLibrary.h"

CFontPool::CFontPool() = default;
CFontPool::~CFontPool() = default;

CCFont* CFontPool::Find(const char* name)
{
    if (!name)
        return nullptr;
    auto it = m_Fonts.find(std::string_view(name));
    if (it == m_Fonts.end())
        return nullptr;
    // The marks of the previous pass are dropped at the first hit of the new one, not in
    // SuspendPurge, so a pass without a hit keeps them.
    if (m_bNewRound) {
        m_bNewRound = false;
        m_InUse.clear();
    }
    m_InUse.emplace(name);
    return it->second.get();
}

CSysFontPool::CSysFontPool(CPerDatabase* database)
    : m_pDatabase(database), m_pLibrary(std::make_unique<qx::FontLibrary>())
{
}

CSysFontPool::~CSysFontPool()
{
    m_Fonts.clear();  // the fonts before the library their glyphs came from
}

CCFont* CSysFontPool::Find(const char* name)
{
    CCFont* font = CFontPool::Find(name);
    if (font)
        font->SetDatabase(m_pDatabase);
    return font;
}

bool CSysFontPool::Add(const char* name, std::unique_ptr<CCFont> font)
{
    if (!name || !font)
        return false;
    auto& slot = m_Fonts[std::string(name)];
    if (slot.get() != font.get())
        slot = std::move(font);
    else
        (void)font.release();  // the pooled font itself: one owner stays
    return true;
}

void CSysFontPool::SuspendPurge()
{
    m_bNewRound = true;
}

void CSysFontPool::PurgeUnused()
{
    // If the flag is still up, no lookup has hit since SuspendPurge; the marks are then those of
    // an earlier pass and must not decide what is deleted.
    if (m_bNewRound) {
        m_bNewRound = false;
        return;
    }
    for (auto& [name, font] : m_Fonts)
        if (m_InUse.find(name) == m_InUse.end())
            font.reset();
}

CCFont* CSysFontPool::Load(const char* name)
{
    if (!name)
        return nullptr;
    if (CCFont* font = Find(name))
        return font;
    auto font = std::make_unique<CCFont>(m_pDatabase);
    if (qx::FontFace* face = m_pLibrary->Open(name)) {
        qx::FontMetrics metrics;
        if (face->GetMetrics(metrics))
            font->SetMetrics(metrics.ascent, 0, metrics.maxCharWidth);
    }
    // Its glyphs are rendered on demand: there is no file to reload them from.
    font->SetLoaded(true);
    RenderGlyph('?', name, font.get());
    CCFont* result = font.get();
    Add(name, std::move(font));
    return result;
}

CCFont* CSysFontPool::LoadGlyphs(const char* name, const char16_t* codes, int count)
{
    if (!codes)
        return nullptr;
    CCFont* font = Find(name);
    if (!font)
        font = Load(name);
    if (!font)
        return nullptr;
    for (int i = 0; i < count; ++i)
        if (!font->GetElement(codes[i]))
            RenderGlyph(codes[i], name, font);
    return font;
}

bool CSysFontPool::RenderGlyph(int code, const char* name, CCFont* font)
{
    if (!font || !name)
        return false;
    auto glyph = std::make_unique<CGraphObject>(font->GetDatabase());
    // The range test comes before the cast because char16_t keeps 16 bits: 0x1064B would be tested
    // as 0x064B.
    glyph->SetCombiningMark(code >= 0 && code <= 0xFFFF && IsArabicMark(static_cast<char16_t>(code)));
    const auto logFont = MakeSystemLogFont(name);
    qx::GlyphMetrics metrics;
    std::unique_ptr<CGraphShape> shape = GetGlyphShape(logFont.get(), code, metrics, *m_pLibrary);
    // The font is touched only once a shape exists, so a failure here leaves its glyphs as they
    // were.
    if (!shape)
        return false;
    PPolygroup& item = *glyph;
    item.SetHeight(static_cast<std::int32_t>(metrics.blackBoxY));
    item.SetRefPoint(0, 0);
    item.SetWidth(metrics.cellIncX);
    glyph->AddShape(shape.release(), 1);
    font->SetElement(code, std::move(glyph), static_cast<int>(metrics.blackBoxX));
    return true;
}
