/*
 * Checks how a parameter set stores its levels, answers attributes by name and takes limits and
 * defaults from the laser's database entries. Levels count from 1, while the index kept in each
 * parameter counts from 0. Values written by attribute go to the level chosen with ActualIndex, so
 * the tests select the level first and then write. Text goes in through SetAttribute and is read
 * back through the typed getters or Attr, which shows that both views agree. Entries under "Laser"
 * are put into the database before the set or parameter that reads them is made.
 */
#include "core/model/CCO2Parameter.h"
#include "core/model/CNdYAGParameter.h"
#include "core/model/CParameterSet.h"
#include "core/model/CSimpleParameter.h"
#include "core/model/CXmlValidator.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The entry is released only after the insert has succeeded, so a refused one is still freed here.
// A failed ASSERT leaves just this helper: the calling test records the failure and carries on.
void SetLaserEntry(CPerDatabase& db, const char* key, const char* text)
{
    auto entry = std::make_unique<CTextString>(&db);
    entry->SetText(text);
    ASSERT_TRUE(db.InsertEntry(entry.get(), "Laser", key));
    entry.release();
}

// Uses EXPECT because the fatal ASSERT macros need a function returning void. A failed read is
// reported under the attribute's name and the test goes on with whatever value holds.
std::string Attr(const PPersistent& object, const char* name)
{
    std::string value;
    EXPECT_TRUE(object.GetAttribute(name, value)) << name;
    return value;
}

// A set of CO2 parameters, as the automation server makes one.
class CO2Set : public ::testing::Test {
protected:
    CO2Set() { EXPECT_TRUE(set.SetParameterClass("CCO2Parameter")); }
    // Declared before the set, which keeps a pointer to it: members are built in this order and
    // destroyed in reverse, so the database outlives the set.
    CPerDatabase db;
    CParameterSet set{&db};
};

// Four getters and the MaxIndex attribute must give the same number. The table probes both sides
// of the step: model 29 still gives 10, model 30 already gives 255. A missing entry counts as 10,
// but a name that is not in the table counts as 255.
TEST(CParameterSetLevels, OneRuleForTheFourLimits)
{
    struct Row {
        const char* name;  // null: no "Laser"/"NAME" entry
        int expected;
    };
    const Row rows[] = {
        {nullptr, 10},
        {CXmlValidator::kModels[0], 10},   // first board
        {CXmlValidator::kModels[4], 10},
        {CXmlValidator::kModels[5], 10},   // second board
        {CXmlValidator::kModels[29], 10},
        {CXmlValidator::kModels[30], 255},  // third board
        {CXmlValidator::kModels[34], 255},
        {"not in the table", 255},
        {"", 255},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name ? row.name : "(no entry)");
        // A new database for each row, so no model name is left over from the row before.
        CPerDatabase db;
        if (row.name)
            SetLaserEntry(db, "NAME", row.name);
        CParameterSet set(&db);
        EXPECT_EQ(set.GetLaserType(), row.expected);
        EXPECT_EQ(set.GetHighestIndex(), row.expected);
        EXPECT_EQ(set.GetMaxIndexLevels(), row.expected);
        EXPECT_EQ(set.GetLevelLimit(), row.expected);
        EXPECT_EQ(Attr(set, "MaxIndex"), std::to_string(row.expected));
    }
    // Having no database at all gives the same limits as having no entry.
    CParameterSet without;
    EXPECT_EQ(without.GetLaserType(), 10);
    EXPECT_EQ(without.GetLevelLimit(), 10);
}

TEST(CParameterSetLevels, ComponentFileBlanksAroundTheModelNameDoNotCount)
{
    CPerDatabase db;
    const std::string name = std::string(" ") + CXmlValidator::kModels[31] + "\r";
    SetLaserEntry(db, "NAME", name.c_str());
    EXPECT_EQ(CParameterSet(&db).GetLaserType(), 255);
}

