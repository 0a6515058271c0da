#include "tests/app/ui/AppUiTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "platform/sys/TextCatalog.h"

namespace qx::test {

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
    const int end = m_nNow + milliseconds;
    for (;;) {
        auto next = std::min_element(m_timers.begin(), m_timers.end(),
                                     [](const Timer& a, const Timer& b) { return a.due < b.due; });
        if (next == m_timers.end() || next->due > end)
            break;
        m_nNow = next->due;
        next->due += next->period;
        // The callback may set or kill timers: call a copy.
        const std::function<void()> fire = next->onTimer;
        fire();
    }
    m_nNow = end;
}

int CountNear(const QImage& image, const QRect& area, int r, int g, int b, int tolerance)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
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
