#pragma once
#include "ctrlsim/SimSettings.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CPerDatabase;
class CSysFontPool;
class CWinVarList;

namespace qx::sim {

// The laser model the database of a fresh root names under "Laser"/"NAME".
inline constexpr const char* kSimLaserModel = "Simulator";

class FieldReader;
class SimRecorder;

// A reply to a command: a text, bulk data (sent in numbered blocks), or nothing.
struct SimReply {
    std::string text;
    bool bulk = false;
    bool none = false;
};

// A message the controller sends on its own: to one client (client > 0) or to all (0),
// except one (except > 0).
struct SimEvent {
    int client = 0;
    int except = 0;
    std::string text;
};

// One entry of the controller's message log.
struct SimLogEntry {
    std::string text;
    std::string flags;
};

// The controller itself: its database and variable list, state, counters, message log, clock
// and marking schedule, and what it does with each command. Transports hand it texts and take
// its replies and events. Not thread-safe: the owner serialises every call.
class SimController {
public:
    explicit SimController(SimSettings settings);
    ~SimController();
    SimController(const SimController&) = delete;
    SimController& operator=(const SimController&) = delete;

    // Reads the database of the root, or fills an empty root first with what a delivered
    // controller holds (SimDelivery.h). False (error set) when the root cannot be made or
    // its database is unreadable.
    bool Load(std::string& error);
    // Writes the database atomically; the old file stays on failure.
    bool Save(std::string& error);
    const std::string& Root() const { return m_root; }
    std::string DatabasePath() const;

    // A command from a client; the reply goes back to that client.
    SimReply Execute(std::string_view command, int client);
    // A message a client sent on its event socket (no reply).
    void HandleMessage(std::string_view message, int client);
    // Bulk data a client transferred ("Class:record category:name:" ...).
    bool Import(std::string_view data, int client, std::string& error);
    // A client finished its handshake: it hears the counters, which a host learns only
    // from the controller's counter messages.
    void ClientNamed(int client);
    // Messages waiting to go out.
    std::vector<SimEvent> TakeEvents();
    void Post(std::string text, int client = 0, int except = 0);

    // --- schedule -----------------------------------------------------------------------
    // The simulator's clock in ms; the schedule moves when it advances.
    void Advance(std::int64_t ms);
    std::int64_t Now() const { return m_now; }
    // Start, Pause, Resume, Stop as the host's messages and port 2211 trigger them.
    bool Start(std::string& error);
    // The job a START began is drawn here, after its start went out to the hosts (the serving
    // thread calls it once the turn's writes are done): drawing a large job takes seconds,
    // and a controller reports the start of a marking at once, its end after the marking.
    // True when a job was drawn.
    bool DrawStartedJob();
    void Pause();
    void Resume();
    void Stop();
    bool IsBusy() const;
    // One of the states the controller reports (docs/ctrlsim.md); SetState takes any text.
    static bool IsKnownState(std::string_view state);
    // Words of a direct job arrived on port 2230 (first word) and its end (0x520000).
    void DirectJobStarted();
    void DirectJobEnded();
    // The steps of the marking of each job the controller marked on its own since the last
    // call (SimJobMarking.h), one list per marking, each ending with "endjob"; a job that
    // could not be drawn gives one step "error <why>".
    std::vector<std::vector<std::string>> TakeMarkings();

    // --- state for tests and the console ---------------------------------------------------
    void SetState(std::string state);
    const std::string& State() const { return m_state; }
    const std::string& ActualJob() const { return m_actJob; }
    std::int64_t PrintCounter() const { return m_print; }
    std::int64_t LotCounter() const { return m_lot; }
    std::int64_t LotSize() const { return m_lotSize; }
    void AddLogEntry(std::string text, std::string flags);
    // Logs a refusal ("0 E<code> <text>") as the controller's error message, dated by its
    // clock, and reports it to every client ("M:").
    void LogError(std::string_view error);
    const std::vector<SimLogEntry>& Log() const { return m_log; }
    CPerDatabase& Database() { return *m_pDatabase; }
    CWinVarList& VarList() { return *m_pVarList; }
    // Makes the variable list follow the database after tests changed it.
    void DatabaseChanged();
    SimSettings& Settings() { return m_settings; }
    std::int64_t ChangeId() const;
    std::string InitRecord() const;

private:
    using Handler = SimReply (SimController::*)(FieldReader&, int client);
    struct Command {
        std::string_view keyword;
        Handler handler;
    };
    static const std::vector<Command>& Commands();

