/*
 * Opens font files with FreeType, rebuilds glyph outlines as polygons of lines and cubic splines,
 * and counts the characters a file offers. An import loads the code table file into the process
 * table, opens the face, and passes the selected codes through ImportGlyph and AddOutlineGlyph to
 * OutlineWalk, which draws into the glyph's shape. SVG fonts branch off to the SVG reader by
 * extension, or in the counting calls by a test of the file. Two pieces of state steer the
 * results: the process code table, which the import and one counting call overwrite, and the
 * face's current character map, which lookups use silently. Lookups by Unicode code therefore run
 * before a count that switches the map.
 */
#include "core/graphics/fonts/FontImport.h"

#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/CodeTable.h"
#include "core/graphics/fonts/SvgFontImport.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphSpline.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "core/persist/AsciiChars.h"
#include "core/persist/Bidi.h"
#include "core/persist/TextHelpers.h"
#include "platform/fonts/Big5.h"
#include "platform/sys/BoundedFile.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// Unscaled font units, no bitmaps.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP;
constexpr FT_UShort kImportMicrosoftPlatform = 3;
// Larger font files are not opened (the largest CJK collections stay far below).
constexpr std::uint64_t kMaxFontFileBytes = std::uint64_t{256} << 20;

// Chooses the glyph height, and with it the character map: EmSquare looks for a Microsoft map
// itself, while the other two keep the map FreeType selected when it opened the face.
enum class HeightMode { EmSquare, Ascender, AscenderMinusDescender };

// One FreeType library and face 0 of a file, released together.
class FreeTypeFile {
public:
    // A constructor has no result to return, so the error is kept and Open answers -1 for it.
    FreeTypeFile() { m_initError = FT_Init_FreeType(&m_library); }
    // A copy would hold the same two handles and release them a second time.
    FreeTypeFile(const FreeTypeFile&) = delete;
    FreeTypeFile& operator=(const FreeTypeFile&) = delete;
    ~FreeTypeFile()
    {
        // The face goes first: FT_Done_FreeType also destroys the faces of its library, so the
        // other order would leave m_face pointing at freed memory.
        if (m_face)
            FT_Done_Face(m_face);
        if (m_library)
            FT_Done_FreeType(m_library);
    }

    // 0, or the counting functions' -1 (no library), -2 (no font), -3 (other).
    int Open(const std::string& path)
    {
        if (m_initError != 0)
            return -1;
        // Only a regular file, checked on the descriptor that FreeType opens again
        // (/proc/self/fd/N names that very file): a named pipe never blocks the import.
        qx::BoundedFile file(path, kMaxFontFileBytes);
        if (!file.IsOpen())
            return -3;
        // The name under /proc/self/fd is valid while this descriptor is open, so file has to live
        // until FT_New_Face has opened it.
        const std::string opened = "/proc/self/fd/" + std::to_string(file.Descriptor());
        const FT_Error error = FT_New_Face(m_library, opened.c_str(), 0, &m_face);
        if (error == 0)
            return 0;
        m_face = nullptr;
        // The counting functions try the file as an SVG font on -2 alone, so an unknown format
        // must stay distinct from a damaged or unreachable file.
        return error == FT_Err_Unknown_File_Format ? -2 : -3;
    }

    FT_Face Face() const { return m_face; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    FT_Error m_initError = 0;
};

// The face's first Microsoft-platform map, null when it has none.
FT_CharMap FirstMicrosoftMap(FT_Face face)
{
    // The order is the one the font file lists its maps in, so a symbol map placed before a
    // Unicode one decides how the face is handled.
    for (FT_Int i = 0; i < face->num_charmaps; ++i)
        if (face->charmaps[i]->platform_id == kImportMicrosoftPlatform)
            return face->charmaps[i];
    return nullptr;
}

bool IsSymbolOrBig5(FT_CharMap map)
{
    // The null test lets callers pass the result of FirstMicrosoftMap straight in.
    return map && (map->encoding_id == 0 || map->encoding_id == 4);
}

// Calls visit(code, glyph index) for every character of the face's current map that the
// code table can hold; a BIG5 map's codes are given as their Unicode characters. The map
// gives its codes in ascending order: the walk ends at the table's last code, so a map that
// claims every 32-bit code costs no more than one of the whole BMP.
template <typename Visit>
void WalkCurrentMap(FT_Face face, Visit visit)
{
    const bool big5 = face->charmap && face->charmap->encoding == FT_ENCODING_BIG5;
    FT_UInt index = 0;
    // FreeType reports the end of the map by setting index to 0, not through the code, since 0 can
    // be a real character code.
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0 && code <= qx::kLastTableCode;
         code = FT_Get_Next_Char(face, code, &index)) {
        // The loop bound holds code at 0xFFFE or below, so the cast to 16 bits loses nothing. A
        // BIG5 code that translates to 0 is not visited, and two codes with the same Unicode
        // character are visited twice.
        if (!big5) {
            visit(code, index);
        } else if (const char32_t unicode = qx::Big5ToUnicode(static_cast<std::uint16_t>(code));
                   unicode != 0 && unicode <= qx::kLastTableCode) {
            visit(static_cast<FT_ULong>(unicode), index);
        }
    }
}

