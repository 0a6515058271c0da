// What leaves for the laser decodes: a template with a QR code, a Data Matrix, a Code 128 and
// a DataBar Expanded code, each holding a serial number and a date, is marked through direct
// marking on the stack. The simulator's own reader turns the bytes that arrived on its
// marking-data port into steps; the mark steps are drawn as lines of the parameter set's line
// width (jumps draw nothing) and the image is read by zxing-cpp. Every code must give the
// data the job's fields held at that marking, and the next marking the next serial number.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <ctime>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client/api/CQuorvantix.h"
#include "core/model/CHead.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"
#include "core/persist/CPerDatabase.h"
#include "ctrlsim/SimController.h"
#include "ctrlsim/SimMarkData.h"
#include "tests/e2e/E2eStack.h"
#include "tests/e2e/E2eSuite.h"
#include "tests/e2e/E2eTexts.h"
#include "tests/support/barcode/Decoders.h"
#include "tests/support/barcode/MarkingSteps.h"

namespace qx::test {
namespace {

using client::CQuorvantix;
using sim::SimRecord;

const std::string& kCodesText = kCodesTemplateText;

// A code is read at 25 um a pixel (a Code 128 module of 0.3 mm is 12 pixels); the picture of
// the whole field is kept at 100 um.
constexpr double kCodeMicrometresPerPixel = 25.0;
constexpr double kFieldMicrometresPerPixel = 100.0;

// One marking's steps as the simulator read them: the words of one job on port 2230.
struct Marking {
    std::vector<std::string> steps;
    bool ended = false;
};

// Feeds the bytes of port 2230 that arrived since `from` through the simulator's reader, one
// reader per connection, and collects each job's steps.
std::vector<Marking> ReadMarkings(const sim::SimRecorder::Records& records, std::chrono::steady_clock::time_point from)
{
    std::map<int, sim::SimMarkData> readers;
    std::map<int, Marking> open;
    std::vector<Marking> jobs;
    for (const SimRecord& r : records) {
        if (r.time < from || r.channel != "2230" || r.dir != SimRecord::Dir::In)
            continue;
        const sim::SimMarkData::Result result = readers[r.client].Feed(r.bytes);
        EXPECT_TRUE(result.error.empty()) << result.error;
        for (const auto& step : result.steps) {
            Marking& job = open[r.client];
            if (!step.text.empty())
                job.steps.push_back(step.text);
            if (step.jobEnded) {
                job.ended = true;
                jobs.push_back(std::move(job));
                open.erase(r.client);
            }
        }
    }
    return jobs;
}

std::vector<Stroke> Strokes(const Marking& job, const std::map<int, double>& widthByLevel, std::string& problem)
{
    return StepStrokes(job.steps, widthByLevel, problem);
}

GreyImage Draw(const std::vector<Stroke>& strokes, const Area& area, double micrometres)
{
    return DrawStrokes(strokes, area, micrometres);
}

void SavePng(const GreyImage& image, const std::string& path)
{
    QImage png(image.width, image.height, QImage::Format_Grayscale8);
    for (int j = 0; j < image.height; ++j)
        std::copy_n(image.pixels.data() + static_cast<std::size_t>(j) * image.width, image.width, png.scanLine(j));
    EXPECT_TRUE(png.save(QString::fromStdString(path), "PNG")) << path;
}

// What a decoder gives without the GS1 brackets and separators.
std::string Plain(std::string text)
{
    std::erase_if(text, [](char c) { return c == '(' || c == ')' || c == '\x1d'; });
    return text;
}

class E2eDecode : public E2eSuite {
protected:
    // A client connected to the online database with a job of its own (set, configuration and
    // template `name`), which is the actual template.
    static void Connected(CQuorvantix& q, const std::string& name)
    {
        q.put_m_iCommandTimeout(10);
        ASSERT_EQ(q.Connect("TCP", "127.0.0.1", Stack().PortText()), 1);
        ASSERT_EQ(q.ConnectOnlineDB("LoopBack"), 1);
        ASSERT_EQ(q.CreateParameterSet("P" + name), 1);
        ASSERT_EQ(q.CreateConfiguration("C" + name), 1);
        ASSERT_EQ(q.CreateTemplate(name, "P" + name, "C" + name, true), 1);
        ASSERT_EQ(q.SetActualTemplate(name), 1);
    }

