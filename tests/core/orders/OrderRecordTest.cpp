// The order record ("V7" written; "V1".."V7" and untagged read) and the named
// attributes of an ordinary order.
#include "core/model/CParameterSet.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderReal.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/Database.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

std::string StoreOf(COrder& order)
{
    COStream os;
    order.Store(os);
    return os.GetString();
}

// The persistent base record a new order writes after its own fields.
std::string BaseRecord()
{
    // A fresh order's own fields have the known text below, and whatever follows them is the base
    // record. The cut goes by length alone, so this literal must change together with the format
    // that Store writes.
    Database db;
    COrder order(&db);
    const std::string all = StoreOf(order);
    const std::string own = "V7:0::0::0:0:0:0:1:1:0::";
    return all.substr(own.size());
}

// Restore reports failure through the stream, so the fail state has to be read after the call.
bool RestoreFrom(COrder& order, const std::string& record)
{
    CIStream is(record);
    order.Restore(is);
    return !is.fail();
}

// The member order matches the braces in the record table: position, rotation, then the two
// scales.
struct JobValues {
    std::int32_t x, y;
    float rotation, sx, sy;
};

JobValues JobOf(COrder& order)
{
    JobValues v{};
    order.GetJobPosition(v.x, v.y, v.rotation, v.sx, v.sy);
    return v;
}

// Runs every record and attribute test under a locale with a decimal comma, so a number written or
// read through the C locale would show up as a wrong text or value.
class OrderRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The name is copied because a later setlocale call may overwrite the buffer behind the
        // returned pointer.
        m_oldLocale = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, "de_DE.UTF-8");  // numbers must not follow it
    }
    // The locale belongs to the whole process and would otherwise leak into tests that run later.
    void TearDown() override { std::setlocale(LC_ALL, m_oldLocale.c_str()); }

    // Orders are locals of the test bodies, so they are destroyed before this database.
    Database m_db;
    std::string m_oldLocale;
};

TEST_F(OrderRecordTest, NewOrderStoresEmptyV7RecordAndIsNotPrepared)
{
    COrder order(&m_db);
    // The three names are null only until the order is first stored, so these checks must come
    // before StoreOf below.
    EXPECT_EQ(order.GetTemplateName(), nullptr);
    EXPECT_EQ(order.GetParameterName(), nullptr);
    EXPECT_EQ(order.GetConfigName(), nullptr);
    EXPECT_FALSE(order.IsPrepared());
    EXPECT_FALSE(order.GetTemplateFlag1());
    EXPECT_STREQ(order.GetClassName(), "COrder");
    EXPECT_EQ(StoreOf(order), "V7:0::0::0:0:0:0:1:1:0::" + BaseRecord());
    // Storing has turned the null name into an empty one; code that tests for a missing name has
    // to accept both.
    EXPECT_STREQ(order.GetTemplateName(), "");
}

