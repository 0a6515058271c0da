// The parameter-set and product-configuration operations through the server: the checks
// against the local database, the marking guard, the database client's calls and the
// refreshes that follow, and the reply texts.
#include <gtest/gtest.h>

#include "app/remoteexec/CParameterSetOperations.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/orders/COrder.h"
#include "tests/app/remoteexec/UICommandsTestSupport.h"

using namespace qx::test;

namespace {

// A reply of the text body with its length in front.
std::string Framed(const std::string& body)
{
    // The length is zero-padded to ten digits and counts the body alone, outer colons included:
    // ":IndexLevels:0:" has 15 characters and becomes "0000000015:IndexLevels:0:".
    std::string length = std::to_string(body.size());
    return std::string(10 - length.size(), '0') + length + body;
}

// Notes the database client's calls and the refreshes; answers from its flags.
class FakeSetServices : public qx::remote::IParameterSetServices {
public:
    explicit FakeSetServices(FakeUICommands& executor) : m_executor(executor) {}

    CPerDatabase* GetDatabase() override
    {
        // The pointer is loaded anew on each call, so a test can put null into the executor's
        // database while the server runs and the next call here returns it.
        m_executor.check.Note();
        return m_executor.database.load();
    }
    // Read from the executor and not from a flag of its own, so tests switch it with
    // executor.online. Marking alone does not trip the guard: an edit of the marked set still
    // passes while this is false.
    bool IsDatabaseOnline() override { return m_executor.online; }
    bool IsMarkingActive() override { return marking; }
    std::string GetMarkedJob() override { return markedJob; }
    std::string GetMarkedParameterSet() override { return markedSet; }

    bool SetJobParameterSet(const std::string& job, const std::string& set) override
    {
        return Call("SetJobParameterSet " + job + " " + set);
    }
    bool SetJobConfig(const std::string& job, const std::string& configuration) override
    {
        return Call("SetJobConfig " + job + " " + configuration);
    }
    bool CopyParameterSet(const std::string& name, const std::string& source) override
    {
        return Call("CopyParameterSet " + name + " " + source);
    }
    // Adds the level as the database client does, unless told that the client answers
    // yes without it.
    bool AddIndexLevel(const std::string& set, int newIndex, int copyFrom) override
    {
        // The call is recorded before the answer is known, so a refused level still shows up in
        // the list, but the set stays as it was.
        if (!Call("AddIndexLevel " + set + " " + std::to_string(newIndex) + " " + std::to_string(copyFrom)))
            return false;
        auto* entry = dynamic_cast<CParameterSet*>(m_executor.database.load()->GetEntry("PSet", set.c_str()));
        // Levels count from 1, so a copyFrom of 0 asks for a new parameter with default values,
        // while 1 or more clones that level. "AddIndexLevel P 4 3" puts a clone of level 3 at
        // level 4.
        if (addsLevel && entry)
            entry->SetParameter(copyFrom >= 1 ? entry->GetParameter(copyFrom)->Clone() : entry->NewParameter(),
                                newIndex);
        // The answer is yes even when addsLevel kept the level out. This lets a test show that the
        // caller looks at the set afterwards and does not rely on the answer.
        return true;
    }
    bool SetParameterSetMaxUsedIndex(const std::string& set, int highestIndex) override
    {
        return Call("SetParameterSetMaxUsedIndex " + set + " " + std::to_string(highestIndex));
    }
    bool SetParameterValue(const std::string& set, int index, const std::string& name,
                           const std::string& value) override
    {
        return Call("SetParameterValue " + set + " " + std::to_string(index) + " " + name + " " + value);
    }
    bool CreateProductConfig(const std::string& name) override { return Call("CreateProductConfig " + name); }
    bool SetProductConfigValue(const std::string& configuration, const std::string& name,
                               const std::string& value) override
    {
        return Call("SetProductConfigValue " + configuration + " " + name + " " + value);
    }
    // Goes round Call, so succeed has no effect on it; checkResult alone decides. The tests expect
    // 0 to let the edit go on, 1 to give error 30 and 2 to give error 16.
    int CheckProductConfigValue(const std::string& name, const std::string& value, const CProductConf&) override
    {
        calls.push_back("Check " + name + " " + value);
        return checkResult;
    }
    // The refreshes go into the same list as the client's calls, so comparing the list also proves
    // that they come after the change and in which order.
    void RefreshActivePanel() override { calls.push_back("1283"); }
    void RefreshFileLists() override { calls.push_back("1284"); }
    void RefreshJobView() override { calls.push_back("1286"); }
    void RefreshPropertyPage() override { calls.push_back("1311"); }

