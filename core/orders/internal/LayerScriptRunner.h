#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CPerDatabase;

namespace qx {

// Runs a layer's start or end script as a child process and waits for it.
//
// The script lives at <scripts folder>/<layer uid>/<Kind>Script.<extension>.
// The uid comes from template text and the extension from the database, so
// both are checked (IsSafeScriptUid, IsSafeScriptExtension) before a path is
// made; a refused name runs nothing and writes one line on stderr. The program
// is started with an argument vector, never through a shell: a known extension
// picks its interpreter from a fixed table ("sh" -> /bin/sh) and the script
// path is its one argument; any other extension starts the script file itself.
class LayerScriptRunner {
public:
    // Starts argv and waits for the program to end; returns its exit code, or
    // -1 when it could not be started.
    using Launcher = std::function<int(const std::vector<std::string>& argv)>;

    // The extension of the scripts: the text of "LayerScript"/"Extension",
    // empty without that entry, "tcl" when the entry has no text.
    static std::string ExtensionFromDatabase(const CPerDatabase* database);

    // The script's path, or empty (one line on stderr) when the uid, kind or
    // extension is refused.
    static std::string BuildScriptPath(std::string_view folder, std::string_view uid, std::string_view kind,
                                       std::string_view extension);
    // The argument vector for a script path: interpreter and path, or the path alone.
    static std::vector<std::string> BuildArgv(const std::string& path, std::string_view extension);
    // The interpreter of an extension from the fixed table; empty when none.
    static std::string InterpreterFor(std::string_view extension);

    // Builds the path and runs the script to its end. False when nothing was
    // started (refused names, or the launcher could not start the program);
    // the script's own exit code does not matter.
    static bool Run(std::string_view folder, std::string_view uid, std::string_view kind, std::string_view extension);
    // Runs the script at a path BuildScriptPath made, to its end.
    static bool RunPath(const std::string& path, std::string_view extension);

    // Replaces the process-wide launcher (an empty one restores the default,
    // which starts the program through the platform process layer); returns
    // the previous one. For tests.
    static Launcher SetLauncher(Launcher launcher);
    // The default launcher.
    static int LaunchAndWait(const std::vector<std::string>& argv);
};

}  // namespace qx
