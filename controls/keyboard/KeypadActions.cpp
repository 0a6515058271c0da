// What the keys of the on-screen keyboard do: press and release, repeat, the latches, the
// phone-style keys and the signed-decimal keys.
#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <algorithm>

#include "controls/keyboard/CKeypadDlg.h"
#include "controls/keyboard/CKeypadEdit.h"
#include "controls/keyboard/KeyboardLayout.h"
#include "controls/keyboard/KeypadHost.h"
#include "controls/keyboard/KeypadLayouts.h"

using namespace qx::keypad;

namespace {

// The ids must differ, since SetTimer replaces a running timer of the same owner and id.
constexpr int kRepeatTimer = 1;
constexpr int kTapTimer = 2;

// Keys that act once however long they are held.
bool NeverRepeats(int code)
{
    switch (code) {
    case kKeyAltGr:
    case kKeyCancel:
    case kKeyOk:
    case kKeyEnter:
    case kKeyCtrl:
    case kKeyLeftShift:
    case kKeyRightShift:
    case kKeyAlt:
    case kKeyCapsLock:
        return true;
    default:
        // Tap key codes run downward from kKeyTapFirst, so this covers them and every lower code.
        return code <= kKeyTapFirst;
    }
}

}  // namespace

void CKeypadDlg::KeyPress(QPoint point)
{
    KeypadHost& host = KeypadHost::Get();
    m_bHeld = true;
    m_pressPoint = point;
    const int code = HitTest(point);
    if (code == -1) {
        host.KillTimer(*this, kRepeatTimer);
        m_nRepeatDelay = 600;
        return;
    }
    m_nHeldKey = code;
    m_nPressedKey = code;
    update();
    // The first wait is the current delay, 600 ms after a release, and the restarts in
    // OnRepeatTimer use 250. A key held for 1200 ms therefore acts at 0, 600, 850 and 1100 ms.
    if (!NeverRepeats(code)) {
        host.SetTimer(*this, kRepeatTimer, m_nRepeatDelay, [this] { OnRepeatTimer(); });
        m_nRepeatDelay = 250;
    }
    if (code <= kKeyTapFirst && code >= kKeyTapLast)
        MultiTapStep(code);
    else
        KeyAction(code);
}

void CKeypadDlg::KeyRelease()
{
    m_bHeld = false;
    m_nHeldKey = -1;
    KeypadHost::Get().KillTimer(*this, kRepeatTimer);
    m_nRepeatDelay = 600;
    m_nPressedKey = -1;
    update();
    // The key is looked up at the stored press point. OK and Cancel act here and not in KeyAction,
    // after the held state and the repeat timer are cleared, so closing the dialog leaves no key
    // held.
    const int code = HitTest(m_pressPoint);
    if (code == kKeyCancel)
        OnCancel();
    else if (code == kKeyOk)
        OnOK();
}

void CKeypadDlg::OnRepeatTimer()
{
    KeypadHost& host = KeypadHost::Get();
    // The timer is stopped and started anew rather than left running, because its period has to
    // change from the first delay to the shorter one.
    host.KillTimer(*this, kRepeatTimer);
    if (m_nHeldKey == -1)
        return;
    KeyAction(m_nHeldKey);
    host.SetTimer(*this, kRepeatTimer, m_nRepeatDelay, [this] { OnRepeatTimer(); });
}

