// The layout-editor and job-data operations through the server: what the record holds
// when the window gets its message, which refreshes follow, and the codes on the way back.
#include <gtest/gtest.h>

#include "app/remote/CommandV1.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/orders/COrder.h"
#include "tests/app/remoteexec/UICommandsTestSupport.h"

using namespace qx::test;
using namespace std::chrono_literals;

namespace {

// Stands in for the layout editor's window. Its handler logs each message as number/lParam, reads
// or fills the executor's record while the message is being handled, and returns one answer that
// the test can set. The record and the message together carry a request to the editor.
class LayoutJobData : public UICommandsServer {
public:
    void SetUp() override
    {
        UICommandsServer::SetUp();
        // The commands and the editor's handler are in place before the server starts, so the
        // first request already finds both.
        RegisterParameterLayoutCommands();
        layoutId = qx::ui::MessageHub::Instance().Register([this](unsigned msg, std::uintptr_t, std::intptr_t lParam) {
            executor.check.Note();
            layout.push_back(std::to_string(msg) + "/" + std::to_string(lParam));
            // The centre is copied while the message is handled, which proves that the values were
            // in the record before the window was told and not merely by the time of the reply.
            if (msg == 1307)
                centre = {executor.m_fCenterX, executor.m_fCenterY};
            // The text of the layers travels the other way: the editor writes it into the record
            // during the message, and the command reads it afterwards.
            if (msg == 1324)
                executor.m_strLayers = layersText;
            return layoutAnswer;
        });
        executor.m_pLayoutPanel = layoutId;
        Start();
    }
    void TearDown() override
    {
        // The handler uses this fixture and its executor, so it is taken out before the base class
        // tears its part down.
        qx::ui::MessageHub::Instance().Unregister(layoutId);
        UICommandsServer::TearDown();
    }

    qx::ui::TargetId layoutId = 0;
    std::intptr_t layoutAnswer = 0;
    std::vector<std::string> layout;  // on the user-interface thread only
    std::pair<float, float> centre;
    std::string layersText;
};

}  // namespace

// A value reaches the editor in the record or in the message itself. The centre is scaled by
// 10000, so 1.5 becomes 15000, and the rotation goes as lParam in tenths, so -360 becomes -3600.
// Position and size are passed on as they come, negative values included.
TEST_F(LayoutJobData, LayoutMessagesCarryTheRequest)
{
    EXPECT_EQ(Ask(":CenterXY:1.5:2:"), kAck);
    EXPECT_EQ(centre, (std::pair<float, float>{15000.0f, 20000.0f}));
    EXPECT_EQ(Ask(":SetCompRotation:-360:"), kAck);
    EXPECT_EQ(Ask(":SetCompPosition:100:-200:"), kAck);
    EXPECT_EQ(executor.m_nPosX, 100);
    EXPECT_EQ(executor.m_nPosY, -200);
    EXPECT_EQ(Ask(":SetCompSize:-5:-5:"), kAck);
    EXPECT_EQ(executor.m_nWidth, -5);
    EXPECT_EQ(layout, (std::vector<std::string>{"1307/0", "1310/-3600", "1308/0", "1309/0"}));

    // The editor's answer comes back; CenterXY acknowledges whatever the editor did.
    layoutAnswer = 35;
    // A nonzero answer becomes the error code of the reply, here 35. CenterXY is acknowledged with
    // the same answer still set, so its client does not learn that the editor refused.
    EXPECT_EQ(Ask(":SetCompPosition:1:1:"), "0000000010:Error:35:");
    EXPECT_EQ(Ask(":CenterXY:0:0:"), kAck);
    qx::ui::MessageHub::Instance().Unregister(layoutId);
    // Without a window to take the message the reply is error 1.
    EXPECT_EQ(Ask(":SetCompSize:1:1:"), "0000000009:Error:1:");
}

// Mode 0 clears the flag and sends nothing to the layout editor or the main window. Mode 1 sets it
// and brings the views up to date at once, since they may have fallen behind while the preview did
// not follow.
TEST_F(LayoutJobData, SaveModeSwitchesThePreviewFollowing)
{
    executor.laserPreview = true;
    executor.previewSource = 1;
    EXPECT_EQ(Ask(":SaveMode:0:"), kAck);
    EXPECT_EQ(executor.m_bPreviewFollows, 0);
    EXPECT_TRUE(layout.empty());
    EXPECT_TRUE(mainDlg.Log().empty());
    EXPECT_EQ(Ask(":SaveMode:1:"), kAck);
    EXPECT_EQ(executor.m_bPreviewFollows, 1);
    EXPECT_EQ(operatorPanel.Log(), std::vector<std::string>{"1286(0)"});
    EXPECT_EQ(mainDlg.Log(), std::vector<std::string>{"1301(2)"});
    EXPECT_EQ(layout, std::vector<std::string>{"1325/0"});
}

