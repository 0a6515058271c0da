/*
 * Finds TrueType files by name through fontconfig and reads their tables, metrics, outlines and
 * character ranges through FreeType. A request goes from Open to OpenCached, which looks for a
 * file with FindFaceFile, loads it with OpenFile and keeps the face under the request's key. The
 * library and the faces it opens share one mutex that is not recursive, so code holding it must
 * not call a method that takes it, nor destroy a FontFace.
 */
#include "platform/fonts/FontLibrary.h"

#include "platform/fonts/Big5.h"
#include "platform/fonts/internal/NativeOutline.h"
#include "platform/sys/BoundedFile.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace qx {

namespace {

// A font's Windows ascent plus descent is scaled to this height, whatever its own units; metrics
// and outlines are all given in that scale.
constexpr double kCellHeight = 10000.0;
// The last character code a map is read to: the program's texts are UTF-16.
constexpr FT_ULong kLastMappedCode = 0xFFFF;
// Larger font files are not opened (the largest CJK collections stay far below).
constexpr std::uint64_t kMaxFontFileBytes = std::uint64_t{256} << 20;

std::int32_t Scaled(double value, double scale)
{
    // Rounds to the nearest integer, halves away from zero.
    return static_cast<std::int32_t>(std::lround(value * scale));
}

// Selects a map of that encoding that the font itself holds; FreeType also makes a Unicode
// map from glyph names for a font without one (no 'cmap' subtable, so no format), which
// must not hide a BIG5 map.
bool SelectOwnMap(FT_Face face, FT_Encoding encoding)
{
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap map = face->charmaps[i];
        if (map->encoding == encoding && FT_Get_CMap_Format(map) >= 0)
            return FT_Set_Charmap(face, map) == 0;
    }
    // Nothing was selected: the face keeps its current map, and the caller can try another
    // encoding.
    return false;
}

}  // namespace

// ---------------------------------------------------------------- fontconfig

namespace {

// A missing property counts as a no. The format test matters because CFF fonts are scalable too.
bool IsTrueTypeOutline(FcPattern* font)
{
    FcBool scalable = FcFalse;
    FcChar8* format = nullptr;
    if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable)
        return false;
    return FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
           std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0;
}

// A null weight leaves both weight and slant out of the pattern, and italic is then ignored.
bool FindFace(std::string_view faceName, const int* weight, bool italic, FaceFile& out)
{
    static const bool initialised = FcInit() == FcTrue;
    if (!initialised)
        return false;
    const std::string name(faceName);
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    if (weight) {
        // Fontconfig has its own weight scale: OpenType 400 becomes 80 and 700 becomes 200. The
        // clamp keeps the input within OpenType's range of 1 to 1000.
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(*weight, 1, 1000)));
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    }
    // Both substitutions have to run before the sort: they add the configured aliases and fill in
    // the properties the pattern leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The candidates come ordered by closeness, not filtered by name, so an unknown name can still
    // yield a substitute; out.family tells which family was really found.
    FcFontSet* candidates = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    bool found = false;
    for (int i = 0; candidates && i < candidates->nfont && !found; ++i) {
        FcPattern* font = candidates->fonts[i];
        FcBool scalable = FcFalse;
        FcChar8* format = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable)
            continue;
        if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
            std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0)
            continue;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
            continue;
        // The face's number within a collection file; it stays 0 when the property is missing.
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        FcChar8* family = nullptr;
        // The strings belong to the candidate set, so they are copied before it is destroyed.
        out.path = reinterpret_cast<const char*>(file);
        out.index = index;
        out.family = FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch
                         ? reinterpret_cast<const char*>(family)
                         : std::string();
        found = true;
    }
    if (candidates)
        FcFontSetDestroy(candidates);
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

bool FindFaceFile(std::string_view faceName, FaceFile& out)
{
    return FindFace(faceName, nullptr, false, out);
}

bool FindFaceFile(std::string_view faceName, int weight, bool italic, FaceFile& out)
{
    return FindFace(faceName, &weight, italic, out);
}

