// Identity attributes, parameter values, dynamic-field elements and configurations.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NodeBuildersSupport.h"
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ObjectNodeBuilder.h"
#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/CShift.h"
#include "core/model/CProductConf.h"
#include "core/model/CSimpleParameter.h"
#include "core/persist/CTextString.h"

namespace {

using W = CXmlLibWrapper;
using Children = std::vector<std::pair<std::string, std::string>>;
using qx::test::ChildNames;
using qx::test::ChildText;
using qx::test::ChildTexts;
using qx::test::Prop;

// A laser parameter whose values the test sets directly.
class CValueParameter : public CSimpleParameter {
public:
    // Replaces the whole value set of the base class in one step, without going through attribute
    // texts.
    explicit CValueParameter(const ParameterValues& values) { m_values = values; }
};

// A parameter that does not answer "GreyScale".
class CPartialParameter : public CSimpleParameter {
public:
    // Returns false for "GreyScale" before the base class is asked, so `value` stays as the caller
    // passed it. Other names are answered as usual.
    bool GetAttribute(std::string_view name, std::string& value) const override
    {
        return name != "GreyScale" && CSimpleParameter::GetAttribute(name, value);
    }
};

// A configuration whose attribute answers the test can replace or withhold.
class CTestConf : public CProductConf {
public:
    // Looks in `missing` first, then in `values`, then asks the real configuration. A name that is
    // in both containers therefore counts as missing.
    bool GetAttribute(std::string_view name, std::string& value) const override
    {
        // The containers are keyed by std::string and their default comparison cannot look up a
        // string_view, so the name is copied once.
        const std::string key(name);
        if (missing.count(key))
            return false;
        if (auto it = values.find(key); it != values.end()) {
            value = it->second;
            return true;
        }
        return CProductConf::GetAttribute(name, value);
    }
    // Answers that replace those of the real configuration, by attribute name.
    std::map<std::string, std::string> values;
    // Attribute names for which GetAttribute returns false.
    std::set<std::string> missing;
};

// No document is loaded into this tree: the builders tested here return or fill elements that
// stand outside it.
class NodeBuilders : public ::testing::Test {
protected:
    CXmlDomTreeCtrl tree{nullptr};
};

TEST_F(NodeBuilders, ObjectAttributesInOrder)
{
    struct Row {
        const char* uuid;  // null: none
        const char* expectedId;
    };
    const Row rows[] = {
        {"a1234567-89ab-cdef-0123-456789abcdef", "a1234567-89ab-cdef-0123-456789abcdef"},
        {nullptr, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.uuid ? row.uuid : "no UUID");
        CTextString object;
        if (row.uuid)
            object.SetAttribute("UUID", row.uuid);
        // The single-digit month, day, hour, minute and second show that the written time stamp is
        // padded with zeros.
        object.SetTimeStamp(qx::test::MakeTime(2026, 3, 7, 8, 5, 9));
        xmlNodePtr element = W::NewNode("Template");
        ASSERT_TRUE(tree.ObjectNodes().SetObjectAttributes(element, &object, "Büro"));
        std::vector<std::string> names;
        // libxml2 keeps attributes in a linked list in the order they were added, so walking it
        // checks the order as well as the names.
        for (xmlAttrPtr a = element->properties; a; a = a->next)
            names.emplace_back(reinterpret_cast<const char*>(a->name));
        EXPECT_EQ(names, (std::vector<std::string>{"Name", "ID", "ModificationDateTime"}));
        EXPECT_EQ(Prop(element, "Name"), "Büro");
        EXPECT_EQ(Prop(element, "ID"), row.expectedId);
        EXPECT_EQ(Prop(element, "ModificationDateTime"), "2026-03-07T08:05:09");
        qx::test::ExpectXmllintAcceptsElement(element);
    }
    CTextString object;
    EXPECT_FALSE(tree.ObjectNodes().SetObjectAttributes(nullptr, &object, "x"));
}

TEST_F(NodeBuilders, ParameterValuesInOrderWithWholeFrequency)
{
    ParameterValues values;
    // The fraction is cut off, not rounded: 20000.7 is written as "20000", where rounding would
    // give "20001".
    values.laserFrequency = 20000.7f;
    values.markSpeed = 1234;
    CValueParameter parameter(values);
    xmlNodePtr element = W::NewNode("Index1");
    // Returns the element it was given, with the values added as children. A null element gives
    // null.
    ASSERT_EQ(tree.ObjectNodes().AddParameterValues(element, &parameter), element);
    EXPECT_EQ(ChildNames(element),
              (std::vector<std::string>{"vMark", "vJump", "JumpDelay", "MarkDelay", "StrokeDelay", "LaserOnDelay",
                                        "LaserOffDelay", "LaserFrequency", "MarkingIntensity", "LineWidth",
                                        "LineOverlap", "Queueswitch", "OperatingMode", "FPSCorrection",
                                        "MinVector", "MaxVector", "GreyScale", "PulseWidth"}));
    EXPECT_EQ(ChildText(element, "LaserFrequency"), "20000");
    EXPECT_EQ(ChildText(element, "vMark"), "1234");
    // Frees the element, so the variable can be used for a new one below.
    qx::test::ExpectXmllintAcceptsElement(element);
    EXPECT_EQ(tree.ObjectNodes().AddParameterValues(nullptr, &parameter), nullptr);

    CPartialParameter partial;
    element = W::NewNode("Index2");
    ASSERT_EQ(tree.ObjectNodes().AddParameterValues(element, &partial), element);
    // The number of children is the same 18 as above. A value the parameter does not answer leaves
    // an empty element in its place instead of dropping it.
    EXPECT_EQ(ChildNames(element).size(), 18u);
    EXPECT_EQ(ChildText(element, "GreyScale"), "") << "an unanswered value stays empty";
    W::FreeNode(element);
}

TEST_F(NodeBuilders, SerialNumber)
{
    CSerial serial;
    // The start text "0007" is expected in both Value and StartValue, since nothing has advanced
    // the serial. The 3 becomes Increment, the 2 Repeat, and the characters '0' and '9' the range.
    // Leading zeros survive because the values are handled as text.
    serial.SetParameters("0007", "0999", 3, 2, 4, true, '0', '9', true);
    xmlNodePtr element = tree.ObjectNodes().CreateSerialNode(&serial);
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(W::GetName(element), "SerialNumber");
    EXPECT_EQ(ChildTexts(element), (Children{{"Value", "0007"},
                                             {"StartValue", "0007"},
                                             {"EndValue", "0999"},
                                             {"Increment", "3"},
                                             {"Repeat", "2"},
                                             {"StartCharVisible", "true"},
                                             {"StartRange", "0"},
                                             {"EndRange", "9"},
                                             {"RepeatValue", "0"},
                                             {"StopOnEnd", "true"}}));
    qx::test::ExpectXmllintAcceptsElement(element);
    EXPECT_EQ(tree.ObjectNodes().CreateSerialNode(nullptr), nullptr);
}

TEST_F(NodeBuilders, PromptOnceModes)
{
    // Modes 0 to 2 have a word of their own; an unlisted mode such as 7 falls back to "Standard".
    const std::pair<int, const char*> rows[] = {
        {0, "Standard"}, {1, "Once-Warning"}, {2, "Once-Error"}, {7, "Standard"}};
    for (const auto& [mode, word] : rows) {
        SCOPED_TRACE(mode);
        CPrompt prompt;
        prompt.SetPromptOnceMode(mode);
        // Binary is set for mode 1 and cleared for the others, so the loop sees both "true" and
        // "false".
        prompt.SetBinary(mode == 1);
        xmlNodePtr element = tree.ObjectNodes().CreatePromptNode(&prompt);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(ChildNames(element),
                  (std::vector<std::string>{"Value", "MaxLength", "Default", "PromptOnce", "Binary"}));
        EXPECT_EQ(ChildText(element, "PromptOnce"), word);
        EXPECT_EQ(ChildText(element, "Binary"), mode == 1 ? "true" : "false");
        qx::test::ExpectXmllintAcceptsElement(element);
    }
}

TEST_F(NodeBuilders, ShiftCodes)
{
    // A single entry is entry 0, so nothing would be left to write and the result is null, just as
    // for an empty list.
    CShift single({CShiftCode(0, 0, 0, "N")});
    EXPECT_EQ(tree.ObjectNodes().CreateShiftCodesNode(&single), nullptr) << "entry 0 is never written";
    CShift empty({});
    EXPECT_EQ(tree.ObjectNodes().CreateShiftCodesNode(&empty), nullptr);

    // Entry 0 is skipped, so one ShiftCode with "F" follows the Value element. Its time of 6 and 5
    // is written as "6:5", without padding.
    CShift two({CShiftCode(0, 0, 0, "N"), CShiftCode(0, 6, 5, "F")});
    xmlNodePtr element = tree.ObjectNodes().CreateShiftCodesNode(&two);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(ChildNames(element), (std::vector<std::string>{"Value", "ShiftCode"}));
    xmlNodePtr code = W::FindChild(element, "ShiftCode");
    const std::string id = Prop(code, "ID");
    // The ID is an 'a' followed by 36 characters, the length of a UUID in text form.
    EXPECT_EQ(id.size(), 37u);
    EXPECT_EQ(id[0], 'a');
    EXPECT_EQ(ChildTexts(code),
              (Children{{"ShiftCodeString", "F"}, {"StartingTime", "6:5"}, {"Weekday", "Everyday"}}));
    qx::test::ExpectXmllintAcceptsElement(element);

    // Weekday mode: listed weekdays by name, any other value without "Weekday".
    CShift weekly({CShiftCode(1, 0, 0, "N"), CShiftCode(5, 22, 0, "L"), CShiftCode(9, 23, 30, "X")});
    // The entries above reach the weekday rule just in this mode; without it the earlier case gave
    // "Everyday". Here 5 gives "Friday", and 9 is no weekday, so its Weekday element is left out.
    weekly.SetWeekdayMode(true);
    element = tree.ObjectNodes().CreateShiftCodesNode(&weekly);
    ASSERT_NE(element, nullptr);
    std::vector<xmlNodePtr> codes;
    // The Value child is passed over by name. Entry 0 was not written, so codes[0] is the "L"
    // entry and codes[1] the "X" entry.
    for (xmlNodePtr c = W::GetChildren(element); c; c = W::GetNext(c))
        if (std::string(W::GetName(c)) == "ShiftCode")
            codes.push_back(c);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(ChildText(codes[0], "Weekday"), "Friday");
    EXPECT_EQ(ChildText(codes[1], "Weekday"), "<none>");
    EXPECT_EQ(ChildText(codes[1], "StartingTime"), "23:30");
    // The IDs are made per shift code, so two codes in one element must not share one.
    EXPECT_NE(Prop(codes[0], "ID"), Prop(codes[1], "ID"));
    qx::test::ExpectXmllintAcceptsElement(element);
}

// A format is a list of codes in which a word takes as many codes as it has letters, apart from
// the day name. The builder turns it into six numbered text fields and fills the unused ones with
// "none".
TEST_F(NodeBuilders, DateAndTimeFormatWords)
{
    struct Row {
        const char* name;
        std::vector<int> items;
        bool time;
        std::vector<std::string> words;
    };
    // In the first row 1,1 gives "dd", 34 gives ".", 10,10 gives "mm", and four times 16 gives
    // "yyyy": five fields, so the sixth is "none". In the second row code 4 has no word, and
    // reading stops there: the 10,10 after it is not written as "mm". In the day name row 3,3,3
    // runs up to 39 and gives the one word "dn"; 35 and 13 then give " " and "y".
    const Row rows[] = {
        {"dd.mm.yyyy", {1, 1, 34, 10, 10, 34, 16, 16, 16, 16}, false, {"dd", ".", "mm", ".", "yyyy", "none"}},
        {"unlisted second code", {1, 1, 4, 10, 10}, false, {"dd", "none", "none", "none", "none", "none"}},
        {"time code in a date", {28, 28}, false, {"none", "none", "none", "none", "none", "none"}},
        {"hh:mm", {28, 28, 38, 25, 25}, true, {"hh", ":", "mm", "none", "none", "none"}},
        {"day name runs to its end mark", {3, 3, 3, 39, 35, 13}, false, {"dn", " ", "y", "none", "none", "none"}},
        {"empty list", {}, true, {"none", "none", "none", "none", "none", "none"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CDate field;
        field.SetFormat(row.items.data(), static_cast<int>(row.items.size()), CDateOffset{});
        xmlNodePtr parent = W::NewNode("Date");
        // Both methods read the same kind of field but accept different codes: 28,28 is "hh" as a
        // time and "none" as a date.
        ASSERT_TRUE(row.time ? tree.ObjectNodes().AddTimeFormat(parent, &field) : tree.ObjectNodes().AddDateFormat(parent, &field));
        xmlNodePtr format = W::FindChild(parent, row.time ? "TimeFormat" : "DateFormat");
        ASSERT_NE(format, nullptr);
        Children expected;
        // The field names count from 1, so index 0 is expected in DateTextField_1 or
        // TimeTextField_1.
        for (std::size_t i = 0; i < row.words.size(); ++i)
            expected.emplace_back((row.time ? "TimeTextField_" : "DateTextField_") + std::to_string(i + 1),
                                  row.words[i]);
        EXPECT_EQ(ChildTexts(format), expected);
        // The format element is a child of the parent and is freed with it.
        W::FreeNode(parent);
    }
}

TEST_F(NodeBuilders, TimeNodeOffsetUnits)
{
    struct Row {
        CDateOffset offset;
        const char* unit;
        const char* value;
    };
    CDateOffset minutes;
    minutes.minutes = 15;
    CDateOffset seconds;
    // With both parts set, the seconds are written and the minutes are not: the expected result is
    // "Seconds" and "-30", with the sign kept.
    seconds.seconds = -30;
    seconds.minutes = 15;
    CDateOffset hours;
    hours.hours = 2;
    // An offset with nothing set is still written, as 0 hours, so the TimeOffset element is
    // present in all four rows.
    const Row rows[] = {{minutes, "Minutes", "15"}, {seconds, "Seconds", "-30"}, {hours, "Hours", "2"},
                        {CDateOffset{}, "Hours", "0"}};
    // These are the codes for "hh", ":" and "mm", so the minutes land in the third text field,
    // which is checked below.
    const int items[] = {28, 28, 38, 25, 25};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.unit);
        CDate field;
        field.SetFormat(items, 5, row.offset);
        xmlNodePtr element = tree.ObjectNodes().CreateTimeNode(&field);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(ChildNames(element), (std::vector<std::string>{"TimeOffset", "TimeFormat", "Value"}));
        EXPECT_EQ(ChildTexts(W::FindChild(element, "TimeOffset")),
                  (Children{{"TimeOffsetUnit", row.unit}, {"TimeOffsetValue", row.value}}));
        EXPECT_EQ(ChildText(W::FindChild(element, "TimeFormat"), "TimeTextField_3"), "mm");
        qx::test::ExpectXmllintAcceptsElement(element);
    }
}

TEST_F(NodeBuilders, TriggerSourceNames)
{
    struct Row {
        int mode, channel, slope;
        const char* text;  // null: none
    };
    // Mode 0 gives "auto" even with channel 7. Mode 1 names channels 1 and 2 as trigger2 and
    // trigger3 but has no name for channel 0; mode 5 is the reverse and names just channel 0, as
    // trigger1. Slope 0 gives "fall" and another value "raise", as slope 3 shows. Modes 4 and -1
    // have no name. The "none" of mode 2 is a real name, unlike the null results.
    const Row rows[] = {
        {0, 7, 0, "auto"},          {1, 1, 1, "trigger2raise"}, {1, 1, 0, "trigger2fall"},
        {1, 2, 0, "trigger3fall"},  {1, 2, 3, "trigger3raise"}, {1, 0, 1, nullptr},
        {2, 5, 1, "none"},          {3, 0, 0, "program"},       {5, 0, 1, "trigger1raise"},
        {5, 0, 0, "trigger1fall"},  {5, 1, 1, nullptr},         {4, 0, 1, nullptr},
        {-1, 0, 0, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.mode) + "," + std::to_string(row.channel) + "," + std::to_string(row.slope));
        const char* text = CObjectNodeBuilder::GetTriggerSourceName(row.mode, row.channel, row.slope);
        // EXPECT_STREQ treats null and "" as different, so a null in the table demands a null
        // result here.
        EXPECT_STREQ(text, row.text);
        CTestConf configuration;
        // The member function reads the same three numbers as text, through the attribute names it
        // is given. Where the static function returns null, it returns an empty string.
        configuration.values = {{"AMode", std::to_string(row.mode)},
                                {"AInputChn", std::to_string(row.channel)},
                                {"ASlope", std::to_string(row.slope)}};
        EXPECT_EQ(tree.ObjectNodes().GetTriggerSource(&configuration, "AMode", "AInputChn", "ASlope"), row.text ? row.text : "");
    }
    CTestConf configuration;
    // Mode "0" would give "auto", but AMode is also listed as missing, which wins. The empty
    // result shows that an unanswered attribute is not treated as mode 0.
    configuration.values = {{"AMode", "0"}, {"AInputChn", "0"}, {"ASlope", "0"}};
    configuration.missing = {"AMode"};
    EXPECT_EQ(tree.ObjectNodes().GetTriggerSource(&configuration, "AMode", "AInputChn", "ASlope"), "");
}

