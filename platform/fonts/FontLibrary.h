#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// System fonts by face name, on FreeType and fontconfig. This is the small layer
// the marking system's font code needs from the platform: open a face by name,
// read one of its tables, measure it, outline a glyph, list its characters.
// Metrics and outlines are those of the face at a cell height of 10000 units,
// measured the way the system's fonts have always been measured (see README.md).
//
// FreeType handles are not thread-safe: each library has its own FT_Library and
// one lock that every call of the library and of its faces takes.

namespace qx {

// Text metrics at cell height 10000 (usWinAscent + usWinDescent scaled to 10000).
struct FontMetrics {
    std::int32_t height = 0;           // ascent + descent
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    std::int32_t internalLeading = 0;  // height - em height
    std::int32_t emHeight = 0;         // units per em, scaled
    std::int32_t maxCharWidth = 0;     // hhea advanceWidthMax, scaled
    std::int32_t unitsPerEm = 0;
    double scale = 0.0;                // units of the 10000 cell per font unit
};

// One glyph's box: black box = control box, cell increment = advance (at least
// 1 x 1 for a glyph without ink, as the system's fonts report it).
struct GlyphMetrics {
    std::uint32_t blackBoxX = 0;
    std::uint32_t blackBoxY = 0;
    std::int32_t originX = 0;  // left of the black box
    std::int32_t originY = 0;  // top of the black box
    std::int16_t cellIncX = 0;
    std::int16_t cellIncY = 0;
};

struct UnicodeRange {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// The file a face name opens: the first scalable candidate of fontconfig's sorted
// list whose font format is "TrueType" (CFF outlines are cubic, which the glyph
// conversion does not take).
struct FaceFile {
    std::string path;
    int index = 0;
    std::string family;
};
bool FindFaceFile(std::string_view faceName, FaceFile& out);
// The same for a weight (100..900, 400 regular, 700 bold) and slant: fontconfig ranks the
// family first, then the style, so a family without that style gives its nearest face.
bool FindFaceFile(std::string_view faceName, int weight, bool italic, FaceFile& out);

// The styles a family has faces of (no synthesised ones): bits of FontStyleBits. Only
// scalable TrueType faces of normal width count; regular is book to medium weight, bold
// demibold and heavier, italic any slant but roman.
enum FontStyleBits : unsigned { kStyleRegular = 1, kStyleBold = 2, kStyleItalic = 4, kStyleBoldItalic = 8 };
unsigned GetFamilyStyles(std::string_view family);

class FontLibrary;

// An open face; owned by its library and valid while the library lives.
class FontFace {
public:
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace();

    const FaceFile& GetFile() const { return m_file; }

    // The bytes of an sfnt table ("cmap": 0x636D6170); false when the face has none.
    bool GetTable(std::uint32_t tag, std::vector<std::uint8_t>& out);
    bool GetMetrics(FontMetrics& out);
    // The glyph's outline at the 10000 cell, unhinted, as native outline data:
    // per contour a polygon header (byte size including the header, type 24,
    // start point) followed by curve records (type 1 lines, 2 quadratic
    // B-spline, 3 cubic; a point count; the points). Every number little-endian,
    // coordinates 16.16 fixed, y up. By glyph index, or by character code
    // through the face's character map. False when the glyph has no outline.
    bool GetNativeOutline(std::uint32_t glyph, bool byIndex, GlyphMetrics& metrics,
                          std::vector<std::uint8_t>& out);
    // The Unicode characters the face maps, folded into ranges, ascending; a face with only a
    // symbol map gives the codes of that map (0xF020 ...), one with only a BIG5 map the
    // Unicode characters of its BIG5 codes. Codes above 0xFFFF are not read.
    std::vector<UnicodeRange> GetUnicodeRanges();
    // The glyph index of a character code through the face's map (a BIG5 map is asked by
    // the character's BIG5 code); 0 when the face has no glyph for it.
    std::uint32_t GetGlyphIndex(std::uint32_t code);

private:
    friend class FontLibrary;
    struct Impl;
    FontFace(std::mutex& lock, std::unique_ptr<Impl> impl, FaceFile file);

    std::mutex& m_lock;
    std::unique_ptr<Impl> m_pImpl;
    FaceFile m_file;
};

class FontLibrary {
public:
    FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
    ~FontLibrary();

    // The face for a name, opened on first use and kept; null when no TrueType
    // face can be found or opened (also remembered).
    FontFace* Open(std::string_view faceName);
    // The face of a style (weight, italic), cached apart from the plain names.
    FontFace* Open(std::string_view faceName, int weight, bool italic);
    // A face from a file (fonts that are no system fonts, tests); not cached.
    std::unique_ptr<FontFace> OpenFile(const std::string& path, int index = 0);

    // A library for callers that own none.
    static FontLibrary& Shared();

private:
    struct Impl;
    FontFace* OpenCached(std::string key, const std::function<bool(FaceFile&)>& find);

    std::mutex m_lock;
    std::unique_ptr<Impl> m_pImpl;
    std::map<std::string, std::unique_ptr<FontFace>, std::less<>> m_faces;
};

// 'cmap' as a table tag.
constexpr std::uint32_t kCmapTag = 0x636D6170;

}  // namespace qx
