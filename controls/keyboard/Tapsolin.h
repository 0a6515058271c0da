#pragma once

// The on-screen keyboard library Tapsolin: a modal keyboard for touch-screen operation with
// its own edit box and painted keys. One keyboard at a time: create it, set it up, show it
// with an initial text and a title, read the edited text back, destroy it. Strings are
// null-terminated UTF-16. Calls belong to the user-interface thread.

#define TAPSOLIN_API __attribute__((visibility("default")))

extern "C" {

// Settings (SetKBParam). Colours are COLORREF values (0x00BBGGRR); the unit is a standard
// key's width, the row a key row's height, both in pixels.
enum tagKEYPAD_PARAM : int {
    KP_KEY_ASPECT = 0,         // row = unit * 100 / value (100)
    KP_KEY_GAP = 1,            // gap between keys = unit * value / 100 (3)
    KP_EDIT_TEXT_HEIGHT = 2,   // edit font height = (row - gap - 2) * value / 100 (100)
    KP_EDIT_FONT_WEIGHT = 3,   // (400)
    KP_EDIT_FONT_CHARSET = 4,  // a byte (1)
    KP_KEY_FONT_SIZE = 5,      // key font height = row * value / 300 (130)
    KP_KEY_FONT_WEIGHT = 6,    // both key fonts (600)
    KP_KEY_FONT_CHARSET = 7,   // a byte (1)
    KP_COLOR_KEY = 8,          // keys of kinds 1 and 4 (0xFFFFFF)
    KP_COLOR_KEY2 = 9,         // keys of kind 2 and Enter (0xCFCFCF)
    KP_COLOR_KEY3 = 10,        // keys of kind 3 (0x00CFFF)
    KP_COLOR_EDIT = 11,        // edit box background (0x00FF00)
    KP_PARAM_12 = 12,          // kept, without effect (0)
    KP_COLOR_TEXT = 13,        // captions and main labels (0)
    KP_COLOR_TEXT2 = 14,       // Alt Gr and national labels (0xFF0000)
    KP_COLOR_LED_OFF = 15,     // indicator of a modifier that is off (0)
    KP_COLOR_LED_ON = 16,      // indicator of a modifier that is on (0x0000FF)
    KP_POSITION = 17,          // placement flags KP_POS_… (0x48000000)
};
typedef enum tagKEYPAD_PARAM KEYPAD_PARAM;

// Placement flags of KP_POSITION, over the main window's client area. Horizontally centred,
// else right-aligned, else at the left edge; vertically centred, else at the bottom, else at
// the top. A flag acts only when the keyboard is smaller than the area in its direction.
enum : unsigned {
    KP_POS_CENTER_X = 0x40000000u,
    KP_POS_RIGHT = 0x20000000u,
    KP_POS_CENTER_Y = 0x08000000u,
    KP_POS_BOTTOM = 0x04000000u,
};

// Font faces (SetKBFontName).
enum tagKEYPAD_FONT : int {
    KP_FONT_KEYS = 0,    // both key fonts ("Arial Unicode MS")
    KP_FONT_SECOND = 1,  // kept, drawn with nowhere ("Arial")
    KP_FONT_EDIT = 2,    // the edit box ("Arial Unicode MS")
};
typedef enum tagKEYPAD_FONT KEYPAD_FONT;

// Keyboard types (ShowKeyboard).
enum tagKEYPAD_TYPE : int {
    KP_TYPE_TEXT = 1,                  // text keys, one line
    KP_TYPE_PASSWORD = 2,              // text keys, hidden characters
    KP_TYPE_TEXT_MULTILINE = 3,        // text keys, several lines
    KP_TYPE_NUMERIC = 4,               // digits, one custom key
    KP_TYPE_DECIMAL = 5,               // digits, sign and point keys (custom keys -288, -289)
    KP_TYPE_MULTITAP = 6,              // phone keys
    KP_TYPE_MULTITAP_MULTILINE = 7,    // phone keys, several lines
    KP_TYPE_MULTITAP_PASSWORD = 8,     // phone keys, hidden characters
};
typedef enum tagKEYPAD_TYPE KEYPAD_TYPE;

// Deletes a keyboard there is, then makes a new one with every default.
TAPSOLIN_API void CreateKeyboard();
// Deletes the keyboard, if any.
TAPSOLIN_API void DestroyKeyboard();
// Stores a setting (4 and 7 as a byte); other numbers, or no keyboard: nothing.
TAPSOLIN_API void SetKBParam(KEYPAD_PARAM param, int value);
// Stores a copy of the face name (null: empty); other numbers, or no keyboard: nothing.
TAPSOLIN_API void SetKBFontName(KEYPAD_FONT font, char16_t* name);
// Appends a custom key definition for a code of -303..-288: the low 16 bits of character
// are the unit it types, caption (null: empty) its label. The first definition of a code
// counts. Other codes, or no keyboard: nothing.
TAPSOLIN_API void SetKBCustomKey(int keyCode, int character, char16_t* caption);
// Shows the keyboard modally: 1 after OK, 2 after Cancel; -1 for a type outside 1..8 or a
// width <= 0 (the main window's client width) without a main window; -2 without a
// keyboard. Sets the result text whatever it returns: the edited text after OK, else the
// initial text. check (may be null) gets a writable copy of the text when the user
// confirms; false keeps the keyboard open.
TAPSOLIN_API int ShowKeyboard(KEYPAD_TYPE type, int width, char16_t* text, char16_t* title,
                              bool (*check)(char16_t*));
// Copies the result text with its terminator into buffer (unless null; the buffer must
// hold length + 1 units) and returns its length in UTF-16 units; 0 without a keyboard.
TAPSOLIN_API int GetKeyboardText(char16_t* buffer);
// Copies "0.0.0" with its terminator into buffer (unless null); returns 5.
TAPSOLIN_API int GetKeyboardVersionString(char16_t* buffer);

}  // extern "C"
