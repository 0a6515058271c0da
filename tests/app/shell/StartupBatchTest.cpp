// The start-up batch file: label, comments, directives, failures with and without a
// report, the end on error, the time limit and over-long lines.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "app/shell/StartupBatch.h"
#include "tests/support/TestSupport.h"

using namespace qx::test;
using namespace qx::shell;
using namespace std::chrono_literals;

namespace {

struct BatchRun {
    int result = -1;
    std::vector<std::string> messages;
    std::string output;  // what the commands appended to out.txt
};

// Far above any command here, so that a loaded machine's slow shell start is not taken for
// a command over the limit; the case about the limit names its own.
BatchRun RunBatch(TempDir& dir, const std::string& content, std::chrono::milliseconds limit = 60s)
{
    const std::string path = dir.file("startup.bat");
    WriteAll(path, content);
    chmod(path.c_str(), 0600);
    BatchRun run;
    StartupBatchOptions options;
    options.limit = limit;
    options.showMessage = [&](const std::string& text) { run.messages.push_back(text); };
    run.result = RunStartupBatch(path, options);
    run.output = ReadAll(dir.file("out.txt"));
    return run;
}

}  // namespace

TEST(StartupBatch, LinesAfterTheLabel)
{
    struct Case {
        std::string name;
        std::string content;
        int result;
        std::string output;
        std::size_t messages;
    };
    const Case cases[] = {
        {"label, one command", ":SkipElevation\necho a >> out.txt\n", 0, "a\n", 0},
        {"CR LF", ":SkipElevation\r\necho a >> out.txt\r\n", 0, "a\n", 0},
        {"no label", "echo a >> out.txt\n", 0, "", 0},
        {"before the label", "echo a >> out.txt\n:skipelevation\necho b >> out.txt\n", 0, "b\n", 0},
        {"comments", ":SkipElevation\nrem x\nREMOVE\n\necho c >> out.txt\n", 0, "c\n", 0},
        {"mixed-case directive runs", ":skipelevation\nrem x\nREMOVE\n\nCommand_Silent_Execute\necho z >> out.txt\n", 3, "",
         1},
        {"break on error", ":SkipElevation\nexit 3\necho b >> out.txt\n", 3, "", 1},
        {"silent", ":SkipElevation\nCOMMAND_SILENT_EXECUTE\nexit 3\necho b >> out.txt\n", 3, "", 0},
        {"silent off again",
         ":SkipElevation\nCOMMAND_NOBREAK_ON_ERROR\nCOMMAND_SILENT_EXECUTE\nexit 1\nCOMMAND_NOSILENT_EXECUTE\nexit 2\n", 0, "",
         1},
        {"one character runs", ":SkipElevation\n:\n", 0, "", 0},
        {"working folder", ":SkipElevation\ntest -e startup.bat && echo here >> out.txt\n", 0, "here\n", 0},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const BatchRun run = RunBatch(dir, c.content);
        EXPECT_EQ(run.result, c.result) << c.name;
        EXPECT_EQ(run.output, c.output) << c.name;
        EXPECT_EQ(run.messages.size(), c.messages) << c.name;
    }
}

TEST(StartupBatch, NoBreakReportsTheLineAndGoesOn)
{
    TempDir dir;
    const BatchRun run = RunBatch(dir, ":SkipElevation\nCOMMAND_NOBREAK_ON_ERROR\n\nexit 3\necho d >> out.txt\n");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.output, "d\n");
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0], "Fehler <3>: Batch Datei <" + dir.file("startup.bat") +
                                   "> Zeile <4>.konnte nicht ausgeführt werden!");
}

TEST(StartupBatch, CommandOverTheLimitIsLeftRunning)
{
    TempDir dir;
    const auto start = std::chrono::steady_clock::now();
    // The command left running lets go of the test's output at once: CTest waits for every
    // holder of its output pipe to end.
    const BatchRun run = RunBatch(
        dir, ":SkipElevation\nCOMMAND_NOBREAK_ON_ERROR\nexec >/dev/null 2>&1; sleep 5\necho e >> out.txt\n", 300ms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.output, "e\n");
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_NE(run.messages[0].find("<-1>"), std::string::npos);
}

TEST(StartupBatch, OverLongLineIsNotRun)
{
    TempDir dir;
    const std::string longLine = "echo " + std::string(295, 'x') + " >> out.txt";
    ASSERT_EQ(longLine.size(), 311u);
    const BatchRun run = RunBatch(dir, ":SkipElevation\nCOMMAND_NOBREAK_ON_ERROR\n" + longLine + "\necho f >> out.txt\n");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.output, "f\n");
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_NE(run.messages[0].find("Zeile <3>"), std::string::npos);
}

TEST(StartupBatch, MissingFile)
{
    TempDir dir;
    std::vector<std::string> messages;
    StartupBatchOptions options;
    options.showMessage = [&](const std::string& text) { messages.push_back(text); };
    EXPECT_EQ(RunStartupBatch(dir.file("startup.bat"), options), 1);
    EXPECT_TRUE(messages.empty());
}