TEST_F(CO2Set, GetParameterOutsideTheSlotsGivesNone)
{
    ASSERT_TRUE(set.SetAttribute("MaxUsedIndex", "2"));
    ASSERT_EQ(set.GetCount(), 2);
    // Covers both sides of the two filled slots: 0 and -1 below, 3 just above, then 1025 and 1 <<
    // 30 far beyond. An index outside must give null and not read past the slots.
    for (int index : {0, -1, 3, 1025, 1 << 30}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(set.GetParameter(index), nullptr);
    }
    EXPECT_NE(set.GetParameter(1), nullptr);
    EXPECT_NE(set.GetParameter(2), nullptr);
}

TEST_F(CO2Set, SetParameterFillsGapsAndSetsTheIndex)
{
    auto owned = std::make_unique<CCO2Parameter>(&db);
    // The plain pointer is taken before the move, to show later that the set holds this very
    // object and not a copy.
    CCO2Parameter* p = owned.get();
    ASSERT_TRUE(set.SetParameter(std::move(owned), 3));
    // Placing a parameter at level 3 of an empty set makes the count 3, with levels 1 and 2
    // present but null. Callers that walk the levels must therefore check for null. The
    // parameter's own index becomes 3 - 1 = 2.
    EXPECT_EQ(set.GetCount(), 3);
    EXPECT_EQ(set.GetParameter(1), nullptr);
    EXPECT_EQ(set.GetParameter(2), nullptr);
    EXPECT_EQ(set.GetParameter(3), p);
    EXPECT_EQ(p->GetIndex(), 2);

    // Another class is refused; so are a null parameter and levels outside 1..1024.
    EXPECT_FALSE(set.SetParameter(std::make_unique<CNdYAGParameter>(&db), 1));
    EXPECT_FALSE(set.SetParameter(std::make_unique<CSimpleParameter>(&db), 1));
    EXPECT_FALSE(set.SetParameter(nullptr, 1));
    EXPECT_FALSE(set.SetParameter(std::make_unique<CCO2Parameter>(&db), 0));
    EXPECT_FALSE(set.SetParameter(std::make_unique<CCO2Parameter>(&db), 1025));
    // The refusals left no trace: the count has not moved and level 1 is still an empty slot.
    EXPECT_EQ(set.GetCount(), 3);
    EXPECT_EQ(set.GetParameter(1), nullptr);
    // 1024 is the highest level. One parameter there raises the count to 1024, with the levels
    // between left empty.
    EXPECT_TRUE(set.SetParameter(std::make_unique<CCO2Parameter>(&db), 1024));
    EXPECT_EQ(set.GetCount(), 1024);
}

TEST_F(CO2Set, ParameterClassChangesOnlyWhileNoOtherParameterIsHeld)
{
    EXPECT_EQ(Attr(set, "ElementType"), "CCO2Parameter");
    // The set is still empty here, so these two are refused for the names themselves: one is a
    // class but not a parameter, the other does not exist.
    EXPECT_FALSE(set.SetParameterClass("CParameterSet"));
    EXPECT_FALSE(set.SetParameterClass("NoSuchClass"));
    ASSERT_TRUE(set.SetParameter(std::make_unique<CCO2Parameter>(&db), 1));
    // CNdYAGParameter is a valid choice in itself, and is refused because a CO2 parameter is
    // already held. Otherwise the set would hold a parameter of a class other than its own.
    EXPECT_FALSE(set.SetParameterClass("CNdYAGParameter"));
    EXPECT_EQ(set.GetParameterClass(), "CCO2Parameter");
    EXPECT_EQ(CParameterSet().GetParameterClass(), "CNdYAGParameter");
}

