/*
 * Runs the import converter against shell scripts in place of the two real programs, so that the
 * choice of program, its arguments and the handling of its output can be checked without either
 * installed. A stub logs its arguments and then makes, or fails to make, the output named by the
 * last one. The tests read the log back as a list and look at the return value, at the files left
 * behind and at the path, which goes in as the input and is replaced by the output's path only on
 * success.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

#include "core/persist/ImportConverter.h"
#include "core/persist/MessageSink.h"
#include "core/persist/PathHelpers.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

namespace {

// What a stub converter does with its last argument, the output path.
enum class Output { Write, Empty, Ai3, Nothing, Hang };

// Data root, converter setup and message sink are set through free functions and outlast a test,
// so SetUp points them into a temporary folder and TearDown has to reset them.
class ImportConverterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qx::SetDataRoot(m_dir.file("data"));
        fs::create_directories(m_dir.path() / "bin");
        fs::create_directories(m_dir.path() / "in");
        MakeStubs(Output::Write);
        // The sink captures this fixture, so it must be removed before the fixture is destroyed.
        qx::SetMessageSink([this](std::string_view text, unsigned) {
            m_messages.emplace_back(text);
            return qx::kMsgIdOk;
        });
    }
    void TearDown() override
    {
        qx::SetConverterSetup({});
        qx::SetMessageSink(nullptr);
        qx::SetDataRoot("");
    }

    // Two stubs, each logging its arguments NUL-separated into its own log file.
    void MakeStubs(Output mode, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        // With a log for each program, a test can tell from the log that was written which of the
        // two ran.
        const std::string bin = m_dir.file("bin");
        WriteStub(bin + "/pstoedit", bin + "/pstoedit.log", mode);
        WriteStub(bin + "/Eposculp", bin + "/pre.log", mode);
        qx::SetConverterSetup({bin + "/pstoedit", bin + "/Eposculp", timeout});
    }

    void WriteStub(const std::string& path, const std::string& log, Output mode)
    {
        // The shell's printf repeats its format for each argument, and an argument cannot contain
        // a NUL, so blanks and quotes survive in the log. The for loop without a list walks the
        // arguments and leaves the last one in out.
        std::string body = "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + log + "'\n"
                           "for a; do out=$a; done\n";
        switch (mode) {
        case Output::Write: body += "printf 'converted' > \"$out\"\n"; break;
        case Output::Empty: body += ": > \"$out\"\n"; break;
        // The expansion cuts the name at ".ai" and adds ".ai3", so "__out.ai" becomes "__out.ai3"
        // in the same folder.
        case Output::Ai3: body += "printf 'traced' > \"${out%%.ai*}.ai3\"\n"; break;
        case Output::Nothing: break;
        case Output::Hang:
            // The process id is written before the sleep so that a test can look for the process
            // afterwards. The output would appear only if the script outlived the sleep.
            body += "echo $$ > '" + m_dir.file("bin/pid") + "'\nsleep 30\nprintf x > \"$out\"\n";
            break;
        }
        qx::test::WriteAll(path, body);
        chmod(path.c_str(), 0755);
    }

    Args Log(const std::string& name) const
    {
        std::string bytes = qx::test::ReadAll(m_dir.file("bin/" + name));
        Args args;
        size_t start = 0, nul;
        // Each argument ends with a NUL, so "-f", NUL, "plot-ai", NUL gives two entries, and an
        // empty argument is kept as an empty entry.
        while ((nul = bytes.find('\0', start)) != std::string::npos) {
            args.push_back(bytes.substr(start, nul - start));
            start = nul + 1;
        }
        return args;
    }

    // The content is arbitrary because the stubs never read it; the extension is what matters.
    std::string Input(const std::string& name)
    {
        std::string path = m_dir.file("in/" + name);
        qx::test::WriteAll(path, "input");
        return path;
    }

    std::string Temp() const { return m_dir.file("data") + "/temp"; }
    std::string CommandFile() const { return m_dir.file("data") + "/pstoedit/aiimport.cmd"; }

    qx::test::TempDir m_dir;
    std::vector<std::string> m_messages;
};

TEST_F(ImportConverterTest, ConverterAndOptionsByExtension)
{
    struct Row {
        const char* input;
        int threshold;        // written to threshold.ini when not 0
        const char* command;  // aiimport.cmd text, or none
        const char* log;
        Args options;
    };
    // The extension picks the program whatever its case, and a threshold changes the options for
    // .ai but not for .dxf. A command text replaces the built-in options, and its sizes are cut to
    // whole numbers: a first size of 0 becomes 16 and a second of 0 takes the first. So "0.5 3.7"
    // gives 16 and 3, "2.9 0.5" gives 2 and 2, and "0 0" gives 16 and 16.
    const Row rows[] = {
        {"x.eps", 0, nullptr, "pstoedit.log", {"-f", "plot-ai"}},
        {"x.ps", 0, nullptr, "pstoedit.log", {"-f", "plot-ai"}},
        {"x.EPS", 0, nullptr, "pstoedit.log", {"-f", "plot-ai"}},
        {"x.pdf", 0, nullptr, "pstoedit.log", {"-scale", "576", "-f", "plot-svg"}},
        {"x.dxf", 0, nullptr, "pre.log", {"-F", "PLAIN-AI"}},
        {"x.ai", 0, nullptr, "pre.log", {"-F", "PLAIN-AI"}},
        {"x.ai", 40, nullptr, "pre.log", {"-F", "PLOT-AI", "-THRESHOLD", "40"}},
        {"x.dxf", 40, nullptr, "pre.log", {"-F", "PLAIN-AI"}},
        {"x.bmp", 0, "-F PIXELTRACE -size 0.5 3.7", "pre.log", {"-F", "PIXELTRACE", "-size", "16", "3"}},
        {"x.bmp", 0, "-size 2.9 0.5\r\n", "pre.log", {"-size", "2", "2"}},
        {"x.bmp", 0, "-SIZE 0 0 -DPI 300", "pre.log", {"-SIZE", "16", "16", "-DPI", "300"}},
        {"x.eps", 0, "-f  plot-svg", "pstoedit.log", {"-f", "plot-svg"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.input) + " " + (r.command ? r.command : ""));
        std::string ini;
        ASSERT_EQ(GetThresholdIniPath(ini), 1);
        // The rows share one folder, so a threshold or log from the row before has to go first;
        // removing a file that does not exist is no error.
        fs::remove(ini);
        if (r.threshold) {
            ASSERT_TRUE(WriteThreshold(r.threshold));
        }
        fs::remove(m_dir.file("bin/pstoedit.log"));
        fs::remove(m_dir.file("bin/pre.log"));
        std::string path = Input(r.input);
        // The call overwrites path, so the input's name is kept here for the expected arguments.
        const std::string in = path;
        int result = r.command ? RunImportConverterScript(path, "__out.ai", r.command)
                               : RunImportConverter(path, "__out.ai");
        EXPECT_EQ(result, 0);
        Args expected = r.options;
        expected.push_back(in);
        expected.push_back(Temp() + "/__out.ai");
        EXPECT_EQ(Log(r.log), expected);
        EXPECT_EQ(path, Temp() + "/__out.ai");
        EXPECT_FALSE(fs::exists(CommandFile()));
    }
}

TEST_F(ImportConverterTest, OutputsThatCountAsResult)
{
    struct Row {
        Output mode;
        int result;
        const char* path;  // file name in temp, or none for "unchanged"
        bool message;
    };
    // A file with the ending .ai3 beside the requested name counts as a result too. An empty
    // output fails with a message, a missing one fails without.
    const Row rows[] = {
        {Output::Write, 0, "__bmptmp.ai", false},
        {Output::Ai3, 0, "__bmptmp.ai3", false},
        {Output::Empty, -1, nullptr, true},
        {Output::Nothing, -1, nullptr, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.mode));
        // Files made by earlier rows stay in the temp folder, so these results also depend on each
        // run clearing old output before it starts.
        MakeStubs(r.mode);
        m_messages.clear();
        std::string path = Input("pic.dxf");
        const std::string in = path;
        // The leading backslash counts as a separator and does not become part of the file name.
        EXPECT_EQ(RunImportConverter(path, "\\__bmptmp.ai"), r.result);
        EXPECT_EQ(path, r.path ? Temp() + "/" + r.path : in);
        const Args expected = r.message ? Args{"Cannot find Ghostscript. Some files could be "
                                               "incorrect imported!"}
                                        : Args{};
        EXPECT_EQ(m_messages, expected);
    }
}

TEST_F(ImportConverterTest, OutputLeftFromAnEarlierRunIsNotTaken)
{
    std::string temp;
    ASSERT_EQ(GetTempDirectory(temp), 1);
    // Both names that a run accepts as its result are planted, so taking either of them would
    // show.
    qx::test::WriteAll(temp + "/__out.ai", "old");
    qx::test::WriteAll(temp + "/__out.ai3", "old");
    MakeStubs(Output::Nothing);
    std::string path = Input("x.dxf");
    EXPECT_EQ(RunImportConverter(path, "__out.ai"), -1);
    EXPECT_EQ(path, m_dir.file("in/x.dxf"));
}

TEST_F(ImportConverterTest, HangingConverterIsKilledAtTheTimeOut)
{
    MakeStubs(Output::Hang, std::chrono::milliseconds(1000));
    std::string path = Input("x.dxf");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunImportConverterScript(path, "__out.ai", "-F PLAIN-AI"), -1);
    // The limit lies between the time-out of 1 second and the stub's sleep of 30, so a slow
    // machine passes but waiting for the script to end does not.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(path, m_dir.file("in/x.dxf"));
    EXPECT_FALSE(fs::exists(CommandFile()));
    const std::string pidText = qx::test::ReadAll(m_dir.file("bin/pid"));
    ASSERT_FALSE(pidText.empty());
    // Signal 0 sends nothing and only asks whether the process exists. One that was killed but not
    // waited for would still be found.
    EXPECT_NE(kill(std::stoi(pidText), 0), 0);  // reaped: gone
    // Gives a script that had lost only its sleep the time to go on and write the output.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(Temp() + "/__out.ai"));
}

TEST_F(ImportConverterTest, HostileInputNameArrivesAsOneArgument)
{
    // The name holds blanks, quotes and command substitutions but still ends in .eps, so the
    // choice of program is unaffected.
    std::string path = Input("a \"b\"; rm -rf x $(id) `id`.eps");
    const std::string in = path;
    EXPECT_EQ(RunImportConverter(path, "__out.ai"), 0);
    EXPECT_EQ(Log("pstoedit.log"), (Args{"-f", "plot-ai", in, Temp() + "/__out.ai"}));
}

TEST_F(ImportConverterTest, ScriptOptionsAreNotShellText)
{
    std::string path = Input("x.bmp");
    // The options are split at blanks alone: quotes do not group words and stay in the text, so
    // the quoted name arrives as two arguments.
    EXPECT_EQ(RunImportConverterScript(path, "__out.ai", "-F \"PIXEL TRACE\"; touch pwned"), 0);
    EXPECT_EQ(Log("pre.log"), (Args{"-F", "\"PIXEL", "TRACE\";", "touch", "pwned",
                                    m_dir.file("in/x.bmp"), Temp() + "/__out.ai"}));
    // A relative name, because a touch run by a shell would by default create the file in the
    // working directory.
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(ImportConverterTest, FailuresLeaveNoCommandFileAndThePathUnchanged)
{
    struct Row {
        const char* what;
        const char* outName;
        bool missingProgram;
    };
    const Row rows[] = {
        {"output name leaving the temp folder", "../escape.ai", false},
        {"empty output name", "", false},
        {"converter missing", "__out.ai", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The missing programs stay set for later rows, so this row has to be the last.
        if (r.missingProgram)
            qx::SetConverterSetup({m_dir.file("bin/none"), m_dir.file("bin/none")});
        std::string path = Input("x.dxf");
        EXPECT_EQ(RunImportConverterScript(path, r.outName, "-F PLAIN-AI"), -1);
        EXPECT_EQ(path, m_dir.file("in/x.dxf"));
        EXPECT_FALSE(fs::exists(CommandFile()));
    }
    // The temp folder is data/temp, so "../escape.ai" would have ended up here.
    EXPECT_FALSE(fs::exists(m_dir.file("data/escape.ai")));
}

TEST_F(ImportConverterTest, CommandFileAppliesToPlainRunsWhileItExists)
{
    // SetUp does not create the command file's folder, so it has to exist before the file is
    // written.
    CreateFolderOfFile(CommandFile());
    qx::test::WriteAll(CommandFile(), "-size 4 5");
    std::string path = Input("x.bmp");
    EXPECT_EQ(RunImportConverter(path, "__out.ai"), 0);
    EXPECT_EQ(Log("pre.log"), (Args{"-size", "4", "5", m_dir.file("in/x.bmp"), Temp() + "/__out.ai"}));
    EXPECT_TRUE(fs::exists(CommandFile()));  // only the script form deletes it
}

}  // namespace
