/*
 * Runs the product classes through their text records: set values, store, restore, assign, and
 * damage the record. Cases() lists class names with settings, Make() turns one into an object
 * through the database's factory, Stored() gives its record, and RestoreFails() tells whether a
 * record is refused. Most loops go over that one list, so a class added there is covered by the
 * round trip, copy, version, truncation and failed-restore checks at once. The last test puts the
 * objects into one database and sends it through a file.
 */
#include "core/model/CHead.h"
#include "core/model/CKeyValueFile.h"
#include "core/model/CLens.h"
#include "core/model/CProductConf.h"
#include "core/model/ParameterClasses.h"
#include "core/model/ProductClasses.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/Database.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct ClassCase {
    const char* className;
    std::vector<std::pair<const char*, const char*>> values;  // non-default settings
};

// The order matters to the database test, which pairs entry i with places[i]; a new class needs a
// place there too.
const std::vector<ClassCase>& Cases()
{
    static const std::vector<ClassCase> cases = {
        {"CProductConf",
         {{"UUID", "a01234567-89ab-cdef-0123-456789abcdef"}, {"HeadName", "Head 1"}, {"ZOffset", "-250"},
          {"StartDelay", "1500"}, {"StopDist", "16000000"}, {"Mode", "1"}, {"Angle", "-12.5"}, {"Speed", "2540000"},
          {"MarksU", "2048"}, {"Rotation", "2"}, {"Slip", "0.95"}, {"AMode", "5"}, {"BInputChn", "2"},
          {"SSlope", "0"}}},
        {"CConveyor", {{"Mode", "4"}, {"Angle", "45"}, {"Speed", "123456"}, {"DistU", "314159"}, {"VMax", "2.5"}}},
        {"CTrigger", {{"UUID", "a11111111-2222-3333-4444-555555555555"}, {"AMode", "3"}, {"SInputChn", "2"}}},
        {"CHead",
         {{"HeadName", "Scan: 10"}, {"LensName", "F-Theta 163"}, {"UserMarkingRect", "x1=-10,x2=10,y1=-5,y2=5.5"},
          {"UseEllipticMarkingField", "false"}, {"Rotation", "12.345"}, {"Translation", "x=1.5,y=-2"},
          {"Scale", "x=0.5,y=1.25"}, {"PilotTranslation", "x=0.1,y=0.2"}, {"PilotScale", "x=1.1,y=-1.1"},
          {"FocalDifference", "-3.3"}, {"TubeLength", "42.42"}, {"MarkingField", "e=1,f=2,x=3,y=4.00001"}}},
        {"CParallelHead", {{"HeadName", "S"}, {"HeadCount", "4"}, {"HeadDistance", "x=100,y=0.5"}, {"Rotation", "180"}}},
        {"CLens",
         {{"NAME", "L 163"}, {"FOCAL_LENGTH", "163"}, {"MOUNTING_DISTANCE", "190.5"}, {"COMMENT", "a:b\tc"},
          {"UUID", "a22222222-3333-4444-5555-666666666666"}}},
        {"CScanner", {{"NAME", "S10"}, {"ALLOWED_OBJECTIVES", "99;123;"}, {"SCAN_ANGLE_X", "10"}}},
        {"CFocusShifter",
         {{"FocusShifterAttached", "true"}, {"FocusShifterType", "2"}, {"FocusShifterName", "Z"},
          {"MaxTravelLength", "12.75"}, {"FocusDistanceAtPos3", "-0.001"}}},
        {"CInternalTime", {{"Year", "2024"}, {"Month", "6"}, {"Day", "12"}, {"Hour", "10"}, {"Minute", "5"}, {"Second", "7"}}},
    };
    return cases;
}

