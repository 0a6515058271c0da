#include "tests/e2e/E2eStack.h"

#include "platform/controller/SimController.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace qx::test {

namespace fs = std::filesystem;

int FreeLoopbackPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        socklen_t length = sizeof address;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ::close(s);
    return port;
}

unsigned long ListenerInode(int port)
{
    // Read from the kernel's socket table rather than by connecting: a probe would be a
    // session of the one-client server.
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
        unsigned long inode = 0;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (state == "0A" && local.size() > 5 && local.compare(local.size() - 5, 5, wanted) == 0)
            return inode;
    }
    return 0;
}

bool PortAnswers(int port)
{
    return ListenerInode(port) != 0;
}

std::string BinFolder()
{
    return (fs::path(platform::GetExecutableDirectory()) / QX_E2E_BIN_FROM_TESTS).lexically_normal().string();
}

E2eStack::E2eStack(Options options) : m_options(std::move(options))
{
    const std::string home = Home();
    for (const char* folder : {"config", "data", "state", "cache", "work"})
        fs::create_directories(home + "/" + folder);
    fs::create_directory(home + "/run");
    fs::permissions(home + "/run", fs::perms::owner_all, fs::perm_options::replace);
    m_env.Set("HOME", home);
    m_env.Set("XDG_CONFIG_HOME", home + "/config");
    m_env.Set("XDG_DATA_HOME", home + "/data");
    m_env.Set("XDG_STATE_HOME", home + "/state");
    m_env.Set("XDG_CACHE_HOME", home + "/cache");
    m_env.Set("XDG_RUNTIME_DIR", home + "/run");
    m_env.Set("QX_UNATTENDED", "1");
    m_env.Set("LC_ALL", "de_DE.UTF-8");
    if (m_options.platform.empty())
        m_env.Set("QT_QPA_PLATFORM", std::nullopt);
    else
        m_env.Set("QT_QPA_PLATFORM", m_options.platform);
}

E2eStack::~E2eStack()
{
    StopMain();
    if (m_sim)
        m_sim->Stop();
}

bool E2eStack::Prepare(std::string& error)
{
    sim::SimSettings settings;
    settings.root = Home() + "/controller";
    settings.address = "auto";
    settings.state = "Laser ready";
    settings.ethernetStart = true;
    settings.markingTime = 500;
    // Another simulator may take the same free address between the look and the bind.
    for (int attempt = 0;; ++attempt) {
        m_sim = std::make_unique<sim::CtrlSim>(settings);
        if (m_sim->Start(error))
            break;
        if (attempt == 4)
            return false;
        std::this_thread::sleep_for(100ms);
    }
    // The fresh root holds what a delivered controller holds (docs/ctrlsim.md): nothing is
    // added here, so the stack sees what a user's first start sees.
    m_simAddress = m_sim->Address();
    m_remotePort = FreeLoopbackPort();
    if (m_remotePort == 0) {
        error = "no free port on 127.0.0.1";
        return false;
    }
    fs::create_directories(ConfigFolder() + "/Quorvantix 10.9");
    WriteAll(ConnectionFile(), "1\nLoopBack:Ethernet:" + m_simAddress + ":2233:\n");
    WriteAll(ConfigFolder() + "/Quorvantix.sec", "QXSEC 2\n0\n1\n2\nOFF\n");
    WriteAll(ProfilePath(), "[Connection]\nConnectionFile=" + ConnectionFile() +
                                "\nLastLaser=LoopBack\n[LastSelection]\nConnectionRight=LoopBack\n"
                                "[RemoteControl]\nBindAddress=127.0.0.1\nBasePort=" +
                                PortText() + "\n");
    return true;
}

