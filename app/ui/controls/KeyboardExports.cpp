/*
 * Runs the on-screen keyboard as one blocking exchange: create, configure by type, show, read the
 * text, destroy. The calls go through a table of function pointers, either the library's or one
 * put in by Replace. RunEditKeyboard and RunPasswordKeyboard differ only in what they hand to
 * RunKeyboard, and both give no value when the input was not accepted. EditKeyboard holds one
 * edit's settings, runs the keyboard with them and moves the focus on afterwards.
 */
#include "app/ui/controls/KeyboardExports.h"

#include <QString>
#include <QWidget>
#include <exception>
#include <iostream>
#include <utility>

#include "app/ui/UiHooks.h"
#include "platform/sys/ProfileStore.h"
#include "uikit/IdDialog.h"

namespace qx::appui {
namespace {

const KeyboardExports& LibraryExports()
{
    static const KeyboardExports exports{
        &::CreateKeyboard, &::DestroyKeyboard, &::SetKBParam,      &::SetKBFontName,
        &::SetKBCustomKey, &::ShowKeyboard,    &::GetKeyboardText, &::GetKeyboardVersionString,
    };
    return exports;
}

// Null stands for the library's own table, so Replace(nullptr) restores it. The table is not owned
// and must outlive its use.
const KeyboardExports* g_pExports = nullptr;

void CustomKey(const KeyboardExports& k, int code, char16_t character)
{
    // A writable one-character string, which lives only until this call returns; the call takes a
    // non-const pointer.
    std::u16string caption(1, character);
    k.setKBCustomKey(code, character, caption.data());
}

void Configure(const KeyboardExports& k, int type, unsigned position)
{
    k.setKBParam(KP_COLOR_LED_ON, 0x00FF00);
    // Types without a case get just the LED colour and the position.
    switch (type) {
    case 3:
        k.setKBParam(KP_EDIT_TEXT_HEIGHT, 50);
        break;
    case 4:
        CustomKey(k, -288, u':');
        k.setKBParam(KP_KEY_ASPECT, 130);
        k.setKBParam(KP_EDIT_TEXT_HEIGHT, 70);
        break;
    case 5:
        CustomKey(k, -288, u'-');
        CustomKey(k, -289, u'.');
        k.setKBParam(KP_KEY_ASPECT, 130);
        k.setKBParam(KP_EDIT_TEXT_HEIGHT, 70);
        break;
    case 6:
    case 8:
        k.setKBParam(KP_EDIT_TEXT_HEIGHT, 80);
        k.setKBParam(KP_KEY_ASPECT, 130);
        k.setKBParam(KP_COLOR_KEY2, 0xFFFFFF);
        break;
    case 7:
        k.setKBParam(KP_EDIT_TEXT_HEIGHT, 37);
        k.setKBParam(KP_KEY_ASPECT, 130);
        k.setKBParam(KP_COLOR_KEY2, 0xFFFFFF);
        break;
    default:
        break;
    }
    k.setKBParam(KP_POSITION, int(position));
}

}  // namespace

const KeyboardExports& KeyboardExports::Get()
{
    return g_pExports ? *g_pExports : LibraryExports();
}

const KeyboardExports* KeyboardExports::Replace(const KeyboardExports* exports)
{
    const KeyboardExports* previous = g_pExports;
    g_pExports = exports;
    return previous;
}

namespace {

// Creates the keyboard, sets it up for `type`, shows it as `showType` and reads the
// accepted text; the extra setting when given; a null caption shows none.
std::optional<std::u16string> RunKeyboard(int type, unsigned position, KEYPAD_TYPE showType, int width,
                                          std::u16string_view text, const std::u16string* caption,
                                          std::optional<std::pair<KEYPAD_PARAM, int>> extra)
{
    // The table is fetched once, so creation and destruction go to the same one even if Replace is
    // called while the keyboard is open.
    const KeyboardExports& k = KeyboardExports::Get();
    k.createKeyboard();
    std::optional<std::u16string> accepted;
    try {
        Configure(k, type, position);
        // Set after Configure, so this value wins if both set the same parameter.
        if (extra)
            k.setKBParam(extra->first, extra->second);
        // The keyboard takes non-const buffers, so it gets copies that live until it has closed.
        // An empty caption still passes a pointer; only a missing one passes null.
        std::u16string textCopy(text), captionCopy(caption ? *caption : std::u16string());
        if (k.showKeyboard(showType, width, textCopy.data(), caption ? captionCopy.data() : nullptr, nullptr) == 1) {
            // A null buffer asks for the length alone; a negative answer leaves the result without
            // a value.
            const int length = k.getKeyboardText(nullptr);
            if (length >= 0) {
                // One unit more for the terminator: "12.5" has length 4, is read into 5 units and
                // is then cut at its first null, back to 4. A length of 0 gives an accepted empty
                // text, which differs from no value.
                std::u16string result(std::size_t(length) + 1, u'\0');
                k.getKeyboardText(result.data());
                result.resize(std::char_traits<char16_t>::length(result.c_str()));
                accepted = std::move(result);
            }
        }
    } catch (const std::exception& e) {
        // A keyboard that fails counts as cancelled.
        std::cerr << "*** <Error> on-screen keyboard: " << e.what() << '\n';
        accepted.reset();
    } catch (...) {
        std::cerr << "*** <Error> on-screen keyboard: unknown failure\n";
        accepted.reset();
    }
    // Reached after a failure too, since both handlers above fall through to here.
    k.destroyKeyboard();
    return accepted;
}

}  // namespace

std::optional<std::u16string> RunEditKeyboard(int type, unsigned position, int width, std::u16string_view text,
                                              std::u16string_view caption)
{
    const std::u16string captionText(caption);
    // The type serves twice: it selects the settings in Configure and, cast, the keypad shown.
    return RunKeyboard(type, position, KEYPAD_TYPE(type), width, text, &captionText, std::nullopt);
}

std::optional<std::u16string> RunPasswordKeyboard(int type, unsigned position, std::u16string_view text)
{
    // Here the type selects only the settings; the keypad shown is the password one whatever the
    // type, and it has no caption.
    return RunKeyboard(type, position, KP_TYPE_PASSWORD, kPasswordKeyboardWidth, text, nullptr,
                       std::pair{kPasswordKeyboardParam, 1});
}

bool IsSoftkeyEnabled(const qx::UiHooks& hooks)
{
    // Without a hook the soft keyboard counts as enabled.
    return hooks.softkeyEnabled ? hooks.softkeyEnabled() : true;
}

bool IsSoftkeyEnabled()
{
    return IsSoftkeyEnabled(qx::UiHooks::Instance());
}

bool ReadSoftkeySetting(const qx::platform::ProfileStore& profile)
{
    // A missing entry reads as 1, so only a stored 0 turns the keyboard off.
    return profile.GetProfileInt("Softkey", "Softkey", 1) != 0;
}

bool EditKeyboard::Set(std::u16string newCaption, int next, int newType, unsigned newPosition)
{
    // Caption, next control and type are stored before the position is checked, so false means
    // that only the position kept its old value.
    caption = std::move(newCaption);
    nextControl = next;
    type = newType;
    return SetPosition(newPosition);
}

bool EditKeyboard::SetPosition(unsigned newPosition)
{
    if (!IsKeyboardPosition(newPosition))
        return false;
    position = newPosition;
    return true;
}

std::optional<std::u16string> EditKeyboard::Run(std::u16string_view text) const
{
    return RunEditKeyboard(type, position, width, text, caption);
}

void EditKeyboard::MoveFocus(QWidget& edit) const
{
    QWidget* target = nullptr;
    // With 0 the focus returns to the edit itself. Otherwise the search climbs from the nearest
    // dialog outwards until one has the control, so an edit in a nested dialog can lead to a
    // control of the outer one; if none has it, the edit gets the focus.
    if (nextControl != 0) {
        for (QWidget* w = edit.parentWidget(); w && !target; w = w->parentWidget())
            if (auto* dialog = dynamic_cast<qx::ui::IdDialog*>(w))
                target = dialog->GetDlgItem(nextControl);
    }
    (target ? target : &edit)->setFocus(Qt::OtherFocusReason);
}

}  // namespace qx::appui