    // A delivered controller holds the marking head its configurations name ("Ostvalen", the
    // head a new configuration gets): without it nothing can be drawn for marking.
    static void NeedHead()
    {
        bool added = false;
        Stack().Sim().WithController([&](sim::SimController& controller) {
            CPerDatabase& db = controller.Database();
            added = db.GetEntry("Heads", "Ostvalen") != nullptr || db.InsertEntry(new CHead(&db), "Heads", "Ostvalen");
            controller.DatabaseChanged();
        });
        ASSERT_TRUE(added);
    }
    static void Release(CQuorvantix& q)
    {
        q.Disconnect();
    }
    // Line width in micrometres of each level of the set the direct marking copied over.
    static std::map<int, double> LineWidths()
    {
        std::map<int, double> widths;
        Stack().Sim().WithController([&](sim::SimController& controller) {
            auto* set = dynamic_cast<CParameterSet*>(controller.Database().GetEntry("PSet", "DirectPSet"));
            for (int level = 1; set && level <= 255; ++level)
                if (const PParameter* parameter = set->GetParameter(level))
                    widths[level] = parameter->GetLineWidth();
        });
        return widths;
    }
    // Marks the actual template directly and returns the steps of that one job. A job is some
    // hundred thousand steps: the recorder keeps far more than its default window here, and
    // the end is looked for by polling (a predicate runs under the recorder's lock at every
    // record and would hold up the simulator).
    static Marking MarkOnce(CQuorvantix& q)
    {
        Stack().Sim().Recorder().SetWindow(std::size_t{512} << 20);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(q.DirectMark(), 1);
        const auto until = start + 60s;
        std::vector<Marking> jobs;
        for (;;) {
            jobs = ReadMarkings(Stack().Sim().Recorder().Snapshot(), start);
            if (!jobs.empty() || std::chrono::steady_clock::now() >= until)
                break;
            std::this_thread::sleep_for(200ms);
        }
        EXPECT_EQ(jobs.size(), 1u) << "one marking job ended on the marking-data port";
        return jobs.empty() ? Marking{} : jobs.front();
    }
};

// A job's variable as a client reads it.
struct JobVariable {
    int32_t type = 0;
    std::string value;
    int32_t unit = 0;
};

// The variables of the online database's job as `ReadVarList` gives them, by name.
std::map<std::string, JobVariable> ReadJobVariables(CQuorvantix& q, std::string job)
{
    std::map<std::string, JobVariable> variables;
    const int32_t count = q.ReadVarList(0, job);
    EXPECT_GE(count, 0) << "ReadVarList";
    for (int16_t i = 1; i <= count; ++i)
        variables[q.get_m_VarName(0, job, i)] = {q.get_m_VarType(0, job, i), q.get_m_VarValue(0, job, i),
                                                  q.get_m_VarUnit(0, job, i)};
    return variables;
}

// The date a date variable shows by this machine's clock (the main program's and the
// simulator's): today moved by the variable's offset, in the template's two forms.
std::pair<std::string, std::string> ShownDate(const JobVariable& date)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    int amount = 0;
    std::from_chars(date.value.data(), date.value.data() + date.value.size(), amount);
    switch (date.unit) {
    case qx::client::qxcDaysUnit: local.tm_mday += amount; break;
    case qx::client::qxcWeeksUnit: local.tm_mday += 7 * amount; break;
    case qx::client::qxcMonthsUnit: local.tm_mon += amount; break;
    case qx::client::qxcYearsUnit: local.tm_year += amount; break;
    default: ADD_FAILURE() << "not a date offset's unit: " << date.unit;
    }
    local.tm_isdst = -1;
    std::mktime(&local);
    char dotted[16], gs1[8];
    std::strftime(dotted, sizeof dotted, "%d.%m.%Y", &local);
    std::strftime(gs1, sizeof gs1, "%y%m%d", &local);
    return {dotted, gs1};
}

struct CodeCase {
    const char* format;  // zxing-cpp's name
    Area area;           // where the template puts the code, its quiet zone included
    std::string expected;
};

TEST_F(E2eDecode, MarkedCodesReadAsTheTemplatesSerialAndDate)
{
    NeedHead();
    CQuorvantix q;
    q.put_m_iCommandTimeout(10);
    ASSERT_EQ(q.Connect("TCP", "127.0.0.1", Stack().PortText()), 1);
    ASSERT_EQ(q.ConnectOnlineDB("LoopBack"), 1);
    ASSERT_EQ(q.CreateParameterSet("P1"), 1);
    ASSERT_EQ(q.CreateConfiguration("C1"), 1);
    ASSERT_EQ(q.CreateTemplate("T1", "P1", "C1", true), 1);
    ASSERT_EQ(q.SetTemplateText("T1", kCodesText), 1);
    ASSERT_EQ(q.SetActualTemplate("T1"), 1);

    // The client's model learns of T1 (a template it creates is not added to it).
    ASSERT_EQ(q.ReadDatabaseObjects(0), 1);

    for (int marking = 1; marking <= 2; ++marking) {
        SCOPED_TRACE("marking " + std::to_string(marking));
        // A client moves one date on before the second marking; the other keeps its offset.
        if (marking == 2) {
            std::string days = "3";
            ASSERT_EQ(q.SetVarListClear(), 1);
            ASSERT_EQ(q.SetVarList(qx::client::qxcDateType, "dt", days, qx::client::qxcDaysUnit), 1);
            ASSERT_EQ(q.SetVarListApply(0, "T1"), 1);
        }
        // What the job shows a client before the marking is what the marking gives: the
        // serial starts at the template's start value and steps once per marking, the dates
        // are the day moved by their offsets.
        const std::map<std::string, JobVariable> variables = ReadJobVariables(q, "T1");
        ASSERT_EQ(variables.size(), 3u);
        ASSERT_TRUE(variables.contains("sn") && variables.contains("dt") && variables.contains("dg"));
        const JobVariable& sn = variables.at("sn");
        EXPECT_EQ(sn.type, qx::client::qxcSerialType);
        EXPECT_EQ(sn.value, marking == 1 ? "0041" : "0042");
        for (const auto& [name, days] : {std::pair{"dt", marking == 1 ? "0" : "3"}, std::pair{"dg", "0"}}) {
            EXPECT_EQ(variables.at(name).type, qx::client::qxcDateType) << name;
            EXPECT_EQ(variables.at(name).value, days) << name;
            EXPECT_EQ(variables.at(name).unit, qx::client::qxcDaysUnit) << name;
        }
        const std::string& serial = sn.value;
        const std::string dateBefore = ShownDate(variables.at("dt")).first;
        const std::string gs1Before = ShownDate(variables.at("dg")).second;
        const Marking job = MarkOnce(q);
        const std::string dateAfter = ShownDate(variables.at("dt")).first;
        const std::string gs1After = ShownDate(variables.at("dg")).second;
        ASSERT_TRUE(job.ended);
        const std::map<int, double> widths = LineWidths();
        ASSERT_FALSE(widths.empty()) << "the direct marking's parameter set is on the controller";
        std::string problem;
        const std::vector<Stroke> strokes = Strokes(job, widths, problem);
        ASSERT_TRUE(problem.empty()) << problem;
        ASSERT_FALSE(strokes.empty()) << "no mark step";
        const std::string base = E2eStack::ArtefactFolder("E2eDecode") + "/marking" + std::to_string(marking);
        SavePng(Draw(strokes, {0, 0, 100, 80}, kFieldMicrometresPerPixel), base + ".png");
        std::string steps;
        for (const std::string& step : job.steps)
            steps += step + "\n";
        WriteAll(base + ".steps", steps);

        // A marking around midnight may carry either day.
        for (const auto& [date, gs1Date] : {std::pair{dateBefore, gs1Before}, std::pair{dateAfter, gs1After}}) {
            const CodeCase codes[] = {
                {"QRCode", {0, 0, 40, 40}, "QR " + serial + " " + date},
                {"DataMatrix", {40, 0, 70, 40}, "DM " + serial + " " + date},
                {"Code128", {0, 40, 100, 60}, "C " + serial + " " + date},
                {"DataBarExpanded", {0, 60, 100, 80}, "0109501101530003" "11" + gs1Date + "21" + serial},
            };
            for (const CodeCase& c : codes) {
                const GreyImage image = Draw(strokes, c.area, kCodeMicrometresPerPixel);
                const std::string png = base + "-" + c.format + ".png";
                SavePng(image, png);
                const std::vector<DecodedSymbol> found = DecodeZXing(image, c.format);
                if (found.size() != 1u) {
                    ADD_FAILURE() << c.format << " not read in " << png;
                    continue;
                }
                if (Plain(found.front().text) == c.expected || date == dateAfter) {
                    EXPECT_EQ(Plain(found.front().text), c.expected) << c.format << " in " << png;
                }
            }
            if (dateBefore == dateAfter)
                break;
        }
    }
    Release(q);

    // A client that connects now reads, at its first request, what the next marking gives.
    CQuorvantix next;
    next.put_m_iCommandTimeout(10);
    ASSERT_EQ(next.Connect("TCP", "127.0.0.1", Stack().PortText()), 1);
    const std::map<std::string, JobVariable> after = ReadJobVariables(next, "T1");
    ASSERT_TRUE(after.contains("sn"));
    EXPECT_EQ(after.at("sn").value, "0043");
    Release(next);
}

// The strokes' extent across, in device units (0.1 um): leftmost and rightmost stroke ends.
std::pair<double, double> Across(const std::vector<Stroke>& strokes)
{
    double left = std::numeric_limits<double>::max(), right = std::numeric_limits<double>::lowest();
    for (const Stroke& s : strokes) {
        left = std::min({left, s.x0, s.x1});
        right = std::max({right, s.x0, s.x1});
    }
    return {left, right};
}

// A Code 128 whose prompt a client sets to a shorter value and then to a longer one than
// the template holds: every marking reads as the value of that moment, the bars of an
// earlier value never stay.
TEST_F(E2eDecode, ACodeReadsAsItsPromptAfterEveryChange)
{
    NeedHead();
    CQuorvantix q;
    ASSERT_NO_FATAL_FAILURE(Connected(q, "TW"));
    ASSERT_EQ(q.SetTemplateText("TW", kPromptCodeTemplateText), 1);
    ASSERT_EQ(q.SetActualTemplate("TW"), 1);
    ASSERT_EQ(q.ReadDatabaseObjects(0), 1);
    int marking = 0;
    for (std::string value : {"ABCDEFGH", "AB", "ABCDEFGHIJKL"}) {
        SCOPED_TRACE(value);
        if (marking++ > 0) {
            ASSERT_EQ(q.SetVarListClear(), 1);
            ASSERT_EQ(q.SetVarList(qx::client::qxcPromptType, "pw", value), 1);
            ASSERT_EQ(q.SetVarListApply(0, "TW"), 1);
        }
        const std::map<std::string, JobVariable> variables = ReadJobVariables(q, "TW");
        ASSERT_TRUE(variables.contains("pw"));
        EXPECT_EQ(variables.at("pw").value, value);
        const Marking job = MarkOnce(q);
        ASSERT_TRUE(job.ended);
        std::string problem;
        const std::vector<Stroke> strokes = Strokes(job, LineWidths(), problem);
        ASSERT_TRUE(problem.empty()) << problem;
        const GreyImage image = Draw(strokes, {0, 40, 100, 60}, kCodeMicrometresPerPixel);
        const std::string png = E2eStack::ArtefactFolder("E2eDecode") + "/prompt" + std::to_string(marking) + ".png";
        SavePng(image, png);
        const std::vector<DecodedSymbol> found = DecodeZXing(image, "Code128");
        ASSERT_EQ(found.size(), 1u) << "not read in " << png;
        EXPECT_EQ(found.front().text, value) << png;
    }
    Release(q);
}

// A client marks its job directly and leaves; in a new session another client changes the
// job's prompt through an XML telegram (the variable's value by its location in the data
// tree) and marks again. The direct marking's helper job is no job of the plant: the actual
// template is still the client's, the telegram finds its variable (Result 0) and the marked
// Code 128 reads as the new value.
TEST_F(E2eDecode, AnXmlTelegramAfterADirectMarkingChangesTheJobsVariable)
{
    NeedHead();
    {
        CQuorvantix q;
        ASSERT_NO_FATAL_FAILURE(Connected(q, "TX"));
        ASSERT_EQ(q.SetTemplateText("TX", kPromptCodeTemplateText), 1);
        ASSERT_EQ(q.SetActualTemplate("TX"), 1);
        ASSERT_EQ(q.ReadDatabaseObjects(0), 1);
        const Marking first = MarkOnce(q);
        ASSERT_TRUE(first.ended);
        Release(q);
    }
    CQuorvantix q;
    q.put_m_iCommandTimeout(10);
    ASSERT_EQ(q.Connect("TCP", "127.0.0.1", Stack().PortText()), 1);
    ASSERT_EQ(q.ConnectOnlineDB("LoopBack"), 1);
    std::string actual;
    ASSERT_EQ(q.GetActualTemplate(actual), 1);
    EXPECT_EQ(actual, "TX");
    int arrivals = 0;
    std::string answer;
    q.OnXMLArrival = [&] {
        ++arrivals;
        answer = q.m_XmlData;
    };
    const std::string value = "XML4711";
    const std::string location = "/Root/Databases/Database/Templates/Template[attribute::Name=\"TX\"]/Variables/"
                                 "Variable[attribute::Name=\"pw\"]/Prompt/Value";
    const std::string document = "<Commands><Command Action=\"modify\" Location='" + location + "'><Value>" + value +
                                 "</Value></Command></Commands>";
    // The answer is a telegram, not a reply: the call runs into its (shortest) time-out and
    // the telegram comes in that wait or in the next command's.
    q.put_m_iCommandTimeout(1);
    std::string reply;
    q.ProtocolHub(":XML:" + document + ":", reply);
    q.put_m_iCommandTimeout(10);
    ASSERT_EQ(q.ReadDatabaseObjects(0), 1);
    EXPECT_EQ(arrivals, 1);
    EXPECT_NE(answer.find("Result=\"0\""), std::string::npos) << answer;
    const std::map<std::string, JobVariable> variables = ReadJobVariables(q, "TX");
    ASSERT_TRUE(variables.contains("pw"));
    EXPECT_EQ(variables.at("pw").value, value);

    const Marking job = MarkOnce(q);
    ASSERT_TRUE(job.ended);
    std::string problem;
    const std::vector<Stroke> strokes = Strokes(job, LineWidths(), problem);
    ASSERT_TRUE(problem.empty()) << problem;
    const GreyImage image = Draw(strokes, {0, 40, 100, 60}, kCodeMicrometresPerPixel);
    const std::string png = E2eStack::ArtefactFolder("E2eDecode") + "/xml-after-direct.png";
    SavePng(image, png);
    const std::vector<DecodedSymbol> found = DecodeZXing(image, "Code128");
    ASSERT_EQ(found.size(), 1u) << "not read in " << png;
    EXPECT_EQ(found.front().text, value) << png;
    Release(q);
}

// The same after a job change and a reconnect: the client that marked TX directly chooses
// another job, TY, marks it directly too and leaves; a third session finds TY as the actual
// job (no helper of the direct marking), changes TX's prompt through an XML telegram (Result
// 0, in the job its location names), chooses TX again and marks: the code reads the new value.
TEST_F(E2eDecode, AnXmlTelegramAfterADirectMarkingAJobChangeAndAReconnectChangesTheNamedJob)
{
    NeedHead();
    {
        CQuorvantix q;
        ASSERT_NO_FATAL_FAILURE(Connected(q, "TV"));
        ASSERT_EQ(q.SetTemplateText("TV", kPromptCodeTemplateText), 1);
        ASSERT_EQ(q.SetActualTemplate("TV"), 1);
        ASSERT_EQ(q.ReadDatabaseObjects(0), 1);
        ASSERT_TRUE(MarkOnce(q).ended);
        ASSERT_EQ(q.CreateParameterSet("PTY"), 1);
        ASSERT_EQ(q.CreateConfiguration("CTY"), 1);
        ASSERT_EQ(q.CreateTemplate("TY", "PTY", "CTY", true), 1);
        ASSERT_EQ(q.SetTemplateText("TY", kPromptCodeTemplateText), 1);
        ASSERT_EQ(q.SetActualTemplate("TY"), 1);
        ASSERT_EQ(q.ReadDatabaseObjects(0), 1);
        ASSERT_TRUE(MarkOnce(q).ended);
        Release(q);
    }
    CQuorvantix q;
    q.put_m_iCommandTimeout(10);
    ASSERT_EQ(q.Connect("TCP", "127.0.0.1", Stack().PortText()), 1);
    ASSERT_EQ(q.ConnectOnlineDB("LoopBack"), 1);
    std::string actual;
    ASSERT_EQ(q.GetActualTemplate(actual), 1);
    EXPECT_EQ(actual, "TY");
    int arrivals = 0;
    std::string answer;
    q.OnXMLArrival = [&] {
        ++arrivals;
        answer = q.m_XmlData;
    };
    const std::string value = "JOB0815";
    const std::string location = "/Root/Databases/Database/Templates/Template[attribute::Name=\"TV\"]/Variables/"
                                 "Variable[attribute::Name=\"pw\"]/Prompt/Value";
    const std::string document = "<Commands><Command Action=\"modify\" Location='" + location + "'><Value>" + value +
                                 "</Value></Command></Commands>";
    q.put_m_iCommandTimeout(1);
    std::string reply;
    q.ProtocolHub(":XML:" + document + ":", reply);
    q.put_m_iCommandTimeout(10);
    ASSERT_EQ(q.ReadDatabaseObjects(0), 1);
    EXPECT_EQ(arrivals, 1);
    EXPECT_NE(answer.find("Result=\"0\""), std::string::npos) << answer;
    // The named job took the value; the actual one kept its own.
    EXPECT_EQ(ReadJobVariables(q, "TV").at("pw").value, value);
    EXPECT_NE(ReadJobVariables(q, "TY").at("pw").value, value);

    ASSERT_EQ(q.SetActualTemplate("TV"), 1);
    ASSERT_EQ(q.ReadDatabaseObjects(0), 1);
    const Marking job = MarkOnce(q);
    ASSERT_TRUE(job.ended);
    std::string problem;
    const std::vector<Stroke> strokes = Strokes(job, LineWidths(), problem);
    ASSERT_TRUE(problem.empty()) << problem;
    const GreyImage image = Draw(strokes, {0, 40, 100, 60}, kCodeMicrometresPerPixel);
    const std::string png = E2eStack::ArtefactFolder("E2eDecode") + "/xml-after-direct-job-change.png";
    SavePng(image, png);
    const std::vector<DecodedSymbol> found = DecodeZXing(image, "Code128");
    ASSERT_EQ(found.size(), 1u) << "not read in " << png;
    EXPECT_EQ(found.front().text, value) << png;
    Release(q);
}

// A Code 128 holding a serial number, marked once; then the template's text is stored again
// through the main program and marked: a counter the new text defines otherwise (another
// name, start, step or end) is a new counter and starts at its start value; the same
// counter, also one that moved, got a field in front of it or marks each value more often,
// goes on from where it was.
TEST_F(E2eDecode, ASerialGoesOnOnlyWhileTheTextKeepsItsCounter)
{
    NeedHead();
    const auto code = [](const std::string& fields) {
        return "ABS(5,45) BC(BC128,0.3,10,10,OFF,NONE,OFF,1,2,1) " + fields + "\n";
    };
    const std::string counter = "Serial(\"0041\",\"0099\",1,1,zero,0,9,\"sn\")";
    struct Row {
        const char* change;
        std::string next;  // the template's second text
        std::string read;  // what its marking reads
    };
    const Row rows[] = {
        {"unchanged", code(counter), "0042"},
        {"moved", "ABS(6,45) BC(BC128,0.3,10,10,OFF,NONE,OFF,1,2,1) " + counter + "\n", "0042"},
        {"a prompt in front", code("Prompt(2,\"XY\",\"px\") " + counter), "XY0042"},
        {"start", code("Serial(\"0031\",\"0099\",1,1,zero,0,9,\"sn\")"), "0031"},
        {"name", code("Serial(\"0041\",\"0099\",1,1,zero,0,9,\"sm\")"), "0041"},
        {"step", code("Serial(\"0041\",\"0099\",2,1,zero,0,9,\"sn\")"), "0041"},
        {"end", code("Serial(\"0041\",\"0089\",1,1,zero,0,9,\"sn\")"), "0041"},
        {"markings per value", code("Serial(\"0041\",\"0099\",1,2,zero,0,9,\"sn\")"), "0042"},
        {"plain text", code("\"0077\""), "0077"},
    };
    CQuorvantix q;
    ASSERT_NO_FATAL_FAILURE(Connected(q, "TK"));
    const auto markAndRead = [&](const std::string& png) {
        const Marking job = MarkOnce(q);
        EXPECT_TRUE(job.ended);
        std::string problem;
        const std::vector<Stroke> strokes = Strokes(job, LineWidths(), problem);
        EXPECT_TRUE(problem.empty()) << problem;
        const GreyImage image = Draw(strokes, {0, 40, 100, 60}, kCodeMicrometresPerPixel);
        SavePng(image, png);
        const std::vector<DecodedSymbol> found = DecodeZXing(image, "Code128");
        EXPECT_EQ(found.size(), 1u) << "not read in " << png;
        return found.size() == 1u ? found.front().text : std::string();
    };
    int number = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        // Each row has a job of its own, so that no counter comes from an earlier row.
        const std::string name = "TK" + std::to_string(++number);
        const std::string base = E2eStack::ArtefactFolder("E2eDecode") + "/counter" + std::to_string(number);
        ASSERT_EQ(q.CreateTemplate(name, "PTK", "CTK", true), 1);
        ASSERT_EQ(q.SetTemplateText(name, code(counter)), 1);
        ASSERT_EQ(q.SetActualTemplate(name), 1);
        EXPECT_EQ(markAndRead(base + "a.png"), "0041");
        ASSERT_EQ(q.SetTemplateText(name, row.next), 1);
        EXPECT_EQ(markAndRead(base + "b.png"), row.read);
    }
    Release(q);
}

