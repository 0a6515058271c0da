/*
 * Builds a map from character code to stroke glyph out of an ASCII set indexed from the space.
 * ComposeGlyphs checks the size of the set, then Composer copies the printable characters, redraws
 * a few and derives or draws the rest: accented letters, other letters, signs and punctuation.
 * Derived glyphs are changed copies, so the source set stays as it was. Since y grows downwards, a
 * smaller y is higher, and a mark is raised by subtracting.
 */
#include "core/graphics/fonts/internal/StrokeFontDesign.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace qx::strokefont {

namespace {

// Where accents sit: their lowest point this far above capitals (top at -12) and above
// small letters (x-height at -5). The font's cell reaches up to -17.
constexpr double kCapitalAccentBottom = -14.0;
constexpr double kSmallAccentBottom = -8.0;
// Scaling pivots on this line, so a shrunken glyph still stands on the baseline until it is moved.
constexpr double kBaseline = 9.0;

// minY is the top edge and maxY the bottom one.
struct Box {
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
    double CentreX() const { return (minX + maxX) / 2.0; }
};

// Measures the stroke points, not the cell. A glyph without points gives a box of zeros, whose
// centre is 0.
Box InkBox(const Glyph& glyph)
{
    Box box;
    bool first = true;
    for (const Stroke& stroke : glyph.strokes) {
        for (const Point& p : stroke) {
            // The first point sets all four edges; growing from the zeros would pull the origin
            // into every box.
            if (first) {
                box = {p.x, p.x, p.y, p.y};
                first = false;
                continue;
            }
            box.minX = std::min(box.minX, p.x);
            box.maxX = std::max(box.maxX, p.x);
            box.minY = std::min(box.minY, p.y);
            box.maxY = std::max(box.maxY, p.y);
        }
    }
    return box;
}

// The glyph scaled about its origin on the baseline, then moved.
Glyph Transformed(const Glyph& glyph, double scale, double dx, double dy)
{
    Glyph out;
    // The cell moves with the ink, so dx leaves the advance alone and only scale changes it. At
    // scale 0.5 and dy 0, y = -12 becomes 9 - 10.5 = -1.5 while y = 9 stays.
    out.left = glyph.left * scale + dx;
    out.right = glyph.right * scale + dx;
    for (const Stroke& stroke : glyph.strokes) {
        Stroke moved;
        for (const Point& p : stroke)
            moved.push_back({p.x * scale + dx, kBaseline + (p.y - kBaseline) * scale + dy});
        out.strokes.push_back(std::move(moved));
    }
    return out;
}

// Turned half round, the new y = pivot - y ('!' into '¡').
Glyph Turned(const Glyph& glyph, double pivot)
{
    // Negating x swaps the sides, so the bounds swap too and left stays the smaller: a cell from
    // -3 to 5 becomes -5 to 3.
    Glyph out{-glyph.right, -glyph.left, {}};
    for (const Stroke& stroke : glyph.strokes) {
        Stroke turned;
        for (const Point& p : stroke)
            turned.push_back({-p.x, pivot - p.y});
        out.strokes.push_back(std::move(turned));
    }
    return out;
}

// Joins strokes only: the cell of to does not grow, so a caller that adds ink beyond it sets the
// bounds itself. The two glyphs must be different objects, because a vector cannot insert its own
// range.
void Add(Glyph& to, const Glyph& from)
{
    to.strokes.insert(to.strokes.end(), from.strokes.begin(), from.strokes.end());
}

void Add(Glyph& to, std::initializer_list<Stroke> strokes)
{
    to.strokes.insert(to.strokes.end(), strokes.begin(), strokes.end());
}

// A dot like Hershey's own: a small diamond.
Stroke Dot(double x, double y)
{
    // The first point comes again at the end to close the diamond, which reaches 1 unit from its
    // centre each way.
    return {{x, y - 1}, {x - 1, y}, {x, y + 1}, {x + 1, y}, {x, y - 1}};
}

Stroke Circle(double cx, double cy, double radius, int steps = 16)
{
    Stroke circle;
    // One point more than steps: the last angle is a full turn and closes the circle. With steps a
    // multiple of 4, points fall on the exact top and bottom.
    for (int i = 0; i <= steps; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / steps;
        circle.push_back({cx + radius * std::cos(angle), cy - radius * std::sin(angle)});
    }
    return circle;
}

enum class Mark { Grave, Acute, Circumflex, Tilde, Diaeresis, Ring, Cedilla, Caron, Macron };

// A mark centred on cx; bottom is its lowest point (the top of a cedilla).
std::vector<Stroke> MarkStrokes(Mark mark, double cx, double bottom)
{
    const double b = bottom;
    switch (mark) {
    case Mark::Grave:
        return {{{cx - 2, b - 3}, {cx + 1, b}}};
    case Mark::Acute:
        return {{{cx + 2, b - 3}, {cx - 1, b}}};
    case Mark::Circumflex:
        return {{{cx - 3, b}, {cx, b - 3}, {cx + 3, b}}};
    case Mark::Caron:
        return {{{cx - 3, b - 3}, {cx, b}, {cx + 3, b - 3}}};
    case Mark::Macron:
        // Lies halfway up the 3 units that the slanted marks fill, not on b itself.
        return {{{cx - 4, b - 1.5}, {cx + 4, b - 1.5}}};
    case Mark::Tilde: {
        Stroke wave;
        for (int i = 0; i <= 8; ++i) {
            const double x = -4.0 + i;
            // One full wave over 8 units about the height b - 1.5. At x = -2 the sine is 1 and y
            // is b - 2.7; at x = 2 it is -1 and y is b - 0.3.
            wave.push_back({cx + x, b - 1.5 - 1.2 * std::sin(std::numbers::pi * (x + 4.0) / 4.0)});
        }
        return {wave};
    }
    case Mark::Diaeresis:
        // The dots reach 1 below their centres, so b - 1 puts their lowest points on b.
        return {Dot(cx - 3, b - 1), Dot(cx + 3, b - 1)};
    case Mark::Ring:
        // Centre 2 above b with radius 2, so the ring touches b.
        return {Circle(cx, b - 2, 2, 12)};
    case Mark::Cedilla:
        // The one mark that grows downwards from b: hung from the baseline at 9, it reaches 14.2,
        // still above the descender depth of 16.
        return {{{cx, b},
                 {cx, b + 1.5},
                 {cx + 1, b + 2},
                 {cx + 2.2, b + 2.4},
                 {cx + 2.9, b + 3.2},
                 {cx + 2.8, b + 4.2},
                 {cx + 2, b + 4.9},
                 {cx + 0.5, b + 5.2},
                 {cx - 1, b + 5}}};
    }
    // Each enumerator has returned by now; only a value outside the enumeration gets here.
    return {};
}

struct Accented {
    int code;
    char base;
    Mark mark;
};

// Holds just the characters that are a base letter plus one mark. The gaps in the codes, such as
// 0xC6, 0xD7 and 0xDF, are filled by Letters and Signs. A base must be printable ASCII, as Of
// looks it up unchecked.
constexpr Accented kAccented[] = {
    {0xC0, 'A', Mark::Grave},      {0xC1, 'A', Mark::Acute},      {0xC2, 'A', Mark::Circumflex},
    {0xC3, 'A', Mark::Tilde},      {0xC4, 'A', Mark::Diaeresis},  {0xC5, 'A', Mark::Ring},
    {0xC7, 'C', Mark::Cedilla},    {0xC8, 'E', Mark::Grave},      {0xC9, 'E', Mark::Acute},
    {0xCA, 'E', Mark::Circumflex}, {0xCB, 'E', Mark::Diaeresis},  {0xCC, 'I', Mark::Grave},
    {0xCD, 'I', Mark::Acute},      {0xCE, 'I', Mark::Circumflex}, {0xCF, 'I', Mark::Diaeresis},
    {0xD1, 'N', Mark::Tilde},      {0xD2, 'O', Mark::Grave},      {0xD3, 'O', Mark::Acute},
    {0xD4, 'O', Mark::Circumflex}, {0xD5, 'O', Mark::Tilde},      {0xD6, 'O', Mark::Diaeresis},
    {0xD9, 'U', Mark::Grave},      {0xDA, 'U', Mark::Acute},      {0xDB, 'U', Mark::Circumflex},
    {0xDC, 'U', Mark::Diaeresis},  {0xDD, 'Y', Mark::Acute},      {0xE0, 'a', Mark::Grave},
    {0xE1, 'a', Mark::Acute},      {0xE2, 'a', Mark::Circumflex}, {0xE3, 'a', Mark::Tilde},
    {0xE4, 'a', Mark::Diaeresis},  {0xE5, 'a', Mark::Ring},       {0xE7, 'c', Mark::Cedilla},
    {0xE8, 'e', Mark::Grave},      {0xE9, 'e', Mark::Acute},      {0xEA, 'e', Mark::Circumflex},
    {0xEB, 'e', Mark::Diaeresis},  {0xEC, 'i', Mark::Grave},      {0xED, 'i', Mark::Acute},
    {0xEE, 'i', Mark::Circumflex}, {0xEF, 'i', Mark::Diaeresis},  {0xF1, 'n', Mark::Tilde},
    {0xF2, 'o', Mark::Grave},      {0xF3, 'o', Mark::Acute},      {0xF4, 'o', Mark::Circumflex},
    {0xF5, 'o', Mark::Tilde},      {0xF6, 'o', Mark::Diaeresis},  {0xF9, 'u', Mark::Grave},
    {0xFA, 'u', Mark::Acute},      {0xFB, 'u', Mark::Circumflex}, {0xFC, 'u', Mark::Diaeresis},
    {0xFD, 'y', Mark::Acute},      {0xFF, 'y', Mark::Diaeresis},  {0x160, 'S', Mark::Caron},
    {0x161, 's', Mark::Caron},     {0x178, 'Y', Mark::Diaeresis}, {0x17D, 'Z', Mark::Caron},
    {0x17E, 'z', Mark::Caron},
};

// Strokes that lie wholly above the x-height: the dot of i and j.
Glyph Dotless(const Glyph& glyph)
{
    Glyph out{glyph.left, glyph.right, {}};
    for (const Stroke& stroke : glyph.strokes) {
        // The limit is 1 unit above the x-height, so a stem that starts at y = -5 stays. A stroke
        // without points is dropped too, since all_of holds for it.
        const bool above = std::all_of(stroke.begin(), stroke.end(), [](const Point& p) { return p.y < -6.0; });
        if (!above)
            out.strokes.push_back(stroke);
    }
    return out;
}

// Holds a reference to the ASCII set, which must outlive it, and has no other state, so the steps
// pass their results through the map.
class Composer {
public:
    explicit Composer(const std::vector<Glyph>& ascii) : m_ascii(ascii) {}