    bool marking = false;
    std::string markedJob;
    std::string markedSet;
    // The answer of every call that goes through Call. When it is false the tests expect kError1
    // and no refresh entry after the refused call.
    bool succeed = true;
    bool addsLevel = true;
    int checkResult = 0;
    std::vector<std::string> calls;  // on the user-interface thread only

private:
    // Records first and answers second, so the list tells what was asked for, not what was
    // granted.
    bool Call(const std::string& call)
    {
        m_executor.check.Note();
        calls.push_back(call);
        return succeed;
    }
    FakeUICommands& m_executor;
};

// Sets "P" (2 levels), "Ten" (10, the limit without a laser entry), "One" (1), "Empty"
// (none) and "Gap" (a record at level 2 only); configuration "C"; jobs "J" (P, C) and
// "Bare" (no names).
class ParameterSetCommands : public UICommandsServer {
public:
    void SetUp() override
    {
        UICommandsServer::SetUp();
        RegisterParameterLayoutCommands();
        executor.setServices = &services;
        AddSet("P", 2);
        AddSet("Ten", 10);
        AddSet("One", 1);
        AddSet("Empty", 0);
        // Level 2 is filled while level 1 has no record, which makes listing the set's values fail
        // with kError1, unlike "Empty", which is listed without levels.
        auto* gap = new CParameterSet(&db);
        ASSERT_TRUE(gap->SetParameter(gap->NewParameter(), 2));
        ASSERT_TRUE(db.InsertEntry(gap, "PSet", "Gap"));
        ASSERT_TRUE(db.InsertEntry(new CProductConf(&db), "Product", "C"));
        auto* job = new COrder(&db);
        job->SetParameterName("P");
        job->SetConfigName("C");
        ASSERT_TRUE(db.InsertEntry(job, "Order", "J"));
        ASSERT_TRUE(db.InsertEntry(new COrder(&db), "Order", "Bare"));
        // Started last, so the services pointer and all entries are in place before a request can
        // reach the executor.
        Start();
    }

    // Fills levels 1 to the given count; 0 leaves a set without levels. EXPECT is used because the
    // ASSERT macros return without a value and so cannot stand in a function that returns one.
    CParameterSet* AddSet(const char* name, int levels)
    {
        auto* set = new CParameterSet(&db);
        for (int level = 1; level <= levels; ++level)
            EXPECT_TRUE(set->SetParameter(set->NewParameter(), level));
        EXPECT_TRUE(db.InsertEntry(set, "PSet", name));
        return set;
    }
    // The entry is dereferenced unchecked, so the name must be that of a set already inserted.
    CParameterSet& Set(const char* name) { return *dynamic_cast<CParameterSet*>(db.GetEntry("PSet", name)); }
    CProductConf& Conf() { return *dynamic_cast<CProductConf*>(db.GetEntry("Product", "C")); }

    // One request with its whole framed reply and the exact sequence of service calls it causes.
    // An empty list means that the request must be settled without a change, a check or a refresh.
    struct Case {
        const char* request;
        std::string reply;
        std::vector<std::string> calls;
    };
    // The cases run in order on the same database and nothing is reset between them except the
    // call list, so a level added by one case is there for the next.
    void RunCases(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.request);
            services.calls.clear();
            EXPECT_EQ(Ask(c.request), c.reply);
            EXPECT_EQ(services.calls, c.calls);
        }
    }

    // Destroyed before the base's executor, to which it holds a reference. The executor in turn is
    // given a pointer to it in SetUp.
    FakeSetServices services{executor};
};

// The whole frames are spelled out instead of built with Framed, so the length digits are checked
// on their own: ":Error:5:" has 9 characters, ":Error:16:" has 10.
const std::string kError5 = "0000000009:Error:5:";
const std::string kError6 = "0000000009:Error:6:";
const std::string kError7 = "0000000009:Error:7:";
const std::string kError16 = "0000000010:Error:16:";
const std::string kError28 = "0000000010:Error:28:";
const std::string kError30 = "0000000010:Error:30:";
const std::string kError31 = "0000000010:Error:31:";

}  // namespace

