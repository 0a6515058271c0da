// The order variants: direct orders, vector-channel orders, job lists and job
// sequences.
#include "tests/support/CallLogDC.h"

#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/COrder.h"

#include "core/orders/CDirectOrder.h"
#include "core/orders/COrderMap.h"
#include "core/orders/CSequentialOrder.h"
#include "core/orders/CVectorChannelOrder.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CSysMessage.h"
#include "core/persist/Database.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using qx::test::CCallLogDC;

// Hands back the stream's text but not its state, so a test that must know whether Store failed
// keeps its own COStream.
std::string StoreOf(PPersistent& object)
{
    COStream os;
    object.Store(os);
    return os.GetString();
}

bool RestoreFrom(PPersistent& object, const std::string& record)
{
    CIStream is(record);
    object.Restore(is);
    return is.GetFailures() == 0;
}

// The persistent base record an object writes after its own fields.
std::string BaseRecord(PPersistent& object)
{
    COStream os;
    // The qualified call bypasses the virtual Store, so only the PPersistent fields are written. A
    // plain object.Store(os) would add the order's own fields and spoil the expected texts built
    // from this.
    object.PPersistent::Store(os);
    return os.GetString();
}

std::string Message(const char* owner, int code, const char* data)
{
    // The expected text comes from the catalogue that the fixture's SetUp installs, not from
    // literals here. A missing entry or a Format without a result gives "<no text>".
    const auto* catalogue = dynamic_cast<const CSysMessage*>(Database::GetDefault().GetEntry("Message", "Error"));
    std::optional<std::string> text = catalogue ? catalogue->Format(owner, code, data) : std::nullopt;
    return text ? *text : std::string("<no text>");
}

// An order whose preparation, drawing and estimate the test decides.
class FakeOrder : public COrder {
public:
    // The log belongs to the test and must outlive the order. The name is what Draw logs and may
    // differ from the entry name in the database.
    FakeOrder(CPerDatabase* db, std::string name, std::vector<std::string>* log)
        : COrder(db), m_name(std::move(name)), m_pLog(log)
    {
    }

    // Ignores the flags and never calls COrder::Assign, so assignResult alone decides the outcome,
    // while assignCalls shows whether a map or sequence asked this order at all.
    int Assign(bool, bool, int, bool) override
    {
        ++assignCalls;
        return assignResult;
    }
    bool Draw(PDC*) override
    {
        // Logged before the result is returned, so the log holds attempts: a draw that gives false
        // leaves its name there too.
        m_pLog->push_back(m_name);
        return drawResult;
    }
    bool GetTimeAndSize(std::int32_t& t, std::int32_t& w, std::int32_t& h, PDC*) override
    {
        t = time;
        w = width;
        h = height;
        return true;
    }
    void MarkingDone(bool) override { ++markings; }
    bool GetAttribute(std::string_view name, std::string& value) const override
    {
        // A sequence quotes this text when the order's preparation fails. Other names take the
        // COrder path, which the map's Template and Parameter checks rely on.
        if (name != "LastError")
            return COrder::GetAttribute(name, value);
        value = error;
        return true;
    }

    int assignResult = POrder::kPrepared;
    bool drawResult = true;
    std::int32_t time = 0, width = 0, height = 0;
    std::string error;
    int assignCalls = 0;
    int markings = 0;

private:
    std::string m_name;
    std::vector<std::string>* m_pLog;
};

class OrderVariantsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qx::InstallMessageCatalogue());
        ASSERT_TRUE(db.InsertEntry(new CParameterSet(&db), "PSet", "PS"));
        ASSERT_TRUE(db.InsertEntry(new CProductConf(&db), "Product", "C"));
    }

    static std::string Attribute(const PPersistent& object, const char* name)
    {
        std::string value;
        // A non-fatal check, because a gtest ASSERT cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(object.GetAttribute(name, value)) << name;
        return value;
    }

    // The database owns the order; the returned pointer ends with the entry, for instance when
    // another object is stored under the same name. JobA gets the template name TplJobA, which
    // shows where an attribute came from.
    FakeOrder* AddFake(const char* name)
    {
        auto* order = new FakeOrder(&db, name, &log);
        order->SetTemplateName((std::string("Tpl") + name).c_str());
        EXPECT_TRUE(db.InsertEntry(order, "Order", name));
        return order;
    }

    std::vector<std::string> log;  // before db: the fakes write into it
    CPerDatabase db;
};

