/*
 * Keeps the keyboard's fixed data in constant tables and looks it up by keyboard type, key code,
 * scan code or character. A layout is a flat run of integers read from left to right: a move
 * triple starts each row, and every key after it advances by its own width. The codes in the
 * layouts also index the captions, tap groups and national characters. Returned spans and string
 * views point into static storage, so callers own nothing.
 */
#include "controls/keyboard/KeypadLayouts.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace qx::keypad {
namespace {

// Rows 1 to 5 of the text layouts, each starting at the left margin one row down.
#define QX_TEXT_ROWS                                                                                    \
    0, 1000, 0, 1000, 41, 1, 1000, 2, 1, 1000, 3, 1, 1000, 4, 1, 1000, 5, 1, 1000, 6, 1, 1000, 7, 1,    \
        1000, 8, 1, 1000, 9, 1, 1000, 10, 1, 1000, 11, 1, 1000, 12, 1, 1000, 13, 1, 2000, 14, 2,       \
        /* row 2 */ 0, 1000, 0, 1500, 15, 2, 1000, 16, 1, 1000, 17, 1, 1000, 18, 1, 1000, 19, 1, 1000,  \
        20, 1, 1000, 21, 1, 1000, 22, 1, 1000, 23, 1, 1000, 24, 1, 1000, 25, 1, 1000, 26, 1, 1000, 27, \
        1, 1500, -48, 2, /* row 3 */ 0, 1000, 0, 1800, 58, 2, 1000, 30, 1, 1000, 31, 1, 1000, 32, 1,   \
        1000, 33, 1, 1000, 34, 1, 1000, 35, 1, 1000, 36, 1, 1000, 37, 1, 1000, 38, 1, 1000, 39, 1,      \
        1000, 40, 1, 1000, 43, 1, 1200, -48, 2, /* row 4 */ 0, 1000, 0, 1300, 42, 2, 1000, 86, 1, 1000, \
        44, 1, 1000, 45, 1, 1000, 46, 1, 1000, 47, 1, 1000, 48, 1, 1000, 49, 1, 1000, 50, 1, 1000, 51, \
        1, 1000, 52, 1, 1000, 53, 1, 2700, 54, 2, /* row 5 */ 0, 1000, 0, 1500, 29, 2, 1500, 56, 2,     \
        7500, 57, 1, 1500, -32, 2, 1500, 93, 2, 1500, 29, 2

// The edit box takes the first 10 units of the top row, so the move of -10000 puts the arrow and
// command keys beside it: 10000 + 1000 + 1000 + 1500 + 1500 = 15000, the layout width. The shared
// rows add up to 15000 too, for instance 1800 + 12 * 1000 + 1200 in row 3.
constexpr int kTextLayout[] = {
    15000, 6000, 10000, 1000, 0, 0,
    -10000, 0, 0, 1000, 75, 3, 1000, 77, 3, 1500, -16, 3, 1500, -17, 3,
    QX_TEXT_ROWS,
};

// The edit box is two rows high, so two rows of three keys stand beside it from x = 11500. The
// shared rows then start at y = 2000 and end at the height of 7000.
constexpr int kMultiLineTextLayout[] = {
    15000, 7000, 11500, 2000, 0, 0,
    -11500, 0, 0, 1000, 75, 3, 1000, 72, 3, 1500, -16, 3,
    -11500, 1000, 0, 1000, 77, 3, 1000, 80, 3, 1500, -17, 3,
    QX_TEXT_ROWS,
};

#undef QX_TEXT_ROWS

// Six moves of 1000 put the key rows at y = 1000 to 6000 below the edit box. Key -266 is two units
// wide to fill its row.
constexpr int kNumericLayout[] = {
    3000, 7000, 3000, 1000, 0, 0,
    0, 1000, 0, 1000, 75, 3, 1000, 83, 3, 1000, 77, 3,
    0, 1000, 0, 1000, -257, 4, 1000, -258, 4, 1000, -259, 4,
    0, 1000, 0, 1000, -260, 4, 1000, -261, 4, 1000, -262, 4,
    0, 1000, 0, 1000, -263, 4, 1000, -264, 4, 1000, -265, 4,
    0, 1000, 0, 1000, -288, 4, 2000, -266, 4,
    0, 1000, 0, 1500, -16, 3, 1500, -17, 3,
};

// Same grid as the numeric layout, but key -266 gives up one unit to a second custom key, -289.
constexpr int kDecimalLayout[] = {
    3000, 7000, 3000, 1000, 0, 0,
    0, 1000, 0, 1000, 75, 3, 1000, 83, 3, 1000, 77, 3,
    0, 1000, 0, 1000, -257, 4, 1000, -258, 4, 1000, -259, 4,
    0, 1000, 0, 1000, -260, 4, 1000, -261, 4, 1000, -262, 4,
    0, 1000, 0, 1000, -263, 4, 1000, -264, 4, 1000, -265, 4,
    0, 1000, 0, 1000, -288, 4, 1000, -266, 4, 1000, -289, 4,
    0, 1000, 0, 1500, -16, 3, 1500, -17, 3,
};

// Starts after the first row's move, because that move depends on the height of the edit box and
// each layout supplies its own.
#define QX_TAP_ROWS                                                                              \
    1000, 75, 3, 1000, 83, 3, 1000, 77, 3, 0, 1000, 0, 1000, -273, 4, 1000, -274, 4, 1000, -275, 4, \
        0, 1000, 0, 1000, -276, 4, 1000, -277, 4, 1000, -278, 4, 0, 1000, 0, 1000, -279, 4, 1000,  \
        -280, 4, 1000, -281, 4, 0, 1000, 0, 1000, -283, 4, 1000, -282, 4, 1000, 54, 2, 0, 1000, 0, \
        1500, -16, 3, 1500, -17, 3

constexpr int kMultiTapLayout[] = {
    3000, 7000, 3000, 1000, 0, 0,
    0, 1000, 0, QX_TAP_ROWS,
};

// Each row half a row lower than in the one-line layout.
constexpr int kMultiLineMultiTapLayout[] = {
    3000, 7500, 3000, 1500, 0, 0,
    0, 1500, 0, QX_TAP_ROWS,
};

#undef QX_TAP_ROWS

// Indexed by kKeyTapFirst - code: -273 gives entry 0 and -283 entry 10. kTapCaptions must keep the
// same order and count.
constexpr std::u16string_view kTapGroups[] = {
    u"1", u"abc2", u"def3", u"ghi4", u"jkl5", u"mno6", u"pqrs7", u"tuv8", u"wxyz9", u" 0", u"*+.?!,@/\\=",
};

// The space of the "0" key is shown as the open box U+2423, which the common fonts carry.
constexpr std::u16string_view kTapCaptions[] = {
    u" |1",    u"abc|2", u"def|3", u"ghi|4", u"jkl|5", u"mno|6",
    u"pqrs|7", u"tuv|8", u"wxyz|9", u"\u2423|0", u"*|+",
};

// Lower-case letters only, so IsTableLetter returns false for a capital.
constexpr std::u16string_view kLetters =
    u"abcdefghijklmnopqrstuvwxyzäöüабвгдежзийклмнопрстуфхцчшщъыьэюяѐёђѓєѕіїјљњћќѝўџαβγδεζηθικλμνξοπρστυφχψω";

// The scan code must be unique within a table, since the search stops at the first match. An empty
// second means the key has one character.
struct NationalEntry {
    int scanCode;
    std::u16string_view first;
    std::u16string_view second;
};

// The kana layout of the Japanese keyboard.
constexpr NationalEntry kJapanese[] = {
    {41, u"ろ", u""}, {2, u"ぬ", u""},  {3, u"ふ", u""},   {4, u"あ", u""},   {5, u"う", u""},   {6, u"え", u""},
    {7, u"お", u""},  {8, u"や", u""},  {9, u"ゆ", u""},   {10, u"よ", u""},  {11, u"わ", u""},  {12, u"ほ", u"ー"},
    {13, u"へ", u""}, {16, u"た", u""}, {17, u"て", u""},  {18, u"い", u""},  {19, u"す", u""},  {20, u"か", u""},
    {21, u"ん", u""}, {22, u"な", u""}, {23, u"に", u""},  {24, u"ら", u""},  {25, u"せ", u""},  {26, u"゛", u"「"},
    {27, u"゜", u"」"}, {30, u"ち", u""}, {31, u"と", u""},  {32, u"し", u""},  {33, u"は", u""},  {34, u"き", u""},
    {35, u"く", u""}, {36, u"ま", u""}, {37, u"の", u""},  {38, u"り", u""},  {39, u"れ", u""},  {40, u"け", u""},
    {43, u"む", u""}, {86, u"む", u""}, {44, u"つ", u""},  {45, u"さ", u""},  {46, u"そ", u""},  {47, u"ひ", u""},
    {48, u"こ", u""}, {49, u"み", u""}, {50, u"も", u""},  {51, u"ね", u"、"}, {52, u"る", u"。"}, {53, u"め", u"・"},
};

// The two-set Hangul layout.
constexpr NationalEntry kKorean[] = {
    {16, u"ㅂ", u"ㅃ"}, {17, u"ㅈ", u"ㅉ"}, {18, u"ㄷ", u"ㄸ"}, {19, u"ㄱ", u"ㄲ"}, {20, u"ㅅ", u"ㅆ"},
    {21, u"ㅛ", u""},  {22, u"ㅕ", u""},  {23, u"ㅑ", u""},  {24, u"ㅐ", u""},  {25, u"ㅔ", u""},
    {30, u"ㅁ", u""},  {31, u"ㄴ", u""},  {32, u"ㅇ", u""},  {33, u"ㄹ", u""},  {34, u"ㅎ", u""},
    {35, u"ㅗ", u""},  {36, u"ㅓ", u""},  {37, u"ㅏ", u""},  {38, u"ㅣ", u""},  {44, u"ㅋ", u""},
    {45, u"ㅌ", u""},  {46, u"ㅊ", u""},  {47, u"ㅍ", u""},  {48, u"ㅠ", u""},  {49, u"ㅜ", u""},
    {50, u"ㅡ", u""},
};

}  // namespace

