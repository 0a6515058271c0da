/*
 * Runs the lines of a batch file one after another through the shell and returns how the run
 * ended. The file is read into memory as a whole, then lines up to and including the label are
 * passed over. After it, a line is a remark, a directive that changes the loop's flags, or a
 * command for RunLine. A nonzero code from a command leads to a message unless silenced, and to an
 * early end unless that was switched off.
 */
#include "app/shell/StartupBatch.h"

#include <strings.h>
#include <sys/stat.h>
#include <QApplication>
#include <QStyleFactory>
#include <cstdio>
#include <sstream>

#include "app/ui/controls/ComboDropHeight.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/persist/TextHelpers.h"
#include "platform/process/Process.h"
#include "platform/sys/BoundedFile.h"

namespace qx::shell {

namespace {

constexpr int kBatchErrorText = 7429;
// Far above any batch of commands.
constexpr std::uint64_t kMaxBatchBytes = std::uint64_t{1} << 20;
constexpr std::string_view kLabel = ":SkipElevation";

bool StartsWithNoCase(std::string_view line, std::string_view prefix)
{
    // The size test comes first because a string_view need not end in a null, and strncasecmp may
    // read up to prefix.size() bytes.
    return line.size() >= prefix.size() && strncasecmp(line.data(), prefix.data(), prefix.size()) == 0;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t at = path.find_last_of('/');
    if (at == std::string::npos)
        return ".";
    // For "/startup.bat" the slash is at 0 and substr would give an empty folder, so the root is
    // named outright.
    return at == 0 ? "/" : path.substr(0, at);
}

void WarnIfWritableByOthers(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        std::fprintf(stderr, "*** <Warning> %s can be changed by other users; its lines run at every start\n",
                     path.c_str());
}

// Runs one line; its exit code, -1 after the time limit (left running), or nothing when
// no process could be made.
std::optional<int> RunLine(const std::string& line, const std::string& folder, std::chrono::milliseconds limit)
{
    qx::platform::StartOptions start;
    start.workingDirectory = folder;
    std::string error;
    auto process = qx::platform::Process::Start({"/bin/sh", "-c", line}, start, &error);
    if (!process)
        return std::nullopt;
    int code = -1;
    // After the move the process object belongs to LeaveRunning and must not be used here again.
    if (process->Wait(limit, &code) != qx::platform::Process::WaitResult::Exited) {
        qx::platform::Process::LeaveRunning(std::move(process));
        return -1;
    }
    return code;
}

}  // namespace

int RunStartupBatch(const std::string& path, const StartupBatchOptions& options)
{
    // Our own look for every window, batch file or not; every combo box's list drops down.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setStyle(qx::appui::MakeDropDownListStyle(QStyleFactory::create("Fusion")));

    // A regular file of a batch's size, read without blocking (not a named pipe).
    std::string bytes;
    if (qx::ReadOutsideFile(path, kMaxBatchBytes, bytes) != qx::OutsideFileError::None)
        return kBatchNotOpened;
    std::istringstream file(bytes);
    WarnIfWritableByOthers(path);
    const std::string folder = options.workingDirectory.empty() ? FolderOf(path) : options.workingDirectory;

    bool breakOnError = true;
    bool silent = false;
    bool beforeLabel = true;
    int lineNumber = 0;
    std::string line;
    while (std::getline(file, line)) {
        ++lineNumber;
        const bool hadBreak = !file.eof();
        // getline drops the line break and reaches eof only on an unterminated last line, so the
        // break is counted back in. A bare "\n" has length 1 and is skipped; "\r\n" has length 2
        // and goes on as an empty line.
        const std::size_t length = line.size() + (hadBreak ? 1 : 0);
        if (length < 2)
            continue;
        // Measured before the '\r' is removed, so it counts too: 257 characters plus "\r\n" make
        // 259 and still fit.
        const bool tooLong = length > kMaxBatchLine;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A file without the label runs nothing and still ends as kBatchDone.
        if (beforeLabel) {
            if (StartsWithNoCase(line, kLabel))
                beforeLabel = false;
            continue;
        }
        if (!tooLong) {
            if (StartsWithNoCase(line, "REM"))
                continue;
            if (line == "COMMAND_SILENT_EXECUTE") {
                silent = true;
                continue;
            }
            if (line == "COMMAND_NOSILENT_EXECUTE") {
                silent = false;
                continue;
            }
            if (line == "COMMAND_BREAK_ON_ERROR") {
                breakOnError = true;
                continue;
            }
            if (line == "COMMAND_NOBREAK_ON_ERROR") {
                breakOnError = false;
                continue;
            }
        }
        // An overlong line keeps this -1 and takes the failure path below without being run.
        int code = -1;
        if (!tooLong) {
            const std::optional<int> result = RunLine(line, folder, options.limit);
            // Ends the run whatever breakOnError says, and without a message.
            if (!result)
                return kBatchNotStarted;
            code = *result;
        }
        if (code == 0)
            continue;
        // Silence affects the message only; breakOnError is still honoured below.
        if (!silent) {
            const std::string text = qx::appui::FormatText(kBatchErrorText, code, path, lineNumber);
            if (options.showMessage)
                options.showMessage(text);
            else
                UniMessageBox(Utf8ToCStringW(text), qx::ui::MB_OK | qx::ui::MB_ICONHAND);
        }
        if (breakOnError)
            return kBatchBroken;
    }
    return kBatchDone;
}

void RegisterConverterPaths()
{
}

}  // namespace qx::shell