TEST_F(CO2Set, MaxUsedIndexGrowsAndShrinks)
{
    // Unlike SetParameter, which leaves gaps, raising MaxUsedIndex creates a parameter of the
    // set's class in each new level, with its index already set.
    ASSERT_TRUE(set.SetAttribute("MaxUsedIndex", "5"));
    EXPECT_EQ(set.GetCount(), 5);
    EXPECT_EQ(Attr(set, "MaxUsedIndex"), "5");
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        ASSERT_NE(set.GetParameter(level), nullptr);
        EXPECT_STREQ(set.GetParameter(level)->GetClassName(), "CCO2Parameter");
        EXPECT_EQ(set.GetParameter(level)->GetIndex(), level - 1);
    }
    PParameter* second = set.GetParameter(2);
    ASSERT_TRUE(set.SetAttribute("MaxUsedIndex", "3"));
    EXPECT_EQ(set.GetCount(), 3);
    EXPECT_EQ(Attr(set, "MaxUsedIndex"), "3");
    EXPECT_EQ(set.GetParameter(2), second);  // shrinking keeps the lower levels
    // Text that is not a plain whole number is refused, and so are values out of range. 1024 is
    // too large here, although SetParameter accepts that level.
    for (const char* bad : {"-1", "1024", "x", "", "3.0"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(set.SetAttribute("MaxUsedIndex", bad));
    }
    EXPECT_EQ(set.GetCount(), 3);
    ASSERT_TRUE(set.SetAttribute("MaxUsedIndex", "0"));
    EXPECT_EQ(set.GetCount(), 0);
}

TEST_F(CO2Set, AddIndexCopyAppendsAnEqualLevel)
{
    ASSERT_TRUE(set.SetAttribute("MaxUsedIndex", "3"));
    // Level 2 gets its own mark speed and UUID, so that the copy can be told from a copy of level
    // 1.
    ASSERT_TRUE(set.SetAttribute("ActualIndex", "2"));
    ASSERT_TRUE(set.SetAttribute("vMark", "2500"));
    ASSERT_TRUE(set.SetAttribute("PARAMETER_UUID", "a00000000-0000-4000-8000-000000000002"));
    ASSERT_TRUE(set.SetAttribute("AddIndexCopy", "2"));
    ASSERT_EQ(set.GetCount(), 4);
    // Equality of parameters leaves out index and UUID: level 4 equals level 2 although both of
    // these differ between them.
    EXPECT_TRUE(*set.GetParameter(4) == *set.GetParameter(2));
    EXPECT_FALSE(*set.GetParameter(4) == *set.GetParameter(1));
    EXPECT_EQ(set.GetParameter(4)->GetIndex(), 3);
    EXPECT_NE(set.GetParameter(4)->GetUuid(), set.GetParameter(2)->GetUuid());
    // Level 9 lies past the end and level 0 before the start. Neither adds a level.
    EXPECT_FALSE(set.SetAttribute("AddIndexCopy", "9"));
    EXPECT_FALSE(set.SetAttribute("AddIndexCopy", "0"));
    EXPECT_EQ(set.GetCount(), 4);
}

