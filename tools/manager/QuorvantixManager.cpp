/*
 * Starts the Quorvantix program as a detached process, or kills its registered instances one after
 * another. Run() chooses the action from args[1]; without one it asks the registry and starts the
 * program only if no instance is listed. Start() and Stop() launch, kill and wait through m_Hooks,
 * while registry and file lookups are called directly. Progress goes through Print() to m_pOut,
 * and a registry refusal goes to m_pErr.
 */
#include "tools/manager/QuorvantixManager.h"

#include "core/persist/AsciiChars.h"
#include "platform/instance/InstanceRegistry.h"
#include "platform/process/Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

int KillProcess(pid_t pid)
{
    // Through a pidfd where there is one, so the signal reaches the process we looked at.
    int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        int rc = static_cast<int>(syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0));
        // Saved before close(), which may overwrite errno.
        int e = errno;
        close(fd);
        return rc == 0 ? 0 : e;
    }
    // Only a kernel without pidfd_open falls through to plain kill(). Other errors, such as ESRCH
    // for a process that is gone, are the result.
    if (errno != ENOSYS)
        return errno;
    return kill(pid, SIGKILL) == 0 ? 0 : errno;
}

int StartProgram(const std::string& program)
{
    qx::platform::StartOptions options;
    options.detached = true;  // a session of its own: closing our terminal does not end it
    options.program = program;
    int number = 0;
    std::unique_ptr<qx::platform::Process> p =
        qx::platform::Process::Start({QuorvantixManager::kProduct}, options, nullptr, &number);
    // A failure without an error number becomes EINVAL, because 0 would tell the caller that the
    // start succeeded.
    if (!p)
        return number != 0 ? number : EINVAL;
    // Ownership moves away here, so p must not be used afterwards.
    qx::platform::Process::LeaveRunning(std::move(p));
    return 0;
}

}  // namespace

QuorvantixManager::Hooks QuorvantixManager::SystemHooks()
{
    Hooks h;
    h.kill = KillProcess;
    h.sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    h.start = StartProgram;
    h.programFolder = qx::platform::GetExecutableDirectory();
    return h;
}

QuorvantixManager::QuorvantixManager(Hooks hooks, std::FILE* out, std::FILE* err)
    : m_Hooks(std::move(hooks)), m_pOut(out), m_pErr(err)
{
}

void QuorvantixManager::Print(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), m_pOut);
    // Flushed each time because Stop() prints half a line and then waits before finishing it.
    std::fflush(m_pOut);
}

// Pads the digits, not the sign, to six places: 42 gives "000042", -42 gives "-000042", and
// 1234567 stays as it is.
std::string QuorvantixManager::FormatPid(long long pid)
{
    std::string digits = std::to_string(pid < 0 ? -pid : pid);
    if (digits.size() < 6)
        digits.insert(0, 6 - digits.size(), '0');
    return (pid < 0 ? "-" : "") + digits;
}