// Each record restores into an order whose placement was set before; V7 records
// store again byte for byte.
TEST_F(OrderRecordTest, RecordVersionsTable)
{
    // The expected values show what each version carries. Untagged to V2 records give width,
    // height and rotation, V3 adds the position, and V4 holds no geometry. V5 has position and
    // rotation, V6 adds the scales, and V7 puts the number of sets before them. Whatever a record
    // lacks keeps its earlier value: the V4 row still has 7, 8, 9, 2, 3 and 11 by 12.
    struct Case {
        const char* record;
        const char* templateName;
        const char* parameterName;
        const char* configName;
        std::int32_t width, height;
        JobValues job;
        bool multi;
    };
    // Placement before restoring: x 7, y 8, rotation 9, scales 2 and 3; width/height 11/12.
    const Case cases[] = {
        {"3:Tpl:2:PS:0:0:10000:5000:90:", "Tpl", "PS", "Ostvalen", 10000, 5000, {7, 8, 90, 2, 3}, false},
        {"V1:3:Tpl:2:PS:4:4:10:20:45.5:1:C:", "Tpl", "PS", "C", 10, 20, {7, 8, 45.5f, 2, 3}, false},
        {"V2:3:Tpl:2:PS:0:0:10:20:1:1:C:99:", "Tpl", "PS", "C", 10, 20, {7, 8, 1, 2, 3}, false},
        {"V3:3:Tpl:2:PS:0:0:10:20:1:1:C:0:-5:6:", "Tpl", "PS", "C", 10, 20, {-5, 6, 1, 2, 3}, false},
        {"V4:3:Tpl:2:PS:1:C:0:", "Tpl", "PS", "C", 11, 12, {7, 8, 9, 2, 3}, false},
        {"V5:3:Tpl:2:PS:5:6:30:1:C:0:", "Tpl", "PS", "C", 11, 12, {5, 6, 30, 2, 3}, false},
        {"V6:3:Tpl:2:PS:5:6:30:0.5:4:1:C:0:", "Tpl", "PS", "C", 11, 12, {5, 6, 30, 0.5f, 4}, false},
        {"V7:3:Tpl:2:PS:0:5:6:0:1:1:1:C:", "Tpl", "PS", "C", 11, 12, {5, 6, 0, 1, 1}, false},
        {"V7:3:Tpl:2:PS:2:A:B:5:6:0:1:1:1:C:", "Tpl", "PS", "C", 11, 12, {5, 6, 0, 1, 1}, true},
        {"V7:0::0::0:0:0:0:1:1:0::", "", "", "", 11, 12, {0, 0, 0, 1, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        COrder order(&m_db);
        // Old geometry comes only from an old record; start from known values.
        ASSERT_TRUE(RestoreFrom(order, std::string("V2:0::0::0:0:11:12:9:0::0:") + BaseRecord()));
        // The placement is set after the first restore, which would otherwise overwrite the
        // rotation and leave the kept values uncertain.
        order.SetJobPosition(7, 8, 9, 2, 3);
        const std::string record = c.record + BaseRecord();
        ASSERT_TRUE(RestoreFrom(order, record));
        EXPECT_STREQ(order.GetTemplateName(), c.templateName);
        EXPECT_STREQ(order.GetParameterName(), c.parameterName);
        EXPECT_STREQ(order.GetConfigName(), c.configName);
        EXPECT_EQ(order.GetWidth(), c.width);
        EXPECT_EQ(order.GetHeight(), c.height);
        const JobValues job = JobOf(order);
        EXPECT_EQ(job.x, c.job.x);
        EXPECT_EQ(job.y, c.job.y);
        EXPECT_FLOAT_EQ(job.rotation, c.job.rotation);
        EXPECT_FLOAT_EQ(job.sx, c.job.sx);
        EXPECT_FLOAT_EQ(job.sy, c.job.sy);
        EXPECT_EQ(order.IsMultiParameterSetMode(), c.multi);
        // Restoring only reads names and placement; it does not prepare a job.
        EXPECT_FALSE(order.IsPrepared());
        // Older versions are left out because Store writes V7 whatever was read, so their text
        // cannot come back unchanged.
        if (record.rfind("V7:", 0) == 0) {
            EXPECT_EQ(StoreOf(order), record);
        }
    }
}

TEST_F(OrderRecordTest, SeveralSetNamesAreReadWhole)
{
    COrder order(&m_db);
    // Names in the set list carry no length in front, unlike the template name; they end at the
    // next colon. A name of 120 characters shows that they are not cut.
    const std::string longName(120, 'n');
    const std::string record = "V7:1:T:0::2:" + longName + ":B:1:2:0:1:1:1:C:" + BaseRecord();
    ASSERT_TRUE(RestoreFrom(order, record));
    const auto* names = order.GetParameterSetNames();
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->size(), 2u);
    EXPECT_EQ((*names)[0], longName);
    EXPECT_EQ((*names)[1], "B");
    EXPECT_EQ(JobOf(order).x, 1);
    // Neither set exists in the database, yet the names that were read are written back as they
    // were.
    EXPECT_EQ(StoreOf(order), record);
}

// A set that no database name finds is written as one empty field, so the
// fields after it keep their places.
TEST_F(OrderRecordTest, UnnamedSetKeepsLaterFieldsInPlace)
{
    // Declared before the order that refers to it, so it is destroyed after that order.
    CParameterSet loose(&m_db);  // not held by the database
    COrder order(&m_db);
    order.SetTemplateName("T");
    order.SetConfigName("Conf");
    order.SetMultiParameterSetMode(true);
    ASSERT_TRUE(order.AddParameterSet(&loose, 1, true));
    order.SetJobPosition(-1234, 5678, 12.5f, 0.25f, 3.0f);
    // Store reports the set it cannot name on the console. Capturing the output keeps it out of
    // the test log and lets the index be checked, which counts from 0.
    testing::internal::CaptureStdout();
    const std::string record = StoreOf(order);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("COrderReal::Store IndexPSet not found 0"), std::string::npos);
    // After the count 1 comes an empty name and then -1234. Without the empty field a reader would
    // take -1234 as the set name and shift every later value by one place.
    EXPECT_EQ(record.rfind("V7:1:T:0::1::-1234:5678:12.5:0.25:3:4:Conf:", 0), 0u) << record;

    COrder back(&m_db);
    ASSERT_TRUE(RestoreFrom(back, record));
    const JobValues job = JobOf(back);
    EXPECT_EQ(job.x, -1234);
    EXPECT_EQ(job.y, 5678);
    EXPECT_FLOAT_EQ(job.rotation, 12.5f);
    EXPECT_FLOAT_EQ(job.sx, 0.25f);
    EXPECT_FLOAT_EQ(job.sy, 3.0f);
    EXPECT_STREQ(back.GetConfigName(), "Conf");
    EXPECT_TRUE(back.IsMultiParameterSetMode());
}

