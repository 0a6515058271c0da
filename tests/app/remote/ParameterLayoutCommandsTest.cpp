// The parameter-set, configuration, layout, layer, job-data and graphics commands as a
// client sends them: argument checks, the operation each reaches with which values, and
// the reply. The executor records every call and answers a scripted result.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RemoteTestSupport.h"
#include "app/remote/CommandV1.h"
#include "app/remote/IJobDataCommands.h"
#include "app/remote/ILayoutCommands.h"
#include "app/remote/IParameterSetCommands.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

// Stands in for the executor behind the remote server and turns each operation that a client
// command reaches into one line of text. An override joins its arguments with a bar and passes
// them to Record, which stores the line, fills the out text if there is one and returns the
// scripted result. The fixture below hands this object to the server, sends request telegrams over
// a client session, and compares both the reply and the stored lines. A request refused by an
// argument check must leave no line at all. The list of calls is shared with the server, so it is
// touched only under the mutex.
class LayoutRecordingExecutor : public CQuorvantixCommands,
                                public qx::remote::IParameterSetCommands,
                                public qx::remote::ILayoutCommands,
                                public qx::remote::IJobDataCommands {
public:
    // The object is its own implementation of the three topics, so a command routed through a
    // topic pointer lands in the overrides below. Topics not named here keep their default.
    LayoutRecordingExecutor() { SetTopics({.parameterSets = this, .layout = this, .jobData = this}); }

    // Returned by the operations through Record, except CenterXY, which has a fixed answer. A test
    // that wants an error reply sets this before it sends the first request.
    int result = qxcOk;
    // The text handed out by each getter that has a text result. It shows up in the expected
    // replies as the T in, for example, :ParameterSet:T:.
    std::string out = "T";
    std::vector<std::string> calls;

    // Stores the call and plays the scripted answer. The text pointer is null for operations
    // without a text result.
    int Record(std::string call, std::string* text = nullptr)
    {
        // Held to the end of the function, so the stored call and the scripted answer belong
        // together even if Check looks at the list from another thread.
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(std::move(call));
        // The out text is filled even when result is an error code. That lets a test prove that
        // the command code drops the value on failure instead of sending it.
        if (text)
            *text = out;
        return result;
    }
    // Puts a bar before a part only once some text has been gathered. An empty part at the end
    // stays visible, as in J|L|2| for an empty script, but an empty part at the front leaves no
    // trace: {"", "a"} gives just a.
    static std::string Join(std::initializer_list<std::string> parts)
    {
        std::string text;
        for (const std::string& part : parts)
            text += (text.empty() ? "" : "|") + part;
        return text;
    }

    int SetParameterSet(const std::string& t, const std::string& s) override { return Record("SetParameterSet " + Join({t, s})); }
    int GetParameterSet(const std::string& t, std::string& s) override { return Record("GetParameterSet " + t, &s); }
    int CreateParameterSet(const std::string& n, const std::string& s) override
    {
        return Record("CreateParameterSet " + Join({n, s}));
    }
    int EditParameterSet(const std::string& n, int i, const std::string& p, const std::string& v) override
    {
        // The index is written back from the int, so the line shows the value after conversion: a
        // request with abc is recorded as 0.
        return Record("EditParameterSet " + Join({n, std::to_string(i), p, v}));
    }
    int GetParameterValue(const std::string& n, const std::string& i, const std::string& p, std::string& v) override
    {
        return Record("GetParameterValue " + Join({n, i, p}), &v);
    }
    int GetParameterSetValues(const std::string& n, std::string& t) override { return Record("GetParameterSetValues " + n, &t); }
    int AddIndexLevel(const std::string& n, int i) override { return Record("AddIndexLevel " + Join({n, std::to_string(i)})); }
    int DeleteIndexLevel(const std::string& n) override { return Record("DeleteIndexLevel " + n); }
    int GetNumberIndexLevels(const std::string& n, std::string& t) override { return Record("GetNumberIndexLevels " + n, &t); }
    int CreateProductConfiguration(const std::string& n) override { return Record("CreateProductConfiguration " + n); }
    int EditProductConfiguration(const std::string& n, const std::string& p, const std::string& v) override
    {
        return Record("EditProductConfiguration " + Join({n, p, v}));
    }
    int SetProductConfiguration(const std::string& t, const std::string& c) override
    {
        return Record("SetProductConfiguration " + Join({t, c}));
    }
    int GetProductConfiguration(const std::string& t, std::string& c) override { return Record("GetProductConfiguration " + t, &c); }
    int GetProductConfigurationValue(const std::string& n, const std::string& p, std::string& v) override
    {
        return Record("GetProductConfigurationValue " + Join({n, p}), &v);
    }
    int CenterXY(float x, float y) override
    {
        char text[64];
        // %g drops trailing zeros, so 1.5 and 2 are recorded as 1.5|2. The casts only spell out
        // the promotion to double that a variadic call makes anyway.
        std::snprintf(text, sizeof text, "CenterXY %g|%g", static_cast<double>(x), static_cast<double>(y));
        // The return value is dropped on purpose, so the scripted result has no influence on this
        // operation.
        Record(text);
        return qxcUndefinedError;  // the editor could not centre: the client still gets ACK
    }
    int GroupSelectedComps() override { return Record("GroupSelectedComps"); }
    int GroupAllComps() override { return Record("GroupAllComps"); }
    int UnGroupComps() override { return Record("UnGroupComps"); }
    int SetCompPosition(std::int32_t x, std::int32_t y) override
    {
        return Record("SetCompPosition " + Join({std::to_string(x), std::to_string(y)}));
    }
    int SetCompRotation(std::int32_t r) override { return Record("SetCompRotation " + std::to_string(r)); }
    int SetCompSize(std::int32_t w, std::int32_t h) override
    {
        return Record("SetCompSize " + Join({std::to_string(w), std::to_string(h)}));
    }
    int GetCompProps(std::int32_t& l, std::int32_t& t, std::int32_t& w, std::int32_t& h, std::int32_t& r) override
    {
        // Five distinct values, so a reply that swaps two of them fails the comparison. They are
        // set whatever the result is, and no text pointer goes to Record because the command code
        // itself has to format the numbers.
        l = 10000, t = 20000, w = 5000, h = 3000, r = 450000;
        return Record("GetCompProps");
    }
    int GetLayerNames(const std::string& t, std::string& x) override { return Record("GetLayerNames " + t, &x); }
    int GetLayers(const std::string& t, std::string& x) override { return Record("GetLayers " + t, &x); }
    int SetLayerRepeat(const std::string& t, const std::string& l, int c) override
    {
        return Record("SetLayerRepeat " + Join({t, l, std::to_string(c)}));
    }
    int SetLayerDelay(const std::string& t, const std::string& l, int d) override
    {
        return Record("SetLayerDelay " + Join({t, l, std::to_string(d)}));
    }
    int SetIndexLevelForLayer(const std::string& t, const std::string& l, int v) override
    {
        return Record("SetIndexLevelForLayer " + Join({t, l, std::to_string(v)}));
    }
    int SetLayerLocked(const std::string& t, const std::string& l, bool b) override
    {
        // The flag is recorded as 1 or 0, which shows how the command code read the client's word,
        // such as yes or 2.
        return Record("SetLayerLocked " + Join({t, l, b ? "1" : "0"}));
    }
    int SetLayerPrint(const std::string& t, const std::string& l, bool b) override
    {
        return Record("SetLayerPrint " + Join({t, l, b ? "1" : "0"}));
    }
    int SaveMode(const std::string& m) override { return Record("SaveMode " + m); }
    int CreateLayer(const std::string& t, const std::string& l) override { return Record("CreateLayer " + Join({t, l})); }
    int DeleteLayer(const std::string& t, const std::string& l) override { return Record("DeleteLayer " + Join({t, l})); }
    int RenameLayer(const std::string& t, const std::string& l, const std::string& n) override
    {
        return Record("RenameLayer " + Join({t, l, n}));
    }
    int GetLayerAttributes(const std::string& t, const std::string& l, std::string& x) override
    {
        return Record("GetLayerAttributes " + Join({t, l}), &x);
    }
    int SetLayerAttributes(const std::string& t, const std::string& l, const std::string& p) override
    {
        return Record("SetLayerAttributes " + Join({t, l, p}));
    }
    int GetNumberOfLayers(const std::string& t, std::string& x) override { return Record("GetNumberOfLayers " + t, &x); }
    int GetLayerByVisibleSequence(const std::string& t, int n, std::string& x) override
    {
        return Record("GetLayerByVisibleSequence " + Join({t, std::to_string(n)}), &x);
    }
    int GetLayerScriptCode(const std::string& t, const std::string& l, int n, std::string& x) override
    {
        return Record("GetLayerScriptCode " + Join({t, l, std::to_string(n)}), &x);
    }
    int SetLayerScriptCode(const std::string& t, const std::string& l, int n, const std::string& x) override
    {
        // The script text comes last and is stored unchanged, so colons inside it can be checked
        // in the recorded line.
        return Record("SetLayerScriptCode " + Join({t, l, std::to_string(n), x}));
    }
    int SetDate(const std::string& v, const std::string& u, const std::string& a) override
    {
        return Record("SetDate " + Join({v, u, a}));
    }
    int SetTime(const std::string& v, const std::string& u, const std::string& a) override
    {
        return Record("SetTime " + Join({v, u, a}));
    }
    int SetSerial(const std::string& v, const std::string& a) override { return Record("SetSerial " + Join({v, a})); }
    int SetExternText(const std::string& v, const std::string& a) override { return Record("SetExternText " + Join({v, a})); }
    int SetVarList(const std::string& s, const std::string& j, const std::string& l) override
    {
        return Record("SetVarList " + Join({s, j, l}));
    }
    int GetVarList(const std::string& s, const std::string& j, std::string& l) override
    {
        return Record("GetVarList " + Join({s, j}), &l);
    }
    int SetMarkableMatrixCells(const std::string& s, const std::string& j, const std::string& f) override
    {
        return Record("SetMarkableMatrixCells " + Join({s, j, f}));
    }
    int GetGraphics(const std::string& s, const std::string& j, std::string& svg, int l, int t, int w, int h,
                    const std::string& f) override
    {
        // The recorded order leaves out the SVG, which is an output, and puts the filter text
        // last. When the client sends none, the line ends in a bare bar.
        return Record("GetGraphics " + Join({s, j, std::to_string(l), std::to_string(t), std::to_string(w),
                                             std::to_string(h), f}),
                      &svg);
    }
    int SetTemplateAdjust(const std::string& j, int x, int y, int r) override
    {
        return Record("SetTemplateAdjust " + Join({j, std::to_string(x), std::to_string(y), std::to_string(r)}));
    }
    int GetTemplateAdjust(const std::string& j, std::string& t) override { return Record("GetTemplateAdjust " + j, &t); }
    int GetMarkingTimeLaser(std::string& t) override { return Record("GetMarkingTimeLaser", &t); }
    int GetMarkingTimeCalc(std::string& t) override { return Record("GetMarkingTimeCalc", &t); }

    // Guards calls. Check must not hold it while it waits for a reply, because Record needs it
    // before the operation can finish.
    std::mutex mutex;
};