std::string QuorvantixManager::FindProgram() const
{
    // stat() follows symbolic links, so a link to a regular file counts. Permission to execute is
    // not tested here.
    auto exists = [](const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    // A relative or empty program folder is passed over, which keeps the result independent of the
    // current folder.
    if (!m_Hooks.programFolder.empty() && m_Hooks.programFolder[0] == '/') {
        const std::string beside = m_Hooks.programFolder + "/" + kProduct;
        if (exists(beside))
            return beside;
    }
    const char* env = std::getenv("PATH");
    std::string_view rest = env ? env : "";
    // Each pass cuts one entry off the front. "/usr/bin::/bin" yields "/usr/bin", an empty entry
    // that is skipped, and "/bin"; the last entry has no colon and leaves rest empty.
    while (!rest.empty()) {
        size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (dir.empty() || dir[0] != '/')  // never the current folder
            continue;
        const std::string candidate = std::string(dir) + "/" + kProduct;
        if (exists(candidate))
            return candidate;
    }
    return {};
}

int QuorvantixManager::Start()
{
    Print("Starting Quorvantix...\n");
    const std::string program = FindProgram();
    // When no file is found the start hook is not called, and ENOENT is reported like any other
    // start error.
    const int error = program.empty() ? ENOENT : m_Hooks.start(program);
    if (error == 0) {
        Print("Started successfully\n");
        return 0;
    }
    Print("Not started. Error <" + std::to_string(error) + "> : " + std::strerror(error) + "\n");
    return 1;
}

int QuorvantixManager::Stop()
{
    Print("Stopping Quorvantix instances...\n");
    // Kill attempts per pid, kept across the rounds so that an instance that stays listed cannot
    // hold the loop forever.
    std::map<pid_t, int> tries;
    int result = 0;
    bool gaveUp = false;
    // Each round reads the registry afresh and kills at most one instance, so entries that have
    // vanished since the last round are not signalled again.
    for (;;) {
        bool ok = true;
        std::string error;
        std::vector<qx::platform::InstanceEntry> instances = qx::platform::FindInstances(&ok, &error);
        if (!ok) {
            std::fprintf(m_pErr, "QuorvantixManager: instance registry refused: %s\n", error.c_str());
            return 1;
        }
        // The oldest instance not yet given up on; never pid 1 or ourselves.
        const qx::platform::InstanceEntry* next = nullptr;
        // The map's operator[] creates a missing entry as 0, so a pid seen for the first time has
        // all kTriesPerInstance attempts left.
        for (const auto& e : instances)
            if (e.pid > 1 && e.pid != getpid() && tries[e.pid] < kTriesPerInstance) {
                next = &e;
                break;
            }
        if (!next) {
            // Nothing is left to try, so an entry above pid 1 that is not this process has used up
            // its attempts.
            for (const auto& e : instances)
                gaveUp |= e.pid > 1 && e.pid != getpid();
            break;
        }
        ++tries[next->pid];
        Print("Found instance: (PROC_ID:" + FormatPid(next->pid) + ") - closing");
        const int rc = m_Hooks.kill(next->pid);
        // Gives the process time to end before the next registry reading. With three tries, a
        // stubborn instance takes about 1.5 seconds.
        m_Hooks.sleep(std::chrono::milliseconds(500));
        if (rc == 0) {
            Print(" <OK>\n");
        } else {
            Print(" <ERROR: " + std::to_string(rc) + ">\n");
            // Kept to the end: a later successful kill does not reset the exit code.
            result = 1;
        }
    }
    if (gaveUp)  // an instance outlived its tries
        return 1;
    Print("Stopped succesfully...\n");
    return result;
}

int QuorvantixManager::Usage(const std::string& self, int code)
{
    // Strips the folder and the last extension: "/opt/tool.bin" gives "tool". A name whose only
    // dot comes first, such as ".tool", is kept whole.
    std::string name = self.substr(self.rfind('/') == std::string::npos ? 0 : self.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    Print("USAGE:\n");
    Print("\t " + name + " [start] [stop] [help]\n");
    Print("\n");
    Print("OPTIONS:\n");
    Print("\t (without parameters) - if at least one instance of Quorvantix already started, do nothing or start "
          "Quorvantix otherwise\n");
    Print("\n");
    Print("\t stop  - terminate all Quorvantix instances.\n");
    Print("\n");
    Print("\t start - start new instance of Quorvantix located in the same directory.\n");
    Print("\n");
    Print("\t help  - this help.\n");
    return code;
}

int QuorvantixManager::Run(const std::vector<std::string>& args)
{
    const std::string self = args.empty() ? std::string("QuorvantixManager") : args[0];
    if (args.size() < 2) {
        bool ok = true;
        std::string error;
        std::vector<qx::platform::InstanceEntry> instances = qx::platform::FindInstances(&ok, &error);
        if (!ok) {
            std::fprintf(m_pErr, "QuorvantixManager: instance registry refused: %s\n", error.c_str());
            return 1;
        }
        if (!instances.empty()) {
            Print("Quorvantix already started. (PROC_ID:" + FormatPid(instances.front().pid) + ")\n");
            return 0;
        }
        return Start();
    }
    // Lower-cased first, so "STOP" works like "stop".
    const std::string word = qx::LowerAscii(args[1]);
    if (word == "start")
        return Start();
    if (word == "stop")
        return Stop();
    // An unknown word prints the same help as "help" but exits with 1.
    return Usage(self, word == "help" || word == "--help" ? 0 : 1);
}
