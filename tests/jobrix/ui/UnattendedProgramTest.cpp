// The program Jobrix as a process: unattended runs by a script, -Version, the signals.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/Process.h"
#include "tests/support/FakeRemoteServer.h"
#include "tests/support/SanitizerScale.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace std::chrono_literals;
using qx::platform::Process;
using qx::test::FakeRemoteServer;

// The main program as far as Jobrix asks it: the offline database "A.ydb" without objects,
// a ready laser, every command done.
std::string MainProgram(const std::string& frame) {
    // The first nine characters are cut off before the comparison, so a frame of 20 characters
    // leaves the 11 of ":GetDBName:". A frame of nine characters or fewer is compared whole, which
    // keeps substr within its range.
    const std::string body = frame.size() > 9 ? frame.substr(9) : frame;
    if (body == ":GetDBName:") return FakeRemoteServer::Frame(":SendDBName:offline:A.ydb:");
    // This is a prefix test, so the request may carry more fields after the name. The two requests
    // beside it must match to the last character.
    if (body.rfind(":GetObjectNames:", 0) == 0) return FakeRemoteServer::Frame(":SendObjectNames:0::");
    if (body == ":GetLaserStatus:") return FakeRemoteServer::Frame(":LaserStatus:1:");
    // Whatever was not matched above is acknowledged, the database save and the window commands
    // included, so no step of a job fails for want of an answer.
    return FakeRemoteServer::Frame(":ACK:");
}

// A job of one "Save DB" line; its log is not written.
std::string SaveDbJob(bool endless) {
    // Only ContRun depends on the argument, "1" for an endless job and "0" otherwise; Runs stays 1
    // in both.
    return std::string("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n") +
           "<TBR_Job><JobDescription><Version>1.2.12</Version><Name>TBR_Job_251213</Name>"
           "<Author>a</Author><Comments>c</Comments><Created>13/12/25 09:05:00</Created>"
           "<Modified>13/12/25 09:05:00</Modified><CommandTimeout>5</CommandTimeout><Runs>1</Runs>"
           "<ContRun>" +
           (endless ? "1" : "0") +
           "</ContRun><HaltAllErrors>0</HaltAllErrors><LogFileName>c:\\job_LOG.XML</LogFileName>"
           "<LogOverwrite>1</LogOverwrite><Log>0</Log><LogErrors>0</LogErrors><LogActivity>0</LogActivity>"
           "</JobDescription><Actions><ActionLine><Action>Save DB</Action></ActionLine></Actions></TBR_Job>\n";
}

