#pragma once
#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/UiHooks.h"
#include "app/ui/controls/ControlTimers.h"
#include "app/ui/controls/KeyboardExports.h"

// Support for the tests of the dialog and control layer: the hooks and the text catalogue
// put back after each test, a manual clock for the controls' timers, mouse events.

namespace qx::test {

// The hooks as they were when the test began, put back when it ends.
class ScopedUiHooks {
public:
    ScopedUiHooks() : m_saved(qx::UiHooks::Instance()) {}
    ~ScopedUiHooks() { qx::UiHooks::Instance() = m_saved; }
    ScopedUiHooks(const ScopedUiHooks&) = delete;
    ScopedUiHooks& operator=(const ScopedUiHooks&) = delete;

private:
    qx::UiHooks m_saved;
};

// The catalogue of the acceptance checks (9001 "Ωμέγα Zeile", 9002 empty) and any more
// lines given; the built-in texts again at the end.
class ScopedCatalogue {
public:
    explicit ScopedCatalogue(std::string_view moreLines = {});
    ~ScopedCatalogue();
    ScopedCatalogue(const ScopedCatalogue&) = delete;
    ScopedCatalogue& operator=(const ScopedCatalogue&) = delete;
};

// The controls' timers on a clock the test advances; Qt's again when it goes.
class ManualTimers final : public qx::appui::ControlTimers {
public:
    ManualTimers();
    ~ManualTimers() override;

    void Set(QObject& owner, int id, int milliseconds, std::function<void()> onTimer) override;
    void Kill(QObject& owner, int id) override;

    // Moves the clock on, firing every timer that falls due, in time order.
    void Advance(int milliseconds);
    int Now() const { return m_nNow; }
    bool IsRunning(const QObject& owner, int id) const;

private:
    struct Timer {
        const QObject* owner;
        int id;
        int period;
        int due;
        std::function<void()> onTimer;
    };
    std::vector<Timer> m_timers;
    qx::appui::ControlTimers* m_pPrevious;
    int m_nNow = 0;
};

// The keyboard library's exports as calls written down ("SetKBParam(16,65280)", a null
// text as "null"); ShowKeyboard answers `result` (or throws an int when `fails`) and the
// keyboard's text is `accepted`.
// In use while the object lives.
class RecordingKeyboard {
public:
    RecordingKeyboard();
    ~RecordingKeyboard();
    RecordingKeyboard(const RecordingKeyboard&) = delete;
    RecordingKeyboard& operator=(const RecordingKeyboard&) = delete;

    std::vector<std::string> calls;
    int result = 1;
    bool fails = false;
    std::u16string accepted = u"Ωμέγα";

private:
    qx::appui::KeyboardExports m_exports;
    const qx::appui::KeyboardExports* m_pPrevious;
};

// The texts of the message boxes the modal script answered, in order.
std::vector<std::string> MessageBoxTexts();

// Pixels of the rectangle within `tolerance` of the colour in each channel: anti-aliased
// text has few pixels of its exact colour.
int CountNear(const QImage& image, const QRect& area, int r, int g, int b, int tolerance = 40);

// Mouse events sent straight to a widget (buttons: the ones held during the event).
void SendMouse(QWidget& widget, QEvent::Type type, QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons);

}  // namespace qx::test
