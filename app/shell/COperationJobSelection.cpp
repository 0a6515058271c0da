// The job panel's job selection: the job box, the actual job kept in step between the
// database client, the laser status cache and the controller, the job-lists dialog and
// the job-control program.
#include <QComboBox>

#include <algorithm>
#include <filesystem>

#include "app/shell/CLaserStatus.h"
#include "app/shell/COperationJobDialog.h"
#include "app/shell/COperationJoblistDlg.h"
#include "app/shell/IMainWindow.h"
#include "app/shell/JobVariableEditor.h"
#include "app/shell/ShellMessages.h"
#include "app/shell/ShellPanels.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/ControlRecords.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/orders/CDirectOrder.h"
#include "core/orders/COrderMap.h"
#include "core/orders/CSequentialOrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/PathHelpers.h"
#include "core/persist/TextHelpers.h"
#include "platform/process/Process.h"
#include "uikit/MessageHub.h"
#include "uikit/WaitCursor.h"

namespace {

// Keeps the chosen job the same in the job box, the database client, the laser status cache and
// the controller. A choice by the user runs from the box outwards through OnJobSelected, while a
// change reported for the online side comes in through OnJobChanged, which moves the boxes under a
// guard so that it is not taken for a choice. Filling the box, the job-lists dialog and starting
// the job-control program belong here too. The launcher below is one static object, built at first
// use and shared by every panel.
COperationJobDialog::JobControlLauncher& JpLauncher()
{
    static COperationJobDialog::JobControlLauncher launcher = COperationJobDialog::DefaultJobControlLauncher();
    return launcher;
}

int JpLowerAscii(unsigned char c)
{
    // Bytes outside A to Z pass unchanged, so the result does not depend on the locale and the
    // bytes of UTF-8 letters stay whole.
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// ASCII case-insensitive three-way comparison of two names.
int JpCompareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The cast keeps bytes above 127 positive, so they sort after the ASCII letters on every
        // platform.
        const int ca = JpLowerAscii(static_cast<unsigned char>(a[i]));
        const int cb = JpLowerAscii(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // With an equal common part the shorter name comes first: "Job" against "job2" gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Guards the panel's own changes of the job box against its selection handler.
class JpSelectingGuard {
public:
    // A counter instead of a flag lets guards nest: the count returns to zero only when the
    // outermost one ends.
    explicit JpSelectingGuard(int& counter) : m_counter(counter) { ++m_counter; }
    ~JpSelectingGuard() { --m_counter; }
    // A copy would lower the counter a second time without having raised it.
    JpSelectingGuard(const JpSelectingGuard&) = delete;
    JpSelectingGuard& operator=(const JpSelectingGuard&) = delete;

private:
    int& m_counter;
};

}  // namespace

// Each function left empty falls back to its default, so passing an empty launcher restores the
// default behaviour.
void COperationJobDialog::SetJobControlLauncher(JobControlLauncher launcher)
{
    JobControlLauncher& used = JpLauncher();
    const JobControlLauncher defaults = DefaultJobControlLauncher();
    used.folder = launcher.folder ? std::move(launcher.folder) : defaults.folder;
    used.isRunning = launcher.isRunning ? std::move(launcher.isRunning) : defaults.isRunning;
    used.start = launcher.start ? std::move(launcher.start) : defaults.start;
}

COperationJobDialog::JobControlLauncher COperationJobDialog::DefaultJobControlLauncher()
{
    JobControlLauncher launcher;
    // If the program directory cannot be found the folder stays empty, which JobControlPath turns
    // into an empty path.
    launcher.folder = [] {
        std::string folder;
        GetProgramDirectory(folder);
        return folder;
    };
    launcher.isRunning = [](std::string_view name) -> std::optional<bool> {
        // Without a readable process list nothing can be said about a running instance.
        std::error_code error;
        // Opened just to see whether the process list can be read; the search itself is left to
        // IsProgramRunning.
        const std::filesystem::directory_iterator processes("/proc", error);
        if (error)
            return std::nullopt;
        return qx::platform::IsProgramRunning(name);
    };
    launcher.start = [](const std::vector<std::string>& argv) { return qx::platform::StartDetached(argv); };
    return launcher;
}

std::string COperationJobDialog::JobControlPath()
{
    const std::string folder = JpLauncher().folder();
    if (folder.empty())
        return {};
    std::error_code error;
    // A relative folder is resolved against the current working directory. An empty result means
    // that no path could be formed, and callers must test for it.
    const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(folder) / kJobControlProgram, error);
    return error ? std::string() : absolute.string();
}

bool COperationJobDialog::JobControlExists()
{
    const std::string path = JobControlPath();
    std::error_code error;
    // The error code form makes a missing or unreadable file count as false instead of throwing.
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

bool COperationJobDialog::CompareJobNames(const JobEntry& a, const JobEntry& b)
{
    // Strictly greater, so names differing only in case count as equal, as the sort requires of
    // its comparison.
    return JpCompareNoCase(a.name, b.name) > 0;
}

void COperationJobDialog::FillJobList(CUnicodeComboboxEx* box)
{
    if (!box)
        return;
    // Clearing and filling change the current row, and the guard covers both. The former selection
    // is lost, so callers that need it must select again.
    JpSelectingGuard guard(m_nSelecting);
    box->clear();
    CDatabaseClient* client = &m_Services.database;
    CPerDatabase* database = client ? client->GetDatabase() : nullptr;
    if (!database || !m_pDatabaseControl)
        return;
    std::vector<JobEntry> entries;
    try {
        qx::shell::CActiveList list(qx::dbclient::ListDriver::kProgId);
        if (!list.IsValid())
            return;
        m_pDatabaseControl->GetEntries("Job", list);
        // Read from last to first because the sorted entries are added in reverse below. Names
        // equal but for case thus regain their list order: "a", "A" is read as "A", "a", kept so
        // by the stable sort, and added as "a", "A".
        for (bool more = list.StepLast(); more; more = list.Prev()) {
            std::string name;
            if (!list.GetPropertyW("name", name) || name == kDirectTemplate)
                continue;
            // A job without an order entry, or with a direct order, is not offered for selection.
            const PPersistent* order = database->GetEntry("Order", name.c_str());
            if (!order || dynamic_cast<const CDirectOrder*>(order))
                continue;
            const bool combined = dynamic_cast<const COrderMap*>(order) || dynamic_cast<const CSequentialOrder*>(order);
            entries.push_back({std::move(name), combined ? kImageList : kImageSingle});
        }
    } catch (const qx::DispatchException&) {
        // What was read so far is listed.
    }
    // Sorted descending and inserted at the top: the box ends in ascending order. Added
    // from the end in one pass, which gives the same box without moving every row.
    std::stable_sort(entries.begin(), entries.end(), CompareJobNames);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        qx::appui::ComboBoxExItemUtf8 item;
        item.mask = qx::appui::CBEIF_TEXT | qx::appui::CBEIF_IMAGE | qx::appui::CBEIF_SELECTEDIMAGE;
        // An index of -1 adds the row at the end.
        item.iItem = -1;
        item.text = it->name;
        item.iImage = item.iSelectedImage = it->image;
        box->InsertItemUtf8(item);
    }
}

void COperationJobDialog::EnableJobSelection()
{
    EnableItem(IDC_JOB, true);
    FillJobList(m_JobCombo);
    for (int id : {IDC_JOB_LISTS, IDC_ROTATION, IDC_X, IDC_Y})
        EnableItem(id, true);
    // Must come last: the lines above enable the controls regardless of the user, and the rights
    // then take back what is not allowed.
    ApplyAccessRights();
}

void COperationJobDialog::RefreshJobSelection()
{
    EnableJobSelection();
    CDatabaseClient* client = &m_Services.database;
    std::string name;
    // Online the controller decides which job is actual, offline the database client does. An
    // empty answer leaves the shown job as it was.
    if (IsOnline())
        GetLaserProperty("ActualJob", name);
    else if (client)
        name = client->GetActualJobName();
    if (!name.empty())
        m_strShownJob = name;

    JpSelectingGuard guard(m_nSelecting);
    // The hidden box holds nothing, so its selection fails and the variables are reloaded.
    if (m_HiddenJobCombo->findText(QString::fromStdString(name), Qt::MatchFixedString) < 0)
        m_pVariables->m_bReloadVariables = true;
    const int found = m_JobCombo->FindStringUtf8(-1, name);
    if (found >= 0) {
        m_JobCombo->setCurrentIndex(found);
        return;
    }
    // The actual job is not in the box, so its first row is selected, or none if the box is empty.
    // The shown name follows that row, but neither the client nor the controller is told here.
    m_JobCombo->setCurrentIndex(m_JobCombo->count() > 0 ? 0 : -1);
    m_pVariables->m_bReloadVariables = true;
    std::string first;
    if (m_JobCombo->currentIndex() >= 0 && m_JobCombo->GetItemTextUtf8(0, first) && !first.empty())
        m_strShownJob = first;
}

void COperationJobDialog::RefreshJobView()
{
    if (!SelectSide())
        return;
    // Tested only after a side was selected, so without one the mark stays set and the box is
    // refreshed on a later call. The job itself is shown again each time.
    if (m_DirtyFlags.Test(0x01)) {
        m_DirtyFlags.Clear(0x01);
        RefreshJobSelection();
    }
    ShowJob(m_strShownJob);
}

void COperationJobDialog::OnJobSelected()
{
    qx::ui::WaitCursor wait;
    m_VariableCombo->clear();
    std::string name;
    if (const int index = m_JobCombo->currentIndex(); index >= 0)
        m_JobCombo->GetItemTextUtf8(index, name);
    m_strShownJob = name;

    CDatabaseClient* client = &m_Services.database;
    if (client && client->GetActualJobName() != name) {
        // The editor's components belong to the previous job, so they are removed before the
        // client switches to the new one. Choosing the job that is already actual leaves the
        // editor alone.
        if (qx::shell::IMainWindow* main = qx::shell::IMainWindow::Current())
            if (qx::shell::IEditorPanel* editor = main->GetLayoutPanel())
                editor->RemoveAllComponents(false);
        client->SetActualJobName(name);
    }
    if (IsOnline()) {
        if (CLaserStatus* status = &m_Services.laserStatus)
            status->SetActualJob(name);
        SetLaserProperty("ActualJob", name);
    }
    m_Services.dirtyFlags.MarkAll(0x08);
    // Set before ShowJob, which consumes it when it rebuilds the variable box. Set later, it would
    // leave the old job's variables in place.
    m_pVariables->m_bReloadVariables = true;
    if (m_pMarkControl) {
        try {
            // Given before the job is drawn, so that a limit raised by SetZoom for the previous
            // job does not carry over.
            m_pMarkControl->SetPropertyW("MaxZoom", "FitFirst");
        } catch (const qx::DispatchException&) {
        }
    }
    ShowJob(name);
    ReshowVariables(false);
    ApplyVariable(false);
    if (m_pMarkControl) {
        try {
            m_pMarkControl->Fit();
        } catch (const qx::DispatchException&) {
        }
    }
    RefreshZoom();
    UpdateData(false);
}

void COperationJobDialog::OnJobChanged(const std::string& job)
{
    if (IsOnline()) {
        {
            // Without the guard, moving the boxes would look like a choice by the user and send
            // the job back to the controller that reported it. Its scope ends before the job is
            // drawn.
            JpSelectingGuard guard(m_nSelecting);
            m_HiddenJobCombo->setCurrentIndex(m_HiddenJobCombo->findText(QString::fromStdString(job)));
            m_JobCombo->SelectStringUtf8(-1, job);
        }
        m_strShownJob = job;
        ShowJob(job);
        if (qx::shell::IMainWindow* main = qx::shell::IMainWindow::Current())
            m_Services.messages.Send(main->GetTargetId(), qx::shell::WM_QX_UPDATE_LASER_PREVIEW, 1, 0);
    }
    if (CLaserStatus* status = &m_Services.laserStatus)
        status->SetActualJob(m_strShownJob);
}

void COperationJobDialog::SetActualJob(const std::string& job)
{
    // Writes to the controller only. The box and the shown name follow when the change comes back
    // through OnJobChanged.
    SetLaserProperty("ActualJob", job);
}

bool COperationJobDialog::GetLaserProperty(std::string_view name, std::string& value)
{
    try {
        // An exception counts as a property that could not be read, so callers handle one kind of
        // failure.
        return m_LaserControl.GetPropertyW(name, value);
    } catch (const qx::DispatchException&) {
        return false;
    }
}

void COperationJobDialog::SetLaserProperty(std::string_view name, const std::string& value)
{
    // The controller reports the change with its own event; a refusal is not reported.
    try {
        m_LaserControl.SetPropertyW(name, value);
    } catch (const qx::DispatchException&) {
    }
}

void COperationJobDialog::OnJobLists()
{
    RunJobListsDialog(kModeLists);
}

void COperationJobDialog::OnJobSequences()
{
    RunJobListsDialog(kModeSequences);
}

void COperationJobDialog::OnJobBatches()
{
    RunJobListsDialog(kModeBatches);
}

void COperationJobDialog::RunJobListsDialog(int mode)
{
    std::u16string selected;
    // The name is kept instead of the row number, because refilling clears the box and the dialog
    // may have changed the order or number of jobs.
    if (const int index = m_JobCombo->currentIndex(); index >= 0)
        m_JobCombo->GetItemTextW(index, selected);
    // The dialog works on a copy of the jobs: after a cancel the box stays as it was.
    if (!COperationJoblistDlg::Run(this, m_Services, mode, m_LaserControl))
        return;
    FillJobList(m_JobCombo);
    // Taken again for the selection, since the guard inside FillJobList has ended by now.
    JpSelectingGuard guard(m_nSelecting);
    m_JobCombo->SelectStringW(-1, selected);
}

void COperationJobDialog::OnSequenceControl()
{
    const std::string path = JobControlPath();
    if (path.empty())
        return;
    // One instance at most: a running one is left as it is, and so is the start when it
    // cannot be told whether one runs.
    const std::optional<bool> running = JpLauncher().isRunning(kJobControlProgram);
    if (!running || *running)
        return;
    // By absolute path as the whole argument vector: blanks in the folder stay in it.
    JpLauncher().start({path});
}