    // 'A' is 65 and so entry 33. The index is not checked: c must lie from 32 to 126, and a
    // smaller one would wrap to a huge index.
    const Glyph& Of(char c) const { return m_ascii[static_cast<std::size_t>(c - 32)]; }

    std::map<int, Glyph> Compose() const
    {
        std::map<int, Glyph> glyphs;
        // Stops at 126, entry 94, which is why 95 glyphs are enough and a 96th is ignored.
        for (int code = 32; code < 127; ++code)
            glyphs[code] = Of(static_cast<char>(code));
        // Has to follow the copy, as it overwrites some of those entries. Later steps read through
        // Of and so still see the source shapes, not the redrawn ones.
        Ascii(glyphs);
        for (const Accented& a : kAccented)
            glyphs[a.code] = WithMark(a.base, a.mark);
        Letters(glyphs);
        Signs(glyphs);
        Punctuation(glyphs);
        return glyphs;
    }

private:
    Glyph WithMark(char base, Mark mark) const
    {
        // The mark takes the place of the dot; the table has no accented j, so i is the only case.
        Glyph glyph = base == 'i' ? Dotless(Of('i')) : Of(base);
        // Measured once the dot is gone, since the dot could otherwise pass for the glyph's top
        // and send the mark to capital height.
        const Box ink = InkBox(glyph);
        std::vector<Stroke> strokes;
        if (mark == Mark::Cedilla) {
            strokes = MarkStrokes(mark, ink.CentreX(), kBaseline);
        } else {
            // -8 lies between the capital top at -12 and the x-height at -5, so the ink itself
            // tells which height applies.
            const bool capital = ink.minY < -8.0;
            strokes = MarkStrokes(mark, ink.CentreX(), capital ? kCapitalAccentBottom : kSmallAccentBottom);
        }
        glyph.strokes.insert(glyph.strokes.end(), strokes.begin(), strokes.end());
        return glyph;
    }