// Caps Lock is left out because Qt has no modifier flag for it; ScanCodeAction passes it to the
// layout instead.
int CKeypadDlg::LatchedModifiers() const
{
    int modifiers = Qt::NoModifier;
    if (m_latch.shift)
        modifiers |= Qt::ShiftModifier;
    if (m_latch.ctrl)
        modifiers |= Qt::ControlModifier;
    if (m_latch.alt)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

// Modifier keys only toggle latches, which later keys read; this method does not clear a latch
// after typing a character. Codes are then sorted by range: above kKeyPad1 they are scan codes,
// from there down to kKeyPad9 number pad digits, and below that custom keys.
void CKeypadDlg::KeyAction(int code)
{
    switch (code) {
    case kKeyCtrl:
        m_latch.ctrl = !m_latch.ctrl;
        update();
        return;
    case kKeyAlt:
        m_latch.alt = !m_latch.alt;
        update();
        return;
    case kKeyLeftShift:
    case kKeyRightShift:
        // True when exactly one of the two is latched. Both together stand for Alt Gr, and then
        // Shift toggles as usual so that Shift with Alt Gr can be typed.
        if (m_latch.ctrl != m_latch.alt) {
            // The layout-switch chord (Ctrl+Shift or Alt+Shift).
            m_latch.ctrl = m_latch.alt = m_latch.shift = false;
            SwitchLayout();
        } else {
            m_latch.shift = !m_latch.shift;
        }
        update();
        return;
    case kKeyCapsLock:
        m_latch.capsLock = !m_latch.capsLock;
        update();
        return;
    case kKeyInputMethod:
        if (KeyboardLayouts::Active().National() == NationalKind::Japanese)
            m_bNationalMode = !m_bNationalMode;
        return;
    case kKeyAltGr:
        if (KeyboardLayouts::Active().National() == NationalKind::Korean) {
            m_bNationalMode = !m_bNationalMode;
            return;
        }
        // Alt Gr is held as Ctrl and Alt together. With only Ctrl latched, this key sets both;
        // pressed again, it clears both.
        if (m_latch.ctrl && m_latch.alt)
            m_latch.ctrl = m_latch.alt = false;
        else
            m_latch.ctrl = m_latch.alt = true;
        update();
        return;
    case kKeyOk:
    case kKeyCancel:
        return;
    case kKeyPad0:
        SendKey(Qt::Key_0, Qt::KeypadModifier, u"0");
        return;
    case kKeyPadPoint:
        SendKey(Qt::Key_Period, Qt::KeypadModifier, u".");
        return;
    case kKeyPadMinus:
        SendKey(Qt::Key_Minus, Qt::KeypadModifier, u"-");
        return;
    default:
        break;
    }
    if (code > kKeyPad1) {
        ScanCodeAction(code);
        return;
    }
    if (code >= kKeyPad9) {
        // Digit codes count downward: kKeyPad1 gives 1 and kKeyPad1 - 4 gives 5.
        const int digit = kKeyPad1 - code + 1;
        SendKey(Qt::Key_0 + digit, Qt::KeypadModifier, std::u16string(1, char16_t(u'0' + digit)));
        return;
    }
    const CustomKey* custom = FindCustomKey(code);
    if (!custom) {
        SendKey(Qt::Key_Delete, LatchedModifiers(), {});
        return;
    }
    if (m_nType == 5 && (custom->character == u'-' || custom->character == u'.'))
        SignedDecimal(custom->character);
    else
        TypeCharacter(std::u16string_view(&custom->character, 1));
}

void CKeypadDlg::ScanCodeAction(int code)
{
    const KeyboardLayout& layout = KeyboardLayouts::Active();
    const int modifiers = LatchedModifiers();
    switch (code) {
    case kKeyBackspace:
    case kKeyUp:
    case kKeyLeft:
    case kKeyRight:
    case kKeyDown:
    case kKeyDelete:
        SendKey(layout.QtKey(code), modifiers, {});
        return;
    case kKeyTab:
        SendKey(Qt::Key_Tab, modifiers, u"\t");
        return;
    case kKeyEnter:
        SendKey(Qt::Key_Return, modifiers, u"\r");
        return;
    default:
        break;
    }
    std::u16string_view first, second;
    // Tested before the shortcut case, so in national mode a key with a national character types
    // it even while Ctrl or Alt is latched. Shift picks the second character only where there is
    // one.
    if (m_bNationalMode && NationalChars(layout.National(), code, first, second)) {
        TypeCharacter(m_latch.shift && !second.empty() ? second : first);
        return;
    }
    const bool altGr = m_latch.ctrl && m_latch.alt;
    if (m_latch.ctrl != m_latch.alt) {
        // A shortcut: the key with Ctrl or Alt, no character.
        SendKey(layout.QtKey(code), modifiers, {});
        return;
    }
    const std::u16string text = layout.Character(code, m_latch.shift, m_latch.capsLock, altGr);
    // With Alt Gr, Ctrl and Alt are taken out of the event and only Shift is kept; otherwise the
    // receiver could take the character for a Ctrl+Alt shortcut.
    SendKey(layout.QtKey(code), altGr ? (modifiers & Qt::ShiftModifier) : modifiers, text);
}

void CKeypadDlg::SendKey(int qtKey, int modifiers, const std::u16string& text)
{
    QWidget* target = m_pEdit->Target();
    if (!target)
        return;
    const QString qtext = QString::fromStdU16String(text);
    const auto mods = Qt::KeyboardModifiers(modifiers);
    // sendEvent delivers at once and does not take ownership, so the events can live on the stack.
    // A key code of 0, as QtKey gives for a key without one, is sent as Key_unknown with its text.
    QKeyEvent press(QEvent::KeyPress, qtKey ? qtKey : Qt::Key_unknown, mods, qtext);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey ? qtKey : Qt::Key_unknown, mods, qtext);
    QApplication::sendEvent(target, &release);
}

