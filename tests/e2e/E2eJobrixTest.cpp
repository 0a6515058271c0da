// The job-control program Jobrix beside the stack: a job file it runs unattended through the
// main program's remote server onto the controller simulator, and what it does when the main
// program is not there.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "client/api/CQuorvantix.h"
#include "ctrlsim/CtrlSim.h"
#include "ctrlsim/SimController.h"
#include "tests/e2e/E2eJobrix.h"
#include "tests/e2e/E2eStack.h"
#include "tests/e2e/E2eSuite.h"
#include "tests/e2e/E2eTexts.h"

namespace qx::test {
namespace {

using client::CQuorvantix;
using sim::SimRecord;

// Two layers, "Top" with a text field and "Bottom" with a rectangle.
const std::string& kJobrixTwoLayers = kJobrixTemplateText;

// The log's entries in short: an Action as its ID and Txt, its children in brackets (those of
// a row only when `rowSteps`: which steps a row takes is the run engine's business), an Error
// as Error(ID,Txt).
std::string LogOutline(xmlNode* node, bool rowSteps)
{
    std::string out;
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        const auto attribute = [node](const char* name) {
            xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
            std::string text = value ? reinterpret_cast<const char*>(value) : "";
            xmlFree(value);
            return text;
        };
        const std::string name = reinterpret_cast<const char*>(node->name);
        if (!out.empty())
            out += ' ';
        bool inner = true;
        if (name == "Action") {
            out += attribute("ID") + ":" + attribute("Txt");
            inner = rowSteps || attribute("Txt").rfind("Row Nb. ", 0) != 0;
        } else if (name == "Error") {
            out += "Error(" + attribute("ID") + "," + attribute("Txt") + ")";
        } else {
            out += name;
        }
        if (const std::string children = inner ? LogOutline(node->children, rowSteps) : ""; !children.empty())
            out += "[" + children + "]";
    }
    return out;
}

std::string LogOutline(const std::string& text, bool rowSteps)
{
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                XML_PARSE_NOBLANKS | XML_PARSE_NONET);
    if (!doc)
        return "(does not parse)";
    std::string outline = LogOutline(xmlDocGetRootElement(doc), rowSteps);
    xmlFreeDoc(doc);
    return outline;
}

class E2eJobrix : public E2eSuite {
protected:
    static void Release(CQuorvantix& q)
    {
        q.Disconnect();
    }
    // Marking starts the controller received, as a message or a command: the word "Start:"
    // itself ("EthStart:", the network start permission, is no marking).
    static std::size_t Starts()
    {
        std::size_t n = 0;
        for (const SimRecord& r : Stack().Sim().Recorder().Snapshot()) {
            const std::size_t at = r.bytes.find("Start:");
            n += (r.channel == "evt" || r.channel == "cmd") && r.dir == SimRecord::Dir::In &&
                         at != std::string::npos && (at == 0 || r.bytes[at - 1] == ':')
                     ? 1
                     : 0;
        }
        return n;
    }
};

TEST_F(E2eJobrix, AJobFileRunsTwiceOnTheControllerAndIsLogged)
{
    std::string t1 = "T1", top = "Top", bottom = "Bottom";
    {
        CQuorvantix q;
        q.put_m_iCommandTimeout(10);
        ASSERT_EQ(q.Connect("TCP", "127.0.0.1", Stack().PortText()), 1);
        ASSERT_EQ(q.ConnectOnlineDB("LoopBack"), 1);
        ASSERT_EQ(q.CreateParameterSet("P1"), 1);
        ASSERT_GE(q.GetParameterIndex("P1"), 1) << "P1 has no index level";
        ASSERT_EQ(q.CreateConfiguration("C1"), 1);
        ASSERT_EQ(q.CreateTemplate("T1", "P1", "C1", true), 1);
        ASSERT_EQ(q.SetTemplateText("T1", kJobrixTwoLayers), 1);
        Release(q);
    }

    JobFile job;
    job.runs = 2;
    job.contRun = false;
    job.commandTimeout = 60;
    job.haltAllErrors = true;
    job.log = job.logActivity = job.logOverwrite = true;
    job.logFileName = Stack().Work() + "/job_LOG.XML";
    job.lines = {{"Mark", "T1", "Top", "P1", "(Object Settings)", "C1", "3", "(Layer Settings)"},
                 {"Save DB", "", "", "", "", "", "", ""}};
    const std::string jobPath = Stack().Work() + "/job.xml";
    WriteAll(jobPath, JobFileText(job));
    // A log of an earlier run is replaced, not appended to.
    WriteAll(job.logFileName, "<?xml version=\"1.0\"?><Jobrix_Log><Action ID=\"1\" Txt=\"old\"/></Jobrix_Log>");

    const std::size_t startsBefore = Starts();
    const JobrixRun run = RunJobrix(Stack(), {"-LoadXML", jobPath, "-Run", "-Close"}, 60s);
    ASSERT_TRUE(run.started) << run.stderrText;
    ASSERT_TRUE(run.ended) << "Jobrix still ran after 60 s:\n" << run.stderrText;
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(run.stderrText.find("unattended:"), std::string::npos) << run.stderrText;

    const std::string log = ReadAll(job.logFileName);
    EXPECT_EQ(LogOutline(log, false),
              "Jobrix_Log[1:Job Run[2:Cycle Nb. 1[3:Row Nb. 1 3:Row Nb. 2] 2:Cycle Nb. 2[3:Row Nb. 1 3:Row Nb. 2]] "
              "E:Wait for Laser ready before reload database]")
        << log;
    EXPECT_EQ(LogOutline(log, true).find("Error("), std::string::npos) << log;
    EXPECT_EQ(Starts() - startsBefore, 2u) << "the controller's starts";

    // The job's layer settings stay with the template: "Top" 3, the others off.
    CQuorvantix after;
    after.put_m_iCommandTimeout(10);
    ASSERT_EQ(after.Connect("TCP", "127.0.0.1", Stack().PortText()), 1);
    ASSERT_EQ(after.ReadDatabaseObjects(0), 1);
    ASSERT_EQ(after.ReadLayers(0, t1), 1);
    EXPECT_EQ(after.GetLayerRepeat(0, t1, top), 3);
    EXPECT_EQ(after.GetLayerRepeat(0, t1, bottom), 0);
    Release(after);
}