// Leaves map as the face's current map. A later FT_Get_Char_Index would look codes up in it, so
// callers finish their per-code lookups first. A map FreeType refuses to select counts as 0.
int CountCharactersOf(FT_Face face, FT_CharMap map)
{
    if (FT_Set_Charmap(face, map) != 0)
        return 0;
    int count = 0;
    WalkCurrentMap(face, [&](FT_ULong, FT_UInt) { ++count; });
    return count;
}

// The outline walk into one shape.
class OutlineWalk {
public:
    // FreeType's callbacks pass just the points that follow, while each primitive also needs its
    // start; m_current carries the end of one segment over to the next. The callbacks are static
    // functions and reach the object through the user pointer.
    explicit OutlineWalk(CGraphShape& shape) : m_shape(shape) {}

    void Run(const FT_Outline& outline)
    {
        FT_Outline_Funcs funcs{};
        funcs.move_to = &MoveTo;
        funcs.line_to = &LineTo;
        funcs.conic_to = &ConicTo;
        funcs.cubic_to = &CubicTo;
        // With shift and delta at zero the points arrive as they were loaded, which under
        // kLoadFlags means whole font units.
        funcs.shift = 0;
        funcs.delta = 0;
        FT_Outline_Decompose(const_cast<FT_Outline*>(&outline), &funcs, this);
        // MoveTo marks a contour closed when the next one starts, so the last contour has had no
        // such call when the walk ends; this loop settles it. Polygons without primitives are left
        // alone.
        for (int i = 0; i < m_shape.GetPolygonCount(); ++i) {
            CGraphPolygon* polygon = m_shape.GetPolygon(i);
            if (polygon->GetPrimitiveCount() > 0 && !polygon->m_bClosed)
                polygon->UpdateClosed();
        }
    }

private:
    static CPointF Point(const FT_Vector* v) { return {static_cast<float>(v->x), static_cast<float>(v->y)}; }

    // Takes ownership of primitive: it goes to the polygon or is deleted. The current point moves
    // on in both cases, so the next segment starts in the right place.
    void Append(CGraphPrimitive* primitive, const CPointF& end)
    {
        if (m_polygon)
            m_polygon->AddPrimitive(primitive);
        else
            delete primitive;  // a segment before any move: nothing to draw it into
        m_current = end;
    }

    static int MoveTo(const FT_Vector* to, void* user)
    {
        auto* self = static_cast<OutlineWalk*>(user);
        // A new move means the previous contour is complete, as font outlines consist of closed
        // contours.
        if (self->m_polygon)
            self->m_polygon->m_bClosed = true;
        auto* polygon = new CGraphPolygon();
        // When the shape refuses the polygon, m_polygon is null until the next move, and Append
        // deletes the segments of this contour.
        self->m_polygon = self->m_shape.AddPolygon(polygon) ? polygon : nullptr;
        self->m_current = Point(to);
        return 0;
    }

    static int LineTo(const FT_Vector* to, void* user)
    {
        auto* self = static_cast<OutlineWalk*>(user);
        const CPointF p = Point(to);
        self->Append(new CGraphVector(self->m_current, p), p);
        return 0;
    }

    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        auto* self = static_cast<OutlineWalk*>(user);
        const CPointF c = self->m_current;
        const CPointF q = Point(control);
        const CPointF p = Point(to);
        // Raises the quadratic curve to a cubic of identical form: each inner control point lies
        // two thirds of the way from an end point to the quadratic control point. From (0,0) over
        // (30,60) to (60,0) this gives c1 = (20,40) and c2 = (40,40).
        const CPointF c1((2.0f * q.x + c.x) / 3.0f, (2.0f * q.y + c.y) / 3.0f);
        const CPointF c2((2.0f * q.x + p.x) / 3.0f, (2.0f * q.y + p.y) / 3.0f);
        self->Append(new CGraphSpline(c, c1, c2, p), p);
        return 0;
    }

    static int CubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user)
    {
        auto* self = static_cast<OutlineWalk*>(user);
        const CPointF p = Point(to);
        // The spline is built before Append runs, so m_current is still the start of this segment
        // here.
        self->Append(new CGraphSpline(self->m_current, Point(control1), Point(control2), p), p);
        return 0;
    }

    CGraphShape& m_shape;
    CGraphPolygon* m_polygon = nullptr;  // owned by the shape
    CPointF m_current;
};

