/*
 * Checks how a "Configuration" element in the tree becomes attributes of product entry "C", and
 * which result code, output text and database calls follow. The fixture puts generated XML into
 * the tree, runs a command on it and reads the attributes back from the entry. The entry lives as
 * long as the test, so values set by one run are still there in the next unless that run writes
 * them again.
 */
#include "ProcessorTestSupport.h"
#include "core/model/CProductConf.h"

namespace qx::test {

namespace {

constexpr char kConfiguration[] = "/Root/Databases/Database/Configurations/Configuration[attribute::ID=\"aConfC\"]";

struct Trigger {
    const char* source;  // null: no trigger element
    const char* value = "0";
};

struct Motion {
    const char* type = "None";
    const char* direction = "none";
};

// A "Configuration" element of configuration "C"; indented puts blanks and line ends
// between the elements, as the tree writes them.
std::string ConfigurationXml(Trigger start, Trigger consecutive, Trigger stop, Motion motion = {},
                             bool indented = false)
{
    const std::string gap = indented ? "\n    " : "";
    // An absent trigger gives no text at all, not an empty element; the tests rely on that
    // difference. The value stands before the source.
    auto trigger = [&](const char* name, const char* valueName, Trigger t) {
        if (!t.source)
            return std::string();
        return gap + "<" + name + ">" + gap + "<" + valueName + ">" + t.value + "</" + valueName + ">" + gap +
               "<TriggerSource>" + t.source + "</TriggerSource>" + gap + "</" + name + ">";
    };
    return std::string("<Configuration Name=\"C\" ID=\"aConfC\">") + trigger("StartTrigger", "StartDelay", start) +
           trigger("ConsecutiveTrigger", "ConsecutiveDelay", consecutive) + trigger("StopTrigger", "StopDelay", stop) +
           gap + "<MOTF_Configuration>" + gap + "<Type>" + motion.type + "</Type>" + gap + "<Angle>45</Angle>" + gap +
           "<FixedSpeed>1200</FixedSpeed>" + gap + "<Encoder>" + gap +
           "<DistancePerRotation>2000</DistancePerRotation>" + gap + "<PulsesPerRotation>500</PulsesPerRotation>" +
           gap + "<Direction>" + motion.direction + "</Direction>" + gap + "</Encoder>" + gap +
           "</MOTF_Configuration>" + gap + "</Configuration>";
}

class Configurations : public ProcessorTest {
protected:
    // Puts the element into the tree and runs a "modify" of the configuration.
    int Translate(const std::string& xml)
    {
        EXPECT_TRUE(ReplaceNode(kConfiguration, xml));
        // A marker for whether the movement part was read: the element always says 45, so an Angle
        // still at 7.000000 means the translation did not take it over.
        Configuration()->SetAttribute("Angle", "7");
        // The command's own content has no children, so the values the tests find afterwards come
        // from the element in the tree.
        return Run("modify", kConfiguration, "<Configuration Name=\"C\" ID=\"aConfC\"/>");
    }
    // Null once the entry is gone, which HandlersByAction uses to see the deletion. Key() needs
    // the entry to exist.
    CProductConf* Configuration() const { return dynamic_cast<CProductConf*>(db.GetEntry("Product", "C")); }
    std::string Key(const char* name) const
    {
        std::string value;
        return Configuration()->GetAttribute(name, value) ? value : "<none>";
    }
};

}  // namespace

// Start, consecutive and stop triggers fill the keys beginning with A, B and S. The channel is the
// trigger's number less one and the slope is 1 for raise, 0 for fall: "trigger3raise" gives
// AInputChn 2 and ASlope 1. Blanks within a source do not matter. A row that fails still leaves
// the keys translated before the failure in the entry, as BMode 5 shows, but nothing is stored.
TEST_F(Configurations, TriggerSourcesTable)
{
    struct Row {
        Trigger start, consecutive, stop;
        int result;
        // Only the keys named here are compared; others may hold values from earlier rows.
        std::vector<std::pair<const char*, const char*>> keys;
        const char* output;
    };
    const Row rows[] = {
        {{"none"}, {nullptr}, {nullptr}, 40008, {},
         "*** <Error> TransformTriggerSourceStart() pRawContent(none)\r\n"
         "*** <Error> InsertTriggerNode(TransformTriggerSourceStart)\r\n"
         "*** <Error> TranslateNodeToDBObject(InsertTriggerNode-Start)\r\n"},
        {{"auto"}, {"none"}, {"auto"}, 0, {{"SMode", "0"}, {"SInputChn", "0"}, {"SSlope", "0"}, {"BMode", "2"}}, ""},
        {{"auto"}, {"trigger1fall"}, {"auto"}, 40044, {{"BMode", "5"}},
         "*** <Error> TransformTriggerSourceStop() triggerMode(5)\r\n"
         "*** <Error> InsertTriggerNode(TransformTriggerSourceStop)\r\n"
         "*** <Error> TranslateNodeToDBObject(InsertTriggerNode-stop)\r\n"},
        {{"trigger3raise"}, {"program"}, {nullptr}, 0,
         {{"AMode", "1"}, {"AInputChn", "2"}, {"ASlope", "1"}, {"BMode", "3"}}, ""},
        {{" trigger2 fall\t"}, {"gone"}, {nullptr}, 40043, {{"AMode", "1"}, {"AInputChn", "1"}, {"ASlope", "0"}},
         "*** <Error> TransformTriggerSourceConsecutive() pRawContent(gone)\r\n"
         "*** <Error> InsertTriggerNode(TransformTriggerSourceConsecutive)\r\n"
         "*** <Error> TranslateNodeToDBObject(InsertTriggerNode-consecutive)\r\n"},
    };
    for (const Row& row : rows) {
        for (bool indented : {false, true}) {
            // Each row needs a start source, since a std::string cannot be built from null.
            SCOPED_TRACE(std::string(row.start.source) + (indented ? " indented" : ""));
            // Emptied for each run, so that the count below is that of this run alone.
            database->calls.clear();
            EXPECT_EQ(Translate(ConfigurationXml(row.start, row.consecutive, row.stop, {}, indented)), row.result);
            EXPECT_EQ(output, row.output);
            for (const auto& [key, value] : row.keys)
                EXPECT_EQ(Key(key), value) << key;
            // Only a whole translation is stored.
            EXPECT_EQ(database->calls.size(), row.result == 0 ? 1u : 0u);
        }
    }
}

// The first character that is no digit stops the translation, and the output gives its position
// and the character: " 120" fails at content[0]. Leading zeros are dropped, so "0120" is kept as
// "120", and an empty value is accepted.
TEST_F(Configurations, TriggerValuesAreDigitsOnly)
{
    EXPECT_EQ(Translate(ConfigurationXml({"auto", " 120"}, {nullptr}, {nullptr})), 40008);
    EXPECT_EQ(output, "*** <Error> InsertTriggerNode content[0] ( )\r\n"
                      "*** <Error> TranslateNodeToDBObject(InsertTriggerNode-Start)\r\n");
    EXPECT_EQ(Translate(ConfigurationXml({"auto", "0120"}, {nullptr}, {nullptr})), 0);
    EXPECT_EQ(Key("StartDelay"), "120");
    EXPECT_EQ(Translate(ConfigurationXml({"auto", ""}, {nullptr}, {nullptr})), 0);
}

// A missing consecutive trigger ends the translation with success before the stop trigger and the
// movement. A stop source of "auto" would have set SMode to 0 and the movement Angle to 45, yet
// both keep their earlier values.
TEST_F(Configurations, WithoutConsecutiveTriggerTheRestIsNotRead)
{
    Configuration()->SetAttribute("SMode", "3");
    EXPECT_EQ(Translate(ConfigurationXml({"auto"}, {nullptr}, {"auto"}, {"Encoder", "left"})), 0);
    EXPECT_EQ(Key("SMode"), "3");
    EXPECT_EQ(Key("Angle"), "7.000000");
}

// The XML carries speed, encoder and angle in every case, so the type alone decides what is taken
// over. Encoder gives mode 1 with rotation 2, 1 or 0 for right, left or none; FixedSpeed gives
// mode 4; None gives mode 0 and leaves the angle at 7.
TEST_F(Configurations, MovementModes)
{
    const std::pair<Motion, std::vector<std::pair<const char*, const char*>>> cases[] = {
        {{"Encoder", "right"}, {{"Mode", "1"}, {"Rotation", "2"}, {"Angle", "45.000000"}, {"StartDist", "0"}}},
        {{"Encoder", "left"}, {{"Mode", "1"}, {"Rotation", "1"}}},
        {{"Encoder", "none"}, {{"Mode", "1"}, {"Rotation", "0"}}},
        {{"FixedSpeed"}, {{"Mode", "4"}, {"Speed", "1200"}, {"Angle", "45.000000"}}},
        {{"None"}, {{"Mode", "0"}, {"Angle", "7.000000"}}},
    };
    for (const auto& [motion, keys] : cases) {
        for (bool indented : {false, true}) {
            SCOPED_TRACE(std::string(motion.type) + " " + motion.direction + (indented ? " indented" : ""));
            // The consecutive trigger has to be there, even as "none", or the movement would not
            // be read.
            EXPECT_EQ(Translate(ConfigurationXml({"auto"}, {"none"}, {"auto"}, motion, indented)), 0);
            for (const auto& [key, value] : keys)
                EXPECT_EQ(Key(key), value) << key;
        }
    }
}

TEST_F(Configurations, HandlersByAction)
{
    ASSERT_TRUE(ReplaceNode(kConfiguration, ConfigurationXml({"auto"}, {"none"}, {"auto"})));
    const std::string start = std::string(kConfiguration) + "/StartTrigger/TriggerSource";
    // A change to a node inside the configuration is enough to store the whole configuration.
    EXPECT_EQ(Run("modify", start, "<TriggerSource>auto</TriggerSource>"), 0);
    EXPECT_EQ(Run("appendchild", std::string(kConfiguration) + "/StartTrigger", "<TriggerSource/>"), 41001);
    EXPECT_EQ(Run("delete", "/Root/Databases/Database/Configurations", "<Configurations/>"), 41001);
    // One call after three commands: the two that ended with 41001 did not reach the database.
    EXPECT_EQ(database->calls, (std::vector<std::string>{"StoreProductConfig(C, C, update)"}));
    // A configuration that exists already cannot be appended again.
    EXPECT_EQ(Run("appendchild", "/Root/Databases/Database/Configurations", ConfigurationXml({"auto"}, {"none"}, {"auto"})),
              40119);
    // Deleting it erases it (nothing observes it here).
    database->calls.clear();
    // For a delete the path names the parent and the content the child to remove, whereas a modify
    // names the element itself in the path.
    EXPECT_EQ(Run("delete", "/Root/Databases/Database/Configurations", "<Configuration Name=\"C\" ID=\"aConfC\"/>"), 0);
    EXPECT_EQ(Configuration(), nullptr);
    EXPECT_EQ(database->calls, (std::vector<std::string>{"EraseServerEntry(Product, C)", "RefreshFileDialog()"}));
}

}  // namespace qx::test
