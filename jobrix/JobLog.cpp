/*
 * Collects a run's log in memory in a LogDocument and touches the disk only when a log is opened
 * or saved. OpenJobLog comes first: it inspects the file already there and then starts empty,
 * carries on the old log, or records a refusal. The begin, end and error calls all go through
 * WriteJobLogEntry, which takes date and ticks from the host. A refusal does not stop entries from
 * being collected; SaveJobLog later turns it into a message and writes nothing.
 */
#include "jobrix/JobLog.h"

#include <unistd.h>

#include "core/persist/PathHelpers.h"
#include "jobrix/Jobrix.h"
#include "jobrix/JobPaths.h"
#include "jobrix/internal/LogDocument.h"
#include "jobrix/internal/Xml.h"

namespace qx::jobrix {

namespace {

// Logs of endless runs grow; anything beyond this is no log of ours.
constexpr std::size_t kMaxLogBytes = std::size_t{1} << 30;

}  // namespace

JobLog::JobLog(Jobrix& jobrix) : m_j(jobrix), m_doc(std::make_unique<LogDocument>()) {}
JobLog::~JobLog() = default;

bool JobLog::Enabled() const { return m_j.State().settings.Log; }

void JobLog::OpenJobLog(int32_t depthLimit) {
    if (!Enabled()) return;
    const JobSettings& settings = m_j.State().settings;
    const std::string path = MapJobPath(settings.LogFileName);
    // Both fields describe one run, so a refusal left from the previous run must not block this
    // one.
    m_refusal.clear();
    m_reported = false;
    m_doc->StartNew();
    std::string bytes, reason;
    const FileRead read = ReadFileBytes(path, bytes, reason, kMaxLogBytes);
    // A result that is neither Failed nor Ok sets no refusal and keeps the new, empty document.
    if (read == FileRead::Failed) {
        m_refusal = reason + "; the run is not logged";
    } else if (read == FileRead::Ok) {
        LogDocument existing;
        // Loads into a separate document, so a file that cannot be continued leaves m_doc as
        // StartNew made it.
        if (!existing.LoadForAppend(bytes, reason)) {
            m_refusal = path + ": " + reason + "; the file is kept and the run is not logged";
        } else if (settings.LogOverwrite && !existing.IsWholeDocument()) {
            // Overwriting asks for more than appending does, because the old file is about to be
            // deleted.
            m_refusal = path + ": the file holds more than a job log; it is kept and the run is not logged";
        } else if (settings.LogOverwrite) {
            ::unlink(path.c_str());  // a failure shows when the log is saved
        } else {
            *m_doc = std::move(existing);
        }
    }
    // Comes last because m_doc may just have been replaced by the loaded log.
    m_doc->ResetCounters(depthLimit);
}

void JobLog::WriteJobLogEntry(int kind, std::string_view id, std::string_view text) {
    if (!Enabled()) return;
    IJobrixHost& host = m_j.Host();
    switch (kind) {
        case kBeginAction: m_doc->BeginAction(id, text, FormatJobDate(host.Now()), host.TickCount()); break;
        case kEndAction: m_doc->EndAction(text, host.TickCount()); break;
        case kError: m_doc->AddError(id, text, FormatJobDate(host.Now())); break;
        case kCloseAll: m_doc->CloseAll(text, host.TickCount()); break;
        default: break;
    }
}

void JobLog::LogActionBegin(std::string_view id, std::string_view text) { WriteJobLogEntry(kBeginAction, id, text); }

void JobLog::LogActionEnd(std::string_view text) { WriteJobLogEntry(kEndAction, {}, text); }

void JobLog::LogError(std::string_view id, std::string_view text) {
    if (!m_j.State().settings.LogErrors) return;
    WriteJobLogEntry(kError, id, text);
}

// With LogErrors off it returns before kCloseAll, so the open actions are not finished here
// either.
void JobLog::LogFatalError(std::string_view id, std::string_view text) {
    if (!m_j.State().settings.LogErrors) return;
    WriteJobLogEntry(kCloseAll, {}, {});
    WriteJobLogEntry(kError, id, text);
}

bool JobLog::SaveJobLog(const std::string& path) {
    if (!Enabled()) return true;
    std::string reason = m_refusal;
    // An empty reason means the log may be written; from here on the same string collects a write
    // failure.
    if (reason.empty()) {
        if (!m_doc->IsOpen()) return true;  // no run opened a log
        bool underDataRoot = false;
        const std::string file = MapJobPath(path, &underDataRoot);
        if (underDataRoot) CreateFolderOfFile(file);
        std::string bytes;
        if (!m_doc->Dump(bytes))
            reason = file + ": the log cannot be written as XML";
        else if (WriteFileReplacing(file, bytes, reason))
            return true;
    } else if (m_reported) {
        return false;  // a refused log is reported once
    }
    // Only the refusal path looks at this flag. After a failed write, a later call tries again and
    // can report again.
    m_reported = true;
    m_j.Host().ShowMessage({"Error: " + reason, "Error", MessageIcon::Error, MessageButtons::Ok, false});
    return false;
}

std::string JobLog::Text() const {
    std::string bytes;
    m_doc->Dump(bytes);
    return bytes;
}

int32_t JobLog::Depth() const { return m_doc->Depth(); }
int32_t JobLog::Skipped() const { return m_doc->Skipped(); }

}  // namespace qx::jobrix