// Loads the glyph and adds it under the code; a glyph that does not load is
// passed over.
void ImportGlyph(CCFont& font, CPerDatabase* database, FT_Face face, FT_UInt index, int code, int heightValue)
{
    if (FT_Load_Glyph(face, index, kLoadFlags) != 0)
        return;
    FT_BBox box{};
    // The control box also encloses off-curve control points, so the width can exceed that of the
    // visible curve. It is cheaper than the exact bounding box.
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    const FT_Pos ink = box.xMax - box.xMin;
    // A glyph without extent, such as a space, is entered with width 1 instead of 0. A box from
    // -20 to 480 gives 500.
    AddOutlineGlyph(font, database, code, ink == 0 ? 1 : static_cast<int>(ink), heightValue, *face->glyph);
}

// Every selected code 0..0xFFFE with a glyph in the face's current map.
void ImportSelectedCodes(CCFont& font, CPerDatabase* database, FT_Face face, int heightValue)
{
    const std::int32_t* selected = qx::GetCodeTable();
    for (int code = 0; code < qx::kCodeTableSize; ++code) {
        if (!selected[code])
            continue;
        // Index 0 is the font's missing-glyph picture; skipping it leaves an unmapped code without
        // an element instead of giving it that picture.
        if (const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code)))
            ImportGlyph(font, database, face, index, code, heightValue);
    }
}

// False means the face could not be opened. A face that yields no glyph at all still gets its
// metrics and counts as imported.
bool ImportWithFreeType(const std::string& path, CCFont& font, CPerDatabase* database, HeightMode mode)
{
    FreeTypeFile file;
    if (file.Open(path) != 0)
        return false;
    FT_Face face = file.Face();
    int heightValue = face->units_per_EM;
    if (mode == HeightMode::Ascender)
        heightValue = face->ascender;
    else if (mode == HeightMode::AscenderMinusDescender)
        heightValue = face->ascender - face->descender;
    const int cellWidth = static_cast<int>(face->bbox.xMax - face->bbox.xMin);

    if (mode == HeightMode::EmSquare) {
        FT_CharMap map = FirstMicrosoftMap(face);
        // The code table holds Unicode codes, but a BIG5 map is keyed by BIG5 codes, so looking up
        // table entries directly would find the wrong glyphs. Walking the map translates each code
        // before it is compared with the selection.
        if (IsSymbolOrBig5(map)) {
            if (FT_Set_Charmap(face, map) == 0) {
                const std::int32_t* selected = qx::GetCodeTable();
                WalkCurrentMap(face, [&](FT_ULong code, FT_UInt index) {
                    if (code <= qx::kLastTableCode && selected[code])
                        ImportGlyph(font, database, face, index, static_cast<int>(code), heightValue);
                });
            }
        } else if (map && map->encoding_id == 1 && FT_Set_Charmap(face, map) == 0) {
            // Encoding 1 is the Unicode map of the basic plane, where table codes can be looked up
            // as they are. With another encoding, or no Microsoft map, no glyph is taken in this
            // mode.
            ImportSelectedCodes(font, database, face, heightValue);
        }
    } else {
        ImportSelectedCodes(font, database, face, heightValue);
    }
    font.SetMetrics(heightValue, 0, cellWidth);
    return true;
}

// Splits "path;range": the part after the last ';' is the range when it is empty
// or a number, so that a path holding ';' itself stays whole.
std::string_view SpecPath(std::string_view spec)
{
    // Just the last ';' is examined: "a.ttf;12", "a.ttf;-1" and "a.ttf;" all give "a.ttf", while
    // "a;b.ttf" stays whole because "b.ttf" is not a number.
    const std::size_t cut = spec.rfind(';');
    if (cut == std::string_view::npos)
        return spec;
    std::string_view tail = spec.substr(cut + 1);
    if (!tail.empty() && (tail.front() == '-' || tail.front() == '+'))
        tail.remove_prefix(1);
    for (const char c : tail)
        if (c < '0' || c > '9')
            return spec;
    return spec.substr(0, cut);
}

