#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "jobrix/DatabaseDescription.h"
#include "jobrix/EditControls.h"
#include "jobrix/FlexGrid.h"
#include "jobrix/IAutomation.h"
#include "jobrix/IJobrixHost.h"
#include "jobrix/JobLog.h"
#include "jobrix/ProgramState.h"
#include "jobrix/TextMeasurer.h"

namespace qx::jobrix {

// The job-control program without its windows: the program-wide state, the job grid and its
// in-place lists, the connection to the main program and the database description, and the
// routines that work on them (job files, job log, lists, cell defaults, resync and job check).
// The windows (grid view, menus, Preferences, run engine) call these routines and fill the host
// seam. Everything runs on the one user-interface thread.
class Jobrix {
public:
    using AutomationFactory = std::function<std::unique_ptr<IAutomation>()>;

    Jobrix(IJobrixHost& host, const ITextMeasurer& measurer, AutomationFactory automationFactory);
    ~Jobrix();
    Jobrix(const Jobrix&) = delete;
    Jobrix& operator=(const Jobrix&) = delete;

    IJobrixHost& Host() { return m_host; }
    const ITextMeasurer& Measurer() const { return m_measurer; }
    ProgramState& State() { return m_state; }
    JobSettings& Settings() { return m_state.settings; }
    FlexGrid& Grid() { return m_grid; }
    EditControls& Lists() { return m_lists; }
    DatabaseDescription& Description() { return m_description; }
    JobLog& Log() { return m_log; }

    // -- the automation object
    // The connected object; null before ConnectAutomation and after ReleaseAutomation.
    IAutomation* Automation() { return m_automation.get(); }
    // A new object that is not kept (the version entries).
    std::unique_ptr<IAutomation> CreateAutomation() { return m_automationFactory(); }
    // Disconnects and releases the object (the main window's close).
    void ReleaseAutomation();

    // -- connection, laser status poll, resynchronisation
    // Creates and connects the automation object, builds the description, fills the lists and
    // creates the first job. False when the program ended or stays without a job.
    bool ConnectAutomation();
    // Run by the automation object's waits (its event pump): a connect that has waited a
    // second waits for the main program to take it (it serves another client, one at a time):
    // the window is shown, and panel 4 and the console say so.
    void AutomationWaits();
    // Polls the laser, shows its state in panel 4 and resynchronises on a database change.
    int32_t LaserStatusText();
    bool Resync();
    // Rebuilds the description from the automation object (XML__GetRoot): its result, 0 for
    // a text that does not parse (the previous description stays then).
    int32_t ReloadDescription();
    // The port of the main program's remote-control server: QX_REMOTE_PORT or "10888".
    static std::string RemotePort();
    // "Ready", "Stand-by", ... for a laser status code; "???" for unknown codes.
    static std::string_view LaserStatusName(int32_t code);

    // -- grid layout
    void ClearGrid();
    void SetUpHeaderRow();
    void FitHeaderColumn(int col, std::string_view text);
    void RenumberRows();
    // Fits every column; the argument does not restrict the work.
    void AutoFitColumns(int col = 0);
    // Marks the job as changed: panel 3 "Not saved", Modified now, the Preferences refreshed.
    void SetModified(bool modified);
    // Hides every showing edit control, keeping the busy flag and drawing as they were.
    void HideEditControls();

    // -- lists and cell defaults
    void FillFixedLists();
    void FillTemplateList();
    void FillParameterList();
    void FillConfigurationList();
    void FillLayerList(const std::string& templateName);
    void FillIndexList(const std::string& parameterSetName);
    void ApplyCellDefaults(int col, int row);
    void EnableMainMenus();
    void DisableMainMenus();

    // -- job check
    void CheckRow(int row);
    void CheckObjectSettings();
    void CheckJob();

    // -- jobs and job files
    // Resets the editor to a new job; false (nothing changed) when the save prompt was
    // cancelled.
    bool NewJob();
    // Reads a job file; an empty name lets the user pick it. True when the job was read.
    bool ImportJobXml(const std::string& fileName);
    // Writes the job to a file the user picks; true when it was written.
    bool ExportJobXml();

private:
    bool ReadDescription(int32_t& result);
    void PutTimeouts(int32_t seconds);
    void CheckOnlineItem(bool online);
    template <class Fill>
    void WithoutStatusTimer(Fill&& fill);
    void FillObjectList(DropList& list, int16_t objectType);
    std::optional<std::string> DefaultName(DatabaseDescription::Query idQuery,
                                           DatabaseDescription::Query nameQuery, const std::string& templateName);
    const std::string& Cell(int row, int col) const { return m_grid.TextMatrix(row, col); }

    IJobrixHost& m_host;
    const ITextMeasurer& m_measurer;
    AutomationFactory m_automationFactory;
    std::unique_ptr<IAutomation> m_automation;
    int64_t m_connectStart = -1;  // ticks when the connect began; -1 outside it
    bool m_toldWaiting = false;
    ProgramState m_state;
    FlexGrid m_grid{kGridRows, kGridCols};
    EditControls m_lists;
    DatabaseDescription m_description;
    JobLog m_log{*this};
    std::array<int16_t, kGridCols> m_headerWidths{};
};

// Appends "<name>version</name>" and a carriage return and line feed to the versions file at
// path (created when missing, never rewritten). A failure (no folder, no right) writes nothing
// and reports nothing.
void AppendVersionEntry(std::string_view name, std::string_view version, const std::string& path);

}  // namespace qx::jobrix
