/*
 * Sends XML commands to a command processor and checks which entry of its handler table answers
 * them. Run takes an action, a location in the tree and an element. The location must exist, then
 * a path key is tried before the element's name, and a command that matches neither gets 40001.
 * The tests read the returned code and the text left in output, and many also check that the
 * recorded database calls or the dumped tree stayed as they were.
 */
#include <algorithm>
#include <cstring>

#include "ProcessorTestSupport.h"
#include "app/datatree/TreePaths.h"

namespace qx::test {

namespace {

constexpr char kTemplateA[] = "/Root/Databases/Database/Templates/Template[attribute::ID=\"tA\"]";
// Built at start-up from a constexpr array, so the template path is ready whatever the order of
// initialisation.
const std::string kVariables = std::string(kTemplateA) + "/Variables";

// Comparisons take in the whole text, so the closing carriage return and line feed count as well.
std::string Loc(const char* point) { return std::string("*** Error at ExecuteHandler Loc(") + point + ")\r\n"; }

}  // namespace

TEST_F(ProcessorTest, ALocationOutsideTheTreeGivesTheLookupCode)
{
    // "Clock" is a name key that answers 0 under an existing location, so 45023 comes from the
    // location alone.
    EXPECT_EQ(Run("modify", "/Root/Nowhere", "<Clock>1</Clock>"), 45023);
    EXPECT_EQ(output, Loc("01"));
}

TEST_F(ProcessorTest, APathKeyWinsOverTheElementNameForEveryAction)
{
    AddPath("/Root/AxesControl/Motion");
    // "Root" as a name would answer 40001; "Motion" is no name key at all.
    const std::pair<const char*, const char*> commands[] = {
        {"modify", "<Root/>"}, {"appendchild", "<Root/>"}, {"delete", "<Motion/>"}};
    // A modify or append is looked up under the location itself, a delete under the location plus
    // the element's name, here "/Root/AxesControl/Motion".
    for (const auto& [action, element] : commands) {
        SCOPED_TRACE(action);
        EXPECT_EQ(Run(action, "/Root/AxesControl", element), 0);
        EXPECT_EQ(output, "");
    }
    EXPECT_TRUE(database->calls.empty());
}

TEST_F(ProcessorTest, ADeletionIsKeyedByTheDeletedPathThenByItsName)
{
    // "/.../Variables/Variable" is no key; the name "Variable" is.
    EXPECT_EQ(Run("delete", kVariables, "<Variable Name=\"P\" ID=\"p1\"/>"), 40112);
    // P, which a text field shows, is answered with 40112 above, while x9 is answered with 0.
    EXPECT_EQ(Run("delete", kVariables, "<Variable Name=\"X\" ID=\"x9\"/>"), 0);
    EXPECT_EQ(output, "");
}

TEST_F(ProcessorTest, AnAppendIsKeyedByTheReceivingNode)
{
    EXPECT_EQ(Run("appendchild", kVariables, "<Variable Name=\"N\" ID=\"n1\"/>"), 0);
    // The element's name plays no part in an append: "Other" still reaches the handler of the
    // Variables path. A missed look-up would answer 40001 and leave a location text.
    EXPECT_EQ(Run("appendchild", kVariables, "<Other/>"), 41001);
    EXPECT_EQ(output, "");
}

TEST_F(ProcessorTest, NeitherPathNorNameAKeyGives40001)
{
    EXPECT_EQ(Run("modify", "/Root/Databases", "<NoSuchKey/>"), 40001);
    EXPECT_EQ(output, Loc("06"));
    // Without a name for the look-up.
    EXPECT_EQ(Run("modify", "/Root/Databases", ""), 40006);
    // The text of the run before is gone, so output holds the last run only.
    EXPECT_EQ(output, Loc("04"));
}

TEST_F(ProcessorTest, DispatchActionByAction)
{
    CommandElement element("<ValueQueue/>");
    // Called directly, without the look-up: "modify" and a null action are not routed to the
    // append and delete targets, whose answer would be 40001.
    EXPECT_EQ(processor->DispatchAction("modify", "/Root", element.get()), 41001);
    EXPECT_EQ(processor->DispatchAction(nullptr, "/Root", element.get()), 41001);
    // The action targets of this processor answer 40001.
    EXPECT_EQ(processor->DispatchAction("appendchild", "/Root", element.get()), 40001);
    EXPECT_EQ(processor->DispatchAction("delete", "/Root", element.get()), 40001);
    EXPECT_TRUE(CXmlCommandProcessor::IsModifyAction("modify"));
    // The match is exact in case and accepts null. The cast gives all four entries one type,
    // without which the braced list would not compile.
    for (const char* other : {"Modify", "delete", "", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(CXmlCommandProcessor::IsModifyAction(other));
}

TEST_F(ProcessorTest, TheTableHoldsEachKeyOnceAndBorrowsTheTreesPaths)
{
    const auto& table = processor->GetHandlerTable();
    // 132 path keys and 496 name keys make 628. A key added to or dropped from the table has to
    // change these counts.
    EXPECT_EQ(table.size(), 628u);
    const auto paths = std::count_if(table.begin(), table.end(), [](const auto& entry) { return entry.first[0] == '/'; });
    EXPECT_EQ(paths, 132);
    EXPECT_EQ(table.size() - paths, 496u);
    // Path keys are the tree's own constants, not copies.
    const auto named = qx::treepath::AllNamedPaths();
    for (const auto& [key, handler] : table) {
        EXPECT_NE(handler, nullptr) << key;
        if (key[0] == '/') {
            EXPECT_NE(std::find(named.begin(), named.end(), key), named.end()) << key;
        }
    }
    // Building again inserts nothing new.
    processor->BuildHandlerTable();
    EXPECT_EQ(processor->GetHandlerTable().size(), 628u);
}

TEST_F(ProcessorTest, FixedAnswersForEveryAction)
{
    // A 40001 in this table is a handler's own answer, because output stays empty, whereas a
    // missed look-up leaves Loc("06").
    const std::pair<const char*, int> keys[] = {
        {"Root", 40001},           {"DateOffsetUnit", 41001}, {"DateOffsetValue", 41001},
        {"TimeOffsetUnit", 41001}, {"TimeOffsetValue", 41001}, {"RepeatValue", 41001},
        {"Clock", 0},              {"PrintCounterValue", 0},  {"LayerRepeat", 0},
        {"ModifiedByQX", 40001},   {"Tuning", 40001},         {"Prompt", 40001},
    };
    // Taken before the first command, so that even the keys answering 0 are shown to leave the
    // tree alone.
    const std::string before = DumpTree(*tree);
    for (const auto& [name, result] : keys) {
        // "appendchild" is left out because it is keyed by the receiving node, so these names
        // would not choose the handler.
        for (const char* action : {"modify", "delete"}) {
            SCOPED_TRACE(std::string(name) + " " + action);
            EXPECT_EQ(Run(action, "/Root/Databases", "<" + std::string(name) + ">1</" + name + ">"), result);
            EXPECT_EQ(output, "");
        }
    }
    EXPECT_EQ(DumpTree(*tree), before);
    EXPECT_TRUE(database->calls.empty());
    EXPECT_TRUE(executor.calls.empty());
}

TEST_F(ProcessorTest, TypeIsServedByItsPath)
{
    // A configuration's movement type reaches the configuration's handler.
    const std::string type = "/Root/Databases/Database/Configurations/Configuration/MOTF_Configuration/Type";
    ASSERT_TRUE(ReplaceNode("/Root/Databases/Database/Configurations/Configuration/StartTrigger",
                            "<StartTrigger><StartDelay>0</StartDelay><TriggerSource>auto</TriggerSource></StartTrigger>"));
    EXPECT_EQ(Run("modify", type, "<Type>None</Type>"), 0);
    EXPECT_EQ(database->calls, (std::vector<std::string>{"StoreProductConfig(C, C, update)"}));
    // Emptied here so that the last check of the test covers just the two commands that follow.
    database->calls.clear();
    // The axis hardware's own path key; any other "Type" has none.
    AddPath("/Root/AxesControl/AXCInstallation/Axes/Axis/Hardware/Type");
    EXPECT_EQ(Run("modify", "/Root/AxesControl/AXCInstallation/Axes/Axis/Hardware/Type", "<Type>1</Type>"), 0);
    AddPath("/Root/Lasers/Type");
    // The path has been added, so the location is found; 40001 with Loc("06") means that neither
    // path nor name is a key.
    EXPECT_EQ(Run("modify", "/Root/Lasers/Type", "<Type>1</Type>"), 40001);
    EXPECT_EQ(output, Loc("06"));
    EXPECT_TRUE(database->calls.empty());
}

TEST_F(ProcessorTest, MachineControlKeysAreLeftToTheConcreteProcessor)
{
    for (const char* path : {"/Root/MachineControl", "/Root/MachineControl/MachineOperation/SequenceMode",
                             "/Root/Lasers/Laser/Components/ExtInterface/ExtIntfType"}) {
        SCOPED_TRACE(path);
        AddPath(path);
        // The element is named after the last step of the path, such as "SequenceMode". Each path
        // listed has a slash, so strrchr does not return null here.
        const char* name = std::strrchr(path, '/') + 1;
        EXPECT_EQ(Run("modify", path, "<" + std::string(name) + "/>"), 40001);
        // Empty output tells this 40001 from a missed look-up: the key is in the table and its
        // handler declines.
        EXPECT_EQ(output, "");
    }
}

// --- variables ------------------------------------------------------------------------------------------

TEST_F(ProcessorTest, AVariableFieldChangeUpdatesTheTemplateOnlyWhenAGraphicObjectUsesIt)
{
    // Variable "P" (ID p1) is shown by the text field; a new variable "N" is not.
    const std::string used = kVariables + "/Variable[attribute::ID=\"p1\"]/Prompt/MaxLength";
    EXPECT_EQ(Run("modify", used, "<MaxLength>12</MaxLength>"), 40000);
    // The replacement keeps the name P but takes the ID zz, which the text field does not show, so
    // the next change answers 0 instead of 40000.
    ASSERT_TRUE(ReplaceNode(kVariables + "/Variable[attribute::ID=\"p1\"]",
                            "<Variable Name=\"P\" ID=\"zz\"><Prompt><MaxLength>3</MaxLength></Prompt></Variable>"));
    EXPECT_EQ(Run("modify", kVariables + "/Variable[attribute::ID=\"zz\"]/Prompt/MaxLength", "<MaxLength>4</MaxLength>"),
              0);
    // Only "modify" is taken; a field outside any variable is missing one.
    EXPECT_EQ(Run("delete", kVariables + "/Variable[attribute::ID=\"zz\"]/Prompt", "<MaxLength/>"), 41001);
    EXPECT_EQ(Run("modify", "/Root/Databases", "<MaxLength/>"), 40000);
}

}  // namespace qx::test