// Fills path even when the answer is false, so the caller can create the file there; it is empty
// when there is no temp folder. The error_code overload turns a failed query into false instead of
// an exception.
bool CodeTableFileExists(std::string& path)
{
    path = qx::GetDefaultCodeTablePath();
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

// Every code with a glyph in the face's current map.
std::vector<std::int32_t> CodesWithGlyph(FT_Face face)
{
    std::vector<std::int32_t> table(qx::kCodeTableSize, 0);
    for (int code = 0; code < qx::kCodeTableSize; ++code)
        table[code] = FT_Get_Char_Index(face, static_cast<FT_ULong>(code)) != 0 ? 1 : 0;
    return table;
}

// The distinct codes an SVG font file offers, or -2 when it is no SVG font file.
int CountSvgCodes(const std::string& path)
{
    if (!IsSvgFontFile(path))
        return -2;
    // ReadSvgGlyphCodes returns the number of glyph elements, in which a repeated code counts
    // again. Counting the set table entries makes two glyphs for "A" count once.
    std::vector<std::int32_t> table(qx::kCodeTableSize, 0);
    ReadSvgGlyphCodes(path, table.data());
    return static_cast<int>(std::count_if(table.begin(), table.end(), [](std::int32_t v) { return v != 0; }));
}

}  // namespace

std::unique_ptr<CCFont> ImportFontFile(std::string_view spec, CPerDatabase* database, std::unique_ptr<CCFont> font)
{
    const std::string path(SpecPath(spec));
    // The search covers the whole path, so a dot in a folder name counts as well: "dir.d/font"
    // gives the extension "d/font", which matches no format.
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return nullptr;  // the font handed in goes with the unique_ptr
    const std::string extension = qx::LowerAscii(path.substr(dot + 1));
    if (!font)
        font = std::make_unique<CCFont>(database);

    std::int32_t* table = qx::GetCodeTable();
    // Has to come before the format branches, which all read the process table. A file that opens
    // leaves codes 0..127 selected besides the listed ones; -1 leaves the old table, which is then
    // replaced by a full selection. The new selection stays in the process table after the import.
    if (ReadCodeTableFile(qx::GetDefaultCodeTablePath()) < 0)
        std::fill(table, table + qx::kCodeTableSize, 1);

    bool imported = true;
    bool known = true;
    if (extension == "ttf")
        imported = ImportWithFreeType(path, *font, database, HeightMode::EmSquare);
    else if (extension == "otf")
        imported = ImportWithFreeType(path, *font, database, HeightMode::Ascender);
    else if (extension == "pfa" || extension == "pfb")
        imported = ImportWithFreeType(path, *font, database, HeightMode::AscenderMinusDescender);
    else if (extension == "svg")
        imported = !IsSvgFontFile(path) || ImportSvgFont(path, font.get(), database) != nullptr;
    else
        known = false;
    if (!imported)
        return nullptr;
    if (known)
        font->SetLoaded(true);  // the glyphs are here: no own file to read them from
    return font;
}

void AddOutlineGlyph(CCFont& font, CPerDatabase* database, int code, int inkWidth, int heightValue,
                     const FT_GlyphSlotRec_& slot)
{
    auto glyph = std::make_unique<CGraphObject>(database);
    glyph->SetCombiningMark(IsArabicMark(static_cast<char16_t>(code)));
    glyph->SetRefPoint(0, 0);
    glyph->SetWidth(static_cast<std::int32_t>(slot.metrics.horiAdvance));
    glyph->SetHeight(heightValue);
    // The move hands the glyph to the font, so the later steps reach it through this pointer and
    // depend on the font keeping the object alive.
    CGraphObject* target = glyph.get();
    font.SetElement(code, std::move(glyph), static_cast<std::int16_t>(inkWidth));
    auto* shape = new CGraphShape();
    // A slot in a format other than an outline still leaves a glyph with its advance and an empty
    // shape.
    if (target->AddShape(shape, 1) && slot.format == FT_GLYPH_FORMAT_OUTLINE)
        OutlineWalk(*shape).Run(slot.outline);
}

std::string GetFontFamilyName(const std::string& path)
{
    std::string fallback = path;
    if (path.find('.') != std::string::npos) {
        const std::filesystem::path file(path);
        // For "/fonts/Deja.ttf" this becomes "DEJA". The explicit a..z test leaves bytes of UTF-8
        // characters untouched and does not depend on the locale.
        fallback = file.stem().string();
        for (char& c : fallback)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
    }
    FreeTypeFile file;
    if (file.Open(path) != 0)
        return fallback;
    // The names FreeType returns belong to the face; copying them into a string keeps the result
    // valid after file is released.
    std::string name;
    if (const char* postscript = FT_Get_Postscript_Name(file.Face()))
        name = postscript;
    else if (IsAsciiText(fallback))
        name = fallback;
    else if (file.Face()->family_name)
        name = file.Face()->family_name;
    return name.empty() ? std::string("UNAVAILABLE") : name;
}

