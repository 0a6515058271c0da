#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

class CCFont;
class CPerDatabase;
namespace qx {
class FontLibrary;
}

// Fonts kept by name outside the object database. A user of a pool announces a
// pass (SuspendPurge), looks fonts up during it (Find marks them) and afterwards
// drops the fonts the pass did not use (PurgeUnused). The pool owns its fonts; a
// purged name keeps an empty entry.
class CFontPool {
public:
    CFontPool();
    CFontPool(const CFontPool&) = delete;
    CFontPool& operator=(const CFontPool&) = delete;
    virtual ~CFontPool();

    // The pooled font, marked as used in this pass; null for a null or unknown
    // name and for a purged one.
    virtual CCFont* Find(const char* name);
    // The font of the name, made on first request; null when it cannot be had.
    virtual CCFont* Load(const char* name) = 0;
    // The font with glyphs for every one of the count codes it can have.
    virtual CCFont* LoadGlyphs(const char* name, const char16_t* codes, int count) = 0;

    // Number of names (purged ones included) and whether a name is in use this pass.
    int GetNameCount() const { return static_cast<int>(m_Fonts.size()); }
    bool IsInUse(std::string_view name) const { return m_InUse.find(name) != m_InUse.end(); }

protected:
    std::map<std::string, std::unique_ptr<CCFont>, std::less<>> m_Fonts;
    std::set<std::string, std::less<>> m_InUse;
    bool m_bNewRound = false;
};

// The pool of the system's TrueType fonts: a font is made for a face name on
// first request with the face's metrics and its '?' glyph; further glyphs are
// rendered as texts need them. Each pool has its own FreeType library.
class CSysFontPool : public CFontPool {
public:
    explicit CSysFontPool(CPerDatabase* database = nullptr);
    ~CSysFontPool() override;

    // CFontPool::Find; a found font is moved onto the pool's database.
    CCFont* Find(const char* name) override;
    // Puts the font under the name, deleting the font held there before. False
    // (the font is deleted) for a null name or font.
    bool Add(const char* name, std::unique_ptr<CCFont> font);
    // Announces a pass.
    void SuspendPurge();
    // Deletes the fonts the pass did not find; nothing when it found none.
    void PurgeUnused();
    CCFont* Load(const char* name) override;
    CCFont* LoadGlyphs(const char* name, const char16_t* codes, int count) override;
    void SetDatabase(CPerDatabase* database) { m_pDatabase = database; }
    CPerDatabase* GetDatabase() const { return m_pDatabase; }

    // Renders the glyph of the code of face name into the font; false when the
    // face has no outline for it (the font then stays without the glyph).
    bool RenderGlyph(int code, const char* name, CCFont* font);

private:
    CPerDatabase* m_pDatabase = nullptr;
    std::unique_ptr<qx::FontLibrary> m_pLibrary;
};