TEST_F(CO2Set, ActualIndexSelectsTheLevelThatValuesGoTo)
{
    // Selecting a level beyond the count is allowed and creates nothing yet, the set being still
    // empty at this point.
    ASSERT_TRUE(set.SetAttribute("ActualIndex", "2"));
    EXPECT_EQ(Attr(set, "ActualIndex"), "2");
    // The level's parameter is made when the first value arrives.
    ASSERT_TRUE(set.SetAttribute("vMark", "2500"));
    ASSERT_NE(set.GetParameter(2), nullptr);
    EXPECT_EQ(set.GetParameter(2)->GetMarkSpeed(), 2500);
    // Writing to level 2 made only that parameter, and level 1 remains a gap.
    EXPECT_EQ(set.GetParameter(1), nullptr);
    EXPECT_EQ(Attr(set, "vMark"), "2500");
    // A refused value or an unknown name makes no parameter.
    ASSERT_TRUE(set.SetAttribute("ActualIndex", "3"));
    // Level 3 is selected but has no parameter. Both calls fail, so the count stays at 2 and the
    // read below finds nothing to answer with.
    EXPECT_FALSE(set.SetAttribute("vMark", "0"));
    EXPECT_FALSE(set.SetAttribute("Foo", "1"));
    EXPECT_EQ(set.GetCount(), 2);
    std::string value;
    EXPECT_FALSE(set.GetAttribute("vMark", value));
    for (const char* bad : {"0", "1025", "-2", "two"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(set.SetAttribute("ActualIndex", bad));
    }
    // A refused ActualIndex leaves the earlier selection of 3 in place.
    EXPECT_EQ(set.GetActualIndex(), 3);
    ASSERT_TRUE(set.SetAttribute("ActualIndex", "1024"));
}

TEST_F(CO2Set, NewUuidRenewsTheSetAndEveryParameter)
{
    ASSERT_TRUE(set.SetAttribute("UUID", "a00000000-0000-4000-8000-00000000000a"));
    ASSERT_TRUE(set.SetAttribute("MaxUsedIndex", "3"));
    std::set<std::string> before{set.GetUuid()};
    for (int level = 1; level <= 3; ++level) {
        // All three levels get the same UUID on purpose. Three different ones afterwards prove
        // that each parameter was renewed by itself and not handed a shared value.
        set.GetParameter(level)->SetUuid("a00000000-0000-4000-8000-00000000000b");
        before.insert(set.GetParameter(level)->GetUuid());
    }
    const char* given = "a11111111-2222-4333-8444-555555555555";
    ASSERT_TRUE(set.SetAttribute("NEW_UUID", given));
    // The given text goes to the set alone. The parameters get new UUIDs of their own, which the
    // loops below compare with each other and with the old ones.
    EXPECT_EQ(set.GetUuid(), given);
    std::set<std::string> after;
    for (int level = 1; level <= 3; ++level) {
        ASSERT_TRUE(set.GetParameter(level)->HasUuid());
        after.insert(set.GetParameter(level)->GetUuid());
    }
    EXPECT_EQ(after.size(), 3u);
    for (const std::string& uuid : after)
        EXPECT_EQ(before.count(uuid), 0u);
    // Without a text the set gets a fresh one too.
    ASSERT_TRUE(set.SetAttribute("NEW_UUID", ""));
    EXPECT_TRUE(set.HasUuid());
    EXPECT_NE(set.GetUuid(), given);
}

TEST_F(CO2Set, HeaderAttributes)
{
    ASSERT_TRUE(set.SetAttribute("Comment", "line one\nline: two"));
    EXPECT_EQ(Attr(set, "Comment"), "line one\nline: two");
    ASSERT_TRUE(set.SetAttribute("LaserType", "QVX-H50"));
    EXPECT_EQ(Attr(set, "LaserType"), "QVX-H50");
    // One character over the limit is refused as a whole, not cut to fit.
    EXPECT_FALSE(set.SetAttribute("Comment", std::string(CParameterSet::kMaxText + 1, 'x').c_str()));
    ASSERT_TRUE(set.SetAttribute("UUID", "a00000000-0000-4000-8000-00000000000c"));
    EXPECT_EQ(Attr(set, "UUID"), "a00000000-0000-4000-8000-00000000000c");
    // PARAMETER_UUID reaches the current level's parameter, made when missing.
    ASSERT_TRUE(set.SetAttribute("PARAMETER_UUID", "a00000000-0000-4000-8000-00000000000d"));
    ASSERT_NE(set.GetParameter(1), nullptr);
    EXPECT_EQ(set.GetParameter(1)->GetUuid(), "a00000000-0000-4000-8000-00000000000d");
    EXPECT_EQ(Attr(set, "PARAMETER_UUID"), "a00000000-0000-4000-8000-00000000000d");
    // Read-only names are refused and never reach a parameter.
    for (const char* name : {"ElementType", "MaxIndex", "MinLaserFrequency", "DefaultQueueswitch"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(set.SetAttribute(name, "1"));
    }
    std::string value;
    // These two names act as commands: they can be set but not read back.
    EXPECT_FALSE(set.GetAttribute("NEW_UUID", value));
    EXPECT_FALSE(set.GetAttribute("AddIndexCopy", value));
}

TEST_F(CO2Set, ManualModeMarksTheSetChangedOnlyWhenItDiffers)
{
    EXPECT_FALSE(set.GetManualMode());
    // Manual mode starts off, so this sets the value it already has and must not mark the set as
    // changed.
    set.SetManualMode(false);
    EXPECT_FALSE(set.IsChanged());
    set.SetManualMode(true);
    EXPECT_TRUE(set.GetManualMode());
    EXPECT_TRUE(set.IsChanged());
    // Without this the mark left by the first switch would still be there, and the repeated call
    // could not be judged.
    set.ClearChanged();
    set.SetManualMode(true);
    EXPECT_FALSE(set.IsChanged());
    // As an attribute only the exact text "0" switches it off.
    const std::pair<const char*, bool> rows[] = {{"0", false}, {"00", true}, {"0", false}, {"1", true}};
    // The order of the rows matters: the second "0" switches the mode off again, so that "1" has
    // something to switch on.
    for (const auto& [text, on] : rows) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(set.SetAttribute("ManualMode", text));
        EXPECT_EQ(set.GetManualMode(), on);
        EXPECT_EQ(Attr(set, "ManualMode"), on ? "1" : "0");
    }
    EXPECT_EQ(set.GetCount(), 0);  // never went to a parameter
}

TEST_F(CO2Set, CloneKeepsHeaderModeAndEqualParameters)
{
    ASSERT_TRUE(set.SetAttribute("UUID", "a00000000-0000-4000-8000-00000000000e"));
    ASSERT_TRUE(set.SetAttribute("Comment", "cut"));
    ASSERT_TRUE(set.SetAttribute("LaserType", "QVX-C30"));
    set.SetManualMode(true);
    ASSERT_TRUE(set.SetAttribute("MaxUsedIndex", "2"));
    // MaxUsedIndex has filled levels 1 and 2. Adding level 4 leaves level 3 empty, which gives the
    // clone a gap to reproduce.
    ASSERT_TRUE(set.SetParameter(std::make_unique<CCO2Parameter>(&db), 4));
    ASSERT_TRUE(set.SetAttribute("ActualIndex", "2"));
    // Goes to level 2, the selected one. The last check of this test looks for this 7000 after the
    // copy has been written to.
    ASSERT_TRUE(set.SetAttribute("vJump", "7000"));

    std::unique_ptr<CParameterSet> copy = set.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetDatabase(), &db);
    EXPECT_EQ(copy->GetUuid(), set.GetUuid());
    EXPECT_EQ(copy->GetComment(), "cut");
    EXPECT_EQ(copy->GetLaserTypeText(), "QVX-C30");
    EXPECT_TRUE(copy->GetManualMode());
    EXPECT_EQ(copy->GetParameterClass(), "CCO2Parameter");
    ASSERT_EQ(copy->GetCount(), 4);
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        const PParameter* a = set.GetParameter(level);
        const PParameter* b = copy->GetParameter(level);
        // Gaps must lie at the same levels in both sets. Only where both hold a parameter are the
        // two compared: different objects, equal values.
        ASSERT_EQ(a == nullptr, b == nullptr);
        if (a) {
            EXPECT_NE(a, b);
            EXPECT_TRUE(*a == *b);
            EXPECT_EQ(b->GetIndex(), level - 1);
        }
    }
    // The copy is independent of its source.
    ASSERT_TRUE(copy->SetAttribute("vJump", "8000"));
    EXPECT_EQ(set.GetParameter(2)->GetJumpSpeed(), 7000);
}