std::string GetFontStyleName(const std::string& path)
{
    FreeTypeFile file;
    if (file.Open(path) != 0 || !file.Face()->style_name)
        return {};
    return file.Face()->style_name;
}

int CountGlyphsInRange(const std::string& path, int rangeIndex)
{
    FreeTypeFile file;
    const int open = file.Open(path);
    // The SVG count covers the entire font; the range index plays no part in it.
    if (open == -2)
        return CountSvgCodes(path);
    if (open != 0)
        return open;
    FT_Face face = file.Face();
    const qx::CodeRange* range = qx::GetCodeRange(rangeIndex);
    if (!range)
        range = qx::GetCodeRange(0);
    int count = 0;
    // A range that starts beyond the table counts nothing, and one that runs past it is cut at
    // 0xFFFE.
    if (range->first <= qx::kLastTableCode) {
        const std::uint32_t last = std::min(range->last, qx::kLastTableCode);
        for (std::uint32_t code = range->first; code <= last; ++code)
            if (FT_Get_Char_Index(face, code) != 0)
                ++count;
    }
    // Must follow the loop above, as it switches the current map. These characters are added
    // whatever range was asked for.
    if (FT_CharMap map = FirstMicrosoftMap(face); IsSymbolOrBig5(map))
        count += CountCharactersOf(face, map);
    return count;
}

int CountGlyphsPerRange(const std::string& path, std::int32_t* counts)
{
    FreeTypeFile file;
    const int open = file.Open(path);
    if (open == -2) {
        if (!IsSvgFontFile(path))
            return -2;
        std::vector<std::int32_t> codes(qx::kCodeTableSize, 0);
        ReadSvgGlyphCodes(path, codes.data());
        const std::int32_t* selected = qx::GetCodeTable();
        int shared = 0;
        for (int code = 0; code < qx::kCodeTableSize; ++code)
            if (codes[code] && selected[code])
                ++shared;
        return shared;
    }
    if (open != 0)
        return open;
    FT_Face face = file.Face();
    std::vector<std::int32_t> local(qx::kCodeRangeCount, 0);
    // The first count decides the result below, so a caller without a counts array still needs
    // somewhere to put them.
    std::int32_t* out = counts ? counts : local.data();
    const std::vector<std::int32_t> table = CodesWithGlyph(face);
    CountCodesPerRange(table.data(), out);
    int result = GetCodeRangeCount();
    // Range 0 spans all codes, so a zero here means that the current map gave no glyph for any
    // table code. The first Microsoft map is then counted by its own entries.
    if (out[0] == 0) {
        if (FT_CharMap map = FirstMicrosoftMap(face)) {
            out[0] = CountCharactersOf(face, map);
            result = out[0];
        }
    }
    return result;
}

int CountImportableGlyphs(const std::string& path)
{
    std::string tablePath;
    // Asked before anything else, because the SVG branch may create this very file.
    const bool tableFileExists = CodeTableFileExists(tablePath);
    std::int32_t* table = qx::GetCodeTable();
    if (IsSvgFontFile(path)) {
        std::vector<std::int32_t> codes(qx::kCodeTableSize, 0);
        const int marked = ReadSvgGlyphCodes(path, codes.data());
        if (!tableFileExists) {
            if (!tablePath.empty())
                WriteCodeArrayFile(codes.data(), tablePath);
            return marked;
        }
        ReadCodeTableFile(tablePath);
        int both = 0;
        for (int code = 0; code < qx::kCodeTableSize; ++code)
            if (codes[code] && table[code])
                ++both;
        return both;
    }
    if (!tableFileExists)
        std::fill(table, table + qx::kCodeTableSize, 1);
    FreeTypeFile file;
    const int open = file.Open(path);
    if (open != 0)
        return open;
    FT_Face face = file.Face();
    int count = 0;
    for (int code = 0; code < qx::kCodeTableSize; ++code)
        if (table[code] && FT_Get_Char_Index(face, static_cast<FT_ULong>(code)) != 0)
            ++count;
    if (FT_CharMap map = FirstMicrosoftMap(face); IsSymbolOrBig5(map))
        count += CountCharactersOf(face, map);
    return count;
}

bool FileCanBeRead(const std::string& path)
{
    return qx::CheckOutsideFile(path) == qx::OutsideFileError::None;
}