TEST_F(ParameterSetCommands, SetValuesListEveryLevelInOrder)
{
    // The frequency's fraction is cut off; the other values go as stored.
    Set("P").GetParameter(1)->SetAttribute("LaserFrequency", "20000.7");
    // A value different from level 1's, so that mixing up the two levels in the reply would be
    // noticed.
    Set("P").GetParameter(2)->SetAttribute("vMark", "1234");
    const std::string reply = Ask(":GetParameterSetValues:P:");
    const std::string head = ":SendParameterSet:";
    ASSERT_EQ(reply.substr(10, head.size()), head) << reply;
    // Building the frame again from the body proves that the ten length digits are right.
    ASSERT_EQ(Framed(reply.substr(10)), reply);
    // The 11 left out of the length are the ten digits in front and the closing colon, so the text
    // ends with the last value and the split below yields no empty field at its end.
    const std::string text = reply.substr(10 + head.size(), reply.size() - 11 - head.size());
    EXPECT_EQ(text.find("::"), std::string::npos);
    std::vector<std::string> fields;
    for (std::size_t from = 0;;) {
        const std::size_t colon = text.find(':', from);
        // For the last field colon is npos, and substr cuts the resulting huge count down to the
        // end of the text.
        fields.push_back(text.substr(from, colon - from));
        if (colon == std::string::npos)
            break;
        from = colon + 1;
    }
    const char* names[] = {"vMark",         "vJump",         "JumpDelay",        "MarkDelay", "StrokeDelay",
                           "LaserOnDelay",  "LaserOffDelay", "LaserFrequency",   "MarkingIntensity",
                           "LineWidth",     "LineOverlap",   "Queueswitch",      "OperatingMode",
                           "FPSCorrection", "GreyScale",     "MinVector",        "MaxVector"};
    // Each level gives "IndexLevel" and its number, then 17 pairs of name and value: 2 + 34 = 36
    // fields, so 72 for the two levels.
    ASSERT_EQ(fields.size(), 2u * (2 + 2 * 17));
    for (int level = 0; level < 2; ++level) {
        const std::size_t base = level * 36;
        EXPECT_EQ(fields[base], "IndexLevel");
        EXPECT_EQ(fields[base + 1], std::to_string(level + 1));
        for (int i = 0; i < 17; ++i) {
            std::string stored;
            ASSERT_TRUE(Set("P").GetParameter(level + 1)->GetAttribute(names[i], stored));
            EXPECT_EQ(fields[base + 2 + 2 * i], names[i]);
            // The frequency is sent without its fraction and so differs from the stored text; it
            // is compared separately after the loop.
            if (std::string(names[i]) != "LaserFrequency") {
                EXPECT_EQ(fields[base + 3 + 2 * i], stored) << names[i];
            }
        }
    }
    // LaserFrequency is entry 7 of the names, so its name is field 16 and its value field 17. In
    // the next check vMark is entry 0, which puts its value for level 2 at 36 + 3 = 39.
    EXPECT_EQ(fields[2 + 2 * 7 + 1], "20000");
    EXPECT_EQ(fields[36 + 3], "1234");

    RunCases({
        // A set without levels is one: listed with no level.
        {":GetParameterSetValues:Empty:", Framed(":SendParameterSet::"), {}},
        {":GetNumberIndexLevels:Empty:", Framed(":IndexLevels:0:"), {}},
        {":GetParameterSetValues:Gap:", kError1, {}},
        {":GetParameterSetValues:X:", kError5, {}},
        {":GetNumberIndexLevels:Ten:", Framed(":IndexLevels:10:"), {}},
        {":GetParameterValue:P:2:vMark:", Framed(":ParameterValue:1234:"), {}},
        {":GetParameterValue:P:3:vMark:", kError31, {}},
        {":GetParameterValue:P:1:Colour:", kError30, {}},
        {":GetParameterValue:P:1:", kError2, {}},
    });
    // The server keeps running; a request without a database is answered with an error of its own.
    executor.database = nullptr;
    EXPECT_EQ(Ask(":GetParameterSetValues:P:"), kError3);
}