// The reply telegram for a body: the ten-digit length and the body.
std::string Telegram(const std::string& body)
{
    // Ten digits and the terminating zero fit with room to spare.
    char prefix[16];
    // The precision pads with zeros: the five characters of :ACK: give 0000000005:ACK:.
    std::snprintf(prefix, sizeof prefix, "%.10d", static_cast<int>(body.size()));
    return prefix + body;
}

// One row of a table: what is sent, what must come back and what must have been recorded. The
// members are bare pointers, so a string built at run time has to outlive the call to Check.
struct LayoutCase {
    const char* request;
    const char* reply;  // the body
    const char* call;   // "" when no operation may run
};

// Starts a server whose executor is the recorder and opens one client session for the whole test.
// The tests are mostly tables handed to Check.
class ParameterLayoutCommands : public qx::test::RemoteServer {
protected:
    void SetUp() override
    {
        // Must come first, because the lines below use what the base fixture provides, such as the
        // port.
        RemoteServer::SetUp();
        // Puts the handlers in place before a client can connect. It runs again for each test of
        // this fixture, so registering must bear repetition.
        RegisterParameterLayoutCommands();
        RemoteServerOptions options;
        options.settings.basePort = basePort;
        options.settings.waitSeconds = 20;
        // The server gets a plain pointer. The recorder is destroyed before the base part of the
        // fixture, so the server must be finished with it by then.
        options.executor = &recorder;
        options.clients = &clients;
        options.startEvent = &start;
        // Swallows messages, so a test run neither shows nor waits for anything.
        options.showMessage = [](std::string_view) {};
        server.Start(options);
        // The event is set after Start and before the client connects.
        start.Set();
        client = OpenClient();
    }

