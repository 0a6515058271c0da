#pragma once
// The serving thread of CtrlSim: sockets, the pty and what arrives on them.
#include "ctrlsim/CtrlSim.h"
#include "ctrlsim/Sim3964.h"
#include "ctrlsim/SimBulkIn.h"
#include "ctrlsim/SimMarkData.h"
#include "ctrlsim/SimText.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

namespace qx::sim {

using Clock = std::chrono::steady_clock;

enum class Kind { ListenCmd, ListenEvt, ListenStop, ListenData, ListenRecord, ListenCan, Cmd, Evt, Stop, Data, Record, Can };

struct Out {
    Clock::time_point due;
    std::string bytes;
    std::size_t sent = 0;
    bool closeAfter = false;
};

struct Conn {
    int fd = -1;
    Kind kind = Kind::Cmd;
    int client = 0;  // command and event sockets of one client share it
    int number = 0;  // running number of the connection
    std::string peer;
    std::string in;
    std::deque<Out> out;
    std::size_t queued = 0;  // bytes of out not yet sent
    bool closing = false;
    enum class Phase { Tag, Name, Frames } phase = Phase::Tag;  // event socket
    std::unique_ptr<SimBulkIn> bulkIn;
    std::string bulkOut;
    std::uint64_t outCount = 0, outNext = 0;
    bool bulkOutActive = false;
    std::string held;  // an event kept back to go out with the next one
    bool canLoggedIn = false;
    SimMarkData mark;
};

struct Client {
    int cmdFd = -1;
    int evtFd = -1;
    std::string name;
    std::string peer;
};

struct CtrlSim::Impl {
    Impl(SimSettings s, SimRecorder& r) : settings(s), rec(r), ctl(std::move(s)) {}

    // CtrlSim.cpp
    bool Open(std::string& error);
    bool BindAll(const std::string& address, std::string& error);
    void Run();
    void Wake();
    void CloseAll();
    void TickClock();
    void FlushWrites();
    void Reap();

    // SimConnections.cpp
    void Accept(Conn& listener);
    void Read(Conn& conn);
    void ProcessCommands(Conn& conn);
    bool ProcessBulkIn(Conn& conn);
    bool ProcessBulkOut(Conn& conn);
    void ProcessEvents(Conn& conn);
    void ProcessCan(Conn& conn);
    void HandleCan(Conn& conn, std::string_view payload);
    void ProcessData(Conn& conn);
    void Command(Conn& conn, std::string_view text);
    void StartBulkOut(Conn& conn, std::string data);
    void DistributeEvents();
    void Queue(Conn& conn, std::string bytes, std::chrono::milliseconds delay, bool split, bool closeAfter = false);
    void RecordIn(const Conn& conn, std::string_view bytes);
    void Fail(Conn& conn, const std::string& error);
    // Cuts the next whole frame off the connection's input into text and records it; false
    // when none is whole yet, or when it was bad and the connection failed.
    bool TakeFrame(Conn& conn, LengthRule rule, std::string& text);
    void Close(Conn& conn);
    std::string Channel(const Conn& conn) const;
    int RecordClient(const Conn& conn) const;

    // SimSerial.cpp
    bool OpenSerial(std::string& error);
    void ReadSerial();
    void SerialMessage(std::string message);
    bool SerialScripted(std::string_view message, SimReply& reply);

    SimSettings settings;
    SimRecorder& rec;
    SimController ctl;
    std::mutex mutex;
    std::thread thread;
    std::atomic<bool> running{false};
    int wake[2] = {-1, -1};
    std::map<int, std::unique_ptr<Conn>> conns;
    std::map<int, Client> clients;
    int nextClient = 1;
    int nextNumber = 1;
    std::string address;
    Clock::time_point lastTick;

    std::vector<std::pair<std::string, ScriptedReply>> scripted;
    std::chrono::milliseconds replyDelay{0}, eventDelay{0}, splitGap{0};
    std::size_t splitAt = 0;
    bool coalesce = false;
    int bulkRefusals = 0;
    int blockRefusals = 0;
    int wrongBlocks = 0;
    std::optional<std::string> readyAnswer;

    int ptyMaster = -1, ptySlave = -1;
    std::string ptyPath;
    std::unique_ptr<Sim3964> link;
    std::unique_ptr<SimBulkIn> serialBulk;
    std::string serialOut;  // bulk data to the host on the serial line
    std::uint64_t serialOutCount = 0, serialOutNext = 0;
    bool serialOutActive = false;

    std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t>, std::string> sdo;
};

}  // namespace qx::sim
