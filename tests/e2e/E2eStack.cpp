#include "tests/e2e/E2eStack.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace qx::test {

namespace fs = std::filesystem;

std::string BinFolder()
{
    return (fs::path(platform::GetExecutableDirectory()) / QX_E2E_BIN_FROM_TESTS).lexically_normal().string();
}

namespace {

// Under a tool started in its place (QX_E2E_MAIN_PREFIX), the main program is the process of
// the started one's group that runs the main program's file; 0 when there is none.
pid_t ProgramInGroup(pid_t group)
{
    std::error_code ec;
    const fs::path program = fs::canonical(fs::path(BinFolder()) / "Quorvantix", ec);
    if (ec)
        return 0;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        pid_t pid = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (error != std::errc{} || end != name.data() + name.size() || ::getpgid(pid) != group)
            continue;
        std::error_code linkError;
        if (fs::read_symlink(entry.path() / "exe", linkError) == program)
            return pid;
    }
    return 0;
}

}  // namespace

E2eStack::E2eStack(Options options) : m_options(std::move(options))
{
    ScopedEnv& env = m_home.Env();
    env.Set("QX_UNATTENDED", "1");
    env.Set("LC_ALL", "de_DE.UTF-8");
    if (m_options.platform.empty())
        env.Set("QT_QPA_PLATFORM", std::nullopt);
    else
        env.Set("QT_QPA_PLATFORM", m_options.platform);
}

E2eStack::~E2eStack()
{
    StopMain();
    if (m_sim)
        m_sim->Stop();
}

bool E2eStack::Prepare(std::string& error)
{
    // The fresh root holds what a delivered controller holds (docs/ctrlsim.md): nothing is
    // added here, so the stack sees what a user's first start sees.
    m_sim = StartSimulator(Home() + "/controller", error);
    if (!m_sim)
        return false;
    m_simAddress = m_sim->Address();
    m_remotePort = FreeLoopbackPort();
    if (m_remotePort == 0) {
        error = "no free port on 127.0.0.1";
        return false;
    }
    WriteFirstRunFiles(m_home, m_simAddress, m_remotePort);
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
        // A tool in the program's place passes no signal on: the program itself is stopped,
        // the tool ends after it and writes what it recorded (a heap profile takes a while).
        const bool wrapped = std::getenv("QX_E2E_MAIN_PREFIX") != nullptr;
        const pid_t group = m_main->GetPid();
        const pid_t program = wrapped ? ProgramInGroup(group) : 0;
        ::kill(program > 0 ? program : group, SIGTERM);
        int code = 0;
        if (m_main->Wait(wrapped ? 300s : 5s, &code) != platform::Process::WaitResult::Exited) {
            ended = false;
            m_main->Kill();
        } else if (const pid_t left = wrapped ? ProgramInGroup(group) : 0; left > 0) {
            ended = false;  // the tool ended and left the program running
            ::kill(left, SIGKILL);
        } else if (code > 128 && code != 128 + SIGTERM && code != 128 + SIGKILL) {
            // A crash in the exit sequence loses what the program still had to write (a
            // test that killed the program itself leaves SIGKILL).
            ADD_FAILURE() << "the main program ended on signal " << code - 128 << " after SIGTERM";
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

pid_t E2eStack::MainPid() const
{
    if (!m_main)
        return 0;
    const pid_t started = m_main->GetPid();
    const pid_t program = std::getenv("QX_E2E_MAIN_PREFIX") ? ProgramInGroup(started) : 0;
    return program > 0 ? program : started;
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
    if (m_sim)
        WriteAll(folder + "/ctrlsim.record", RecordText(*m_sim));
    std::error_code ignored;
    if (fs::is_directory(ClientLogFolder()))
        fs::copy(ClientLogFolder(), folder + "/qxc_log", fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 ignored);
    return folder;
}

}  // namespace qx::test