    // Runs the table; each row on the same session.
    void Check(const std::vector<LayoutCase>& cases)
    {
        for (const LayoutCase& row : cases) {
            SCOPED_TRACE(row.request);
            {
                // The inner block releases the lock before the request goes out. Kept any longer,
                // it would block Record and the row would end without its reply.
                std::lock_guard<std::mutex> lock(recorder.mutex);
                recorder.calls.clear();
            }
            // A failed send ends the whole table, since later rows need the same session. The
            // trace names the request of the row that failed.
            ASSERT_TRUE(client->Request(row.request));
            // Reading the reply comes before looking at the calls, because the reply is what shows
            // that the command has been handled. As the session is shared, an error reply must
            // also leave the connection usable for the next row.
            EXPECT_EQ(client->ReadTelegram(5s), Telegram(row.reply));
            std::lock_guard<std::mutex> lock(recorder.mutex);
            // Whole lists are compared, so a second or an additional operation fails the row as
            // well as a wrong one. With an empty call text nothing may have been recorded, which
            // shows that the check stopped the command before the executor.
            if (*row.call)
                EXPECT_EQ(recorder.calls, std::vector<std::string>{row.call});
            else
                EXPECT_TRUE(recorder.calls.empty());
        }
    }

    // Declared before the client and therefore destroyed after it.
    LayoutRecordingExecutor recorder;
    std::unique_ptr<qx::test::RawClient> client;
};

