#pragma once
// The deliverables running together as a plant runs them: the controller simulator in this
// process on a loopback address of its own, the main program build/bin/Quorvantix as a
// process of its own beside it (offscreen unless told otherwise, unattended), all in a
// temporary home whose four XDG folders are private to the stack. Every wait is bounded.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ctrlsim/CtrlSim.h"
#include "platform/process/Process.h"
#include "tests/support/TestSupport.h"
#include "tests/support/stack/TestStack.h"

namespace qx::test {

using namespace std::chrono_literals;

// The folder of the built programs (build/bin), found beside this test program.
std::string BinFolder();

class E2eStack {
public:
    struct Options {
        // The main program's Qt platform: "offscreen", or empty for the display in DISPLAY.
        std::string platform = "offscreen";
    };
    explicit E2eStack(Options options);
    E2eStack() : E2eStack(Options{}) {}
    ~E2eStack();
    E2eStack(const E2eStack&) = delete;
    E2eStack& operator=(const E2eStack&) = delete;

    // The simulator on its own 127.0.0.N ("Laser ready", network start allowed), the files and
    // profile entries the main program reads. False (and *error) when it cannot run.
    bool Prepare(std::string& error);
    // Starts build/bin/Quorvantix and waits at most 30 s until its remote port listens.
    bool StartMain(std::string& error);
    // SIGTERM, SIGKILL after 5 s; true when it ended by itself.
    bool StopMain();
    // Waits until the remote server listens.
    bool WaitListening(std::chrono::milliseconds timeout) const;
    bool MainRunning() const { return m_main && m_main->IsRunning(); }
    // The main program's own process, also under a tool started in its place (a tool that
    // runs it in its own process, as valgrind does, is that process); 0 when none runs.
    pid_t MainPid() const;

    // Lines of the main program's stderr with "unattended:" since the mark, minus those
    // holding one of the expected texts.
    std::size_t StderrMark() const;
    std::vector<std::string> UnexpectedUnattended(std::size_t mark, const std::vector<std::string>& expected = {}) const;

    // Copies the main program's stderr, the simulator's record and the client log to
    // e2e-artefacts/<name>/ beside this test program; returns that folder.
    std::string KeepArtefacts(const std::string& name) const;
    // The same folder for artefacts a test makes on purpose (screenshots).
    static std::string ArtefactFolder(const std::string& name);

    sim::CtrlSim& Sim() { return *m_sim; }
    const std::string& SimAddress() const { return m_simAddress; }
    int RemotePort() const { return m_remotePort; }
    std::string PortText() const { return std::to_string(m_remotePort); }
    std::string Home() const { return m_home.Path(); }
    std::string ConfigFolder() const { return m_home.ConfigFolder(); }
    std::string ConnectionFile() const { return m_home.ConnectionFile(); }
    std::string ProfilePath() const { return m_home.ProfilePath(); }
    std::string StderrPath() const { return Home() + "/main.stderr"; }
    std::string ClientLogFolder() const { return m_home.ClientLogFolder(); }
    std::string Work() const { return m_home.Work(); }

private:
    Options m_options;
    TestHome m_home;
    std::unique_ptr<sim::CtrlSim> m_sim;
    std::string m_simAddress;
    int m_remotePort = 0;
    std::unique_ptr<platform::Process> m_main;
};

}  // namespace qx::test