// Returns null after a recorded failure when the database cannot make the class. A refused setting
// is recorded too but does not stop the others.
std::unique_ptr<PPersistent> Make(CPerDatabase& db, const ClassCase& c)
{
    std::unique_ptr<PPersistent> object = db.CreateObject(c.className);
    EXPECT_NE(object, nullptr) << c.className;
    if (!object)
        return nullptr;
    EXPECT_STREQ(object->GetClassName(), c.className);
    for (const auto& [name, value] : c.values)
        EXPECT_TRUE(object->SetAttribute(name, value)) << c.className << " " << name << "=" << value;
    // struct tm counts years from 1900 and months from 0, so 124 means 2024 and 5 means June. The
    // trailers of the hand-written records below hold the same six numbers, 124:5:12:10:5:7.
    struct tm stamp {};
    stamp.tm_year = 124;
    stamp.tm_mon = 5;
    stamp.tm_mday = 12;
    stamp.tm_hour = 10;
    stamp.tm_min = 5;
    stamp.tm_sec = 7;
    object->SetTimeStamp(stamp);
    return object;
}

std::string Stored(PPersistent& object)
{
    COStream os;
    object.Store(os);
    EXPECT_FALSE(os.fail());
    return os.GetString();
}

// Tries a record on a new object, so nothing from an earlier restore can hide a failure. A refusal
// may show up in three ways, and each counts: a PPersistent exception, the stream's fail state or
// a failure count above zero.
bool RestoreFails(CPerDatabase& db, const char* className, const std::string& record)
{
    std::unique_ptr<PPersistent> fresh = db.CreateObject(className);
    CIStream is(record);
    is.ResetFailures();
    try {
        fresh->Restore(is);
    } catch (const PPersistent::Exception&) {
        return true;
    }
    return is.fail() || is.GetFailures() > 0;
}

class ProductRecords : public testing::Test {
protected:
    void SetUp() override
    {
        // CreateObject() needs the classes registered. SetUp runs before each test, so both calls
        // must bear being repeated in one process.
        qx::RegisterProductClasses();
        qx::RegisterParameterClasses();
    }
    Database db;
};

}  // namespace

TEST_F(ProductRecords, StoreRestoreStoreIsByteIdentical)
{
    for (const ClassCase& c : Cases()) {
        SCOPED_TRACE(c.className);
        auto object = Make(db, c);
        ASSERT_NE(object, nullptr);
        std::string first = Stored(*object);
        auto fresh = db.CreateObject(c.className);
        EXPECT_NE(Stored(*fresh), first);  // the settings are not the defaults
        CIStream is(first);
        fresh->Restore(is);
        EXPECT_FALSE(is.fail());
        // Restore must have read the trailer as well; a rest left in the stream would shift
        // whatever is read after it.
        EXPECT_TRUE(is.AtEnd());
        EXPECT_EQ(Stored(*fresh), first);
        // Equal records alone would not notice an attribute that Store leaves out, so each setting
        // is compared by name too.
        for (const auto& [name, value] : c.values) {
            std::string a, b;
            EXPECT_TRUE(object->GetAttribute(name, a)) << name;
            EXPECT_TRUE(fresh->GetAttribute(name, b)) << name;
            EXPECT_EQ(a, b) << name;
        }
    }
}

TEST_F(ProductRecords, AssignCopiesEverythingStoreWrites)
{
    for (const ClassCase& c : Cases()) {
        SCOPED_TRACE(c.className);
        auto object = Make(db, c);
        ASSERT_NE(object, nullptr);
        auto copy = db.CreateObject(c.className);
        copy->Assign(*object);
        EXPECT_EQ(Stored(*copy), Stored(*object));
        EXPECT_EQ(copy->GetUuid(), object->GetUuid());
    }
}