TEST_F(ParameterLayoutCommands, ParameterSetsAndConfigurations)
{
    // Error 2 answers a missing argument. CreateParameterSet is the exception: without a second
    // argument it passes Paper. The index of EditParameterSet is converted, so abc becomes 0,
    // while GetParameterValue passes its index on as text, so x1 arrives unchanged. AddIndexLevel
    // lets -1 through to the executor. The empty field in J::C is skipped. Reply names do not
    // always follow the command name: GetParameterSetValues is answered with SendParameterSet.
    Check({
        {":SetParameterSet:J:P:", ":ACK:", "SetParameterSet J|P"},
        {":SetParameterSet:J:", ":Error:2:", ""},
        {":GetParameterSet:J:", ":ParameterSet:T:", "GetParameterSet J"},
        {":CreateParameterSet:A:", ":ACK:", "CreateParameterSet A|Paper"},
        {":CreateParameterSet:A:B:", ":ACK:", "CreateParameterSet A|B"},
        {":CreateParameterSet:", ":Error:2:", ""},
        {":EditParameterSet:P:abc:LaserPower:50:", ":ACK:", "EditParameterSet P|0|LaserPower|50"},
        {":EditParameterSet:P:3:LaserPower:", ":Error:2:", ""},
        {":GetParameterValue:P:1:", ":Error:2:", ""},
        {":GetParameterValue:P:x1:vMark:", ":ParameterValue:T:", "GetParameterValue P|x1|vMark"},
        {":GetParameterSetValues:P:", ":SendParameterSet:T:", "GetParameterSetValues P"},
        {":AddIndexLevel:P:-1:", ":ACK:", "AddIndexLevel P|-1"},
        {":AddIndexLevel:P:", ":Error:2:", ""},
        {":DeleteIndexLevel:P:", ":ACK:", "DeleteIndexLevel P"},
        {":GetNumberIndexLevels:P:", ":IndexLevels:T:", "GetNumberIndexLevels P"},
        {":CreateProductConfiguration:C:", ":ACK:", "CreateProductConfiguration C"},
        {":EditProductConfiguration:C:ConsTrigger:", ":Error:2:", ""},
        {":EditProductConfiguration:C:ConsTrigger:1:", ":ACK:", "EditProductConfiguration C|ConsTrigger|1"},
        {":SetProductConfiguration:J::C:", ":ACK:", "SetProductConfiguration J|C"},
        {":GetProductConfiguration:J:", ":ProductConfiguration:T:", "GetProductConfiguration J"},
        {":GetProductConfigurationValue:C:ConsTrigger:", ":ProductConfigurationValue:T:",
         "GetProductConfigurationValue C|ConsTrigger"},
        {":GetProductConfigurationValue:C:", ":Error:2:", ""},
    });
}

TEST_F(ParameterLayoutCommands, ExecutorCodesReachTheClientWithoutAnOutValue)
{
    // Set before the first request, so it applies to all rows. The code reaches the client as
    // Error 28.
    recorder.result = CQuorvantixCommands::qxcTemplateInUseError;
    // The recorder fills its outputs in spite of the error, so a body of only :Error:28: proves
    // that they are discarded. The rows cover a plain setter, a text result, the five numbers and
    // the graphics. GetGraphics without a box passes four zeros and an empty filter.
    Check({
        {":SetParameterSet:J:P:", ":Error:28:", "SetParameterSet J|P"},
        {":GetParameterSet:J:", ":Error:28:", "GetParameterSet J"},
        {":GetCompProps:", ":Error:28:", "GetCompProps"},
        {":GetGraphics:actual:J:", ":Error:28:", "GetGraphics actual|J|0|0|0|0|"},
    });
}