// Gives each test a folder of its own and an environment that points the program's data, state and
// configuration into it. googletest builds a new fixture for every test, so files left by one test
// are not seen by the next.
class JobrixProcessTest : public ::testing::Test {
public:
    JobrixProcessTest() {
        // The version test reads temp/versions.xml, so the folder has to be there before the
        // program starts.
        std::filesystem::create_directory(dir.path() / "temp");
        // Launch puts no environment into its start options; these settings are meant to reach the
        // program through the environment of the test process.
        env.Set("QX_UNATTENDED", "1");
        env.Set("XDG_DATA_HOME", dir.file("data"));
        env.Set("XDG_STATE_HOME", dir.file("state"));
        env.Set("XDG_CONFIG_HOME", dir.file("config"));
        env.Set("XDG_RUNTIME_DIR", std::nullopt);
    }
    // Starts Jobrix with the words in the test's folder, the main program on `port`.
    std::unique_ptr<Process> Launch(const std::vector<std::string>& words, const std::string& port) {
        // Set anew at each launch, because the table test below uses a different port for each of
        // its rows.
        env.Set("QX_REMOTE_PORT", port);
        std::vector<std::string> argv{qx::test::BuiltProgram(QX_JOBRIX_PROGRAM)};
        argv.insert(argv.end(), words.begin(), words.end());
        qx::platform::StartOptions options;
        options.workingDirectory = dir.path().string();
        // UnattendedLines reads this file after the run. The table test launches three times with
        // the same name and expects one line each time, so a start has to replace the old content,
        // not append to it.
        options.stderrFile = dir.file("stderr.txt");
        std::string error;
        std::unique_ptr<Process> process = Process::Start(argv, options, &error);
        // A failed start is recorded here without ending the test; callers still have to check the
        // pointer for null.
        EXPECT_TRUE(process) << error;
        return process;
    }
    // Runs it to its end; the exit code, -1 when it was still running after `within` (longer in
    // a sanitizer build, whose program starts slowly).
    int Run(const std::vector<std::string>& words, const std::string& port, std::chrono::milliseconds within = 5000ms) {
        std::unique_ptr<Process> process = Launch(words, port);
        // No caller expects -1, so a failed start or a timeout also fails the comparison of the
        // exit code.
        if (!process) return -1;
        int code = -1;
        if (process->Wait(qx::test::kSanitizerScale * within, &code) != Process::WaitResult::Exited) return -1;
        return code;
    }
    // The "unattended:" lines the program wrote.
    std::vector<std::string> UnattendedLines() {
        std::vector<std::string> lines;
        const std::string text = qx::test::ReadAll(dir.file("stderr.txt"));
        std::size_t start = 0;
        while (start < text.size()) {
            // Splits at line feeds and keeps a last line that has none. In "x\nunattended: y" the
            // first search ends at 1 and "x" is dropped; the second, from 2, finds nothing, so the
            // rest of the text is taken as the line and the loop ends.
            const std::size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (line.rfind("unattended: ", 0) == 0) lines.push_back(line);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return lines;
    }
    // The answers are set before the server starts, so the first request already finds them. This
    // also starts the server, so a test calls it once and keeps the reference.
    FakeRemoteServer& Server() {
        m_server.AnswerAll(MainProgram);
        m_server.Start();
        return m_server;
    }

    qx::test::TempDir dir;
    qx::test::ScopedEnv env;

private:
    // Declared last and therefore destroyed first, while the environment settings and the folder
    // still exist.
    FakeRemoteServer m_server;
};

// The doubled backslash stands for a backslash and the letter r, so the program is expected to
// write the carriage return of its message in escaped form.
const std::string kUsage = "\\rUsage: Jobrix.exe [-Version] [-LoadXML <filename>] [-Run] [-Simulate] [-Close]";

// Three obstacles that would need a person at the screen: an unknown option, a run without a job
// and a main program that cannot be reached. Each must end the process with code 1 and leave
// exactly one line.
TEST_F(JobrixProcessTest, WhatCannotGoOnEndsWithItsOneLine) {
    struct Row {
        std::vector<std::string> words;
        bool listener;
        std::string line;
    };
    // The last row stops before the return code, whose value is left open. For that reason the
    // lines are compared as prefixes.
    const Row rows[] = {
        {{"-foo"}, true, "unattended: message box \"Jobrix\": \"Unknown command line option: -foo" + kUsage + "\" -> 1"},
        {{"-Run", "-Close"}, true, "unattended: message box \"Jobrix\": \"Empty Program .... run job aborted!\" -> 1"},
        {{}, false, "unattended: message box \"Jobrix\": \"Can't establish connection to Quorvantix Return code = "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        std::string port = "1";  // nothing listens there
        // Declared outside the condition so that the server lives until the run of its row is
        // over.
        std::unique_ptr<FakeRemoteServer> server;
        if (row.listener) {
            server = std::make_unique<FakeRemoteServer>();
            server->AnswerAll(MainProgram);
            server->Start();
            port = server->PortText();
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Run(row.words, port), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, qx::test::kSanitizerScale * 5s);
        const std::vector<std::string> lines = UnattendedLines();
        // This must stop the test on failure, as the next line reads the first element.
        ASSERT_EQ(lines.size(), 1u) << qx::test::ReadAll(dir.file("stderr.txt"));
        EXPECT_EQ(lines[0].rfind(row.line, 0), 0u) << lines[0];
    }
}

TEST_F(JobrixProcessTest, ACleanJobRunsAndEndsWithoutQuestions) {
    qx::test::WriteAll(dir.file("job.xml"), SaveDbJob(false));
    FakeRemoteServer& server = Server();
    // The relative name job.xml is found because Launch makes the test's folder the working
    // directory.
    EXPECT_EQ(Run({"-LoadXML", "job.xml", "-Run", "-Simulate", "-Close"}, server.PortText(), 10000ms), 0);
    EXPECT_TRUE(UnattendedLines().empty()) << qx::test::ReadAll(dir.file("stderr.txt"));
    const std::vector<std::string> requests = server.Requests();
    // Searches inside each request, so whatever surrounds the body in a frame does not matter.
    const auto sent = [&requests](const std::string& body) {
        for (const std::string& request : requests)
            if (request.find(body) != std::string::npos) return true;
        return false;
    };
    // "offline" is the first field of the answer that MainProgram gives to :GetDBName:.
    EXPECT_TRUE(sent(":SaveDatabase:offline:"));
    EXPECT_TRUE(sent(":MinimizeWnd:"));
    EXPECT_TRUE(sent(":MaximizeWnd:"));
}

TEST_F(JobrixProcessTest, SigtermEndsARunAtOnce) {
    // The endless job keeps the program busy, so an exit can only be put down to the signal and
    // not to the job's own end.
    qx::test::WriteAll(dir.file("job.xml"), SaveDbJob(true));
    FakeRemoteServer& server = Server();
    std::unique_ptr<Process> process = Launch({"-LoadXML", "job.xml", "-Run", "-Simulate"}, server.PortText());
    ASSERT_TRUE(process);
    // Running once it saves the database.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    bool running = false;
    // Asks for the requests again every 20 ms, for ten seconds at most. A signal sent before the
    // first save would test the start of the program and not a run.
    while (!running && std::chrono::steady_clock::now() < deadline) {
        for (const std::string& request : server.Requests())
            if (request.find(":SaveDatabase:") != std::string::npos) running = true;
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(running) << qx::test::ReadAll(dir.file("stderr.txt"));
    ::kill(process->GetPid(), SIGTERM);
    const auto signalled = std::chrono::steady_clock::now();
    int code = -1;
    ASSERT_EQ(process->Wait(2000ms, &code), Process::WaitResult::Exited);
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 2s);
    // 128 plus the signal number is the shell's convention for a process ended by a signal; with
    // SIGTERM as 15 this gives 143.
    EXPECT_EQ(code, 128 + SIGTERM);
    EXPECT_TRUE(UnattendedLines().empty());
}

// -Version takes effect even between a stray word and "-foo", the option that alone leads to a
// message box in the table test.
TEST_F(JobrixProcessTest, VersionWritesItsLinesAndConnectsNowhere) {
    // This server gets no answers, since its only use is to show that no request came in.
    FakeRemoteServer listener;
    listener.Start();
    EXPECT_EQ(Run({"x", "-Version", "-foo"}, listener.PortText()), 0);
    EXPECT_EQ(qx::test::ReadAll(dir.file("temp/versions.xml")),
              "<QuorvantixCOM>2.12.7</QuorvantixCOM>\r\n<Jobrix>1.2.12</Jobrix>\r\n");
    EXPECT_TRUE(listener.Requests().empty());
    EXPECT_TRUE(UnattendedLines().empty());
}

TEST_F(JobrixProcessTest, HelpPrintsTheUsage) {
    // Started directly because Launch redirects only stderr, while the usage is expected on
    // stdout.
    std::unique_ptr<Process> process = [&] {
        qx::platform::StartOptions options;
        options.stdoutFile = dir.file("stdout.txt");
        std::string error;
        return Process::Start({qx::test::BuiltProgram(QX_JOBRIX_PROGRAM), "--help"}, options, &error);
    }();
    ASSERT_TRUE(process);
    int code = -1;
    ASSERT_EQ(process->Wait(5000ms, &code), Process::WaitResult::Exited);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(qx::test::ReadAll(dir.file("stdout.txt")).rfind("Usage: Jobrix.exe [-Version]", 0), 0u);
}

}  // namespace
