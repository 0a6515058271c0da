#pragma once
#include <functional>
#include <mutex>

// The Zentrivo library as a whole: its start-up and shut-down, one object per
// process.
//
// Start-up runs once, at the first creation of one of the library's objects
// (any thread; concurrent first creations wait for the one start-up). It fills
// the process-wide database (classes, message catalogue) and checks that sockets
// can be made; when that fails the user is told through qx::ShowMessage and
// every creation is refused until the library is ended.
//
// Shut-down: a host ends the library with EndLibrary when it no longer needs it
// (the main program and the other hosts at their exit, tests at their end). It
// runs ExitInstance only while no object of the library lives and no lock is
// held; it then clears the process-wide database, the lens table and the order
// settings, which this library shares with its host in one process. A later
// creation starts the library again.
class CZentrivoApp {
public:
    static CZentrivoApp& Instance();

    // Library start-up; true when the library may serve.
    bool InitInstance();
    // Library shut-down; 0.
    int ExitInstance();

    // Runs InitInstance unless it ran already; its result.
    bool EnsureStarted();
    // Ends the library (see above); false, with a line on standard error, while
    // objects live or locks are held.
    bool EndLibrary();
    bool IsStarted() const;
    // How often InitInstance ran.
    int GetStartCount() const;

    // The start-up's socket check; tests put in one that fails. Empty: the real
    // check (a socket is created and closed).
    static void SetSocketCheck(std::function<bool()> check);

private:
    CZentrivoApp() = default;

    enum class State { NotStarted, Started, Refused };

    mutable std::mutex m_mutex;
    State m_state = State::NotStarted;
    int m_nStarts = 0;
};