// --- direct order ------------------------------------------------------------------------------

TEST_F(OrderVariantsTest, NewDirectOrderDrawsNothingAndEstimatesFiveSeconds)
{
    CDirectOrder order(&db);
    EXPECT_STREQ(order.GetTemplateName(), "DirectTemplate");
    EXPECT_STREQ(order.GetClassName(), "CDirectOrder");
    CCallLogDC dc;
    EXPECT_FALSE(order.Draw(&dc));
    EXPECT_TRUE(dc.Calls().empty());
    // 11 and 22 are marks: the estimate sets the time to 5000000, five seconds in microseconds,
    // and must leave width and height as they were.
    std::int32_t time = 0, width = 11, height = 22, x = 0, y = 0;
    EXPECT_TRUE(order.GetTimeAndSize(time, width, height, nullptr));
    EXPECT_EQ(time, 5000000);
    EXPECT_EQ(width, 11);
    EXPECT_EQ(height, 22);
    EXPECT_FALSE(order.GetReferencePoint(x, y));
    EXPECT_TRUE(order.CheckDynamics(1));
}

TEST_F(OrderVariantsTest, DirectAndVectorChannelRecordsRoundTrip)
{
    // Names of any length (1000 bytes and more: the length field takes 7 digits).
    const std::vector<std::string> names = {"PS", std::string(1000, 'p'), std::string(12345, 'q'), "a:b"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        CDirectOrder direct(&db);
        CVectorChannelOrder channel(&db);
        // Both classes write the same layout, so one expected text serves for both and a
        // CDirectOrder can read what the vector-channel order wrote.
        for (COrder* order : {static_cast<COrder*>(&direct), static_cast<COrder*>(&channel)}) {
            order->SetParameterName(name.c_str());
            order->SetConfigName("C");
            const std::string record = StoreOf(*order);
            // Each name follows its length: PS and C give 2:PS:1:C: and then the base record.
            // Because the length tells where a name ends, a:b, written as 3:a:b:, comes back
            // whole.
            EXPECT_EQ(record, std::to_string(name.size()) + ":" + name + ":1:C:" + BaseRecord(*order));
            CDirectOrder back(&db);
            ASSERT_TRUE(RestoreFrom(back, record));
            EXPECT_EQ(back.GetParameterName(), name);
            EXPECT_STREQ(back.GetConfigName(), "C");
        }
    }
}

TEST_F(OrderVariantsTest, DirectRecordWithoutNameFailsAndWritesOnlyTheBase)
{
    CDirectOrder order(&db);
    // The configuration name is left out. The order then writes none of its own fields, not even
    // the name it has, and the stream is marked as failed.
    order.SetParameterName("PS");
    COStream os;
    order.Store(os);
    EXPECT_TRUE(os.fail());
    EXPECT_EQ(os.GetString(), BaseRecord(order));
}

TEST_F(OrderVariantsTest, DirectReaderRefusesCutAndGarbledRecords)
{
    // In order: nothing, a name without its closing colon, a length with no configuration behind
    // it, a length that is no number, a length of eight digits where seven is the limit, a last
    // field without its colon.
    const std::vector<std::string> records = {"", "2:PS", "2:PS:1:", "x:PS:1:C:", "12345678:PS:", "2:PS:1:C"};
    for (const std::string& record : records) {
        SCOPED_TRACE(record);
        CDirectOrder order(&db);
        EXPECT_FALSE(RestoreFrom(order, record));
        EXPECT_FALSE(order.IsPrepared());
    }
}