TEST_F(ParameterLayoutCommands, LayoutChecksAndConversions)
{
    // Limits are inclusive: 11250000 passes as a position and 11250001 gives Error 38. Sizes have
    // an upper limit only, so -5 passes. A rotation is multiplied by ten and cut toward zero:
    // 12.34 becomes 123 and -0.05 becomes 0. Text that is no number counts as 0, but nan and 1e300
    // must be refused before the conversion, since neither fits an integer. CenterXY is
    // acknowledged although the recorder returns an error. The 450000 from GetCompProps is sent
    // back unscaled.
    Check({
        {":SetCompPosition:11250000:-7500000:", ":ACK:", "SetCompPosition 11250000|-7500000"},
        {":SetCompPosition:-11250000:7500000:", ":ACK:", "SetCompPosition -11250000|7500000"},
        {":SetCompPosition:11250001:0:", ":Error:38:", ""},
        {":SetCompPosition:0:-7500001:", ":Error:38:", ""},
        {":SetCompPosition:5:", ":Error:2:", ""},
        {":SetCompRotation:-360:", ":ACK:", "SetCompRotation -3600"},
        {":SetCompRotation:12.34:", ":ACK:", "SetCompRotation 123"},
        {":SetCompRotation:-0.05:", ":ACK:", "SetCompRotation 0"},
        {":SetCompRotation:abc:", ":ACK:", "SetCompRotation 0"},
        {":SetCompRotation:360:", ":ACK:", "SetCompRotation 3600"},
        {":SetCompRotation:360.1:", ":Error:37:", ""},
        {":SetCompRotation:400:", ":Error:37:", ""},
        {":SetCompRotation:nan:", ":Error:37:", ""},
        {":SetCompRotation:1e300:", ":Error:37:", ""},
        {":SetCompRotation:", ":Error:2:", ""},
        {":SetCompSize:22500001:1:", ":Error:36:", ""},
        {":SetCompSize:1:15000001:", ":Error:36:", ""},
        {":SetCompSize:22500000:15000000:", ":ACK:", "SetCompSize 22500000|15000000"},
        {":SetCompSize:-5:-5:", ":ACK:", "SetCompSize -5|-5"},
        {":CenterXY:1.5:2:", ":ACK:", "CenterXY 1.5|2"},
        {":CenterXY:1:", ":Error:2:", ""},
        {":GroupSelectedComps:", ":ACK:", "GroupSelectedComps"},
        {":GroupAllComps:ignored:", ":ACK:", "GroupAllComps"},
        {":UnGroupComps:", ":ACK:", "UnGroupComps"},
        {":GetCompProps:", ":CompProps:10000:20000:5000:3000:450000:", "GetCompProps"},
    });
}

TEST_F(ParameterLayoutCommands, LayerChecks)
{
    // Names of 30 characters are refused for templates and for new layers, as are a quote in a new
    // layer name and an empty new name. Index levels run from 1 to 1024. For the lock flag 0 means
    // off, while yes and 2 mean on; SaveMode compares the exact text, so 01 fails. Attributes and
    // scripts keep their inner colons: Visible:0:Color:255 arrives as one argument. An empty
    // script is accepted when its field is present. The lower-case l in NumberOflayers is part of
    // the expected reply.
    Check({
        {":GetLayerNames:J:", ":SendLayerNames:T:", "GetLayerNames J"},
        {":GetLayerNames:J23456789012345678901234567890:", ":Error:2:", ""},
        {":GetLayers:J:", ":SendLayers:T:", "GetLayers J"},
        {":GetLayers:", ":Error:2:", ""},
        {":SetLayerRepeat:J:L:0:", ":ACK:", "SetLayerRepeat J|L|0"},
        {":SetLayerRepeat:J:L:-1:", ":Error:2:", ""},
        {":SetLayerRepeat:J:L:", ":Error:2:", ""},
        {":SetLayerDelay:J:L:250:", ":ACK:", "SetLayerDelay J|L|250"},
        {":SetLayerDelay:J:L:-1:", ":Error:2:", ""},
        {":SetIndexLevelForLayer:J:L:0:", ":Error:2:", ""},
        {":SetIndexLevelForLayer:J:L:1025:", ":Error:2:", ""},
        {":SetIndexLevelForLayer:J:L:1:", ":ACK:", "SetIndexLevelForLayer J|L|1"},
        {":SetIndexLevelForLayer:J:L:1024:", ":ACK:", "SetIndexLevelForLayer J|L|1024"},
        {":SetLayerLocked:J:L:yes:", ":ACK:", "SetLayerLocked J|L|1"},
        {":SetLayerLocked:J:L:2:", ":ACK:", "SetLayerLocked J|L|1"},
        {":SetLayerLocked:J:L:0:", ":ACK:", "SetLayerLocked J|L|0"},
        {":SetLayerLocked:J:L:", ":Error:2:", ""},
        {":SetLayerPrint:J:L:0:", ":ACK:", "SetLayerPrint J|L|0"},
        {":SetLayerPrint:J23456789012345678901234567890:L:1:", ":Error:2:", ""},
        {":SaveMode:0:", ":ACK:", "SaveMode 0"},
        {":SaveMode:1:", ":ACK:", "SaveMode 1"},
        {":SaveMode:01:", ":Error:2:", ""},
        {":SaveMode:", ":Error:2:", ""},
        // Layers made, removed, renamed; their settings and scripts.
        {":CreateLayer:J:New layer:", ":ACK:", "CreateLayer J|New layer"},
        {":CreateLayer:J:A\"B:", ":Error:2:", ""},
        {":CreateLayer:J:123456789012345678901234567890:", ":Error:2:", ""},
        {":CreateLayer:J:", ":Error:2:", ""},
        {":DeleteLayer:J:L:", ":ACK:", "DeleteLayer J|L"},
        {":DeleteLayer:J23456789012345678901234567890:L:", ":Error:2:", ""},
        {":RenameLayer:J:L:M:", ":ACK:", "RenameLayer J|L|M"},
        {":RenameLayer:J:L::", ":Error:2:", ""},
        {":GetLayerAttributes:J:L:", ":LayerAttributes:T:", "GetLayerAttributes J|L"},
        {":GetLayerAttributes:J:", ":Error:2:", ""},
        {":SetLayerAttributes:J:L:Visible:0:Color:255:", ":ACK:", "SetLayerAttributes J|L|Visible:0:Color:255"},
        {":SetLayerAttributes:J:L:", ":Error:2:", ""},
        {":GetNumberOfLayers:J:", ":NumberOflayers:T:", "GetNumberOfLayers J"},
        {":GetNumberOfLayers:", ":Error:2:", ""},
        {":GetLayerByVisibleSequence:J:2:", ":LayerName:T:", "GetLayerByVisibleSequence J|2"},
        {":GetLayerByVisibleSequence:J:", ":Error:2:", ""},
        {":GetLayerScriptCode:J:L:1:", ":LayerScriptCode:T:", "GetLayerScriptCode J|L|1"},
        {":GetLayerScriptCode:J:L:3:", ":Error:2:", ""},
        {":SetLayerScriptCode:J:L:2:a:b c:", ":ACK:", "SetLayerScriptCode J|L|2|a:b c"},
        {":SetLayerScriptCode:J:L:2::", ":ACK:", "SetLayerScriptCode J|L|2|"},
        {":SetLayerScriptCode:J:L:", ":Error:2:", ""},
    });
}

