#pragma once
#include <cstddef>
#include <string>

// The wait cursor over the whole program while the object lives; nests.

namespace qx::ui {

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Long work on the main thread (storing or reading a large template, an import, a copy to
// the controller, loading a database): the wait cursor while it lasts; once it has taken half
// a second a progress window says what is done and how far it is (the main window has no
// status line), kept painted while the work goes on in steps (Step). Between steps only posted
// events and timers run: no user input, no socket notifiers (so no stop request is served in
// the middle of the work). A stop signal (RequestStop) makes the next step answer false: the
// work gives up and leaves what it had, and the program ends afterwards. Nests: the inner work
// names the phase, the outermost owns the window. On other threads than the main one it does
// nothing.
class LongWork {
public:
    // kAtOnce: the window shows from the start (work without steps, like an import or a copy
    // to the controller, that the user started and that takes a moment): it is painted once
    // then, before anything is done.
    enum Show { kAfterAMoment, kAtOnce };
    explicit LongWork(std::string what, Show show = kAfterAMoment);
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    // The innermost work stands at `done` of `total` (any unit). False when the program is to
    // end: the work stops and leaves what it had.
    static bool Step(std::size_t done, std::size_t total);
    // The same for work that must not be interrupted (a database taking a template): only the
    // progress window is painted, no event is served, and the work goes on to its end.
    static void Paint(std::size_t done, std::size_t total);
    // True while long work runs on the main thread.
    static bool Busy();
    // From a signal handler: only a store into a lock-free atomic.
    static void RequestStop() noexcept;
    static bool StopRequested() noexcept;
    // Shown progress windows since the start (tests).
    static int ShownWindows();

private:
    std::string m_strPrevious;
    bool m_bActive = false;
};

// A question put to the user while long work or a wait cursor stands (a modal dialog or
// message box): the progress window and the wait cursor step aside until it is answered,
// so that the user is not told to wait for what waits on the user.
class UserQuestion {
public:
    UserQuestion();
    ~UserQuestion();
    UserQuestion(const UserQuestion&) = delete;
    UserQuestion& operator=(const UserQuestion&) = delete;

private:
    bool m_bWindowHidden = false;
    bool m_bCursorSet = false;
};

}  // namespace qx::ui