TEST_F(OrderRecordTest, SetNamesComeFromTheDatabaseAndColonNamesStayOneField)
{
    auto* held = new CParameterSet(&m_db);
    ASSERT_TRUE(m_db.InsertEntry(held, "PSet", "Held"));
    auto* odd = new CParameterSet(&m_db);
    // A colon inside a list name would split it into two fields, since these names have no length.
    // The set is therefore treated like one that was not found, and its field stays empty.
    ASSERT_TRUE(m_db.InsertEntry(odd, "PSet", "a:b"));
    {
        // The inner block ends the order's life before the observer count is read.
        COrder order(&m_db);
        order.SetMultiParameterSetMode(true);
        ASSERT_TRUE(order.AddParameterSet(held, 1, true));
        ASSERT_TRUE(order.AddParameterSet(odd, 2, true));
        testing::internal::CaptureStdout();
        const std::string record = StoreOf(order);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("IndexPSet not found 1"), std::string::npos);
        EXPECT_EQ(record.rfind("V7:0::0::2:Held::0:0:0:1:1:0::", 0), 0u) << record;
    }
    // An order that is destroyed must take itself off the sets it watched, or a later change would
    // notify a deleted object.
    EXPECT_EQ(held->GetObserverCount(), 0u);
}

TEST_F(OrderRecordTest, WithoutDatabaseNoSetNamesAreWrittenOrRead)
{
    COrder order(nullptr);
    // The count is 2, but no names follow: without a database the reader goes straight on to the
    // position, so 5 is x. With a database it would take 5 and 6 as the set names.
    ASSERT_TRUE(RestoreFrom(order, "V7:1:T:0::2:5:6:0:1:1:1:C:" + BaseRecord()));
    EXPECT_TRUE(order.IsMultiParameterSetMode());
    EXPECT_EQ(JobOf(order).x, 5);
    EXPECT_STREQ(order.GetConfigName(), "C");
}

