/*
 * Appends timestamped lines to a log file and moves on to another file once the current one passes
 * a size limit. The first switch-on runs Start, which sets the defaults, starts the stopwatch and
 * picks the first file name; Log relies on all three. Log2 puts a byte count before the text and
 * hands over to Log, which opens and closes the file for each line and then settles the name for
 * the next one.
 */
#include "client/engine/CLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>

#include "client/engine/AutomationError.h"
#include "client/engine/ClientClock.h"
#include "client/engine/LogFolder.h"
#include "client/engine/Unicode.h"

namespace qx::client {

namespace {

void Append(std::string& out, int value, int width) {
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    const int length = static_cast<int>(end - digits);
    if (length < width) out.append(static_cast<std::size_t>(width - length), '0');
    out.append(digits, end);
}

[[noreturn]] void WriteFailed(const std::string& path) {
    throw AutomationError(kLogWriteError, "CLog.Log", "Path/File access error (" + path + ")");
}

}  // namespace

CLog::CLog() = default;
CLog::~CLog() = default;

void CLog::put_m_bDoLog(bool on) {
    m_bDoLog = on;
    // m_bDoLog is already set here, because Start writes its first line through Log, which returns
    // at once while logging is off. Later switch-ons keep the file and the stopwatch.
    if (on && !m_opened) {
        m_opened = true;
        Start();
    }
}

void CLog::put_m_iNbLogFileSize(int32_t bytes) {
    if (bytes > 1024) m_iNbLogFileSize = bytes;
}

void CLog::put_m_iNbLogFiles(int32_t count) {
    if (count > 1) m_iNbLogFiles = count;
}

void CLog::put_m_sLogDir(const std::string& folder) {
    if (!folder.empty()) m_sLogDir = folder;
}

// Failures here are ignored: the log is as usable as its folder.
void CLog::Start() {
    // Start sets the folder and both limits itself, so values given through the setters last only
    // when they come after the first switch-on.
    m_sLogDir = DefaultLogFolder().string();
    std::error_code ec;
    std::filesystem::create_directories(m_sLogDir, ec);
    m_iNbLogFiles = 255;
    m_iNbLogFileSize = 1048576;
    m_timing = std::make_unique<CMicroTiming>();
    m_timing->StartTiming();
    m_fileCounter = 0;
    const std::tm now = LocalTimeNow();
    std::string stamp;
    Append(stamp, now.tm_year + 1900, 4);
    Append(stamp, now.tm_mon + 1, 2);
    Append(stamp, now.tm_mday, 2);
    m_fileName = "LOG" + stamp;
    std::string start = "START " + stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " ";
    std::string clock;
    Append(clock, now.tm_hour, 2);
    Append(clock, now.tm_min, 2);
    Append(clock, now.tm_sec, 2);
    m_fileName += clock;
    start += clock.substr(0, 2) + ":" + clock.substr(2, 2) + ":" + clock.substr(4, 2);
    try {
        Log2("i", start);
    } catch (const AutomationError&) {
    }
}

void CLog::Log(const std::string& channel, const std::string& s) {
    if (!m_bDoLog) return;
    const std::string line = Unicode::Sanitize(m_timing->GetFormattedTiming() + channel + s) + "\r\n";
    const std::string path = (std::filesystem::path(m_sLogDir) / m_fileName).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) WriteFailed(path);
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 counts as a failure too, so the loop cannot spin without
        // progress.
        if (n <= 0) {
            ::close(fd);
            WriteFailed(path);
        }
        done += static_cast<std::size_t>(n);
    }
    struct stat info {};
    // The size is checked after the write, so a line is never split between two files and a file
    // may pass the limit by its last line.
    if (::fstat(fd, &info) == 0 && info.st_size > m_iNbLogFileSize) {
        ++m_fileCounter;
        m_fileName.clear();
        Append(m_fileName, m_fileCounter, 3);
        ::close(fd);  // the line is in: a failure to close is of no account now
    } else if (::close(fd) != 0) {
        WriteFailed(path);
    }
    // With a count of 255, filling file 255 makes the counter 256, which wraps to 0 and the name
    // 000; the next file is 001.
    if (m_fileCounter > m_iNbLogFiles) {
        m_fileCounter = 0;
        m_fileName = "000";
    }
}

void CLog::Log2(const std::string& channel, const std::string& s) {
    std::string text;
    // The START text has 25 ASCII characters, so its line carries 000000025 before START.
    Append(text, Unicode::Utf8ByteLength(s), 9);
    Log(channel, text + s);
}

namespace Trace {
void TraceInit() {}
void TraceText(const std::string&) {}
}  // namespace Trace

}  // namespace qx::client