TEST_F(ParameterLayoutCommands, JobVariableChecks)
{
    // 512 bytes is the longest text accepted and 513 the first refused, so the pair pins the limit
    // from both sides.
    const std::string text512(512, 'x');
    const std::string text513(513, 'x');
    // Named strings, because the rows keep only the pointers from c_str() and these must stay
    // valid until Check returns.
    const std::string ok512 = ":SetExternText:V:" + text512 + ":";
    const std::string call512 = "SetExternText V|" + text512;
    const std::string bad513 = ":SetExternText:V:" + text513 + ":";
    // Error 2 stands for a missing argument or a unit the command does not know, Error 16 for a
    // value out of range. Month limits are not symmetric: 240 passes, -13 does not. A serial is
    // judged as text: eleven digits fail even when the number is 1, ten nines pass, and so does
    // abc. An external text may hold colons but no line break and no broken UTF-8; C3 must be
    // followed by a continuation byte, which 28 is not. A missing text gives 16, a missing
    // variable 2.
    Check({
        {":SetDate:V:days:999:", ":ACK:", "SetDate V|days|999"},
        {":SetDate:V:days:-999:", ":ACK:", "SetDate V|days|-999"},
        {":SetDate:V:days:1000:", ":Error:16:", ""},
        {":SetDate:V:weeks:1:", ":Error:2:", ""},
        {":SetDate:V:months:240:", ":ACK:", "SetDate V|months|240"},
        {":SetDate:V:months:241:", ":Error:16:", ""},
        {":SetDate:V:months:-13:", ":Error:16:", ""},
        {":SetDate:V:years:-21:", ":Error:16:", ""},
        {":SetDate:V:days:", ":Error:2:", ""},
        {":SetDate:V:hours:1:", ":Error:2:", ""},
        {":SetTime:V:hours:-100:", ":Error:16:", ""},
        {":SetTime:V:sec:999:", ":ACK:", "SetTime V|sec|999"},
        {":SetTime:V:min:1000:", ":Error:16:", ""},
        {":SetTime:V:days:1:", ":Error:2:", ""},
        {":SetSerial:V:00000000001:", ":Error:16:", ""},
        {":SetSerial:V:-1:", ":Error:16:", ""},
        {":SetSerial:V:abc:", ":ACK:", "SetSerial V|abc"},
        {":SetSerial:V:9999999999:", ":ACK:", "SetSerial V|9999999999"},
        {":SetSerial:V:", ":Error:2:", ""},
        {ok512.c_str(), ":ACK:", call512.c_str()},
        {bad513.c_str(), ":Error:16:", ""},
        {":SetExternText:V:a\nb:", ":Error:16:", ""},
        {":SetExternText:V:\xC3\x28:", ":Error:16:", ""},
        {":SetExternText:V:", ":Error:16:", ""},
        {":SetExternText:V:a:b:", ":ACK:", "SetExternText V|a:b"},
        {":SetExternText:", ":Error:2:", ""},
    });
}

