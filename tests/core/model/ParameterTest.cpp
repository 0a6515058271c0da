/*
 * Checks the behaviour of single parameters: their starting values, named access as text, range
 * checks, cloning and equality, then the setters of the derived classes and the references to a
 * parameter by level or object. Tests that concern every class run over a list of factories.
 * CheckValue and SetAttribute are tied together, since one must accept exactly what the other
 * finds valid. Equality covers the settings and the class but not the UUID, which lets a clone
 * serve as a snapshot.
 */
#include "core/model/CCO2Parameter.h"
#include "core/model/CNdYAGParameter.h"
#include "core/model/CParameterSet.h"
#include "core/model/CSimpleParameter.h"
#include "core/model/ParamRef.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using MakeFn = std::function<std::unique_ptr<PParameter>()>;

// Pairs each class name with a function that makes a new object, so every test starts from
// untouched defaults.
std::vector<std::pair<const char*, MakeFn>> AllClasses()
{
    return {
        {"CSimpleParameter", [] { return std::make_unique<CSimpleParameter>(); }},
        {"CNdYAGParameter", [] { return std::make_unique<CNdYAGParameter>(); }},
        {"CCO2Parameter", [] { return std::make_unique<CCO2Parameter>(); }},
    };
}

std::string Attr(const PParameter& p, const char* name)
{
    // If the name is unknown the test is marked as failed, but the caller goes on with whatever
    // the string holds, which is empty unless GetAttribute wrote to it.
    std::string value;
    EXPECT_TRUE(p.GetAttribute(name, value)) << name;
    return value;
}

TEST(PParameter, LineOverlapFactor)
{
    CSimpleParameter p;
    // The factor is the value divided by 1000, so 250 gives 0.25 and 1500 gives 1.5. Zero is the
    // exception and gives 1, the same as 1000, so it never yields a factor of 0.
    const std::pair<const char*, float> rows[] = {{"0", 1.0f}, {"500", 0.5f}, {"1000", 1.0f}, {"1500", 1.5f}, {"250", 0.25f}};
    for (const auto& [text, factor] : rows) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(p.SetAttribute("LineOverlap", text));
        EXPECT_FLOAT_EQ(p.GetLineOverlapFactor(), factor);
    }
}

TEST(PParameter, StartingValuesAreTheEditorsWorkingCopy)
{
    CSimpleParameter p;
    // The values are compared as text, so this also fixes their form: whole numbers held as
    // floating point appear without a decimal point, as in "50" or "1".
    const std::pair<const char*, const char*> rows[] = {
        {"vMark", "1000"}, {"vJump", "10000"}, {"JumpDelay", "300"}, {"MarkDelay", "0"},
        {"StrokeDelay", "150"}, {"LaserOnDelay", "100"}, {"LaserOffDelay", "100"},
        {"LaserFrequency", "10000"}, {"MarkingIntensity", "50"}, {"LineWidth", "10"},
        {"LineOverlap", "0"}, {"Queueswitch", "10"}, {"OperatingMode", "q"},
        {"FPSCorrection", "1"}, {"MinVector", "10"}, {"MaxVector", "999999"},
        {"GreyScale", "1"}, {"PulseWidth", "50"},
    };
    for (const auto& [name, value] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Attr(p, name), value);
    }
    // The typed getters must agree with the texts above, since both views show the same settings.
    EXPECT_EQ(p.GetMarkSpeed(), 1000);
    EXPECT_EQ(p.GetJumpSpeed(), 10000);
    EXPECT_EQ(p.GetJumpDelay(), 300);
    EXPECT_EQ(p.GetMarkDelay(), 0);
    EXPECT_EQ(p.GetStrokeDelay(), 150);
    EXPECT_EQ(p.GetLineWidth(), 10);
    EXPECT_EQ(p.GetMinVector(), 10u);
    EXPECT_EQ(p.GetMaxVector(), 999999u);
    EXPECT_EQ(p.GetIndex(), 0);
}

TEST(PParameter, EveryClassAnswersAllValueNames)
{
    // The 17 names the remote value listing asks for, then the 18th.
    const char* names[] = {"vMark", "vJump", "JumpDelay", "MarkDelay", "StrokeDelay", "LaserOnDelay",
                           "LaserOffDelay", "LaserFrequency", "MarkingIntensity", "LineWidth", "LineOverlap",
                           "Queueswitch", "OperatingMode", "FPSCorrection", "GreyScale", "MinVector",
                           "MaxVector", "PulseWidth"};
    for (const auto& [className, make] : AllClasses()) {
        auto p = make();
        EXPECT_STREQ(p->GetClassName(), className);
        for (const char* name : names) {
            SCOPED_TRACE(std::string(className) + " " + name);
            std::string value;
            EXPECT_TRUE(p->GetAttribute(name, value));
            EXPECT_FALSE(value.empty());
            // Writing back the text just read must be accepted, so each starting value has to lie
            // within its own range.
            EXPECT_TRUE(p->SetAttribute(name, value.c_str()));
        }
        std::string value;
        EXPECT_FALSE(p->GetAttribute("Foo", value));
    }
}

