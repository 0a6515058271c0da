#pragma once
#include <QIcon>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "jobrix/JobDates.h"
#include "jobrix/Jobrix.h"

namespace qx::jobrix {
class JobEngine;
class ProgEditor;
class ProgramShell;
}  // namespace qx::jobrix

namespace qx::jobrix::ui {

class JobrixWindowHost;
class Preferences;
class ProgramEditor;
class QtTextMeasurer;

// The time the program lives by: the local date and time, a millisecond tick count and a
// sleep. The program's is the system's; tests put a clock in its place that moves only when
// the program sleeps.
struct JobrixClock {
    std::function<DateTime()> now;
    std::function<int64_t()> ticks;
    std::function<void(int milliseconds)> sleep;

    static JobrixClock System();
};

// The job-control program with its windows: the core, the editor, the run engine and the
// shell, the main window `ProgramEditor` and the dialog `Preferences`, and the host that ties
// them to Qt. One per process.
class JobrixProgram {
public:
    struct Options {
        std::string commandLine;    // the arguments joined by single spaces
        std::string programFolder;  // where "quorvantix.ico" lies
        JobrixClock clock = JobrixClock::System();
        // The automation object; by default the client library's class, pumping the host.
        Jobrix::AutomationFactory automation;
        // Ends the process at once; by default std::_Exit after the output is flushed.
        std::function<void(int exitCode)> end;
    };

    explicit JobrixProgram(Options options);
    ~JobrixProgram();
    JobrixProgram(const JobrixProgram&) = delete;
    JobrixProgram& operator=(const JobrixProgram&) = delete;

    // Loading the main window: the icons, -Version, the connection and the first job. False
    // when the program ended.
    bool Load();
    // Shows the main window; its first activation follows from the event loop.
    void Show();

    // Ends the program at once: the automation object disconnected, then the end. Runs on
    // every way out (close, a failed connection, -Close, an unknown option, a signal).
    void End(int exitCode);
    // SIGTERM, SIGINT: the run stopped, the connection closed, the end, without questions.
    void Terminate(int signal);
    // Routes SIGTERM and SIGINT to Terminate through the event loop.
    void HandleTerminationSignals();

    bool Ended() const { return m_ended; }
    // Inside Load (the connect may wait and show the window meanwhile).
    bool Loading() const { return m_loading; }
    int ExitCode() const { return m_exitCode; }

    Jobrix& Core() { return *m_core; }
    ProgEditor& Editor() { return *m_editor; }
    JobEngine& Engine() { return *m_engine; }
    ProgramShell& Shell() { return *m_shell; }
    ProgramEditor& Window() { return *m_window; }
    Preferences& PreferencesDialog() { return *m_preferences; }
    JobrixWindowHost& Host() { return *m_host; }
    const JobrixClock& Clock() const { return m_options.clock; }
    // "quorvantix.ico" of the program folder; a null icon when it cannot be read.
    QIcon ProgramIcon() const;

private:
    Options m_options;
    std::unique_ptr<JobrixWindowHost> m_host;
    std::unique_ptr<QtTextMeasurer> m_measurer;
    std::unique_ptr<Jobrix> m_core;
    std::unique_ptr<ProgEditor> m_editor;
    std::unique_ptr<JobEngine> m_engine;
    std::unique_ptr<ProgramShell> m_shell;
    std::unique_ptr<ProgramEditor> m_window;
    std::unique_ptr<Preferences> m_preferences;
    bool m_ended = false;
    bool m_loading = false;
    int m_exitCode = 0;
};

}  // namespace qx::jobrix::ui
