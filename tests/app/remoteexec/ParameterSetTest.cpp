/*
 * Runs XML commands (modify, appendchild, delete) on parameter sets and checks the result code,
 * the calls made to the server side and the state of the local database. PrepareDatabase gives the
 * indices fixed IDs before the base fixture builds the tree, so that the locations in the commands
 * find their nodes. A modify takes its values from the tree, which the tests therefore change
 * first; an append or delete works from the element handed to Run. The recorded calls and preset
 * answers last for a whole test, so they are cleared or changed between its steps.
 */
#include "ProcessorTestSupport.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"

namespace qx::test {

namespace {

constexpr char kSets[] = "/Root/Databases/Database/ParameterSets";
const std::string kSetPS = std::string(kSets) + "/ParameterSet[attribute::ID=\"aSetPS\"]";
const std::string kSetPS2 = std::string(kSets) + "/ParameterSet[attribute::ID=\"aSetPS2\"]";

// Does nothing when notified; being attached is enough to make a set count as observed.
class Watcher final : public PObserver {
public:
    void Update(CSubject*) override {}
};

// "PS" with the indices aIdx1 and aIdx2, "PS2" with aIdx3.
class ParameterSets : public ProcessorTest {
protected:
    // Runs before the tree is built, so the IDs set here appear in the tree. The sets must already
    // be in the database, since Set is used unchecked.
    void PrepareDatabase() override
    {
        const std::pair<const char*, std::vector<const char*>> sets[] = {{"PS", {"aIdx1", "aIdx2"}},
                                                                          {"PS2", {"aIdx3"}}};
        for (const auto& [name, indices] : sets) {
            auto* set = Set(name);
            for (std::size_t i = 0; i < indices.size(); ++i) {
                auto parameter = set->NewParameter();
                parameter->SetUuid(indices[i]);
                // The list counts from 0 but the set's levels from 1, so aIdx1 lands at level 1
                // and aIdx2 at level 2.
                ASSERT_TRUE(set->SetParameter(std::move(parameter), static_cast<int>(i) + 1));
            }
        }
    }
    CParameterSet* Set(const char* name) const { return dynamic_cast<CParameterSet*>(db.GetEntry("PSet", name)); }
    // The set and the level must exist. The result of GetAttribute is not looked at, so a missing
    // attribute shows up as a failed comparison.
    std::string Value(const char* set, int index, const char* name) const
    {
        std::string value;
        Set(set)->GetParameter(index)->GetAttribute(name, value);
        return value;
    }
};

}  // namespace

TEST_F(ParameterSets, AValueChangeStoresTheWholeSetFromTheTree)
{
    const std::string index2 = kSetPS + "/Indices/Index[attribute::ID=\"aIdx2\"]";
    // This index is changed in the tree but not named in the command that follows. Finding 700 in
    // the set afterwards proves that the whole set was read again.
    ASSERT_EQ(tree->SetNodeContent((kSetPS + "/Indices/Index[attribute::ID=\"aIdx1\"]/vMark").c_str(), "700"), 0);
    ASSERT_EQ(tree->SetNodeContent((index2 + "/vMark").c_str(), "500"), 0);
    EXPECT_EQ(Run("modify", index2 + "/vMark", "<vMark>500</vMark>"), 0);
    EXPECT_EQ(database->calls, (std::vector<std::string>{"StoreParameterSet(PS, PS, update)"}));
    // The store gets the node of the set, although the command's location points at a single value
    // deep below it.
    EXPECT_EQ(database->storedElement, tree->FindNodeAt(kSetPS.c_str()));
    EXPECT_EQ(database->storedSet, Set("PS"));
    // Both indices came from the tree, not only the changed value.
    EXPECT_EQ(Value("PS", 1, "vMark"), "700");
    EXPECT_EQ(Value("PS", 2, "vMark"), "500");
    // The store's own code comes back.
    database->storeResult = 40107;
    EXPECT_EQ(Run("modify", index2 + "/vMark", "<vMark>500</vMark>"), 40107);
    EXPECT_EQ(Run("appendchild", index2 + "/vMark", "<vMark>500</vMark>"), 41001);
}

TEST_F(ParameterSets, AppendingBelowAStoredSetFindsItsIdTaken)
{
    // The location lies inside a set that is already stored, so both appends end with the same
    // code, whether they add an index or a value, and nothing reaches the store.
    EXPECT_EQ(Run("appendchild", kSetPS + "/Indices", "<Index ID=\"aNew\"/>"), 40119);
    EXPECT_EQ(Run("appendchild", kSetPS + "/Indices/Index[attribute::ID=\"aIdx1\"]", "<vMark>1</vMark>"), 40119);
    EXPECT_TRUE(database->calls.empty());
}

TEST_F(ParameterSets, OnlyTheLastIndexOfASetWithSeveralCanBeDeleted)
{
    const std::string indices = kSetPS + "/Indices";
    // An index that is not the last and an element without an ID are both answered with 1, while
    // the single index of PS2 has its own code, 40109.
    EXPECT_EQ(Run("delete", indices, "<Index ID=\"aIdx1\"/>"), 1);
    EXPECT_EQ(Run("delete", indices, "<Index/>"), 1);
    EXPECT_EQ(Run("delete", kSetPS2 + "/Indices", "<Index ID=\"aIdx3\"/>"), 40109);
    EXPECT_TRUE(database->calls.empty());
    EXPECT_EQ(Run("delete", indices, "<Index ID=\"aIdx2\"/>"), 0);
    // The number passed is the present count, 2. The recording database removes nothing, so aIdx2
    // is still the last index when the refusal is tried next.
    EXPECT_EQ(database->calls, (std::vector<std::string>{"SetParameterSetMaxUsedIndex(PS, 2)"}));
    database->answer = false;
    EXPECT_EQ(Run("delete", indices, "<Index ID=\"aIdx2\"/>"), 40111);
}

TEST_F(ParameterSets, AnObservedSetIsNotErased)
{
    Watcher watcher;
    Set("PS")->Attach(&watcher);
    EXPECT_EQ(Run("delete", kSets, "<ParameterSet Name=\"PS\" ID=\"aSetPS\"/>"), 40112);
    EXPECT_NE(Set("PS"), nullptr);
    EXPECT_TRUE(database->calls.empty());
    // The watcher is a local object, so it has to be detached before it goes out of scope; PS
    // would otherwise keep a pointer to it.
    Set("PS")->Detach(&watcher);

    EXPECT_EQ(Run("delete", kSets, "<ParameterSet Name=\"PS2\" ID=\"aSetPS2\"/>"), 0);
    EXPECT_EQ(Set("PS2"), nullptr);
    EXPECT_EQ(database->calls, (std::vector<std::string>{"EraseServerEntry(PSet, PS2)", "RefreshFileDialog()"}));
    // PS2 has just been erased, so naming it again gives 40107; an element without a name gives
    // 40006 even though its ID is known.
    const std::pair<const char*, int> failures[] = {{"<ParameterSet Name=\"PS2\"/>", 40107},
                                                    {"<ParameterSet ID=\"aSetPS\"/>", 40006}};
    for (const auto& [element, result] : failures)
        EXPECT_EQ(Run("delete", kSets, element), result) << element;
}

TEST_F(ParameterSets, ATemplateGoesWithItsOrderFirst)
{
    const char* templates = "/Root/Databases/Database/Templates";
    // With the order's erasure refused, the template must stay and its own erasure must not even
    // be asked for.
    database->refusedErasures = {"Order"};
    EXPECT_EQ(Run("delete", templates, "<Template Name=\"C\" ID=\"tC\"/>"), 40101);
    EXPECT_NE(db.GetEntry("Template", "C"), nullptr);
    EXPECT_EQ(database->calls, (std::vector<std::string>{"EraseServerEntry(Order, C)"}));

    database->refusedErasures.clear();
    database->calls.clear();
    EXPECT_EQ(Run("delete", templates, "<Template Name=\"B\" ID=\"tB\"/>"), 0);
    EXPECT_EQ(db.GetEntry("Template", "B"), nullptr);
    EXPECT_EQ(db.GetEntry("Order", "B"), nullptr);
    EXPECT_EQ(database->calls, (std::vector<std::string>{"EraseServerEntry(Order, B)", "EraseServerEntry(Template, B)",
                                                          "RefreshFileDialog()"}));
}

TEST_F(ParameterSets, ManualModeFollowsTheElementAfterTheIndices)
{
    // Compact and indented forms of the same set read alike.
    const std::string indices = "<Indices><Index ID=\"aIdx1\"><vMark>100</vMark></Index>"
                                "<Index ID=\"aIdx2\"><vMark>200</vMark></Index></Indices>";
    // The line breaks and blanks become text nodes between the elements, which the reader has to
    // pass over to find the indices and the manual mode.
    const std::string indented = "<Indices>\n  <Index ID=\"aIdx1\">\n    <vMark>100</vMark>\n  </Index>\n"
                                 "  <Index ID=\"aIdx2\">\n    <vMark>200</vMark>\n  </Index>\n</Indices>";
    const std::pair<std::string, bool> cases[] = {
        {indices, true}, {indices + "<ManualMode>0</ManualMode>", false}, {indices + "<ManualMode>1</ManualMode>", true},
        {"\n  " + indented + "\n  <ManualMode>0</ManualMode>\n", false}, {"\n  " + indented + "\n", true}};
    for (const auto& [content, manual] : cases) {
        SCOPED_TRACE(content);
        // Set to the opposite of the expected value first, so the check cannot pass on what was
        // there before. Without a ManualMode element the expected mode is true.
        Set("PS")->SetManualMode(!manual);
        ASSERT_TRUE(ReplaceNode(kSetPS, "<ParameterSet Name=\"PS\" ID=\"aSetPS\">" + content + "</ParameterSet>"));
        // The command's element has no children; the indices and the mode come from the node just
        // replaced in the tree.
        EXPECT_EQ(Run("modify", kSetPS, "<ParameterSet Name=\"PS\" ID=\"aSetPS\"/>"), 0);
        EXPECT_EQ(Set("PS")->GetManualMode(), manual);
        EXPECT_EQ(Value("PS", 1, "vMark"), "100");
        EXPECT_EQ(Value("PS", 2, "vMark"), "200");
    }
}

TEST_F(ParameterSets, ANewSetIsMadeFromTheAppendedElement)
{
    const std::string element = "<ParameterSet Name=\"PS3\" ID=\"aSetPS3\"><Indices><Index ID=\"aIdx9\">"
                                "<vMark>300</vMark></Index></Indices></ParameterSet>";
    EXPECT_EQ(Run("appendchild", kSets, element), 0);
    // The stored name is empty for a new set. The set can be looked up below because
    // RecordingDatabase inserts what it is told to create.
    EXPECT_EQ(database->calls, (std::vector<std::string>{"StoreParameterSet(PS3, , create)"}));
    ASSERT_NE(Set("PS3"), nullptr);
    EXPECT_EQ(Set("PS3")->GetUuid(), "aSetPS3");
    EXPECT_EQ(Set("PS3")->GetParameter(1)->GetUuid(), "aIdx9");
    EXPECT_EQ(Value("PS3", 1, "vMark"), "300");
    // A bad index element stores nothing.
    database->calls.clear();
    // The index has no ID and its value is empty; the command ends with 40007 before the store is
    // called.
    EXPECT_EQ(Run("appendchild", kSets,
                  "<ParameterSet Name=\"PS4\" ID=\"aSetPS4\"><Indices><Index><vMark/></Index></Indices></ParameterSet>"),
              40007);
    EXPECT_TRUE(database->calls.empty());
}

}  // namespace qx::test
