/*
 * Reads SVG fonts with libxml2 and turns their glyph elements into vector glyphs, or just marks
 * their codes in a table. OpenSvgFont is the common way in for the reading calls: it parses the
 * file, shows a message on failure and hands back the first font element with the document that
 * owns it. ImportSvgFont then takes the measures from font-face, filters the glyphs by the process
 * code table, which must be filled beforehand, and passes path data to AddSvgGlyph. IsSvgFontFile
 * is a separate, silent probe that parses the file on its own.
 */
#include "core/graphics/fonts/SvgFontImport.h"

#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/fonts/CodeTable.h"
#include "core/graphics/fonts/UniMessageBox.h"
#include "core/persist/Bidi.h"
#include "core/persist/CXmlLibWrapper.h"
#include "core/persist/MessageSink.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr int kMaxFonts = 100;
// The code table has 65535 entries, so a non-negative code below this value is a valid index into
// it.
constexpr int kFirstUnimportedCode = 0xFFFF;

struct DocFree {
    void operator()(xmlDoc* doc) const { CXmlLibWrapper::FreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// Accepts null, so callers can pass a missing root. libxml2 keeps a namespace prefix apart from
// the name, so "svg:font" bound to a namespace matches "font" too.
bool IsElement(const xmlNode* node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && node->name &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Elements named so below the node, depth first in document order, at most limit.
// Entity references are not entered: their content is never the file's own.
std::vector<xmlNode*> FindDescendants(xmlNode* node, const char* name, std::size_t limit)
{
    std::vector<xmlNode*> found;
    std::vector<xmlNode*> stack;
    // Children are pushed last to first so that the first is popped first, which gives document
    // order. The explicit stack keeps deeply nested files from using up the call stack.
    for (xmlNode* child = node ? node->last : nullptr; child; child = child->prev)
        stack.push_back(child);
    while (!stack.empty() && found.size() < limit) {
        xmlNode* current = stack.back();
        stack.pop_back();
        if (current->type != XML_ELEMENT_NODE)
            continue;
        if (IsElement(current, name))
            found.push_back(current);
        for (xmlNode* child = current->last; child; child = child->prev)
            stack.push_back(child);
    }
    return found;
}

xmlNode* FindDescendant(xmlNode* node, const char* name)
{
    const auto found = FindDescendants(node, name, 1);
    return found.empty() ? nullptr : found.front();
}

// An attribute's text; has tells whether the attribute is there at all.
std::string GetAttribute(xmlNode* node, const char* name, bool* has = nullptr)
{
    // An absent attribute and an empty one both give an empty string; has is the way to tell them
    // apart, which ImportSvgFont needs for "unicode" and "d".
    qx::XmlText text(CXmlLibWrapper::GetProp(node, name));
    if (has)
        *has = text != nullptr;
    return text ? std::string(text.get()) : std::string();
}

void Report(const std::string& text)
{
    UniMessageBoxA(text.c_str(), qx::kMsgOk | qx::kMsgIconError);
}

std::string Format(const char* format, const char* argument)
{
    // The first call only measures. The second may write its terminator at text[size], where the
    // string already holds a zero.
    const int size = std::snprintf(nullptr, 0, format, argument);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (size > 0)
        std::snprintf(text.data(), text.size() + 1, format, argument);
    return text;
}

// The parsed file and its first font; on failure the message has been shown and
// font is null.
struct SvgFontDocument {
    // Owns the tree that font points into, so the struct must outlive every use of the node.
    DocPtr doc;
    xmlNode* font = nullptr;
};

SvgFontDocument OpenSvgFont(const std::string& path)
{
    SvgFontDocument result;
    result.doc.reset(CXmlLibWrapper::ParseFile(path.c_str()));
    xmlNode* root = CXmlLibWrapper::GetRootElement(result.doc.get());
    if (!result.doc || !root) {
        Report(Format("error: could not open file %s", path.c_str()));
        return result;
    }
    if (!IsElement(root, "svg")) {
        Report(Format("root element was %s -- expecting 'svg'.", reinterpret_cast<const char*>(root->name)));
        return result;
    }
    const auto fonts = FindDescendants(root, "font", kMaxFonts);
    if (fonts.empty()) {
        Report("This file contains no SVG fonts");
        return result;
    }
    result.font = fonts.front();
    return result;
}

// Marks the first font's glyph codes below 0xFFFF; the number of glyphs marked.
int MarkGlyphCodes(xmlNode* font, std::int32_t* table)
{
    int marked = 0;
    // Looks at direct children only. A glyph without a "unicode" value gives -1 and is passed
    // over, and a repeated code raises the count each time.
    for (xmlNode* glyph = font->children; glyph; glyph = glyph->next) {
        if (!IsElement(glyph, "glyph"))
            continue;
        const int code = qx::FirstSvgCodePoint(GetAttribute(glyph, "unicode"));
        if (code >= 0 && code < kFirstUnimportedCode) {
            table[code] = 1;
            ++marked;
        }
    }
    return marked;
}

// A null node gives the fallback, so a font without font-face works on defaults. Text that is
// present but holds no number gives 0, not the fallback.
int AttributeOr(xmlNode* node, const char* name, int fallback)
{
    const std::string text = node ? GetAttribute(node, name) : std::string();
    return text.empty() ? fallback : qx::ParseSvgInteger(text);
}

qx::SvgFontFace ReadFontFace(xmlNode* fontFace)
{
    qx::SvgFontFace face;
    // Read first, because the defaults for ascent, descent and height derive from it.
    face.unitsPerEm = AttributeOr(fontFace, "units-per-em", 2048);
    face.baseline = AttributeOr(fontFace, "baseline", 0);
    face.ascent = AttributeOr(fontFace, "ascent", face.unitsPerEm);
    face.descent = AttributeOr(fontFace, "descent", face.unitsPerEm / -5);
    // The 64-bit difference cannot overflow. Ascent 800 and descent -200 at 1000 units give 1000;
    // 900 and -300 would give 1200, which is more than the em, so the height becomes 1000. With
    // nothing given, 2048 + 409 is cut to 2048 the same way.
    const std::int64_t height = std::int64_t{face.ascent} - face.descent;
    face.height = (height <= 0 || height > face.unitsPerEm) ? face.unitsPerEm : static_cast<int>(height);
    return face;
}

}  // namespace

namespace qx {

// Reads a leading whole number and ignores what follows: "12.7" gives 12, " -5px" gives -5, and
// text without digits gives 0. Clamping at each digit keeps the 64-bit value from overflowing.
int ParseSvgInteger(std::string_view text)
{
    std::size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == '\n' || text[p] == '\r' ||
                               text[p] == '\f' || text[p] == '\v'))
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        negative = text[p++] == '-';
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<int>::max()};
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p)
        value = std::min(kLimit, value * 10 + (text[p] - '0'));  // very long numbers saturate
    return static_cast<int>(negative ? -value : value);
}

