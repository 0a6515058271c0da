#pragma once
#include <QPoint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controls/keyboard/CKeypadDlg.h"
#include "controls/keyboard/KeypadHost.h"

// The keyboard's surroundings in tests: a 1024 × 768 screen, an optional main window area,
// a clock the test advances, and the layouts it names; the default host again afterwards.

namespace qx::test {

class TestKeypadHost final : public qx::keypad::KeypadHost {
public:
    explicit TestKeypadHost(std::vector<std::string> layouts = {"us"});
    ~TestKeypadHost() override;

    qx::keypad::ScreenMetrics Metrics() const override { return metrics; }
    std::optional<QRect> MainClientArea() const override { return mainArea; }
    void SetTimer(QObject& owner, int id, int milliseconds, std::function<void()> onTimer) override;
    void KillTimer(QObject& owner, int id) override;
    std::string LayoutSetting() const override { return "us"; }

    // Moves the clock on, firing the timers that fall due, in time order.
    void Advance(int milliseconds);
    bool IsRunning(int id) const;

    qx::keypad::ScreenMetrics metrics;
    std::optional<QRect> mainArea;

private:
    struct Timer {
        const QObject* owner;
        int id;
        int period;
        int due;
        std::function<void()> onTimer;
    };
    std::vector<Timer> m_timers;
    int m_nNow = 0;
    qx::keypad::KeypadHost* m_pPrevious;
};

// The centre of a key (the Enter key: of its lower part's hit rectangle).
QPoint KeyCentre(const CKeypadDlg& keyboard, int code);
// A press and release on the key, as the mouse gives them.
void PressKey(CKeypadDlg& keyboard, int code);
void ReleaseKey(CKeypadDlg& keyboard, QPoint at = {});
void TapKey(CKeypadDlg& keyboard, int code);

// The library's result text, read in the two calls the program makes.
std::u16string KeyboardResultText();

// Shows the library's keyboard (CreateKeyboard must have run) and runs `drive` on it while
// shown; `result` is pressed afterwards if it is still open. Returns ShowKeyboard's result.
int ShowDriven(int type, int width, const std::u16string& text, const std::u16string& title,
               std::function<void(CKeypadDlg&)> drive, int result = 2, bool (*check)(char16_t*) = nullptr);

}  // namespace qx::test