// Collects the styles as bits from every listed font of the family. FcFontList makes no
// substitutions, so unlike FindFace this gives 0 for a family that is not installed.
unsigned GetFamilyStyles(std::string_view family)
{
    static const bool initialised = FcInit() == FcTrue;
    const std::string name(family);
    if (!initialised || name.empty())
        return 0;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_SCALABLE, FC_FONTFORMAT, nullptr);
    FcFontSet* fonts = nullptr;
    if (pattern && objects) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        fonts = FcFontList(nullptr, pattern, objects);
    }
    unsigned styles = 0;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        // The getters leave these defaults alone when a property cannot be read, so such a font
        // counts as regular, upright and of normal width.
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        FcPatternGetInteger(font, FC_WIDTH, 0, &width);
        // Condensed and expanded fonts do not count towards the family's styles.
        if (!IsTrueTypeOutline(font) || width != FC_WIDTH_NORMAL)
            continue;
        // Oblique fonts count as italic.
        const bool italic = slant != FC_SLANT_ROMAN;
        // Demibold (180) and heavier count as bold, book (75) to medium (100) as regular. A light
        // font (50) fits neither range and sets no bit.
        if (weight >= FC_WEIGHT_DEMIBOLD)
            styles |= italic ? kStyleBoldItalic : kStyleBold;
        else if (weight >= FC_WEIGHT_BOOK && weight <= FC_WEIGHT_MEDIUM)
            styles |= italic ? kStyleItalic : kStyleRegular;
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    return styles;
}

// ---------------------------------------------------------------- faces

struct FontFace::Impl {
    FT_Face face = nullptr;
    // The raw bytes of tables already read, by tag.
    std::map<std::uint32_t, std::vector<std::uint8_t>> tables;
    // FT_Done_Face changes the library's own list of faces, so an Impl must be destroyed while the
    // mutex is held.
    ~Impl()
    {
        if (face)
            FT_Done_Face(face);
    }
};

// The mutex is only referenced: its owner must outlive the face.
FontFace::FontFace(std::mutex& lock, std::unique_ptr<Impl> impl, FaceFile file)
    : m_lock(lock), m_pImpl(std::move(impl)), m_file(std::move(file))
{
}

FontFace::~FontFace()
{
    std::lock_guard guard(m_lock);
    // Reset by hand because the guard is gone by the time members are destroyed, and the FreeType
    // face must be released under the lock.
    m_pImpl.reset();
}

bool FontFace::GetTable(std::uint32_t tag, std::vector<std::uint8_t>& out)
{
    std::lock_guard guard(m_lock);
    auto cached = m_pImpl->tables.find(tag);
    if (cached == m_pImpl->tables.end()) {
        FT_ULong length = 0;
        // With no buffer and a length of 0 the call only reports the table's size. A missing or
        // empty table is not cached, so the next request asks again.
        if (FT_Load_Sfnt_Table(m_pImpl->face, tag, 0, nullptr, &length) != 0 || length == 0)
            return false;
        std::vector<std::uint8_t> bytes(length);
        if (FT_Load_Sfnt_Table(m_pImpl->face, tag, 0, bytes.data(), &length) != 0)
            return false;
        cached = m_pImpl->tables.emplace(tag, std::move(bytes)).first;
    }
    // The caller gets its own copy, usable after the lock is released.
    out = cached->second;
    return true;
}

