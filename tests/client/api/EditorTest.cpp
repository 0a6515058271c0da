/*
 * Checks how editor calls on the selected objects turn numbers into request texts and replies back
 * into numbers. Lengths are scaled by 10000 on the wire, and angles go out in degrees but come
 * back scaled by 10000 too. Requests and replies are queued first and the calls must follow in
 * that order. A refusal by the peer is a negative return code, whereas a value that cannot be
 * converted raises AutomationError.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "client/api/CQuorvantix.h"
#include "client/api/internal/ValueTexts.h"
#include "client/engine/AutomationError.h"
#include "tests/client/api/ApiSession.h"

namespace qx::client {
namespace {

using test::ApiSession;

TEST(EditorTest, SelectionCommands) {
    ApiSession s;
    s.server.Expect("000000020:GroupSelectedComps:").Reply(":ACK:");
    s.server.ExpectBody(":GroupAllComps:").Reply(":ACK:");
    s.server.ExpectBody(":UnGroupComps:").Reply(":Error:1:");
    // 12.5 * 10000 gives 125000.0000 and -3.25 * 10000 gives -32500.0000.
    s.server.ExpectBody(":SetCompPosition:125000.0000:-32500.0000:").Reply(":ACK:");
    s.server.ExpectBody(":SetCompPosition:12000000.0000:0.0000:").Reply(":Error:38:");
    s.server.ExpectBody(":SetCompSize:20000.0000:10000.0000:").Reply(":ACK:");
    s.server.ExpectBody(":SetCompRotation:045.0:").Reply(":ACK:");
    s.server.ExpectBody(":SetCompRotation:-012.5:").Reply(":ACK:");
    // The client does not limit the angle to one turn: 400 and 361 are both sent, and the peer's
    // answer decides the result.
    s.server.ExpectBody(":SetCompRotation:400.0:").Reply(":ACK:");
    s.server.ExpectBody(":SetCompRotation:361.0:").Reply(":Error:37:");
    s.server.ExpectBody(":CreateLayer:T:L:").Reply(":ACK:");
    s.server.ExpectBody(":CreateLayer:T:L:").Reply(":Error:24:");
    s.Open();
    EXPECT_EQ(s.q.GroupSelectedObjects(), 1);
    EXPECT_EQ(s.q.GroupAllObjects(), 1);
    EXPECT_EQ(s.q.UngroupSelectedObjects(), -20001);
    EXPECT_EQ(s.q.SetPosition(12.5, -3.25), 1);
    EXPECT_EQ(s.q.SetPosition(1200, 0), -20038);
    EXPECT_EQ(s.q.SetSize(2, 1), 1);
    EXPECT_EQ(s.q.SetRotation(45), 1);
    EXPECT_EQ(s.q.SetRotation(-12.5), 1);
    EXPECT_EQ(s.q.SetRotation(400), 1);
    EXPECT_EQ(s.q.SetRotation(361), -20037);
    // None of these fits a 32-bit number: 2e6 * 10000 is 2e10, and the others are not a number,
    // infinite or far too large. They raise number 6 instead of returning a code.
    for (const auto& call : std::vector<std::function<int32_t()>>{
             [&] { return s.q.SetPosition(2e6, 0); }, [&] { return s.q.SetSize(std::nan(""), 1); },
             [&] { return s.q.SetRotation(HUGE_VAL); }, [&] { return s.q.SetRotation(-1e300); }}) {
        try {
            call();
            ADD_FAILURE() << "no error raised";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number, 6);
        }
    }
    EXPECT_EQ(s.q.CreateLayer("T", "L"), 1);
    EXPECT_EQ(s.q.CreateLayer("T", "L"), -20024) << "the layer exists";
    s.ExpectScriptDone();
    // Twelve requests are scripted, so the four raising calls sent nothing.
    EXPECT_EQ(s.server.Requests().size(), 12u);
}

TEST(EditorTest, RotationAndLengthTexts) {
    struct Row {
        double degrees;
        std::string text;
    };
    // The text has at least three digits before the point and one after. 0.25 and 0.75 are exact
    // ties and go to the even digit, .2 and .8. -0.04 rounds to zero and loses its sign, and
    // 359.96 becomes 360.0 without wrapping round to 0.
    const Row rows[] = {{45, "045.0"},  {-12.5, "-012.5"}, {400, "400.0"}, {0, "000.0"},      {-0.04, "000.0"},
                        {0.25, "000.2"}, {0.75, "000.8"},  {-0.06, "-000.1"}, {1234.5, "1234.5"}, {359.96, "360.0"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.degrees);
        EXPECT_EQ(RotationText(row.degrees, "test"), row.text);
    }
    // 0.00004 * 10000 = 0.4 is rounded to a whole number before the decimals are added; otherwise
    // the text would be 0.4000. The next two lines sit at the 32-bit limits: -2147483648 still
    // fits, 2147483648 is one too many.
    EXPECT_EQ(LengthText(0.00004, "test"), "0.0000");
    EXPECT_EQ(LengthText(-214748.3648, "test"), "-2147483648.0000");
    EXPECT_THROW(LengthText(214748.3648, "test"), AutomationError);
}

TEST(EditorTest, GetGeometryAndRotationAboutAPoint) {
    ApiSession s;
    const std::string props = ":CompProps:100000:0:20000:20000:0:";
    s.server.ExpectBody(":GetCompProps:").Reply(":CompProps:100000:-50000:20000:20000:450000:");
    s.server.ExpectBody(":GetCompProps:").Reply(":Error:35:");
    // 90 degrees about the origin: corner (10, 0), size 2 x 2.
    s.server.ExpectBody(":GetCompProps:").Reply(props);
    // The centre is turned, not the corner: (11, 1) goes to (-1, 11), and taking off half the size
    // gives the corner (-2, 10).
    s.server.ExpectBody(":SetCompPosition:-20000.0000:100000.0000:").Reply(":ACK:");
    s.server.ExpectBody(":SetCompRotation:090.0:").Reply(":ACK:");
    // 30 degrees about the centre (11, 1).
    s.server.ExpectBody(":GetCompProps:").Reply(props);
    // Turning about its own centre leaves the corner at (10, 0), yet the position is still sent.
    s.server.ExpectBody(":SetCompPosition:100000.0000:0.0000:").Reply(":ACK:");
    s.server.ExpectBody(":SetCompRotation:030.0:").Reply(":ACK:");
    s.server.ExpectBody(":GetCompProps:").Reply(":Error:35:");
    s.server.ExpectBody(":GetCompProps:").Reply(props);
    // The position goes before the rotation, so a refusal here ends the call and no
    // SetCompRotation follows.
    s.server.ExpectBody(":SetCompPosition:100000.0000:0.0000:").Reply(":Error:38:");
    s.Open();
    double x = 9, y = 9, w = 9, h = 9, a = 9;
    EXPECT_EQ(s.q.GetGeometry(x, y, w, h, a), 1);
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, -5);
    EXPECT_DOUBLE_EQ(w, 2);
    EXPECT_DOUBLE_EQ(h, 2);
    EXPECT_DOUBLE_EQ(a, 45);
    EXPECT_EQ(s.q.GetGeometry(x, y, w, h, a), -20035);
    // A refused read sets the outputs to zero instead of leaving the values of the call before.
    EXPECT_EQ(x + y + w + h + a, 0.0);
    EXPECT_EQ(s.q.SetRotationAF(0, 0, 90), 1);
    EXPECT_EQ(s.q.SetRotationAF(11, 1, 30), 1);
    EXPECT_EQ(s.q.SetRotationAF(0, 0, 90), -20035);
    EXPECT_EQ(s.q.SetRotationAF(11, 1, 0), -20038);
    s.ExpectScriptDone();
}

TEST(EditorTest, MarkingTimesAndDrawing) {
    ApiSession s;
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    s.server.ExpectBody(":GetMarkingTimeLaser:").Reply(":SendMarkingTimeLaser:1234:");
    s.server.ExpectBody(":GetMarkingTimeLaser:").Reply(":Error:3:");
    s.server.ExpectBody(":GetMarkingTimeCalc:").Reply(":Error:1:");
    s.server.ExpectBody(":GetMarkingTimeCalc:").Reply(":SendMarkingTimeCalc:x:");
    // The drawing holds colons of its own and must still arrive whole, so the reply cannot simply
    // be split at them.
    s.server.Expect("000000022:GetGraphics:actual:T:").Reply(":SendGraphics:" + svg + ":");
    s.server.ExpectBody(":GetGraphics:actual:T:1:2:3:4:101:").Reply(":SendGraphics:<svg>a:b</svg>:");
    s.server.ExpectBody(":GetGraphics:actual:T:").Reply(":SendGraphics::");
    s.server.ExpectBody(":GetGraphics:online:T:").Reply(":Error:2:");
    s.server.ExpectBody(":SetMarkableMatrixCells:actual:T:101:").Reply(":ACK:");
    s.server.ExpectBody(":SetMarkableMatrixCells::T:101:").Reply(":Error:2:");
    s.Open();
    int32_t time = 0;
    EXPECT_EQ(s.q.GetMarkingTimeLaser(time), 1);
    EXPECT_EQ(time, 1234);
    EXPECT_EQ(s.q.GetMarkingTimeLaser(time), -20003);
    EXPECT_EQ(time, -1);
    time = 5;
    EXPECT_EQ(s.q.GetMarkingTimeCalc(time), -20001);
    EXPECT_EQ(time, -1);
    time = 5;
    // The text x is no number: the call raises, but only after the output was set to -1, as on a
    // refusal.
    EXPECT_THROW(s.q.GetMarkingTimeCalc(time), AutomationError);
    EXPECT_EQ(time, -1);
    std::string name = "T", out = "old";
    EXPECT_EQ(s.q.GetTemplateGraphics(2, name, out), 1);
    EXPECT_EQ(out, svg);
    EXPECT_EQ(s.q.GetTemplateGraphics(2, name, out, 1, 2, 3, 4, "101"), 1);
    EXPECT_EQ(out, "<svg>a:b</svg>");
    // With all four numbers at 0 the final text is dropped as well, and the peer gets the short
    // request without 101.
    EXPECT_EQ(s.q.GetTemplateGraphics(2, name, out, 0, 0, 0, 0, "101"), 1);
    EXPECT_EQ(out, "");
    out = "old";
    // Slot 3 is refused without a request. SetMarkableMatrixCells(5) below instead sends an empty
    // slot word and leaves the refusal to the peer.
    EXPECT_EQ(s.q.GetTemplateGraphics(3, name, out), -20008);
    EXPECT_EQ(s.q.GetTemplateGraphics(0, name, out), -20002);
    EXPECT_EQ(out, "");
    EXPECT_EQ(name, "T");
    EXPECT_EQ(s.q.SetMarkableMatrixCells(2, "T", "101"), 1);
    EXPECT_EQ(s.q.SetMarkableMatrixCells(5, "T", "101"), -20002);
    s.ExpectScriptDone();
}

}  // namespace
}  // namespace qx::client
