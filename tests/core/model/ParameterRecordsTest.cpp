/*
 * Checks that parameters, parameter sets and whole databases survive being stored and restored,
 * and that damaged records are refused. Most tests walk the class table, create each object by
 * name through a database, fill it with values unlike its defaults and compare stored records byte
 * for byte. The stored text thus serves as the measure of equality throughout. A refused record
 * must set the stream's fail state and leave the target object unchanged.
 */
#include "core/model/CCO2Parameter.h"
#include "core/model/CNdYAGParameter.h"
#include "core/model/CParameterSet.h"
#include "core/model/CSimpleParameter.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "core/persist/Database.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A fixed stamp keeps the clock out of the records. tm_year counts from 1900 and tm_mon from 0,
// and the braces in the lambda zero the fields not set here.
const struct tm kStamp = [] {
    struct tm t {};
    t.tm_year = 124;
    t.tm_mon = 5;
    t.tm_mday = 12;
    t.tm_hour = 10;
    t.tm_min = 5;
    t.tm_sec = 7;
    return t;
}();

std::string StoreOf(PPersistent& object)
{
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value.
    COStream os;
    object.Store(os);
    EXPECT_TRUE(os.good());
    return os.GetString();
}

// Every value away from its default, so a value that is not written shows.
void FillParameter(PPersistent& object, int seed)
{
    // The cast to a reference throws std::bad_cast if the object is no parameter. The seed tells
    // objects apart: seed 1 gives a vMark of 2001 and a UUID ending in 11. It must stay below 90
    // so that the UUID keeps its length.
    auto& p = dynamic_cast<PParameter&>(object);
    const std::pair<const char*, std::string> values[] = {
        {"vMark", std::to_string(2000 + seed)}, {"vJump", "8000"}, {"JumpDelay", "310"},
        {"MarkDelay", "20"}, {"StrokeDelay", "170"}, {"LaserOnDelay", "-40"}, {"LaserOffDelay", "90"},
        {"LaserFrequency", "23456.5"}, {"MarkingIntensity", "66.6"}, {"LineWidth", "25"},
        {"LineOverlap", "875"}, {"Queueswitch", "12.25"}, {"OperatingMode", "c"},
        {"FPSCorrection", "1.25"}, {"MinVector", "15"}, {"MaxVector", "500000"},
        {"GreyScale", "0.8"}, {"PulseWidth", "75"},
    };
    for (const auto& [name, value] : values)
        ASSERT_TRUE(p.SetAttribute(name, value.c_str())) << name;
    p.SetUuid("a00000000-0000-4000-8000-0000000000" + std::to_string(10 + seed));
    // CCO2Parameter derives from CNdYAGParameter, so such an object passes both casts and gets
    // both values. An else between them would leave its power scale at the default.
    if (auto* yag = dynamic_cast<CNdYAGParameter*>(&p))
        yag->SetValueKind(3);
    if (auto* co2 = dynamic_cast<CCO2Parameter*>(&p)) {
        ASSERT_TRUE(co2->SetValue30(45));
    }
    p.SetTimeStamp(kStamp);
}

// The second argument is unused and only makes the signature fit ClassRow::fill.
void FillSet(PPersistent& object, int)
{
    auto& set = dynamic_cast<CParameterSet&>(object);
    // NewParameter below is given no class name, so the set has to know its parameter class first.
    ASSERT_TRUE(set.SetParameterClass("CCO2Parameter"));
    ASSERT_TRUE(set.SetAttribute("UUID", "a00000000-0000-4000-8000-000000000099"));
    // The text holds a colon, which also separates the fields of a record, and a line break. It
    // survives only because values are read by their stored length, not up to the next separator.
    ASSERT_TRUE(set.SetAttribute("Comment", "colon: here\nand a second line"));
    ASSERT_TRUE(set.SetAttribute("LaserType", "QVX-C30"));
    set.SetManualMode(true);
    // Level 3 is left out on purpose, so the set has an empty slot between filled ones.
    for (int level : {1, 2, 4}) {
        auto p = set.NewParameter();
        FillParameter(*p, level);
        ASSERT_TRUE(set.SetParameter(std::move(p), level));
    }
    set.SetTimeStamp(kStamp);
}

