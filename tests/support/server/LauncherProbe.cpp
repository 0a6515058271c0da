// A test program for the launcher's tests (LauncherTest.cpp), never run by CTest itself: one
// case of each ending CTest tells apart.
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/support/server/ForkServer.h"

namespace {

// A static initialiser that changes the environment, as some test programs' do: each case
// sees the change as a fresh process would.
[[maybe_unused]] const bool kStaticSet = [] { return setenv("QX_PROBE_STATIC", "set", 1) == 0; }();

// Made once by the server before it serves, as the window tests' application is: an event
// loop's wake-up descriptor, and how often the hook ran.
int g_hookRuns = 0;
int g_wakeUp = -1;
[[maybe_unused]] const bool kHooked = qx::test::AddServerHook([] {
    ++g_hookRuns;
    g_wakeUp = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
});

// What the case inherited from the server: the wake-ups left on its descriptor before it
// leaves one of its own there for whoever shares it.
TEST(Probe, Inherits)
{
    std::uint64_t before = 0;
    std::string wakeUps = "(none)";
    if (g_wakeUp >= 0) {
        if (read(g_wakeUp, &before, sizeof before) != sizeof before)
            before = 0;
        wakeUps = std::to_string(before);
        const std::uint64_t one = 1;
        if (write(g_wakeUp, &one, sizeof one) != sizeof one)
            wakeUps = "unwritable";
    }
    const char* bound = std::getenv("LD_BIND_NOW");
    std::cout << "probe pid=" << getpid() << " parent=" << getppid() << " hooks=" << g_hookRuns
              << " wakeups=" << wakeUps << " bindnow=" << (bound ? bound : "(none)") << std::endl;
}

// What the case was handed, for the test to compare with what it gave.
TEST(Probe, Passes)
{
    const char* value = std::getenv("QX_PROBE");
    std::string input;
    std::getline(std::cin, input);
    char folder[4096] = {};
    std::cout << "probe pid=" << getpid() << " parent=" << getppid() << " QX_PROBE=" << (value ? value : "(none)")
              << " static=" << (std::getenv("QX_PROBE_STATIC") ? std::getenv("QX_PROBE_STATIC") : "(none)")
              << " folder=" << (getcwd(folder, sizeof folder) ? folder : "?") << " input=" << input
              << " umask=" << std::oct <<
        [] {
            mode_t m = umask(0);
            umask(m);
            return m;
        }() << std::dec
              << std::endl;
}

// Work left for the process's end: a file written through a C stream and not closed, and a
// static object's destructor.
struct Farewell {
    ~Farewell() { std::fputs("probe destructor ran\n", stdout); }
};

TEST(Probe, LeavesWorkForTheEnd)
{
    static Farewell farewell;
    FILE* file = std::fopen(std::getenv("QX_PROBE_FILE"), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("written, not closed", file);
}

TEST(Probe, Fails)
{
    ADD_FAILURE() << "the probe failed on purpose";
}

TEST(Probe, Crashes)
{
    std::raise(SIGSEGV);
}

TEST(Probe, Hangs)
{
    std::ofstream(std::getenv("QX_PROBE_PID_FILE")) << getpid() << std::endl;
    for (;;)
        pause();
}

}  // namespace
