#include "core/graphics/fonts/BuiltInFont.h"

#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/persist/CPerDatabase.h"

#include <cstdint>

namespace qx {
namespace {

// A small single-stroke font of our own: every glyph is a set of straight
// segments of a 13-segment cell (outer box, middle bar, centre verticals and
// the four half diagonals), 400 x 800 units inside a 600 x 1000 cell.
struct Segment {
    int x0, y0, x1, y1;
};

constexpr Segment kSegments[] = {
    {0, 800, 400, 800},    // a: top
    {400, 800, 400, 400},  // b: upper right
    {400, 400, 400, 0},    // c: lower right
    {0, 0, 400, 0},        // d: bottom
    {0, 0, 0, 400},        // e: lower left
    {0, 400, 0, 800},      // f: upper left
    {0, 400, 400, 400},    // g: middle
    {0, 800, 200, 400},    // h: upper left diagonal
    {200, 800, 200, 400},  // i: upper centre
    {400, 800, 200, 400},  // j: upper right diagonal
    {200, 400, 0, 0},      // k: lower left diagonal
    {200, 400, 200, 0},    // l: lower centre
    {200, 400, 400, 0},    // m: lower right diagonal
};

enum : std::uint16_t {
    A = 1 << 0, B = 1 << 1, C = 1 << 2, D = 1 << 3, E = 1 << 4, F = 1 << 5, G = 1 << 6,
    H = 1 << 7, I = 1 << 8, J = 1 << 9, K = 1 << 10, L = 1 << 11, M = 1 << 12,
};

struct GlyphMask {
    char code;
    std::uint16_t mask;
};

constexpr GlyphMask kGlyphs[] = {
    {'0', A | B | C | D | E | F | J | K}, {'1', B | C}, {'2', A | B | D | E | G},
    {'3', A | B | C | D | G}, {'4', B | C | F | G}, {'5', A | C | D | F | G},
    {'6', A | C | D | E | F | G}, {'7', A | B | C}, {'8', A | B | C | D | E | F | G},
    {'9', A | B | C | D | F | G},
    {'A', A | B | C | E | F | G}, {'B', A | B | C | D | G | I | L}, {'C', A | D | E | F},
    {'D', A | B | C | D | I | L}, {'E', A | D | E | F | G}, {'F', A | E | F | G},
    {'G', A | C | D | E | F}, {'H', B | C | E | F | G}, {'I', A | D | I | L},
    {'J', B | C | D | E}, {'K', E | F | J | M}, {'L', D | E | F},
    {'M', B | C | E | F | H | J}, {'N', B | C | E | F | H | M}, {'O', A | B | C | D | E | F},
    {'P', A | B | E | F | G}, {'Q', A | B | C | D | E | F | M}, {'R', A | B | E | F | G | M},
    {'S', A | C | D | F | G}, {'T', A | I | L}, {'U', B | C | D | E | F},
    {'V', F | E | K | J}, {'W', B | C | E | F | K | M}, {'X', H | J | K | M},
    {'Y', H | J | L}, {'Z', A | D | J | K},
    {'-', G}, {'+', G | I | L}, {'/', J | K}, {'\\', H | M}, {'_', D}, {'=', G | D},
    {'|', I | L}, {'*', H | J | K | M | I | L}, {'?', A | B | G | L}, {'<', J | M},
    {'>', H | K}, {'(', J | M}, {')', H | K}, {'[', A | D | E | F}, {']', A | B | C | D},
    {'\'', I}, {'"', F | B}, {'.', L}, {',', K}, {':', I}, {';', K | I},
};

constexpr int kCellHeight = 1000;
constexpr int kBaseline = 800;
constexpr int kCellWidth = 600;

std::uint16_t MaskOf(int code)
{
    if (code >= 'a' && code <= 'z')
        code -= 'a' - 'A';
    for (const GlyphMask& glyph : kGlyphs)
        if (glyph.code == code)
            return glyph.mask;
    return code == ' ' ? 0 : MaskOf('?');
}

std::unique_ptr<CPolygroup> MakeGlyph(CPerDatabase& database, std::uint16_t mask)
{
    auto glyph = std::make_unique<CPolygroup>(&database, 2);
    for (std::size_t s = 0; s < std::size(kSegments); ++s) {
        if (!(mask & (1u << s)))
            continue;
        const Segment& seg = kSegments[s];
        glyph->BeginContour(seg.x0 + 100, seg.y0, 2);
        glyph->AddPoint(seg.x1 + 100, seg.y1);
    }
    glyph->SetWidth(kCellWidth);
    glyph->SetHeight(kCellHeight);
    return glyph;
}

}  // namespace

std::unique_ptr<CCFont> MakeBuiltInFont(CPerDatabase& database)
{
    auto font = std::make_unique<CCFont>(&database);
    font->SetMetrics(kCellHeight, kBaseline, kCellWidth);
    for (int code = 32; code < 127; ++code)
        font->SetElement(code, MakeGlyph(database, MaskOf(code)), kCellWidth);
    font->SetLoaded(true);
    return font;
}

}  // namespace qx