TEST(CParameterSetLaser, PerLaserValuesAndNdYAGDefaults)
{
    // With no entries in the database each attribute falls back to a built-in value. Both pulse
    // width limits are then 0, which means no limit: this set accepts a width of 3 at the end of
    // the test.
    CPerDatabase bareDb;
    CParameterSet bare(&bareDb);
    const std::pair<const char*, const char*> fallbacks[] = {
        {"DefaultQueueswitch", "10"}, {"MinLaserFrequency", "10"}, {"MaxLaserFrequency", "65000"},
        {"DefaultLaserFrequency", "1000"}, {"MinLaserPulseWidth", "0"}, {"MaxLaserPulseWidth", "0"},
    };
    for (const auto& [name, value] : fallbacks) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Attr(bare, name), value);
    }

    CPerDatabase db;
    // The blank in front and the carriage return behind do not count, so the attribute reads back
    // as 12.5.
    SetLaserEntry(db, "DEFAULT_QUEUESWITCH", " 12.5\r");
    SetLaserEntry(db, "MINIMUM_LASER_FREQUENCY", "20");
    SetLaserEntry(db, "MAXIMUM_LASER_FREQUENCY", "80000");
    SetLaserEntry(db, "DEFAULT_LASER_FREQUENCY", " 30000");
    SetLaserEntry(db, "MINIMUM_LASER_PULSE_WIDTH", "4");
    SetLaserEntry(db, "MAXIMUM_LASER_PULSE_WIDTH", "200");
    // Not read through the set in this test. It shows up as the starting PulseWidth of the
    // CNdYAGParameter made below.
    SetLaserEntry(db, "DEFAULT_PULSE_WIDTH", "120");
    CParameterSet set(&db);
    const std::pair<const char*, const char*> given[] = {
        {"DefaultQueueswitch", "12.5"}, {"MinLaserFrequency", "20"}, {"MaxLaserFrequency", "80000"},
        {"DefaultLaserFrequency", "30000"}, {"MinLaserPulseWidth", "4"}, {"MaxLaserPulseWidth", "200"},
    };
    for (const auto& [name, value] : given) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Attr(set, name), value);
    }

    // Made after the entries, as the laser's defaults are its starting values. No value is set on
    // it before the checks.
    CNdYAGParameter yag(&db);
    EXPECT_FLOAT_EQ(yag.GetFrequency(), 30000.0f);
    EXPECT_EQ(Attr(yag, "Queueswitch"), "12.5");
    EXPECT_EQ(Attr(yag, "PulseWidth"), "120");
    CSimpleParameter simple(&db);  // the laser's defaults are the pulsed lasers' only
    EXPECT_FLOAT_EQ(simple.GetFrequency(), 10000.0f);

    // The set takes a pulse width only within the laser's limits.
    EXPECT_FALSE(set.SetAttribute("PulseWidth", "3"));
    EXPECT_FALSE(set.SetAttribute("PulseWidth", "201"));
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_TRUE(set.SetAttribute("PulseWidth", "200"));
    EXPECT_EQ(Attr(set, "PulseWidth"), "200");
    // Without limits any value of the parameter's range.
    EXPECT_TRUE(bare.SetAttribute("PulseWidth", "3"));
}

