/*
 * Translates colour numbers into SVG colour texts and back, from one fixed table of 147 keywords.
 * Two index arrays over that table, both worked out at compile time, let each direction find its
 * keyword by binary search: one is ordered by value, the other by name. Both directions try the
 * keywords first, then "none", then the rgb form, and text that fits none of these ends as 0. The
 * table's own order matters too, as it numbers the palette and decides which of two equal-valued
 * keywords is written. No open file is needed and no object state is touched.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "dexvelin/internal/ModGen.h"
#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/RuntimeError.h"
#include "dexvelin/internal/cSVG.h"

namespace {

struct ColorKeyword {
    std::string_view name;
    int32_t red;
    int32_t green;
    int32_t blue;
    // Red sits in the lowest byte, so the number is not the usual RRGGBB reading: orange (255,
    // 165, 0) gives 255 + 256 x 165 = 42495.
    constexpr int32_t Value() const { return red + 256 * green + 65536 * blue; }
};

// The SVG colour keywords in the standard's order; the position from 1 is the palette index.
// Where two keywords share a value, the first one named is the one written.
constexpr std::array<ColorKeyword, 147> kKeywords{{
    {"aliceblue", 240, 248, 255},
    {"antiquewhite", 250, 235, 215},
    {"aqua", 0, 255, 255},
    {"aquamarine", 127, 255, 212},
    {"azure", 240, 255, 255},
    {"beige", 245, 245, 220},
    {"bisque", 255, 228, 196},
    {"black", 0, 0, 0},
    {"blanchedalmond", 255, 235, 205},
    {"blue", 0, 0, 255},
    {"blueviolet", 138, 43, 226},
    {"brown", 165, 42, 42},
    {"burlywood", 222, 184, 135},
    {"cadetblue", 95, 158, 160},
    {"chartreuse", 127, 255, 0},
    {"chocolate", 210, 105, 30},
    {"coral", 255, 127, 80},
    {"cornflowerblue", 100, 149, 237},
    {"cornsilk", 255, 248, 220},
    {"crimson", 220, 20, 60},
    {"cyan", 0, 255, 255},
    {"darkblue", 0, 0, 139},
    {"darkcyan", 0, 139, 139},
    {"darkgoldenrod", 184, 134, 11},
    {"darkgray", 169, 169, 169},
    {"darkgreen", 0, 100, 0},
    {"darkgrey", 169, 169, 169},
    {"darkkhaki", 189, 183, 107},
    {"darkmagenta", 139, 0, 139},
    {"darkolivegreen", 85, 107, 47},
    {"darkorange", 255, 140, 0},
    {"darkorchid", 153, 50, 204},
    {"darkred", 139, 0, 0},
    {"darksalmon", 233, 150, 122},
    {"darkseagreen", 143, 188, 143},
    {"darkslateblue", 72, 61, 139},
    {"darkslategray", 47, 79, 79},
    {"darkslategrey", 47, 79, 79},
    {"darkturquoise", 0, 206, 209},
    {"darkviolet", 148, 0, 211},
    {"deeppink", 255, 20, 147},
    {"deepskyblue", 0, 191, 255},
    {"dimgray", 105, 105, 105},
    {"dimgrey", 105, 105, 105},
    {"dodgerblue", 30, 144, 255},
    {"firebrick", 178, 34, 34},
    {"floralwhite", 255, 250, 240},
    {"forestgreen", 34, 139, 34},
    {"fuchsia", 255, 0, 255},
    {"gainsboro", 220, 220, 220},
    {"ghostwhite", 248, 248, 255},
    {"gold", 255, 215, 0},
    {"goldenrod", 218, 165, 32},
    {"gray", 128, 128, 128},
    {"grey", 128, 128, 128},
    {"green", 0, 128, 0},
    {"greenyellow", 173, 255, 47},
    {"honeydew", 240, 255, 240},
    {"hotpink", 255, 105, 180},
    {"indianred", 205, 92, 92},
    {"indigo", 75, 0, 130},
    {"ivory", 255, 255, 240},
    {"khaki", 240, 230, 140},
    {"lavender", 230, 230, 250},
    {"lavenderblush", 255, 240, 245},
    {"lawngreen", 124, 252, 0},
    {"lemonchiffon", 255, 250, 205},
    {"lightblue", 173, 216, 230},
    {"lightcoral", 240, 128, 128},
    {"lightcyan", 224, 255, 255},
    {"lightgoldenrodyellow", 250, 250, 210},
    {"lightgray", 211, 211, 211},
    {"lightgreen", 144, 238, 144},
    {"lightgrey", 211, 211, 211},
    {"lightpink", 255, 182, 193},
    {"lightsalmon", 255, 160, 122},
    {"lightseagreen", 32, 178, 170},
    {"lightskyblue", 135, 206, 250},
    {"lightslategray", 119, 136, 153},
    {"lightslategrey", 119, 136, 153},
    {"lightsteelblue", 176, 196, 222},
    {"lightyellow", 255, 255, 224},
    {"lime", 0, 255, 0},
    {"limegreen", 50, 205, 50},
    {"linen", 250, 240, 230},
    {"magenta", 255, 0, 255},
    {"maroon", 128, 0, 0},
    {"mediumaquamarine", 102, 205, 170},
    {"mediumblue", 0, 0, 205},
    {"mediumorchid", 186, 85, 211},
    {"mediumpurple", 147, 112, 219},
    {"mediumseagreen", 60, 179, 113},
    {"mediumslateblue", 123, 104, 238},
    {"mediumspringgreen", 0, 250, 154},
    {"mediumturquoise", 72, 209, 204},
    {"mediumvioletred", 199, 21, 133},
    {"midnightblue", 25, 25, 112},
    {"mintcream", 245, 255, 250},
    {"mistyrose", 255, 228, 225},
    {"moccasin", 255, 228, 181},
    {"navajowhite", 255, 222, 173},
    {"navy", 0, 0, 128},
    {"oldlace", 253, 245, 230},
    {"olive", 128, 128, 0},
    {"olivedrab", 107, 142, 35},
    {"orange", 255, 165, 0},
    {"orangered", 255, 69, 0},
    {"orchid", 218, 112, 214},
    {"palegoldenrod", 238, 232, 170},
    {"palegreen", 152, 251, 152},
    {"paleturquoise", 175, 238, 238},
    {"palevioletred", 219, 112, 147},
    {"papayawhip", 255, 239, 213},
    {"peachpuff", 255, 218, 185},
    {"peru", 205, 133, 63},
    {"pink", 255, 192, 203},
    {"plum", 221, 160, 221},
    {"powderblue", 176, 224, 230},
    {"purple", 128, 0, 128},
    {"red", 255, 0, 0},
    {"rosybrown", 188, 143, 143},
    {"royalblue", 65, 105, 225},
    {"saddlebrown", 139, 69, 19},
    {"salmon", 250, 128, 114},
    {"sandybrown", 244, 164, 96},
    {"seagreen", 46, 139, 87},
    {"seashell", 255, 245, 238},
    {"sienna", 160, 82, 45},
    {"silver", 192, 192, 192},
    {"skyblue", 135, 206, 235},
    {"slateblue", 106, 90, 205},
    {"slategray", 112, 128, 144},
    {"slategrey", 112, 128, 144},
    {"snow", 255, 250, 250},
    {"springgreen", 0, 255, 127},
    {"steelblue", 70, 130, 180},
    {"tan", 210, 180, 140},
    {"teal", 0, 128, 128},
    {"thistle", 216, 191, 216},
    {"tomato", 255, 99, 71},
    {"turquoise", 64, 224, 208},
    {"violet", 238, 130, 238},
    {"wheat", 245, 222, 179},
    {"white", 255, 255, 255},
    {"whitesmoke", 245, 245, 245},
    {"yellow", 255, 255, 0},
    {"yellowgreen", 154, 205, 50},
}};

// The index arrays below store positions as uint8_t, which holds for up to 256 keywords; a longer
// table needs a wider element type, or the casts would wrap.
constexpr std::size_t kCount = kKeywords.size();

// Keyword positions ordered by value, the first keyword of a value first.
constexpr std::array<uint8_t, kCount> kByValue = [] {
    std::array<uint8_t, kCount> order{};
    for (std::size_t i = 0; i < kCount; ++i) order[i] = static_cast<uint8_t>(i);
    // std::sort does not keep equal elements in order, so the position decides ties. Aqua
    // (position 2) and cyan (position 20) both have the value 16776960; aqua must come first,
    // because the search in sSVGColor stops at the first entry of a value.
    std::sort(order.begin(), order.end(), [](uint8_t a, uint8_t b) {
        const int32_t va = kKeywords[a].Value();
        const int32_t vb = kKeywords[b].Value();
        return va != vb ? va < vb : a < b;
    });
    return order;
}();

// Keyword positions ordered by name.
constexpr std::array<uint8_t, kCount> kByName = [] {
    std::array<uint8_t, kCount> order{};
    for (std::size_t i = 0; i < kCount; ++i) order[i] = static_cast<uint8_t>(i);
    // The table itself cannot be searched by name, as it is not strictly alphabetical: "grey"
    // stands before "green". Names are unique, so no tie rule is needed.
    std::sort(order.begin(), order.end(),
              [](uint8_t a, uint8_t b) { return kKeywords[a].name < kKeywords[b].name; });
    return order;
}();

// Only blanks are trimmed and only A to Z are lowered, independent of the locale; tabs and inner
// blanks stay and keep a keyword from matching. Text made of blanks alone becomes empty.
std::string LowerTrimmed(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && text[first] == ' ') ++first;
    while (last > first && text[last - 1] == ' ') --last;
    std::string result = text.substr(first, last - first);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// Components outside 0..255 are clamped, so every form gives a valid colour number.
int32_t ColorComponent(std::string_view part) {
    // The number is rounded before it is clamped, so a component read as 300 ends as 255 and one
    // read as -5 as 0. A RuntimeError raised here passes up to lColorByName, which turns it into
    // 0.
    const int32_t v = qx::dexvelin::RoundToInt16(qx::dexvelin::ReadNumber(part));
    return std::clamp<int32_t>(v, 0, 255);
}

// Splits at "," as SplitText does (a trailing "," gives no empty last part) and takes the
// three parts red, green and blue; any other number of parts gives 0.
int32_t ColorFromRgbForm(const std::string& name) {
    // The form is read from the fifth character on, behind "rgb(".
    if (name.size() < 5) return 0;
    const std::size_t close = name.find(')', 4);
    // At least two characters must stand between the fourth position and the bracket: "rgb(1)" has
    // its bracket at index 5 and gives 0. This also keeps rest from being empty when back() is
    // called below.
    if (close == std::string::npos || close + 1 <= 6) return 0;
    std::string_view rest = std::string_view(name).substr(4, close - 4);
    // Just one trailing comma is dropped: "1,2,3," still has three parts, while "1,2,3,," keeps a
    // comma behind the third part and fails in the loop.
    if (rest.back() == ',') rest.remove_suffix(1);
    std::string_view parts[3];
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = rest.find(',');
        // A comma must follow the first two parts and must not follow the third. So "1,2" fails at
        // i = 1, where the comma is absent, and "1,2,3,4" fails at i = 2, where one is left over.
        if ((comma == std::string_view::npos) != (i == 2)) return 0;
        parts[i] = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    // For "rgb(255,165,0)" this is 255 + 256 x 165 + 0 = 42495, the same number that the keyword
    // orange gives.
    return ColorComponent(parts[0]) + 256 * ColorComponent(parts[1]) +
           65536 * ColorComponent(parts[2]);
}

}  // namespace

std::string cSVG::sSVGColor(int32_t lRGBColor) {
    // The whole number is compared, not just its three low bytes, so a value with a bit set in the
    // top byte matches no keyword and falls through to the rgb form.
    const auto it = std::lower_bound(kByValue.begin(), kByValue.end(), lRGBColor,
                                     [](uint8_t i, int32_t v) { return kKeywords[i].Value() < v; });
    if (it != kByValue.end() && kKeywords[*it].Value() == lRGBColor)
        return std::string(kKeywords[*it].name);
    // Keyword values are never negative, so -1 cannot have matched above. The test has to come
    // before the split into bytes, which would otherwise treat -1 as a colour.
    if (lRGBColor == -1) return "none";
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t top = 0;
    // The top byte is taken out but not written. For example 66051 = 3 + 256 x 2 + 65536 x 1 gives
    // red 3, green 2 and blue 1.
    ModGen::SplitColorBytes(lRGBColor, red, green, blue, top);
    using qx::dexvelin::NumberText;
    std::string text;
    text.reserve(20);
    text += "rgb(";
    text += NumberText(int32_t{red});
    text += ',';
    text += NumberText(int32_t{green});
    text += ',';
    text += NumberText(int32_t{blue});
    text += ')';
    return text;
}

// The result 0 is also the value of black, so a caller cannot tell an unknown name from a real
// black by the return value.
int32_t cSVG::lColorByName(const std::string& sColorName) {
    try {
        const std::string name = LowerTrimmed(sColorName);
        const auto it = std::lower_bound(
            kByName.begin(), kByName.end(), std::string_view(name),
            [](uint8_t i, std::string_view n) { return kKeywords[i].name < n; });
        // The search gives the first name not below the one asked for, which may be a different
        // keyword or the end of the array; hence both checks. Empty text, for instance, lands on
        // "aliceblue" and is turned down by the comparison.
        if (it != kByName.end() && kKeywords[*it].name == name) return kKeywords[*it].Value();
        if (name == "none") return -1;
        if (name.find("rgb(") != std::string::npos) return ColorFromRgbForm(name);
        return 0;
    } catch (const qx::dexvelin::RuntimeError&) {
        return 0;
    }
}

int32_t cSVG::GetPalette(qx::dexvelin::LongArray& RGBColors) {
    // The array gets 148 slots, with slot 0 outside the keywords. Equal-valued keywords keep
    // separate slots, so aqua in slot 3 and cyan in slot 21 hold the same number.
    RGBColors.ReDim(0, static_cast<int32_t>(kCount));
    RGBColors[0] = 0;
    for (std::size_t i = 0; i < kCount; ++i)
        RGBColors[static_cast<int32_t>(i + 1)] = kKeywords[i].Value();
    // This is the highest index, not the number of slots, so callers loop from 1 up to and
    // including it.
    return static_cast<int32_t>(kCount);
}
