#pragma once
#include <span>
#include <string_view>

// The keyboard's fixed tables: the six layouts, the key captions, the multi-tap groups,
// the letter table and the national tables of the Japanese and Korean layouts.

namespace qx::keypad {

// Key codes other than plain scan codes (set 1).
enum KeyCode : int {
    kKeyBackspace = 14,
    kKeyTab = 15,
    kKeyEnter = 28,
    kKeyCtrl = 29,
    kKeyLeftShift = 42,
    kKeyRightShift = 54,
    kKeyAlt = 56,
    kKeySpace = 57,
    kKeyCapsLock = 58,
    kKeyUp = 72,
    kKeyLeft = 75,
    kKeyRight = 77,
    kKeyDown = 80,
    kKeyDelete = 83,
    kKeyInputMethod = 93,
    kKeyOk = -16,
    kKeyCancel = -17,
    kKeyAltGr = -32,
    kKeyEnterPart = -48,
    kKeyPad1 = -257,  // to -265: "1" to "9"
    kKeyPad9 = -265,
    kKeyPad0 = -266,
    kKeyPadPoint = -267,
    kKeyPadMinus = -268,
    kKeyTapFirst = -273,  // "1"
    kKeyTapLast = -283,   // "*+.?!,@/\="
    kKeyCustomFirst = -288,
    kKeyCustomLast = -303,
};

// Kinds of keys: colour and caption placement.
enum KeyKind : int { kKindCharacter = 1, kKindFunction = 2, kKindCommand = 3, kKindKeypad = 4 };

// A layout: six header values (layout width and height, edit box width and height, edit
// box left and top, in thousandths of a unit or a row), then triples (w, code, kind): a key
// of w thousandths of a unit, or with w <= 0 a move of x to -w thousandths of a unit from
// the left margin and of y down by code thousandths of a row.
std::span<const int> LayoutFor(int type);

// The caption of a function, command, keypad or multi-tap key (a '|' splits two lines);
// empty for character keys and custom keys.
std::u16string_view CaptionFor(int code, int type);

// The characters of a multi-tap key (-283..-273).
std::u16string_view TapGroup(int code);

// Whether the character is in the letter table (a key with such a plain character shows
// only its capital).
bool IsTableLetter(char32_t character);

enum class NationalKind { None, Japanese, Korean };

// The national table entry of a scan code: first and second character (second may be
// empty); false when the table has none.
bool NationalChars(NationalKind kind, int scanCode, std::u16string_view& first, std::u16string_view& second);

}  // namespace qx::keypad
