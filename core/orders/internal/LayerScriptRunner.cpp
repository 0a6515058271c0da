/*
 * Turns the names of a layer's script into a checked path, chooses the program that runs it and
 * blocks until that program ends. Run builds the path and hands it to RunPath, which makes the
 * argument vector and gives it to the launcher in force, or to LaunchAndWait when none is set. An
 * empty path stops Run before anything starts, and a negative launcher result counts as a failed
 * start. The launcher is the one piece of state that calls share, and a mutex guards both its
 * copying and its replacement.
 */
#include "core/orders/internal/LayerScriptRunner.h"

#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "core/templatetext/LayerScripts.h"
#include "platform/process/Process.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <utility>

namespace qx {

namespace {

struct InterpreterEntry {
    std::string_view extension;
    const char* program;  // an absolute path, or a name looked up in PATH
};

// Scripts of other kinds are started as files of their own.
constexpr InterpreterEntry kInterpreters[] = {
    {"sh", "/bin/sh"},
    {"bash", "/bin/bash"},
    {"tcl", "tclsh"},
    {"py", "python3"},
};

std::mutex& LauncherMutex()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static std::mutex mutex;
    return mutex;
}

LayerScriptRunner::Launcher& CurrentLauncher()
{
    static LayerScriptRunner::Launcher launcher;
    return launcher;
}

// Printable and short, for the log line: the refused text is outside input.
std::string Shown(std::string_view text)
{
    std::string out;
    for (char c : text.substr(0, 64)) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Control characters and non-ASCII bytes become '?', so a line feed in the text cannot
        // split the log line.
        out += (u >= 0x20 && u < 0x7F) ? c : '?';
    }
    return out;
}

}  // namespace

std::string LayerScriptRunner::ExtensionFromDatabase(const CPerDatabase* database)
{
    if (database == nullptr)
        return {};
    // The cast gives null for an entry of another type too, so that case counts as a missing
    // entry.
    const auto* entry = dynamic_cast<const CTextString*>(database->GetEntry("LayerScript", "Extension"));
    if (entry == nullptr)
        return {};
    if (!entry->HasText() || entry->GetView().empty())
        return "tcl";
    return std::string(entry->GetView());
}

std::string LayerScriptRunner::BuildScriptPath(std::string_view folder, std::string_view uid, std::string_view kind,
                                               std::string_view extension)
{
    // The kind is held to the uid's rule because it also becomes part of the path; the folder is
    // taken as given.
    if (!IsSafeScriptUid(uid) || !IsSafeScriptUid(kind) || !IsSafeScriptExtension(extension)) {
        std::fprintf(stderr, "Layer script not run: refused folder \"%s\" or extension \"%s\"\n", Shown(uid).c_str(),
                     Shown(extension).c_str());
        std::fflush(stderr);
        return {};
    }
    std::string path;
    // The 16 covers the two slashes and "Script.", 9 characters together, so the appends below
    // need no further allocation.
    path.reserve(folder.size() + uid.size() + kind.size() + extension.size() + 16);
    path.append(folder);
    path += '/';
    path.append(uid);
    path += '/';
    path.append(kind);
    path += "Script.";
    path.append(extension);
    return path;
}

std::string LayerScriptRunner::InterpreterFor(std::string_view extension)
{
    // The match is exact, case included: "SH" finds no interpreter, and BuildArgv then starts the
    // script file itself.
    for (const InterpreterEntry& entry : kInterpreters)
        if (entry.extension == extension)
            return entry.program;
    return {};
}

std::vector<std::string> LayerScriptRunner::BuildArgv(const std::string& path, std::string_view extension)
{
    std::string interpreter = InterpreterFor(extension);
    if (interpreter.empty())
        return {path};
    return {std::move(interpreter), path};
}

bool LayerScriptRunner::Run(std::string_view folder, std::string_view uid, std::string_view kind,
                            std::string_view extension)
{
    const std::string path = BuildScriptPath(folder, uid, kind, extension);
    if (path.empty())
        return false;
    return RunPath(path, extension);
}

bool LayerScriptRunner::RunPath(const std::string& path, std::string_view extension)
{
    const std::vector<std::string> argv = BuildArgv(path, extension);
    Launcher launcher;
    {
        // The launcher is copied under the lock and called after its release, so a long script
        // does not hold up SetLauncher.
        std::lock_guard<std::mutex> guard(LauncherMutex());
        launcher = CurrentLauncher();
    }
    const int code = launcher ? launcher(argv) : LaunchAndWait(argv);
    // Only a negative code means failure; a script that exits with 3 still gives true.
    if (code < 0) {
        std::fprintf(stderr, "Layer script not run: cannot start %s\n", path.c_str());
        std::fflush(stderr);
        return false;
    }
    return true;
}

LayerScriptRunner::Launcher LayerScriptRunner::SetLauncher(Launcher launcher)
{
    std::lock_guard<std::mutex> guard(LauncherMutex());
    // The moved-from slot has no specified value until the next line fills it, so both steps need
    // the same lock.
    Launcher previous = std::move(CurrentLauncher());
    CurrentLauncher() = std::move(launcher);
    return previous;
}

int LayerScriptRunner::LaunchAndWait(const std::vector<std::string>& argv)
{
    std::unique_ptr<platform::Process> process = platform::Process::Start(argv);
    if (!process)
        return -1;
    // The script runs to its end, however long that takes.
    for (;;) {
        int code = -1;
        switch (process->Wait(std::chrono::hours(24), &code)) {
        case platform::Process::WaitResult::Exited:
            return code;
        case platform::Process::WaitResult::Failed:
            // Zero rather than -1, because RunPath would report a negative value as a program that
            // never started.
            return 0;  // started, but no status to read
        case platform::Process::WaitResult::TimedOut:
            // Leaves the switch but not the loop, so the wait begins again for another 24 hours.
            break;
        }
    }
}

}  // namespace qx
