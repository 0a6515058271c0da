#include "app/program/StopSignal.h"

#include <csignal>
#include <cstdlib>
#include <semaphore.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/sys/IniProfile.h"
#include "uikit/WaitCursor.h"

namespace qx::program {

namespace {

int g_signalPipe[2] = {-1, -1};
sem_t g_stopped;
std::chrono::milliseconds g_budget = kStopBudget;

void OnTerminate(int)
{
    // Long work stops at its next step; the exit sequence follows from the event loop.
    qx::ui::LongWork::RequestStop();
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_signalPipe[1], &byte, 1);
    sem_post(&g_stopped);
}

// The budget counts from the signal, not from the start of the exit sequence: a signal that
// comes while a command is still served is taken only after it.
void WatchStop()
{
    while (sem_wait(&g_stopped) != 0) {
    }
    std::this_thread::sleep_for(g_budget);
    // Still here: the exit sequence has not ended the process.
    static const char kLongWork[] = "Quorvantix: stopped in the middle of long work\n";
    static const char kExit[] = "Quorvantix: stopped in the middle of its exit sequence\n";
    const bool busy = qx::ui::LongWork::Busy();
    const char* said = busy ? kLongWork : kExit;
    const std::size_t length = busy ? sizeof kLongWork - 1 : sizeof kExit - 1;
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, said, length);
    // A settings file being written keeps its old text; its temporary file goes.
    qx::platform::IniProfile::RemoveUnfinishedWrites();
    std::_Exit(128 + SIGTERM);
}

}  // namespace

bool InstallStopSignal(std::chrono::milliseconds budget)
{
    if (g_signalPipe[0] >= 0)
        return true;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return false;
    if (sem_init(&g_stopped, 0, 0) != 0)
        return false;
    g_budget = budget;
    std::thread(WatchStop).detach();
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    return true;
}

int StopSignalDescriptor()
{
    return g_signalPipe[0];
}

void TakeStopSignal()
{
    char byte = 0;
    [[maybe_unused]] const ssize_t got = read(g_signalPipe[0], &byte, 1);
}

}  // namespace qx::program