TEST(PParameter, ValuesAreWrittenAndReadInTheCLocalesForm)
{
    // Tests run under a German locale: a ',' must never appear.
    CNdYAGParameter p;
    ASSERT_TRUE(p.SetAttribute("MarkingIntensity", "12.5"));
    EXPECT_EQ(Attr(p, "MarkingIntensity"), "12.5");
    EXPECT_FLOAT_EQ(p.GetMarkingIntensity(), 12.5f);
    // A decimal comma is refused as a whole; reading only the "12" before it would silently change
    // the value.
    EXPECT_FALSE(p.SetAttribute("MarkingIntensity", "12,5"));
    // Six significant digits, the usual default for streams and "%g", would turn this into 20000.8
    // and the next value into 1e+06. Both must come back in full.
    ASSERT_TRUE(p.SetAttribute("LaserFrequency", "20000.75"));
    EXPECT_EQ(Attr(p, "LaserFrequency"), "20000.75");
    ASSERT_TRUE(p.SetAttribute("LaserFrequency", "1000000"));
    EXPECT_EQ(Attr(p, "LaserFrequency"), "1000000");
}

TEST(PParameter, CheckValueLeavesTheParameterUnchanged)
{
    struct Row {
        const char* name;
        const char* value;
        // What CheckValue answers: 0 for a valid value, 1 for an unknown name and 2 for a known
        // name with a value that does not fit.
        int expected;
    };
    // Many rows come in pairs around a limit, such as 5000 and 5001 for JumpDelay. The text must
    // be a number from its first to its last character, so an empty text, " 25" and "25.5" fail
    // for a whole number. "inf" and "nan" are refused although common parsers accept them, and
    // names are case-sensitive.
    const Row rows[] = {
        {"vMark", "2500", 0},          {"vMark", "0", 2},
        {"vMark", "100001", 2},        {"vMark", "abc", 2},
        {"vMark", "", 2},              {"vMark", "25.5", 2},
        {"vMark", " 25", 2},           {"JumpDelay", "5000", 0},
        {"JumpDelay", "5001", 2},      {"JumpDelay", "-1", 2},
        {"MarkDelay", "999", 0},       {"MarkDelay", "1000", 2},
        {"StrokeDelay", "2001", 2},    {"LaserOnDelay", "-1000", 0},
        {"LaserOnDelay", "-1001", 2},  {"LaserOffDelay", "1001", 2},
        {"LaserFrequency", "0.5", 0},  {"LaserFrequency", "-1", 2},
        {"LaserFrequency", "inf", 2},  {"LaserFrequency", "nan", 2},
        {"MarkingIntensity", "100", 0}, {"MarkingIntensity", "100.5", 2},
        {"LineWidth", "1600", 0},      {"LineWidth", "1601", 2},
        {"LineOverlap", "1500", 0},    {"LineOverlap", "1501", 2},
        {"Queueswitch", "999", 0},     {"Queueswitch", "1000", 2},
        {"OperatingMode", "c", 0},     {"OperatingMode", "x", 2},
        {"OperatingMode", "qq", 2},    {"FPSCorrection", "3", 0},
        {"FPSCorrection", "3.01", 2},  {"MinVector", "5000", 0},
        {"MinVector", "5001", 2},      {"MinVector", "-1", 2},
        {"MaxVector", "99999999", 0},  {"MaxVector", "100000000", 2},
        {"GreyScale", "0.5", 0},       {"GreyScale", "1.01", 2},
        {"PulseWidth", "1000000", 0},  {"PulseWidth", "1000001", 2},
        {"Foo", "1", 1},               {"", "1", 1},
        {"vmark", "1", 1},
    };
    for (const auto& [className, make] : AllClasses()) {
        auto p = make();
        // The clone has another UUID but still compares equal, so it can stand for the state
        // before the checks.
        auto before = p->Clone();
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(className) + " " + row.name + "=" + row.value);
            EXPECT_EQ(p->CheckValue(row.name, row.value), row.expected);
            // SetAttribute takes exactly what CheckValue finds valid.
            auto scratch = p->Clone();
            EXPECT_EQ(scratch->SetAttribute(row.name, row.value), row.expected == 0);
        }
        EXPECT_TRUE(*p == *before);
    }
}