// Date and time need the connection control, and online also the link; the serial number is
// accepted without either. An accepted value is followed by 1286 to the operator panel and 1301(0)
// to the main window. After an error from the panel neither refresh is sent.
TEST_F(LayoutJobData, JobVariables)
{
    struct Case {
        const char* request;
        bool online, connected, control;
        std::intptr_t answer;
        std::string reply;
        std::vector<std::string> operatorSent;
    };
    const Case cases[] = {
        {":SetDate:V:days:30:", false, false, true, 0, kAck, {"1294(0)", "1286(0)"}},
        {":SetDate:V:days:30:", true, true, true, 0, kAck, {"1294(0)", "1286(0)"}},
        {":SetDate:V:days:30:", true, false, true, 0, "0000000009:Error:3:", {}},
        {":SetTime:V:min:5:", false, true, false, 0, "0000000009:Error:3:", {}},
        {":SetTime:V:min:5:", false, true, true, 15, "0000000010:Error:15:", {"1295(0)"}},
        {":SetSerial:V:12:", true, false, false, 0, kAck, {"1296(0)", "1286(0)"}},
        {":SetExternText:V:a:b:", false, false, true, 14, "0000000010:Error:14:", {"1297(0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        executor.online = c.online;
        executor.control.connected = c.connected;
        executor.hasControl = c.control;
        // All four messages get the same answer, so a case need not say which of them its request
        // uses.
        for (unsigned msg : {1294u, 1295u, 1296u, 1297u})
            operatorPanel.answers[msg] = c.answer;
        operatorPanel.Clear();
        mainDlg.Clear();
        EXPECT_EQ(Ask(c.request), c.reply);
        EXPECT_EQ(operatorPanel.Log(), c.operatorSent);
        EXPECT_EQ(mainDlg.Log(), c.reply == kAck ? std::vector<std::string>{"1301(0)"} : std::vector<std::string>{});
    }
    // The last case left 14 as the answer to message 1294, so this request is refused. The record
    // still holds its three texts, because they are written before the panel is asked.
    ASSERT_EQ(Ask(":SetDate:F:days:30:"), "0000000010:Error:14:");
    EXPECT_EQ(executor.m_strField, "F");
    EXPECT_EQ(executor.m_strFormat, "days");
    EXPECT_EQ(executor.m_strValue, "30");
}

// The side and the job are taken off the front and the rest is kept as one text, closing colon
// included. The refresh 1286 follows when both match what the operator sees, here job J on the
// offline side. The online side needs the controller link.
TEST_F(LayoutJobData, VariableListsPassThroughUnchanged)
{
    executor.actualJob = "J";
    EXPECT_EQ(Ask(":SetVarList:offline:J:Prompt:P1:3:a:b:Serial:S1:5:"), kAck);
    EXPECT_EQ(executor.m_strVarList, "Prompt:P1:3:a:b:Serial:S1:5:");
    EXPECT_EQ(operatorPanel.Log(), (std::vector<std::string>{"1313(0)", "1286(0)"}));
    operatorPanel.Clear();
    // Another job, or the other side, is not what the operator sees: no refresh.
    EXPECT_EQ(Ask(":SetVarList:offline:K:Serial:S1:5:"), kAck);
    executor.control.connected = true;
    EXPECT_EQ(Ask(":SetVarList:online:J:Serial:S1:5:"), kAck);
    EXPECT_EQ(operatorPanel.Log(), (std::vector<std::string>{"1313(0)", "1313(0)"}));
    executor.control.connected = false;
    EXPECT_EQ(Ask(":SetVarList:online:J:Serial:S1:5:"), "0000000009:Error:3:");

    // The operator panel fills the list; a prompt of UTF-8 bytes passes whole.
    const std::string list = "1:Prompt:P:9:Gr\xC3\xBC\xC3\x9F" "e:x";
    // The list literal above is in two pieces because a hex escape takes in all hex digits that
    // follow it: without the break, the "e" would be read as part of \x9F.
    operatorPanel.onMessage = [&](unsigned msg) {
        if (msg == 1319)
            executor.m_strVarList = list;
    };
    // The length counts bytes, not characters: the list has 22 bytes for 20 characters, and with
    // 14 for ":SendVarList:" and the closing colon the telegram says 36. The fixed eight zeros
    // hold for a two-digit length.
    EXPECT_EQ(Ask(":GetVarList:offline:J:"), "00000000" + std::to_string(14 + list.size()) + ":SendVarList:" + list + ":");
}

// The panel would answer 13 from the start, but offline the request ends with error 3 before that
// answer counts.
TEST_F(LayoutJobData, MarkingTimeFromTheLaser)
{
    operatorPanel.answers[1332] = 13;
    EXPECT_EQ(Ask(":GetMarkingTimeLaser:"), "0000000009:Error:3:");  // file database
    executor.online = true;
    executor.control.connected = true;
    EXPECT_EQ(Ask(":GetMarkingTimeLaser:"), "0000000025:SendMarkingTimeLaser:13:");
}

// After a change, the main window is told 1301(1) when the job is the controller's actual one, and
// 1301(2) when it is another job while the laser preview is on and following. K with either of
// these off gives no message, nor does an error from the editor. An unknown job is error 7.
TEST_F(LayoutJobData, LayersOfAJob)
{
    ASSERT_TRUE(db.InsertEntry(new COrder(&db), "Order", "J"));
    ASSERT_TRUE(db.InsertEntry(new COrder(&db), "Order", "K"));
    executor.online = true;
    executor.actualJob = "J";
    struct Case {
        const char* request;
        bool preview;
        std::uint8_t follows;
        std::intptr_t answer;
        std::string reply;
        std::vector<std::string> mainSent;
    };
    const Case cases[] = {
        {":SetLayerRepeat:J:L:3:", false, 1, 0, kAck, {"1301(1)"}},
        {":SetLayerRepeat:K:L:3:", true, 1, 0, kAck, {"1301(2)"}},
        {":SetLayerDelay:K:L:3:", true, 0, 0, kAck, {}},
        {":SetLayerPrint:K:L:0:", false, 1, 0, kAck, {}},
        {":SetLayerLocked:J:L:yes:", false, 1, 54, "0000000010:Error:54:", {}},
        {":SetLayerRepeat:X:L:3:", false, 1, 0, "0000000009:Error:7:", {}},
    };
    executor.previewSource = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        executor.laserPreview = c.preview;
        executor.m_bPreviewFollows = c.follows;
        layoutAnswer = c.answer;
        mainDlg.Clear();
        EXPECT_EQ(Ask(c.request), c.reply);
        EXPECT_EQ(mainDlg.Log(), c.mainSent);
    }
    // The record after the loop: "yes" was read as 1 and is there although the editor refused that
    // request with 54, so the fields show what was last asked for, not what was accepted.
    EXPECT_EQ(executor.m_bLayerLocked, 1);
    EXPECT_EQ(executor.m_bLayerPrint, 0);
    EXPECT_EQ(executor.m_nLayerValue, 3);
    EXPECT_EQ(executor.m_strLayerName, "L");

    // GetLayers passes the editor's text on unchanged.
    layoutAnswer = 0;
    layout.clear();
    layersText = "1:Name:Default Layer:Repeat:1:Color:0:0:255";
    // The 56 is made up of 12 for ":SendLayers:", 43 for the text and 1 for the closing colon.
    EXPECT_EQ(Ask(":GetLayers:K:"), "0000000056:SendLayers:" + layersText + ":");
    EXPECT_EQ(layout, std::vector<std::string>{"1324/0"});
    executor.database = nullptr;
    EXPECT_EQ(Ask(":GetLayerNames:K:"), "0000000009:Error:3:");
}

// The limits belong to the allowed range: 6000000 either way for the first two values and 3600000
// for the third pass, one more is refused. The error tells which kind was out of range, 38 for the
// first two and 37 for the third, and the operator panel is not asked.
TEST_F(LayoutJobData, TemplateAdjustment)
{
    ASSERT_TRUE(db.InsertEntry(new COrder(&db), "Order", "J"));
    const struct {
        const char* request;
        std::string reply;
        std::vector<std::string> sent;
    } cases[] = {
        {":SetTemplateAdjust:J:6000000:-6000000:3600000:", kAck, {"1330(0)"}},
        {":SetTemplateAdjust:J:6000001:0:0:", "0000000010:Error:38:", {}},
        {":SetTemplateAdjust:J:0:-6000001:0:", "0000000010:Error:38:", {}},
        {":SetTemplateAdjust:J:0:0:-3600001:", "0000000010:Error:37:", {}},
        {":SetTemplateAdjust:X:0:0:0:", "0000000009:Error:7:", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        operatorPanel.Clear();
        EXPECT_EQ(Ask(c.request), c.reply);
        EXPECT_EQ(operatorPanel.Log(), c.sent);
    }
    // The panel hands its three values over while message 1331 is being handled, so they are in
    // place when the command builds its reply.
    operatorPanel.onMessage = [&](unsigned msg) {
        if (msg == 1331)
            executor.SetTemplateAdjustResult(1, 2, 3);
    };
    EXPECT_EQ(Ask(":GetTemplateAdjust:J:"), "0000000026:SendTemplateAdjust:1:2:3:");
    EXPECT_EQ(Ask(":GetTemplateAdjust:X:"), "0000000009:Error:7:");
}

// The level must exist in the parameter set that the job names, so the command goes from the job
// to its set and to the level there before it tells the editor. The set P has levels 1 to 3; the
// jobs differ in where that path breaks.
TEST_F(LayoutJobData, IndexLevelForLayer)
{
    auto* set = new CParameterSet(&db);
    for (int level = 1; level <= 3; ++level)
        ASSERT_TRUE(set->SetParameter(set->NewParameter(), level));
    ASSERT_TRUE(db.InsertEntry(set, "PSet", "P"));
    ASSERT_TRUE(db.InsertEntry(new CProductConf(&db), "PSet", "NotASet"));
    // J and K share a usable set. Lost names a set that does not exist, which gives error 5; Odd
    // names an entry of another class, which gives error 1. Bare, added below, names none.
    const std::pair<const char*, const char*> jobs[] = {{"J", "P"}, {"K", "P"}, {"Lost", "X"}, {"Odd", "NotASet"}};
    for (const auto& [job, setName] : jobs) {
        auto* order = new COrder(&db);
        order->SetParameterName(setName);
        ASSERT_TRUE(db.InsertEntry(order, "Order", job));
    }
    ASSERT_TRUE(db.InsertEntry(new COrder(&db), "Order", "Bare"));
    executor.actualJob = "J";
    executor.previewSource = 1;
    executor.laserPreview = true;
    executor.m_bPreviewFollows = 1;
    struct Case {
        const char* request;
        bool online;
        std::string reply;
        std::vector<std::string> layoutSent, operatorSent, mainSent;
    };
    // Levels 0 and 1025 are outside the accepted numbers and give error 2, whatever the set holds.
    // Level 4 is a possible number, but P has three levels, hence error 31.
    const Case cases[] = {
        {":SetIndexLevelForLayer:J:L:0:", false, kError2, {}, {}, {}},
        {":SetIndexLevelForLayer:J:L:1025:", false, kError2, {}, {}, {}},
        {":SetIndexLevelForLayer:J:L:4:", false, "0000000010:Error:31:", {}, {}, {}},
        {":SetIndexLevelForLayer:Bare:L:1:", false, kError1, {}, {}, {}},
        {":SetIndexLevelForLayer:X:L:1:", false, kError1, {}, {}, {}},
        {":SetIndexLevelForLayer:Lost:L:1:", false, "0000000009:Error:5:", {}, {}, {}},
        {":SetIndexLevelForLayer:Odd:L:1:", false, kError1, {}, {}, {}},
        // The controller's actual job, the file's actual job, another job.
        {":SetIndexLevelForLayer:J:L:3:", true, kAck, {"1322/0"}, {"1286(0)"}, {"1301(1)"}},
        {":SetIndexLevelForLayer:J:L:3:", false, kAck, {"1322/0"}, {"1286(0)"}, {}},
        {":SetIndexLevelForLayer:K:L:2:", true, kAck, {"1322/0"}, {}, {"1301(2)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        executor.online = c.online;
        layout.clear();
        operatorPanel.Clear();
        mainDlg.Clear();
        EXPECT_EQ(Ask(c.request), c.reply);
        // The preview is on and following throughout, yet J online gets 1301(1): being the
        // controller's actual job comes before the preview. J offline refreshes the operator panel
        // but sends the main window nothing.
        EXPECT_EQ(layout, c.layoutSent);
        EXPECT_EQ(operatorPanel.Log(), c.operatorSent);
        EXPECT_EQ(mainDlg.Log(), c.mainSent);
    }
    EXPECT_EQ(executor.m_strOrderName, "K");
    EXPECT_EQ(executor.m_strLayerName, "L");
    EXPECT_EQ(executor.m_nLayerValue, 2);
    // The layer's name is not checked on the way; the editor rejects it with its own code, which
    // becomes the reply.
    layoutAnswer = 54;
    EXPECT_EQ(Ask(":SetIndexLevelForLayer:K:Nope:1:"), "0000000010:Error:54:");
    executor.database = nullptr;
    EXPECT_EQ(Ask(":SetIndexLevelForLayer:K:L:1:"), kError3);
}
