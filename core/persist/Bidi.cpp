#include "core/persist/Bidi.h"

#include <climits>
#include <vector>

#include <fribidi.h>

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// UTF-16 to code points; a lone surrogate passes as its own value so that the way
// back gives the same units.
std::vector<FriBidiChar> ToCodePoints(const std::u16string& text)
{
    std::vector<FriBidiChar> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            out.push_back(0x10000 + ((FriBidiChar(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void AppendUnits(std::u16string& out, FriBidiChar cp)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

size_t Units(FriBidiChar cp) { return cp < 0x10000 ? 1 : 2; }

}  // namespace

void BidiReorder(std::u16string& text, int direction)
{
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return;
    std::vector<FriBidiChar> cps = ToCodePoints(text);
    const auto n = static_cast<FriBidiStrIndex>(cps.size());
    std::vector<FriBidiCharType> types(cps.size());
    std::vector<FriBidiBracketType> brackets(cps.size());
    std::vector<FriBidiLevel> levels(cps.size());
    fribidi_get_bidi_types(cps.data(), n, types.data());
    fribidi_get_bracket_types(cps.data(), n, types.data(), brackets.data());

    FriBidiParType base = direction == 0   ? FRIBIDI_PAR_LTR
                          : direction == 1 ? FRIBIDI_PAR_RTL
                                           : FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base,
                                            levels.data()) == 0)
        return;

    // Mirrored brackets in right-to-left runs; a mirror that would change the
    // number of UTF-16 units is not taken, so the length stays.
    for (size_t i = 0; i < cps.size(); ++i) {
        FriBidiChar mirror;
        if ((levels[i] & 1) && fribidi_get_mirror_char(cps[i], &mirror) &&
            Units(mirror) == Units(cps[i]))
            cps[i] = mirror;
    }
    if (fribidi_reorder_line(FRIBIDI_FLAG_REORDER_NSM, types.data(), n, 0, base, levels.data(),
                             cps.data(), nullptr) == 0)
        return;

    std::u16string out;
    out.reserve(text.size());
    for (FriBidiChar cp : cps)
        AppendUnits(out, cp);
    if (out.size() == text.size())
        text.swap(out);
}

std::size_t ShapeArabic(std::u16string& text)
{
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return text.size();
    std::vector<FriBidiChar> cps = ToCodePoints(text);
    const auto n = static_cast<FriBidiStrIndex>(cps.size());
    std::vector<FriBidiCharType> types(cps.size());
    std::vector<FriBidiArabicProp> props(cps.size());
    // Shaping looks at neighbours in logical order only; one right-to-left level for
    // the whole text lets every pair of letters join and form ligatures.
    std::vector<FriBidiLevel> levels(cps.size(), 1);
    fribidi_get_bidi_types(cps.data(), n, types.data());
    fribidi_get_joining_types(cps.data(), n, props.data());
    fribidi_join_arabic(types.data(), n, levels.data(), props.data());
    fribidi_shape_arabic(FRIBIDI_FLAGS_ARABIC, levels.data(), n, props.data(), cps.data());

    // A ligature leaves a filler in place of its first letter: drop it. Hamza joins
    // nothing, so FriBidi leaves it; it still gets its (isolated) form.
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < cps.size(); ++i) {
        if (cps[i] == FRIBIDI_CHAR_FILL && (props[i] & FRIBIDI_MASK_LIGATURED))
            continue;
        AppendUnits(out, cps[i] == 0x0621 ? 0xFE80 : cps[i]);
    }
    if (out.size() <= text.size())
        text.swap(out);
    return text.size();
}

bool IsArabicMark(char16_t code)
{
    return (code >= 0x064B && code <= 0x0655) || code == 0x0670 || code == 0x06E4;
}