TEST(PParameter, CloneEqualsItsSourceWithAnotherUuid)
{
    for (const auto& [className, make] : AllClasses()) {
        SCOPED_TRACE(className);
        auto p = make();
        p->SetUuid("a00000000-0000-4000-8000-000000000001");
        p->SetIndex(6);
        ASSERT_TRUE(p->SetAttribute("vMark", "2500"));
        auto copy = p->Clone();
        EXPECT_STREQ(copy->GetClassName(), className);
        EXPECT_TRUE(*copy == *p);
        // The index is copied along with the settings; only the UUID must be new, so that two
        // objects never share one.
        EXPECT_EQ(copy->GetIndex(), 6);
        EXPECT_TRUE(copy->HasUuid());
        EXPECT_NE(copy->GetUuid(), p->GetUuid());
        EXPECT_EQ(Attr(*copy, "UUID"), copy->GetUuid());
        EXPECT_EQ(copy->GetMarkSpeed(), 2500);
    }
}

TEST(PParameter, ChangingAnySettingBreaksEquality)
{
    struct Row {
        const char* name;
        const char* value;
    };
    // Each value is valid but differs from the starting value, often by the smallest step, so a
    // comparison that skips or rounds a setting is noticed.
    const Row common[] = {
        {"vMark", "1001"}, {"vJump", "9999"}, {"JumpDelay", "301"}, {"MarkDelay", "1"},
        {"StrokeDelay", "151"}, {"LaserOnDelay", "-100"}, {"LaserOffDelay", "99"},
        {"LaserFrequency", "10000.5"}, {"MarkingIntensity", "50.25"}, {"LineWidth", "11"},
        {"LineOverlap", "900"}, {"Queueswitch", "11"}, {"OperatingMode", "c"},
        {"FPSCorrection", "1.5"}, {"MinVector", "11"}, {"MaxVector", "999998"},
        {"GreyScale", "0.99"}, {"PulseWidth", "51"},
    };
    for (const auto& [className, make] : AllClasses()) {
        auto p = make();
        std::vector<Row> rows(std::begin(common), std::end(common));
        // A CCO2Parameter passes this cast and the next one, so it is tested with 20 rows, a
        // CNdYAGParameter with 19 and a CSimpleParameter with the 18 common ones.
        if (dynamic_cast<CNdYAGParameter*>(p.get()))
            rows.push_back({"ValueKind", "2"});
        if (dynamic_cast<CCO2Parameter*>(p.get()))
            rows.push_back({"PowerScale", "40"});
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(className) + " " + row.name);
            // Each row starts from a new clone, so exactly one setting differs and a failure
            // points to it.
            auto changed = p->Clone();
            ASSERT_TRUE(changed->SetAttribute(row.name, row.value));
            EXPECT_FALSE(*changed == *p);
        }
    }
    // Different classes are never equal, even with equal values.
    CNdYAGParameter yag;
    CCO2Parameter co2;
    CSimpleParameter simple;
    EXPECT_FALSE(yag == co2);
    // The base class stands on the left here. Its comparison has to look at the class as well,
    // because a CNdYAGParameter is also a CSimpleParameter and holds the same common values.
    EXPECT_FALSE(simple == yag);
}

TEST(PParameter, ClassTreeHasTheSimpleParameterAtItsRoot)
{
    for (const auto& [className, make] : AllClasses()) {
        SCOPED_TRACE(className);
        auto p = make();
        EXPECT_NE(dynamic_cast<CSimpleParameter*>(p.get()), nullptr);
    }
    // The tree is a single line from CSimpleParameter over CNdYAGParameter to CCO2Parameter. Code
    // that tells classes apart by dynamic_cast must therefore ask for the most derived one first.
    CCO2Parameter co2;
    EXPECT_NE(dynamic_cast<CNdYAGParameter*>(&co2), nullptr);
}

TEST(CNdYAGParameter, SettersAndValueKind)
{
    CNdYAGParameter p;
    EXPECT_TRUE(p.SetPulseFrequency(25000.5f));
    EXPECT_FLOAT_EQ(p.GetFrequency(), 25000.5f);
    EXPECT_TRUE(p.SetMarkingIntensity(80.0f));
    EXPECT_FLOAT_EQ(p.GetMarkingIntensity(), 80.0f);
    // The speed is given as a double but kept as a whole number, with halves rounded up: 1234.5
    // becomes 1235.
    EXPECT_TRUE(p.SetMarkSpeed(1234.5));
    EXPECT_EQ(p.GetMarkSpeed(), 1235);
    EXPECT_FALSE(p.SetMarkSpeed(-0.4));  // rounds to 0, which the range refuses
    EXPECT_EQ(p.GetMarkSpeed(), 1235);
    // The value is far beyond what an int can hold, so the range has to be checked before the
    // conversion.
    EXPECT_FALSE(p.SetMarkSpeed(1e12));
    EXPECT_FALSE(p.SetMarkingIntensity(101.0f));
    EXPECT_FALSE(p.SetPulseFrequency(-1.0f));
    // The refused 101 has left the earlier 80 in place.
    EXPECT_FLOAT_EQ(p.GetMarkingIntensity(), 80.0f);

    // Unlike the setters above, SetValueKind refuses nothing: 0 to 4 are kept and other values
    // become 4, so both 99 and -1 end up as 4.
    const std::pair<int, int> kinds[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {99, 4}, {-1, 4}, {0, 0}};
    for (const auto& [kind, expected] : kinds) {
        SCOPED_TRACE(kind);
        p.SetValueKind(kind);
        EXPECT_EQ(p.GetValueKind(), expected);
    }
}