    // A glyph of no ink of its own with the mark alone, as the spacing accents are.
    Glyph SpacingMark(Mark mark) const
    {
        // The marks reach at most 4 units to either side, so this cell leaves at least 2 units of
        // space around them.
        Glyph glyph{-6, 6, {}};
        const std::vector<Stroke> strokes =
            MarkStrokes(mark, 0.0, mark == Mark::Cedilla ? kBaseline : kSmallAccentBottom);
        glyph.strokes.assign(strokes.begin(), strokes.end());
        return glyph;
    }

    // A digit or letter made small: scaled about the origin, its top moved to top.
    Glyph Small(char c, double scale, double top, double dx = 0.0) const
    {
        const Glyph& glyph = Of(c);
        // Where the top lands after scaling alone; the rest of the way is the shift. For a digit
        // from -12 to 9 at scale 0.5 that is -1.5, so a wanted top of -12.5 shifts by -11 and the
        // foot lands on -2.
        const double scaledTop = kBaseline + (InkBox(glyph).minY - kBaseline) * scale;
        return Transformed(glyph, scale, dx, top - scaledTop);
    }

    // Where the simplex set differs from ASCII or draws a line twice: '^' is an arrow there,
    // '~', brackets and braces are doubled; single strokes of our own instead.
    void Ascii(std::map<int, Glyph>& glyphs) const
    {
        glyphs['^'] = {-8, 8, {{{-6, -6}, {0, -12}, {6, -6}}}};
        Stroke wave;
        for (int i = 0; i <= 18; ++i) {
            const double x = -9.0 + i;
            // One full wave across 18 units, swinging 2 units about y = 0 and starting with the
            // upward half.
            wave.push_back({x, -2.0 * std::sin(std::numbers::pi * (x + 9.0) / 9.0)});
        }
        glyphs['~'] = {-12, 12, {wave}};
        glyphs['['] = {-7, 7, {{{4, -16}, {-3, -16}, {-3, 16}, {4, 16}}}};
        glyphs[']'] = {-7, 7, {{{-4, -16}, {3, -16}, {3, 16}, {-4, 16}}}};
        // Drawn from top to bottom with its tip at (-3, 0); the closing brace reuses the points
        // with x negated, so the two stay mirror images.
        const Stroke brace = {{2, -16}, {0, -15}, {-1, -13}, {-1, -3}, {-2, -1}, {-3, 0},
                              {-2, 1},  {-1, 3},  {-1, 13},  {0, 15},  {2, 16}};
        glyphs['{'] = {-7, 7, {brace}};
        Stroke mirrored;
        for (const Point& p : brace)
            mirrored.push_back({-p.x, p.y});
        glyphs['}'] = {-7, 7, {mirrored}};
    }

