#pragma once
#include <chrono>
#include <functional>
#include <string>

// The start-up file "startup.bat" of the program folder: every line after the label
// ":SkipElevation" runs as one command of the POSIX shell (/bin/sh -c <line>, an argument
// vector), in the program folder, with no input. Directives switch the error report and
// the end on error; "REM" lines are comments. Windows batch lines do not run here.
namespace qx::shell {

inline constexpr const char* kStartupBatchName = "startup.bat";

// Results of RunStartupBatch.
enum StartupBatchResult : int {
    kBatchDone = 0,
    kBatchNotOpened = 1,
    kBatchNotStarted = 2,
    kBatchBroken = 3,
};

struct StartupBatchOptions {
    // How long one command may run before it counts as failed (and is left running).
    std::chrono::milliseconds limit{10000};
    // Shows a failure's text; the program's message box when empty.
    std::function<void(const std::string& text)> showMessage;
    // Where the commands run; the batch file's folder when empty.
    std::string workingDirectory;
};

// A line holds at most this many characters with its line break; a longer one is not run
// and counts as a failed line.
inline constexpr std::size_t kMaxBatchLine = 259;

int RunStartupBatch(const std::string& path, const StartupBatchOptions& options = {});

// The converters (Ghostscript, ImageMagick) come from Debian and are found on PATH: there
// is nothing to register. Kept as the start-up's step.
void RegisterConverterPaths();

}  // namespace qx::shell
