// Other programs driving the main program: every command of the client library answered
// truly by the running program, a database file the program made served to the next client,
// every state of a database the program itself makes readable by a client and by Jobrix, and
// an XML command telegram that changes a parameter value. Scenarios run in the order of this
// file on one stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "client/api/CQuorvantix.h"
#include "tests/e2e/E2eJobrix.h"
#include "tests/e2e/E2eStack.h"
#include "tests/e2e/E2eSuite.h"

namespace qx::test {
namespace {

using client::CQuorvantix;
using client::LayerType;
namespace fs = std::filesystem;

// Two layers, "Top" with a text field and "Bottom" with a rectangle.
const std::string kRemoteTwoLayers =
    "Layer(\"Top\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,1,\"u-top\")\n"
    "BEG_TEXTCOMP(uid=\"t1\",HL,VB,-1) \"Remote\" END_TEXTCOMP\n"
    "Layer(\"Bottom\",ON,ON,OFF,OFF,2,2,1,\"\",\"\",0,1,0,255,2,\"u-bottom\")\n"
    "Rect(uid=\"r1\",0.000,0.000:10.000:5.000:0,0)\n";

// A drawing of one path, and one the importer reads nothing of.
const std::string kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20mm\" height=\"10mm\" viewBox=\"0 0 20 10\">"
                         "<path d=\"M 1 1 L 19 1 L 19 9 Z\"/></svg>\n";
const std::string kEmptySvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20mm\" height=\"10mm\"><g/></svg>\n";

class E2eRemote : public E2eSuite {
protected:
    // Ends a client's session; the server keeps its listener, so the next client is served in turn.
    static void Release(CQuorvantix& q)
    {
        q.Disconnect();
    }
    static void Open(CQuorvantix& q)
    {
        q.put_m_iCommandTimeout(10);
        ASSERT_EQ(q.Connect("TCP", "127.0.0.1", Stack().PortText()), 1);
    }
    static void OpenOnline(CQuorvantix& q)
    {
        Open(q);
        ASSERT_EQ(q.ConnectOnlineDB("LoopBack"), 1);
    }
    // P1, C1 and T1 (two layers) on the controller's database.
    static void NeedTemplate(CQuorvantix& q)
    {
        std::string text;
        if (q.GetTemplateText("T1", text) == 1)
            return;
        ASSERT_EQ(q.CreateParameterSet("P1"), 1);
        ASSERT_EQ(q.CreateConfiguration("C1"), 1);
        ASSERT_EQ(q.CreateTemplate("T1", "P1", "C1", true), 1);
        ASSERT_EQ(q.SetTemplateText("T1", kRemoteTwoLayers), 1);
    }
    // The raw reply of one telegram through the library's protocol hub.
    static std::string Raw(CQuorvantix& q, const std::string& body)
    {
        std::string reply;
        q.ProtocolHub(body, reply);
        return reply.substr(reply.find(':') + 1);
    }
    static std::string Names(CQuorvantix& q, int16_t selector, int16_t type)
    {
        std::string names;
        const int32_t count = q.get_m_ObjectNumber(selector, type);
        for (int16_t i = 1; i <= count; ++i)
            names += (names.empty() ? "" : ",") + q.get_m_ObjectName(selector, type, i);
        return names;
    }
};

// Each of the fifteen commands the server lacked: what it does, and one refusal.
TEST_F(E2eRemote, EveryCommandOfTheLibraryIsServed)
{
    CQuorvantix q;
    OpenOnline(q);
    NeedTemplate(q);
    ASSERT_EQ(q.ReadDatabaseObjects(0), 1);
    std::string tpl = "T1";

    // Layers: made, renamed, counted, found by their place, set, read, scripted, removed.
    EXPECT_EQ(q.CreateLayer("T1", "Middle"), 1);
    EXPECT_EQ(q.get_m_LayerNumber(0, tpl), 3) << "the cached template read its layers again";
    EXPECT_EQ(q.CreateLayer("T1", "Middle"), -20024) << "a layer of that name exists";
    EXPECT_EQ(q.RenameLayer("T1", "Middle", "Centre"), 1);
    EXPECT_EQ(q.RenameLayer("T1", "Nope", "X"), -20054);
    int32_t count = 0;
    EXPECT_EQ(q.GetNumberOfLayers("T1", count), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(q.GetNumberOfLayers("Nope", count), -20007);
    std::string name;
    EXPECT_EQ(q.GetLayerByVisibleSequence("T1", 3, name), 1);
    EXPECT_EQ(name, "Centre") << "a new layer comes last";
    EXPECT_EQ(q.GetLayerByVisibleSequence("T1", 4, name), -20025);
    EXPECT_EQ(q.SetLayerAttributes("T1", "Centre", "Visible:0:Color:255:Transparency:40"), 1);
    EXPECT_EQ(q.SetLayerAttributes("T1", "Centre", "Colour:255"), -20030);
    EXPECT_EQ(q.SetLayerAttributes("T1", "Centre", "Transparency:140"), -20016);
    LayerType layer;
    EXPECT_EQ(q.GetLayerAttributes("T1", "Centre", layer), 1);
    EXPECT_FALSE(layer.bVisible);
    EXPECT_EQ(layer.lColor, 255);
    EXPECT_EQ(layer.iTransparency, 40);
    EXPECT_EQ(layer.iVSeq, 3);
    EXPECT_EQ(q.GetLayerAttributes("T1", "Nope", layer), -20054);
    EXPECT_EQ(q.SetLayerScriptCode("T1", "Centre", 1, "start:1"), 1);
    std::string script;
    EXPECT_EQ(q.GetLayerScriptCode("T1", "Centre", 1, script), 1);
    EXPECT_EQ(script, "start:1");
    EXPECT_EQ(q.SetLayerScriptCode("Nope", "Centre", 1, "x"), -20007);
    EXPECT_EQ(q.GetLayerScriptCode("T1", "Nope", 2, script), -20054);
    EXPECT_EQ(q.DeleteLayer("T1", "Top"), -20026) << "the active layer, holding the text, stays";
    EXPECT_EQ(q.DeleteLayer("T1", "Centre"), 1);
    EXPECT_EQ(q.get_m_LayerNumber(0, tpl), 2);
    std::string stored;
    ASSERT_EQ(q.GetTemplateText("T1", stored), 1);
    EXPECT_EQ(stored.find("Centre"), std::string::npos) << stored;

    // A drawing as a logo; one of which nothing is read stores nothing.
    WriteAll(Stack().Work() + "/drawing.svg", kSvg);
    WriteAll(Stack().Work() + "/nothing.svg", kEmptySvg);
    EXPECT_EQ(q.ImportSVG("Drawing", Stack().Work() + "/drawing.svg"), 1);
    EXPECT_EQ(q.ImportSVG("Nothing", Stack().Work() + "/nothing.svg"), -20058);
    EXPECT_EQ(q.ImportSVG("Gone", Stack().Work() + "/gone.svg"), -20017);
    ASSERT_EQ(q.ReadDatabaseObjectsShallow(0), 1);
    EXPECT_NE(("," + Names(q, 0, 3) + ",").find(",Drawing,"), std::string::npos) << Names(q, 0, 3);
    EXPECT_EQ((Names(q, 0, 3) + ",").find("Nothing,"), std::string::npos) << Names(q, 0, 3);

    // Who uses an object.
    std::string p1 = "P1";
    EXPECT_EQ(q.GetObjectDependencyApply(0, 4, p1), 1);
    EXPECT_EQ(q.get_m_DependencyNumber(0, 4, p1), 1);
    int16_t first = 1;
    EXPECT_EQ(q.get_m_DependencyName(0, 4, p1, first), "T1");
    EXPECT_EQ(Raw(q, ":GetObjectDependency:online:parameter:Nope:"), ":Error:5:");

    // Renaming: a set nobody uses takes its new name, one a template uses is refused.
    ASSERT_EQ(q.CreateParameterSet("P2"), 1);
    std::string p2 = "P2", p3 = "P3", p4 = "P4";
    EXPECT_EQ(q.RenameObject(0, 4, p2, p3), 1);
    EXPECT_EQ(q.RenameObject(0, 4, p1, p4), -20027) << "T1 uses P1";
    ASSERT_EQ(q.ReadDatabaseObjectsShallow(0), 1);
    EXPECT_NE((Names(q, 0, 4) + ",").find("P3,"), std::string::npos) << Names(q, 0, 4);
    EXPECT_EQ((Names(q, 0, 4) + ",").find("P2,"), std::string::npos) << Names(q, 0, 4);

    // Job lists.
    EXPECT_EQ(q.SetTemplateList("List1", "0:T1:5:T1"), 1);
    std::string entries;
    EXPECT_EQ(q.GetTemplateList("List1", entries), 1);
    EXPECT_EQ(entries, "0:T1:5:T1");
    EXPECT_EQ(q.SetTemplateList("List2", "0:Nope"), -20007);
    EXPECT_EQ(q.SetTemplateList("List2", "0:T1:0:T1"), -20016) << "a select code twice";
    EXPECT_EQ(q.GetTemplateList("T1", entries), -20014) << "a template is no list";

    // A configuration a template uses is in use, whether or not the database has its default.
    EXPECT_EQ(q.DeleteConfiguration("C1"), -20041);

    // Copying needs both sides: without a database file the command is refused.
    std::string t1 = "T1";
    EXPECT_EQ(q.CopyObject(0, 1, t1, false), -20003);
    Release(q);
}

// A database file the program made: the next client connects to it and its commands
// answer from it; "SelectDatabase" online goes back. Failed commands change nothing.
TEST_F(E2eRemote, ADatabaseFileTheProgramMadeServesTheNextClient)
{
    const std::string file = Stack().Work() + "/made/made.gz";
    fs::create_directories(Stack().Work() + "/made");
    {
        CQuorvantix q;
        OpenOnline(q);
        NeedTemplate(q);
        // Components as the controller has them.
        ASSERT_EQ(q.CreateDatabase(file, false, "", "", ""), 1);
        EXPECT_TRUE(fs::is_regular_file(file));
        EXPECT_EQ(q.CreateDatabase(file, false, "", "", ""), -20046) << "it exists";
        // The new file is the selected database; the controller's is chosen again for what
        // follows.
        std::string database;
        EXPECT_EQ(q.GetActualDatabase(database), 1);
        EXPECT_EQ(database, file);
        EXPECT_EQ(q.ConnectOnlineDB("LoopBack"), 1);
        Release(q);
    }
    const auto entries = [](const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> madeFolder = entries(Stack().Work() + "/made");
    WriteAll(Stack().Work() + "/made/plain.gz", "no database");
    {
        CQuorvantix q;
        Open(q);
        EXPECT_EQ(q.ConnectOfflineDB(Stack().Work() + "/made/none.gz"), -20008);
        EXPECT_EQ(q.ConnectOfflineDB(Stack().Work() + "/made/plain.gz"), -20003);
        std::string database;
        EXPECT_EQ(q.GetActualDatabase(database), 1);
        EXPECT_EQ(database, "Standard.ydb") << "a failed command keeps the database";
        EXPECT_EQ(q.ConnectOfflineDB(file), 1);
        EXPECT_EQ(q.get_m_iOnOfflineDB(), 1);
        Release(q);
    }
    fs::remove(Stack().Work() + "/made/plain.gz");
    {
        CQuorvantix q;
        Open(q);
        EXPECT_EQ(q.get_m_iOnOfflineDB(), 1) << "the next client finds the file selected";
        std::string database;
        EXPECT_EQ(q.GetActualDatabase(database), 1);
        EXPECT_NE(database.find("made"), std::string::npos) << database;
        EXPECT_EQ(q.ReadDatabaseObjects(1), 1);
        std::string text;
        EXPECT_EQ(q.GetTemplateText("T1", text), -20007) << "T1 is on the controller, not in the file";
        const std::string sets = Names(q, 1, 4);
        ASSERT_FALSE(sets.empty());
        const std::string set = sets.substr(0, sets.find(','));
        const std::string configuration = Names(q, 1, 5).substr(0, Names(q, 1, 5).find(','));
        EXPECT_EQ(q.CreateTemplate("F1", set, configuration, false), 1);
        EXPECT_EQ(q.GetTemplateText("F1", text), 1);
        // Copied from the controller into the file, then renamed there.
        std::string t1 = "T1", t2 = "T2";
        EXPECT_EQ(q.CopyObject(0, 1, t1, false), 1);
        EXPECT_EQ(q.GetTemplateText("T1", text), 1) << "the copy answers from the file";
        EXPECT_EQ(q.CopyObject(0, 1, t1, false), -20057) << "it is there; no overwrite";
        EXPECT_EQ(q.CopyObject(0, 1, t1, true), 1);
        EXPECT_EQ(q.RenameObject(1, 1, t1, t2), 1);
        EXPECT_EQ(q.GetTemplateText("T2", text), 1);
        EXPECT_EQ(q.SaveDatabase(1), 1);
        // Back to the controller.
        EXPECT_EQ(q.SelectDatabase(0), 1);
        EXPECT_EQ(q.GetActualDatabase(database), 1);
        EXPECT_EQ(database, "Standard.ydb");
        EXPECT_EQ(q.GetTemplateText("T1", text), 1);
        EXPECT_EQ(q.GetTemplateText("F1", text), -20007);
        Release(q);
    }
    EXPECT_EQ(entries(Stack().Work() + "/made"), madeFolder) << "nothing left beside the file";
    {
        CQuorvantix q;
        Open(q);
        EXPECT_EQ(q.get_m_iOnOfflineDB(), 0);
        // The saved file holds what was made in it.
        EXPECT_EQ(q.ConnectOfflineDB(file), 1);
        std::string text;
        EXPECT_EQ(q.GetTemplateText("T2", text), 1);
        EXPECT_EQ(q.SelectDatabase(0), 1);
        Release(q);
    }
}

// Every state of a database the program itself makes: a client connects and reads it, and
// Jobrix starts on it.
TEST_F(E2eRemote, EveryStateTheProgramMakesIsReadByClientsAndJobrix)
{
    // Jobrix reads the database's description as it starts; its one line saves the database.
    JobFile job;
    job.lines = {{"Save DB", "", "", "", "", "", "", ""}};
    WriteAll(Stack().Work() + "/save.xml", JobFileText(job));
    WriteAll(Stack().Work() + "/state.svg", kSvg);
    struct Row {
        const char* state;
        std::function<void(CQuorvantix&)> make;
    };
    const Row rows[] = {
        {"a template without any text",
         [](CQuorvantix& q) {
             ASSERT_EQ(q.CreateTemplate("Empty", "P1", "C1", true), 1);
             ASSERT_EQ(q.SetTemplateText("Empty", ""), 1);
         }},
        {"a template whose layer scripts hold ':'",
         [](CQuorvantix& q) { ASSERT_EQ(q.SetLayerScriptCode("T1", "Top", 2, "end:of:job"), 1); }},
        {"a hidden, locked layer of another colour",
         [](CQuorvantix& q) {
             ASSERT_EQ(q.SetLayerAttributes("T1", "Bottom", "Visible:0:Locked:1:Color:65280"), 1);
         }},
        {"a layer named with blanks", [](CQuorvantix& q) { ASSERT_EQ(q.CreateLayer("T1", "Side notes"), 1); }},
        {"a job list", [](CQuorvantix& q) { ASSERT_EQ(q.SetTemplateList("Shift list", "0:T1:1:Empty"), 1); }},
        {"a configuration no template uses", [](CQuorvantix& q) { ASSERT_EQ(q.CreateConfiguration("C9"), 1); }},
        {"a parameter set with a second level", [](CQuorvantix& q) { ASSERT_EQ(q.CreateParameterIndex("P1", 1), 1); }},
        {"a logo read from a drawing",
         [](CQuorvantix& q) { ASSERT_EQ(q.ImportSVG("State logo", Stack().Work() + "/state.svg"), 1); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        {
            CQuorvantix q;
            OpenOnline(q);
            NeedTemplate(q);
            row.make(q);
            Release(q);
        }
        {
            CQuorvantix q;
            q.put_m_iCommandTimeout(10);
            EXPECT_EQ(q.Connect("TCP", "127.0.0.1", Stack().PortText()), 1);
            EXPECT_EQ(q.ReadDatabaseObjects(0), 1);
            Release(q);
        }
        const JobrixRun run = RunJobrix(Stack(), {"-LoadXML", Stack().Work() + "/save.xml", "-Run", "-Close"}, 60s);
        ASSERT_TRUE(run.started) << run.stderrText;
        EXPECT_TRUE(run.ended) << run.stderrText;
        EXPECT_EQ(run.exitCode, 0) << run.stderrText;
        EXPECT_EQ(run.stderrText.find("Can't establish connection"), std::string::npos) << run.stderrText;
    }
    // The empty template reads as one default layer.
    CQuorvantix q;
    Open(q);
    ASSERT_EQ(q.ReadDatabaseObjects(0), 1);
    std::string empty = "Empty";
    EXPECT_EQ(q.get_m_LayerNumber(0, empty), 1);
    EXPECT_EQ(q.get_m_LayerName(0, empty, 1), "Default Layer");
    Release(q);
}

// An XML command telegram that changes a parameter value: the value changes, and the answer
// gives the command's result.
TEST_F(E2eRemote, AnXmlTelegramChangesAParameterValue)
{
    CQuorvantix q;
    OpenOnline(q);
    NeedTemplate(q);
    int arrivals = 0;
    std::string answer;
    q.OnXMLArrival = [&] {
        ++arrivals;
        answer = q.m_XmlData;
    };
    const std::string location = "/Root/Databases/Database/ParameterSets/ParameterSet[attribute::Name=\"P1\"]/Indices/"
                                 "Index[attribute::Name=\"Index1\"]/vMark";
    const std::string document = "<Commands><Command Action=\"modify\" Location='" + location +
                                 "'><vMark>1234</vMark></Command></Commands>";
    ASSERT_NE(q.ReadParameterValue("P1", 1, 1), 1234) << "choose another value";
    // The answer is an XML telegram, not a reply: the call itself runs into its time-out, the
    // shortest there is. The telegram comes in that wait or in the next command's, which first
    // waits for what the server still owes (the library's marker), whatever the machine's load.
    q.put_m_iCommandTimeout(1);
    std::string reply;
    q.ProtocolHub(":XML:" + document + ":", reply);
    q.put_m_iCommandTimeout(10);
    EXPECT_EQ(q.ReadParameterValue("P1", 1, 1), 1234);
    EXPECT_EQ(arrivals, 1);
    EXPECT_NE(answer.find("Result=\"0\""), std::string::npos) << answer;

    // A command the processor refuses says so and changes nothing.
    arrivals = 0;
    const std::string refused = "<Commands><Command Action=\"modify\" Location=\"/Root/Databases/Database/"
                                "ParameterSets/ParameterSet[attribute::Name='Nope']/Indices\"><Indices/></Command>"
                                "</Commands>";
    q.put_m_iCommandTimeout(1);
    q.ProtocolHub(":XML:" + refused + ":", reply);
    q.put_m_iCommandTimeout(10);
    EXPECT_EQ(q.ReadParameterValue("P1", 1, 1), 1234);
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(answer.find("Result=\"0\""), std::string::npos) << answer;
    EXPECT_NE(answer.find("Result=\""), std::string::npos) << answer;
    Release(q);
}

// A client's work on a template leaves the program able to end: the exit sequence after
// SIGTERM runs to its end without a crash, whatever the program still held of that work
// (the template of the changed parameter set, the actual template, its graphics).
TEST_F(E2eRemote, TheProgramEndsCleanlyAfterAClientWorkedOnATemplate)
{
    {
        CQuorvantix q;
        OpenOnline(q);
        ASSERT_EQ(q.CreateConfiguration("Exit config"), 1);
        ASSERT_EQ(q.CreateParameterSet("Exit set"), 1);
        ASSERT_EQ(q.CreateTemplate("Exit template", "Exit set", "Exit config", true), 1);
        ASSERT_EQ(q.SetTemplateText("Exit template", kRemoteTwoLayers), 1);
        ASSERT_EQ(q.CreateParameterSet("Exit set 2"), 1);
        ASSERT_EQ(q.ReadDatabaseObjects(0), 1);
        ASSERT_EQ(q.SetTemplateParameterSet("Exit template", "Exit set 2"), 1);
        ASSERT_EQ(q.SetActualTemplate("Exit template"), 1);
        std::string name = "Exit template", svg;
        ASSERT_EQ(q.GetTemplateGraphics(client::qxcActual, name, svg), 1);
        EXPECT_NE(svg.find("<svg"), std::string::npos) << svg.substr(0, 200);
        Release(q);
    }
    // A signal in the exit sequence is a failure of StopMain's own.
    EXPECT_TRUE(Stack().StopMain()) << "the exit sequence did not end within its time";
    EXPECT_FALSE(Stack().MainRunning());
}

}  // namespace
}  // namespace qx::test