TEST_F(ParameterSetCommands, IndexLevelsAndValues)
{
    // The order matters here. P starts with 2 levels, so copying level 3 is refused at first;
    // adding with 0 creates level 3, and the same request then copies it to level 4. Deletion
    // passes the present highest index, 4, and the fake removes nothing. An index of 0 and one
    // that is no number get the same error.
    RunCases({
        {":AddIndexLevel:Ten:1:", "0000000010:Error:33:", {}},
        {":AddIndexLevel:P:-1:", kError31, {}},
        {":AddIndexLevel:P:3:", kError31, {}},
        {":AddIndexLevel:P:0:", kAck, {"AddIndexLevel P 3 0"}},
        {":AddIndexLevel:P:3:", kAck, {"AddIndexLevel P 4 3"}},
        {":AddIndexLevel:X:1:", kError5, {}},
        // A set without levels gets its first one (default values).
        {":AddIndexLevel:Empty:1:", kError31, {}},
        {":AddIndexLevel:Empty:0:", kAck, {"AddIndexLevel Empty 1 0"}},
        {":GetNumberIndexLevels:Empty:", Framed(":IndexLevels:1:"), {}},
        {":DeleteIndexLevel:One:", "0000000010:Error:34:", {}},
        {":DeleteIndexLevel:P:", kAck, {"SetParameterSetMaxUsedIndex P 4"}},
        {":EditParameterSet:P:0:vMark:500:", kError31, {}},
        {":EditParameterSet:P:abc:vMark:500:", kError31, {}},
        {":EditParameterSet:P:1:Colour:500:", kError30, {}},
        {":EditParameterSet:P:1:vMark:0:", kError16, {}},
        {":EditParameterSet:P:2:vMark:500:", kAck, {"SetParameterValue P 2 vMark 500", "1311"}},
    });

    // The controller marks with P: its set is guarded, others and a file database not.
    services.marking = true;
    // With the database still offline the edit of the marked set goes through; only after online
    // is set does the same request give error 28.
    services.markedSet = "P";
    RunCases({{":EditParameterSet:P:1:vMark:500:", kAck, {"SetParameterValue P 1 vMark 500", "1311"}}});
    executor.online = true;
    RunCases({
        {":EditParameterSet:P:1:vMark:500:", kError28, {}},
        {":AddIndexLevel:P:1:", kError28, {}},
        {":DeleteIndexLevel:P:", kError28, {}},
        {":DeleteIndexLevel:Ten:", kAck, {"SetParameterSetMaxUsedIndex Ten 10"}},
    });

    // The database client's refusal; a yes that added nothing is no success either.
    services.marking = false;
    // "One" keeps its single level although the client says yes, so the reply must be an error.
    // The count check afterwards confirms that nothing was added.
    services.addsLevel = false;
    RunCases({{":AddIndexLevel:One:1:", kError1, {"AddIndexLevel One 2 1"}}});
    EXPECT_EQ(Set("One").GetCount(), 1);
    services.succeed = false;
    RunCases({{":EditParameterSet:P:1:vMark:500:", kError1, {"SetParameterValue P 1 vMark 500"}},
              {":AddIndexLevel:One:1:", kError1, {"AddIndexLevel One 2 1"}}});
}

TEST_F(ParameterSetCommands, CreateAndAssign)
{
    // Copying is only recorded by the fake, so "A" never comes into being and its name can be used
    // again further down. A source or set that is not there is refused before the services are
    // called.
    RunCases({
        {":CreateParameterSet:A:", kError5, {}},  // no "Paper" here
        {":CreateParameterSet:A:P:", kAck, {"CopyParameterSet A P", "1284", "1283"}},
        {":CreateParameterSet:A:X:", kError5, {}},
        {":SetParameterSet:J:One:", kAck, {"SetJobParameterSet J One", "1283", "1286"}},
        {":SetParameterSet:X:One:", kError7, {}},
        {":SetParameterSet:J:X:", kError5, {}},
        {":SetProductConfiguration:J::C:", kAck, {"SetJobConfig J C", "1283", "1286"}},
        {":SetProductConfiguration:J:X:", kError6, {}},
        {":GetParameterSet:J:", Framed(":ParameterSet:P:"), {}},
        {":GetParameterSet:Bare:", kError1, {}},
        {":GetParameterSet:X:", kError7, {}},
        {":GetProductConfiguration:J:", Framed(":ProductConfiguration:C:"), {}},
        {":GetProductConfiguration:Bare:", kError1, {}},
        {":CreateProductConfiguration:N:", kAck, {"CreateProductConfig N", "1284", "1283"}},
    });
    // Once a set named "Paper" exists, a request without a source copies from it; the first case
    // above failed for lack of it.
    AddSet("Paper", 1);
    RunCases({{":CreateParameterSet:A:", kAck, {"CopyParameterSet A Paper", "1284", "1283"}}});

    // The job the controller marks keeps its assignments.
    executor.online = true;
    services.marking = true;
    // The guard compares the job's name: "J" is refused, while "Bare" can still be given a set
    // during marking.
    services.markedJob = "J";
    RunCases({
        {":SetParameterSet:J:One:", kError28, {}},
        {":SetProductConfiguration:J:C:", kError28, {}},
        {":SetParameterSet:Bare:One:", kAck, {"SetJobParameterSet Bare One", "1283", "1286"}},
    });
}

