/*
 * Keeps a font as two ordered maps on the same integer codes, one owning the glyphs and one
 * holding their widths, beside the metrics and a size factor. Glyphs enter through SetElement or
 * AddGlyph, or are deep-copied by Assign. GetElement first has ReloadElements fill a font that is
 * not marked loaded, then looks the code up; GetGlyphOrDefault takes that result on through the
 * replacements. Whoever fills a font by hand must mark it loaded, because a later reload from its
 * file discards the glyphs it held. The reload folder is shared by the whole process behind one
 * mutex.
 */
#include "core/graphics/fonts/CCFont.h"

#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/persist/Bidi.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "core/persist/DbNames.h"
#include "core/persist/Guid.h"
#include "core/persist/OwnFiles.h"

#include <algorithm>
#include <mutex>

using Exception = PPersistent::Exception;

namespace {

constexpr const char* kDefaultFontName = "STAND-1L";
constexpr char kDefaultReloadFolder[] = "/Vornalis/Database";

std::mutex& FolderMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& FolderSetting()
{
    static std::string folder;
    return folder;
}

std::unique_ptr<PPersistent> MakeFont(CPerDatabase* database)
{
    return std::make_unique<CCFont>(database);
}

// Self-registration for builds that keep this file; RegisterFontClass for those that don't.
const char* const g_registeredName = PPersistent::RegisterClass(CCFont::kClassName, &MakeFont);

}  // namespace

void qx::RegisterFontClass()
{
    static const char* const name = PPersistent::RegisterClass(CCFont::kClassName, &MakeFont);
    (void)name;
    (void)g_registeredName;
    qx::RegisterPolygroupClass();
    qx::RegisterGraphObjectClass();
}

std::string qx::GetFontReloadFolder()
{
    std::lock_guard lock(FolderMutex());
    // Hands out a copy made under the lock; a reference could change under the caller when another
    // thread calls SetFontReloadFolder.
    return FolderSetting().empty() ? std::string(kDefaultReloadFolder) : FolderSetting();
}

void qx::SetFontReloadFolder(std::string folder)
{
    std::lock_guard lock(FolderMutex());
    FolderSetting() = std::move(folder);
}

CCFont::CCFont(CPerDatabase* database) : CSubject(database)
{
    qx::RegisterFontClass();
    SetUuid(NewGuidId());
}

CCFont::~CCFont() = default;

// ---------------------------------------------------------------- metrics

int CCFont::GetCharWidth(int code) const
{
    auto it = m_pWidths.find(code);
    return it == m_pWidths.end() ? 0 : it->second;
}

void CCFont::SetMetrics(int cellHeight, int baseline, int cellWidth)
{
    m_iCellHeight = cellHeight;
    m_iBaseline = baseline;
    m_iCellWidth = cellWidth;
}

void CCFont::SetSizeFactor(float factor, bool autoFactor)
{
    m_fSizeFactor = factor;
    m_bAutoFactor = autoFactor;
}

void CCFont::UpdateCellWidth()
{
    // Starting from 0 means negative widths never count. With widths 500 for code 65 and 900 for
    // code 300 the result is 500.
    std::int32_t widest = 0;
    for (auto it = m_pWidths.lower_bound(0); it != m_pWidths.end() && it->first <= 255; ++it)
        widest = std::max(widest, it->second);
    m_iCellWidth = widest;
}

void CCFont::SetStrokeGlyphBox(PPolygroup& glyph, int width) const
{
    // Widened to 64 bits before the sign change, because the smallest 32-bit baseline has no
    // positive counterpart. A baseline of 1040 gives -1040.
    glyph.SetRefPoint(0, static_cast<int16_t>(-std::int64_t{m_iBaseline}));  // held in 16 bits
    glyph.SetWidth(width);
    glyph.SetHeight(qx::NominalGlyphHeight(m_iCellHeight));
}

// ---------------------------------------------------------------- glyphs

void CCFont::SetElement(int code, std::unique_ptr<PPolygroup> glyph, int width)
{
    auto& slot = m_pGlyphs[code];
    // Moving in a pointer the slot already holds would delete the glyph just stored, hence the
    // comparison.
    if (slot.get() != glyph.get())
        slot = std::move(glyph);
    else
        (void)glyph.release();  // the same glyph again: keep the one owner
    m_pWidths[code] = width;
}

