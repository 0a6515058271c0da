// A test program for the launcher's tests (LauncherTest.cpp), never run by CTest itself: one
// case of each ending CTest tells apart.
#include <gtest/gtest.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// A static initialiser that changes the environment, as some test programs' do: each case
// sees the change as a fresh process would.
[[maybe_unused]] const bool kStaticSet = [] { return setenv("QX_PROBE_STATIC", "set", 1) == 0; }();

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
