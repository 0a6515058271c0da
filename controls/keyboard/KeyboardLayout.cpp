/*
 * Compiles named keyboard layouts with libxkbcommon and asks them which text a scan code gives
 * under chosen modifiers. KeyboardLayouts loads the configured names through KeyboardLayout::Load
 * and keeps the results in one process-wide list with an active index. Labels, Character and, for
 * character keys, QtKey go through Utf16At, which sets the modifiers on the layout's single xkb
 * state, reads the key and clears them again. That state, the cache in Load and the list have no
 * lock, so calls must come from one thread. Display names come separately from the xkb registry.
 */
#include "controls/keyboard/KeyboardLayout.h"

#include <xkbcommon/xkbcommon.h>
#include <xkbcommon/xkbregistry.h>

#include <QChar>
#include <QString>
#include <Qt>
#include <iostream>
#include <map>

#include "controls/keyboard/KeypadHost.h"

namespace qx::keypad {
namespace {

// An xkb keycode is the evdev code plus 8: scan code 30 is asked for as keycode 38.
constexpr int kEvdevOffset = 8;

xkb_context* Context()
{
    // Kept for the process: keymaps live as long as their layouts.
    static xkb_context* context = [] {
        xkb_context* made = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        // A layout that does not load is reported once, by the list.
        if (made)
            xkb_context_set_log_level(made, XKB_LOG_LEVEL_CRITICAL);
        return made;
    }();
    return context;
}

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool IsPlainName(std::string_view name)
{
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name)
        if (!IsNameChar(c))
            return false;
    return true;
}

// "de(nodeadkeys)" → "de", "nodeadkeys"; false for anything else than such names.
bool SplitName(std::string_view name, std::string& layout, std::string& variant)
{
    const auto open = name.find('(');
    if (open == std::string_view::npos) {
        layout = name;
        variant.clear();
        return IsPlainName(layout);
    }
    // A '(' was found, so the name is not empty and back() is valid. The closing ')' also keeps
    // the length below from underflowing: "de(nodeadkeys)" has 14 characters with '(' at 2, so the
    // variant is 14 - 2 - 2 = 10 characters from index 3. "de()" gives an empty variant, which
    // IsPlainName refuses.
    if (name.back() != ')')
        return false;
    layout = name.substr(0, open);
    variant = name.substr(open + 1, name.size() - open - 2);
    return IsPlainName(layout) && IsPlainName(variant);
}

std::u16string FromUtf8(const char* text)
{
    return QString::fromUtf8(text).toStdU16String();
}

// The registry's descriptions by "layout" and "layout(variant)", read once.
const std::map<std::string, std::string>& Descriptions()
{
    static const std::map<std::string, std::string> descriptions = [] {
        std::map<std::string, std::string> result;
        rxkb_context* context = rxkb_context_new(RXKB_CONTEXT_NO_FLAGS);
        if (!context)
            return result;
        if (rxkb_context_parse_default_ruleset(context)) {
            for (rxkb_layout* l = rxkb_layout_first(context); l; l = rxkb_layout_next(l)) {
                const char* name = rxkb_layout_get_name(l);
                const char* variant = rxkb_layout_get_variant(l);
                const char* description = rxkb_layout_get_description(l);
                if (!name || !description)
                    continue;
                std::string key = name;
                if (variant && *variant)
                    key += std::string("(") + variant + ")";
                // Both strings are copied, so they outlive the context released below. A repeated
                // key keeps its first description.
                result.emplace(key, description);
            }
        }
        rxkb_context_unref(context);
        return result;
    }();
    return descriptions;
}

// While layouts is not empty, active is a valid index into it. configured records that Configure
// has run, even if nothing loaded, so Active does not read the setting again on every call.
struct LayoutList {
    std::vector<std::shared_ptr<const KeyboardLayout>> layouts;
    std::size_t active = 0;
    bool configured = false;
};

LayoutList& List()
{
    static LayoutList list;
    return list;
}

}  // namespace

KeyboardLayout::~KeyboardLayout()
{
    xkb_state_unref(m_pState);
    xkb_keymap_unref(m_pKeymap);
}

