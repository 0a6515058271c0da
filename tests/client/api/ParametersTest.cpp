/*
 * Checks the calls that create, edit and assign parameter sets and configurations, both in the
 * text they send and in what they leave in the client's cached database. Each test scripts the
 * server's exchanges first, opens the session, fills the cache by hand where it needs one, and
 * then makes the calls in script order. Edits go to the server before the cache is consulted, so a
 * call can be acknowledged and still fail locally. A refused edit leaves the cached value as it
 * was.
 */
#include <gtest/gtest.h>

#include "client/api/CQuorvantix.h"
#include "client/engine/AutomationError.h"
#include "tests/client/api/ApiSession.h"

namespace qx::client {
namespace {

using test::ApiSession;
using Access = CQuorvantixAccess;
using qx::test::FakeRemoteServer;

// Selected slot 0 holding template "T" with parameter set "P" (2 levels) and configuration "C",
// and a second set "P2" and configuration "C2".
void FillCache(ApiSession& s) {
    Access::SetSelected(s.q, 0);
    DBType& db = s.Databases()[0];
    db.iTemplates = 1;
    // The cached lists are 1-based: entry 0 is a filler, so one template takes two entries while
    // iTemplates counts only the real one. The index levels of a set follow the same rule.
    db.Templates.assign(2, TemplateType{});
    db.Templates[1].strName = "T";
    db.Templates[1].strParameterSet = "P";
    db.Templates[1].iParameterSetIdx = 1;
    db.Templates[1].strConfiguration = "C";
    db.Templates[1].iConfigurationIdx = 1;
    db.iParameters = 2;
    db.Parameters.assign(3, ParameterType{});
    db.Parameters[1].strName = "P";
    db.Parameters[1].iNbIndices = 2;
    db.Parameters[1].Indices.assign(3, IndexType{});
    db.Parameters[2].strName = "P2";
    db.iConfigurations = 2;
    db.Configurations.assign(3, ConfigurationType{});
    db.Configurations[1].strName = "C";
    db.Configurations[2].strName = "C2";
}

TEST(ParametersTest, CommandsThatLeaveTheCache) {
    ApiSession s;
    // The nine digits are the length of the body, counted from its first colon to its last:
    // ":CreateParameterSet:A:Paper:" has 28 characters. Expect checks this whole frame, ExpectBody
    // the text after the digits.
    s.server.Expect("000000028:CreateParameterSet:A:Paper:").Reply(":ACK:");
    s.server.Expect("000000028:CreateParameterSet:A:Paper:").Reply(":ACK:");
    s.server.ExpectBody(":CreateParameterSet:A:B:").Reply(":ACK:");
    s.server.ExpectBody(":DeleteParameterSet:P:").Reply(":ACK:");
    s.server.ExpectBody(":AddIndexLevel:P:1:").Reply(":ACK:");
    s.server.ExpectBody(":DeleteIndexLevel:P:").Reply(":Error:34:");
    s.server.ExpectBody(":CreateProductConfiguration:C:").Reply(":ACK:");
    s.server.ExpectBody(":DeleteProductConfiguration:Ostvalen:").Reply(":Error:40:");
    s.server.ExpectBody(":GetNumberIndexLevels:P:").Reply(":IndexLevels:3:");
    s.server.ExpectBody(":GetNumberIndexLevels:P:").Reply(":IndexLevels:x:");
    s.server.ExpectBody(":GetNumberIndexLevels:P:").Reply(":Error:5:");
    s.Open();
    FillCache(s);
    EXPECT_EQ(s.q.CreateParameterSet("A"), 1);
    // An empty second argument sends the same "Paper" as leaving it out.
    EXPECT_EQ(s.q.CreateParameterSet("A", ""), 1);
    EXPECT_EQ(s.q.CreateParameterSet("A", "B"), 1);
    EXPECT_EQ(s.q.DeleteParameterSet("P"), 1);
    EXPECT_EQ(s.q.CreateParameterIndex("P", 1), 1);
    EXPECT_EQ(s.q.DeleteParameterIndex("P"), -20034);
    EXPECT_EQ(s.q.CreateConfiguration("C"), 1);
    EXPECT_EQ(s.q.DeleteConfiguration("Ostvalen"), -20040);
    EXPECT_EQ(s.q.GetParameterIndex("P"), 3);
    EXPECT_EQ(s.q.GetParameterIndex("P"), -15008);
    EXPECT_EQ(s.q.GetParameterIndex("P"), -20005);
    // The server has acknowledged a create and a delete and has reported 3 levels, yet the cached
    // counts stay at 2.
    EXPECT_EQ(s.Databases()[0].iParameters, 2);
    EXPECT_EQ(s.Databases()[0].Parameters[1].iNbIndices, 2);
    s.ExpectScriptDone();
}

TEST(ParametersTest, SetParameterValueTexts) {
    struct Row {
        int16_t property;
        int32_t value;
        std::string body;
        std::string reply;
        int32_t result;
    };
    // Properties 14 and 17 are passed in hundredths and sent with four decimals, so 150 becomes
    // 1.5000. For property 13 a value other than 1 or 2 is sent as an empty field and left to the
    // server to refuse; 65537 shows that the full 32 bits are compared, since its low 16 bits
    // alone would read as 1. Properties 0 and 18 lie outside 1 to 17 and give -20030 with no
    // request, which their empty body marks.
    const Row rows[] = {
        {14, 150, ":EditParameterSet:P:2:FPSCorrection:1.5000:", ":ACK:", 1},
        {17, -7, ":EditParameterSet:P:2:GreyScale:-0.0700:", ":ACK:", 1},
        {17, 5, ":EditParameterSet:P:2:GreyScale:0.0500:", ":ACK:", 1},
        {17, -2147483647 - 1, ":EditParameterSet:P:2:GreyScale:-21474836.4800:", ":ACK:", 1},
        {13, 1, ":EditParameterSet:P:2:OperatingMode:c:", ":ACK:", 1},
        {13, 2, ":EditParameterSet:P:2:OperatingMode:q:", ":ACK:", 1},
        {13, 3, ":EditParameterSet:P:2:OperatingMode::", ":Error:2:", -20002},
        {13, 65537, ":EditParameterSet:P:2:OperatingMode::", ":Error:2:", -20002},
        {12, 5, ":EditParameterSet:P:2:Queueswitch:5:", ":ACK:", 1},
        {1, -5, ":EditParameterSet:P:2:vMark:-5:", ":ACK:", 1},
        {0, 5, "", "", -20030},
        {18, 5, "", "", -20030},
    };
    ApiSession s;
    for (const Row& row : rows)
        if (!row.body.empty()) s.server.ExpectBody(row.body).Reply(row.reply);
    s.Open();
    FillCache(s);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body);
        EXPECT_EQ(s.q.SetParameterValue("P", 2, row.property, row.value), row.result);
    }
    s.ExpectScriptDone();
    EXPECT_EQ(s.server.Requests().front(), "000000043:EditParameterSet:P:2:FPSCorrection:1.5000:");
    const IndexType& level = s.Databases()[0].Parameters[1].Indices[2];
    // The cache keeps the caller's integer, not the 1.5000 that was sent.
    EXPECT_EQ(level.lParameter[14], 150);
    EXPECT_EQ(level.lParameter[13], 2);  // the refused 3 is not stored
    EXPECT_EQ(level.lParameter[1], -5);
}

