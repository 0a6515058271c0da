#pragma once
#include <QPointer>
#include <QRect>
#include <functional>
#include <optional>
#include <string>

class QObject;
class QWidget;

// What the keyboard asks of its surroundings: the screen's sizes (in place of the system
// metrics), the main window's client area, its timers and the layout setting. The program
// uses the default host; tests put one in with a fixed screen and a clock they advance.

namespace qx::keypad {

// Sizes in pixels, as the system metrics gave them.
struct ScreenMetrics {
    int fullScreenWidth = 1024;   // SM_CXFULLSCREEN
    int fullScreenHeight = 768;   // SM_CYFULLSCREEN
    int maximizedWidth = 1024;    // SM_CXMAXIMIZED
    int maximizedHeight = 768;    // SM_CYMAXIMIZED
    int dialogFrameWidth = 3;     // SM_CXDLGFRAME
    int dialogFrameHeight = 3;    // SM_CYDLGFRAME
    int captionHeight = 23;       // SM_CYCAPTION
};

class KeypadHost {
public:
    virtual ~KeypadHost() = default;

    // The primary screen's available area (full-screen height less a caption).
    virtual ScreenMetrics Metrics() const;
    // The main window's client area in screen coordinates; none without a main window.
    virtual std::optional<QRect> MainClientArea() const;
    // Starts timer `id` of owner (a new period replaces the running one) and stops it.
    virtual void SetTimer(QObject& owner, int id, int milliseconds, std::function<void()> onTimer);
    virtual void KillTimer(QObject& owner, int id);
    // The layout list, comma-separated ("us" when empty): the entry "Layouts" of the section
    // "Keyboard" in the library's own profile, "quorvantix/Tapsolin.ini" in the user's
    // configuration folder.
    virtual std::string LayoutSetting() const;

    // The host in use: the default one unless replaced.
    static KeypadHost& Get();
    // Puts `host` in use (null: the default again) and returns the one used before.
    static KeypadHost* Replace(KeypadHost* host);
};

// The main window of the program, whose client area places the keyboard (and whose width
// a width of 0 takes); the program sets it when it makes that window. Null: none.
void SetMainWindow(QWidget* window);
QWidget* GetMainWindow();

}  // namespace qx::keypad