    // database commands (SimDbCommands.cpp)
    SimReply AlivePeriod(FieldReader& f, int client);
    SimReply Entries(FieldReader& f, int client);
    SimReply Needed(FieldReader& f, int client);
    SimReply UsingObjects(FieldReader& f, int client);
    SimReply ChangesId(FieldReader& f, int client);
    SimReply Changes(FieldReader& f, int client);
    SimReply GetModificationTime(FieldReader& f, int client);
    SimReply SetModificationTime(FieldReader& f, int client);
    SimReply Erase(FieldReader& f, int client);
    SimReply SaveCommand(FieldReader& f, int client);
    SimReply Export(FieldReader& f, int client);
    SimReply MorphMatrix(FieldReader& f, int client);
    SimReply VarRestore(FieldReader& f, int client);
    // variables (SimVarCommands.cpp)
    SimReply VarPut(FieldReader& f, int client);
    SimReply VarGet(FieldReader& f, int client);
    SimReply VarList(FieldReader& f, int client);
    SimReply VarListPut(FieldReader& f, int client);
    SimReply VarGlobalPut(FieldReader& f, int client);
    SimReply VarDefault(FieldReader& f, int client);
    // laser and job (SimLaserCommands.cpp)
    SimReply Init(FieldReader& f, int client);
    SimReply GetState(FieldReader& f, int client);
    SimReply GetLaserMask(FieldReader& f, int client);
    SimReply SetLaserMask(FieldReader& f, int client);
    SimReply SetCounter(FieldReader& f, int client);
    SimReply StartCommand(FieldReader& f, int client);
    SimReply PauseCommand(FieldReader& f, int client);
    SimReply ResumeCommand(FieldReader& f, int client);
    SimReply SelectJob(FieldReader& f, int client);
    SimReply GetActJob(FieldReader& f, int client);
    SimReply ActualJobCommand(FieldReader& f, int client);
    SimReply MessageList(FieldReader& f, int client);
    SimReply MessageErase(FieldReader& f, int client);
    SimReply Confirm(FieldReader& f, int client);
    SimReply SetPosition(FieldReader& f, int client);
    SimReply GetPosition(FieldReader& f, int client);
    SimReply Version(FieldReader& f, int client);
    SimReply Accept(FieldReader& f, int client);
    SimReply EthernetStart(FieldReader& f, int client);
    // clock, files, counters of the hardware (SimSystemCommands.cpp)
    SimReply GetCustomTime(FieldReader& f, int client);
    SimReply SetCustomTime(FieldReader& f, int client);
    SimReply GetDstCustomTime(FieldReader& f, int client);
    SimReply SetTimeZone(FieldReader& f, int client);
    SimReply OperatingTime(FieldReader& f, int client);
    SimReply OperatingTimeReset(FieldReader& f, int client);
    SimReply PumpSerial(FieldReader& f, int client);
    SimReply Dir(FieldReader& f, int client);
    SimReply ReadFile(FieldReader& f, int client);

    // A path of the controller inside the root, or none ("..", outside, a link out).
    std::optional<std::string> RootPath(std::string_view controllerPath) const;
    std::string CounterText() const;
    // The counters after a change: kept in the root (a controller keeps them through a power
    // cycle) and told to every client.
    void CountersChanged();
    // The kept counters, read at load; a missing or damaged file leaves them at 0.
    void ReadCounters();
    std::string CountersPath() const;
    void PostState();
    void FinishJob();
    // The clock the host set, as calendar time.
    std::tm CustomTime() const;
    // Fills an empty root with what a delivered controller holds.
    bool Seed(std::string& error);

    SimSettings m_settings;
    std::string_view m_keyword;  // of the command being executed
    std::string m_root;
    // The fonts its own jobs are drawn with; they outlive the jobs that use them.
    std::unique_ptr<CSysFontPool> m_pFonts;
    std::unique_ptr<CPerDatabase> m_pDatabase;
    std::unique_ptr<CWinVarList> m_pVarList;
    std::vector<SimEvent> m_events;

    std::string m_state;
    std::string m_stateBeforeStart;
    std::string m_laserMask;
    std::string m_actJob;
    std::int64_t m_globalPrint = 0, m_print = 0, m_product = 0, m_lot = 0, m_lotSize = 0;
    // One marking counted: each counter steps by one and stays at its largest value there
    // (a kept or set value can be that large; stepping past it is undefined).
    void CountMarking(bool lot);
    std::vector<SimLogEntry> m_log;

    std::int64_t m_now = 0;
    std::int64_t m_jobStart = -1;   // schedule: when the running job started; -1 none
    std::int64_t m_jobElapsed = 0;  // marking time spent before a pause
    bool m_paused = false;
    bool m_directRunning = false;  // a START of "DirectTemplate": marked by the data on 2230
    bool m_directDataEnded = false;  // its data has ended
    std::vector<std::vector<std::string>> m_markings;
    std::string m_jobToDraw;  // started, not drawn yet

    // The clock the host sets: seconds since the epoch at m_clockSetAt.
    std::int64_t m_customTime = 0;
    std::int64_t m_clockSetAt = 0;
    bool m_customTimeSet = false;
    std::string m_timeZone = "0";
    std::int64_t m_operatingTenths = 12345;
    std::int64_t m_pumpSeconds = 3600;

    long m_posX = 0, m_posY = 0;
    double m_posR = 0.0, m_posSx = 1.0, m_posSy = 1.0;
};

}  // namespace qx::sim