TEST_F(ProductRecords, NewerVersionTagsFail)
{
    for (const ClassCase& c : Cases()) {
        SCOPED_TRACE(c.className);
        auto object = Make(db, c);
        std::string record = Stored(*object);
        ASSERT_EQ(record.substr(0, 3), "V1:");
        EXPECT_FALSE(RestoreFails(db, c.className, record));
        EXPECT_TRUE(RestoreFails(db, c.className, "V2:" + record.substr(3)));
        // V10 shows that the version is read as a whole number: a check of the first digit alone
        // would take it for V1.
        EXPECT_TRUE(RestoreFails(db, c.className, "V10:" + record.substr(3)));
        std::string newerTrailer = record;
        // Searched from the end because the trailer comes last and a value could hold the same
        // text. The five characters replaced are V1.1: itself.
        std::size_t trailer = newerTrailer.rfind("V1.1:");
        ASSERT_NE(trailer, std::string::npos);
        newerTrailer.replace(trailer, 5, "V1.2:");
        EXPECT_TRUE(RestoreFails(db, c.className, newerTrailer));
    }
}

TEST_F(ProductRecords, EveryTruncationOfTheBodyFails)
{
    for (const ClassCase& c : Cases()) {
        SCOPED_TRACE(c.className);
        auto object = Make(db, c);
        std::string record = Stored(*object);
        std::size_t body = record.rfind("V1.1:");
        // Cuts the record at each length from 0, the empty record, to one character short of the
        // trailer. A record cut exactly before the trailer is not tried.
        for (std::size_t len = 0; len < body; ++len) {
            SCOPED_TRACE(len);
            EXPECT_TRUE(RestoreFails(db, c.className, record.substr(0, len)));
        }
    }
}

TEST_F(ProductRecords, MalformedBodiesFailAndRefusedValuesFail)
{
    // A well-formed record reads as version, number of pairs, then name, value length and value,
    // each ended by a colon. In the third row the 5 characters are 12.5; and the next one is V,
    // where the colon should stand.
    struct Row {
        const char* className;
        const char* record;
    } rows[] = {
        {"CProductConf", "V1:1:Mode:1:x:V1.1:124:5:12:10:5:7:"},        // not a number
        {"CProductConf", "V1:1:Nope:1:1:V1.1:124:5:12:10:5:7:"},        // not an attribute
        {"CHead", "V1:1:Rotation:5:12.5;V1.1:124:5:12:10:5:7:"},        // separator missing
        {"CHead", "V1:1:HeadName:99999999:x:"},                         // length past the end
        {"CLens", "V1:1:A:B:1:x:"},                                     // key with ':'
        {"CTrigger", "V1:x:"},
        {"CInternalTime", "V:0:"},
        {"CFocusShifter", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.className) + " " + row.record);
        EXPECT_TRUE(RestoreFails(db, row.className, row.record));
    }
    // The length is given because a string built from the literal alone would end at the NUL. The
    // 37 characters cover the whole record, and the value length 3 is right for a, NUL, b, so the
    // NUL itself causes the refusal.
    std::string withNul("V1:1:NAME:3:a\0b:V1.1:124:5:12:10:5:7:", 37);
    EXPECT_TRUE(RestoreFails(db, "CLens", withNul));
}

TEST_F(ProductRecords, FailedRestoreChangesNothing)
{
    for (const ClassCase& c : Cases()) {
        SCOPED_TRACE(c.className);
        auto object = Make(db, c);
        std::string before = Stored(*object);
        // A record that sets the first value, then breaks: in its body, in a later
        // value, in its trailer.
        const auto& [name, value] = c.values.front();
        // The new value starts differently from the set one, so a partly applied record would show
        // in the comparison. For CConveyor, whose Mode is 4, the pair is Mode:1:1: and for a value
        // starting with 1 the new value is 2.
        std::string pair = std::string(name) + ":1:" + (value[0] == '1' ? "2" : "1") + ":";
        for (const std::string& bad :
             {"V1:2:" + pair + "Mode:1", "V1:2:" + pair + "UUID:3:a:b:V1.1:1:2:", "V1:1:" + pair + "V1.1:1:2:3:"}) {
            SCOPED_TRACE(bad);
            CIStream is(bad);
            object->Restore(is);
            EXPECT_TRUE(is.fail());
            EXPECT_EQ(Stored(*object), before);
        }
    }
}