struct ClassRow {
    const char* name;
    std::function<void(PPersistent&, int)> fill;
};

// The name goes to CreateObject and must also be what GetClassName answers. A class added here is
// covered by all tests that walk this table.
const ClassRow kClasses[] = {
    {"CSimpleParameter", FillParameter},
    {"CNdYAGParameter", FillParameter},
    {"CCO2Parameter", FillParameter},
    {"CParameterSet", FillSet},
};

TEST(ParameterRecords, StoreRestoreStoreIsByteIdentical)
{
    for (const ClassRow& row : kClasses) {
        SCOPED_TRACE(row.name);
        CPerDatabase db;
        std::unique_ptr<PPersistent> original = db.CreateObject(row.name);
        ASSERT_NE(original, nullptr);
        EXPECT_STREQ(original->GetClassName(), row.name);
        // The record of the untouched object is kept to prove that filling changed it; otherwise a
        // round trip of plain defaults would pass unnoticed.
        const std::string defaults = StoreOf(*original);
        row.fill(*original, 1);
        const std::string first = StoreOf(*original);
        EXPECT_NE(first, defaults);

        std::unique_ptr<PPersistent> fresh = db.CreateObject(row.name);
        CIStream is(first);
        fresh->Restore(is);
        ASSERT_FALSE(is.fail());
        // Restore must use up the whole record, since bytes left over would be read as the start
        // of whatever follows in a larger stream.
        EXPECT_TRUE(is.AtEnd());
        EXPECT_EQ(StoreOf(*fresh), first);
    }
}

TEST(ParameterRecords, AssignCopiesEverythingStoreWrites)
{
    for (const ClassRow& row : kClasses) {
        SCOPED_TRACE(row.name);
        CPerDatabase db;
        std::unique_ptr<PPersistent> source = db.CreateObject(row.name);
        row.fill(*source, 2);
        std::unique_ptr<PPersistent> target = db.CreateObject(row.name);
        target->Assign(*source);
        // Records are compared instead of using operator==, which takes two parameters as equal
        // even when their UUIDs differ.
        EXPECT_EQ(StoreOf(*target), StoreOf(*source));
    }
}

TEST(ParameterRecords, SetRecordKeepsEmptySlotsAndIndices)
{
    CPerDatabase db;
    CParameterSet set(&db);
    FillSet(set, 0);
    const std::string record = StoreOf(set);
    CParameterSet back(&db);
    CIStream is(record);
    back.Restore(is);
    ASSERT_FALSE(is.fail());
    // The count runs up to the highest level and includes the empty slot: levels 1, 2 and 4 give
    // 4. Levels start at 1 and indices at 0, so level 4 holds index 3.
    ASSERT_EQ(back.GetCount(), 4);
    EXPECT_EQ(back.GetParameter(3), nullptr);
    EXPECT_EQ(back.GetParameter(4)->GetIndex(), 3);
    EXPECT_TRUE(*back.GetParameter(2) == *set.GetParameter(2));
    EXPECT_EQ(back.GetComment(), set.GetComment());
    EXPECT_TRUE(back.GetManualMode());
    // Restoring is not an edit, so the set must not report itself as changed afterwards.
    EXPECT_FALSE(back.IsChanged());
}

// A record that fails leaves the object as it was.
void ExpectRefused(PPersistent& object, const std::string& record)
{
    // Comparing the stored text before and after reveals a restore that applied some values before
    // it failed.
    const std::string before = StoreOf(object);
    CIStream is(record);
    object.Restore(is);
    EXPECT_TRUE(is.fail());
    EXPECT_EQ(StoreOf(object), before);
}