TEST_F(OrderVariantsTest, DirectAssignResolvesSetAndConfigurationOnly)
{
    struct Case {
        const char* set;
        const char* config;
        int result;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"PS", "C", 1, ""},
        {"Nope", "C", 0, "CDirectOrder AssignParameter FAIL\n"},
        {"PS", "Nope", 0, "CDirectOrder AssignConfig FAIL\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + "/" + c.config);
        CDirectOrder order(&db);
        order.SetParameterName(c.set);
        order.SetConfigName(c.config);
        testing::internal::CaptureStdout();
        EXPECT_EQ(order.Assign(false, false, 0, true), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_EQ(order.IsPrepared(), c.result == 1);
        if (std::strcmp(c.set, "Nope") == 0) {
            EXPECT_EQ(Attribute(order, "LastError"), Message("COrder", 37379, "Nope"));
        }
    }
}

TEST_F(OrderVariantsTest, DirectRenderProgressLinesWhileIncomplete)
{
    CDirectOrder order(&db);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(order.IsRenderComplete());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CDirectOrder::IsRenderComplete 0 Zeichen gelesen\nCDirectOrder::IsRenderComplete 0 Ints gesendet\n");
    order.SetRenderComplete(true);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(order.IsRenderComplete());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(OrderVariantsTest, DirectOrderPreparesAgainWhenItsSetChanges)
{
    CDirectOrder order(&db);
    order.SetParameterName("PS");
    order.SetConfigName("C");
    ASSERT_EQ(order.Assign(false, false, 0, true), 1);
    auto* set = dynamic_cast<CParameterSet*>(db.GetEntry("PSet", "PS"));
    ASSERT_NE(set, nullptr);
    order.SetConfigName("Gone");  // the next preparation fails visibly
    testing::internal::CaptureStdout();
    // The notification makes the order prepare again at once, without a call to Assign here. No
    // configuration is named Gone, so the FAIL line proves that the preparation ran.
    set->Notify();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CDirectOrder AssignConfig FAIL\n");
    order.SetConfigName("C");
    // The failed run has not cut the order off from its set: with a valid name the next
    // notification prepares it again.
    set->Notify();
    EXPECT_TRUE(order.IsPrepared());
}

// --- vector-channel order ----------------------------------------------------------------------

TEST_F(OrderVariantsTest, RegisteredVectorChannelOrderPreparesWithoutTemplate)
{
    qx::RegisterOrderClasses();
    std::unique_ptr<PPersistent> object = db.CreateObject("CVectorChannelOrder");
    auto* order = dynamic_cast<CVectorChannelOrder*>(object.get());
    ASSERT_NE(order, nullptr);
    EXPECT_STREQ(order->GetTemplateName(), "VCTunnel");
    order->SetParameterName("PS");
    order->SetConfigName("C");
    EXPECT_EQ(order->Assign(false, false, 0, true), 1);
    CCallLogDC dc;
    // Draw reports success although nothing reaches the device context.
    EXPECT_TRUE(order->Draw(&dc));
    EXPECT_TRUE(dc.Calls().empty());
    std::int32_t x = 0, y = 0, time = 7, w = 8, h = 9;
    EXPECT_FALSE(order->GetReferencePoint(x, y));
    // The estimate has a side effect: it puts the pending value back from 42 to 0. It supplies no
    // time, so the 7 given in stays.
    order->SetChannelValue(CVectorChannelOrderAbstract::kPendingValue, 42);
    EXPECT_TRUE(order->GetTimeAndSize(time, w, h, nullptr));
    EXPECT_EQ(order->GetChannelValue(CVectorChannelOrderAbstract::kPendingValue), 0);
    EXPECT_EQ(time, 7);
    EXPECT_TRUE(order->IsRenderComplete());
}

TEST_F(OrderVariantsTest, VectorChannelFailuresNameTheAbstractBase)
{
    struct Case {
        const char* set;
        const char* config;
        const char* line;
    };
    // One of the two names is wrong in each case, so the line shows which lookup failed. The
    // prefix names the abstract class although the object is a CVectorChannelOrder.
    for (const Case& c : {Case{"PS", "Nope", "CVectorChannelOrderAbstract AssignConfig FAIL\n"},
                          Case{"Nope", "C", "CVectorChannelOrderAbstract AssignParameter FAIL\n"}}) {
        SCOPED_TRACE(c.line);
        CVectorChannelOrder order(&db);
        order.SetParameterName(c.set);
        order.SetConfigName(c.config);
        testing::internal::CaptureStdout();
        EXPECT_EQ(order.Assign(false, false, 0, true), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    }
}

// --- order map -----------------------------------------------------------------------------------

TEST_F(OrderVariantsTest, MapInsertTakesIndexAndNameAndRefusesColons)
{
    struct Case {
        const char* text;
        bool ok;
    };
    // The text is index, colon, name. Without a number in front there is no index, and a second
    // colon would fall into the name. The map's record writes names without a length, so a colon
    // inside one could not be told from a separator.
    const std::vector<Case> cases = {{"12:JobA", true}, {"JobA", false}, {"12:Job:A", false}, {"x:JobA", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        COrderMap map(&db);
        EXPECT_EQ(map.SetAttribute("Insert", c.text), c.ok);
        EXPECT_EQ(map.GetJobCount(), c.ok ? 1 : 0);
        EXPECT_STREQ(map.GetJobName(12), c.ok ? "JobA" : nullptr);
    }
    COrderMap map(&db);
    EXPECT_FALSE(map.SetJobName(1, "a:b"));
    EXPECT_FALSE(map.SetJobName(1, nullptr));
}

TEST_F(OrderVariantsTest, MapAssignFollowsTheHighestIndexAndMovesCurrentToTheFirst)
{
    struct Case {
        const char* label;
        int result3;
        int result7;
        bool sequenceAt7;
        int expected;
        const char* failedIndex;
    };
    // The order at the highest index, here 7, decides the result. When 3 fails, its index is
    // printed but Assign still returns 1; when 7 fails or holds an empty sequence, the result is
    // 0.
    const std::vector<Case> cases = {
        {"both succeed", 1, 1, false, 1, nullptr},
        {"3 fails", 0, 1, false, 1, "3"},
        {"7 fails", 1, 0, false, 0, "7"},
        {"7 a sequence", 1, 1, true, 0, "7"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // a uses n before b counts it up: A0 and B0, then A1 and B1. Fresh names keep the cases
        // apart.
        const std::string a = "A" + std::to_string(n), b = "B" + std::to_string(n++);
        FakeOrder* three = AddFake(a.c_str());
        three->assignResult = c.result3;
        if (c.sequenceAt7) {
            ASSERT_TRUE(db.InsertEntry(new CSequentialOrder(&db), "Order", b.c_str()));
        } else {
            AddFake(b.c_str())->assignResult = c.result7;
        }
        COrderMap map(&db);
        map.SetJobName(3, a.c_str());
        map.SetJobName(7, b.c_str());
        EXPECT_EQ(map.GetCurrentIndex(), 0);
        testing::internal::CaptureStdout();
        EXPECT_EQ(map.Assign(false, false, 0, true), c.expected);
        const std::string out = testing::internal::GetCapturedStdout();
        // The current index moves from 0 to the lowest one, 3, in all four cases, so also when the
        // preparation fails.
        EXPECT_EQ(map.GetCurrentIndex(), 3);
        EXPECT_EQ(map.IsPrepared(), c.expected == 1);
        const std::string expected = c.failedIndex ? std::string("COrderMap::Assign failed with pStrActJobName\n"
                                                                 "COrderMap::Assign failed with index ") +
                                                         c.failedIndex + "\n"
                                                   : std::string();
        EXPECT_EQ(out, expected);
    }
}

TEST_F(OrderVariantsTest, MapIndexAbove255IsKeptButNeverPrepared)
{
    FakeOrder* low = AddFake("Low");
    FakeOrder* high = AddFake("High");
    COrderMap map(&db);
    map.SetJobName(1, "Low");
    map.SetJobName(300, "High");
    // The result is that of Low alone, since index 300 is left out of the preparation. High is
    // still stored, restored and listed like the other entry.
    EXPECT_EQ(map.Assign(false, false, 0, true), 1);
    EXPECT_EQ(low->assignCalls, 1);
    EXPECT_EQ(high->assignCalls, 0);
    const std::string record = StoreOf(map);
    EXPECT_NE(record.find(":300:High:"), std::string::npos);
    COrderMap back(&db);
    ASSERT_TRUE(RestoreFrom(back, record));
    EXPECT_STREQ(back.GetJobName(300), "High");
    EXPECT_EQ(back.GetIndexList(), (std::vector<std::int32_t>{1, 300}));
    // The argument is a position counted from 0, not an index: position 1 holds index 300, and a
    // position behind the end gives -1.
    EXPECT_EQ(back.GetIndexAt(1), 300);
    EXPECT_EQ(back.GetIndexAt(2), -1);
}

TEST_F(OrderVariantsTest, MapNamesAndAttributesComeFromTheCurrentOrder)
{
    FakeOrder* job = AddFake("JobA");
    job->SetParameterName("PS");
    COrderMap map(&db);
    map.SetJobName(5, "Missing");
    EXPECT_STREQ(map.GetParameterName(), "");
    EXPECT_EQ(Attribute(map, "Template"), "");
    map.SetJobName(2, "JobA");
    // Missing at 5 has no order, so this is no full success and the result is not looked at; what
    // counts is the move to index 2.
    map.Assign(false, false, 0, true);  // current becomes 2
    EXPECT_EQ(Attribute(map, "Template"), "TplJobA");
    EXPECT_EQ(Attribute(map, "Parameter"), "PS");
    EXPECT_STREQ(map.GetTemplateName(), "TplJobA");
    std::string value;
    EXPECT_FALSE(map.GetAttribute("Width", value));
}

TEST_F(OrderVariantsTest, MapRecordRoundTrips)
{
    COrderMap empty(&db);
    // Version tag, number of entries, UUID, base record. An entry puts its index and name between
    // the count and the UUID, as in V1:1:3:JobA:.
    EXPECT_EQ(StoreOf(empty), "V1:0:" + empty.GetUuid() + ":" + BaseRecord(empty));
    COrderMap one(&db);
    one.SetJobName(3, "JobA");
    EXPECT_EQ(StoreOf(one), "V1:1:3:JobA:" + one.GetUuid() + ":" + BaseRecord(one));

    // Names longer than the other fields' 29 characters.
    const std::string longName(40, 'n');
    COrderMap map(&db);
    map.SetJobName(-4, longName.c_str());
    map.SetJobName(9, "x");
    COrderMap back(&db);
    ASSERT_TRUE(RestoreFrom(back, StoreOf(map)));
    EXPECT_EQ(back.GetJobName(-4), longName);
    EXPECT_STREQ(back.GetJobName(9), "x");
    EXPECT_EQ(back.GetUuid(), map.GetUuid());
    COrderMap none(&db);
    ASSERT_TRUE(RestoreFrom(none, StoreOf(empty)));
    EXPECT_EQ(none.GetJobCount(), 0);
}

TEST_F(OrderVariantsTest, MapReaderRefusesCutAndGarbledRecords)
{
    // A missing count, two entries announced but one given, an index that is no number, a name
    // without its closing colon, and a UUID field of 60 characters.
    for (const std::string& record : std::vector<std::string>{"V1:", "V1:2:3:A:", "V1:1:x:A:", "V1:1:3:A", "V1:0:" + std::string(60, 'u') + ":"}) {
        SCOPED_TRACE(record);
        COrderMap map(&db);
        EXPECT_FALSE(RestoreFrom(map, record));
    }
}

TEST_F(OrderVariantsTest, MapForwardsToTheCurrentOrderOnly)
{
    COrderMap map(&db);
    CCallLogDC dc;
    std::int32_t time = -1, w = -1, h = -1;
    EXPECT_FALSE(map.Draw(&dc));
    EXPECT_FALSE(map.GetTimeAndSize(time, w, h, &dc));
    map.MarkingDone(true);
    EXPECT_EQ(time, -1);
    EXPECT_TRUE(log.empty());

    FakeOrder* job = AddFake("JobA");
    job->time = 1234;
    // A new map points to index 0, so this job is reached without a call to Assign first.
    map.SetJobName(0, "JobA");
    EXPECT_TRUE(map.Draw(&dc));
    EXPECT_TRUE(map.GetTimeAndSize(time, w, h, &dc));
    map.MarkingDone(true);
    EXPECT_EQ(log, std::vector<std::string>{"JobA"});
    EXPECT_EQ(time, 1234);
    EXPECT_EQ(job->markings, 1);
}

TEST_F(OrderVariantsTest, MapCopyTakesEntriesAndUuid)
{
    COrderMap map(&db);
    map.SetJobName(3, "JobA");
    COrderMap copy(&db);
    // The cast picks the overload that copies from another object; the one with four arguments
    // prepares. Both maps then carry the same UUID, but a later change to one map's entries does
    // not reach the other.
    copy.Assign(static_cast<const PPersistent&>(map));
    EXPECT_STREQ(copy.GetJobName(3), "JobA");
    EXPECT_EQ(copy.GetUuid(), map.GetUuid());
    map.SetJobName(3, "Other");
    EXPECT_STREQ(copy.GetJobName(3), "JobA");
}

TEST(TemplateAdjustmentTest, WritesBehindTheFirstColonWhenItFits)
{
    char block[80];
    // Filled with dots, the block has no terminating zero, so the text comparison below holds only
    // if the writer adds one.
    std::memset(block, '.', sizeof block);
    std::memcpy(block, "ab:", 3);
    qx::order::GetTemplateAdjustment().offsetX = 5;
    EXPECT_TRUE(qx::order::WriteTemplateAdjustment(block, sizeof block, "T1"));
    // Behind the first colon come the name and five fields of eight digits, offsetX first. That is
    // 3 + 3 + 5 * 9 = 51 characters and a zero: enough room in 80 bytes, too little in the 40 of
    // the next block.
    EXPECT_STREQ(block, "ab:T1:00000005:00000000:00000000:00000001:00000001:");
    EXPECT_EQ(qx::order::GetTemplateAdjustment().offsetX, 0);  // back to defaults

    char small[40] = "ab:";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(qx::order::WriteTemplateAdjustment(small, sizeof small, "T1"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Not enough SRAM memory to store Template adjustment values for T1\n");
    EXPECT_STREQ(small, "ab:");

    char noColon[80] = "abc";
    EXPECT_FALSE(qx::order::WriteTemplateAdjustment(noColon, sizeof noColon, "T1"));
    EXPECT_STREQ(noColon, "abc");
    // The last argument has weight 1, and each further weight is the one before times 61, 61, 25,
    // 32 and 12. For 1 to 6 the sum is 41969470.
    EXPECT_EQ(qx::order::PackDateTime(1, 2, 3, 4, 5, 6), 6 + 61 * 5 + 3721 * 4 + 93025 * 3 + 2976800 * 2 + 35721600);
}

// --- sequence ------------------------------------------------------------------------------------

class SequenceTest : public OrderVariantsTest {
protected:
    void SetUp() override
    {
        OrderVariantsTest::SetUp();
        a = AddFake("A");
        b = AddFake("B");
        seq.InsertOrder(2, "A");
        seq.InsertOrder(1, "B");
    }
    FakeOrder* a = nullptr;
    FakeOrder* b = nullptr;
    // A member of the derived class is built after db and destroyed before it, so the pointer to
    // the database is valid for the sequence's whole life.
    CSequentialOrder seq{&db};
};

TEST_F(SequenceTest, DrawsEachElementItsRepeatCountInBothModes)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        seq.SetMode(mode);
        log.clear();
        ASSERT_EQ(seq.Assign(false, false, 0, true), 1);
        CCallLogDC dc;
        std::vector<bool> complete;
        for (int i = 0; i < 6; ++i) {
            // Six draws are two passes of A, A, B. In mode 0 the sequence is complete after each
            // draw. In mode 1 it is incomplete until the third draw ends the first pass, and then
            // stays complete during the second.
            EXPECT_TRUE(seq.Draw(&dc));
            complete.push_back(seq.IsRenderComplete());
        }
        EXPECT_EQ(log, (std::vector<std::string>{"A", "A", "B", "A", "A", "B"}));
        if (mode == 1)
            EXPECT_EQ(complete, (std::vector<bool>{false, false, true, true, true, true}));
        else
            EXPECT_EQ(complete, std::vector<bool>(6, true));
    }
}

TEST_F(SequenceTest, SingleStepKeepsTheCursorOnAFailedDraw)
{
    ASSERT_EQ(seq.Assign(false, false, 0, true), 1);
    CCallLogDC dc;
    // A failed draw uses up none of A's two repeats: after two failures it still takes two
    // successful draws until B is the current element.
    a->drawResult = false;
    EXPECT_FALSE(seq.Draw(&dc));
    EXPECT_FALSE(seq.Draw(&dc));
    EXPECT_EQ(seq.GetCursor(), 0);
    a->drawResult = true;
    EXPECT_TRUE(seq.Draw(&dc));
    EXPECT_TRUE(seq.Draw(&dc));
    EXPECT_EQ(seq.GetCurrentElement(), b);
}

TEST_F(SequenceTest, BatchEstimateSumsTheElementsAndRestarts)
{
    seq.SetMode(1);
    ASSERT_EQ(seq.Assign(false, false, 0, true), 1);
    a->time = 100;
    a->width = 1;
    a->height = 2;
    b->time = 50;
    b->width = 30;
    b->height = 40;
    CCallLogDC dc;
    seq.Draw(&dc);
    std::int32_t time = 0, w = 0, h = 0;
    EXPECT_TRUE(seq.GetTimeAndSize(time, w, h, &dc));
    // 100 + 50: each element counts once, although A is drawn twice per pass. Width and height are
    // B's, the larger in both.
    EXPECT_EQ(time, 150);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 40);
    log.clear();
    seq.Draw(&dc);
    EXPECT_EQ(log, std::vector<std::string>{"A"});
    seq.MarkingDone(true);
    EXPECT_EQ(a->markings, 1);
    EXPECT_EQ(b->markings, 1);
}

TEST_F(SequenceTest, AttributesInsertModeAndDeleteLists)
{
    CSequentialOrder s(&db);
    // The number in front of the colon is the repeat count here, not an index as in the order map.
    EXPECT_TRUE(s.SetAttribute("Insert", "3:JobA"));
    EXPECT_FALSE(s.SetAttribute("Insert", "JobA"));
    EXPECT_FALSE(s.SetAttribute("Insert", nullptr));
    EXPECT_EQ(s.GetOrderCount(), 1);
    EXPECT_STREQ(s.GetOrderName(0), "JobA");
    EXPECT_EQ(s.GetRepeat(0), 3);
    EXPECT_EQ(s.GetOrderName(1), nullptr);
    EXPECT_EQ(s.GetRepeat(1), 0);
    // GetMode answers the opposite of the number set: true for the initial mode 0, false after
    // Mode is 1. The record holds the number itself, hence V5:1: below.
    EXPECT_TRUE(s.GetMode());
    EXPECT_TRUE(s.SetAttribute("Mode", "1"));
    EXPECT_FALSE(s.GetMode());
    EXPECT_EQ(StoreOf(s).substr(0, 5), "V5:1:");
    EXPECT_TRUE(s.SetAttribute("DeleteLists", ""));
    EXPECT_EQ(s.GetOrderCount(), 0);
    EXPECT_EQ(s.GetHead(), nullptr);
}

TEST_F(SequenceTest, RecordRoundTrips)
{
    CSequentialOrder empty(&db);
    empty.SetMode(1);
    // Tag, mode, number of names, UUID, base record. Each name adds its length, its text and its
    // repeat count: A with repeat 2 in mode 0 gives V5:0:1:1:A:2:.
    EXPECT_EQ(StoreOf(empty), "V5:1:0:" + empty.GetUuid() + ":" + BaseRecord(empty));
    CSequentialOrder back(&db);
    back.InsertOrder(1, "old");
    ASSERT_TRUE(RestoreFrom(back, StoreOf(empty)));
    EXPECT_EQ(back.GetOrderCount(), 0);
    EXPECT_FALSE(back.GetMode());
    EXPECT_EQ(back.GetUuid(), empty.GetUuid());

    CSequentialOrder one(&db);
    one.InsertOrder(2, "A");
    EXPECT_EQ(StoreOf(one), "V5:0:1:1:A:2:" + one.GetUuid() + ":" + BaseRecord(one));

    // Names with ':' and of any length keep their bytes.
    CSequentialOrder odd(&db);
    odd.InsertOrder(4, "a:b");
    odd.InsertOrder(-1, std::string(2000, 'z'));
    CSequentialOrder oddBack(&db);
    ASSERT_TRUE(RestoreFrom(oddBack, StoreOf(odd)));
    EXPECT_STREQ(oddBack.GetOrderName(0), "a:b");
    EXPECT_EQ(oddBack.GetOrderName(1), std::string(2000, 'z'));
    EXPECT_EQ(oddBack.GetRepeat(1), -1);

    // Without tag: the first field is dropped and a new UUID is made.
    CSequentialOrder untagged(&db);
    const std::string old = untagged.GetUuid();
    ASSERT_TRUE(RestoreFrom(untagged, "X:0:1:1:A:2:" + BaseRecord(untagged)));
    EXPECT_STREQ(untagged.GetOrderName(0), "A");
    EXPECT_NE(untagged.GetUuid(), old);
    EXPECT_FALSE(untagged.GetUuid().empty());

    // Cut after the count, cut after the name, a length of 9 where 4 characters follow, a mode
    // that is no number, a length of eight digits.
    for (const std::string& bad : std::vector<std::string>{"V5:0:1:", "V5:0:1:1:A:", "V5:0:1:9:A:2:", "V5:x:0:", "V5:0:1:12345678:A:1:"}) {
        SCOPED_TRACE(bad);
        CSequentialOrder s(&db);
        EXPECT_FALSE(RestoreFrom(s, bad));
    }
}

TEST_F(SequenceTest, AssignReportsWhatIsMissingAndStaysUnprepared)
{
    CSequentialOrder noList(&db);
    EXPECT_EQ(noList.Assign(false, false, 0, true), 0);
    EXPECT_EQ(Attribute(noList, "Parameter"), "");
    EXPECT_STREQ(noList.GetLastError(), Message("CSequentialOrder", 37633, nullptr).c_str());
    EXPECT_FALSE(noList.IsPrepared());

    CSequentialOrder missing(&db);
    missing.InsertOrder(1, "A");
    missing.InsertOrder(1, "J9");
    EXPECT_EQ(missing.Assign(false, false, 0, true), 0);
    EXPECT_STREQ(missing.GetLastError(), Message("CSequentialOrder", 37634, "J9").c_str());
    // The sequence stays unprepared until the order exists.
    EXPECT_EQ(missing.Assign(false, false, 0, true), 0);
    AddFake("J9");
    EXPECT_EQ(missing.Assign(false, false, 0, true), 1);
    EXPECT_EQ(missing.GetElementCount(), 2);

    FakeOrder* j1 = AddFake("J1");
    j1->assignResult = 0;
    // The fake hands this out as its LastError, and the sequence puts it in parentheses behind the
    // order's name.
    j1->error = Message("COrder", 37377, "T1");
    CSequentialOrder failing(&db);
    failing.InsertOrder(1, "J1");
    EXPECT_EQ(failing.Assign(false, false, 0, true), 0);
    EXPECT_STREQ(failing.GetLastError(),
                 Message("CSequentialOrder", 37638, ("J1 (" + j1->error + ")").c_str()).c_str());
    EXPECT_EQ(failing.Assign(false, false, 0, true), 0);
    j1->assignResult = 1028;
    EXPECT_EQ(failing.Assign(false, false, 0, true), 1028);  // one name: its own result
    EXPECT_EQ(failing.Assign(false, false, 0, true), 1);      // prepared now
}

TEST_F(SequenceTest, ErasedElementIsResolvedAgain)
{
    ASSERT_EQ(seq.Assign(false, false, 0, true), 1);
    // It logs B2 but is stored as B, so the log tells which object was drawn. After the insert the
    // fixture's member b points to a deleted order and must not be used.
    auto* replacement = new FakeOrder(&db, "B2", &log);
    ASSERT_TRUE(db.InsertEntry(replacement, "Order", "B"));  // replaces (and deletes) B
    // Told by the replacement, the sequence resolved its names again at once.
    EXPECT_TRUE(seq.IsPrepared());
    CCallLogDC dc;
    ASSERT_EQ(seq.Assign(false, false, 0, true), 1);
    for (int i = 0; i < 3; ++i)
        seq.Draw(&dc);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "A", "B2"}));
}

// --- readers on damaged bytes -------------------------------------------------------------------

// What the fuzz target does with one input: the first byte picks the reader.
void ReadAndWriteAgain(const std::string& bytes)
{
    if (bytes.empty())
        return;
    CPerDatabase db;
    std::unique_ptr<POrder> order;
    // The cast keeps the remainder from going negative where char is signed: byte 0xFD is 253 and
    // picks reader 1, but as -3 it would land in the default branch.
    switch (static_cast<unsigned char>(bytes[0]) % 4) {
    case 0: order = std::make_unique<CDirectOrder>(&db); break;
    case 1: order = std::make_unique<CVectorChannelOrder>(&db); break;
    case 2: order = std::make_unique<COrderMap>(&db); break;
    default: order = std::make_unique<CSequentialOrder>(&db); break;
    }
    const std::string record = bytes.substr(1);
    CIStream in(record);
    // The failure count is not looked at: the order must remain usable after a half-read record,
    // which writing it again puts to the test.
    order->Restore(in);
    COStream out;
    order->Store(out);
}

TEST(OrderVariantReaders, FuzzCorpusAndCutRecordsReadCleanly)
{
    const char* data = std::getenv("QX_TEST_DATA");
    ASSERT_NE(data, nullptr);
    const std::filesystem::path corpus = std::filesystem::path(data) / "../../fuzz/corpus/qx_fuzz_order_variants";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        // Every cut of every seed as well.
        for (std::size_t n = 0; n <= bytes.size(); ++n)
            ReadAndWriteAgain(bytes.substr(0, n));
    }
    // Without this check an empty directory would run no reader and still pass.
    EXPECT_GE(files, 4);
}

}  // namespace