bool CCFont::AddGlyph(int code, std::unique_ptr<PPolygroup> glyph, float xOffset, float width, float yOffset)
{
    // A refused glyph is gone as well: the parameter owns it and deletes it on return.
    if (!glyph || code < 0)
        return false;
    auto truncated = [](float value, float low, float high) {
        // True only for NaN, which clamp would pass on to a cast with no defined result.
        if (!(value == value))
            return 0;
        return static_cast<int>(std::clamp(value, low, high));
    };
    // 2147483520 is the largest float below 2^31; 2147483647 would round up to 2^31, too big for
    // the int cast.
    const int advance = truncated(width, -2147483520.0f, 2147483520.0f);
    glyph->SetRefPoint(static_cast<int16_t>(truncated(xOffset, -32768.0f, 32767.0f)),
                       static_cast<int16_t>(truncated(yOffset, -32768.0f, 32767.0f)));
    glyph->SetWidth(advance);
    SetElement(code, std::move(glyph), advance);
    return true;
}

bool CCFont::RemoveElement(int code)
{
    const bool hadGlyph = m_pGlyphs.erase(code) != 0;
    const bool hadWidth = m_pWidths.erase(code) != 0;
    return hadGlyph || hadWidth;
}

PPolygroup* CCFont::FindElement(int code) const
{
    auto it = m_pGlyphs.find(code);
    return it == m_pGlyphs.end() ? nullptr : it->second.get();
}

PPolygroup* CCFont::GetElement(int code)
{
    try {
        ReloadElements();
    } catch (const Exception&) {
        // A font whose file is gone draws nothing; the fallback chain takes over.
    }
    return FindElement(code);
}

PPolygroup* CCFont::GetGlyphOrDefault(PPolygroup* glyph, int code)
{
    if (code == 0)
        return glyph;
    if (!glyph)
        glyph = GetElement('?');
    // The spaces 32 and 0x3000 are rightly blank, so an empty glyph is kept for them.
    if (glyph && code != 32 && code != 0x3000) {
        const qx::ItemKind kind = glyph->GetKind();
        if ((kind == qx::ItemKind::GraphObject || kind == qx::ItemKind::Polygroup) && glyph->IsEmpty())
            glyph = GetElement('?');
    }
    if (glyph || !m_pDatabase)
        return glyph;
    const PPersistent* entry = m_pDatabase->GetEntry(qx::db::kDefaults, qx::db::kFont);
    if (!entry)
        return nullptr;
    std::string name = kDefaultFontName;
    if (const auto* text = dynamic_cast<const CTextString*>(entry); text && text->GetText())
        name = text->GetText();
    // An entry of another class, or none at all, gives null. Calling GetElement rather than
    // GetGlyphOrDefault ends the chain here, even if the default font is this one.
    auto* font = dynamic_cast<CCFont*>(m_pDatabase->GetEntry(qx::db::kFont, name.c_str()));
    return font ? font->GetElement('?') : nullptr;
}

bool CCFont::IsStrokeFont() const
{
    // The first non-null glyph decides for the whole font, even a mixed one. Nothing is loaded
    // here, so a font still without glyphs counts as a stroke font.
    auto it = m_pGlyphs.lower_bound(32);
    for (; it != m_pGlyphs.end() && it->first <= 255; ++it)
        if (it->second)
            return it->second->GetKind() != qx::ItemKind::GraphObject;
    return true;
}

void CCFont::ClearElements()
{
    m_pGlyphs.clear();
    m_pWidths.clear();
}

void CCFont::Assign(const PPersistent& source)
{
    PPersistent::Assign(source);
    const auto* other = dynamic_cast<const CCFont*>(&source);
    // Must come before ClearElements: assigning a font to itself would otherwise wipe the glyphs
    // to be copied.
    if (!other || other == this)
        return;
    ClearElements();
    m_iCellHeight = other->m_iCellHeight;
    m_iBaseline = other->m_iBaseline;
    m_iCellWidth = other->m_iCellWidth;
    m_fSizeFactor = other->m_fSizeFactor;
    m_bAutoFactor = other->m_bAutoFactor;
    for (const auto& [code, glyph] : other->m_pGlyphs) {
        std::unique_ptr<PPolygroup> copy;
        if (const auto* outline = dynamic_cast<const CGraphObject*>(glyph.get())) {
            auto object = std::make_unique<CGraphObject>(*outline);
            object->SetDatabase(m_pDatabase);
            copy = std::move(object);
        } else if (const auto* stroke = dynamic_cast<const CPolygroup*>(glyph.get())) {
            auto group = std::make_unique<CPolygroup>(m_pDatabase, CPolygroup::kFactoryCapacity);
            *group = *stroke;
            group->SetDatabase(m_pDatabase);
            copy = std::move(group);
        } else if (glyph) {
            // Any other glyph class has no copy of its own here and becomes a CPolygroup with what
            // CopyBoxFrom takes over.
            auto group = std::make_unique<CPolygroup>(m_pDatabase, CPolygroup::kFactoryCapacity);
            group->CopyBoxFrom(*glyph);
            copy = std::move(group);
        }
        m_pGlyphs[code] = std::move(copy);
    }
    m_pWidths = other->m_pWidths;
    m_bLoaded = other->m_bLoaded;
    SetUuid(other->GetUuid());
}
