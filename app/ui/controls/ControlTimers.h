#pragma once
#include <functional>

class QObject;

// The timers of the controls (SetTimer/KillTimer, WM_TIMER): periodic, by id per
// control. In the program they are Qt timers; tests put a manual clock in their place,
// so that a 500 ms auto-repeat is checked to the millisecond without waiting for it.

namespace qx::appui {

class ControlTimers {
public:
    virtual ~ControlTimers() = default;

    // Starts timer `id` of `owner`: onTimer runs every `milliseconds` until killed. A
    // running timer of that id takes the new period and callback, counted from now.
    virtual void Set(QObject& owner, int id, int milliseconds, std::function<void()> onTimer) = 0;
    // Stops it; nothing when it does not run.
    virtual void Kill(QObject& owner, int id) = 0;

    // The timers in use: Qt's unless replaced.
    static ControlTimers& Get();
    // Puts `timers` in use (null: Qt's again) and returns the ones used before.
    static ControlTimers* Replace(ControlTimers* timers);
};

}  // namespace qx::appui