// Two templates for three cycles: the log has three cycles of two rows, and the controller
// counted six markings, one for each "Mark" row of each cycle (a START that overtook the
// marking before it, or a marking counted twice, shows here).
TEST_F(E2eJobrix, TwoTemplatesForThreeCyclesAreSixMarkingsAsTheControllerCounts)
{
    {
        CQuorvantix q;
        q.put_m_iCommandTimeout(10);
        ASSERT_EQ(q.Connect("TCP", "127.0.0.1", Stack().PortText()), 1);
        ASSERT_EQ(q.ConnectOnlineDB("LoopBack"), 1);
        ASSERT_EQ(q.CreateParameterSet("PZ"), 1);
        ASSERT_EQ(q.CreateConfiguration("CZ"), 1);
        for (const char* name : {"J1", "J2"}) {
            ASSERT_EQ(q.CreateTemplate(name, "PZ", "CZ", true), 1) << name;
            ASSERT_EQ(q.SetTemplateText(name, kJobrixTwoLayers), 1) << name;
        }
        Release(q);
    }
    JobFile job;
    job.runs = 3;
    job.contRun = false;
    job.commandTimeout = 60;
    job.haltAllErrors = true;
    job.log = job.logActivity = job.logOverwrite = true;
    job.logFileName = Stack().Work() + "/two_LOG.XML";
    job.lines = {{"Mark", "J1", "(All Layers)", "PZ", "(Object Settings)", "CZ", "(Layer Settings)", "(Layer Settings)"},
                 {"Mark", "J2", "(All Layers)", "PZ", "(Object Settings)", "CZ", "(Layer Settings)", "(Layer Settings)"}};
    const std::string jobPath = Stack().Work() + "/two.xml";
    WriteAll(jobPath, JobFileText(job));

    const auto counted = [] {
        std::int64_t n = 0;
        Stack().Sim().WithController([&](sim::SimController& c) { n = c.PrintCounter(); });
        return n;
    };
    const std::int64_t before = counted();
    const std::size_t startsBefore = Starts();
    const JobrixRun run = RunJobrix(Stack(), {"-LoadXML", jobPath, "-Run", "-Close"}, 120s);
    ASSERT_TRUE(run.started) << run.stderrText;
    ASSERT_TRUE(run.ended) << "Jobrix still ran after 120 s:\n" << run.stderrText;
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    const std::string log = ReadAll(job.logFileName);
    EXPECT_EQ(LogOutline(log, false),
              "Jobrix_Log[1:Job Run[2:Cycle Nb. 1[3:Row Nb. 1 3:Row Nb. 2] 2:Cycle Nb. 2[3:Row Nb. 1 3:Row Nb. 2] "
              "2:Cycle Nb. 3[3:Row Nb. 1 3:Row Nb. 2]] E:Wait for Laser ready before reload database]")
        << log;
    EXPECT_EQ(LogOutline(log, true).find("Error("), std::string::npos) << log;
    EXPECT_EQ(Starts() - startsBefore, 6u) << "the controller's starts";
    EXPECT_EQ(counted() - before, 6) << "the controller's marking counter";
}

TEST_F(E2eJobrix, WithoutTheMainProgramJobrixEndsWithTheConnectionError)
{
    ASSERT_TRUE(Stack().StopMain()) << "the main program did not end on SIGTERM";
    WriteAll(Stack().Work() + "/empty.xml", JobFileText(JobFile{}));
    const JobrixRun run = RunJobrix(Stack(), {"-LoadXML", Stack().Work() + "/empty.xml", "-Run", "-Close"}, 30s);
    ASSERT_TRUE(run.started) << run.stderrText;
    ASSERT_TRUE(run.ended) << run.stderrText;
    EXPECT_NE(run.exitCode, 0);
    const std::string text = "Can't establish connection to Quorvantix Return code = ";
    const std::size_t at = run.stderrText.find(text);
    ASSERT_NE(at, std::string::npos) << run.stderrText;
    const char* first = run.stderrText.data() + at + text.size();
    int code = 0;
    const auto [end, ec] = std::from_chars(first, run.stderrText.data() + run.stderrText.size(), code);
    EXPECT_TRUE(ec == std::errc() && end != first) << run.stderrText;
    EXPECT_LT(code, 0) << run.stderrText;
}

}  // namespace
}  // namespace qx::test
