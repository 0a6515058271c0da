#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qx::jobrix {

class Jobrix;
class LogDocument;

// The job log of a run (root Jobrix_Log): nested Action entries with their start and
// duration, Error entries at the root; kept in memory during the run and written to the job's
// LogFileName at its end. The job settings Log, LogOverwrite and LogErrors steer it; with Log
// false nothing is deleted, read or written.
//
// Only a missing file or a job log is deleted or replaced: a LogFileName that names any other
// file keeps that file, the run writes no log, and SaveJobLog says so once.
class JobLog {
public:
    // Entry kinds of WriteJobLogEntry.
    enum Kind : int { kBeginAction = 1, kEndAction = 2, kError = 4, kCloseAll = 5 };

    explicit JobLog(Jobrix& jobrix);
    ~JobLog();
    JobLog(const JobLog&) = delete;
    JobLog& operator=(const JobLog&) = delete;

    // Starts the run's log; depthLimit -1 stands for no limit.
    void OpenJobLog(int32_t depthLimit);
    void LogActionBegin(std::string_view id, std::string_view text);
    void LogActionEnd(std::string_view text);
    void LogError(std::string_view id, std::string_view text);
    // Finishes every open Action, then writes the Error entry.
    void LogFatalError(std::string_view id, std::string_view text);
    // Writes the log to the file the path names (as the job writes it); false when it could
    // not, after telling the user.
    bool SaveJobLog(const std::string& path);
    void WriteJobLogEntry(int kind, std::string_view id, std::string_view text);

    // The log as it would be written (empty before the first OpenJobLog).
    std::string Text() const;
    int32_t Depth() const;
    int32_t Skipped() const;

private:
    bool Enabled() const;

    Jobrix& m_j;
    std::unique_ptr<LogDocument> m_doc;
    std::string m_refusal;  // why this run's log is not written; empty when it is
    bool m_reported = false;
};

}  // namespace qx::jobrix
