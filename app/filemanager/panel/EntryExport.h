#pragma once
#include <string>

class CQuorvantixFileDialog;

// Entries of the file manager's active pane written out as files of the PC: each selected
// entry through a save dialog, a job as a template database file, the whole local copy
// into a folder, one object as an XML document. The panel owns one.
class CEntryExport {
public:
    explicit CEntryExport(CQuorvantixFileDialog& panel);
    CEntryExport(const CEntryExport&) = delete;
    CEntryExport& operator=(const CEntryExport&) = delete;

    // Button 11108 and command 50508: a save dialog per selected entry.
    void ExportSelectedEntries();
    // The active pane's local copy as "<folder>/<stem>/<stem>.gz" beside the chosen file,
    // fonts and logos in their own files there; false when nothing was written.
    bool SaveDatabaseToFolder(const std::string& path);
    // One object of the active pane's local copy as an XML document; 16035 on failure.
    bool ExportObjectAsXml(const std::string& category, const std::string& name, const std::string& path);
    // The save dialog's filter for a category.
    std::string ExportFilter(const std::string& category) const;
    // The job with all it needs as a template database file at path (replaced on success),
    // the job and its template named newName (empty: the file's stem).
    bool WriteTemplateFile(const std::string& job, const std::string& path, const std::string& newName = {});

private:
    CQuorvantixFileDialog& m_panel;
};
