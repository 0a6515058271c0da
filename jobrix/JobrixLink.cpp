// The connection to the main program: set-up, laser status poll, resynchronisation.
#include <cstdlib>

#include "jobrix/Jobrix.h"
#include "jobrix/internal/Text.h"

namespace qx::jobrix {

namespace {

constexpr std::string_view kDefaultPort = "10888";
// A connect takes well under this unless the main program is busy with another client.
constexpr int64_t kWaitingNoticeMs = 1000;

}  // namespace

std::string Jobrix::RemotePort() {
    // Tests and a second main program on another port name it here.
    const char* port = std::getenv("QX_REMOTE_PORT");
    if (!port) return std::string(kDefaultPort);
    const std::string_view text(port);
    int value = 0;
    for (const char c : text) {
        // Testing the value before the next digit keeps it at 655359 or less, so a long digit
        // string cannot overflow. "70000" gets through the loop and is turned down by the range
        // test after it.
        if (c < '0' || c > '9' || value > 65535) return std::string(kDefaultPort);
        value = value * 10 + (c - '0');
    }
    if (text.empty() || value < 1 || value > 65535) return std::string(kDefaultPort);
    // Returns the text as it was given, so leading zeros stay.
    return std::string(text);
}

std::string_view Jobrix::LaserStatusName(int32_t code) {
    static constexpr std::string_view kNames[] = {
        "Key Switch Open", "Starting up",    "Prepare for Marking",    "Wait for Trigger", "Wait for Trigger Delay",
        "Marking",         "Stand-by",       "Bleeding",               "Interlock open",   "Protected Service Mode",
        "Service Mode",    "Fatal Error",    "Error",                  "Service Mode Start-up", "Unknown"};
    if (code == kLaserReady) return "Ready";
    // The codes count downwards from -13000, so -13006 gives index 6, "Stand-by". The range
    // matches the 15 names.
    if (code <= -13000 && code >= -13014) return kNames[-13000 - code];
    return "???";
}

// Uses the automation object without a test, so a caller must have made sure that there is one.
void Jobrix::PutTimeouts(int32_t seconds) {
    m_automation->put_m_iConnectTimeout(seconds);
    m_automation->put_m_iLaserConnectTimeout(seconds);
    m_automation->put_m_iCommandTimeout(seconds);
}

void Jobrix::CheckOnlineItem(bool online) { m_state.menus.Check("OnlineItem", online); }

// The description from the automation object; a text that does not parse counts as no
// description (result 0), and the previous description stays.
bool Jobrix::ReadDescription(int32_t& result) {
    std::string text;
    result = m_automation->XML__GetRoot(text);
    if (result != 1) return false;
    if (m_description.Load(text)) return true;
    // ReloadDescription and Resync look only at the result, so the 1 from XML__GetRoot must not
    // survive a failed parse.
    result = 0;
    return false;
}

int32_t Jobrix::ReloadDescription() {
    if (!m_automation) return 0;
    int32_t result = 0;
    ReadDescription(result);
    return result;
}

bool Jobrix::ConnectAutomation() {
    m_automation = m_automationFactory();
    m_host.SetUpEditorWindow();
    m_state.SetCaption("Jobrix V" + std::string(kJobrixVersion));
    int32_t result = 0;
    if (m_automation) {
        PutTimeouts(300);
        // A start of 0 or more lets AutomationWaits give its notice; the -1 after Connect keeps
        // waits in later calls silent.
        m_connectStart = m_host.TickCount();
        m_toldWaiting = false;
        result = m_automation->Connect("TCP", "127.0.0.1", RemotePort());
        m_connectStart = -1;
        if (m_toldWaiting) {
            m_state.panels.SetText(4, "");
            m_host.Note(result == 1 ? "Jobrix: Quorvantix answered" : "Jobrix: Quorvantix did not answer");
        }
    }
    // Without an automation object the result is still 0, so that case ends here too.
    if (result != 1) {
        m_host.ShowMessage({"Can't establish connection to Quorvantix Return code = " + Decimal(result),
                            std::string(kProgramName), MessageIcon::None, MessageButtons::Ok, false});
        m_host.EndProgram(1);
        return false;
    }
    // Selector and name are kept as the reference that LaserStatusText compares each poll with.
    m_state.dbSelector = m_automation->get_m_iOnOfflineDB();
    CheckOnlineItem(m_state.dbSelector == 0);
    m_state.dbName = m_automation->get_m_strDBName();
    if (!ReadDescription(result)) {
        m_host.ShowMessage({std::string(kNoDescription), std::string(kProgramName), MessageIcon::None,
                            MessageButtons::Ok, false});
        m_state.busy = false;
        return false;
    }
    FillFixedLists();
    FillTemplateList();
    FillParameterList();
    FillConfigurationList();
    NewJob();
    // Has to follow NewJob, which sets Runs to 1.
    m_state.settings.Runs = 2;
    m_state.runningRow = -1;
    m_state.jobActive = false;
    m_state.jobRunning = false;
    m_state.closingRequested = false;
    m_state.pollBusy = false;
    return true;
}

void Jobrix::AutomationWaits() {
    // With a start at tick 5000 nothing happens at 5999, and the notice comes at 6000.
    if (m_connectStart < 0 || m_toldWaiting || m_host.TickCount() - m_connectStart < kWaitingNoticeMs) return;
    // Set before the calls below, so the notice appears once per connect; ConnectAutomation also
    // reads it to know whether panel 4 needs clearing.
    m_toldWaiting = true;
    m_state.panels.SetText(4, "Waiting for Quorvantix");
    m_host.Note("Jobrix: waiting for Quorvantix");
    // The window comes up at the end of the start, after the connect: a user who started the
    // program would otherwise see nothing while it waits.
    m_host.ShowMainWindow();
}

int32_t Jobrix::LaserStatusText() {
    if (!m_automation) return kLaserUnknown;
    // Marks the two automation calls below, during which pending window events can run, so that a
    // Resync started elsewhere can tell that a poll is under way.
    m_state.pollBusy = true;
    const int32_t code = m_automation->GetLaserStatus();
    m_state.panels.SetText(4, "Laser Status: " + std::string(LaserStatusName(code)));
    std::string actual;
    m_automation->GetActualDatabase(actual);
    // Must be cleared before the Resync below, whose wait loop would otherwise never end.
    m_state.pollBusy = false;
    const int16_t selector = m_automation->get_m_iOnOfflineDB();
    CheckOnlineItem(selector == 0);
    const std::string name = m_automation->get_m_strDBName();
    if (name != m_state.dbName || selector != m_state.dbSelector) {
        if (m_state.jobActive) {
            // The job is asked to stop before the message and the resync, because both the
            // database and the lists it was checked against are changing.
            m_host.StopJob();
            m_host.ShowMessage({"Database change detected. Job is being terminated .... resync in progress",
                                std::string(kProgramName), MessageIcon::None, MessageButtons::Ok, false});
        }
        Resync();
    }
    m_host.DoEvents();
    return code;
}

bool Jobrix::Resync() {
    DisableMainMenus();
    m_state.SetLaserStatusTimer(false);
    m_host.SetWaitCursor(true);
    m_host.DoEvents();
    // Lets events run between the short sleeps, so the window stays responsive during the wait.
    while (m_state.pollBusy) {
        m_host.Sleep(10);
        m_host.DoEvents();
    }
    // Panel 4 shows the progress of the resync for a while and gets this text back at the end, on
    // success and on failure.
    const std::string panel = m_state.panels.Text(4);
    // Stays 0 without an automation object, which then counts as a failed resync.
    int32_t result = 0;
    if (m_automation) {
        PutTimeouts(30);
        m_state.panels.SetText(4, "Resync Quorvantix");
        ReadDescription(result);
        // Taken over even when the description could not be read, so the next poll does not see
        // the same change again.
        m_state.dbSelector = m_automation->get_m_iOnOfflineDB();
        m_state.dbName = m_automation->get_m_strDBName();
        // The 30 applied only to this exchange; from here on the job's own timeout counts.
        PutTimeouts(m_state.settings.CommandTimeout);
    }
    if (result == 1) {
        m_state.panels.SetText(4, m_state.dbSelector == 1 ? "Database: PC" : "Database: Laser");
        FillFixedLists();
        FillTemplateList();
        FillParameterList();
        FillConfigurationList();
        // Follows the fills, because cells are checked against the new lists: a template that the
        // new database lacks turns red here.
        CheckJob();
        CheckOnlineItem(m_state.dbSelector != 1);
        EnableMainMenus();
        m_host.SetWaitCursor(false);
    } else {
        m_host.SetWaitCursor(false);
        m_host.ShowMessage({"Error: Resync returned " + Decimal(result), std::string(kProgramName),
                            MessageIcon::None, MessageButtons::Ok, false});
        EnableMainMenus();
    }
    m_state.panels.SetText(4, panel);
    return result == 1;
}

}  // namespace qx::jobrix
