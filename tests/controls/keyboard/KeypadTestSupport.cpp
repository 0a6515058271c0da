/*
 * Drives the on-screen keyboard in tests without a user or real time. TestKeypadHost takes the
 * place of the active KeypadHost and keeps timers on a clock that moves when Advance is called.
 * ShowDriven queues an answer for the next modal dialog, and the callback in it can press keys by
 * their code through the mouse helpers before the dialog is closed.
 */
#include "tests/controls/keyboard/KeypadTestSupport.h"

#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

#include "controls/keyboard/KeyboardLayout.h"
#include "controls/keyboard/Tapsolin.h"
#include "uikit/ModalHost.h"

namespace qx::test {

// m_pPrevious is declared last, so the timers and the clock exist by the time Replace makes this
// host the active one.
TestKeypadHost::TestKeypadHost(std::vector<std::string> layouts) : m_pPrevious(qx::keypad::KeypadHost::Replace(this))
{
    qx::keypad::KeyboardLayouts::Configure(layouts);
}

TestKeypadHost::~TestKeypadHost()
{
    qx::keypad::KeypadHost::Replace(m_pPrevious);
    qx::keypad::KeyboardLayouts::Configure({"us"});
}

void TestKeypadHost::SetTimer(QObject& owner, int id, int milliseconds, std::function<void()> onTimer)
{
    // A timer set again under the same owner and id replaces the old one and starts its period
    // afresh.
    KillTimer(owner, id);
    m_timers.push_back(Timer{&owner, id, milliseconds, m_nNow + milliseconds, std::move(onTimer)});
}

void TestKeypadHost::KillTimer(QObject& owner, int id)
{
    std::erase_if(m_timers, [&](const Timer& t) { return t.owner == &owner && t.id == id; });
}

bool TestKeypadHost::IsRunning(int id) const
{
    return std::any_of(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
}

void TestKeypadHost::Advance(int milliseconds)
{
    const int end = m_nNow + milliseconds;
    for (;;) {
        auto next = std::min_element(m_timers.begin(), m_timers.end(),
                                     [](const Timer& a, const Timer& b) { return a.due < b.due; });
        if (next == m_timers.end() || next->due > end)
            break;
        m_nNow = next->due;
        // The timer is moved on and its callback copied before the call, since the callback may
        // set or kill timers and so shift the vector's entries. With a period of 100, Advance(250)
        // from 0 fires at 100 and 200 and leaves 300 due.
        next->due += next->period;
        const std::function<void()> fire = next->onTimer;
        fire();
    }
    m_nNow = end;
}

QPoint KeyCentre(const CKeypadDlg& keyboard, int code)
{
    if (code == 28 && keyboard.GetEnterKey().exists) {
        const auto& r = keyboard.GetEnterKey().lowerHit;
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    const CKeypadKey* key = keyboard.FindKey(code);
    EXPECT_NE(nullptr, key) << "no key " << code;
    if (!key)
        return QPoint(-100, -100);
    const auto& r = key->GetRect();
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void PressKey(CKeypadDlg& keyboard, int code)
{
    QTest::mousePress(&keyboard, Qt::LeftButton, Qt::NoModifier, KeyCentre(keyboard, code));
}

void ReleaseKey(CKeypadDlg& keyboard, QPoint at)
{
    QTest::mouseRelease(&keyboard, Qt::LeftButton, Qt::NoModifier, at);
}

void TapKey(CKeypadDlg& keyboard, int code)
{
    const QPoint centre = KeyCentre(keyboard, code);
    QTest::mousePress(&keyboard, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(&keyboard, Qt::LeftButton, Qt::NoModifier, centre);
}

std::u16string KeyboardResultText()
{
    const int length = GetKeyboardText(nullptr);
    // One more than the length, for the terminator; the '#' filling shows whether the library
    // wrote it.
    std::u16string text(std::size_t(length) + 1, u'#');
    EXPECT_EQ(length, GetKeyboardText(text.data()));
    EXPECT_EQ(u'\0', text.back());
    text.pop_back();
    return text;
}

int ShowDriven(int type, int width, const std::u16string& text, const std::u16string& title,
               std::function<void(CKeypadDlg&)> drive, int result, bool (*check)(char16_t*))
{
    qx::ui::ModalAnswer answer;
    answer.result = result;
    answer.drive = [drive = std::move(drive)](QWidget& dialog) {
        auto* keyboard = dynamic_cast<CKeypadDlg*>(&dialog);
        ASSERT_NE(nullptr, keyboard);
        if (drive)
            drive(*keyboard);
    };
    // The answer has to be queued before ShowKeyboard, which does not return until the dialog is
    // done.
    qx::ui::ModalHost::Expect(std::move(answer));
    std::u16string textCopy = text, titleCopy = title;
    return ShowKeyboard(KEYPAD_TYPE(type), width, textCopy.data(), titleCopy.data(), check);
}

}  // namespace qx::test
