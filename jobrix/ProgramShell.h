#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qx::jobrix {

class JobEngine;
class Jobrix;

// The program's life without its windows: the command line and the order in which its
// options take effect, the main window's activation, the "Online" item, the running row's
// blink, and the close check with its two questions.
class ProgramShell {
public:
    static constexpr std::string_view kUsage =
        "Usage: Jobrix.exe [-Version] [-LoadXML <filename>] [-Run] [-Simulate] [-Close]";
    // The versions file, relative to the current folder.
    static constexpr std::string_view kVersionsFile = "./temp/versions.xml";

    // The command line as one text: the program's arguments joined by single spaces.
    ProgramShell(Jobrix& jobrix, JobEngine& engine, std::string commandLine);
    ProgramShell(const ProgramShell&) = delete;
    ProgramShell& operator=(const ProgramShell&) = delete;

    // Loading the main window, after its icon: -Version anywhere on the command line writes
    // the version entries and ends the program; otherwise the connection and the first job.
    // False when the program ended or has no job.
    bool Load();
    // The main window became active: reads the options, then imports and runs as they say.
    void Activate();
    // A click on "Online": the other database, then a resynchronisation.
    void OnlineClicked();
    // The blink of the running row, every 150 ms.
    void RedRowTimer();

    // The close check: true when the window may close.
    bool CanClose();
    // The export question when the job changed: false when the user cancelled; true when
    // the job was exported or the user declined.
    bool ConfirmSaveChanged();
    // The stop question when a job is active: false when the user cancelled.
    bool ConfirmStopRunningJob();

    const std::string& CommandLine() const { return m_commandLine; }
    void SetCommandLine(std::string commandLine) { m_commandLine = std::move(commandLine); }

    bool RunOption() const { return m_run; }
    bool LoadOption() const { return m_load; }
    const std::string& JobFileName() const { return m_jobFileName; }

    // The words of a command line: trimmed of blanks, then split at every single space (two
    // spaces give an empty word).
    static std::vector<std::string> Words(std::string_view commandLine);

private:
    bool VersionOption();

    Jobrix& m_j;
    JobEngine& m_engine;
    std::string m_commandLine;
    bool m_run = false;
    bool m_load = false;
    std::string m_jobFileName;
};

}  // namespace qx::jobrix
