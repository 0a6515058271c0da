// New job, job file import and export.
#include "jobrix/Jobrix.h"
#include "jobrix/internal/JobFileFormat.h"
#include "jobrix/internal/Xml.h"

namespace qx::jobrix {

namespace {

// A job file of 255 lines takes some kilobytes; anything far beyond is no job file.
constexpr std::size_t kMaxJobFileBytes = std::size_t{64} << 20;

const FileDialogRequest kJobFileDialog{"XML", "XML (*.xml)|*.xml"};

}  // namespace

bool Jobrix::NewJob() {
    // Cancel at the save prompt keeps the job as it is.
    if (!m_host.ConfirmSaveChanged()) return false;
    m_state.busy = true;
    ClearGrid();
    SetUpHeaderRow();
    // SetUpHeaderRow has just cleared the flag, so it is set again for the remaining grid work.
    m_state.busy = true;
    RenumberRows();
    AutoFitColumns(0);
    JobSettings& s = m_state.settings;
    const DateTime now = m_host.Now();
    s.Name = "TBR_Job_" + DateStamp(now);
    s.Author = std::string(kDefaultAuthor);
    s.Comments = "...put comments here...";
    s.Created = now;
    s.Modified = now;
    s.CommandTimeout = 60;
    s.Runs = 1;
    s.ContRun = true;
    s.HaltAllErrors = true;
    // The drive path is only text here; MapJobPath turns it into a place under the data root when
    // the log is opened or saved.
    s.LogFileName = "c:\\" + s.Name + "_LOG.XML";
    s.LogOverwrite = true;
    s.Log = true;
    s.LogErrors = true;
    s.LogActivity = true;
    m_host.ShowPreferences();
    // Leaves the flag clear whatever it was on entry, which is why ImportJobXml sets it again
    // after this call.
    m_state.busy = false;
    return true;
}

bool Jobrix::ImportJobXml(const std::string& fileName) {
    m_state.busy = true;
    std::string path = fileName;
    if (path.empty()) {
        std::optional<std::string> chosen = m_host.ChooseOpenFile(kJobFileDialog);
        if (!chosen) {
            m_state.busy = false;
            return false;
        }
        path = std::move(*chosen);
    }
    std::string bytes, reason;
    XmlDocPtr doc;
    if (ReadFileBytes(path, bytes, reason, kMaxJobFileBytes) == FileRead::Ok) doc = ParseXml(bytes, reason);
    // The message does not end the import: control goes on to NewJob, and ReadJobDocument is then
    // given a null document.
    if (!doc) m_host.ShowMessage({reason, std::string(kProgramName), MessageIcon::None, MessageButtons::Ok, false});
    // The save prompt comes after the file was picked and parsed; cancelling it drops the parsed
    // file and keeps the current job.
    if (!NewJob()) {
        m_state.busy = false;
        return false;
    }
    m_state.busy = true;
    const bool redraw = m_grid.Redraw();
    try {
        m_grid.SetRedraw(false);
        ReadJobDocument(doc.get(), m_state.settings, m_grid);
    } catch (const JobFileError& error) {
        m_grid.SetRedraw(redraw);
        m_host.ShowMessage({std::string("Fehler: ") + error.what(), "Fehler", MessageIcon::Error, MessageButtons::Ok,
                            false});
        m_state.busy = false;
        return false;
    }
    // Drawing must be on before CheckJob, which restores the state it finds and would otherwise
    // leave the grid undrawn.
    m_grid.SetRedraw(true);
    doc.reset();
    CheckJob();
    m_state.busy = false;
    return true;
}

bool Jobrix::ExportJobXml() {
    m_state.busy = true;
    const std::optional<std::string> path = m_host.ChooseSaveFile(kJobFileDialog);
    if (!path) {
        m_state.busy = false;
        return false;
    }
    // Filled either by a failed write or by a JobFileError, so both end in the one message below.
    std::string reason;
    try {
        const std::string bytes = WriteJobDocument(m_state.settings, m_grid);
        if (WriteFileReplacing(*path, bytes, reason)) {
            m_state.busy = false;
            return true;
        }
    } catch (const JobFileError& error) {
        reason = error.what();
    }
    m_host.ShowMessage({"Error: " + reason, "Error", MessageIcon::Error, MessageButtons::Ok, false});
    m_state.busy = false;
    return false;
}

}  // namespace qx::jobrix