TEST_F(ParameterSetCommands, ConfigurationValuesAndTriggers)
{
    struct Trigger {
        const char* mode;
        const char* channel;
        const char* slope;
        std::string reply;
    };
    // The code depends on mode, channel and slope together: mode 1 with channel 2 and slope 0
    // gives 7, with channel 1 and slope 1 it gives 4. Mode 1 with channel 0 and slope 0 has no
    // code and is answered with kError1.
    const Trigger triggers[] = {
        {"1", "2", "0", "0000000029:ProductConfigurationValue:7:"},
        {"0", "0", "1", "0000000029:ProductConfigurationValue:1:"},
        {"2", "0", "0", "0000000029:ProductConfigurationValue:0:"},
        {"3", "0", "1", "0000000029:ProductConfigurationValue:8:"},
        {"5", "0", "1", "0000000029:ProductConfigurationValue:2:"},
        {"1", "1", "1", "0000000029:ProductConfigurationValue:4:"},
        {"1", "0", "0", kError1},
    };
    for (const Trigger& t : triggers) {
        SCOPED_TRACE(std::string(t.mode) + t.channel + t.slope);
        ASSERT_TRUE(Conf().SetAttribute("BMode", t.mode));
        ASSERT_TRUE(Conf().SetAttribute("BInputChn", t.channel));
        ASSERT_TRUE(Conf().SetAttribute("BSlope", t.slope));
        EXPECT_EQ(Ask(":GetProductConfigurationValue:C:ConsTrigger:"), t.reply);
    }
    std::string delay;
    ASSERT_TRUE(Conf().GetAttribute("StartDelay", delay));
    RunCases({
        {":GetProductConfigurationValue:C:StartDelay:", Framed(":ProductConfigurationValue:" + delay + ":"), {}},
        {":GetProductConfigurationValue:C:Colour:", kError30, {}},
        {":GetProductConfigurationValue:X:StartDelay:", kError6, {}},
        {":EditProductConfiguration:C:StartDelay:5:", kAck,
         {"Check StartDelay 5", "SetProductConfigValue C StartDelay 5", "1283"}},
    });
    // A value that fails the check is neither stored nor followed by a refresh, so the check is
    // the sole entry in the list.
    services.checkResult = 1;
    RunCases({{":EditProductConfiguration:C:Colour:5:", kError30, {"Check Colour 5"}}});
    services.checkResult = 2;
    RunCases({{":EditProductConfiguration:C:StartDelay:-5:", kError16, {"Check StartDelay -5"}}});

    // Any job being marked on the controller's database refuses every configuration.
    services.checkResult = 0;
    services.marking = true;
    // The marked job is unrelated to "C", yet the edit is refused, and before the value is
    // checked. The unknown configuration still gives error 6, so its existence is tested ahead of
    // the guard.
    services.markedJob = "Other";
    executor.online = true;
    RunCases({
        {":EditProductConfiguration:C:StartDelay:5:", "0000000010:Error:41:", {}},
        {":EditProductConfiguration:X:StartDelay:5:", kError6, {}},
    });
}

// The program's own check of a configuration value, as the services use it.
TEST(ParameterSetServices, ConfigurationCheckComesFromTheConfigurationPage)
{
    FakeUICommands executor;
    CPerDatabase db;
    executor.database = &db;
    CProductConf conf(&db);
    // These are the executor's own services, not the fake. The three results expected below are
    // the numbers that checkResult imitates in the tests above: 0 accepted, 1 unknown name, 2
    // value refused.
    qx::remote::IParameterSetServices& services = executor.GetSetServicesForTest();
    EXPECT_EQ(services.CheckProductConfigValue("StartDelay", "5", conf), 0);
    EXPECT_EQ(services.CheckProductConfigValue("Colour", "5", conf), 1);
    EXPECT_EQ(services.CheckProductConfigValue("StartDelay", "16000001", conf), 2);
}