// One entry is not a number and the other is negative, and both are treated as if they were
// absent. The fallback frequencies differ by reader: a new CNdYAGParameter starts at 10000, while
// the set's DefaultLaserFrequency attribute answers 1000.
TEST(CParameterSetLaser, UnusableLaserEntriesFallBack)
{
    CPerDatabase db;
    SetLaserEntry(db, "DEFAULT_LASER_FREQUENCY", "fast");
    SetLaserEntry(db, "DEFAULT_PULSE_WIDTH", "-5");
    CNdYAGParameter yag(&db);
    EXPECT_FLOAT_EQ(yag.GetFrequency(), 10000.0f);
    EXPECT_EQ(yag.GetValues().pulseWidth, 50);
    EXPECT_EQ(Attr(CParameterSet(&db), "DefaultLaserFrequency"), "1000");
}

TEST(CParameterSetHook, HighestUsedLevelComesFromTheOrders)
{
    CParameterSet set;
    EXPECT_EQ(set.GetHighestUsedLevel(), 0);
    // Setting a hook returns the one before it, here none. The set is empty, so the hook's answer
    // is 0 + 7 = 7, which cannot be mistaken for the 0 given without a hook.
    auto old = CParameterSet::SetHighestUsedLevelHook([](const CParameterSet& s) { return s.GetCount() + 7; });
    EXPECT_FALSE(old);
    EXPECT_EQ(set.GetHighestUsedLevel(), 7);
    // The hook belongs to the class and not to one set, so it has to be removed here or it would
    // go on answering for sets in later tests.
    CParameterSet::SetHighestUsedLevelHook(nullptr);
    EXPECT_EQ(set.GetHighestUsedLevel(), 0);
}

}  // namespace