TEST(CCO2Parameter, SetValue30SetsThePowerScale)
{
    CCO2Parameter p(nullptr, 0, 0);
    EXPECT_EQ(p.GetPowerScale(), 100);
    EXPECT_TRUE(p.SetValue30(30));
    EXPECT_EQ(p.GetPowerScale(), 30);
    EXPECT_EQ(Attr(p, "PowerScale"), "30");
    EXPECT_TRUE(p.SetValue30(100));
    EXPECT_EQ(p.GetPowerScale(), 100);
    // Both refused values lie just outside the range, and the scale keeps the 100 set before.
    EXPECT_FALSE(p.SetValue30(101));
    EXPECT_FALSE(p.SetValue30(-1));
    EXPECT_EQ(p.GetPowerScale(), 100);
    EXPECT_EQ(p.CheckValue("PowerScale", "101"), 2);
    // A class knows the names of its base classes but not those of classes derived from it.
    // ValueKind is valid for a CCO2Parameter, while PowerScale is unknown to a CNdYAGParameter and
    // gives 1, not 2.
    EXPECT_EQ(p.CheckValue("ValueKind", "4"), 0);
    CNdYAGParameter yag;
    EXPECT_EQ(yag.CheckValue("PowerScale", "1"), 1);
    CSimpleParameter simple;
    EXPECT_EQ(simple.CheckValue("ValueKind", "1"), 1);
}

TEST(ParamRef, IndexOrObjectByTagNotBySize)
{
    EXPECT_TRUE(ParamRef().IsNone());
    // Levels run from 1 to 1024. A number outside that range becomes an empty reference instead of
    // an error, so callers have to ask IsNone.
    EXPECT_TRUE(ParamRef::Index(0).IsNone());
    EXPECT_TRUE(ParamRef::Index(-3).IsNone());
    EXPECT_TRUE(ParamRef::Index(1025).IsNone());
    ParamRef top = ParamRef::Index(1024);
    EXPECT_TRUE(top.IsIndex());
    EXPECT_EQ(top.GetIndex(), 1024);
    EXPECT_EQ(top.GetLevel(), 1024);
    EXPECT_EQ(top.GetObject(), nullptr);

    CSimpleParameter p;
    p.SetIndex(4);
    ParamRef ref = ParamRef::Object(&p);
    EXPECT_TRUE(ref.IsObject());
    EXPECT_FALSE(ref.IsIndex());
    // A reference to an object answers 0 as its index, which is no valid level. GetLevel works for
    // both kinds and derives the level from the object's own index plus one, here 4 + 1 = 5.
    EXPECT_EQ(ref.GetIndex(), 0);
    EXPECT_EQ(ref.GetObject(), &p);
    EXPECT_EQ(ref.GetLevel(), 5);
    // An object reference already holds its target, so it resolves even without a set.
    EXPECT_EQ(ref.Resolve(nullptr), &p);
    EXPECT_TRUE(ParamRef::Object(nullptr).IsNone());
    EXPECT_FALSE(ref == top);
    EXPECT_TRUE(ParamRef::Index(3) == ParamRef::Index(3));

    CParameterSet set;
    ASSERT_TRUE(set.SetParameterClass("CSimpleParameter"));
    // Only level 2 is filled. Level 1 is then an empty slot and level 3 lies past the end, and
    // both must resolve to null, as does an index without a set.
    ASSERT_TRUE(set.SetParameter(std::make_unique<CSimpleParameter>(), 2));
    EXPECT_EQ(ParamRef::Index(2).Resolve(&set), set.GetParameter(2));
    EXPECT_EQ(ParamRef::Index(1).Resolve(&set), nullptr);
    EXPECT_EQ(ParamRef::Index(3).Resolve(&set), nullptr);
    EXPECT_EQ(ParamRef::Index(2).Resolve(nullptr), nullptr);
}

}  // namespace