    void Letters(std::map<int, Glyph>& glyphs) const
    {
        glyphs[0xC6] = {
            -12,
            13,
            {{{-9, 9}, {1, -12}, {10, -12}}, {{1, -12}, {1, 9}, {10, 9}}, {{1, -2}, {8, -2}}, {{-6, 2}, {1, 2}}}};  // Æ
        // The pair overlaps by shifting rather than by its cells: a goes 6 left and e 6 right. The
        // left bound has moved along with a, but the right one must be taken from e, as Add leaves
        // it.
        Glyph ae = Transformed(Of('a'), 1.0, -6.0, 0.0);  // æ
        Add(ae, Transformed(Of('e'), 1.0, 6.0, 0.0));
        ae.right = Of('e').right + 6.0;
        glyphs[0xE6] = ae;

        Glyph eth = Of('D');  // Ð
        Add(eth, {{{-10, -1.5}, {-3, -1.5}}});
        glyphs[0xD0] = eth;
        Glyph smallEth = Of('o');  // ð
        Add(smallEth, {{{7, 1}, {7, -3}, {6, -6}, {4, -9}, {1, -11}, {-3, -12}}, {{-3, -7}, {4, -11}}});
        glyphs[0xF0] = smallEth;

        glyphs[0xDE] = {
            -11,
            10,
            {{{-7, -12}, {-7, 9}},
             {{-7, -7}, {2, -7}, {5, -6}, {6, -5}, {7, -3}, {7, 0}, {6, 2}, {5, 3}, {2, 4}, {-7, 4}}}};  // Þ
        Glyph thorn = Of('p');  // þ: p with its stem up to the ascender
        // Replaces the first stroke whole, so the source 'p' must have its stem there; another
        // stroke order would lose part of the bowl.
        thorn.strokes.front() = {{-6, -12}, {-6, 16}};
        glyphs[0xFE] = thorn;

        // The second stroke starts at (1, -4), a point the first one passes through, so the lower
        // bowl joins without a gap.
        glyphs[0xDF] = {-10,
                        10,
                        {{{-6, 9},
                          {-6, -6},
                          {-5, -9},
                          {-4, -11},
                          {-2, -12},
                          {1, -12},
                          {3, -11},
                          {4, -9},
                          {4, -7},
                          {3, -5},
                          {1, -4},
                          {-1, -4}},
                         {{1, -4}, {4, -3}, {6, -1}, {7, 1}, {7, 4}, {6, 7}, {4, 9}, {1, 9}, {-1, 8}}}};  // ß

        Glyph slashedO = Of('O');  // Ø
        // Runs 2 units past the baseline at 9 and the capital top at -12, so the slash shows
        // outside the bowl.
        Add(slashedO, {{{-8, 11}, {8, -14}}});
        glyphs[0xD8] = slashedO;
        Glyph slashedSmallO = Of('o');  // ø
        // Only 1 unit beyond the baseline and the x-height here, in keeping with the smaller
        // letter.
        Add(slashedSmallO, {{{-6, 10}, {7, -6}}});
        glyphs[0xF8] = slashedSmallO;

        glyphs[0x152] = {-12,
                         15,
                         {{{4, -12},
                           {-2, -12},
                           {-5, -11},
                           {-7, -9},
                           {-8, -7},
                           {-9, -4},
                           {-9, 1},
                           {-8, 4},
                           {-7, 6},
                           {-5, 8},
                           {-2, 9},
                           {4, 9}},
                          {{4, -12}, {4, 9}},
                          {{4, -12}, {12, -12}},
                          {{4, -2}, {10, -2}},
                          {{4, 9}, {12, 9}}}};            // Œ
        // Built like æ, but e goes 7 right instead of 6, so the right bound is moved by 7 as well.
        Glyph oe = Transformed(Of('o'), 1.0, -6.0, 0.0);  // œ
        Add(oe, Transformed(Of('e'), 1.0, 7.0, 0.0));
        oe.right = Of('e').right + 7.0;
        glyphs[0x153] = oe;
    }