// An unknown type gives an empty span, so callers must check for that before they read the six
// header values.
std::span<const int> LayoutFor(int type)
{
    switch (type) {
    case 1:
    case 2:
        return kTextLayout;
    case 3:
        return kMultiLineTextLayout;
    case 4:
        return kNumericLayout;
    case 5:
        return kDecimalLayout;
    case 6:
    case 8:
        return kMultiTapLayout;
    case 7:
        return kMultiLineMultiTapLayout;
    default:
        return {};
    }
}

std::u16string_view CaptionFor(int code, int type)
{
    switch (code) {
    case kKeyTab:
        return u"Tab";
    case kKeyCtrl:
        return u"Ctrl";
    case kKeyAlt:
        return u"Alt";
    case kKeyAltGr:
        return u"Alt Gr";
    case kKeyOk:
        return u"OK";
    case kKeyCancel:
        return u"Cancel";
    case kKeyCapsLock:
        return u"Caps|Lock";
    case kKeyDelete:
        return u"Del";
    case kKeyLeft:
        return u"\u25C4";
    case kKeyRight:
        return u"\u25BA";
    case kKeyUp:
        return u"\u25B2";
    case kKeyDown:
        return u"\u25BC";
    case kKeyLeftShift:
    case kKeyRightShift:
        return u"\u2191";
    case kKeyBackspace:
        return u"\u2190";
    case kKeyInputMethod:
        return u"\u21C4";
    case kKeyEnter:
    case kKeyEnterPart:
        return u"\u21B2";
    case kKeyPad0:
        return u"0";
    case kKeyPadPoint:
        return u".";
    case kKeyPadMinus:
        return u"-";
    default:
        break;
    }
    // The codes count downwards, so kKeyPad1 is the upper bound: -259 gives index -257 + 259 = 2,
    // the caption "3". kKeyPad0 lies just outside the range and is handled above.
    if (code <= kKeyPad1 && code >= kKeyPad9) {
        static constexpr std::u16string_view kDigits[] = {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"};
        return kDigits[kKeyPad1 - code];
    }
    if (code <= kKeyTapFirst && code >= kKeyTapLast) {
        // The type matters for this key only: in layout 7 it shows the Enter sign above its digit.
        if (code == kKeyTapFirst && type == 7)
            return u"\u21B2|1";
        return kTapCaptions[kKeyTapFirst - code];
    }
    return {};
}

std::u16string_view TapGroup(int code)
{
    if (code > kKeyTapFirst || code < kKeyTapLast)
        return {};
    return kTapGroups[kKeyTapFirst - code];
}

bool IsTableLetter(char32_t character)
{
    // The cast below keeps 16 bits, so without this limit U+10061 would become U+0061 and pass as
    // the letter a.
    if (character == 0 || character > 0xFFFF)
        return false;
    return kLetters.find(char16_t(character)) != std::u16string_view::npos;
}

// The outputs are written only on success. Scan code 16 gives ㅂ and ㅃ for Korean, but た and an
// empty second for Japanese.
bool NationalChars(NationalKind kind, int scanCode, std::u16string_view& first, std::u16string_view& second)
{
    std::span<const NationalEntry> table;
    if (kind == NationalKind::Japanese)
        table = kJapanese;
    else if (kind == NationalKind::Korean)
        table = kKorean;
    // For NationalKind::None the table is still empty, so the search finds nothing and the result
    // is false.
    auto it = std::find_if(table.begin(), table.end(), [scanCode](const NationalEntry& e) { return e.scanCode == scanCode; });
    if (it == table.end())
        return false;
    first = it->first;
    second = it->second;
    return true;
}

}  // namespace qx::keypad
