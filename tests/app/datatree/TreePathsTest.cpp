/*
 * Checks the XPath constants of qx::treepath, first as plain text and then by looking nodes up in
 * trees. The first two tests walk AllNamedPaths(), and both depend on a parent standing before its
 * children in that list. The others pin the exact texts of paths with indexes, predicates or open
 * ends and run lookups on small hand-written trees, reading the results through FindNodeAt and
 * TextAt.
 */
#include "app/datatree/TreePaths.h"

#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "TreeTestSupport.h"
#include "app/datatree/XPathFragments.h"

namespace {

namespace tp = qx::treepath;
using qx::test::LoadTree;
using qx::test::TextAt;

// Each path is cut at its last slash: "/Root/Lasers" gives the parent "/Root" and the step
// "Lasers". The parent must already be in the set, because the next test creates the nodes in list
// order and needs the owner to exist first.
TEST(TreePaths, EveryNamedPathIsAbsoluteAndItsParentIsNamedFirst)
{
    std::set<std::string_view> seen;
    for (const char* path : tp::AllNamedPaths()) {
        SCOPED_TRACE(path);
        const std::string_view text = path;
        // With position 0, rfind can match only at the start, so this is a prefix test. A text
        // like "/Rootx" gets through here but fails below, because its parent is the empty string,
        // which is never in the set.
        EXPECT_EQ(text.rfind("/Root", 0), 0u);
        // The set compares characters and not pointers, so two constants with the same text are
        // caught as well.
        EXPECT_TRUE(seen.insert(text).second) << "named twice";
        if (text == "/Root")
            continue;
        const std::string_view parent = text.substr(0, text.rfind('/'));
        EXPECT_TRUE(seen.count(parent)) << "parent not named before";
        const std::string_view step = text.substr(text.rfind('/') + 1);
        EXPECT_FALSE(step.empty());
        // A step is used as an element or attribute name in the next test, so predicates, quotes
        // and blanks are barred. A leading '@' stays allowed, as it marks an attribute.
        EXPECT_EQ(step.find_first_of("[]\" "), std::string_view::npos);
    }
    // The total includes "/Root", which is inserted before the loop skips it. Adding or removing a
    // named path means changing this number too.
    EXPECT_EQ(seen.size(), 292u);
}

TEST(TreePaths, EveryNamedPathFindsItsNodeInATreeThatHasIt)
{
    // A tree that holds exactly the outline: each path selects its own node, which
    // also proves every text is a valid XPath location.
    CXmlDomTreeCtrl tree(nullptr);
    xmlDocPtr doc = tree.GetDocument();
    xmlNodePtr root = CXmlLibWrapper::GetRootElement(doc);
    // The root of a new tree can already have children, which would mix with the outline. The
    // first child is fetched anew on each turn, since a freed node cannot lead to its sibling.
    while (xmlNodePtr child = CXmlLibWrapper::GetChildren(root))
        CXmlLibWrapper::FreeNode(child);
    for (const char* path : tp::AllNamedPaths()) {
        std::string_view text = path;
        if (text == "/Root")
            continue;
        const std::string parent(text.substr(0, text.rfind('/')));
        const std::string step(text.substr(text.rfind('/') + 1));
        // The owner was created in an earlier turn, as parents come first in the list. ASSERT ends
        // the test here because a null owner would be passed on to NewProp or NewChild.
        xmlNodePtr owner = tree.FindNodeAt(parent.c_str());
        ASSERT_NE(owner, nullptr) << parent;
        // For "@Apply" the name handed to NewProp starts one character later, giving the attribute
        // "Apply"; any other step becomes a child element.
        if (step[0] == '@')
            ASSERT_NE(CXmlLibWrapper::NewProp(owner, step.c_str() + 1, "v"), nullptr);
        else
            ASSERT_NE(CXmlLibWrapper::NewChild(owner, step.c_str()), nullptr);
    }
    for (const char* path : tp::AllNamedPaths()) {
        SCOPED_TRACE(path);
        // Starts at a value other than 0, so that the 0 expected below shows that FindNode has set
        // it.
        int code = -1;
        xmlNodePtr node = tree.FindNode(path, code);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(code, 0);
        // Going back from the node to its path proves that the lookup reached the node meant by
        // the path, not just some node.
        auto computed = CXmlLibWrapper::GetNodePath(node, true);
        EXPECT_STREQ(computed.get(), path);
    }
}

TEST(TreePaths, ExactTextsOfTheExtraPaths)
{
    struct Row {
        const char* constant;
        const char* text;
    };
    // The rel texts start with a slash because they are appended to a laser path. Those ending in
    // "=" leave the predicate open, so the caller has to add the value and the closing bracket.
    const Row rows[] = {
        {tp::laser::kComponentsTypePrefix, "/Root/Lasers/Laser/Components/Type/"},
        {tp::laser::rel::kComponentsScanner, "/Components/Scanner/"},
        {tp::laser::rel::kComponentsFocusShifter, "/Components/FocusShifter/"},
        {tp::laser::rel::kComponentsLens, "/Components/Lens/"},
        {tp::laser::rel::kComponentsTube, "/Components/Tube/"},
        {tp::laser::rel::kLaserConfiguration, "/LaserConfiguration/"},
        {tp::laser::rel::kInterfaceEth0, "/LaserConfiguration/Networks/Interface[InterfaceName=\"eth0\"]"},
        {tp::laser::rel::kInterfaceEth0Alias, "/LaserConfiguration/Networks/Interface[InterfaceName=\"eth0:0\"]"},
        {tp::laser1::kOperationErrorMessages, "/Root/Lasers/Laser[1]/Operation/ErrorMessages"},
        {tp::laser1::kComponentsIMPCameraFOV, "/Root/Lasers/Laser[1]/Components/IMP/Camera/FOV"},
        {tp::db::kActualLineSetupText, "/Root/Databases/Database/LineSetups/ActualLineSetup/text()"},
        {tp::db::kActualLineSetup,
         "/Root/Databases/Database/LineSetups/LineSetup[attribute::ID=/Root/Databases/Database/LineSetups/"
         "ActualLineSetup/text()]"},
        {tp::db::kTemplateIdPrefix, "/Root/Databases/Database/Templates/Template[attribute::ID="},
        {tp::db::kFontNamePrefix, "/Root/Databases/Database/Fonts/Font[attribute::Name="},
        {tp::db::kTemplateSequenceIdPrefix, "/Root/Databases/Database/TemplateSequences/TemplateSequence[attribute::ID="},
        {tp::db::kLineSetupIdPrefix, "/Root/Databases/Database/LineSetups/LineSetup[attribute::ID="},
        {tp::machine::kMachineStatesLaserheadCollision, "/Root/MachineControl/MachineStates/LaserheadCollision"},
        {tp::axes::kProfilesCurrentAxisSWEnd1Limit, "/Root/AxesControl/Profiles/Current/Axis/SWEnd1Limit"},
        {tp::laser::kComponentsExtInterfaceExtIntfNetworkAttrApply,
         "/Root/Lasers/Laser/Components/ExtInterface/ExtIntfNetwork/@Apply"},
    };
    for (const Row& row : rows)
        EXPECT_STREQ(row.constant, row.text);
}

TEST(TreePaths, LookupsAreCaseSensitive)
{
    CXmlDomTreeCtrl tree(nullptr);
    LoadTree(tree, "<Root><MachineControl><MachineStates><LaserHeadCollision/><Startswitch/>"
                   "</MachineStates></MachineControl></Root>");
    // The tree spells the element with a capital H and the constant with a small one, so nothing
    // is found. The second lookup succeeds in the same tree, which shows that the miss comes from
    // the case alone.
    EXPECT_EQ(tree.FindNodeAt(tp::machine::kMachineStatesLaserheadCollision), nullptr);
    EXPECT_NE(tree.FindNodeAt(tp::machine::kMachineStatesStartswitch), nullptr);
}

TEST(TreePaths, ActualLineSetup)
{
    struct Row {
        const char* actual;
        const char* expected;  // Name of the selected line setup, or "<none>"
    };
    // The path compares each ID with the text of ActualLineSetup. "L2" matches the second setup;
    // an empty element has no text node, and comparing with an empty node set is false in XPath;
    // "L9" matches no ID.
    const Row rows[] = {{"L2", "second"}, {"", "<none>"}, {"L9", "<none>"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.actual);
        CXmlDomTreeCtrl tree(nullptr);
        LoadTree(tree, std::string("<Root><Databases><Database><LineSetups>"
                                   "<LineSetup ID=\"L1\" Name=\"first\"/><LineSetup ID=\"L2\" Name=\"second\"/>"
                                   "<ActualLineSetup>") +
                           row.actual + "</ActualLineSetup></LineSetups></Database></Databases></Root>");
        qx::XmlText name(CXmlLibWrapper::GetProp(tree.FindNodeAt(tp::db::kActualLineSetup), "Name"));
        EXPECT_EQ(name ? std::string(name.get()) : "<none>", row.expected);
    }
}

TEST(TreePaths, SystemStateWithAndWithoutIndexReachTheFirstLaser)
{
    CXmlDomTreeCtrl tree(nullptr);
    LoadTree(tree, "<Root><Lasers><Laser><Operation><SystemState>one</SystemState></Operation></Laser>"
                   "<Laser><Operation><SystemState>two</SystemState></Operation></Laser></Lasers></Root>");
    // Without an index the path matches both lasers, and the lookup must settle on the first in
    // document order, the same node that Laser[1] names.
    EXPECT_EQ(TextAt(tree, tp::laser::kOperationSystemState), "one");
    EXPECT_EQ(TextAt(tree, tp::laser1::kOperationSystemState), "one");
}

TEST(TreePaths, InterfacesAreSelectedByTheirName)
{
    CXmlDomTreeCtrl tree(nullptr);
    // The wanted "eth0" stands last and "eth0:0" before it, so neither taking the first interface
    // nor matching only the start of the name would give "a".
    LoadTree(tree, "<Root><Lasers><Laser><LaserConfiguration><Networks>"
                   "<Interface><InterfaceName>eth1</InterfaceName><IP>c</IP></Interface>"
                   "<Interface><InterfaceName>eth0:0</InterfaceName><IP>b</IP></Interface>"
                   "<Interface><InterfaceName>eth0</InterfaceName><IP>a</IP></Interface>"
                   "</Networks></LaserConfiguration></Laser></Lasers></Root>");
    const std::string eth0 = std::string(tp::laser::kLaser) + tp::laser::rel::kInterfaceEth0 + "/IP";
    const std::string alias = std::string(tp::laser::kLaser) + tp::laser::rel::kInterfaceEth0Alias + "/IP";
    EXPECT_EQ(TextAt(tree, eth0.c_str()), "a");
    EXPECT_EQ(TextAt(tree, alias.c_str()), "b");
    auto built = qx::ChildTextPredicate("InterfaceName", "eth0");
    ASSERT_TRUE(built);
    // The built predicate has to be [InterfaceName="eth0"] to the character, so that paths built
    // at run time and the constant stay interchangeable.
    EXPECT_EQ(std::string("/LaserConfiguration/Networks/Interface") + *built, tp::laser::rel::kInterfaceEth0);
}

}  // namespace
