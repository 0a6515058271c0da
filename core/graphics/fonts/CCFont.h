#pragma once
#include "core/graphics/polygroups/PPolygroup.h"
#include "core/persist/CSubject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class CIStream;
class COStream;

// The font of the marking system: UTF-16 codes mapped to glyphs, a width per
// code and three metrics. Stroke glyphs are CPolygroup items ("CP"), outline
// glyphs CGraphObject items ("CG"); one font may hold both.
//
// Record ("CFont"):
//   "V3:" uuid ':' cellHeight ':' baseline ':' sizeFactor ':' count ':'
//   then per glyph, ascending code: code ':' width ':' class ':' <glyph record>
//   then the trailer. Read back: V0 (no tag, stroke glyphs without class
//   names, codes below 32 dropped), "V1:" (no UUID), "V2:" (no size factor),
//   "V3:", and 'M' + byte count + the bytes of an MCL font file.
//
// A database font may hold only its header; the glyphs then come from the
// font's own file "<name>.fn.gz" on first use (ReloadElements).
//
// Read failures throw PPersistent::Exception: 1793 no name / own file refused
// or unreadable, 1794 malformed record or MCL data, 2323 own file missing.
// A failed read leaves the font without glyphs.
class CCFont : public CSubject {
public:
    static constexpr const char* kClassName = "CFont";
    using GlyphMap = std::map<std::int32_t, std::unique_ptr<PPolygroup>>;
    using WidthMap = std::map<std::int32_t, std::int32_t>;

    explicit CCFont(CPerDatabase* database = nullptr);
    ~CCFont() override;

    // --- persistent object ---
    void Store(COStream& os) override;
    void Restore(CIStream& is) override;
    const char* GetClassName() const override { return kClassName; }
    // Name and time stamp, metrics, size factor, deep copies of the glyphs on
    // this font's database, widths, loaded flag and UUID.
    void Assign(const PPersistent& source) override;
    bool IsComplete() const override { return m_bLoaded; }

    // --- metrics and widths ---
    // The stored width, 0 when the code has none. Never loads the glyphs.
    int GetCharWidth(int code) const;
    int GetCellHeight() const { return m_iCellHeight; }
    int GetBaseline() const { return m_iBaseline; }
    int GetCellWidth() const { return m_iCellWidth; }
    void SetMetrics(int cellHeight, int baseline, int cellWidth);
    float GetSizeFactor() const { return m_fSizeFactor; }
    bool IsAutoFactor() const { return m_bAutoFactor; }
    void SetSizeFactor(float factor, bool autoFactor);
    // Cell width = the largest width stored for the codes 0..255 (0 when none).
    void UpdateCellWidth();

    // --- glyphs ---
    // Stores glyph (owned from now on; may be null) and width under the code. A
    // different glyph held there before is deleted.
    void SetElement(int code, std::unique_ptr<PPolygroup> glyph, int width);
    // Enters a glyph made elsewhere (a host's graphic object) under the code:
    // its reference point becomes (xOffset, yOffset) and its advance and the
    // code's width entry the width, each truncated to an integer (offsets clamped
    // to 16 bits). False for a null glyph or a negative code.
    bool AddGlyph(int code, std::unique_ptr<PPolygroup> glyph, float xOffset, float width, float yOffset);
    // Deletes the glyph and the width of the code; false when it had neither.
    bool RemoveElement(int code);
    // ReloadElements, then the glyph of the code; null when none (never throws).
    PPolygroup* GetElement(int code);
    // The glyph of the code as held now, without loading anything.
    PPolygroup* FindElement(int code) const;
    // The fallback chain for what GetElement(code) gave: empty or missing glyphs
    // become '?', then the '?' of the database's default font ("Defaults"/"Font").
    PPolygroup* GetGlyphOrDefault(PPolygroup* glyph, int code);
    // Loads the glyphs from the own file under the font folder when they are not
    // loaded. Without a name only a line goes to stderr; a refused name or an
    // unreadable file throws 1793.
    void ReloadElements();
    // The first glyph of the codes 32..255 is a stroke glyph, or there is none.
    bool IsStrokeFont() const;
    // Deletes every glyph and width.
    void ClearElements();
    bool IsLoaded() const { return m_bLoaded; }
    void SetLoaded(bool loaded) { m_bLoaded = loaded; }
    int GetGlyphCount() const { return static_cast<int>(m_pGlyphs.size()); }
    const GlyphMap& GetGlyphs() const { return m_pGlyphs; }
    const WidthMap& GetWidths() const { return m_pWidths; }

    // Applies the stroke-glyph box of this font: reference (0, -baseline),
    // the width, height 0.6 of the cell height.
    void SetStrokeGlyphBox(PPolygroup& glyph, int width) const;

    // Reads 'M' font data (the 'M' already taken): byte count and MCL bytes.
    // False when the stream has already failed; throws 1794 on broken data.
    bool LoadMCLFont(CIStream& is);

private:
    struct ReadState;
    // Header and (with readGlyphs) glyphs from step "first character" on.
    void ReadBody(CIStream& is, bool readGlyphs);
    void ReadGlyphs(CIStream& is, int version, int count, ReadState& state);
    void ParseMcl(std::string_view bytes);
    // Reads the own file named by the font's name (own-file flag set).
    void RestoreFromOwnFile();
    void ReadFileText(std::string_view text, bool trailerInStream);

    GlyphMap m_pGlyphs;
    WidthMap m_pWidths;
    std::int32_t m_iCellHeight = 0;
    std::int32_t m_iBaseline = 0;
    std::int32_t m_iCellWidth = 0;
    bool m_bLoaded = false;
    float m_fSizeFactor = 1.0f;
    bool m_bAutoFactor = true;
};

namespace qx {
// 0.6 of the cell height, truncated: the height of stroke glyphs.
inline std::int32_t NominalGlyphHeight(std::int32_t cellHeight)
{
    return static_cast<std::int32_t>(std::int64_t{cellHeight} * 12 / 20);
}

// Puts "CFont" into the class registry (static libraries drop self-registering
// files); also registers the glyph classes "CP" and "CG".
void RegisterFontClass();

// The folder from which fonts whose glyphs were not loaded take their own file
// ("<folder>/<name>.fn.gz"). Default "/Vornalis/Database" (the controller's
// database folder); the program sets it from its controller root.
std::string GetFontReloadFolder();
// Replaces it for the whole process; an empty folder restores the default.
void SetFontReloadFolder(std::string folder);
}  // namespace qx
