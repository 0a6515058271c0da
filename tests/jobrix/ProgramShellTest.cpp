// The program's life without windows: the command line, the activation, "Online", the close
// check.
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tests/jobrix/ProgramFixture.h"

namespace qx::jobrix::test {
namespace {

using qx::test::ReadAll;

// The current folder for the life of the object.
class ScopedCurrentFolder {
public:
    // The old folder is stored in the initialiser, before the body changes it. The current folder
    // belongs to the whole process, so relative paths everywhere follow this object while it
    // lives.
    explicit ScopedCurrentFolder(const std::filesystem::path& folder) : m_old(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~ScopedCurrentFolder() { std::filesystem::current_path(m_old); }
    // A copy would set the folder back a second time, possibly after someone else had changed it.
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    std::filesystem::path m_old;
};

class ProgramShellTest : public ProgramTest {
public:
    // A job file of clean lines at the path.
    void WriteCleanJob(const std::string& path, int lines) {
        // The lines take their defaults from the first template, so the caller has to connect
        // first.
        CleanLines(lines);
        j.Settings().ContRun = false;  // one cycle
        j.Settings().Runs = 1;
        // This queues the answer to the save dialog that the export opens.
        host.saveFiles.push_back(path);
        // A failed ASSERT leaves just this helper, not the test that called it; the test would go
        // on without a job file.
        ASSERT_TRUE(j.ExportJobXml());
        // The program is emptied again, so lines seen later must have come from the file. The
        // records are cleared as well, which lets Runs() count from zero.
        j.NewJob();
        host.events.clear();
        fake->calls.clear();
    }
    // One SetWindowState(0) call stands for one run. This reads the fake's record, so it cannot be
    // used once fake is null.
    int Runs() { return static_cast<int>(fake->Calls("SetWindowState(0)").size()); }
    const std::string kUsage = "Usage: Jobrix.exe [-Version] [-LoadXML <filename>] [-Run] [-Simulate] [-Close]";
};

TEST_F(ProgramShellTest, WordsAreSplitAtEverySpace) {
    // Spaces at either end vanish, but two spaces in the middle leave an empty word between them.
    // Load and Activate later treat that empty word like any other unknown option.
    EXPECT_EQ(ProgramShell::Words("  -Run  -Close "), (std::vector<std::string>{"-Run", "", "-Close"}));
    EXPECT_TRUE(ProgramShell::Words("   ").empty());
    // A tab does not separate words, so it can be part of a file name.
    EXPECT_EQ(ProgramShell::Words("-LoadXML a\tb"), (std::vector<std::string>{"-LoadXML", "a\tb"}));
}

TEST_F(ProgramShellTest, VersionWritesTheTwoLinesAndEndsBeforeAnyConnection) {
    std::filesystem::create_directory(dir.path() / "temp");
    // The expected file has a relative path, temp/versions.xml, so the test moves into its own
    // folder. The guard is local and puts the old folder back before the fixture's dir goes.
    ScopedCurrentFolder folder(dir.path());
    // The calls are gathered in a local vector because fake and its record are given up two lines
    // further down.
    std::vector<std::string> calls;
    fake->onCall = [&calls](const std::string& call) { calls.push_back(call); };
    fake = nullptr;  // the version's object goes with it
    shell.SetCommandLine("x -Version -foo");
    // Load gives false when the program is to end. "x" and "-foo" are unknown words, yet no
    // message appears: -Version is dealt with before the others are judged.
    EXPECT_FALSE(shell.Load());
    EXPECT_TRUE(host.ended);
    EXPECT_EQ(host.exitCode, 0);
    EXPECT_EQ(ReadAll("temp/versions.xml"), "<QuorvantixCOM>2.12.7</QuorvantixCOM>\r\n<Jobrix>1.2.12</Jobrix>\r\n");
    EXPECT_EQ(calls, std::vector<std::string>{"GetVersion(0)"});
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.editorWindowSetUp, 0);
}

TEST_F(ProgramShellTest, OptionsAreComparedInUpperCase) {
    // The options in lower case have to work like "-Run" and "-Simulate".
    shell.SetCommandLine("-run -simulate");
    ASSERT_TRUE(shell.Load());
    shell.Activate();
    EXPECT_TRUE(shell.RunOption());
    EXPECT_TRUE(j.State().menus.IsChecked("SimulateItem"));
    EXPECT_EQ(host.MessageTexts(), std::vector<std::string>{"Empty Program .... run job aborted!"});  // it ran
    EXPECT_FALSE(host.ended);
}

TEST_F(ProgramShellTest, AnUnknownWordEndsTheProgramBeforeAnythingHappens) {
    struct Row {
        const char* commandLine;
        std::string word;
    };
    // The second row has two spaces, so the unknown word is the empty one between them. In the
    // third, -LoadXML is the last word and has no file name, and is itself reported.
    const Row rows[] = {{"-LoadXML job.xml -Run -foo", "-foo"}, {"-Run  -Close", ""}, {"-Run -LoadXML", "-LoadXML"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.commandLine);
        // The rows share one host, so its records start afresh for each command line.
        host.messages.clear();
        host.events.clear();
        host.ended = false;
        shell.SetCommandLine(row.commandLine);
        shell.Activate();
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, "Unknown command line option: " + row.word + "\r" + kUsage);
        EXPECT_EQ(host.messages[0].title, "Jobrix");
        EXPECT_TRUE(host.ended);
        EXPECT_EQ(host.exitCode, 1);
        EXPECT_EQ(Runs(), 0);
        EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "confirm"), 0);  // nothing imported
    }
}

