#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "controls/keyboard/Tapsolin.h"

class QWidget;

namespace qx {
struct UiHooks;
}
namespace qx::platform {
class ProfileStore;
}

// The edits' way to the on-screen keyboard library: its exports as one table (Tapsolin's
// unless a test puts a recording one in), the keyboard of a double-click set up by type as
// every edit of the program sets it up, and the application's switch for it.

namespace qx::appui {

struct KeyboardExports {
    std::function<void()> createKeyboard;
    std::function<void()> destroyKeyboard;
    std::function<void(KEYPAD_PARAM, int)> setKBParam;
    std::function<void(KEYPAD_FONT, char16_t*)> setKBFontName;
    std::function<void(int, int, char16_t*)> setKBCustomKey;
    std::function<int(KEYPAD_TYPE, int, char16_t*, char16_t*, bool (*)(char16_t*))> showKeyboard;
    std::function<int(char16_t*)> getKeyboardText;
    std::function<int(char16_t*)> getKeyboardVersionString;

    // The table in use: the library's unless replaced.
    static const KeyboardExports& Get();
    // Puts `exports` in use (null: the library's again) and returns the one used before.
    static const KeyboardExports* Replace(const KeyboardExports* exports);
};

// A keyboard position is taken only with one of the placement bits 0x04000000 and above.
constexpr bool IsKeyboardPosition(unsigned position)
{
    return (position & 0xFC000000u) != 0;
}

// Creates the keyboard, sets it up for the type (Caps Lock colour, sign and point keys of
// the decimal keypad, key ratio and edit font of the small keypads, position), shows it
// with the width (0: the main window's), text and caption and destroys it again. The
// accepted text; none when it was cancelled or could not be shown.
std::optional<std::u16string> RunEditKeyboard(int type, unsigned position, int width, std::u16string_view text,
                                              std::u16string_view caption);

// The keyboard of a password edit: set up for the edit's type as RunEditKeyboard does,
// with the setting 18 at 1, shown with hidden characters, 600 pixels wide, without a title
// and without a check. The accepted text; none when cancelled or not shown.
inline constexpr int kPasswordKeyboardWidth = 600;
inline constexpr KEYPAD_PARAM kPasswordKeyboardParam = KEYPAD_PARAM(18);
std::optional<std::u16string> RunPasswordKeyboard(int type, unsigned position, std::u16string_view text);

// Whether edits open the keyboard: the hooks' softkeyEnabled, on while unset. Without
// hooks, the process's: the edits the dialog templates make without arguments ask there.
bool IsSoftkeyEnabled(const qx::UiHooks& hooks);
bool IsSoftkeyEnabled();
// The application's reading of the switch: the profile value "Softkey" of the section
// "Softkey", default 1; any value but 0 is on.
bool ReadSoftkeySetting(const qx::platform::ProfileStore& profile);

// The keyboard settings of an edit: caption, type, position, whether a double-click opens
// it, the control that gets the focus afterwards, the width.
struct EditKeyboard {
    std::u16string caption;
    int type = 1;
    unsigned position = 0x40000000u;
    bool enabled = false;
    int nextControl = 0;
    int width = 0;

    // Caption, next control and type; the position under the rule above. Whether the
    // position was taken.
    bool Set(std::u16string caption, int nextControl, int type, unsigned position);
    bool SetPosition(unsigned position);
    // Runs the keyboard with the edit's text.
    std::optional<std::u16string> Run(std::u16string_view text) const;
    // Focus to the next control of the edit's dialog, or to the edit.
    void MoveFocus(QWidget& edit) const;
};

}  // namespace qx::appui