    void Signs(std::map<int, Glyph>& glyphs) const
    {
        glyphs[0xA0] = Of(' ');               // no-break space
        // With pivot 2, ink from -12 to 9 comes to lie from -7 to 14: the sign hangs below the
        // baseline and its top is near the x-height.
        glyphs[0xA1] = Turned(Of('!'), 2.0);  // ¡
        glyphs[0xBF] = Turned(Of('?'), 2.0);  // ¿
        Glyph cent = Of('c');                 // ¢
        // Passes the x-height and the baseline by 3 units each.
        Add(cent, {{{0, -8}, {0, 12}}});
        glyphs[0xA2] = cent;
        glyphs[0xA3] = {
            -10,
            10,
            {{{6, -9}, {5, -11}, {3, -12}, {0, -12}, {-2, -11}, {-3, -9}, {-3, 5}, {-4, 8}, {-6, 9}, {7, 9}},
             {{-6, -2}, {3, -2}}}};                     // £
        // -1.5 is halfway between the capital top at -12 and the baseline at 9.
        Glyph currency{-11, 11, {Circle(0, -1.5, 5)}};  // ¤
        // Diagonal offsets for the radii 5 and 8, about 3.54 and 5.66: each tick starts on the
        // circle and runs 3 units outwards.
        const double d = 5.0 / std::numbers::sqrt2, e = 8.0 / std::numbers::sqrt2;
        Add(currency, {{{-d, -1.5 - d}, {-e, -1.5 - e}},
                       {{d, -1.5 - d}, {e, -1.5 - e}},
                       {{-d, -1.5 + d}, {-e, -1.5 + e}},
                       {{d, -1.5 + d}, {e, -1.5 + e}}});
        glyphs[0xA4] = currency;
        Glyph yen = Of('Y');  // ¥
        Add(yen, {{{-5, 0}, {5, 0}}, {{-5, 4}, {5, 4}}});
        glyphs[0xA5] = yen;
        glyphs[0xA6] = {-4, 4, {{{0, -12}, {0, -2}}, {{0, 3}, {0, 13}}}};  // ¦
        // Two small S overlap to form the sign. A capital 21 units tall shrinks to 12.6, so they
        // cover -13 to -0.4 and -6 to 6.6.
        Glyph section = Small('S', 0.6, -13.0);                            // §
        Add(section, Small('S', 0.6, -6.0));
        glyphs[0xA7] = section;
        glyphs[0xA8] = SpacingMark(Mark::Diaeresis);                                       // ¨
        glyphs[0xB4] = SpacingMark(Mark::Acute);                                           // ´
        glyphs[0xAF] = SpacingMark(Mark::Macron);                                          // ¯
        glyphs[0xB8] = SpacingMark(Mark::Cedilla);                                         // ¸
        for (const auto& [code, letter] : {std::pair{0xA9, 'C'}, std::pair{0xAE, 'R'}}) {  // © ®
            // The circle spans the capital height, -12 to 9; being larger, it takes 32 steps to
            // look round.
            Glyph circled{-13, 13, {Circle(0, -1.5, 10.5, 32)}};
            // A capital of 21 units becomes 10.5 tall, from -6.75 to 3.75, so its middle is at
            // -1.5 like the circle's.
            Glyph inner = Small(letter, 0.5, -6.75);
            const Box box = InkBox(inner);
            // Centred by its ink, because the ink need not be in the middle of the letter's cell.
            // That cell is dropped, as Add takes only strokes.
            Add(circled, Transformed(inner, 1.0, -box.CentreX(), 0.0));
            glyphs[code] = circled;
        }
        for (const auto& [code, letter] : {std::pair{0xAA, 'a'}, std::pair{0xBA, 'o'}}) {  // ª º
            // A letter from -5 to 9 shrinks to 7.7 units and ends at -5, leaving 2 units above the
            // line drawn at -3.
            Glyph ordinal = Small(letter, 0.55, -12.7);
            const Box box = InkBox(ordinal);
            ordinal = Transformed(ordinal, 1.0, -box.CentreX(), 0.0);
            // Set after the last move, which would have shifted the bounds along with the ink.
            ordinal.left = -7;
            ordinal.right = 7;
            Add(ordinal, {{{-4, -3}, {4, -3}}});
            glyphs[code] = ordinal;
        }
        for (const auto& [code, arrow] : {std::pair{0xAB, '<'}, std::pair{0xBB, '>'}}) {  // « »
            Glyph quote{-9, 9, {}};
            // Half-size arrows 6 units apart. A point at y = 0 goes to 4.5 by the scaling and to 2
            // by the shift.
            Add(quote, Transformed(Of(arrow), 0.5, -3.0, -2.5));
            Add(quote, Transformed(Of(arrow), 0.5, 3.0, -2.5));
            glyphs[code] = quote;
        }
        glyphs[0xAC] = {-13, 13, {{{-9, -1}, {9, -1}, {9, 5}}}};                                // ¬
        glyphs[0xAD] = Of('-');                                                                 // soft hyphen, shown
        glyphs[0xB0] = {-7, 7, {Circle(0, -9, 3)}};                                             // °
        glyphs[0xB1] = {-12, 12, {{{0, -9}, {0, 5}}, {{-8, -2}, {8, -2}}, {{-8, 9}, {8, 9}}}};  // ±
        for (const auto& [code, digit] : {std::pair{0xB9, '1'}, std::pair{0xB2, '2'}, std::pair{0xB3, '3'}}) {
            Glyph super = Small(digit, 0.55, -13.0);  // ¹ ² ³
            // A fixed cell replaces the scaled one, so the three superscripts share an advance of
            // 12.
            super.left = -6;
            super.right = 6;
            glyphs[code] = super;
        }
        Glyph micro = Of('u');  // µ
        // A second stroke on the left from the x-height down to 16, the descender depth.
        Add(micro, {{{-5, -5}, {-5, 16}}});
        glyphs[0xB5] = micro;
        glyphs[0xB6] = {-9,
                        10,
                        {{{2, -12}, {2, 12}},
                         {{6, -12}, {6, 12}},
                         {{8, -12}, {-1, -12}, {-4, -11}, {-5, -9}, {-5, -5}, {-4, -3}, {-1, -2}, {2, -2}}}};  // ¶
        glyphs[0xB7] = {-4, 4, {Dot(0, 1)}};                                                                   // ·
        for (const auto& [code, top, bottom] :
             {std::tuple{0xBC, '1', '4'}, std::tuple{0xBD, '1', '2'}, std::tuple{0xBE, '3', '4'}}) {  // ¼ ½ ¾
            Glyph fraction{-14, 14, {{{6, -12}, {-6, 9}}}};
            // The upper digit goes 6 left and the lower 6 right of the bar. Digits from -12 to 9
            // become 10.5 tall, so they fill -12.5 to -2 and -1.5 to 9 and do not meet in height.
            Add(fraction, Small(top, 0.5, -12.5, -6.0));
            Add(fraction, Small(bottom, 0.5, -1.5, 6.0));
            glyphs[code] = fraction;
        }
        glyphs[0xD7] = {-10, 10, {{{-6, -6}, {6, 6}}, {{6, -6}, {-6, 6}}}};    // ×
        // The dots sit 6 above and 6 below the bar at y = 0.
        glyphs[0xF7] = {-13, 13, {{{-9, 0}, {9, 0}}, Dot(0, -6), Dot(0, 6)}};  // ÷
        Glyph euro = Of('C');                                                  // €
        // The bars start left of the letter's curve; the cell stays that of 'C'.
        Add(euro, {{{-10, -4}, {3, -4}}, {{-10, 1}, {2, 1}}});
        glyphs[0x20AC] = euro;
    }