TEST_F(ProgramShellTest, LoadRunAndCloseTakeEffectInThatOrder) {
    Connect();
    const std::string path = dir.file("job.xml");
    WriteCleanJob(path, 2);
    // The options stand in the reverse of the order they must act in. Closing first would leave no
    // run to count, and running first would meet an empty program and put up a message.
    shell.SetCommandLine("-Close -Run -LoadXML " + path);
    shell.Activate();
    EXPECT_EQ(shell.JobFileName(), path);  // as given: another case would be another file
    EXPECT_EQ(Cell(2, kColAction), "Mark");
    EXPECT_EQ(Runs(), 1);
    EXPECT_TRUE(host.ended);
    EXPECT_EQ(host.exitCode, 0);
    EXPECT_TRUE(host.messages.empty());

    // -Close alone leaves the program open.
    host.ended = false;
    // The count of runs stays at 1 from the command line before.
    shell.SetCommandLine("-Close");
    shell.Activate();
    EXPECT_FALSE(host.ended);
    EXPECT_EQ(Runs(), 1);
}

TEST_F(ProgramShellTest, AnActivationDuringARunStartsNoSecondRun) {
    Connect();
    const std::string path = dir.file("job.xml");
    WriteCleanJob(path, 1);
    shell.SetCommandLine("-LoadXML " + path + " -Run");
    int marks = 0;
    fake->onCall = [&](const std::string& call) {
        // Activate is called from inside the run, while its first mark is in progress. The test on
        // the count keeps the hook from calling it again at later marks.
        if (call == "DirectMark()" && ++marks == 1) shell.Activate();  // the focus back from Preferences
    };
    shell.Activate();
    EXPECT_EQ(Runs(), 1);
    EXPECT_EQ(marks, 1);
    // Activation is refused just while a run is going on. The job has one line, so the second run
    // brings marks from 1 to 2.
    shell.Activate();  // after the run: imported and run again
    EXPECT_EQ(Runs(), 2);
    EXPECT_EQ(marks, 2);
}

TEST_F(ProgramShellTest, UnattendedACloseRunThatCannotRunEndsTheProgram) {
    Connect();
    host.unattended = true;
    // No job is loaded, so the run has nothing to do and cannot succeed. With nobody there to see
    // a message, the program ends with code 1.
    shell.SetCommandLine("-Run -Close");
    shell.Activate();
    EXPECT_TRUE(host.ended);
    EXPECT_EQ(host.exitCode, 1);
    host.ended = false;
    // No -Run here: the import that fails is enough for -Close to end the program, although -Close
    // alone would leave it open.
    shell.SetCommandLine("-LoadXML " + dir.file("missing.xml") + " -Close");
    shell.Activate();
    EXPECT_TRUE(host.ended);
    EXPECT_EQ(host.exitCode, 1);
    // Attended, both stay open.
    host.unattended = false;
    host.ended = false;
    // The command line with the missing file is still set, so this repeats the failed import with
    // a user present. One check at the end covers this and the empty run after it.
    shell.Activate();
    shell.SetCommandLine("-Run -Close");
    shell.Activate();
    EXPECT_FALSE(host.ended);
}