TEST(ParameterRecords, NewerVersionTagFails)
{
    for (const ClassRow& row : kClasses) {
        SCOPED_TRACE(row.name);
        CPerDatabase db;
        std::unique_ptr<PPersistent> object = db.CreateObject(row.name);
        row.fill(*object, 3);
        std::string record = StoreOf(*object);
        // The tag must be exactly these three characters, because substr(3) below cuts it off to
        // put another in its place.
        ASSERT_EQ(record.compare(0, 3, "V1:"), 0);
        std::unique_ptr<PPersistent> target = db.CreateObject(row.name);
        for (const char* tag : {"V2:", "V1.1:", "X1:"}) {
            SCOPED_TRACE(tag);
            ExpectRefused(*target, tag + record.substr(3));
        }
        // A newer trailer fails too.
        const std::size_t trailer = record.rfind("V1.1:");
        ASSERT_NE(trailer, std::string::npos);
        ExpectRefused(*target, record.substr(0, trailer) + "V1.2:" + record.substr(trailer + 5));
    }
}

TEST(ParameterRecords, EveryTruncationOfTheBodyFails)
{
    for (const ClassRow& row : kClasses) {
        SCOPED_TRACE(row.name);
        CPerDatabase db;
        std::unique_ptr<PPersistent> object = db.CreateObject(row.name);
        row.fill(*object, 4);
        const std::string record = StoreOf(*object);
        // The body is everything before the object's own trailer, which may be left out.
        const std::size_t body = record.rfind("V1.1:");
        std::unique_ptr<PPersistent> target = db.CreateObject(row.name);
        // Every length from 0 to one short of the body is tried. The full body is left out because
        // a record without its trailer is still valid. One target serves for all lengths, as each
        // refusal is checked to leave it unchanged.
        for (std::size_t len = 0; len < body; ++len) {
            SCOPED_TRACE(len);
            ExpectRefused(*target, record.substr(0, len));
        }
    }
}

TEST(ParameterRecords, MalformedBodiesFail)
{
    CPerDatabase db;
    CCO2Parameter p(&db);
    // A record is the tag, the number of entries, then name, value length and value for each
    // entry. In "vMark:3:2500:" three characters give "250", and a '0' stands where the colon
    // should be.
    const char* records[] = {
        "V1:1:vMark:4:0000:",            // out of range
        "V1:1:vMark:3:2500:",            // length does not match
        "V1:1:Foo:1:1:",                 // unknown name
        "V1:1:PowerScale:3:200:",        // own value out of range
        "V1:99999999999:",               // count too large
        "V1:100:",                       // more entries than a parameter has
        "V1:1:UUID:40:a000000000000000000000000000000000000000:",
        "V1:1:OperatingMode:1:x:",
        "V1:-1:",
    };
    for (const char* record : records) {
        SCOPED_TRACE(record);
        ExpectRefused(p, record);
    }
    CParameterSet set(&db);
    ASSERT_TRUE(set.SetParameterClass("CCO2Parameter"));
    CCO2Parameter sample(&db);
    // This slot is valid by itself, so a refusal below comes from the data around it. In a set's
    // record the entries are followed by the number of slots, then by class name, length and bytes
    // for each slot, or by "-" for an empty one.
    const std::string slot = StoreOf(sample);
    const std::string sets[] = {
        "V1:1:ElementType:15:CParameterSetXX:0:",          // no parameter class
        "V1:1:ElementType:13:CCO2Parameter:1:CNdYAGParameter:" + std::to_string(slot.size()) + ":" + slot,  // another class
        "V1:1:ElementType:13:CCO2Parameter:1:CCO2Parameter:" + std::to_string(slot.size() + 1) + ":" + slot + "x",  // bytes left over
        "V1:1:ElementType:13:CCO2Parameter:1:CCO2Parameter:" + std::to_string(slot.size() - 1) + ":" + slot,  // cut inside
        "V1:1:ElementType:13:CCO2Parameter:1:CCO2Parameter:" + slot,  // no length
        "V1:1:ElementType:13:CCO2Parameter:1025:",         // more levels than allowed
        "V1:1:ManualMode:1:2:0:",
        "V1:1:ElementType:13:CCO2Parameter:2:-:",          // second slot missing
    };
    for (const std::string& record : sets) {
        SCOPED_TRACE(record);
        ExpectRefused(set, record);
    }
}

