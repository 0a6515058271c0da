/*
 * Converts a drawing by running an outside program and looking for the file it leaves in the temp
 * folder. Both entry points take the command-file mutex and then call RunLocked, which picks
 * program and options by the input's extension, deletes old results, runs the program and takes
 * the first result file it finds. A command file, when present, replaces the built-in options; the
 * script entry point writes one just for its own run. The converter set-up has its own mutex, held
 * only while it is copied or replaced.
 */
#include "core/persist/ImportConverter.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/persist/AsciiChars.h"
#include "core/persist/GzFile.h"
#include "core/persist/MessageSink.h"
#include "core/persist/PathHelpers.h"
#include "platform/process/Process.h"

namespace {

std::mutex& SetupMutex()
{
    // Made at first use, so it is ready even when called during the start-up of other static
    // objects.
    static std::mutex m;
    return m;
}

qx::ConverterSetup& Setup()
{
    static qx::ConverterSetup setup;
    return setup;
}

// The command file is shared: held from writing it to deleting it, and while a run
// reads it.
std::mutex& CommandFileMutex()
{
    static std::mutex m;
    return m;
}

std::string CommandFilePath() { return qx::GetDataRoot() + "/pstoedit/aiimport.cmd"; }

bool ReadWholeFile(const std::string& path, std::string& out)
{
    // The "e" closes the file in a started program, so a converter running at the same time does
    // not inherit it.
    FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f)
        return false;
    out.clear();
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return true;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes)
{
    FILE* f = std::fopen(path.c_str(), "wbe");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so the file is closed even after a short write; it also flushes the
    // buffer, so a full disk may show only here.
    return (std::fclose(f) == 0) && ok;
}

// Options split at blanks; quotes have no meaning (no shell sees them).
std::vector<std::string> SplitOptions(std::string_view text)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && qx::IsSpace(text[i]))
            ++i;
        size_t start = i;
        while (i < text.size() && !qx::IsSpace(text[i]))
            ++i;
        // Blanks at the end of the text leave an empty piece, which is not an option: "-a  b "
        // gives "-a" and "b".
        if (i > start)
            out.emplace_back(text.substr(start, i - start));
    }
    return out;
}

bool ParseNumber(const std::string& text, double& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "12.5" passes, "12pt" does not.
    return ec == std::errc() && end == text.data() + text.size();
}

// Whole part of a size; below 1 (and anything that is no finite number) gives 0.
int WholeSize(double v)
{
    // A NaN is not below 1 by comparison, so it needs the isfinite test.
    if (!std::isfinite(v) || v < 1)
        return 0;
    // Capped before the cast, because converting a double outside the range of int is undefined.
    return v >= INT_MAX ? INT_MAX : static_cast<int>(v);
}

// "-size w h" becomes "-size %d %d": both cut to whole numbers, a width below 1
// becomes 16, a height below 1 the width.
void RewriteSize(std::vector<std::string>& options)
{
    // The bound makes sure that two values follow the option; a "-size" too near the end stays as
    // it is.
    for (size_t i = 0; i + 2 < options.size(); ++i) {
        if (!qx::EqualsNoCase(options[i], "-size"))
            continue;
        double w, h;
        // If either value is no number, both stay as written.
        if (!ParseNumber(options[i + 1], w) || !ParseNumber(options[i + 2], h))
            continue;
        int width = WholeSize(w);
        if (width == 0)
            width = 16;
        int height = WholeSize(h);
        // The width is settled first because the height may borrow it: "0.5 200.7" becomes "16
        // 200", "300 0" becomes "300 300", and "0 0" becomes "16 16".
        if (height == 0)
            height = width;
        options[i + 1] = std::to_string(width);
        options[i + 2] = std::to_string(height);
        // Steps over the two values; the loop's own ++i then passes the option.
        i += 2;
    }
}

std::string LowerExtension(std::string_view path)
{
    // Only the last path part is searched, so the dot in "v1.2/drawing" counts for nothing, while
    // "a/Plan.PDF" gives "pdf".
    size_t sep = path.find_last_of("/\\");
    std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    return qx::LowerAscii(name.substr(dot + 1));
}