TEST(ParametersTest, SetParameterValueCacheUpdate) {
    ApiSession s;
    // Four acknowledged edits, one per call below: set X, then P level 2, P level 5 and P level 2
    // again.
    for (int i = 0; i < 4; ++i) s.server.ExpectBody(":EditParameterSet:" + std::string(i == 0 ? "X" : "P") + ":" +
                                                    std::string(i == 2 ? "5" : "2") + ":vMark:9:").Reply(":ACK:");
    s.server.ExpectBody(":EditParameterSet:P:2:vMark:9:").Reply(":Error:28:");
    s.Open();
    FillCache(s);
    // The server accepts this edit, but X is not in the cache, so the caller still gets an error
    // code. The next call fails likewise because no slot is selected.
    EXPECT_EQ(s.q.SetParameterValue("X", 2, 1, 9), -20047);
    Access::SetSelected(s.q, -1);
    EXPECT_EQ(s.q.SetParameterValue("P", 2, 1, 9), -20008);
    Access::SetSelected(s.q, 0);
    try {
        // Level 5 is past the two cached levels, so after the acknowledgement the cache update
        // raises 9.
        s.q.SetParameterValue("P", 5, 1, 9);
        ADD_FAILURE() << "no error raised";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number, 9);
    }
    EXPECT_EQ(s.q.SetParameterValue("P", 2, 1, 9), 1);
    EXPECT_EQ(s.Databases()[0].Parameters[1].Indices[2].lParameter[1], 9);
    // Cleared first, so that a value stored in spite of the refusal would show up as 9.
    s.Databases()[0].Parameters[1].Indices[2].lParameter[1] = 0;
    EXPECT_EQ(s.q.SetParameterValue("P", 2, 1, 9), -20028);
    EXPECT_EQ(s.Databases()[0].Parameters[1].Indices[2].lParameter[1], 0);
    s.ExpectScriptDone();
}

