#include "tests/app/ui/AppUiTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "platform/sys/TextCatalog.h"
#include "uikit/ModalHost.h"

namespace qx::test {
namespace {

std::string Utf8(const char16_t* text)
{
    return text ? QString::fromUtf16(text).toStdString() : "null";
}

}  // namespace

// The lambdas capture this, so the object must stay at its address while its table is installed;
// the table is filled before Replace makes it visible.
RecordingKeyboard::RecordingKeyboard()
{
    m_exports.createKeyboard = [this] { calls.push_back("CreateKeyboard"); };
    m_exports.destroyKeyboard = [this] { calls.push_back("DestroyKeyboard"); };
    m_exports.setKBParam = [this](KEYPAD_PARAM p, int v) {
        calls.push_back("SetKBParam(" + std::to_string(p) + "," + std::to_string(v) + ")");
    };
    m_exports.setKBFontName = [this](KEYPAD_FONT f, char16_t* n) {
        calls.push_back("SetKBFontName(" + std::to_string(f) + "," + Utf8(n) + ")");
    };
    m_exports.setKBCustomKey = [this](int code, int c, char16_t* caption) {
        calls.push_back("SetKBCustomKey(" + std::to_string(code) + "," + std::string(1, char(c)) + "," +
                        Utf8(caption) + ")");
    };
    m_exports.showKeyboard = [this](KEYPAD_TYPE t, int w, char16_t* text, char16_t* title, bool (*check)(char16_t*)) {
        calls.push_back("ShowKeyboard(" + std::to_string(t) + "," + std::to_string(w) + "," + Utf8(text) + "," +
                        Utf8(title) + "," + (check ? "check" : "null") + ")");
        // The call is written down before the throw, so a test can still check its arguments when
        // fails is set.
        if (fails)
            throw 42;  // not even a std::exception
        return result;
    };
    // A null buffer asks for the length only. The answer leaves out the terminator, which the copy
    // does write: a text of five units returns 5 and needs room for 6.
    m_exports.getKeyboardText = [this](char16_t* buffer) {
        calls.push_back(buffer ? "GetKeyboardText(buffer)" : "GetKeyboardText(null)");
        if (buffer)
            std::copy(accepted.c_str(), accepted.c_str() + accepted.size() + 1, buffer);
        return int(accepted.size());
    };
    m_exports.getKeyboardVersionString = [](char16_t*) { return 5; };
    m_pPrevious = qx::appui::KeyboardExports::Replace(&m_exports);
}

RecordingKeyboard::~RecordingKeyboard()
{
    qx::appui::KeyboardExports::Replace(m_pPrevious);
}

ScopedCatalogue::ScopedCatalogue(std::string_view moreLines)
{
    std::string text = "9001\tΩμέγα Zeile\n9002\t\n";
    text += moreLines;
    std::string error;
    EXPECT_TRUE(qx::platform::TextCatalog::Instance().LoadLanguageText(text, &error)) << error;
}

ScopedCatalogue::~ScopedCatalogue()
{
    qx::platform::TextCatalog::Instance().UseBuiltIn();
}

ManualTimers::ManualTimers() : m_pPrevious(qx::appui::ControlTimers::Replace(this)) {}

ManualTimers::~ManualTimers()
{
    qx::appui::ControlTimers::Replace(m_pPrevious);
}

void ManualTimers::Set(QObject& owner, int id, int milliseconds, std::function<void()> onTimer)
{
    // Setting a running timer restarts it, so an owner and id pair has at most one entry.
    Kill(owner, id);
    m_timers.push_back(Timer{&owner, id, milliseconds, m_nNow + milliseconds, std::move(onTimer)});
}

void ManualTimers::Kill(QObject& owner, int id)
{
    std::erase_if(m_timers, [&](const Timer& t) { return t.owner == &owner && t.id == id; });
}

bool ManualTimers::IsRunning(const QObject& owner, int id) const
{
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [&](const Timer& t) { return t.owner == &owner && t.id == id; });
}

void ManualTimers::Advance(int milliseconds)
{
    // A period of 100 and Advance(250) from 0 fire at 100 and 200, leave the next due time at 300
    // and the clock at 250. Periods must be above zero, or the loop ends only when the callback
    // kills the timer.
    const int end = m_nNow + milliseconds;
    for (;;) {
        auto next = std::min_element(m_timers.begin(), m_timers.end(),
                                     [](const Timer& a, const Timer& b) { return a.due < b.due; });
        if (next == m_timers.end() || next->due > end)
            break;
        m_nNow = next->due;
        // Rearmed before the callback, because a callback that sets or kills timers can leave next
        // dangling.
        next->due += next->period;
        // The callback may set or kill timers: call a copy.
        const std::function<void()> fire = next->onTimer;
        fire();
    }
    m_nNow = end;
}

std::vector<std::string> MessageBoxTexts()
{
    std::vector<std::string> texts;
    for (const qx::ui::ModalRequest& request : qx::ui::ModalHost::Log())
        if (request.kind == qx::ui::ModalKind::MessageBox)
            texts.push_back(request.text);
    return texts;
}

int CountNear(const QImage& image, const QRect& area, int r, int g, int b, int tolerance)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            // The rectangle may reach past the image; such points count as no match.
            if (!image.valid(x, y))
                continue;
            const QRgb c = image.pixel(x, y);
            count += std::abs(qRed(c) - r) <= tolerance && std::abs(qGreen(c) - g) <= tolerance &&
                     std::abs(qBlue(c) - b) <= tolerance;
        }
    return count;
}

void SendMouse(QWidget& widget, QEvent::Type type, QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(position), QPointF(widget.mapToGlobal(position)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

}  // namespace qx::test