TEST_F(OrderRecordTest, CutOrGarbledRecordsFailAndChangeNothing)
{
    const std::string base = BaseRecord();
    const std::string good = "V7:3:Tpl:2:PS:0:5:6:0:1:1:1:C:" + base;
    // Each row breaks one rule of the format: a known version, lengths that end at a colon, counts
    // that are not negative, whole numbers within range, and all fields present. In the row with
    // length 4 the name would swallow the colon after "Tpl", so the field does not end where it
    // should.
    const std::string bad[] = {
        "",
        "V7",
        "V7:3:Tpl",
        "V7:3:Tpl:2:PS:0:5:6:0:1:1:1:C",
        "V8:3:Tpl:2:PS:0:5:6:0:1:1:1:C:" + base,
        "V0:3:Tpl:2:PS:0:5:6:0:1:1:1:C:" + base,
        "Vx:3:Tpl:2:PS:0:5:6:0:1:1:1:C:" + base,
        "V7:4:Tpl:2:PS:0:5:6:0:1:1:1:C:" + base,    // length past the ':'
        "V7:-3:Tpl:2:PS:0:5:6:0:1:1:1:C:" + base,
        "V7:3:Tpl:2:PS:-1:5:6:0:1:1:1:C:" + base,   // negative count
        "V7:3:Tpl:2:PS:0:5x:6:0:1:1:1:C:" + base,   // number with a tail
        "V7:3:Tpl:2:PS:0:5:6:r:1:1:1:C:" + base,
        "V7:3:Tpl:2:PS:0:99999999999:6:0:1:1:1:C:" + base,
        "V7:3:Tpl:2:PS:9:A:B:" + base,              // fewer names than counted
        "V7:12345678:Tpl:" + base,                  // length field too long
        "3:Tpl:2:PS:0:0:10000:5000:",               // cut untagged record
        "V7:9999999:Tpl",                           // length past the end
    };
    for (const std::string& record : bad) {
        SCOPED_TRACE(record);
        COrder order(&m_db);
        // A good record goes in first, so that a failed restore has something to damage. Fields
        // may reach the order only once the whole record has been read.
        ASSERT_TRUE(RestoreFrom(order, good));
        EXPECT_FALSE(RestoreFrom(order, record));
        EXPECT_STREQ(order.GetTemplateName(), "Tpl");
        EXPECT_STREQ(order.GetConfigName(), "C");
        EXPECT_EQ(JobOf(order).x, 5);
        // The row that counts 9 sets fails in the middle of the list, so the mode must not be
        // switched on as soon as a count is seen.
        EXPECT_FALSE(order.IsMultiParameterSetMode());
    }
}

TEST_F(OrderRecordTest, TemplateNameWithColonSurvivesTheRecord)
{
    COrder order(&m_db);
    order.SetTemplateName("a:b");
    // The template name is written with its length, here 3, so the reader takes three characters
    // and the inner colon does no harm.
    const std::string record = StoreOf(order);
    COrder back(&m_db);
    ASSERT_TRUE(RestoreFrom(back, record));
    EXPECT_STREQ(back.GetTemplateName(), "a:b");
}

// --- attributes ------------------------------------------------------------------------------------