    void Punctuation(std::map<int, Glyph>& glyphs) const
    {
        glyphs[0x2013] = Of('-');                           // – en dash: Hershey's dash
        // 26 units of ink in an advance of 32, so dashes in a row keep a gap of 6.
        glyphs[0x2014] = {-16, 16, {{{-13, 0}, {13, 0}}}};  // — em dash
        glyphs[0x2018] = Of('`');                           // ‘
        glyphs[0x2019] = Of('\'');                          // ’
        glyphs[0x201A] = Of(',');                           // ‚
        for (const auto& [code, single] : {std::pair{0x201C, '`'}, std::pair{0x201D, '\''}, std::pair{0x201E, ','}}) {
            // Two copies 5 units apart. The cell grows by 2.5 at each end, so the advance is 5
            // more than that of the single mark.
            Glyph pair = Transformed(Of(single), 1.0, -2.5, 0.0);  // “ ” „
            Add(pair, Transformed(Of(single), 1.0, 2.5, 0.0));
            pair.left = Of(single).left - 2.5;
            pair.right = Of(single).right + 2.5;
            glyphs[code] = pair;
        }
        // Centred at y = 8 with a reach of 1, the dots rest on the baseline.
        glyphs[0x2026] = {-11, 11, {Dot(-6, 8), Dot(0, 8), Dot(6, 8)}};  // …
    }

    const std::vector<Glyph>& m_ascii;
};

}  // namespace

std::map<int, Glyph> ComposeGlyphs(const std::vector<Glyph>& ascii)
{
    // Of does not check its index, so a short set is turned away here with an empty map instead of
    // being read past its end.
    if (ascii.size() < 95)
        return {};
    // The temporary refers to ascii only during this call; the map returned holds copies and does
    // not depend on it.
    return Composer(ascii).Compose();
}

}  // namespace qx::strokefont
