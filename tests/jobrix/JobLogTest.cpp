// The job log: nesting, depth limit, durations, errors, and what happens to the file.
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <filesystem>

#include "jobrix/JobPaths.h"
#include "tests/jobrix/JobrixFixture.h"

namespace qx::jobrix::test {
namespace {

using qx::test::ReadAll;
using qx::test::WriteAll;

// The entries below a node in short: Action(ID,Txt,Duration)[children] and Error(ID,Txt).
std::string Summary(xmlNode* node) {
    // Walks the node and its following siblings and calls itself for the children. Text and
    // comments are skipped, and a null node gives an empty string, which ends the recursion.
    std::string out;
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        const auto attribute = [node](const char* name) {
            // xmlGetProp returns a copy that the caller has to free, so the text is moved into a
            // std::string first. A missing attribute gives null and appears as "-".
            xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
            std::string text = value ? reinterpret_cast<const char*>(value) : "-";
            xmlFree(value);
            return text;
        };
        const std::string name = reinterpret_cast<const char*>(node->name);
        if (name == "Action") {
            out += "Action(" + attribute("ID") + "," + attribute("Txt") + "," + attribute("Duration") + ")";
            // Brackets appear only if something is nested: "Action(1,a,0)" alone,
            // "Action(1,a,3)[Action(2,b,3)]" with a child. Elements other than Action and Error
            // have brackets even when empty.
            if (const std::string inner = Summary(node->children); !inner.empty()) out += "[" + inner + "]";
        } else if (name == "Error") {
            out += "Error(" + attribute("ID") + "," + attribute("Txt") + "," + attribute("Occured") + ")";
        } else {
            out += name + "[" + Summary(node->children) + "]";
        }
    }
    return out;
}

// The summary of a whole log document's text.
std::string Summary(const std::string& text) {
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NOBLANKS);
    // A readable result in place of a crash: the comparison in the test then fails and shows this
    // text.
    if (!doc) return "(does not parse)";
    // The summary is a string of its own, so the document can be freed before it is returned.
    const std::string summary = Summary(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return summary;
}

class JobLogTest : public JobrixTest {
public:
    // A new job has all log flags on, and the tests switch off the ones they are about. The log
    // file is moved from the default drive path into the temporary folder.
    JobLogTest() {
        j.NewJob();
        j.Settings().LogFileName = dir.file("run_LOG.XML");
    }
    JobLog& Log() { return j.Log(); }
    // Reads the log held in memory, so entries can be checked while actions are still open and
    // nothing has been saved.
    std::string Entries() { return Summary(Log().Text()); }
};

TEST_F(JobLogTest, DepthLimitSkipsAndCountsBack) {
    Log().OpenJobLog(2);
    Log().LogActionBegin("1", "a");
    Log().LogActionBegin("2", "b");
    Log().LogActionBegin("3", "c");  // beyond the limit: skipped
    EXPECT_EQ(Log().Depth(), 2);
    EXPECT_EQ(Log().Skipped(), 1);
    host.ticks = 40;
    Log().LogActionEnd("x");  // ends the skipped one
    // The first end only used up the skipped action. This one closes "b" and makes it "by", and
    // the next turns "a" into "az". Without the count of skipped actions, "x" would have closed
    // "b" and every later end would be one level off.
    Log().LogActionEnd("y");
    Log().LogActionEnd("z");
    Log().LogActionEnd("root");  // at the root: nothing
    // Both actions began at tick 0 and ended at tick 40, so both last 40.
    EXPECT_EQ(Entries(), "Jobrix_Log[Action(1,az,40)[Action(2,by,40)]]");
    EXPECT_EQ(Log().Depth(), 0);
    EXPECT_EQ(Log().Skipped(), 0);
}

TEST_F(JobLogTest, EndAppendsTextAndFinishesTheDuration) {
    Log().OpenJobLog(-1);
    host.ticks = 1000;
    Log().LogActionBegin("8", "SetLayerDelay(1, T, L, 0)");
    EXPECT_EQ(Entries(), "Jobrix_Log[Action(8,SetLayerDelay(1, T, L, 0),1000)]");  // the start tick while open
    host.ticks = 1250;
    Log().LogActionEnd("-8-");
    // 1250 - 1000 = 250 replaces the start tick that Duration held while the action was open.
    EXPECT_EQ(Entries(), "Jobrix_Log[Action(8,SetLayerDelay(1, T, L, 0)-8-,250)]");
    // Started comes from the clock, not from the ticks, so moving the ticks does not change it.
    EXPECT_NE(Log().Text().find("Started=\"13/12/25 09:05:00\""), std::string::npos);
}

TEST_F(JobLogTest, FatalErrorClosesEveryActionThenWritesTheErrorAtTheRoot) {
    // With -1 all three actions below are nested; a limit of 2 would skip the third.
    Log().OpenJobLog(-1);
    Log().LogActionBegin("1", "Job Run");
    Log().LogActionBegin("2", "Cycle Nb. 1");
    host.ticks = 5;
    Log().LogActionBegin("3", "Row Nb. 1");
    host.ticks = 25;
    host.now.second = 7;
    Log().LogFatalError("6a", "x");
    // All three are closed at tick 25. The outer two began at 0 and last 25, the row began at 5
    // and lasts 20. The error stands beside the outermost action, not inside the row that failed.
    EXPECT_EQ(Entries(),
              "Jobrix_Log[Action(1,Job Run,25)[Action(2,Cycle Nb. 1,25)[Action(3,Row Nb. 1,20)]]"
              "Error(6a,x,13/12/25 09:05:07)]");
    // After an Error, a begin goes to the root.
    Log().LogActionBegin("4", "next");
    // The part from the last "Error" on shows the order at the root. The new action is still open,
    // so its 25 is the start tick.
    EXPECT_EQ(Entries().substr(Entries().rfind("Error")), "Error(6a,x,13/12/25 09:05:07)Action(4,next,25)]");
}

TEST_F(JobLogTest, ErrorLeavesOpenActionsAsTheyAre) {
    Log().OpenJobLog(2);
    host.ticks = 3;
    Log().LogActionBegin("1", "a");
    Log().LogActionBegin("2", "b");
    // Unlike LogFatalError, this closes nothing: both durations still show the start tick 3. The
    // error is written at the root all the same, and the depth stays at 2.
    Log().LogError("5a", "SetlayerRepeat returned -20007");
    Log().LogActionBegin("3", "c");  // depth 2 reached: nothing more this run
    EXPECT_EQ(Entries(), "Jobrix_Log[Action(1,a,3)[Action(2,b,3)]Error(5a,SetlayerRepeat returned -20007,13/12/25 09:05:00)]");
}

TEST_F(JobLogTest, WithoutLogErrorsErrorsAreNotWritten) {
    j.Settings().LogErrors = false;
    Log().OpenJobLog(-1);
    Log().LogActionBegin("1", "a");
    Log().LogError("x", "y");
    // With LogErrors off, the fatal error does not close the open action either, so the depth
    // stays 1.
    Log().LogFatalError("x", "y");
    EXPECT_EQ(Entries(), "Jobrix_Log[Action(1,a,0)]");
    EXPECT_EQ(Log().Depth(), 1);
}

TEST_F(JobLogTest, WithoutLogNoFileIsTouched) {
    const std::string path = dir.file("run_LOG.XML");
    WriteAll(path, "<Jobrix_Log><Action ID=\"1\" Txt=\"old\" Started=\"\" Duration=\"1\"/></Jobrix_Log>");
    const std::string before = ReadAll(path);
    // LogOverwrite is still on from the new job and would delete the old file at the start; with
    // Log off it must not take effect.
    j.Settings().Log = false;
    Log().OpenJobLog(-1);
    Log().LogActionBegin("1", "a");
    Log().LogFatalError("x", "y");
    // Having no log to write counts as success, not as a failure to report.
    EXPECT_TRUE(Log().SaveJobLog(j.Settings().LogFileName));
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_TRUE(host.messages.empty());
    // Nor when the file is missing.
    std::filesystem::remove(path);
    Log().OpenJobLog(-1);
    Log().SaveJobLog(j.Settings().LogFileName);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(JobLogTest, AppendKeepsTheEntriesOfEarlierRuns) {
    const std::string path = dir.file("run_LOG.XML");
    // Indented and with no encoding in its declaration. The saved file names UTF-8, so the
    // document is written out anew and not just extended at its end.
    WriteAll(path, "<?xml version=\"1.0\"?>\n<Jobrix_Log>\n  <Action ID=\"1\" Txt=\"first\" Started=\"s\" Duration=\"5\"/>\n"
                   "  <Error ID=\"2\" Txt=\"e\" Occured=\"o\"/>\n</Jobrix_Log>\n");
    j.Settings().LogOverwrite = false;
    Log().OpenJobLog(-1);
    Log().LogActionBegin("1", "second");
    Log().LogActionEnd("");
    ASSERT_TRUE(Log().SaveJobLog(j.Settings().LogFileName));
    // The new entry comes after the old ones, and the repeated ID 1 is no conflict.
    EXPECT_EQ(Summary(ReadAll(path)), "Jobrix_Log[Action(1,first,5)Error(2,e,o)Action(1,second,0)]");
    EXPECT_EQ(ReadAll(path).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
}

TEST_F(JobLogTest, AppendFindsTheLogInsideAnotherElement) {
    const std::string path = dir.file("run_LOG.XML");
    WriteAll(path, "<Runs><Jobrix_Log><Action ID=\"1\" Txt=\"old\" Started=\"s\" Duration=\"5\"/></Jobrix_Log></Runs>");
    j.Settings().LogOverwrite = false;
    Log().OpenJobLog(-1);
    Log().LogActionBegin("2", "new");
    Log().LogActionEnd("");
    ASSERT_TRUE(Log().SaveJobLog(j.Settings().LogFileName));
    // The new action goes into the nested log element, and the surrounding Runs element is kept.
    EXPECT_EQ(Summary(ReadAll(path)), "Runs[Jobrix_Log[Action(1,old,5)Action(2,new,0)]]");
}

TEST_F(JobLogTest, OverwriteDeletesAnOldLogAtTheStart) {
    const std::string path = dir.file("run_LOG.XML");
    WriteAll(path, "<Jobrix_Log><Action ID=\"1\" Txt=\"old\" Started=\"s\" Duration=\"5\"/></Jobrix_Log>");
    Log().OpenJobLog(-1);
    EXPECT_FALSE(std::filesystem::exists(path));  // a run that does not end leaves no log
    // This action is never ended; saving works with an open action and writes it with its start
    // tick, here 0.
    Log().LogActionBegin("1", "new");
    ASSERT_TRUE(Log().SaveJobLog(j.Settings().LogFileName));
    EXPECT_EQ(Summary(ReadAll(path)), "Jobrix_Log[Action(1,new,0)]");
}

// A LogFileName that names some other file: it is kept, the run gets no log, and the end of
// the run says so once.
TEST_F(JobLogTest, ForeignFilesAreNeverReplaced) {
    struct Row {
        const char* name;
        std::string content;
        bool overwrite;
    };
    // A log inside another element is foreign only when overwriting, since that would destroy what
    // surrounds it; appending accepts such a file. XML without a log element is refused in both
    // modes.
    const Row rows[] = {
        {"text file, overwrite", "precious data\n", true},
        {"text file, append", "precious data\n", false},
        {"other XML, overwrite", "<Config><a/></Config>", true},
        {"other XML, append", "<Config><a/></Config>", false},
        {"log inside other XML, overwrite", "<Runs><Jobrix_Log/></Runs>", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.file("foreign.txt");
        WriteAll(path, row.content);
        host.messages.clear();
        j.Settings().LogFileName = path;
        j.Settings().LogOverwrite = row.overwrite;
        Log().OpenJobLog(-1);
        Log().LogActionBegin("1", "a");
        EXPECT_FALSE(Log().SaveJobLog(j.Settings().LogFileName));
        // The second save fails as well but adds no message, so the count below is 1.
        EXPECT_FALSE(Log().SaveJobLog(j.Settings().LogFileName));
        // This also covers the start of the run: with overwrite on, OpenJobLog must not have
        // deleted the file.
        EXPECT_EQ(ReadAll(path), row.content);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].title, "Error");
        EXPECT_EQ(host.messages[0].text.rfind("Error: " + path, 0), 0u) << host.messages[0].text;
    }
}

TEST_F(JobLogTest, DrivePathsLieInTheDataFolder) {
    j.Settings().LogFileName = "c:\\logs\\TBR_Job_251213_LOG.XML";
    Log().OpenJobLog(-1);
    Log().LogActionBegin("1", "a");
    // Nothing here creates the logs folder, so for a path in the data folder the save has to make
    // the missing folders itself.
    ASSERT_TRUE(Log().SaveJobLog(j.Settings().LogFileName));
    const std::string mapped = dir.file("quorvantix/jobrix/logs/TBR_Job_251213_LOG.XML");
    EXPECT_EQ(MapJobPath(j.Settings().LogFileName), mapped);
    EXPECT_EQ(Summary(ReadAll(mapped)), "Jobrix_Log[Action(1,a,0)]");
}

TEST_F(JobLogTest, SaveFailureIsReported) {
    // An absolute path is used as written, outside the data folder, and its missing folders are
    // not created, so the save fails.
    j.Settings().LogFileName = dir.file("missing/folder/log.xml");
    Log().OpenJobLog(-1);
    EXPECT_FALSE(Log().SaveJobLog(j.Settings().LogFileName));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text.rfind("Error: ", 0), 0u);
}

TEST(JobPathsTest, MapsDrivePathsIntoTheDataFolder) {
    qx::test::TempDir dir;
    // Has to be set before MapJobPath runs, because the data folder is derived from this variable.
    qx::test::ScopedEnv env("XDG_DATA_HOME", dir.path().string());
    const std::string root = dir.path().string() + "/quorvantix/jobrix/";
    struct Row {
        std::string written, mapped;
        bool underRoot;
    };
    // A drive letter or a single leading backslash leads into the data folder. There ".." cannot
    // climb above the root: "c:\..\..\etc\x" ends as etc/x below it. Other paths stay where they
    // are and just have their backslashes turned into slashes.
    const Row rows[] = {
        {"c:\\TBR_LOG.XML", root + "TBR_LOG.XML", true},
        {"D:/a/b.xml", root + "a/b.xml", true},
        {"\\logs\\x.xml", root + "logs/x.xml", true},
        {"c:\\..\\..\\etc\\x", root + "etc/x", true},
        {"/var/log/x.xml", "/var/log/x.xml", false},
        {"logs\\x.xml", "logs/x.xml", false},
        {"\\\\server\\share\\x", "//server/share/x", false},
    };
    for (const Row& row : rows) {
        bool underRoot = false;
        EXPECT_EQ(MapJobPath(row.written, &underRoot), row.mapped) << row.written;
        EXPECT_EQ(underRoot, row.underRoot) << row.written;
    }
}

}  // namespace
}  // namespace qx::jobrix::test