void CKeypadDlg::TypeCharacter(std::u16string_view text)
{
    m_pEdit->InsertText(text);
}

// Edits the whole text so that the sign stays in front, and moves the caret with it. Minus
// toggles: "12" with the caret at 2 becomes "-12" with the caret at 3, and back. A second point,
// or one before the minus, is ignored. A point at the start of the number gets a zero: "-5" with
// the caret at 1 becomes "-0.5" with the caret at 3.
void CKeypadDlg::SignedDecimal(char16_t character)
{
    std::u16string text = m_pEdit->GetText();
    int caret = std::min(m_pEdit->GetCaretIndex(), int(text.size()));
    const bool negative = !text.empty() && text.front() == u'-';
    if (character == u'-') {
        if (negative) {
            text.erase(0, 1);
            caret = std::max(caret - 1, 0);
        } else {
            text.insert(0, 1, u'-');
            ++caret;
        }
    } else {
        if (text.find(u'.') != std::u16string::npos || (negative && caret == 0))
            return;
        std::u16string insert = u".";
        if (caret == 0 || (caret == 1 && negative))
            insert = u"0.";
        text.insert(std::size_t(caret), insert);
        caret += int(insert.size());
    }
    m_pEdit->SetText(text);
    m_pEdit->SetCaretIndex(caret);
}

void CKeypadDlg::MultiTapStep(int code)
{
    // Each press restarts the 1000 ms in which another press of the same key replaces the
    // character instead of adding one.
    KeypadHost::Get().SetTimer(*this, kTapTimer, 1000, [this] { OnTapTimer(); });
    const std::u16string_view group = TapGroup(code);
    if (group.empty())
        return;
    if (code == m_nTapKey) {
        m_nTapIndex = (m_nTapIndex + 1) % int(group.size());
        // Backspace removes the character of the previous tap before the next one is typed. With a
        // group of three, the fourth tap wraps to the first character.
        SendKey(Qt::Key_Backspace, Qt::NoModifier, {});
    } else {
        m_nTapIndex = 0;
        if (!m_pEdit->IsCaretHidden())
            m_pEdit->SetCaretHidden(true);
    }
    QChar character(group[std::size_t(m_nTapIndex)]);
    if (m_latch.shift) {
        character = character.toUpper();
        if (code == kKeyTapFirst && m_nType == 7) {
            SendKey(Qt::Key_Return, Qt::NoModifier, u"\r");
            return;
        }
    }
    const char16_t typed = character.unicode();
    TypeCharacter(std::u16string_view(&typed, 1));
    m_nTapKey = code;
}

void CKeypadDlg::OnTapTimer()
{
    KeypadHost::Get().KillTimer(*this, kTapTimer);
    // 0 means no tap in progress, so the next press of the same key starts a new character.
    m_nTapKey = 0;
    m_nTapIndex = 0;
    m_pEdit->SetCaretHidden(false);
}

void CKeypadDlg::ResetLatch()
{
    KeypadHost& host = KeypadHost::Get();
    host.KillTimer(*this, kRepeatTimer);
    host.KillTimer(*this, kTapTimer);
    m_latch = {};
    m_bHeld = false;
    m_nHeldKey = -1;
    m_nTapKey = 0;
    m_nTapIndex = 0;
    // The tap timer stopped above would have shown the caret again, so that is done here.
    if (m_pEdit->IsCaretHidden())
        m_pEdit->SetCaretHidden(false);
}

void CKeypadDlg::SwitchLayout()
{
    // The layout changes first, so that the keys and caption are built with the new one active.
    KeyboardLayouts::Next();
    BuildKeys();
    BuildCaption();
}
