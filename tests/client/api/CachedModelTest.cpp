/*
 * Checks the client's cached copy of the server's databases: how replies fill it, how lookups
 * search it and what remains of it after a failure. Most tests queue server replies, reload the
 * names and then compare the public getters with the arrays behind them; others write the arrays
 * directly and need no connection. The arrays count from 1 and keep entry 0 as a filler, so n
 * objects take n + 1 entries and the counter beside the array holds n. A reload asks for
 * templates, fonts, logos, parameters and configurations in that order, and a full one then reads
 * the objects one by one.
 */
#include <gtest/gtest.h>

#include <set>

#include "client/api/CQuorvantix.h"
#include "client/api/internal/ModelLists.h"
#include "client/engine/CEngine.h"
#include "tests/client/api/ApiSession.h"

namespace qx::client {
namespace {

using test::ApiSession;
using Access = CQuorvantixAccess;

TEST(CachedModelTest, ShallowReloadOfNames) {
    ApiSession s;
    // Each call queues five requests, and types without a given reply are answered with an empty
    // list. The second reload therefore has no fonts, and the third has no objects at all.
    s.ExpectNames("online", {":SendObjectNames:2:Job A:Job B:", ":SendObjectNames:1:Arial:"});
    s.ExpectNames("online", {":SendObjectNames:2:Job A:Job B:"});
    s.ExpectNames("online", {":SendObjectNames:0::"});
    s.server.ExpectBody(":GetObjectNames:online:template:").Reply(":SendObjectNames:1:New:");
    s.server.ExpectBody(":GetObjectNames:online:font:").Reply(":Error:1:");
    s.Open();
    Access::SetSelected(s.q, 0);
    ASSERT_EQ(s.q.ReadDatabaseObjectsShallow(0), 1);
    EXPECT_EQ(s.q.get_m_ObjectNumber(0, 1), 2);
    EXPECT_EQ(s.q.get_m_ObjectName(0, 1, 2), "Job B");
    EXPECT_EQ(s.q.get_m_ObjectName(0, 2, 1), "Arial");
    const std::string firstId = s.Databases()[0].Templates[1].ID;
    // After a shallow reload the links are not found.
    EXPECT_EQ(s.Databases()[0].Templates[1].iParameterSetIdx, -20047);
    EXPECT_EQ(s.Databases()[0].Templates[2].iConfigurationIdx, -20047);
    ASSERT_EQ(s.q.ReadDatabaseObjectsShallow(0), 1);
    // A reload builds new entries even for names that have not changed, so an ID must not be kept
    // across reloads.
    EXPECT_NE(s.Databases()[0].Templates[1].ID, firstId);
    EXPECT_EQ(s.q.get_m_ObjectNumber(0, 2), 0);
    ASSERT_EQ(s.q.ReadDatabaseObjectsShallow(0), 1);
    EXPECT_EQ(s.q.get_m_ObjectNumber(0, 1), 0);
    EXPECT_EQ(s.q.get_m_ObjectName(0, 1, 1), "");
    // A failing type ends the reload: templates replaced, fonts and later types kept.
    s.Databases()[0].iFonts = 1;
    // Entry 0 is the filler, so a single font needs two entries.
    s.Databases()[0].Fonts.resize(2);
    s.Databases()[0].Fonts[1].strName = "Kept";
    // Templates are stored as soon as their reply is in, before fonts are asked for. The refused
    // font request therefore leaves a model that is part new and part old, and the script has no
    // step for the types after it.
    EXPECT_EQ(s.q.ReadDatabaseObjects(0), -20001);
    EXPECT_EQ(s.q.get_m_ObjectName(0, 1, 1), "New");
    EXPECT_EQ(s.q.get_m_ObjectName(0, 2, 1), "Kept");
    // The link step would have set -20047, as in the first reload; 0 shows that it was not
    // reached.
    EXPECT_EQ(s.Databases()[0].Templates[1].iParameterSetIdx, 0);  // no link step
    s.ExpectScriptDone();

    struct Row {
        int16_t selector, type;
        int32_t expected;
    };
    // The type is checked before the selector: 5/6 is wrong in both and reports the type. Selector
    // 2 is refused here, although the template lookup accepts it.
    for (const Row& row : {Row{5, 6, -20049}, Row{5, 1, -20008}, Row{2, 1, -20008}, Row{0, 0, -20049}}) {
        SCOPED_TRACE(testing::Message() << row.selector << "/" << row.type);
        EXPECT_EQ(s.q.get_m_ObjectNumber(row.selector, row.type), row.expected);
    }
    EXPECT_EQ(s.q.ReadDatabaseObjects(3), -20008);
    // ReadLayerNames reads as ReadLayers: a template the cache lacks is refused unsent.
    std::string name = "T";
    EXPECT_EQ(s.q.ReadLayerNames(0, name), -20047);
}

TEST(CachedModelTest, MalformedNameListsLeaveTheModel) {
    // The counts are, in turn, no number, larger than the two names sent, too large for a 16-bit
    // counter, and not whole.
    for (const std::string reply : {":SendObjectNames:x:A:", ":SendObjectNames:3:A:B:", ":SendObjectNames:70000:A:",
                                    ":SendObjectNames:1.5:A:"}) {
        SCOPED_TRACE(reply);
        ApiSession s;
        s.server.ExpectBody(":GetObjectNames:online:template:").Reply(reply);
        s.Open();
        s.Databases()[0].iTemplates = 1;
        // An old template is planted so that the test can tell a kept model from an emptied one.
        s.Databases()[0].Templates.resize(2);
        s.Databases()[0].Templates[1].strName = "Old";
        EXPECT_LT(s.q.ReadDatabaseObjectsShallow(0), 0);
        EXPECT_EQ(s.q.get_m_ObjectNumber(0, 1), 1);
        EXPECT_EQ(s.q.get_m_ObjectName(0, 1, 1), "Old");
        s.ExpectScriptDone();
    }
}

// A database holding templates T1 and T2 (shallow reload of selector 0).
void LoadTemplates(ApiSession& s, const std::string& names) {
    // Only the template request gets names. This merely queues the script, so it has to come
    // before Open, and the caller must still run the reload.
    s.ExpectNames("online", {names});
}

TEST(CachedModelTest, ReadVarList) {
    struct Row {
        std::string count, list;
        int32_t result;
        std::vector<std::tuple<int16_t, std::string, std::string, int16_t>> vars;  // type, name, value, unit
    };
    // A prompt's value is cut out by its length, not by the next colon: length 5 takes ab:cd
    // whole. In the ninth row the two accented letters take two bytes each, so 2 + 4 + 3 = 9. An
    // unknown unit such as weeks does not fail the read; its code is stored as the variable's
    // unit.
    const Row rows[] = {
        {"1", "Prompt:Greeting:5:ab:cd", 1, {{3, "Greeting", "ab:cd", 0}}},
        {"1", "Serial:SN:7", 1, {{2, "SN", "7", 0}}},
        {"1", "TimeOffset:T:2:weeks", 1, {{5, "T", "2", -20014}}},
        {"1", "DateOffset:D:3:months", 1, {{4, "D", "3", 8}}},
        {"2", "Serial:SN:1000:DateOffset:BestBefore:30:days", 2, {{2, "SN", "1000", 0}, {4, "BestBefore", "30", 6}}},
        {"1", ":Serial:SN:7", 1, {{2, "SN", "7", 0}}},
        // Prompt lengths count UTF-8 bytes, as SetVarPrompt sends them and the server reads them.
        {"1", "Prompt:P:4:\xC3\xA4\xC3\xB6", 1, {{3, "P", "\xC3\xA4\xC3\xB6", 0}}},
        {"1", "Prompt:P:9:Gr\xC3\xBC\xC3\x9F" "e:x", 1, {{3, "P", "Gr\xC3\xBC\xC3\x9F" "e:x", 0}}},
        {"0", "", 0, {}},
        {"-1", "", -20016, {}},
        {"x", "Serial:SN:7", -15008, {}},
        {"2", "Serial:SN:7", -15009, {}},
        {"1", "Prompt:P:9:ab", -15009, {}},
        {"1", "Prompt:P:q:ab", -15008, {}},
        {"30000", "a", -15009, {}},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(testing::Message() << "row " << i << " " << row.list);
        ApiSession s;
        LoadTemplates(s, ":SendObjectNames:1:T1:");
        s.server.Expect(qx::test::FakeRemoteServer::RequestFrame(":GetVarList:online:T1:"))
            .Reply(":SendVarList:" + row.count + ":" + row.list + ":");
        s.Open();
        ASSERT_EQ(s.q.ReadDatabaseObjectsShallow(0), 1);
        // Plants one old variable, which must survive a failed read and disappear after a
        // successful one, even when the new list is empty.
        TemplateType& tpl = s.Databases()[0].Templates[1];
        tpl.iNbVars = 1;
        tpl.Vars.assign(2, varType{});
        tpl.Vars[1].strName = "old";
        std::string name = "T1";
        EXPECT_EQ(s.q.ReadVarList(0, name), row.result);
        // The list is parsed completely before the template changes, so an error in a later
        // variable cannot leave half a list.
        if (row.result < 0) {
            EXPECT_EQ(s.q.get_m_VarNumber(0, name), 1);
            EXPECT_EQ(s.q.get_m_VarName(0, name, 1), "old");
        } else {
            ASSERT_EQ(s.q.get_m_VarNumber(0, name), static_cast<int32_t>(row.vars.size()));
            for (std::size_t v = 0; v < row.vars.size(); ++v) {
                const int16_t nb = static_cast<int16_t>(v + 1);
                EXPECT_EQ(s.q.get_m_VarType(0, name, nb), std::get<0>(row.vars[v]));
                EXPECT_EQ(s.q.get_m_VarName(0, name, nb), std::get<1>(row.vars[v]));
                EXPECT_EQ(s.q.get_m_VarValue(0, name, nb), std::get<2>(row.vars[v]));
                EXPECT_EQ(s.q.get_m_VarUnit(0, name, nb), std::get<3>(row.vars[v]));
            }
            // Variables are numbered from 1 to the count; the numbers just outside give an error
            // code, or an empty string where the getter returns text.
            EXPECT_EQ(s.q.get_m_VarType(0, name, 0), -21002);
            EXPECT_EQ(s.q.get_m_VarType(0, name, static_cast<int16_t>(row.vars.size() + 1)), -21002);
            EXPECT_EQ(s.q.get_m_VarName(0, name, 0), "");
        }
        s.ExpectScriptDone();
    }
}

TEST(CachedModelTest, ReadVarListOfUncachedTemplate) {
    ApiSession s;
    s.server.ExpectBody(":GetVarList:online:T9:").Reply(":SendVarList:1:Serial:SN:7:");
    s.Open();
    std::string name = "T9";
    // The request is sent and answered before the template is looked up, so the reply is dropped
    // with -20007. The wrong selector below is caught without a request.
    EXPECT_EQ(s.q.ReadVarList(0, name), -20007);
    EXPECT_EQ(s.q.ReadVarList(4, name), -20008);
    s.ExpectScriptDone();
}

TEST(CachedModelTest, ObjectDependencies) {
    ApiSession s;
    // The first list holds the templates and the fourth the parameter sets, so P is parameter set
    // 2.
    s.ExpectNames("online", {":SendObjectNames:2:A:B:", ":SendObjectNames:0::", ":SendObjectNames:0::",
                             ":SendObjectNames:2:Q:P:", ":SendObjectNames:0::"});
    s.server.ExpectBody(":GetObjectDependency:online:parameter:Q:").Reply(":Error:11:");
    s.server.Expect("000000040:GetObjectDependency:online:parameter:P:").Reply(":SendObjectDependency:2:A:X:");
    s.Open();
    ASSERT_EQ(s.q.ReadDatabaseObjectsShallow(0), 1);
    std::string name = "T";
    // Only types 4 and 5 can be asked for dependencies. A name that is not cached is refused with
    // the code of its type, and nothing is sent.
    EXPECT_EQ(s.q.GetObjectDependencyApply(0, 1, name), -20049);
    name = "missing";
    EXPECT_EQ(s.q.GetObjectDependencyApply(0, 4, name), -20005);
    EXPECT_EQ(s.q.GetObjectDependencyApply(0, 5, name), -20006);
    name = "Q";
    EXPECT_EQ(s.q.GetObjectDependencyApply(0, 4, name), -20011);
    // A refused request leaves the count at zero.
    EXPECT_EQ(s.q.get_m_DependencyNumber(0, 4, name), 0);
    name = "P";
    EXPECT_EQ(s.q.GetObjectDependencyApply(0, 4, name), 1);
    // X is no cached template but is stored as a dependency all the same; only A, which is cached,
    // gets its link set.
    EXPECT_EQ(s.q.get_m_DependencyNumber(0, 4, name), 2);
    int16_t index = 1;
    EXPECT_EQ(s.q.get_m_DependencyName(0, 4, name, index), "A");
    index = 2;
    EXPECT_EQ(s.q.get_m_DependencyName(0, 4, name, index), "X");
    for (int16_t bad : {0, 3}) {
        index = bad;
        EXPECT_EQ(s.q.get_m_DependencyName(0, 4, name, index), "");
    }
    const DBType& db = s.Databases()[0];
    EXPECT_EQ(db.Templates[1].strParameterSet, "P");
    // The link is kept both as a name and as an index, here 2 for P. Template B is not in the
    // reply and keeps the not-found code from the reload.
    EXPECT_EQ(db.Templates[1].iParameterSetIdx, 2);
    EXPECT_EQ(db.Templates[2].strParameterSet, "");
    EXPECT_EQ(db.Templates[2].iParameterSetIdx, -20047);
    EXPECT_EQ(db.Parameters[1].iNbDependencies, 0);
    std::string tplName = "A";
    // Reading the count for a template gives 0, whereas applying dependencies to that type is an
    // error.
    EXPECT_EQ(s.q.get_m_DependencyNumber(0, 1, tplName), 0);
    s.ExpectScriptDone();
}

// The memo never answers with an index that no longer names the template or layer.
TEST(CachedModelTest, LookupsSurviveShrinkingArrays) {
    ApiSession s;
    s.ExpectNames("online", {":SendObjectNames:3:T1:T2:T3:"});
    s.ExpectNames("online", {":SendObjectNames:2:T1:T2:"});
    s.Open();
    ASSERT_EQ(s.q.ReadDatabaseObjectsShallow(0), 1);
    std::string t3 = "T3";
    // This lookup leaves T3 remembered at index 3, which lies beyond the array after the next
    // reload.
    EXPECT_EQ(s.q.get_m_VarNumber(0, t3), 0);
    EXPECT_EQ(Access::FindTemplate(s.q, 0, "T3"), 3);
    ASSERT_EQ(s.q.ReadDatabaseObjectsShallow(0), 1);
    EXPECT_EQ(s.q.get_m_VarNumber(0, t3), -20007);
    EXPECT_EQ(Access::FindTemplate(s.q, 0, "T3"), -20007);
    // Selector 2 is a valid but empty database, so the template is missing; 7 is no database at
    // all.
    EXPECT_EQ(Access::FindTemplate(s.q, 2, "T1"), -20007);
    EXPECT_EQ(Access::FindTemplate(s.q, 7, "T1"), -20008);

    TemplateType& tpl = s.Databases()[0].Templates[2];
    tpl.iNbLayers = 2;
    tpl.Layers.assign(3, LayerType{});
    tpl.Layers[1].strName = "L1";
    tpl.Layers[2].strName = "L2";
    EXPECT_EQ(Access::FindLayer(s.q, 0, "T2", "L2"), 2);
    // Asked twice, so that the remembered position is used once while it is still right, before
    // the array shrinks.
    EXPECT_EQ(Access::FindLayer(s.q, 0, "T2", "L2"), 2);
    tpl.iNbLayers = 1;
    tpl.Layers.resize(2);
    EXPECT_EQ(Access::FindLayer(s.q, 0, "T2", "L2"), -20025);
    EXPECT_EQ(Access::FindLayer(s.q, 0, "T2", ""), -20025);
    // A missing template is reported before the layer is looked for.
    EXPECT_EQ(Access::FindLayer(s.q, 0, "T9", "L1"), -20007);
    EXPECT_EQ(Access::FindLayer(s.q, 0, "T2", "L1"), 1);
    s.ExpectScriptDone();
}

TEST(CachedModelTest, AppendParameterIndex) {
    CQuorvantix q;
    ParameterType set;
    set.strName = "P";
    set.iNbIndices = 2;
    set.Indices.resize(3);
    // Marks entry 2, so that the appended entry can be recognised as its copy.
    set.Indices[2].lParameter[14] = 150;
    DBType& db = Access::Databases(q)[0];
    db.iParameters = 1;
    db.Parameters = {ParameterType{}, set};
    // The source index must lie between 1 and the count of 2; a refused call changes neither the
    // counter nor the array.
    for (int16_t bad : {0, 3, -1}) {
        EXPECT_EQ(Access::AppendParameterIndex(q, 0, "P", bad), -20031);
        EXPECT_EQ(db.Parameters[1].iNbIndices, 2);
        EXPECT_EQ(db.Parameters[1].Indices.size(), 3u);
    }
    EXPECT_EQ(Access::AppendParameterIndex(q, 0, "Q", 1), -20047);
    // Entry 2 is copied to the end, and the counter and the array grow together: index 3 then
    // holds the 150.
    EXPECT_EQ(Access::AppendParameterIndex(q, 0, "P", 2), 1);
    EXPECT_EQ(db.Parameters[1].iNbIndices, 3);
    EXPECT_EQ(db.Parameters[1].Indices[3].lParameter[14], 150);
}

TEST(CachedModelTest, FindObjectTypedNamesTheType) {
    CQuorvantix q;
    // The databases of a new object are empty, so the name is missing for each type and the code
    // tells which type was meant. A wrong type or selector has its own code.
    const int32_t expected[] = {-20007, -20010, -20009, -20005, -20006};
    for (int16_t type = 1; type <= 5; ++type) EXPECT_EQ(Access::FindObjectTyped(q, 0, type, "x"), expected[type - 1]);
    EXPECT_EQ(Access::FindObjectTyped(q, 0, 6, "x"), -20049);
    EXPECT_EQ(Access::FindObjectTyped(q, 3, 1, "x"), -20008);
}

// Stands in for the per-object reads and notes what the server had selected at each.
struct RecordingReader : ObjectReader {
    std::vector<std::string> calls;
    int32_t templateResult = 1;
    // Noting the kind and the name is enough to check the order of the reads.
    int32_t ReadParameterSet(int16_t, const std::string& name) override {
        calls.push_back("P " + name);
        return 1;
    }
    int32_t ReadConfiguration(int16_t, const std::string& name) override {
        calls.push_back("C " + name);
        return 1;
    }
    int32_t ReadTemplate(int16_t, const std::string& name) override {
        calls.push_back("T " + name);
        return templateResult;
    }
};

TEST(CachedModelTest, FullReloadPutsTheServerOnItsDatabase) {
    // The second result makes the template read fail: the server must be put back on its database
    // then too, and the failure must still reach the caller.
    for (const int32_t templateResult : {1, -20007}) {
        SCOPED_TRACE(templateResult);
        ApiSession s;
        RecordingReader reader;
        reader.templateResult = templateResult;
        // The object gets only a pointer to a local reader, which must therefore live as long as
        // reloads can run.
        Access::SetObjectReader(s.q, &reader);
        s.server.ExpectBody(":GetDBName:").Reply(":SendDBName:online:S.ydb:");
        s.ExpectNames("online");
        s.ExpectNames("offline", {":SendObjectNames:1:T1:", ":SendObjectNames:0::", ":SendObjectNames:0::",
                                  ":SendObjectNames:1:P1:"});
        // The name requests carry the database in their text, so the switch comes only after them
        // and just before the object reads. The switch back is the last step.
        s.server.ExpectBody(":SelectDatabase:offline:").Reply(":ACK:");
        s.server.ExpectBody(":SelectDatabase:online:").Reply(":ACK:");
        s.Open();
        std::string name;
        // Learning the server's database already loads it, which uses up the five online name
        // requests before the reload under test begins.
        ASSERT_EQ(s.q.GetActualDatabase(name), 1);
        EXPECT_EQ(s.q.ReadDatabaseObjects(1), templateResult);
        // Parameter sets are read before templates.
        EXPECT_EQ(reader.calls, (std::vector<std::string>{"P P1", "T T1"}));
        EXPECT_EQ(Access::ServerSelection(s.q), 0);
        EXPECT_EQ(s.q.get_m_iOnOfflineDB(), 0);
        s.ExpectScriptDone();
    }
}

TEST(CachedModelTest, FullReloadOnTheServersDatabaseSelectsNothing) {
    ApiSession s;
    RecordingReader reader;
    Access::SetObjectReader(s.q, &reader);
    s.server.ExpectBody(":GetDBName:").Reply(":SendDBName:offline:S.ydb:");
    s.ExpectNames("offline", {":SendObjectNames:1:T1:"});
    s.Open();
    std::string name;
    ASSERT_EQ(s.q.GetActualDatabase(name), 1);
    // There is no explicit reload here: asking for the server's database caused this read, and the
    // script has no SelectDatabase step because the server is already there.
    EXPECT_EQ(reader.calls, (std::vector<std::string>{"T T1"}));
    EXPECT_EQ(s.Databases()[1].Templates[1].iParameterSetIdx, -20047);
    s.ExpectScriptDone();
}

TEST(ModelListsTest, NameListBounds) {
    std::vector<std::string> names;
    int16_t count = 0;
    // Names beyond the count are ignored, and blanks around the number are allowed. With a count
    // of 1, an empty list yields one empty name.
    EXPECT_EQ(ParseNameList("2", "a:b:c", names, count), 1);
    EXPECT_EQ(names, (std::vector<std::string>{"", "a", "b"}));
    EXPECT_EQ(ParseNameList(" 1 ", "", names, count), 1);
    EXPECT_EQ(names, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(ParseNameList("32767", "a", names, count), protMissingCharacters);
    // A failed parse empties the output, so parsing straight into the model would lose the old
    // names.
    EXPECT_TRUE(names.empty());
    // Numbers that are too large or have a fraction are refused, not cut down to fit.
    for (const char* bad : {"1e300", "77777777777777777777771", "nan", "2.5", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ParseNameList(bad, "a:b:c", names, count), protNonNumericErrorCode);
        EXPECT_TRUE(names.empty());
    }
    // A negative count passes as a success with no names, so the caller has to check its sign.
    EXPECT_EQ(ParseNameList("-3", "a", names, count), 1);
    EXPECT_EQ(count, -3);
    EXPECT_TRUE(names.empty());
}

}  // namespace
}  // namespace qx::client