namespace {

// Takes no lock itself; the callers already hold it.
bool ReadMetrics(FT_Face face, FontMetrics& out)
{
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    // FreeType marks a font without an OS/2 table by the version 0xFFFF.
    if (!os2 || !hhea || os2->version == 0xFFFF)
        return false;
    const double cell = static_cast<double>(os2->usWinAscent) + os2->usWinDescent;
    if (cell <= 0.0 || face->units_per_EM == 0)
        return false;
    // For an ascent of 1800, a descent of 600 and 2048 units per em, the cell is 2400 and the
    // scale about 4.167. That gives 7500 and 2500, an em height of 8533 and an internal leading of
    // 1467.
    out.scale = kCellHeight / cell;
    out.ascent = Scaled(os2->usWinAscent, out.scale);
    out.descent = Scaled(os2->usWinDescent, out.scale);
    // Summed from the rounded parts, so ascent and descent add up to the height exactly.
    out.height = out.ascent + out.descent;
    out.unitsPerEm = face->units_per_EM;
    out.emHeight = Scaled(face->units_per_EM, out.scale);
    out.internalLeading = out.height - out.emHeight;
    out.maxCharWidth = Scaled(hhea->advance_Width_Max, out.scale);
    return true;
}

}  // namespace

bool FontFace::GetMetrics(FontMetrics& out)
{
    std::lock_guard guard(m_lock);
    return ReadMetrics(m_pImpl->face, out);
}

bool FontFace::GetNativeOutline(std::uint32_t glyph, bool byIndex, GlyphMetrics& metrics,
                                std::vector<std::uint8_t>& out)
{
    std::lock_guard guard(m_lock);
    FT_Face face = m_pImpl->face;
    FontMetrics font;
    // GetMetrics would try to take the held mutex a second time, hence the direct call.
    if (!ReadMetrics(face, font))
        return false;
    FT_UInt index = glyph;
    if (!byIndex) {
        // A BIG5 map is keyed by BIG5 codes: the character is asked by its BIG5 code.
        const bool big5 = face->charmap && face->charmap->encoding == FT_ENCODING_BIG5;
        if (big5 && (glyph = UnicodeToBig5(glyph)) == 0)
            return false;
        index = FT_Get_Char_Index(face, glyph);
        // Symbol fonts map their characters into the private area at 0xF000.
        if (index == 0 && face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL && glyph < 0x100)
            index = FT_Get_Char_Index(face, 0xF000 | glyph);
        // Index 0 is the font's missing-glyph shape: an unmapped character fails here, while a
        // caller asking by index may still load glyph 0.
        if (index == 0)
            return false;
    }
    if (index >= static_cast<FT_UInt>(face->num_glyphs))
        return false;
    // The outline arrives unhinted in font units, so font.scale is the only scaling applied.
    const FT_Int32 flags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM;
    if (FT_Load_Glyph(face, index, flags) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    const FT_Outline& outline = face->glyph->outline;
    FT_BBox box{};
    // The control box also covers off-curve points, so it can be larger than the drawn shape.
    FT_Outline_Get_CBox(&outline, &box);
    const bool ink = outline.n_points > 0;
    // A glyph without points, such as a space, gets a box of 1 by 1 at the origin and keeps its
    // advance; a very thin one is widened to at least 1.
    metrics.blackBoxX = ink ? static_cast<std::uint32_t>(std::max(1, Scaled(box.xMax - box.xMin, font.scale))) : 1;
    metrics.blackBoxY = ink ? static_cast<std::uint32_t>(std::max(1, Scaled(box.yMax - box.yMin, font.scale))) : 1;
    metrics.originX = ink ? Scaled(box.xMin, font.scale) : 0;
    metrics.originY = ink ? Scaled(box.yMax, font.scale) : 0;
    // Clamped before narrowing to 16 bits: 40000 becomes 32767 instead of wrapping to a negative
    // advance.
    metrics.cellIncX = static_cast<std::int16_t>(std::clamp(Scaled(face->glyph->advance.x, font.scale), -32768, 32767));
    metrics.cellIncY = 0;

    out.clear();
    std::vector<internal::OutlinePoint> points;
    int start = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        // FreeType stores the index of each contour's last point, so the end is inclusive and the
        // next contour starts one after it.
        const int end = outline.contours[c];
        points.clear();
        for (int k = start; k <= end && k < outline.n_points; ++k) {
            const char tag = FT_CURVE_TAG(outline.tags[k]);
            // Scaled but not rounded, so the contour writer gets the exact positions.
            points.push_back({outline.points[k].x * font.scale, outline.points[k].y * font.scale,
                              tag == FT_CURVE_TAG_ON    ? internal::PointKind::On
                              : tag == FT_CURVE_TAG_CUBIC ? internal::PointKind::Cubic
                                                          : internal::PointKind::Conic});
        }
        internal::AppendNativeContour(points, out);
        start = end + 1;
    }
    // A glyph without contours also succeeds, with out left empty.
    return true;
}

