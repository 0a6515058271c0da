#pragma once
// Pieces of a plant running for a test, shared by the end-to-end stack (the programs as
// processes) and the workflow rig (the main program in the test's process): a temporary
// home private to the test, the controller simulator on a loopback address of its own,
// seeded as a delivered controller, and the first-run files that start.sh writes.
#include <memory>
#include <string>

#include "ctrlsim/CtrlSim.h"
#include "tests/support/TestSupport.h"

namespace qx::test {

// A port of 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();
// The inode of the socket listening on 127.0.0.1:port; 0 when none.
unsigned long ListenerInode(int port);
// True when something accepts connections on 127.0.0.1:port.
bool PortAnswers(int port);

// A temporary home: HOME, the four XDG folders, a private runtime folder and a working
// folder, all below one temporary folder, set in the environment while it lives.
class TestHome {
public:
    TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    std::string Path() const { return m_dir.path().string(); }
    std::string ConfigFolder() const { return Path() + "/config/quorvantix"; }
    std::string ConnectionFile() const { return ConfigFolder() + "/Connections.txt"; }
    std::string ProfilePath() const { return ConfigFolder() + "/Quorvantix 10.9/Quorvantix.ini"; }
    std::string ClientLogFolder() const { return Path() + "/state/quorvantix/qxc_log"; }
    std::string Work() const { return Path() + "/work"; }
    ScopedEnv& Env() { return m_env; }

private:
    TempDir m_dir;
    ScopedEnv m_env;
};

// The simulator on its own 127.0.0.N ("Laser ready", network start allowed, jobs marked in
// markingTime ms), its files below root; null with *error when it cannot start.
std::unique_ptr<sim::CtrlSim> StartSimulator(const std::string& root, std::string& error, int markingTime = 500);

// The first-run files as start.sh writes them (the connection "LoopBack" to the simulator,
// access control off, the connection pane's selection), with the remote-control server
// on 127.0.0.1:remotePort so that parallel tests do not meet.
void WriteFirstRunFiles(const TestHome& home, const std::string& simAddress, int remotePort);

// The simulator's record, one line per record: milliseconds since the first, channel,
// client, direction and the bytes (printable ones, at most 400).
std::string RecordText(sim::CtrlSim& sim);

}  // namespace qx::test
