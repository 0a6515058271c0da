/*
 * Checks how CProductConf handles its attributes as text: which values it takes, what it reads
 * back, when it counts as changed, which head it finds and what an assignment copies. The
 * configuration holds a CConveyor and a CTrigger, and one call on it reaches the attributes of all
 * three, so the tests write through the configuration and read through GetConveyor() and
 * GetTrigger(). The tests share no state, and a Database is made only where heads or the database
 * pointer matter. The last test uses the two parts without a configuration.
 */
#include "core/model/CConveyor.h"
#include "core/model/CHead.h"
#include "core/model/CProductConf.h"
#include "core/model/CTrigger.h"
#include "core/persist/CSubject.h"
#include "core/persist/Database.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An unknown name is reported with EXPECT, so the test goes on and the caller's own comparison
// runs as well.
std::string ConfAttr(const PPersistent& object, const char* name)
{
    std::string value;
    EXPECT_TRUE(object.GetAttribute(name, value)) << name;
    return value;
}

struct CountingObserver : PObserver {
    int updates = 0;
    void Update(CSubject*) override { ++updates; }
};

}  // namespace

TEST(CProductConf, CheckAttributeTable)
{
    CProductConf conf;
    struct Row {
        const char* name;
        const char* value;
        int expected;
    } rows[] = {
        {"StartDelay", "16000000", 0}, {"StartDelay", "16000001", 2}, {"StopDist", "16000001", 2},
        {"LockDist", "0", 0},          {"LockDelay", "-1", 2},        {"StartDist", "abc", 2},
        {"StartDelay", "5000.000000", 0},
        {"StartTrigger", "0", 2},      {"StartTrigger", "1", 0},      {"StartTrigger", "8", 0},
        {"StartTrigger", "9", 2},      {"ConsTrigger", "0", 0},       {"ConsTrigger", "8", 0},
        {"ConsTrigger", "9", 2},       {"StopTrigger", "0", 0},       {"StopTrigger", "1", 2},
        {"StopTrigger", "2", 0},       {"StopTrigger", "7", 0},       {"StopTrigger", "8", 2},
        {"HeadName", "x", 0},          {"ZOffset", "x", 0},           {"Foo", "1", 1},
        {"UUID", "a1", 1},
        // conveyor and trigger attributes by their own checks
        {"Mode", "4", 0},              {"Mode", "3", 2},              {"Angle", "-360", 0},
        {"Angle", "360.5", 2},         {"Speed", "20000000", 0},      {"Speed", "20000001", 2},
        {"Rotation", "2", 0},          {"Rotation", "3", 2},          {"MarksU", "0", 2},
        {"AMode", "5", 0},             {"AMode", "6", 2},             {"BInputChn", "2", 0},
        {"SInputChn", "3", 2},         {"ASlope", "1", 0},            {"SSlope", "2", 2},
    };
    // CheckAttribute answers 0 for a value it takes, 2 for a known name with a refused value and 1
    // for a name it does not check. StartDelay shows an upper limit: 16000000 gives 0, 16000001
    // gives 2. UUID gets 1 like the unknown Foo, though it can be read as an attribute.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + "=" + row.value);
        EXPECT_EQ(conf.CheckAttribute(row.name, row.value), row.expected);
    }
    EXPECT_EQ(conf.CheckAttribute("StartDelay", nullptr), 2);
}

// The product page's values, but for the triggers: automatic start, no follow and no stop
// trigger, which every remote client can name by a trigger code.
TEST(CProductConf, DefaultsAreTheProductPagesWithTriggersEveryClientNames)
{
    CProductConf conf;
    struct Row {
        const char* name;
        const char* text;
    } rows[] = {
        {"AMode", "0"},         {"AInputChn", "0"},   {"ASlope", "0"},       {"BMode", "2"},
        {"BInputChn", "0"},     {"BSlope", "0"},      {"SMode", "2"},        {"SInputChn", "0"},
        {"SSlope", "0"},        {"StartDelay", "0"},  {"StartDist", "0"},    {"LockDelay", "5000"},
        {"LockDist", "5000"},   {"StopDelay", "5000"}, {"StopDist", "5000"}, {"Angle", "0.000000"},
        {"Speed", "1000"},      {"Mode", "0"},        {"MarksU", "1"},       {"DistU", "1000"},
        {"Rotation", "0"},      {"Slip", "1.000000"}, {"VMax", "10.000000"}, {"HeadName", ""},
        {"ZOffset", "0"},
    };
    // The texts also pin down the number format: whole-number attributes read back without
    // decimals, the float ones with six, as in 10.000000 for VMax.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ConfAttr(conf, row.name), row.text);
    }
    EXPECT_FALSE(conf.IsChanged());
}

TEST(CProductConf, PageTextsAreTakenAndReadBack)
{
    CProductConf conf;
    // The product page writes "%f" texts of value x 1000.
    EXPECT_TRUE(conf.SetAttribute("StartDelay", "12500.000000"));
    EXPECT_EQ(ConfAttr(conf, "StartDelay"), "12500");
    EXPECT_TRUE(conf.SetAttribute("Angle", "12.500000"));
    EXPECT_EQ(conf.GetConveyor().GetAngle(), 12.5f);
    EXPECT_TRUE(conf.SetAttribute("BMode", "5"));
    // Triggers are indexed in the order A, B, S, so BMode lands in index 1.
    EXPECT_EQ(conf.GetTrigger().GetMode(1), 5);
    EXPECT_TRUE(conf.SetAttribute("Mode", "1"));
    EXPECT_EQ(conf.GetConveyor().GetMode(), 1);
    // Refused values and unknown names answer false and leave the stored value alone: StopDist
    // still reads its default 5000 below.
    EXPECT_FALSE(conf.SetAttribute("StopDist", "-5"));
    EXPECT_FALSE(conf.SetAttribute("AMode", "x"));
    EXPECT_FALSE(conf.SetAttribute("Foo", "1"));
    EXPECT_EQ(ConfAttr(conf, "StopDist"), "5000");
}

