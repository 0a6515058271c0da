/*
 * Gives the registry and manager tests a private registry folder, a fake main program to run in
 * it, and a way to run the manager and collect its results. SetUp redirects the registry through
 * the environment, so it must run before a process is started that should share the folder.
 * Registration happens in another process, so the tests poll for it with WaitFor instead of
 * assuming it.
 */
#pragma once
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/instance/InstanceRegistry.h"
#include "platform/process/Process.h"
#include "tests/support/TestSupport.h"

namespace qx::test {

// A private registry folder for the test, error texts in English.
struct RegistryFixture : public ::testing::Test {
    TempDir dir;
    ScopedEnv env;
    void SetUp() override
    {
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
        env.Set("XDG_RUNTIME_DIR", dir.file("run"));
        std::filesystem::create_directory(dir.file("run"));
        // The mode create_directory gives depends on the umask, so it is set explicitly.
        std::filesystem::permissions(dir.file("run"), std::filesystem::perms::owner_all);
        env.Set("LC_ALL", "C");
        // Both are unset, not emptied, because the fake only asks whether they exist. A
        // QX_FAKE_EXIT left over from the caller would end each fake before StartFake could see
        // it.
        env.Set("QX_FAKE_REPORT", std::nullopt);
        env.Set("QX_FAKE_EXIT", std::nullopt);
    }
    std::string Folder() const { return dir.file("run/quorvantix"); }

    // Starts a fake main program and waits (bounded) until it is registered.
    std::unique_ptr<qx::platform::Process> StartFake()
    {
        auto p = qx::platform::Process::Start({qx::test::BuiltProgram(QX_FAKE_PROGRAM)});
        EXPECT_TRUE(p);
        if (p)
            WaitFor([&] { return Registered(p->GetPid()); });
        return p;
    }
    static bool Registered(pid_t pid)
    {
        // Each lookup also clears stale entries, so polling with this changes the folder.
        for (const auto& e : qx::platform::FindInstances())
            if (e.pid == pid)
                return true;
        return false;
    }
    template <typename F>
    static bool WaitFor(F condition)
    {
        // 500 tries with 10 ms between them make about five seconds, plus the time the condition
        // itself takes.
        for (int i = 0; i < 500; ++i) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

// Runs a manager program with the arguments; its output and status.
struct ManagerResult {
    std::string out, err;
    // Stays -1 when the program does not start or does not exit within 30 seconds; real exit
    // statuses are not negative.
    int code = -1;
};
inline ManagerResult RunManager(const std::string& program, const std::vector<std::string>& args, const TempDir& dir,
                                const std::string& cwd = {})
{
    qx::platform::StartOptions options;
    options.stdoutFile = dir.file("manager.out");
    options.stderrFile = dir.file("manager.err");
    options.workingDirectory = cwd;
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    ManagerResult r;
    auto p = qx::platform::Process::Start(argv, options, nullptr);
    if (!p)
        return r;
    if (p->Wait(std::chrono::seconds(30), &r.code) != qx::platform::Process::WaitResult::Exited)
        r.code = -1;
    // Read after the wait, when the program has finished writing. The text is copied into the
    // result because the next run uses the same two file names.
    r.out = ReadAll(options.stdoutFile);
    r.err = ReadAll(options.stderrFile);
    return r;
}

}  // namespace qx::test