TEST_F(NodeBuilders, ConfigurationElement)
{
    struct Row {
        const char* mode;
        const char* rotation;
        const char* delayText;
        const char* unit;
        const char* motfType;
        const char* direction;
    };
    // Mode decides which start value is used: mode 0 takes StartDelay, 250, in microseconds, while
    // modes 1 and 4 take StartDist, 1500, in micrometres. It also gives the Type of the MOTF
    // element. Rotation 0, 1 and 2 become "none", "left" and "right". The unit is spelled as UTF-8
    // bytes, so the comparison does not depend on the encoding of the source file.
    const Row rows[] = {
        {"1", "0", "1500", "\xC2\xB5m", "Encoder", "none"},
        {"0", "1", "250", "\xC2\xB5s", "None", "left"},
        {"4", "2", "1500", "\xC2\xB5m", "FixedSpeed", "right"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        CTestConf configuration;
        configuration.SetAttribute("UUID", "a0000000-0000-0000-0000-00000000000c");
        // The A attributes feed StartTrigger, the B attributes ConsecutiveTrigger and the S
        // attributes StopTrigger. Mode 1 on channel 1 with slope 1 gives "trigger2raise".
        configuration.values = {{"Mode", row.mode},     {"Rotation", row.rotation}, {"StartDist", "1500"},
                                {"StartDelay", "250"},  {"AMode", "1"},             {"AInputChn", "1"},
                                {"ASlope", "1"},        {"BMode", "1"},             {"BInputChn", "0"},
                                {"BSlope", "0"},        {"Angle", "90"},            {"Speed", "12"},
                                {"DistU", "100"},       {"MarksU", "2048"}};
        // Without an answer for SMode the stop trigger has no source, but its element is still
        // expected, with an empty TriggerSource.
        configuration.missing = {"SMode"};
        xmlNodePtr element = tree.ObjectNodes().CreateNode("P", &configuration, nullptr, false);
        ASSERT_NE(element, nullptr);
        EXPECT_STREQ(W::GetName(element), "Configuration");
        EXPECT_EQ(Prop(element, "Name"), "P");
        EXPECT_EQ(Prop(element, "ID"), "a0000000-0000-0000-0000-00000000000c");
        EXPECT_EQ(ChildNames(element), (std::vector<std::string>{"StartTrigger", "ConsecutiveTrigger", "StopTrigger",
                                                                 "MOTF_Configuration"}));
        xmlNodePtr start = W::FindChild(element, "StartTrigger");
        EXPECT_EQ(ChildTexts(start), (Children{{"StartDelay", row.delayText}, {"TriggerSource", "trigger2raise"}}));
        EXPECT_EQ(Prop(W::FindChild(start, "StartDelay"), "Unit"), row.unit);
        EXPECT_EQ(ChildText(W::FindChild(element, "ConsecutiveTrigger"), "TriggerSource"), "")
            << "mode 1 on channel 0 has no source";
        EXPECT_EQ(ChildText(W::FindChild(element, "StopTrigger"), "TriggerSource"), "");
        xmlNodePtr motf = W::FindChild(element, "MOTF_Configuration");
        // Both FixedSpeed and Encoder are written whatever the Type is, so a reader has to go by
        // Type to know which one applies.
        EXPECT_EQ(ChildNames(motf), (std::vector<std::string>{"Type", "Angle", "FixedSpeed", "Encoder"}));
        EXPECT_EQ(ChildText(motf, "Type"), row.motfType);
        EXPECT_EQ(ChildText(motf, "Angle"), "90");
        EXPECT_EQ(ChildText(motf, "FixedSpeed"), "12");
        EXPECT_EQ(ChildTexts(W::FindChild(motf, "Encoder")),
                  (Children{{"DistancePerRotation", "100"}, {"PulsesPerRotation", "2048"}, {"Direction", row.direction}}));
        qx::test::ExpectXmllintAcceptsElement(element);
    }
}

TEST_F(NodeBuilders, ConfigurationWithoutNameIsReported)
{
    CTestConf configuration;
    // The cast gives both list items the type const char*; with a bare nullptr the type of the
    // list could not be deduced.
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        // Reading the captured text ends the capture, so it is started again for the second name.
        // A null name and an empty one must print the same line.
        testing::internal::CaptureStdout();
        EXPECT_EQ(tree.ObjectNodes().CreateNode(name, &configuration, nullptr, true), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "CXmlDomTreeCtrl::CreateNode CProductConf without name\n");
    }
    // Here the name is valid and the object is null, which also gives no element.
    EXPECT_EQ(tree.ObjectNodes().CreateNode("P", nullptr, nullptr, false), nullptr);
}

}  // namespace