TEST(CProductConf, AttributeChangeSetsChangedAndNotifyClearsIt)
{
    CProductConf conf;
    CountingObserver observer;
    conf.Attach(&observer);
    EXPECT_TRUE(conf.SetAttribute("LockDelay", "5000"));  // same value: no change
    EXPECT_FALSE(conf.IsChanged());
    EXPECT_FALSE(conf.SetAttribute("LockDelay", "x"));
    EXPECT_FALSE(conf.IsChanged());
    EXPECT_TRUE(conf.SetAttribute("LockDelay", "7000"));
    EXPECT_TRUE(conf.IsChanged());
    // Notify does two things here: it calls Update on the attached observer once and clears the
    // changed flag.
    conf.Notify();
    EXPECT_FALSE(conf.IsChanged());
    EXPECT_EQ(observer.updates, 1);
    // SSlope is stored in the trigger, yet changing it must mark the whole configuration as
    // changed.
    EXPECT_TRUE(conf.SetAttribute("SSlope", "1"));
    EXPECT_TRUE(conf.IsChanged());
    // The observer was declared after conf and is destroyed first, so it is detached before conf
    // could be left with a dead pointer.
    conf.Detach(&observer);
}

TEST(CProductConf, GetHeadAndSetHeadName)
{
    Database db;
    CProductConf conf(&db);
    EXPECT_EQ(conf.GetHead(), nullptr);  // no "Heads" at all
    EXPECT_FALSE(conf.SetHeadName("Main"));

    // B-Head is made and inserted first, so finding A-Head below shows that the first head goes by
    // name and not by insertion. InsertEntry takes the objects over; the test never deletes them.
    auto* second = new CHead(&db);
    auto* first = new CHead(&db);
    ASSERT_TRUE(db.InsertEntry(second, "Heads", "B-Head"));
    ASSERT_TRUE(db.InsertEntry(first, "Heads", "A-Head"));

    EXPECT_EQ(conf.GetHead(), first);  // no name: the first head
    EXPECT_TRUE(conf.SetHeadName("B-Head"));
    EXPECT_TRUE(conf.IsChanged());
    EXPECT_EQ(conf.GetHeadName(), "B-Head");
    EXPECT_EQ(conf.GetHead(), second);

    // SetHeadName takes only the name of an existing head; an unknown, empty or null name keeps
    // B-Head.
    EXPECT_FALSE(conf.SetHeadName("nope"));
    EXPECT_FALSE(conf.SetHeadName(""));
    EXPECT_FALSE(conf.SetHeadName(nullptr));
    EXPECT_EQ(conf.GetHeadName(), "B-Head");

    EXPECT_TRUE(conf.SetAttribute("HeadName", "gone"));  // stored as given
    EXPECT_EQ(conf.GetHead(), first);                    // missing name: the first head

    EXPECT_EQ(db.EraseEntry("Heads", "A-Head"), 1);
    EXPECT_EQ(db.EraseEntry("Heads", "B-Head"), 1);
    EXPECT_EQ(conf.GetHead(), nullptr);  // an empty "Heads"
}

TEST(CProductConf, CopyAssignmentCopiesConveyorAndTrigger)
{
    Database db;
    CProductConf source(&db);
    source.SetUuid("a12345678-1234-1234-1234-123456789abc");
    ASSERT_TRUE(source.SetAttribute("Mode", "4"));
    ASSERT_TRUE(source.SetAttribute("Speed", "2540000"));
    ASSERT_TRUE(source.SetAttribute("SMode", "3"));
    ASSERT_TRUE(source.SetAttribute("HeadName", "H"));
    ASSERT_TRUE(source.SetAttribute("StopDelay", "1"));

    // Made without a database, so the null check at the end can tell a kept pointer from a copied
    // one.
    CProductConf copy;
    copy = source;
    for (const char* name : {"Mode", "Speed", "SMode", "HeadName", "StopDelay", "UUID", "VMax", "BSlope"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ConfAttr(copy, name), ConfAttr(source, name));
    }
    EXPECT_EQ(copy.GetConveyor().GetMode(), 4);
    EXPECT_EQ(copy.GetTrigger().GetMode(2), 3);
    EXPECT_EQ(copy.GetDatabase(), nullptr);  // the copy keeps its own database
}

TEST(CConveyorAndTrigger, StandAloneAttributes)
{
    CConveyor conveyor;
    EXPECT_TRUE(conveyor.SetAttribute("MarksU", "250"));
    EXPECT_EQ(conveyor.GetMarksU(), 250);
    // StartDelay belongs to the configuration, so the conveyor alone reports it as an unknown
    // name.
    EXPECT_EQ(conveyor.CheckAttribute("StartDelay", "1"), 1);
    EXPECT_FALSE(conveyor.SetAttribute("AMode", "1"));

    CTrigger trigger;
    EXPECT_TRUE(trigger.SetAttribute("AInputChn", "2"));
    EXPECT_EQ(trigger.GetInputChannel(0), 2);
    EXPECT_EQ(trigger.CheckAttribute("Mode", "1"), 1);
    CTrigger copy;
    copy = trigger;
    EXPECT_EQ(copy.GetInputChannel(0), 2);
}