std::uint32_t FontFace::GetGlyphIndex(std::uint32_t code)
{
    std::lock_guard guard(m_lock);
    FT_Face face = m_pImpl->face;
    // As in GetNativeOutline, a BIG5 map needs the code translated first; a character BIG5 lacks
    // gives 0, the same answer as an unmapped one.
    if (face->charmap && face->charmap->encoding == FT_ENCODING_BIG5 && (code = UnicodeToBig5(code)) == 0)
        return 0;
    return FT_Get_Char_Index(face, code);
}

std::vector<UnicodeRange> FontFace::GetUnicodeRanges()
{
    std::lock_guard guard(m_lock);
    std::vector<UnicodeRange> ranges;
    FT_Face face = m_pImpl->face;
    // A symbol font maps its characters into the private area (0xF000 + code), which is
    // what the system reports as its ranges.
    if (!SelectOwnMap(face, FT_ENCODING_UNICODE) && !SelectOwnMap(face, FT_ENCODING_MS_SYMBOL) &&
        !SelectOwnMap(face, FT_ENCODING_BIG5) && FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
        return ranges;
    // A map's characters come in ascending order; the walk ends at the last code this
    // program can use (UTF-16), so a map that claims every 32-bit code costs no more than
    // one of the whole BMP.
    const bool big5 = face->charmap && face->charmap->encoding == FT_ENCODING_BIG5;
    std::vector<std::uint32_t> codes;
    FT_UInt index = 0;
    // FreeType sets the index to 0 when the map has no further character, which ends the walk.
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0 && code <= kLastMappedCode;
         code = FT_Get_Next_Char(face, code, &index)) {
        const auto c = big5 ? static_cast<std::uint32_t>(Big5ToUnicode(static_cast<std::uint16_t>(code)))
                            : static_cast<std::uint32_t>(code);
        // Codes that translate to no Unicode character are dropped, but only for a BIG5 map.
        if (c != 0 || !big5)
            codes.push_back(c);
    }
    // BIG5 order is not Unicode order, and the merging below needs ascending codes.
    if (big5)
        std::sort(codes.begin(), codes.end());
    for (const std::uint32_t c : codes) {
        // A code right after the last range extends it and a later one opens a new range: 65, 66,
        // 67, 97 become {65, 3} and {97, 1}. A repeated code meets neither condition and is
        // skipped.
        if (!ranges.empty() && ranges.back().first + ranges.back().count == c)
            ++ranges.back().count;
        else if (ranges.empty() || ranges.back().first + ranges.back().count < c)
            ranges.push_back({c, 1});
    }
    return ranges;
}

// ---------------------------------------------------------------- library

struct FontLibrary::Impl {
    FT_Library library = nullptr;
    ~Impl()
    {
        if (library)
            FT_Done_FreeType(library);
    }
};

FontLibrary::FontLibrary() : m_pImpl(std::make_unique<Impl>())
{
    // A failed start leaves the pointer null; OpenFile then returns no face, and the destructor
    // releases nothing.
    if (FT_Init_FreeType(&m_pImpl->library) != 0)
        m_pImpl->library = nullptr;
}

FontLibrary::~FontLibrary()
{
    m_faces.clear();  // faces first: they lock and use the library
}