TEST(ParametersTest, SetConfigurationValue) {
    struct Row {
        int16_t property;
        int32_t value;
        std::string body;
        std::string reply;
        int32_t result;
    };
    // Angles are passed in thousandths of a degree and sent without trailing zeros or an exponent:
    // 45000 becomes 45 and 1 becomes 0.001. Property 16 is sent with an empty keyword and the
    // server refuses it, whereas SetParameterValue turns down an unknown property itself. The last
    // row repeats the first so that the cache ends on a known angle.
    const Row rows[] = {
        {8, 12500, ":EditProductConfiguration:C:Angle:12.5:", ":ACK:", 1},
        {8, 45000, ":EditProductConfiguration:C:Angle:45:", ":ACK:", 1},
        {8, -45500, ":EditProductConfiguration:C:Angle:-45.5:", ":ACK:", 1},
        {8, 1, ":EditProductConfiguration:C:Angle:0.001:", ":ACK:", 1},
        {8, -20, ":EditProductConfiguration:C:Angle:-0.02:", ":ACK:", 1},
        {1, 100, ":EditProductConfiguration:C:StartDelay:100:", ":ACK:", 1},
        {16, 5, ":EditProductConfiguration:C::5:", ":Error:2:", -20002},
        {8, 12500, ":EditProductConfiguration:C:Angle:12.5:", ":ACK:", 1},
    };
    ApiSession s;
    for (const Row& row : rows) s.server.ExpectBody(row.body).Reply(row.reply);
    s.server.ExpectBody(":EditProductConfiguration:Q:Angle:1:").Reply(":ACK:");
    s.Open();
    FillCache(s);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body);
        EXPECT_EQ(s.q.SetConfigurationValue("C", row.property, row.value), row.result);
    }
    EXPECT_EQ(s.Databases()[0].Configurations[1].lParameter[8], 12500);
    EXPECT_EQ(s.Databases()[0].Configurations[1].lParameter[1], 100);
    EXPECT_EQ(s.q.SetConfigurationValue("Q", 8, 1000), -20047);
    s.ExpectScriptDone();
}

TEST(ParametersTest, TemplateAssignments) {
    ApiSession s;
    s.server.ExpectBody(":SetParameterSet:T:P2:").Reply(":Error:5:");
    s.server.ExpectBody(":SetParameterSet:T:P3:").Reply(":ACK:");
    s.server.ExpectBody(":SetParameterSet:T:P2:").Reply(":ACK:");
    s.server.ExpectBody(":SetProductConfiguration:T:C2:").Reply(":ACK:");
    s.Open();
    FillCache(s);
    // These four calls have no exchange in the script. T already holds P and C, which succeeds
    // without a request, and U is not a cached template, which fails without one.
    EXPECT_EQ(s.q.SetTemplateParameterSet("T", "P"), 1);
    EXPECT_EQ(s.q.SetTemplateParameterSet("U", "P"), -20047);
    EXPECT_EQ(s.q.SetTemplateConfiguration("U", "C"), -20047);
    EXPECT_EQ(s.q.SetTemplateConfiguration("T", "C"), 1);
    const TemplateType& tpl = s.Databases()[0].Templates[1];
    EXPECT_EQ(s.q.SetTemplateParameterSet("T", "P2"), -20005);
    EXPECT_EQ(tpl.strParameterSet, "P");
    // The server accepts P3 but the cache has no such set, so neither the name nor the index of
    // the template may change.
    EXPECT_EQ(s.q.SetTemplateParameterSet("T", "P3"), -20047);
    EXPECT_EQ(tpl.strParameterSet, "P");
    EXPECT_EQ(tpl.iParameterSetIdx, 1);
    EXPECT_EQ(s.q.SetTemplateParameterSet("T", "P2"), 1);
    EXPECT_EQ(tpl.strParameterSet, "P2");
    EXPECT_EQ(tpl.iParameterSetIdx, 2);
    EXPECT_EQ(s.q.SetTemplateConfiguration("T", "C2"), 1);
    EXPECT_EQ(tpl.strConfiguration, "C2");
    EXPECT_EQ(tpl.iConfigurationIdx, 2);
    s.ExpectScriptDone();
}