// The pieces of one line, stored through the main program, mark as wide as the one text
// they make: the language goes on where the last piece ended.
TEST_F(E2eDecode, PiecesOfALineStoredRemotelyMarkAsOneText)
{
    NeedHead();
    CQuorvantix q;
    ASSERT_NO_FATAL_FAILURE(Connected(q, "TP"));
    const std::pair<std::string, std::string> rows[] = {
        {"ABS(5,5) \"AB\" \"CD\"\n", "ABS(5,5) \"ABCD\"\n"},
        {"ABS(5,5) \"LOT \" Serial(\"0041\",\"9999\",1,1,zero,0,9,\"ls\")\n", "ABS(5,5) \"LOT 0041\"\n"},
        {"ABS(5,5) \"LOT \" Prompt(4,\"1234\",\"lp\") \" SN\"\n", "ABS(5,5) \"LOT 1234 SN\"\n"},
    };
    for (const auto& [pieces, whole] : rows) {
        SCOPED_TRACE(pieces);
        std::pair<double, double> across[2];
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(q.SetTemplateText("TP", k == 0 ? pieces : whole), 1);
            const Marking job = MarkOnce(q);
            ASSERT_TRUE(job.ended);
            std::string problem;
            const std::vector<Stroke> strokes = Strokes(job, LineWidths(), problem);
            ASSERT_TRUE(problem.empty()) << problem;
            ASSERT_FALSE(strokes.empty());
            across[k] = Across(strokes);
        }
        EXPECT_NEAR(across[0].first, across[1].first, 10.0) << "starts where the text starts";
        EXPECT_NEAR(across[0].second, across[1].second, 10.0) << "as wide as the one text";
    }
    Release(q);
}