TEST_F(ProductRecords, DatabaseWithOneOfEachAndALaserMapSurvivesTheFile)
{
    // Places by index for Cases(): H1 takes the CHead and H2 the CParallelHead. The size check
    // below guards the count, not the order.
    const char* places[][2] = {{"Product", "P1"},      {"Config", "Conveyor"}, {"Config", "Trigger"},
                               {"Heads", "H1"},        {"Heads", "H2"},        {"Lenses", "L 163"},
                               {"Scanner", "S10"},     {"Config", "FocusShifter"}, {"Config", "Time"}};
    ASSERT_EQ(std::size(places), Cases().size());
    for (std::size_t i = 0; i < Cases().size(); ++i) {
        auto object = Make(db, Cases()[i]);
        ASSERT_TRUE(db.InsertEntry(object.get(), places[i][0], places[i][1]));
        // The database owns the object once InsertEntry has succeeded. Releasing only after the
        // ASSERT lets the unique_ptr free it when the insertion fails.
        object.release();
    }
    // The parameter classes too, so the database holds one of each model class.
    const char* parameterClasses[][5] = {{"CParameterSet", "PSet", "Set1", "Comment", "c"},
                                         {"CNdYAGParameter", "Parameter", "YAG", "vMark", "2500"},
                                         {"CCO2Parameter", "Parameter", "CO2", "vMark", "2600"},
                                         {"CSimpleParameter", "Parameter", "Simple", "vMark", "2700"}};
    for (const auto& entry : parameterClasses) {
        std::unique_ptr<PPersistent> object = db.CreateObject(entry[0]);
        ASSERT_NE(object, nullptr) << entry[0];
        ASSERT_TRUE(object->SetAttribute(entry[3], entry[4])) << entry[0];
        ASSERT_TRUE(db.InsertEntry(object.get(), entry[1], entry[2]));
        object.release();
    }
    std::string las = "#LAS1\nNAME:Pulse 20\nTYPE:Pulsed Fiber Laser\nMAXIMUM_LASER_PULSE_WIDTH:200\n"
                      "ALLOWED_MARKING_HEADS:88;89\n";
    auto laser = std::make_unique<CDbMap>(&db);
    ASSERT_TRUE(CKeyValueFile(las.data(), las.size()).FillMap(*laser));
    ASSERT_EQ(laser->Count(), 4);
    // With a null name the map itself is hung in under Laser, so its keys are reached like
    // entries, as the last check does with ALLOWED_MARKING_HEADS.
    ASSERT_TRUE(db.InsertEntry(laser.get(), "Laser", nullptr));
    laser.release();

    COStream first;
    ASSERT_TRUE(db.Store(first));

    qx::test::TempDir dir;
    std::string path = dir.file("model.gz");
    std::string error;
    ASSERT_TRUE(CDBFile::WriteDatabase(db, path, true, &error)) << error;
    Database read;
    ASSERT_TRUE(CDBFile::ReadDatabase(read, path, &error)) << error;
    // The read database is stored again and compared as text, which covers the entries that no
    // check below names.
    COStream second;
    ASSERT_TRUE(read.Store(second));
    EXPECT_EQ(second.GetString(), first.GetString());

    auto* conf = dynamic_cast<CProductConf*>(read.GetEntry("Product", "P1"));
    ASSERT_NE(conf, nullptr);
    EXPECT_EQ(conf->GetConveyor().GetMarksU(), 2048);
    EXPECT_EQ(conf->GetHead(), read.GetEntry("Heads", "H1"));  // "Head 1" is missing: the first head
    EXPECT_NE(dynamic_cast<CParallelHead*>(read.GetEntry("Heads", "H2")), nullptr);
    EXPECT_NE(read.GetEntry("Laser", "ALLOWED_MARKING_HEADS"), nullptr);
}