// A database with one object of each class and the laser's description.
void FillDatabase(CPerDatabase& db)
{
    auto laser = std::make_unique<CDbMap>(&db);
    // The leading space and the carriage return in the name must come back unchanged, so the
    // stream may not trim its texts.
    for (const auto& [key, value] : {std::pair{"NAME", " QVX-H50\r"}, std::pair{"TYPE", "Pulsed Fiber Laser"},
                                     std::pair{"DEFAULT_LASER_FREQUENCY", "40000"}}) {
        auto text = std::make_unique<CTextString>(&db);
        text->SetText(value);
        laser->Put(key, std::move(text));
    }
    // release() hands the object over to the database, so it must not be used or deleted here
    // afterwards.
    ASSERT_TRUE(db.InsertEntry(laser.release(), "Laser", nullptr));
    int seed = 0;
    for (const ClassRow& row : kClasses) {
        std::unique_ptr<PPersistent> object = db.CreateObject(row.name);
        // The seed is raised first, so the three single parameters get a vMark of 2001, 2002 and
        // 2003. The set ignores its seed.
        row.fill(*object, ++seed);
        const char* category = std::string(row.name) == "CParameterSet" ? "PSet" : "Test";
        ASSERT_TRUE(db.InsertEntry(object.release(), category, row.name));
    }
}

void ExpectRestoredContent(CPerDatabase& back)
{
    // Category and name must match those used in FillDatabase. Reading through the getters shows
    // that objects of the right classes came back, not merely the same text.
    auto* set = dynamic_cast<CParameterSet*>(back.GetEntry("PSet", "CParameterSet"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetLaserType(), 255);
    EXPECT_EQ(set->GetCount(), 4);
    auto* yag = dynamic_cast<CNdYAGParameter*>(back.GetEntry("Test", "CNdYAGParameter"));
    ASSERT_NE(yag, nullptr);
    EXPECT_EQ(yag->GetValueKind(), 3);
}

TEST(ParameterRecords, DatabaseWithParameterSetsAndLaserSurvivesItsStream)
{
    CPerDatabase db;
    FillDatabase(db);
    COStream first;
    ASSERT_TRUE(db.Store(first));
    CPerDatabase back;
    CIStream is(first.GetText());
    // A database reports success by the return value 1, whereas a single object leaves its result
    // in the stream's fail state.
    ASSERT_EQ(back.Restore(is), 1) << back.GetRestoreError();
    COStream second;
    ASSERT_TRUE(back.Store(second));
    EXPECT_EQ(second.GetText(), first.GetText());
    ExpectRestoredContent(back);
}

TEST(ParameterRecords, DatabaseWithParameterSetsAndLaserSurvivesItsFile)
{
    qx::test::TempDir dir;
    Database db;
    FillDatabase(db);
    COStream first;
    // The text is taken before the file is written, so the comparison at the end covers both
    // writing and reading.
    ASSERT_TRUE(db.Store(first));
    std::string error;
    ASSERT_TRUE(CDBFile::WriteDatabase(db, dir.file("model.gz"), true, &error)) << error;
    Database back;
    ASSERT_TRUE(CDBFile::ReadDatabase(back, dir.file("model.gz"), &error)) << error;
    COStream second;
    ASSERT_TRUE(back.Store(second));
    EXPECT_EQ(second.GetText(), first.GetText());
    ExpectRestoredContent(back);
}

}  // namespace