bool E2eStack::StartMain(std::string& error)
{
    if (MainRunning())
        return true;
    platform::StartOptions options;
    options.workingDirectory = Work();
    options.stderrFile = StderrPath() + ".part";
    options.stdoutFile = Home() + "/main.stdout";
    // Earlier runs' output is kept: the stderr file grows by each run's lines.
    // QX_E2E_MAIN_PREFIX (words split at spaces) runs the main program under a tool, e.g. a
    // debugger, when a scenario is run by hand.
    std::vector<std::string> argv;
    if (const char* prefix = std::getenv("QX_E2E_MAIN_PREFIX")) {
        std::istringstream words(prefix);
        for (std::string word; words >> word;)
            argv.push_back(word);
    }
    argv.push_back(BinFolder() + "/Quorvantix");
    m_main = platform::Process::Start(argv, options, &error);
    if (!m_main)
        return false;
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!PortAnswers(m_remotePort)) {
        int code = 0;
        if (m_main->Wait(100ms, &code) == platform::Process::WaitResult::Exited) {
            error = "Quorvantix ended at start-up with " + std::to_string(code) + ":\n" + ReadAll(options.stderrFile);
            m_main.reset();
            return false;
        }
        if (std::chrono::steady_clock::now() >= until) {
            error = "Quorvantix did not listen on 127.0.0.1:" + PortText() + " within 30 s:\n" +
                    ReadAll(options.stderrFile);
            StopMain();
            return false;
        }
    }
    return true;
}

bool E2eStack::StopMain()
{
    if (!m_main)
        return true;
    bool ended = true;
    if (m_main->IsRunning()) {
        ::kill(m_main->GetPid(), SIGTERM);
        if (m_main->Wait(5s) != platform::Process::WaitResult::Exited) {
            ended = false;
            m_main->Kill();
        }
    }
    m_main.reset();
    // Each run's stderr joins the stack's whole stderr. In a sanitizer build the main program
    // reports what it found there (leaks only as it ends), never in the test's own output.
    const std::string run = ReadAll(StderrPath() + ".part");
    for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"}) {
        if (const std::size_t at = run.find(report); at != std::string::npos)
            ADD_FAILURE() << "the main program's sanitizer report:\n" << run.substr(at, 4000);
    }
    std::ofstream(StderrPath(), std::ios::app) << run;
    fs::remove(StderrPath() + ".part");
    return ended;
}

bool E2eStack::WaitListening(std::chrono::milliseconds timeout) const
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!PortAnswers(m_remotePort)) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

bool E2eStack::WaitNewListener(unsigned long old, std::chrono::milliseconds timeout) const
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const unsigned long inode = ListenerInode(m_remotePort);
        if (inode != 0 && inode != old)
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(20ms);
    }
}

std::size_t E2eStack::StderrMark() const
{
    return ReadAll(StderrPath()).size() + ReadAll(StderrPath() + ".part").size();
}

std::vector<std::string> E2eStack::UnexpectedUnattended(std::size_t mark, const std::vector<std::string>& expected) const
{
    const std::string all = ReadAll(StderrPath()) + ReadAll(StderrPath() + ".part");
    std::istringstream lines(mark < all.size() ? all.substr(mark) : std::string());
    std::vector<std::string> unexpected;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("unattended:") == std::string::npos)
            continue;
        bool known = false;
        for (const std::string& text : expected)
            known = known || line.find(text) != std::string::npos;
        if (!known)
            unexpected.push_back(line);
    }
    return unexpected;
}

std::string E2eStack::ArtefactFolder(const std::string& name)
{
    const fs::path folder = fs::path(platform::GetExecutableDirectory()) / "e2e-artefacts" / name;
    fs::create_directories(folder);
    return folder.string();
}

std::string E2eStack::KeepArtefacts(const std::string& name) const
{
    const std::string folder = ArtefactFolder(name);
    WriteAll(folder + "/Quorvantix.stderr", ReadAll(StderrPath()) + ReadAll(StderrPath() + ".part"));
    WriteAll(folder + "/Quorvantix.stdout", ReadAll(Home() + "/main.stdout"));
    if (m_sim) {
        std::ostringstream record;
        const auto records = m_sim->Recorder().Snapshot();
        for (const sim::SimRecord& r : records) {
            record << std::chrono::duration_cast<std::chrono::milliseconds>(r.time - records.front().time).count()
                   << ' ';
            static const char* const kDir[] = {"in", "out", "note", "error"};
            record << r.channel << ' ' << r.client << ' ' << kDir[static_cast<int>(r.dir)] << ' ';
            for (const char c : r.bytes.substr(0, 400))
                record << (c >= ' ' && c < 127 ? c : '.');
            record << '\n';
        }
        WriteAll(folder + "/ctrlsim.record", record.str());
    }
    std::error_code ignored;
    if (fs::is_directory(ClientLogFolder()))
        fs::copy(ClientLogFolder(), folder + "/qxc_log", fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 ignored);
    return folder;
}

}  // namespace qx::test
