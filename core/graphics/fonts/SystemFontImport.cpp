/*
 * Turns a text description of an installed font into a filled font. The text is split into its
 * fields, the face is opened with the requested weight and slant, a set of codes is chosen, and
 * the glyphs are built from the face's outlines. The font is cleared only once the face has been
 * opened, so an unknown face leaves it as it was.
 */
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/CodeTable.h"
#include "core/graphics/fonts/FontImport.h"
#include "core/graphics/fonts/SystemFontBuild.h"
#include "core/graphics/fonts/TrueTypeGlyphs.h"
#include "platform/fonts/FontLibrary.h"

#include <sys/stat.h>
#include <charconv>
#include <vector>

std::unique_ptr<CCFont> ImportTrueTypeFont(std::string_view fileName, CPerDatabase* database)
{
    return ImportFontFile(fileName, database);
}

bool ParseSystemFontRequest(std::string_view description, SystemFontRequest& out)
{
    // The last three colons part the fields: the face or file may hold colons itself.
    std::size_t cuts[3];
    std::size_t end = description.size();
    // Searching from the right, "A:B:Bold:X:N" gives the face "A:B", the style "Bold", the third
    // field "X" and the name "N".
    for (int i = 2; i >= 0; --i) {
        // With a colon at position 0, end - 1 would wrap round and the search would start again
        // from the end of the text.
        const std::size_t colon = end == 0 ? std::string_view::npos : description.rfind(':', end - 1);
        if (colon == std::string_view::npos)
            return false;
        cuts[i] = colon;
        end = colon;
    }
    const std::string_view face = description.substr(0, cuts[0]);
    const std::string_view style = description.substr(cuts[0] + 1, cuts[1] - cuts[0] - 1);
    const std::string_view third = description.substr(cuts[1] + 1, cuts[2] - cuts[1] - 1);
    if (face.empty())
        return false;
    // Filled as a local, so out keeps its old value when the description is refused.
    SystemFontRequest request;
    request.face = face;
    request.name = description.substr(cuts[2] + 1);
    int weight = 0;
    const char* styleEnd = style.data() + style.size();
    // The number must take up the whole field. One too large for int leaves weight at 0, which
    // keeps the default weight.
    if (!style.empty() && std::from_chars(style.data(), styleEnd, weight).ptr == styleEnd) {
        // The older numeric form: weight and an italic flag.
        if (weight > 0)
            request.style.weight = weight;
        request.style.italic = third == "1";
    } else if (qx::ParseFontStyleName(style, request.style)) {
        request.range = third;
    } else {
        return false;
    }
    out = std::move(request);
    return true;
}

bool IsExistingFontFile(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool ImportSystemFont(const SystemFontRequest& request, CCFont& font, qx::FontLibrary& library)
{
    qx::FontFace* face = library.Open(request.face, request.style.weight, request.style.italic);
    if (!face)
        return false;
    std::vector<std::int32_t> codes(qx::kCodeTableSize, 0);
    int selected = -1;
    const std::string tablePath = qx::GetDefaultCodeTablePath();
    if (!tablePath.empty() && FileCanBeRead(tablePath))
        selected = ReadCodeTableFileInto(tablePath, codes.data());
    // A table file that was read is used even if it selects no code; only a negative result falls
    // back to the process table.
    if (selected < 0) {
        selected = 0;
        if (const std::int32_t* table = qx::GetCodeTable())
            for (int code = 0; code < qx::kCodeTableSize; ++code)
                selected += (codes[code] = table[code] != 0 ? 1 : 0);
        // With no codes from either table, 32 to 255 are taken, so the font is not left empty for
        // want of a table.
        if (selected == 0)
            std::fill(codes.begin() + 32, codes.begin() + 256, 1);
    }
    font.ClearElements();
    if (qx::BuildFontFromFace(face, codes.data(), qx::kCodeTableSize - 1, font) != qx::FontBuild::Built)
        return false;
    font.UpdateCellWidth();
    // A build can succeed without storing a glyph, so the count decides the result.
    return font.GetGlyphCount() > 0;
}

bool ImportSystemFont(std::string_view description, CCFont& font)
{
    SystemFontRequest request;
    return ParseSystemFontRequest(description, request) && ImportSystemFont(request, font);
}
