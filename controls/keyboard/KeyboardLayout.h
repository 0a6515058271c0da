#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/keyboard/KeypadLayouts.h"

// Keyboard layouts from the X keyboard configuration (libxkbcommon and its registry), in
// place of the system's active layout: the labels of a character key, the character and
// key a scan code gives with the modifiers held, the layout's display name. A scan code
// (set 1) is the evdev key code less 8.
//
// The program keeps a list of layouts (a setting; "us" when it names none that loads);
// the first is active, and the layout-switch chord makes the next one active.

struct xkb_keymap;
struct xkb_state;

namespace qx::keypad {

// What a character key shows: its character with Shift, without modifiers (only when not
// a letter of the letter table), with Alt Gr, and the second national character.
struct KeyLabels {
    std::u16string shift;
    std::u16string plain;
    std::u16string altGr;
    std::u16string national2;
};

class KeyboardLayout {
public:
    ~KeyboardLayout();
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;

    // "de" or "de(nodeadkeys)": letters, digits, '_' and '-' only; null when the name is
    // malformed or the layout does not compile. Loaded layouts are kept.
    static std::shared_ptr<const KeyboardLayout> Load(std::string_view name);
    // A layout without keys (no keyboard data installed): no labels, no characters.
    static const KeyboardLayout& None();

    const std::string& Name() const { return m_name; }
    // Japanese for "jp", Korean for "kr" (with any variant).
    NationalKind National() const { return m_national; }
    // The registry's description ("English (US)"); empty when it has none.
    std::u16string DisplayName() const;

    // The labels of a character key (national characters replace the Alt Gr label).
    KeyLabels Labels(int scanCode) const;
    // The character the key types with those modifiers (Alt Gr: the third level only);
    // empty for dead keys and keys without one.
    std::u16string Character(int scanCode, bool shift, bool capsLock, bool altGr) const;
    // The Qt key code of the scan code (its unmodified symbol); 0 when there is none.
    int QtKey(int scanCode) const;

private:
    KeyboardLayout() = default;
    std::u16string Utf16At(int scanCode, unsigned mods, unsigned locked, int* level) const;

    std::string m_name;
    std::string m_layout;
    std::string m_variant;
    NationalKind m_national = NationalKind::None;
    xkb_keymap* m_pKeymap = nullptr;
    xkb_state* m_pState = nullptr;
    unsigned m_nShiftMask = 0, m_nLockMask = 0, m_nLevel3Mask = 0;
};

// The configured layouts and the active one (process-wide, user-interface thread).
class KeyboardLayouts {
public:
    // The list (the first that loads becomes active); an empty or unloadable list is "us".
    static void Configure(const std::vector<std::string>& names);
    // The active layout; configured from the keyboard host's setting on first use.
    static const KeyboardLayout& Active();
    // The next layout of the list becomes active (the first after the last).
    static void Next();
    // The names loaded, in order.
    static std::vector<std::string> Names();
};

// "us,de(nodeadkeys), gr" → its names.
std::vector<std::string> SplitLayoutList(std::string_view text);

}  // namespace qx::keypad