// A text the main program stores comes back as it stores it again: the first store gives
// the text the program keeps, for every text the scenarios give it, of the actual template
// and of another one.
TEST_F(E2eDecode, AStoredTextIsStoredAgainUnchanged)
{
    CQuorvantix q;
    ASSERT_NO_FATAL_FAILURE(Connected(q, "TS"));
    ASSERT_EQ(q.CreateTemplate("TO", "PTS", "CTS", true), 1);
    ASSERT_EQ(q.SetActualTemplate("TS"), 1);
    const std::string texts[] = {
        kScenarioTemplateText,
        kJobrixTemplateText,
        kCodesTemplateText,
        kPromptCodeTemplateText,
        "ABS(5,5) \"AB\" \"CD\"\n",
        "ABS(5,5) \"LOT\" ABS(5,45) BC(BC128,0.3,10,10,OFF,NONE,OFF,1,2,1) \"AB\"\n",
        "ABS(5,5) \"LOT \" Date(dd|.|mm|.|yyyy|,\"ld\") \" SN \" Serial(\"0041\",\"9999\",1,1,zero,0,9,\"ls\")\n",
    };
    for (const char* name : {"TS", "TO"}) {
        for (const std::string& given : texts) {
            SCOPED_TRACE(std::string(name) + ": " + given);
            ASSERT_EQ(q.SetTemplateText(name, given), 1);
            std::string first, second;
            ASSERT_EQ(q.GetTemplateText(name, first), 1);
            ASSERT_EQ(q.SetTemplateText(name, first), 1);
            ASSERT_EQ(q.GetTemplateText(name, second), 1);
            EXPECT_EQ(second, first);
        }
    }
    Release(q);
}

}  // namespace
}  // namespace qx::test