TEST_F(ParameterLayoutCommands, VariableLists)
{
    // A prompt carries its length in bytes, so its text may contain colons: 3 covers a:b, and
    // Grüße:x takes 9 because ü and ß need two bytes each. The literal is split before the e,
    // which would otherwise join the hex escape. The list is rebuilt before it is passed on: empty
    // fields between entries vanish and 006 becomes 6. A length of 4 for abc: swallows the closing
    // colon and is refused. Offsets and serials meet Error 16 as in the single commands.
    // SetVarList accepts x as its first argument, but GetVarList refuses actual.
    Check({
        {":SetVarList:online:J:Prompt:P1:3:a:b:Serial:S1:5:", ":ACK:", "SetVarList online|J|Prompt:P1:3:a:b:Serial:S1:5:"},
        {":SetVarList:online:J:Prompt:P1:9:Gr\xC3\xBC\xC3\x9F" "e:x:", ":ACK:",
         "SetVarList online|J|Prompt:P1:9:Gr\xC3\xBC\xC3\x9F" "e:x:"},
        {":SetVarList:x:J::DateOffset:D:30:days::TimeOffset:T:-5:min:Prompt:P:006:a:b:c::", ":ACK:",
         "SetVarList x|J|DateOffset:D:30:days:TimeOffset:T:-5:min:Prompt:P:6:a:b:c::"},
        {":SetVarList:online:J:Prompt:P1:9:ab:", ":Error:2:", ""},
        {":SetVarList:online:J:Prompt:P1:4:abc:", ":Error:2:", ""},
        {":SetVarList:online:J:Prompt:P1:-4:ab:", ":Error:2:", ""},
        {":SetVarList:online:J:Prompt:P1:", ":Error:2:", ""},
        {":SetVarList:online:J:Prompt:P1:1:\n:", ":Error:16:", ""},
        {":SetVarList:online:J:Counter:C:1:", ":Error:2:", ""},
        {":SetVarList:online:J:Serial:S:-1:", ":Error:16:", ""},
        {":SetVarList:online:J:DateOffset:D:1000:days:", ":Error:16:", ""},
        {":SetVarList:online:J:DateOffset:D:1:weeks:", ":Error:2:", ""},
        {":SetVarList:online:J:TimeOffset:D:1:", ":Error:2:", ""},
        {":SetVarList:online:J:", ":Error:2:", ""},
        {":SetVarList:online:", ":Error:2:", ""},
        {":GetVarList:offline:J:", ":SendVarList:T:", "GetVarList offline|J"},
        {":GetVarList:actual:J:", ":Error:2:", ""},
        {":GetVarList:online:", ":Error:2:", ""},
    });
}

TEST_F(ParameterLayoutCommands, CellsAdjustmentTimesAndGraphics)
{
    // The accepted first word differs by command: actual is valid here, though GetVarList refuses
    // it, and all is refused by both commands that take such a word. The graphics box counts only
    // when all four numbers are present: 1:2 alone is passed as four zeros. The value after the
    // box is optional and passed on as text. SetTemplateAdjust needs all three numbers, and the
    // extra x after GetMarkingTimeCalc is ignored.
    Check({
        {":SetMarkableMatrixCells:actual:J:10:", ":ACK:", "SetMarkableMatrixCells actual|J|10"},
        {":SetMarkableMatrixCells:online:J:10:", ":ACK:", "SetMarkableMatrixCells online|J|10"},
        {":SetMarkableMatrixCells:all:J:10:", ":Error:2:", ""},
        {":SetMarkableMatrixCells:actual:J:", ":Error:2:", ""},
        {":SetTemplateAdjust:J:1:-2:3:", ":ACK:", "SetTemplateAdjust J|1|-2|3"},
        {":SetTemplateAdjust:J:1:2:", ":Error:2:", ""},
        {":GetTemplateAdjust:J:", ":SendTemplateAdjust:T:", "GetTemplateAdjust J"},
        {":GetTemplateAdjust:", ":Error:2:", ""},
        {":GetMarkingTimeLaser:", ":SendMarkingTimeLaser:T:", "GetMarkingTimeLaser"},
        {":GetMarkingTimeCalc:x:", ":SendMarkingTimeCalc:T:", "GetMarkingTimeCalc"},
        {":GetGraphics:actual:J:1:2:", ":SendGraphics:T:", "GetGraphics actual|J|0|0|0|0|"},
        {":GetGraphics:actual:J:1:2:3:4:", ":SendGraphics:T:", "GetGraphics actual|J|1|2|3|4|"},
        {":GetGraphics:offline:J:1:2:3:4:101:", ":SendGraphics:T:", "GetGraphics offline|J|1|2|3|4|101"},
        {":GetGraphics:all:J:", ":Error:2:", ""},
        {":GetGraphics:actual:", ":Error:2:", ""},
    });
}