std::unique_ptr<FontFace> FontLibrary::OpenFile(const std::string& path, int index)
{
    // Declared before the face, so on every early return the face is released while the mutex is
    // still held.
    std::lock_guard guard(m_lock);
    if (!m_pImpl->library)
        return nullptr;
    auto face = std::make_unique<FontFace::Impl>();
    // Only a regular file, checked on the descriptor that FreeType then opens again
    // (/proc/self/fd/N names that very file): a named pipe or a device never blocks it.
    BoundedFile checked(path, kMaxFontFileBytes);
    if (!checked.IsOpen())
        return nullptr;
    const std::string opened = "/proc/self/fd/" + std::to_string(checked.Descriptor());
    if (FT_New_Face(m_pImpl->library, opened.c_str(), index, &face->face) != 0) {
        // Keeps ~Impl from releasing a face that was never opened.
        face->face = nullptr;
        return nullptr;
    }
    // The descriptor had to stay open until here because the /proc path refers to it; FreeType now
    // has the file open itself.
    checked.Close();
    // Fonts holding only bitmaps are refused.
    if (!FT_IS_SCALABLE(face->face))
        return nullptr;
    // Prefer the font's own Unicode map; a symbol font keeps the map FreeType chose; a font
    // with neither answers through its BIG5 map.
    FT_Face loaded = face->face;
    if (!SelectOwnMap(loaded, FT_ENCODING_UNICODE) &&
        !(loaded->charmap && loaded->charmap->encoding == FT_ENCODING_MS_SYMBOL) &&
        !SelectOwnMap(loaded, FT_ENCODING_BIG5))
        FT_Select_Charmap(loaded, FT_ENCODING_UNICODE);
    FaceFile file;
    file.path = path;
    file.index = index;
    // FreeType leaves the family name null when the font gives none. OpenCached replaces this name
    // with the one fontconfig reported.
    file.family = face->face->family_name ? face->face->family_name : "";
    return std::unique_ptr<FontFace>(new FontFace(m_lock, std::move(face), std::move(file)));
}

FontFace* FontLibrary::Open(std::string_view faceName)
{
    // The lambda refers to faceName, which is fine because OpenCached calls it before returning
    // and does not keep it.
    return OpenCached(std::string(faceName), [&](FaceFile& file) { return FindFaceFile(faceName, file); });
}

FontFace* FontLibrary::Open(std::string_view faceName, int weight, bool italic)
{
    // A key no face name has: the styled faces live beside the plain names.
    std::string key = std::string(faceName) + '\x01' + std::to_string(weight) + (italic ? "i" : "r");
    // For "Sans", 700 and italic the key is "Sans", the byte 1 and "700i". Each weight has its own
    // entry, even where two of them lead to the same file.
    return OpenCached(std::move(key), [&](FaceFile& file) { return FindFaceFile(faceName, weight, italic, file); });
}

// Looks up, opens and stores in three steps, releasing the mutex in between because OpenFile takes
// it too.
FontFace* FontLibrary::OpenCached(std::string key, const std::function<bool(FaceFile&)>& find)
{
    {
        std::lock_guard guard(m_lock);
        auto cached = m_faces.find(key);
        // A null entry counts as found: a request that failed once is answered with null without
        // another search.
        if (cached != m_faces.end())
            return cached->second.get();
    }
    FaceFile file;
    std::unique_ptr<FontFace> face;
    if (find(file)) {
        face = OpenFile(file.path, file.index);
        if (face)
            face->m_file.family = file.family;
    }
    FontFace* result = nullptr;
    {
        std::lock_guard guard(m_lock);
        // Another thread may have filled the slot meanwhile. Its face stays, since callers may
        // already hold the pointer; a null left by a failed attempt is replaced.
        auto& slot = m_faces[key];
        if (!slot)
            slot = std::move(face);
        // The library keeps ownership; callers must not delete the face or use it after the
        // library is gone.
        result = slot.get();
    }
    return result;  // a face another caller opened meanwhile goes here, unlocked
}

FontLibrary& FontLibrary::Shared()
{
    // Created on the first call, and the language makes that safe when several threads arrive at
    // once.
    static FontLibrary library;
    return library;
}

}  // namespace qx