TEST_F(ProgramShellTest, OnlineClickedTwiceReturnsToTheFirstDatabase) {
    // The selector is set before connecting, so the program starts on the online database and the
    // first click leads away from it.
    fake->selector = 0;
    Connect();
    ASSERT_TRUE(j.State().menus.IsChecked("OnlineItem"));
    shell.OnlineClicked();
    EXPECT_FALSE(j.State().menus.IsChecked("OnlineItem"));
    EXPECT_EQ(j.State().dbSelector, 1);
    shell.OnlineClicked();
    EXPECT_TRUE(j.State().menus.IsChecked("OnlineItem"));
    std::vector<std::string> calls;
    for (const std::string& call : fake->calls)
        if (call.rfind("SelectDatabase", 0) == 0 || call == "XML__GetRoot()") calls.push_back(call);
    EXPECT_EQ(calls, (std::vector<std::string>{"SelectDatabase(1)", "XML__GetRoot()", "SelectDatabase(0)",
                                               "XML__GetRoot()"}));
}

TEST_F(ProgramShellTest, TheCloseCheckAsksFirstForTheExportThenForTheStop) {
    Connect();
    using A = MessageAnswer;
    // "answers" are the replies in the order of the questions and "asked" the texts that must
    // appear, no more and no fewer. A Cancel at the export question, for example, must keep the
    // stop question from being put.
    struct Row {
        bool modified, active, running;
        std::vector<A> answers;
        std::optional<std::string> savePath;
        bool closes;
        std::vector<std::string> asked;
    };
    const std::string exportQ = "Program changed - export to XML file?";
    const std::string stopQ = "Job is currently running - stop job now?";
    const std::string notice = "Job is being stopped - please stand by";
    const Row rows[] = {
        {true, true, true, {A::Cancel}, std::nullopt, false, {exportQ}},
        {true, true, true, {A::No, A::Cancel}, std::nullopt, false, {exportQ, stopQ}},
        {true, true, true, {A::Yes}, std::nullopt, false, {exportQ}},  // the save dialog cancelled
        {true, true, true, {A::No, A::Ok}, std::nullopt, true, {exportQ, stopQ}},
        {true, false, false, {A::Yes}, dir.file("saved.xml"), true, {exportQ}},
        {false, true, false, {}, std::nullopt, true, {notice}},
        {false, false, false, {}, std::nullopt, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.asked.size());
        j.State().modified = row.modified;
        j.State().jobActive = row.active;
        j.State().jobRunning = row.running;
        host.messages.clear();
        // The answers are replaced and not added to, so nothing left over from one row can answer
        // a question in the next.
        host.answers.assign(row.answers.begin(), row.answers.end());
        host.saveFiles.clear();
        if (row.savePath) host.saveFiles.push_back(row.savePath);
        EXPECT_EQ(shell.CanClose(), row.closes);
        EXPECT_EQ(host.MessageTexts(), row.asked);
        // The closing request may be set just when the close goes ahead; a refused close that left
        // it set would look like one still under way.
        EXPECT_EQ(j.State().closingRequested, row.closes);
        EXPECT_EQ(j.State().jobRunning, row.running);  // a refused close leaves the run going
        if (row.savePath) {
            EXPECT_TRUE(std::filesystem::exists(*row.savePath));
            EXPECT_TRUE(j.State().modified);  // exporting keeps the mark
        }
    }
    // How the questions are put.
    j.State().modified = true;
    j.State().jobActive = j.State().jobRunning = true;
    host.messages.clear();
    // Declining the export and accepting the stop is the path on which both questions appear.
    host.answers = {A::No, A::Ok};
    shell.CanClose();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(host.messages[0].unattendedAnswer, A::No);
    EXPECT_EQ(host.messages[1].buttons, MessageButtons::OkCancel);
    EXPECT_TRUE(host.messages[1].systemModal);
    EXPECT_EQ(host.messages[1].unattendedAnswer, A::Ok);
    j.State().jobActive = j.State().jobRunning = false;
}

TEST_F(ProgramShellTest, UnattendedTheCloseCheckAsksNobody) {
    Connect();
    host.unattended = true;
    j.State().modified = true;
    j.State().jobActive = j.State().jobRunning = true;
    EXPECT_TRUE(shell.CanClose());
    // The export question carries No as its unattended answer, and No clears the mark. Had it been
    // exported, the mark would have stayed, as in the attended check.
    EXPECT_FALSE(j.State().modified);  // declined: nothing written
    EXPECT_TRUE(host.dialogs.empty());
    j.State().jobActive = j.State().jobRunning = false;
}

}  // namespace
}  // namespace qx::jobrix::test