// Decodes the first UTF-8 character; a ligature such as "ffi" is therefore filed under "f". Empty
// or cut-off text gives -1. Continuation bytes are masked without being checked.
int FirstSvgCodePoint(std::string_view text)
{
    if (text.empty())
        return -1;
    const auto lead = static_cast<unsigned char>(text[0]);
    int length = 1;
    int code = lead;
    if (lead >= 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else if (lead >= 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xC0) {
        length = 2;
        code = lead & 0x1F;
    }
    if (text.size() < static_cast<std::size_t>(length))
        return -1;
    // Each further byte adds six bits: C3 A9 starts as 3, and 3 * 64 + 41 = 233, the code of "é".
    for (int k = 1; k < length; ++k)
        code = (code << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
    return code;
}

}  // namespace qx

bool IsSvgFontFile(const std::string& path)
{
    DocPtr doc(CXmlLibWrapper::ParseFile(path.c_str()));
    xmlNode* root = CXmlLibWrapper::GetRootElement(doc.get());
    if (!IsElement(root, "svg"))
        return false;
    // The font has to lie within a defs element here, whereas OpenSvgFont takes one anywhere below
    // the root.
    for (xmlNode* defs : FindDescendants(root, "defs", std::numeric_limits<std::size_t>::max()))
        if (FindDescendant(defs, "font"))
            return true;
    return false;
}

int ReadSvgGlyphCodes(const std::string& path, std::int32_t* table)
{
    if (!table)
        return 0;
    // Cleared before the file is opened, so a failed read leaves an empty table and not the
    // caller's old marks.
    std::fill(table, table + qx::kCodeTableSize, 0);
    const SvgFontDocument file = OpenSvgFont(path);
    return file.font ? MarkGlyphCodes(file.font, table) : 0;
}

int CountSvgGlyphsPerRange(const std::string& path, std::int32_t* counts)
{
    if (!counts)
        return 0;
    std::vector<std::int32_t> table(qx::kCodeTableSize, 0);
    const SvgFontDocument file = OpenSvgFont(path);
    // On failure counts keeps its former content; the 0 result tells the caller not to use it.
    if (!file.font)
        return 0;
    MarkGlyphCodes(file.font, table.data());
    CountCodesPerRange(table.data(), counts);
    return GetCodeRangeCount();
}

// Borrows font and returns the same pointer on success; ownership stays with the caller, also when
// the result is null.
CCFont* ImportSvgFont(const std::string& path, CCFont* font, CPerDatabase* database)
{
    if (!font)
        return nullptr;
    const SvgFontDocument file = OpenSvgFont(path);
    if (!file.font)
        return nullptr;
    const qx::SvgFontFace face = ReadFontFace(FindDescendant(file.font, "font-face"));
    const std::int32_t* selected = qx::GetCodeTable();
    int widest = 0;
    for (xmlNode* glyph = file.font->children; glyph; glyph = glyph->next) {
        if (!IsElement(glyph, "glyph"))
            continue;
        bool hasData = false;
        std::string data = GetAttribute(glyph, "d", &hasData);
        // Glyphs may carry their outline in a nested path element instead of a "d" attribute. An
        // empty "d" counts as present, so the glyph stays blank and no nested path is looked for.
        if (!hasData) {
            if (xmlNode* pathNode = FindDescendant(glyph, "path"))
                data = GetAttribute(pathNode, "d");
        }
        const int advance = AttributeOr(glyph, "horiz-adv-x", face.unitsPerEm);
        // Taken before the code is checked, so glyphs that are not selected widen the cell as
        // well.
        widest = std::max(widest, advance);
        bool hasCode = false;
        const std::string unicode = GetAttribute(glyph, "unicode", &hasCode);
        if (!hasCode)
            continue;
        // An empty "unicode" attribute stands for code 0 here, while a glyph lacking the attribute
        // was skipped above.
        const int code = unicode.empty() ? 0 : qx::FirstSvgCodePoint(unicode);
        if (code < 0 || code >= kFirstUnimportedCode || !selected[code])
            continue;
        AddSvgGlyph(*font, database, face, code, advance, data);
    }
    font->SetMetrics(face.height, 0, widest);
    return font;
}

void AddSvgGlyph(CCFont& font, CPerDatabase* database, const qx::SvgFontFace& face, int code, int advance,
                 std::string_view pathData)
{
    auto glyph = std::make_unique<CGraphObject>(database);
    glyph->SetCombiningMark(IsArabicMark(static_cast<char16_t>(code)));
    glyph->SetRefPoint(0, 0);
    glyph->SetWidth(advance);
    glyph->SetHeight(face.height);
    CGraphObject* target = glyph.get();
    // The width entry gets the advance, unlike AddOutlineGlyph, which stores the ink width there.
    font.SetElement(code, std::move(glyph), advance);
    auto* shape = new CGraphShape();
    // The shape is attached before parsing, so the path data is drawn into a shape the glyph has
    // already accepted.
    if (target->AddShape(shape, 1))
        ParseSvgPathData(pathData, *shape, static_cast<float>(face.baseline));
}