TEST_F(OrderRecordTest, JobPositionTexts)
{
    // given is the text handed to SetAttribute, read the text that GetAttribute returns
    // afterwards.
    struct Case {
        const char* given;
        const char* read;
    };
    // The text counts as a whole. "x=1,y=2" lacks the other parts, so even x and y go back to 0
    // and the scales to 1. A blank before a number and further text after the last one are
    // accepted, while "nan" is not.
    const Case cases[] = {
        {"x=10000,y=20000,r=0.000000,sx=1.000000,sy=1.000000", "x=10000,y=20000,r=0.000000,sx=1.000000,sy=1.000000"},
        {"x=1,y=2", "x=0,y=0,r=0.000000,sx=1.000000,sy=1.000000"},
        {"x=-5,y= 7,r=12.5,sx=2,sy=0.5", "x=-5,y=7,r=12.500000,sx=2.000000,sy=0.500000"},
        {"x=1,y=2,r=3,sx=4,sy=5 and more", "x=1,y=2,r=3.000000,sx=4.000000,sy=5.000000"},
        {"x=1,y=2,r=3,5,sx=4,sy=5", "x=0,y=0,r=0.000000,sx=1.000000,sy=1.000000"},  // a decimal comma is no number
        {"x=1,y=2,r=nan,sx=4,sy=5", "x=0,y=0,r=0.000000,sx=1.000000,sy=1.000000"},
        {"", "x=0,y=0,r=0.000000,sx=1.000000,sy=1.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        COrder order(&m_db);
        // None of these values is a default, so a refused text can be seen to reset the placement
        // and not merely to leave it alone.
        order.SetJobPosition(3, 4, 5, 6, 7);
        // The result is true even for a text that cannot be read; a caller learns of that only by
        // reading the attribute back.
        EXPECT_TRUE(order.SetAttribute("JobPosition", c.given));
        std::string value;
        ASSERT_TRUE(order.GetAttribute("JobPosition", value));
        EXPECT_EQ(value, c.read);
    }
}

TEST_F(OrderRecordTest, WidthAndHeightOfAnOldRecord)
{
    COrder order(&m_db);
    // Width and height are stored in ten-thousandths: 12500 reads as 1.25 and 3 as 0.0003, with a
    // point in spite of the locale and without trailing zeros.
    ASSERT_TRUE(RestoreFrom(order, "V2:0::0::0:0:12500:3:0:0::0:" + BaseRecord()));
    std::string value;
    ASSERT_TRUE(order.GetAttribute("Width", value));
    EXPECT_EQ(value, "1.25");
    ASSERT_TRUE(order.GetAttribute("Height", value));
    EXPECT_EQ(value, "0.0003");
}

TEST_F(OrderRecordTest, NamedAttributes)
{
    COrder order(&m_db);
    // Starting from a text that is not empty shows that a known attribute overwrites the value
    // even when its own text is empty.
    std::string value = "old";
    EXPECT_TRUE(order.GetAttribute("StopMarking", value));
    EXPECT_EQ(value, "false");
    EXPECT_TRUE(order.GetAttribute("LastError", value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(order.GetAttribute("Template", value));
    EXPECT_EQ(value, "");

    // Names are matched exactly, so "template" in lower case is as unknown as an empty name. An
    // unknown name must leave the caller's string as it was.
    for (const char* name : {"UUID", "Unknown", "template", ""}) {
        SCOPED_TRACE(name);
        value = "kept";
        EXPECT_FALSE(order.GetAttribute(name, value));
        EXPECT_EQ(value, "kept");
        EXPECT_FALSE(order.SetAttribute(name, "a1234"));
    }

    // The length of 200 checks that a name passes through the attributes without being cut.
    const std::string longName(200, 'T');
    struct Pair {
        const char* name;
        std::string text;
    };
    const Pair pairs[] = {{"Template", longName}, {"Config", "Line 2"}, {"Parameter", "Steel"}};
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(order.SetAttribute(p.name, p.text.c_str()));
        ASSERT_TRUE(order.GetAttribute(p.name, value));
        EXPECT_EQ(value, p.text);
    }
    EXPECT_EQ(std::string(order.GetTemplateName()), longName);
    // The call still returns true, so success does not mean that the name was set.
    EXPECT_TRUE(order.SetAttribute("Template", nullptr));  // null changes nothing
    EXPECT_EQ(std::string(order.GetTemplateName()), longName);
}

TEST_F(OrderRecordTest, LastErrorHoldsTheCatalogueMessage)
{
    // SetError takes its text from this catalogue, so it has to be installed first.
    ASSERT_TRUE(qx::InstallMessageCatalogue());
    COrder order(&m_db);
    COrderReal* real = order.GetRealOrder();
    // The error is set on the inner order and read through the outer one, which shows that both
    // share it.
    EXPECT_TRUE(real->SetError("COrder", 37377, "Job1"));
    std::string value;
    ASSERT_TRUE(order.GetAttribute("LastError", value));
    EXPECT_NE(value.find("Job1"), std::string::npos) << value;
    // The earlier text must not stay behind, or an old message would be read as the reason for the
    // new failure.
    EXPECT_FALSE(real->SetError("COrder", 1, "Job1"));  // no such message: cleared
    ASSERT_TRUE(order.GetAttribute("LastError", value));
    EXPECT_EQ(value, "");
}

TEST_F(OrderRecordTest, MarkableCellsApplyToEveryGroup)
{
    COrder order(&m_db);
    COrderReal* real = order.GetRealOrder();
    EXPECT_TRUE(order.SetAttribute("MarkableCells", "0101"));  // no map yet: kept for later
    // The cells start as 7, a value that the function does not write, so a cell that was skipped
    // would stand out. The groups have 6 and 2 cells to cover a text shorter and longer than the
    // group.
    auto map = std::make_unique<qx::ComponentMap>();
    (*map)["A"] = std::vector<std::int32_t>(6, 7);
    (*map)["B"] = std::vector<std::int32_t>(2, 7);
    real->SetCellMap(std::move(map));
    // Applies the text kept from before the map existed. Each group starts again at the first
    // character: B takes "01", and the cells of A beyond the four characters become 1.
    real->ReapplyMarkableCells();
    EXPECT_EQ(real->GetCellMap()->at("A"), (std::vector<std::int32_t>{0, 1, 0, 1, 1, 1}));
    EXPECT_EQ(real->GetCellMap()->at("B"), (std::vector<std::int32_t>{0, 1}));

    EXPECT_TRUE(order.SetAttribute("MarkableCells", "1x0"));
    // A direct setting fills the cells beyond its text with 0, where the reapplied text above
    // filled them with 1. Only '0' clears a cell, so the 'x' counts as 1.
    EXPECT_EQ(real->GetCellMap()->at("A"), (std::vector<std::int32_t>{1, 1, 0, 0, 0, 0}));
    EXPECT_TRUE(order.SetAttribute("MarkableCells", ""));
    // An empty text is a valid setting that clears every cell; a null pointer, below, is ignored.
    EXPECT_EQ(real->GetCellMap()->at("A"), (std::vector<std::int32_t>(6, 0)));

    order.SetMarkableCells(nullptr, 3);  // null: nothing happens
    EXPECT_EQ(real->GetCellMap()->at("A"), (std::vector<std::int32_t>(6, 0)));
    real->ClearCellMap();
    EXPECT_EQ(real->GetCellMap(), nullptr);
    order.SetAttribute("MarkableCells", "1");  // no map: no effect, no crash
}

// --- copies, registry ------------------------------------------------------------------------------

TEST_F(OrderRecordTest, AssignCopiesNamesAndPlacementButNotPreparation)
{
    COrder source(&m_db);
    source.SetTemplateName("T");
    source.SetParameterName("P");
    source.SetConfigName("C");
    // Width and height come only from an old record, so a V2 record supplies 300 and 400 before
    // the placement is set.
    ASSERT_TRUE(RestoreFrom(source, "V2:1:T:1:P:0:0:300:400:0:1:C:0:" + BaseRecord()));
    source.SetJobPosition(10, 20, 30, 2, 3);
    source.GetRealOrder()->SetPrepared(true);

    COrder target(&m_db);
    // The target is marked as prepared too, so the false below shows that copying resets the flag
    // and does not just skip it.
    target.GetRealOrder()->SetPrepared(true);
    // The cast names the overload that copies from another object, as distinct from the Assign
    // that prepares a job.
    target.Assign(static_cast<const PPersistent&>(source));
    EXPECT_FALSE(target.IsPrepared());
    EXPECT_STREQ(target.GetTemplateName(), "T");
    EXPECT_STREQ(target.GetParameterName(), "P");
    EXPECT_STREQ(target.GetConfigName(), "C");
    EXPECT_EQ(target.GetWidth(), 300);
    EXPECT_EQ(target.GetHeight(), 400);
    const JobValues job = JobOf(target);
    EXPECT_EQ(job.x, 10);
    EXPECT_EQ(job.y, 20);
    EXPECT_FLOAT_EQ(job.rotation, 30);
    EXPECT_FLOAT_EQ(job.sy, 3);
    EXPECT_EQ(StoreOf(target), StoreOf(source));
}

TEST_F(OrderRecordTest, AssignCarriesSeveralSets)
{
    // The sets come before both orders, so the orders that watch them are destroyed first.
    CParameterSet a(&m_db), b(&m_db);
    COrder source(&m_db);
    source.SetMultiParameterSetMode(true);
    // The numbers 5 and 9 only fix the sequence; the sets are then found at positions 0 and 1
    // without gaps.
    ASSERT_TRUE(source.AddParameterSet(&a, 5, true));
    ASSERT_TRUE(source.AddParameterSet(&b, 9, true));
    COrder target(&m_db);
    target.Assign(static_cast<const PPersistent&>(source));
    EXPECT_TRUE(target.IsMultiParameterSetMode());
    EXPECT_EQ(target.GetParameterSetAt(0), &a);
    EXPECT_EQ(target.GetParameterSetAt(1), &b);
    EXPECT_EQ(target.GetParameterSetAt(2), nullptr);
    // The copy shares the sets and does not clone them, so source and target each watch a.
    EXPECT_EQ(a.GetObserverCount(), 2u);
}

TEST_F(OrderRecordTest, RegistryMakesOrders)
{
    // CreateObject finds the class by its name, so the registration has to come first.
    qx::RegisterOrderClasses();
    std::unique_ptr<PPersistent> made = m_db.CreateObject("COrder");
    ASSERT_NE(made, nullptr);
    // made keeps the ownership; order is only a typed view of the same object.
    auto* order = dynamic_cast<COrder*>(made.get());
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->GetDatabase(), &m_db);
    EXPECT_STREQ(order->GetRealOrder()->GetClassName(), "COrderReal");
}

}  // namespace