bool IsExecutableFile(const std::string& path)
{
    struct stat st {};
    // Directories usually carry the execute bit too, so the test for a regular file is needed.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string FindConverter(const std::string& configured, const char* name)
{
    // A configured path is taken without a look at the disk; if it is wrong, that shows only when
    // the program is started.
    if (!configured.empty())
        return configured;
    std::string dir = GetModuleDirectory();
    if (!dir.empty()) {
        std::string beside = dir + "/pstoedit/" + name;
        if (IsExecutableFile(beside))
            return beside;
    }
    return qx::platform::FindInPath(name);
}

// The output name as a path below the temp folder; empty when it would leave it.
std::string SafeOutputName(std::string_view outName)
{
    std::string name = qx::NormalizePath(outName);
    size_t first = name.find_first_not_of('/');
    // Leading slashes go, so "/a/b" is placed at "a/b" below the temp folder.
    name = first == std::string::npos ? std::string() : name.substr(first);
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        std::string_view part = std::string_view(name).substr(
            start, slash == std::string::npos ? std::string::npos : slash - start);
        // Whole parts are compared: "a..b" passes, "x/../y" gives the empty result, although it
        // would stay inside the folder.
        if (part == "..")
            return {};
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return name;
}

// -1 for a missing path or one that is no regular file, which keeps an existing empty file (0)
// apart from no file.
long long FileSize(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return st.st_size;
}

// The caller must hold CommandFileMutex. Path serves as the input until a result is found and is
// assigned only then, so failures leave it unchanged.
int RunLocked(std::string& path, std::string_view outName)
{
    qx::ConverterSetup setup;
    {
        // Works on a copy, so SetConverterSetup need not wait for a long run; a change made
        // meanwhile counts from the next run.
        std::lock_guard<std::mutex> lock(SetupMutex());
        setup = Setup();
    }

    std::string temp;
    std::string name = SafeOutputName(outName);
    if (name.empty() || !GetTempDirectory(temp))
        return -1;
    const std::string out = temp + "/" + name;
    // The output name up to its first ".ai", plus ".ai3": the traced result.
    size_t ai = name.find(".ai");
    // "logo.ai" gives "logo.ai3"; a name without ".ai", such as "logo.svg", is kept whole and
    // gives "logo.svg.ai3".
    const std::string traced = temp + "/" + name.substr(0, ai) + ".ai3";
    // The order matters: the first of these that exists after the run is the result.
    const std::string candidates[] = {out, traced, out + ".ai"};

    const std::string ext = LowerExtension(path);
    std::string program;
    std::vector<std::string> options;
    std::string optionText;
    if (ext == "ps" || ext == "eps") {
        program = FindConverter(setup.pstoedit, "pstoedit");
        optionText = "-f plot-ai";
    } else if (ext == "pdf") {
        program = FindConverter(setup.pstoedit, "pstoedit");
        optionText = "-scale 576 -f plot-svg";
    } else {
        program = FindConverter(setup.preprocessor, "Eposculp");
        int threshold = 0;
        if (ext == "ai" && qx::ReadThreshold(threshold))  // "-F PLOT-AI -THRESHOLD %d"
            optionText = "-F PLOT-AI -THRESHOLD " + std::to_string(threshold);
        else
            optionText = "-F PLAIN-AI";
    }
    std::string commands;
    // The command file counts by being there: even an empty one replaces the options chosen above,
    // but not the program. Only its options have their sizes rewritten.
    const bool commandFile = ReadWholeFile(CommandFilePath(), commands);
    options = SplitOptions(commandFile ? commands : optionText);
    if (commandFile)
        RewriteSize(options);
    if (program.empty()) {
        std::fprintf(stderr, "Import converter for \"%s\" not found\n", path.c_str());
        return -1;
    }

    // A result left over from an earlier run must not pass for this one's.
    for (const std::string& c : candidates)
        unlink(c.c_str());
    // An old skipped report would otherwise be read as describing this drawing.
    unlink(qx::ImportSkippedReportPath(out).c_str());

    std::vector<std::string> argv;
    argv.reserve(options.size() + 3);
    argv.push_back(program);
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(path);
    argv.push_back(out);
    qx::platform::RunResult run = qx::platform::RunAndWait(argv, setup.timeout);
    // The run result is asked only whether the program started and ended in time; after that the
    // files on disk decide.
    if (!run.started || run.timedOut)
        return -1;

    for (const std::string& c : candidates) {
        long long size = FileSize(c);
        if (size < 0)
            continue;
        // An empty file ends the search at once, even if a later candidate has content.
        if (size == 0) {
            qx::ShowMessage("Cannot find Ghostscript. Some files could be incorrect imported!",
                            qx::kMsgOk | qx::kMsgIconWarning);
            return -1;
        }
        path = c;
        return 0;
    }
    return -1;
}

}  // namespace

namespace qx {

std::string ImportSkippedReportPath(const std::string& output)
{
    const std::size_t slash = output.rfind('/');
    const std::size_t dot = output.rfind('.');
    // A dot counts only after the last slash: "/tmp/a.b/out" gives "/tmp/a.b/out.skipped", and
    // "/tmp/out.ai" gives "/tmp/out.skipped".
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (extension ? output.substr(0, dot) : output) + ".skipped";
}

std::string ReadImportSkippedReport(const std::string& output)
{
    constexpr std::size_t kMaxReport = 64 * 1024;
    std::string report;
    // This is the reader in qx with a size limit, not the file-local one above; any outcome but Ok
    // reads as no report.
    if (qx::ReadWholeFile(ImportSkippedReportPath(output), report, kMaxReport) != qx::FileReadResult::Ok)
        return {};
    while (!report.empty() && (report.back() == '\n' || report.back() == '\r'))
        report.pop_back();
    return report;
}

void SetConverterSetup(ConverterSetup setup)
{
    std::lock_guard<std::mutex> lock(SetupMutex());
    Setup() = std::move(setup);
}

}  // namespace qx

int RunImportConverter(std::string& path, std::string_view outName)
{
    // Held for the whole run, so conversions in this process go one after another, and a script's
    // command file cannot slip into a plain run.
    std::lock_guard<std::mutex> lock(CommandFileMutex());
    return RunLocked(path, outName);
}

int RunImportConverterScript(std::string& path, std::string_view outName,
                             std::string_view options)
{
    std::lock_guard<std::mutex> lock(CommandFileMutex());
    const std::string cmd = CommandFilePath();
    // Declared after the lock, so it is destroyed first and the file is deleted while the mutex is
    // still held. It exists before the write, so a half-written file goes too.
    struct Remove {
        const std::string& file;
        ~Remove() { unlink(file.c_str()); }
    } removeAfterwards{cmd};
    if (!CreateFolderOfFile(cmd) || !WriteWholeFile(cmd, options))
        return -1;
    // Calls RunLocked, not RunImportConverter, which would lock the same non-recursive mutex
    // again.
    return RunLocked(path, outName);
}
