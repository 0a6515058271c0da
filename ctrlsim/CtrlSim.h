#pragma once
#include "ctrlsim/SimController.h"
#include "ctrlsim/SimRecorder.h"
#include "ctrlsim/SimSettings.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qx::sim {

// A reply the test scripts for the next command that begins with a given text.
struct ScriptedReply {
    std::string text;    // sent framed instead of the controller's reply
    bool drop = false;   // no reply at all
    bool close = false;  // the client's connection is closed instead
    bool raw = false;    // text sent without a length field
    bool bulk = false;   // text sent as bulk data ("Block:" header, numbered blocks)
};

// The controller simulator: the controller (SimController) behind its TCP/IP ports, its
// serial line and its CAN gateway, with a recorder of everything on the wire and faults a
// test can switch on. One thread serves every connection; the calls below may come from any
// thread.
class CtrlSim {
public:
    explicit CtrlSim(SimSettings settings = {});
    ~CtrlSim();
    CtrlSim(const CtrlSim&) = delete;
    CtrlSim& operator=(const CtrlSim&) = delete;

    // Loads the root, opens the ports (and the pty) and starts serving. False, error set,
    // when the root cannot be loaded or a port cannot be bound.
    bool Start(std::string& error);
    void Stop();

    std::string Address() const;          // the listening address
    int Port() const;                     // command port; events on Port() + 1
    std::string SerialPath() const;       // the pty's terminal, empty without serial
    SimRecorder& Recorder() { return m_recorder; }

    // Runs a function on the controller while the serving thread waits; events it posts go
    // out afterwards.
    void WithController(const std::function<void(SimController&)>& change);
    // A message the controller sends on its own, to every client on the event socket.
    void Inject(const std::string& message);
    // Bytes as they are, on every client's event socket (hostile frames).
    void InjectRaw(const std::string& bytes);
    // A message for one CAN client as the gateway sends it (type 102 PDO and the like).
    void InjectPdo(int identifier, const std::string& bytes);
    // Advances the schedule's clock (with manualClock).
    void AdvanceClock(std::chrono::milliseconds by);
    void SetState(const std::string& state);

    // --- faults -------------------------------------------------------------------------
    void Script(const std::string& commandPrefix, ScriptedReply reply, int times = 1);
    void SetReplyDelay(std::chrono::milliseconds delay);
    void SetEventDelay(std::chrono::milliseconds delay);
    // Replies and events are written in two pieces: the first bytes, then the rest after gap.
    void SetSplit(std::size_t firstBytes, std::chrono::milliseconds gap);
    // Events are held until the next one and both go out in one write.
    void SetCoalesceEvents(bool on);
    // The next bulk headers from the host are refused this many times.
    void RefuseBulkHeaders(int times);
    // The next blocks from the host are answered "0" this many times.
    void RefuseBulkBlocks(int times);
    // The next "Ready:" is answered with this text (raw) instead of ":1:".
    void SetReadyAnswer(const std::string& answer);
    // The next blocks to the host carry a wrong number this many times.
    void SendWrongBlockNumbers(int times);
    void CloseAllClients();
    void SerialNakNext(int blocks);
    void SerialBadCheckNext(int blocks);
    void SerialCollideNext();
    // Clients with a command or event socket open.
    int ClientCount() const;
    // Connected clients named by their handshake.
    std::vector<std::string> ClientNames() const;
    // Closes the marking-data connections of port 2230; with refuseNew the port stops
    // listening too, so that later connects are refused.
    void CloseDataConnections(bool refuseNew = false);

    struct Impl;

private:
    SimRecorder m_recorder;
    std::unique_ptr<Impl> m_p;
};

}  // namespace qx::sim
