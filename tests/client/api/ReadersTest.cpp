/*
 * Checks how the client reads parameter sets, configurations and templates from the server into
 * its two cached database slots. The helpers build a parameter reply and a small cache with
 * recognisable old values, so a test can tell replaced data from data that was kept. A parameter
 * set is replaced as a whole or not at all, while a configuration is stored value by value.
 * Reading a slot the server is not on wraps the read in two selects, and a full reload reads the
 * objects named by the server and then links the templates to them.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "client/api/CQuorvantix.h"
#include "client/api/internal/KeywordTables.h"
#include "client/engine/AutomationError.h"
#include "tests/client/api/ApiSession.h"

namespace qx::client {
namespace {

using test::ApiSession;
using Access = CQuorvantixAccess;

// One index level in the server's form: values[p - 1] for property p, pairs in `order`.
std::string LevelText(int level, const std::vector<std::string>& values, bool reversed = false) {
    // One level comes to 36 fields: the word IndexLevel, its number, and 17 pairs of name and
    // value. The reply tests below cut this text at field counts that matter to the reader.
    std::string text = "IndexLevel:" + std::to_string(level);
    for (int i = 0; i < 17; ++i) {
        const int p = reversed ? 17 - i : i + 1;
        text += ":" + ParameterSetPropertyName(static_cast<int16_t>(p)) + ":" + values[static_cast<std::size_t>(p - 1)];
    }
    return text;
}

std::vector<std::string> LevelValues(int base) {
    std::vector<std::string> values;
    // Property 13 takes a mode letter instead of a number; the others get base + p, so a value
    // stored under the wrong property is noticed.
    for (int p = 1; p <= 17; ++p) values.push_back(p == 13 ? "q" : std::to_string(base + p));
    return values;
}

// Slot 0 and 1 each holding template T1, set P (2 levels) and configuration C; slot 0 selected
// and the server on it.
void FillReadCache(ApiSession& s) {
    Access::SetSelected(s.q, 0);
    Access::SetServerSelection(s.q, 0);
    // Both slots get the same names, so a read that lands in the wrong slot finds its object there
    // and can be caught by the values.
    for (DBType& db : s.Databases()) {
        db.iTemplates = 1;
        db.Templates.assign(2, TemplateType{});
        db.Templates[1].strName = "T1";
        db.iParameters = 1;
        db.Parameters.assign(2, ParameterType{});
        db.Parameters[1].strName = "P";
        db.Parameters[1].iNbIndices = 2;
        db.Parameters[1].Indices.assign(3, IndexType{});
        // The IDs L1 and L2 and the value 77 mark the old levels; tests look for them to see
        // whether a set was replaced.
        db.Parameters[1].Indices[1].ID = "L1";
        db.Parameters[1].Indices[2].ID = "L2";
        db.Parameters[1].Indices[2].lParameter[8] = 77;
        db.iConfigurations = 1;
        db.Configurations.assign(2, ConfigurationType{});
        db.Configurations[1].strName = "C";
    }
}

template <typename F>
int32_t RaisedBy(F&& call) {
    // Gives the number of the raised AutomationError, or 0 when the call returns normally. Other
    // exceptions pass through and fail the test.
    try {
        call();
    } catch (const AutomationError& e) {
        return e.number;
    }
    return 0;
}

TEST(ReadersTest, ParameterSetLevels) {
    // The German locale writes a decimal comma, yet "12.5" must read the same under it. Where that
    // locale is not installed, setlocale changes nothing and the second pass runs in the locale
    // already set.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        // Copied into a string because a later setlocale call may overwrite the buffer behind the
        // returned pointer.
        const std::string saved = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, locale);
        ApiSession s;
        std::vector<std::string> second = LevelValues(100);
        // 12.5 and 13.5 are ties that round to the even neighbour, 12 and 14. Unlike in a single
        // value read, a fraction is not scaled by 100 here.
        second[0] = "12.5";
        second[1] = "13.5";
        second[2] = "-7";
        // An unknown mode letter does not stop the read: -20030 is stored as the value of property
        // 13.
        second[12] = "x";
        // The second level arrives with its pairs in reverse order, so values have to be placed by
        // their names and not by position.
        s.server.Expect("000000025:GetParameterSetValues:P:")
            .Reply(":SendParameterSet:" + LevelText(1, LevelValues(0)) + ":" + LevelText(2, second, true) + ":");
        s.server.ExpectBody(":GetParameterSetValues:P:").Reply(":SendParameterSet::");
        s.server.ExpectBody(":GetParameterSetValues:P:")
            .Reply(":SendParameterSet:a:b:c:d:e:f:g:h:i:j:k:l:m:n:o:p:q:r:");
        s.Open();
        FillReadCache(s);
        ASSERT_EQ(s.q.ReadParameterSet(0, "P"), 1);
        const ParameterType& set = s.Databases()[0].Parameters[1];
        ASSERT_EQ(set.iNbIndices, 2);
        ASSERT_EQ(set.Indices.size(), 3u);
        // A read gives each level a new ID, different from the old one and from that of its
        // neighbour.
        EXPECT_NE(set.Indices[1].ID, "L1");
        EXPECT_NE(set.Indices[2].ID, "L2");
        EXPECT_NE(set.Indices[1].ID, set.Indices[2].ID);
        for (int p = 1; p <= 17; ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(set.Indices[1].lParameter[static_cast<std::size_t>(p)], p == 13 ? 2 : p);
        }
        EXPECT_EQ(set.Indices[2].lParameter[1], 12);
        EXPECT_EQ(set.Indices[2].lParameter[2], 14);
        EXPECT_EQ(set.Indices[2].lParameter[3], -7);
        EXPECT_EQ(set.Indices[2].lParameter[13], -20030);
        EXPECT_EQ(set.Indices[2].lParameter[17], 117);
        EXPECT_EQ(s.Databases()[1].Parameters[1].Indices[1].ID, "L1");  // the other slot untouched
        ASSERT_EQ(s.q.ReadParameterSet(0, "P"), 1);  // empty field: no level
        EXPECT_EQ(set.iNbIndices, 0);
        // Entry 0, the filler of the 1-based list, remains even when there are no levels.
        EXPECT_EQ(set.Indices.size(), 1u);
        ASSERT_EQ(s.q.ReadParameterSet(0, "P"), 1);  // 18 fields: half a level rounds to none
        s.ExpectScriptDone();
        std::setlocale(LC_ALL, saved.c_str());
    }
}

TEST(ReadersTest, BadParameterRepliesKeepTheSet) {
    const std::string good = LevelText(1, LevelValues(0));
    std::string pulse = good, levelX = good, valueAbc = good, level40000 = good;
    pulse.replace(pulse.find("vJump"), 5, "PulseWidth");
    levelX.replace(0, 12, "IndexLevel:x");
    level40000.replace(0, 12, "IndexLevel:40000");
    valueAbc.replace(valueAbc.find("vJump:2"), 7, "vJump:abc");
    // The first n fields of a text.
    const auto fields = [](const std::string& text, int n) {
        // Moves end just past the n-th colon and cuts before it. For n = 2 the colons of
        // "IndexLevel:1:" are at 10 and 12, end becomes 13 and the result is the 12 characters
        // "IndexLevel:1".
        std::size_t end = 0;
        for (int i = 0; i < n; ++i) end = text.find(':', end) + 1;
        return text.substr(0, end - 1);
    };
    const std::string fields19 = fields(good, 19);
    std::string fields35 = good.substr(0, good.rfind(':'));  // 35 fields
    struct Row {
        std::string field;
        int32_t code;    // returned
        int32_t raised;  // or raised
    };
    // The level count is the number of fields divided by 36 and rounded half to even. 19 and 35
    // fields round up to one level and 54 fields, at 1.5, to two, so the reader runs out of fields
    // and raises 9. A name that is not a known property returns -20030, text in place of a number
    // raises 13, and level 40000, above the 16-bit limit of 32767, raises 6.
    const Row rows[] = {{pulse, -20030, 0}, {fields19, 0, 9},   {fields35, 0, 9},   {levelX, 0, 13},
                        {valueAbc, 0, 13},  {level40000, 0, 6}, {good + ":" + fields(good, 18), 0, 9}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(testing::Message() << "row " << i);
        ApiSession s;
        s.server.ExpectBody(":GetParameterSetValues:P:").Reply(":SendParameterSet:" + row.field + ":");
        s.Open();
        FillReadCache(s);
        int32_t code = 0;
        EXPECT_EQ(RaisedBy([&] { code = s.q.ReadParameterSet(0, "P"); }), row.raised);
        EXPECT_EQ(code, row.code);
        const ParameterType& set = s.Databases()[0].Parameters[1];
        // The old levels must survive every row, so the new ones may only replace them once the
        // whole reply has been read.
        EXPECT_EQ(set.iNbIndices, 2);
        ASSERT_EQ(set.Indices.size(), 3u);
        EXPECT_EQ(set.Indices[1].ID, "L1");
        EXPECT_EQ(set.Indices[2].ID, "L2");
        EXPECT_EQ(set.Indices[2].lParameter[8], 77);
        s.ExpectScriptDone();
    }
    ApiSession s;
    s.server.ExpectBody(":GetParameterSetValues:P:").Reply(":Error:5:");
    s.Open();
    FillReadCache(s);
    // The unknown set and the slot that does not exist are turned down without a request; only the
    // third call uses the scripted error.
    EXPECT_EQ(s.q.ReadParameterSet(0, "X"), -20047);
    EXPECT_EQ(s.q.ReadParameterSet(4, "P"), -20008);
    EXPECT_EQ(s.q.ReadParameterSet(0, "P"), -20005);
    EXPECT_EQ(s.Databases()[0].Parameters[1].iNbIndices, 2);
    s.ExpectScriptDone();
}

TEST(ReadersTest, ParameterValues) {
    ApiSession s;
    // The level is sent with a leading blank in the place of the sign, " 2" but "-1", and the
    // blank counts towards the frame length of 39.
    s.server.Expect("000000039:GetParameterValue:P: 2:LaserFrequency:").Reply(":ParameterValue:1500:");
    s.server.ExpectBody(":GetParameterValue:P: 2:LaserFrequency:").Reply(":ParameterValue:12.5:");
    s.server.ExpectBody(":GetParameterValue:P: 2:LaserFrequency:").Reply(":ParameterValue:-3:");
    s.server.ExpectBody(":GetParameterValue:P: 3:vMark:").Reply(":ParameterValue:5:");
    s.server.ExpectBody(":GetParameterValue:P:-1:vMark:").Reply(":Error:31:");
    s.Open();
    FillReadCache(s);
    EXPECT_EQ(s.q.ReadParameterValue("P", 2, 8), 1500);
    // GetParameterValue answers from the cache, with no request, so it shows what the read before
    // it has stored.
    EXPECT_EQ(s.q.GetParameterValue("P", 2, 8), 1500);
    EXPECT_EQ(s.q.ReadParameterValue("P", 2, 8), 1250);
    EXPECT_EQ(s.q.ReadParameterValue("P", 2, 8), -3);
    EXPECT_EQ(s.q.GetParameterValue("P", 2, 8), 1250);  // a negative value is not stored
    EXPECT_EQ(s.q.ReadParameterValue("P", 2, 0), -20030);
    EXPECT_EQ(s.q.ReadParameterValue("X", 2, 8), -20047);
    // The server does answer for level 3, but the cache has only two levels, so storing the value
    // raises 9.
    EXPECT_EQ(RaisedBy([&] { s.q.ReadParameterValue("P", 3, 1); }), 9);
    EXPECT_EQ(s.q.ReadParameterValue("P", -1, 1), -20031);
    EXPECT_EQ(s.q.GetParameterValue("P", 2, 0), -20030);
    EXPECT_EQ(s.q.GetParameterValue("P", 2, 18), -20030);
    // Level 0 is the filler entry of the list, which exists and holds 0, so this is no error;
    // level 3 is past the end and raises.
    EXPECT_EQ(s.q.GetParameterValue("P", 0, 8), 0);
    EXPECT_EQ(RaisedBy([&] { s.q.GetParameterValue("P", 3, 8); }), 9);
    Access::SetSelected(s.q, -1);
    EXPECT_EQ(s.q.GetParameterValue("P", 2, 8), -20008);
    s.ExpectScriptDone();
}

TEST(ReadersTest, ConfigurationValues) {
    ApiSession s;
    const char* keywords[] = {"StartDelay", "LockDelay", "StopDelay", "StartDist", "LockDist",
                              "StopDist", "Mode", "Angle", "Speed", "MarksU",
                              "DistU", "Rotation", "StartTrigger", "ConsTrigger", "StopTrigger"};
    struct Row {
        int16_t id;
        std::string reply;
        int32_t result;
    };
    // Property 8 is an angle returned in thousandths of a degree, with negative angles turned into
    // their positive equivalent: -90 becomes 270 and then 270000. Other values are rounded half to
    // even, 2.5 to 2 and 3.5 to 4.
    const Row rows[] = {{8, "-90", 270000}, {8, "45.5", 45500}, {8, "abc", -15008}, {1, "2.5", 2}, {2, "3.5", 4}};
    for (const Row& row : rows)
        s.server.ExpectBody(":GetProductConfigurationValue:C:" + std::string(keywords[row.id - 1]) + ":")
            .Reply(":ProductConfigurationValue:" + row.reply + ":");
    // ReadConfiguration asks for the 15 properties one at a time in ascending order; this is its
    // first, complete pass.
    for (int p = 1; p <= 15; ++p)
        s.server.ExpectBody(":GetProductConfigurationValue:C:" + std::string(keywords[p - 1]) + ":")
            .Reply(":ProductConfigurationValue:" + std::to_string(p * 10) + ":");
    s.server.ExpectBody(":GetProductConfigurationValue:C:StartDelay:").Reply(":ProductConfigurationValue:-5:");
    s.server.ExpectBody(":GetProductConfigurationValue:C:StartDelay:").Reply(":ProductConfigurationValue:1:");
    s.server.ExpectBody(":GetProductConfigurationValue:C:LockDelay:").Reply(":ProductConfigurationValue:2:");
    s.server.ExpectBody(":GetProductConfigurationValue:C:StopDelay:").Reply(":Error:6:");
    s.Open();
    FillReadCache(s);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reply);
        EXPECT_EQ(s.q.GetConfigurationValue("C", row.id), row.result);
    }
    EXPECT_EQ(s.q.GetConfigurationValue("C", 16), -20030);
    EXPECT_EQ(s.q.GetConfigurationValue("C", 0), -20030);
    ASSERT_EQ(s.q.ReadConfiguration(0, "C"), 1);
    const ConfigurationType& c = s.Databases()[0].Configurations[1];
    for (int p = 1; p <= 15; ++p) EXPECT_EQ(c.lParameter[static_cast<std::size_t>(p)], p == 8 ? 80000 : p * 10);
    // A negative value is taken for an error code: the read returns -5 after a single request and
    // the stored 10 stays.
    EXPECT_EQ(s.q.ReadConfiguration(0, "C"), -5);
    EXPECT_EQ(c.lParameter[1], 10);
    EXPECT_EQ(s.q.ReadConfiguration(0, "C"), -20006);
    // Values are stored as they arrive, so a failure at the third property leaves the first two
    // new and the third at its old 30.
    EXPECT_EQ(c.lParameter[1], 1);
    EXPECT_EQ(c.lParameter[2], 2);
    EXPECT_EQ(c.lParameter[3], 30);
    EXPECT_EQ(s.q.ReadConfiguration(0, "X"), -20047);
    s.ExpectScriptDone();
}

TEST(ReadersTest, ReadTemplate) {
    ApiSession s;
    const std::string layer =
        ":SendLayers:1:Name:L:Repeat:1:Delay:0:StartScript:0::EndScript:0::VSeq:1:MSeq:1:Visible:1:Print:1:"
        "Transparency:100:Active:1:Locked:0:DefaultIndex:1:Color:0:0:0:";
    // A template is read in four steps: layers, variables, the parameter set's name and the
    // configuration's name. The first failure ends the sequence.
    s.server.ExpectBody(":GetLayers:T1:").Reply(layer);
    s.server.ExpectBody(":GetVarList:online:T1:").Reply(":SendVarList:1:Serial:SN:7:");
    s.server.ExpectBody(":GetParameterSet:T1:").Reply(":ParameterSet:P:");
    s.server.ExpectBody(":GetProductConfiguration:T1:").Reply(":ProductConfiguration:C:");
    s.server.ExpectBody(":GetLayers:T1:").Reply(layer);
    s.server.ExpectBody(":GetVarList:online:T1:").Reply(":SendVarList:0::");
    s.server.ExpectBody(":GetParameterSet:T1:").Reply(":Error:1:");
    s.server.ExpectBody(":GetProductConfiguration:T1:").Reply(":Error:7:");
    s.Open();
    FillReadCache(s);
    EXPECT_EQ(s.q.ReadTemplate(0, "X"), -20007);
    // A slot that does not exist gives the same code as an unknown template here, where
    // ReadParameterSet returns -20008.
    EXPECT_EQ(s.q.ReadTemplate(5, "T1"), -20007);
    ASSERT_EQ(s.q.ReadTemplate(0, "T1"), 1);
    const TemplateType& t = s.Databases()[0].Templates[1];
    EXPECT_EQ(t.iNbLayers, 1);
    EXPECT_EQ(t.iNbVars, 1);
    EXPECT_EQ(t.strParameterSet, "P");
    EXPECT_EQ(t.strConfiguration, "C");
    EXPECT_EQ(t.iParameterSetIdx, 0);  // linking is the reload's
    EXPECT_EQ(s.q.ReadTemplate(0, "T1"), -20001);
    EXPECT_EQ(t.strParameterSet, "");
    EXPECT_EQ(t.strConfiguration, "C");  // not asked
    std::string out = "x";
    // Takes the last scripted reply, which the failed ReadTemplate never asked for. The output is
    // cleared on an error.
    EXPECT_EQ(s.q.GetTemplateConfiguration("T1", out), -20007);
    EXPECT_EQ(out, "");
    s.ExpectScriptDone();
}

TEST(ReadersTest, ServerSelectionIsRestored) {
    ApiSession s;
    // Slot 0 is the online database and slot 1 the offline one. The server starts on slot 0, so a
    // read of slot 1 selects offline, reads, and selects online again.
    s.server.Expect("000000024:SelectDatabase:offline:").Reply(":ACK:");
    for (int p = 1; p <= 15; ++p)
        s.server.Expect(qx::test::FakeRemoteServer::RequestFrame(
                            ":GetProductConfigurationValue:C:" + ConfigurationPropertyName(static_cast<int16_t>(p)) + ":"))
            .Reply(":ProductConfigurationValue:1:");
    s.server.Expect("000000023:SelectDatabase:online:").Reply(":ACK:");
    // a bad parameter reply still puts the server back
    s.server.ExpectBody(":SelectDatabase:offline:").Reply(":ACK:");
    // substr(13) drops "IndexLevel:1:" from the level, and the text before it puts x in place of
    // the number, which raises 13.
    s.server.ExpectBody(":GetParameterSetValues:P:").Reply(":SendParameterSet:IndexLevel:x:" + LevelText(1, LevelValues(0)).substr(13) + ":");
    s.server.ExpectBody(":SelectDatabase:online:").Reply(":ACK:");
    s.server.ExpectBody(":SelectDatabase:offline:").Reply(":ACK:");
    s.server.ExpectBody(":GetParameterSetValues:P:").Reply(":Error:5:");
    s.server.ExpectBody(":SelectDatabase:online:").Reply(":ACK:");
    // a refused select: nothing read
    s.server.ExpectBody(":SelectDatabase:offline:").Reply(":Error:3:");
    // after it the server's choice is not known: selected again, and left there
    s.server.ExpectBody(":SelectDatabase:online:").Reply(":ACK:");
    s.server.ExpectBody(":GetParameterSetValues:P:").Reply(":SendParameterSet::");
    // the server on the slot: no select
    s.server.ExpectBody(":GetParameterSetValues:P:").Reply(":SendParameterSet::");
    s.Open();
    FillReadCache(s);
    ASSERT_EQ(s.q.ReadConfiguration(1, "C"), 1);
    // Only the server's selection moves during the read; the client's own selected slot stays at
    // 0.
    EXPECT_EQ(s.q.get_m_iOnOfflineDB(), 0);
    EXPECT_EQ(Access::ServerSelection(s.q), 0);
    EXPECT_EQ(s.Databases()[1].Configurations[1].lParameter[15], 1);
    EXPECT_EQ(s.Databases()[0].Configurations[1].lParameter[15], 0);
    EXPECT_EQ(RaisedBy([&] { s.q.ReadParameterSet(1, "P"); }), 13);
    EXPECT_EQ(Access::ServerSelection(s.q), 0);
    EXPECT_EQ(s.q.ReadParameterSet(1, "P"), -20005);
    EXPECT_EQ(Access::ServerSelection(s.q), 0);
    EXPECT_EQ(s.q.ReadParameterSet(1, "P"), -20003);
    EXPECT_EQ(s.q.ReadParameterSet(0, "P"), 1);
    EXPECT_EQ(Access::ServerSelection(s.q), 0);
    EXPECT_EQ(s.q.ReadParameterSet(0, "P"), 1);
    // None of the three failed reads has touched the set in slot 1.
    EXPECT_EQ(s.Databases()[1].Parameters[1].iNbIndices, 2);
    s.ExpectScriptDone();
}

TEST(ReadersTest, FullReloadReadsEveryObject) {
    ApiSession s;
    // Five lists of names come first. The templates are in the first, the parameter sets in the
    // fourth and the configurations in the fifth; the other two are empty.
    s.ExpectNames("online", {":SendObjectNames:2:T1:T2:", ":SendObjectNames:0::", ":SendObjectNames:0::",
                             ":SendObjectNames:1:P:", ":SendObjectNames:1:C:"});
    s.server.ExpectBody(":GetParameterSetValues:P:")
        .Reply(":SendParameterSet:" + LevelText(1, LevelValues(0)) + ":" + LevelText(2, LevelValues(50)) + ":");
    for (int p = 1; p <= 15; ++p)
        s.server.ExpectBody(":GetProductConfigurationValue:C:" + ConfigurationPropertyName(static_cast<int16_t>(p)) + ":")
            .Reply(":ProductConfigurationValue:3:");
    // Templates are read after the sets and configurations they refer to.
    for (const std::string name : {"T1", "T2"}) {
        s.server.ExpectBody(":GetLayers:" + name + ":").Reply(":SendLayers:0:");
        s.server.ExpectBody(":GetVarList:online:" + name + ":").Reply(":SendVarList:0::");
        s.server.ExpectBody(":GetParameterSet:" + name + ":").Reply(":ParameterSet:P:");
        s.server.ExpectBody(":GetProductConfiguration:" + name + ":").Reply(":ProductConfiguration:C:");
    }
    s.Open();
    Access::SetSelected(s.q, 0);
    Access::SetServerSelection(s.q, 0);
    ASSERT_EQ(s.q.ReadDatabaseObjects(0), 1);
    s.ExpectScriptDone();
    // 5 name lists, 1 parameter set, 15 configuration values and 4 requests for each of 2
    // templates make 29. The server is already on slot 0, so no select is added.
    EXPECT_EQ(s.server.Requests().size(), 29u);
    const DBType& db = s.Databases()[0];
    EXPECT_EQ(db.Parameters[1].iNbIndices, 2);
    EXPECT_EQ(db.Configurations[1].lParameter[8], 3000);
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        // The reload has looked up the names P and C and stored their 1-based positions, which
        // ReadTemplate alone leaves at 0.
        EXPECT_EQ(db.Templates[static_cast<std::size_t>(i)].iParameterSetIdx, 1);
        EXPECT_EQ(db.Templates[static_cast<std::size_t>(i)].iConfigurationIdx, 1);
        // The count is 1 although the server reported 0 layers.
        EXPECT_EQ(db.Templates[static_cast<std::size_t>(i)].iNbLayers, 1);
    }
}

}  // namespace
}  // namespace qx::client