TEST(ParameterLayoutRegistration, EveryCommandOfTheGroupHasItsHandler)
{
    // A plain test has no fixture to register the handlers, so it does so itself and does not
    // depend on another test having run.
    RegisterParameterLayoutCommands();
    for (const char* name :
         {"SetParameterSet", "GetParameterSet", "CreateParameterSet", "EditParameterSet", "GetParameterValue",
          "GetParameterSetValues", "AddIndexLevel", "DeleteIndexLevel", "GetNumberIndexLevels",
          "CreateProductConfiguration", "EditProductConfiguration", "SetProductConfiguration",
          "GetProductConfiguration", "GetProductConfigurationValue", "CenterXY", "GroupSelectedComps",
          "GroupAllComps", "UnGroupComps", "SetCompPosition", "SetCompRotation", "SetCompSize", "GetCompProps",
          "GetLayerNames", "GetLayers", "SetLayerRepeat", "SetLayerDelay", "SetIndexLevelForLayer", "SetLayerLocked",
          "SetLayerPrint", "SaveMode", "SetDate", "SetTime", "SetSerial", "SetExternText", "SetVarList",
          "GetVarList", "SetMarkableMatrixCells", "GetGraphics", "SetTemplateAdjust", "GetTemplateAdjust",
          "GetMarkingTimeLaser", "GetMarkingTimeCalc", "CreateLayer", "DeleteLayer", "RenameLayer",
          "GetLayerAttributes", "SetLayerAttributes", "GetNumberOfLayers", "GetLayerByVisibleSequence",
          "GetLayerScriptCode", "SetLayerScriptCode"}) {
        // The name is added to the message because the loop would otherwise not tell which command
        // failed.
        EXPECT_TRUE(CommandV1::HasHandler(name)) << name;
    }
    // The counter-check: a HasHandler that always answered true would pass the loop above.
    EXPECT_FALSE(CommandV1::HasHandler("NoSuchCommand"));
}

// With the program's three registrations no command of the table is left on the placeholder.
TEST(ParameterLayoutRegistration, TheCommandTableIsComplete)
{
    RegisterWindowLaserCommands();
    RegisterDatabaseCommands();
    RegisterParameterLayoutCommands();
    // Pins the size of the table, since the loop below would also pass on an empty one. Adding or
    // removing a command means changing this number.
    EXPECT_EQ(CommandV1::CommandNames().size(), 103u);
    for (const char* name : CommandV1::CommandNames())
        EXPECT_TRUE(CommandV1::HasHandler(name)) << name;
}

// A command object whose executor filled no topic: a well-formed command of each topic
// reaches the unfilled default, and the client is told Error 1, never ACK.
class UnfilledTopics : public qx::test::RemoteServer {};

TEST_F(UnfilledTopics, ACommandOfEveryTopicAnswersError1)
{
    // All three groups are registered, so an Error 1 below comes from the unfilled topics and not
    // from a command without a handler.
    RegisterWindowLaserCommands();
    RegisterDatabaseCommands();
    RegisterParameterLayoutCommands();
    qx::test::TempDir dir;
    // The resolved form is used both as the allowed root and in the request, so a symbolic link in
    // the temporary path cannot make the two differ.
    const std::string root = std::filesystem::canonical(dir.path()).string();
    // ImportSVG needs a real file inside the allowed root, so that the request gets past the path
    // checks and reaches the executor.
    qx::test::WriteAll(root + "/logo.svg", "<svg/>");
    Start(true, [&](qx::remote::RemoteSettings& settings) { settings.pathRoots = {root}; });
    auto client = OpenClient();
    // The precondition of the test. With filled topics the replies below would say nothing about
    // the defaults, so the test stops here.
    ASSERT_FALSE(executor.AreTopicsFilled());
    // Strings rather than literals, because the import request is built from the temporary path.
    // Each request is well formed, so that no argument check answers before the executor does.
    const std::string requests[] = {
        ":GetDBName:",                          // database and templates
        ":SetActualTemplate:J:",                //
        ":ImportSVG:L1:" + root + "/logo.svg:",  // imports
        ":GetParameterSet:J:",                  // parameter sets
        ":CreateProductConfiguration:C:",       //
        ":GetLayerNames:J:",                    // layout
        ":SetCompSize:10:10:",                  //
        ":GetMarkingTimeLaser:",                // job data
        ":SetExternText:V:x:",                  //
    };
    for (const std::string& request : requests) {
        SCOPED_TRACE(request);
        ASSERT_TRUE(client->Request(request));
        // The telegram is written out in full: :Error:1: has nine characters. The requests share
        // one session, which therefore has to survive each error.
        EXPECT_EQ(client->ReadTelegram(), "0000000009:Error:1:");
    }
}

}  // namespace