std::shared_ptr<const KeyboardLayout> KeyboardLayout::Load(std::string_view name)
{
    // Keyed by the full name including the variant; std::less<> lets a string_view be looked up
    // without building a string. Only successes are stored, so a name that failed is tried again
    // at the next call.
    static std::map<std::string, std::shared_ptr<const KeyboardLayout>, std::less<>> loaded;
    if (auto it = loaded.find(name); it != loaded.end())
        return it->second;
    std::string layoutName, variant;
    if (!SplitName(name, layoutName, variant) || !Context())
        return nullptr;
    const xkb_rule_names names{"evdev", "pc105", layoutName.c_str(), variant.c_str(), ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(Context(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap)
        return nullptr;
    std::shared_ptr<KeyboardLayout> layout(new KeyboardLayout);
    layout->m_name = name;
    layout->m_layout = layoutName;
    layout->m_variant = variant;
    // From here the destructor owns the keymap, so the early return for a failed state releases it
    // too.
    layout->m_pKeymap = keymap;
    layout->m_pState = xkb_state_new(keymap);
    if (!layout->m_pState)
        return nullptr;
    // Turns a modifier name into its bit: index 7 gives 1 << 7 = 128. A modifier the keymap lacks
    // gives 0, which adds nothing when combined with other masks.
    const auto mask = [keymap](const char* mod) {
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, mod);
        return index == XKB_MOD_INVALID ? 0u : 1u << index;
    };
    layout->m_nShiftMask = mask(XKB_MOD_NAME_SHIFT);
    layout->m_nLockMask = mask(XKB_MOD_NAME_CAPS);
    // The third level (Alt Gr) sits on Mod5 in the evdev rules.
    layout->m_nLevel3Mask = mask("Mod5");
    if (layoutName == "jp")
        layout->m_national = NationalKind::Japanese;
    else if (layoutName == "kr")
        layout->m_national = NationalKind::Korean;
    loaded.emplace(std::string(name), layout);
    return layout;
}

const KeyboardLayout& KeyboardLayout::None()
{
    // Never destroyed, so the reference stays valid during program exit. Its m_pState is null,
    // which makes Utf16At return empty text for every key.
    static const KeyboardLayout* none = new KeyboardLayout;
    return *none;
}

std::u16string KeyboardLayout::DisplayName() const
{
    const auto& descriptions = Descriptions();
    auto it = descriptions.find(m_name);
    if (it == descriptions.end())
        return {};
    return FromUtf8(it->second.c_str());
}

// Though const, this changes the shared xkb state behind m_pState. mods count as held down and
// locked as toggled on, which is how Caps Lock differs from Shift. level is written only once the
// scan code has passed the range check, so callers set it beforehand.
std::u16string KeyboardLayout::Utf16At(int scanCode, unsigned mods, unsigned locked, int* level) const
{
    if (!m_pState || scanCode < 0 || scanCode > 255)
        return {};
    const xkb_keycode_t key = xkb_keycode_t(scanCode + kEvdevOffset);
    xkb_state_update_mask(m_pState, mods, 0, locked, 0, 0, 0);
    if (level)
        *level = int(xkb_state_key_get_level(m_pState, key, 0));
    char buffer[64];
    const int length = xkb_state_key_get_utf8(m_pState, key, buffer, sizeof buffer);
    std::u16string text;
    // The returned length leaves out the terminating zero; 64 or more means the text was cut off,
    // and such text is dropped rather than shown in part.
    if (length > 0 && length < int(sizeof buffer))
        text = FromUtf8(buffer);
    // Control characters are not labels and not typed.
    if (!text.empty() && text.front() < 0x20)
        text.clear();
    if (!text.empty() && text.front() == 0x7F)
        text.clear();
    xkb_state_update_mask(m_pState, 0, 0, 0, 0, 0, 0);
    return text;
}

KeyLabels KeyboardLayout::Labels(int scanCode) const
{
    KeyLabels labels;
    int plainLevel = 0, altGrLevel = 0;
    const std::u16string plain = Utf16At(scanCode, 0, 0, &plainLevel);
    labels.shift = Utf16At(scanCode, m_nShiftMask, 0, nullptr);
    const std::u16string altGr = Utf16At(scanCode, m_nLevel3Mask, 0, &altGrLevel);
    // The first code point is taken rather than the first UTF-16 unit, so a character stored as a
    // surrogate pair is tested whole.
    const char32_t first = plain.empty() ? 0 : QString::fromStdU16String(plain).toUcs4().value(0);
    if (!plain.empty() && !IsTableLetter(first))
        labels.plain = plain;
    // Only a key with a third level answers Alt Gr.
    if (m_nLevel3Mask && altGrLevel != plainLevel)
        labels.altGr = altGr;
    std::u16string_view nationalFirst, nationalSecond;
    // This runs last because national characters override an Alt Gr label set just above.
    if (NationalChars(m_national, scanCode, nationalFirst, nationalSecond)) {
        labels.altGr = nationalFirst;
        labels.national2 = nationalSecond;
    }
    return labels;
}

std::u16string KeyboardLayout::Character(int scanCode, bool shift, bool capsLock, bool altGr) const
{
    unsigned mods = shift ? m_nShiftMask : 0;
    if (altGr) {
        // This first call is made for its level alone and its text is dropped. Without a Mod5 bit
        // the mask is 0 and the result is empty, so Alt Gr does not fall back to the plain
        // character.
        int plainLevel = 0, level = 0;
        Utf16At(scanCode, mods, 0, &plainLevel);
        mods |= m_nLevel3Mask;
        std::u16string text = Utf16At(scanCode, mods, capsLock ? m_nLockMask : 0, &level);
        return m_nLevel3Mask && level != plainLevel ? text : std::u16string();
    }
    return Utf16At(scanCode, mods, capsLock ? m_nLockMask : 0, nullptr);
}

int KeyboardLayout::QtKey(int scanCode) const
{
    // Named keys are mapped by hand because Utf16At returns no control characters, so Backspace,
    // Tab or Enter would come out as 0 below.
    switch (scanCode) {
    case kKeyBackspace:
        return Qt::Key_Backspace;
    case kKeyTab:
        return Qt::Key_Tab;
    case kKeyEnter:
        return Qt::Key_Return;
    case kKeySpace:
        return Qt::Key_Space;
    case kKeyUp:
        return Qt::Key_Up;
    case kKeyLeft:
        return Qt::Key_Left;
    case kKeyRight:
        return Qt::Key_Right;
    case kKeyDown:
        return Qt::Key_Down;
    case kKeyDelete:
        return Qt::Key_Delete;
    default:
        break;
    }
    const std::u16string plain = Utf16At(scanCode, 0, 0, nullptr);
    if (plain.size() != 1)
        return 0;
    // Qt's codes for Latin letters equal their capitals: 'a' becomes 'A', 0x41, which is
    // Qt::Key_A. Text that is empty or longer than one UTF-16 unit has already given 0.
    return QChar(plain.front()).toUpper().unicode();
}

void KeyboardLayouts::Configure(const std::vector<std::string>& names)
{
    LayoutList& list = List();
    list.layouts.clear();
    list.active = 0;
    list.configured = true;
    for (const std::string& name : names) {
        if (auto layout = KeyboardLayout::Load(name))
            list.layouts.push_back(std::move(layout));
        else
            std::cerr << "*** <Error> keyboard layout \"" << name << "\" not found, skipped\n";
    }
    // If "us" fails as well, the list stays empty and Active returns None().
    if (list.layouts.empty())
        if (auto layout = KeyboardLayout::Load("us"))
            list.layouts.push_back(std::move(layout));
}

const KeyboardLayout& KeyboardLayouts::Active()
{
    LayoutList& list = List();
    if (!list.configured)
        Configure(SplitLayoutList(KeypadHost::Get().LayoutSetting()));
    if (list.layouts.empty())
        return KeyboardLayout::None();
    // The reference survives a later Configure, because the cache in Load keeps a share of each
    // loaded layout.
    return *list.layouts.at(list.active);
}

void KeyboardLayouts::Next()
{
    LayoutList& list = List();
    // With three layouts, index 2 goes to (2 + 1) % 3 = 0. Before the first configuration the list
    // is empty and nothing happens.
    if (!list.layouts.empty())
        list.active = (list.active + 1) % list.layouts.size();
}

std::vector<std::string> KeyboardLayouts::Names()
{
    std::vector<std::string> names;
    for (const auto& layout : List().layouts)
        names.push_back(layout->Name());
    return names;
}

std::vector<std::string> SplitLayoutList(std::string_view text)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    // The test is <= so that a trailing comma or empty text yields one last empty part, which is
    // then skipped. For "us, gr" the parts start at 0 and 3; then start becomes 7, past the size
    // of 6, and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view part = text.substr(start, end - start);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t'))
            part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t'))
            part.remove_suffix(1);
        if (!part.empty())
            names.emplace_back(part);
        start = end + 1;
    }
    return names;
}

}  // namespace qx::keypad