TEST(ParametersTest, TemplateAdjust) {
    ApiSession s;
    // Offsets and angle travel as whole numbers in ten-thousandths: 1.5 becomes 15000 and 12.5
    // degrees becomes 125000.
    s.server.Expect("000000040:SetTemplateAdjust:T:15000:-2500:125000:").Reply(":ACK:");
    s.server.ExpectBody(":SetTemplateAdjust:T:15000:-15000:900000:").Reply(":ACK:");
    s.server.ExpectBody(":SetTemplateAdjust:T:20000:20000:1800000:").Reply(":ACK:");
    s.server.ExpectBody(":SetTemplateAdjust:T:0:0:0:").Reply(":ACK:");
    s.server.ExpectBody(":GetTemplateAdjust:T:").Reply(":SendTemplateAdjust:15000:-2500:125000:");
    s.server.ExpectBody(":GetTemplateAdjust:T:").Reply(":SendTemplateAdjust:12abc: x:-3e2:");
    s.server.ExpectBody(":GetTemplateAdjust:T:").Reply(":Error:7:");
    s.Open();
    EXPECT_EQ(s.q.SetTemplateAdjust("T", 1.5, -0.25, 12.5), 1);
    // The last two arguments are a centre of rotation, and the offset sent is the one that keeps
    // it in place. Turning (1.5, 0) by 90 degrees gives (0, 1.5), so the offset is (1.5, -1.5),
    // sent as 15000 and -15000. With an angle of 0 the centre has no effect.
    EXPECT_EQ(s.q.SetTemplateAdjustEx("T", 0, 0, 90, 1.5, 0), 1);
    EXPECT_EQ(s.q.SetTemplateAdjustEx("T", 0, 0, 180, 1, 1), 1);
    EXPECT_EQ(s.q.SetTemplateAdjustEx("T", 0, 0, 0, 5, 7), 1);
    // 300000 times 10000 is 3000000000, too large for 32 bits; NaN and infinity have no integer
    // form either. The error is raised before a request goes out, so none is scripted.
    for (const double bad : {300000.0, -300000.0, std::nan(""), HUGE_VAL}) {
        SCOPED_TRACE(bad);
        try {
            s.q.SetTemplateAdjust("T", bad, 0, 0);
            ADD_FAILURE() << "no error raised";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number, 6);
        }
        EXPECT_THROW(s.q.SetTemplateAdjustEx("T", bad, 0, 0, 0, 0), AutomationError);
    }
    double x = 9, y = 9, angle = 9;
    EXPECT_EQ(s.q.GetTemplateAdjust("T", x, y, angle), 1);
    EXPECT_DOUBLE_EQ(x, 1.5);
    EXPECT_DOUBLE_EQ(y, -0.25);
    EXPECT_DOUBLE_EQ(angle, 12.5);
    // Only the leading number of a field counts: "12abc" reads as 12, " x" as 0 and "-3e2" as
    // -300, each then divided by 10000.
    EXPECT_EQ(s.q.GetTemplateAdjust("T", x, y, angle), 1);
    EXPECT_DOUBLE_EQ(x, 0.0012);
    EXPECT_DOUBLE_EQ(y, 0.0);
    EXPECT_DOUBLE_EQ(angle, -0.03);
    EXPECT_EQ(s.q.GetTemplateAdjust("T", x, y, angle), -20007);
    // An error reply clears the outputs; values left from the previous read would add up to
    // -0.0288.
    EXPECT_EQ(x + y + angle, 0.0);
    s.ExpectScriptDone();
}

}  // namespace
}  // namespace qx::client
