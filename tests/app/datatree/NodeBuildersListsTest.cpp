// Job sequences and lists, default objects, deleted objects and line setups.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NodeBuildersSupport.h"
#include "TreeTestSupport.h"
#include "app/datatree/CXmlConfigToLineSetup.h"
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ObjectNodeBuilder.h"
#include "app/datatree/DataTreeCodes.h"
#include "core/model/CProductConf.h"
#include "core/orders/COrderMap.h"
#include "core/orders/CSequentialOrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"

namespace {

using W = CXmlLibWrapper;
using qx::test::ChildNames;
using qx::test::ChildText;
using qx::test::Prop;
namespace code = qx::treecode;

// Shared by the Defaults and LineSetups fixtures. The three default elements and LineSetups start
// empty, so text or children found in them later were written by the code under test.
const char kDefaultsTree[] =
    "<Root><Databases><Database><Defaults><Default_ParameterSet/><Default_Configuration/><Default_Font/>"
    "</Defaults><LineSetups/></Database></Databases><Lasers/><TestNode/></Root>";

// Pads the decimal form of n with zeros to the 12 digits of the last UUID group: Uuid(21) ends in
// "000000000021". A 32-bit int has at most 11 characters, so 12 - text.size() cannot wrap.
std::string Uuid(int n)
{
    std::string text = std::to_string(n);
    return "a0000000-0000-0000-0000-" + std::string(12 - text.size(), '0') + text;
}

// Stores a stand-in object with a UUID under (category, name).
void Store(CPerDatabase& database, const char* category, const char* name, int uuid)
{
    // The pointer owns the object until the insert has succeeded. ASSERT_TRUE returns from this
    // helper on failure, and the object is then freed here; after success release() leaves it to
    // the database.
    auto object = std::make_unique<CTextString>(&database);
    // Passing 0 stores an object that has no UUID attribute, which is how "NoUuid" is made.
    if (uuid > 0)
        object->SetAttribute("UUID", Uuid(uuid).c_str());
    ASSERT_TRUE(database.InsertEntry(object.get(), category, name));
    object.release();
}

// Records which object is the default of a category: the entry sits under "Defaults" with the
// category as its key, and its text is the object's name. The name need not belong to a stored
// object. A failed ASSERT here ends this helper, not the calling test.
void StoreDefaultName(CPerDatabase& database, const char* category, const char* name)
{
    auto entry = std::make_unique<CTextString>(&database);
    entry->SetText(name);
    ASSERT_TRUE(database.InsertEntry(entry.get(), "Defaults", category));
    entry.release();
}

// Offers two jobs with UUIDs and one without. The database is declared before the tree, so it is
// destroyed after it.
class NodeLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        Store(database, "Template", "J1", 1);
        Store(database, "Template", "J2", 2);
        Store(database, "Template", "NoUuid", 0);
    }

    CPerDatabase database;
    CXmlDomTreeCtrl tree{nullptr};
};

// Builds the same job sequence in both modes. The mode alone decides the element, container and
// child names, while the rules for skipping jobs stay the same.
TEST_F(NodeLists, SequenceAndBatch)
{
    struct Row {
        int mode;
        const char* element;
        const char* container;
        const char* child;
    };
    const Row rows[] = {{0, "TemplateBatch", "TemplateBatchElements", "BatchTemplateID"},
                        {1, "TemplateSequence", "TemplateSequenceElements", "SequenceTemplateID"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.element);
        CSequentialOrder sequence(&database);
        sequence.SetAttribute("UUID", Uuid(9).c_str());
        sequence.SetMode(row.mode);
        // "Missing" has no database entry and "NoUuid" has no UUID, so both are left out. The
        // remaining J2, J1, J2 must come out as UUIDs 2, 1, 2: the order is kept and the repeated
        // job is written twice.
        for (const char* job : {"J2", "Missing", "NoUuid", "J1", "J2"})
            sequence.InsertOrder(1, job);
        xmlNodePtr element = tree.ObjectNodes().CreateSequenceNode("S", &sequence, &database);
        ASSERT_NE(element, nullptr);
        EXPECT_STREQ(W::GetName(element), row.element);
        EXPECT_EQ(Prop(element, "Name"), "S");
        EXPECT_EQ(Prop(element, "ID"), Uuid(9));
        EXPECT_EQ(ChildNames(element), std::vector<std::string>{row.container});
        EXPECT_EQ(qx::test::ChildTexts(W::FindChild(element, row.container)),
                  (std::vector<std::pair<std::string, std::string>>{
                      {row.child, Uuid(2)}, {row.child, Uuid(1)}, {row.child, Uuid(2)}}));
        // Also frees the element, so it must stay the last use of it in the round.
        qx::test::ExpectXmllintAcceptsElement(element);
    }
    // A sequence without jobs gives no element at all rather than one with an empty container.
    CSequentialOrder empty(&database);
    EXPECT_EQ(tree.ObjectNodes().CreateSequenceNode("S", &empty, &database), nullptr);
    EXPECT_EQ(tree.ObjectNodes().CreateSequenceNode("S", nullptr, &database), nullptr);
}

TEST_F(NodeLists, TemplateListBySelectCode)
{
    COrderMap list(&database);
    // The "Insert" attribute takes "key:job name". The key becomes the SelectCode of the element,
    // and the name is looked up in the database to get its UUID.
    ASSERT_TRUE(list.SetAttribute("Insert", "7:J2"));
    ASSERT_TRUE(list.SetAttribute("Insert", "3:J1"));
    ASSERT_TRUE(list.SetAttribute("Insert", "5:Missing"));
    xmlNodePtr element = tree.ObjectNodes().CreateTemplateListNode("L", &list, &database);
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(W::GetName(element), "TemplateList");
    EXPECT_EQ(Prop(element, "Name"), "L");
    xmlNodePtr container = W::FindChild(element, "TemplateListElements");
    ASSERT_NE(container, nullptr);
    std::vector<std::string> codes;
    std::vector<std::string> ids;
    // Codes and UUIDs are collected side by side, so the same index in both vectors belongs to one
    // list element.
    for (xmlNodePtr c = W::GetChildren(container); c; c = W::GetNext(c)) {
        EXPECT_STREQ(W::GetName(c), "TemplateListElement");
        codes.push_back(Prop(c, "SelectCode"));
        ids.push_back(ChildText(c, "ListTemplateID"));
    }
    // The keys in the order the list gives them.
    std::vector<std::string> expectedCodes;
    std::vector<std::string> expectedIds;
    // Taking the keys from the list keeps this test free of an order of its own. Key 5 names the
    // job that is not stored, so no element is expected for it; key 3 is J1 with UUID 1, and key 7
    // is J2 with UUID 2.
    for (std::int32_t key : list.GetIndexList()) {
        if (key == 5)
            continue;
        expectedCodes.push_back(std::to_string(key));
        expectedIds.push_back(Uuid(key == 3 ? 1 : 2));
    }
    EXPECT_EQ(codes, expectedCodes);
    EXPECT_EQ(ids, expectedIds);
    // Without this count the two comparisons would also pass if both sides were empty.
    EXPECT_EQ(codes.size(), 2u);
    qx::test::ExpectXmllintAcceptsElement(element);

    COrderMap empty(&database);
    EXPECT_EQ(tree.ObjectNodes().CreateTemplateListNode("L", &empty, &database), nullptr);
}

// GoogleTest makes a new fixture object for each test, so a test may change or remove nodes of the
// loaded tree without affecting the next one.
class Defaults : public ::testing::Test {
protected:
    void SetUp() override { qx::test::LoadTree(tree, kDefaultsTree); }

    CPerDatabase database;
    CXmlDomTreeCtrl tree{nullptr};
};

// Follows the path from a default entry to its element: the entry's text "F" names a stored font,
// and that font's UUID becomes the text of Default_Font.
TEST_F(Defaults, CreateDefaultNode)
{
    Store(database, "Font", "F", 4);
    CTextString entry(&database);
    entry.SetText("F");
    xmlNodePtr element = tree.ObjectNodes().CreateDefaultNode("Font", &entry, &database);
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(W::GetName(element), "Default_Font");
    EXPECT_EQ(qx::test::DumpNode(element), "<Default_Font>" + Uuid(4) + "</Default_Font>");
    // The new element is not linked into the tree, so the caller has to free it. The tree's own
    // Default_Font is still empty at this point.
    W::FreeNode(element);

    // Once the tree holds the same UUID, the builder returns null. A null result therefore also
    // means that there is nothing to change, not just that the lookup failed.
    W::SetContent(tree.FindNodeAt("/Root/Databases/Database/Defaults/Default_Font"), Uuid(4).c_str());
    EXPECT_EQ(tree.ObjectNodes().CreateDefaultNode("Font", &entry, &database), nullptr) << "already the default";

    // One entry names a font that is not stored, the other was given no text.
    CTextString missing(&database);
    missing.SetText("Nothing");
    CTextString noText(&database);
    EXPECT_EQ(tree.ObjectNodes().CreateDefaultNode("Font", &missing, &database), nullptr);
    EXPECT_EQ(tree.ObjectNodes().CreateDefaultNode("Font", &noText, &database), nullptr);
    // A logo "F" with a UUID is stored first, so the null result comes from the category and not
    // from a failed lookup.
    Store(database, "Logo", "F", 5);
    EXPECT_EQ(tree.ObjectNodes().CreateDefaultNode("Logo", &entry, &database), nullptr) << "no default of logos";
}

// Covers three states of a default: a name whose object is gone (Font), a name that is valid
// (PSet), and a category with no object at all (Product).
TEST_F(Defaults, UpdateDefaultsChoosesFirstObjectForMissingDefault)
{
    // B is stored before A, yet A with UUID 11 is expected, so "first" does not mean the order of
    // insertion.
    Store(database, "Font", "B", 12);
    Store(database, "Font", "A", 11);
    Store(database, "PSet", "P", 21);
    StoreDefaultName(database, "Font", "Gone");
    StoreDefaultName(database, "PSet", "P");

    ASSERT_EQ(tree.ObjectNodes().UpdateDefaults(&database), code::kOk);
    EXPECT_EQ(qx::test::TextAt(tree, "/Root/Databases/Database/Defaults/Default_Font"), Uuid(11));
    EXPECT_EQ(qx::test::TextAt(tree, "/Root/Databases/Database/Defaults/Default_ParameterSet"), Uuid(21));
    EXPECT_EQ(qx::test::TextAt(tree, "/Root/Databases/Database/Defaults/Default_Configuration"), "")
        << "no configuration: nothing written";
    // The repair reaches the database too: the entry that held "Gone" now names A, in step with
    // the UUID written to the tree.
    auto* fontDefault = dynamic_cast<CTextString*>(database.GetEntry("Defaults", "Font"));
    ASSERT_NE(fontDefault, nullptr);
    EXPECT_STREQ(fontDefault->GetText(), "A");
    // The test stored no such entry, but one must exist after the update. Its text is null because
    // there is no product to name.
    auto* productDefault = dynamic_cast<CTextString*>(database.GetEntry("Defaults", "Product"));
    ASSERT_NE(productDefault, nullptr);
    EXPECT_EQ(productDefault->GetText(), nullptr);
    qx::test::ExpectXmllintAccepts(tree.GetDocument());
}

TEST_F(Defaults, UpdateDefaultsFailures)
{
    EXPECT_EQ(tree.ObjectNodes().UpdateDefaults(nullptr), code::kNoDatabaseOrTreeFile);
    // Taking out one default element is enough to make the update return kMissing, even though the
    // database holds no font.
    W::FreeNode(tree.FindNodeAt("/Root/Databases/Database/Defaults/Default_Font"));
    EXPECT_EQ(tree.ObjectNodes().UpdateDefaults(&database), code::kMissing);
    // This document was created without loading the defaults tree, so the Defaults elements cannot
    // be found in it.
    CXmlDomTreeCtrl bare{nullptr};
    ASSERT_EQ(bare.CreateDocument(), 0);
    EXPECT_EQ(bare.ObjectNodes().UpdateDefaults(&database), code::kMissing);
}

TEST(ObjectDeleted, Categories)
{
    CXmlDomTreeCtrl tree{nullptr};
    // The five known categories return 0 even though this tree has no document loaded. An unknown,
    // empty or null category gives the error code.
    const std::pair<const char*, int> rows[] = {
        {"Template", 0}, {"PSet", 0}, {"Product", 0}, {"Logo", 0}, {"Font", 0},
        {"Foo", code::kUnknownCategory}, {"", code::kUnknownCategory}, {nullptr, code::kUnknownCategory}};
    for (const auto& [category, expected] : rows) {
        SCOPED_TRACE(category ? category : "null");
        EXPECT_EQ(tree.ObjectNodes().ObjectDeleted(category, "X", "a1", false), expected);
    }
}

// The builder's tree with its line setups: a configuration's element updates the line
// setup in the tree that builds it.
class LineSetups : public ::testing::Test {
protected:
    void SetUp() override { qx::test::LoadTree(*current, kDefaultsTree); }

    // Counts child nodes of every type, so white space between line setups would be counted as
    // well. The tree text has none.
    int LineSetupCount() const
    {
        int count = 0;
        for (xmlNodePtr c = W::GetChildren(current->FindNodeAt("/Root/Databases/Database/LineSetups")); c;
             c = W::GetNext(c))
            ++count;
        return count;
    }

    CXmlDomTreeCtrl tree{nullptr};
    // Points at the fixture's own tree, so what the builder does through `tree` is visible through
    // `current`.
    CXmlDomTreeCtrl* current = &tree;
};

TEST_F(LineSetups, ConfigurationMakesAndUpdatesItsLineSetup)
{
    CProductConf configuration;
    configuration.SetAttribute("UUID", Uuid(7).c_str());
    ASSERT_TRUE(configuration.SetAttribute("Mode", "1"));
    // Both rounds use the same UUID but different names. The second round must find the line setup
    // of the first by its ID and rename it, which leaves one line setup and not two.
    for (int round = 0; round < 2; ++round) {
        xmlNodePtr element = tree.ObjectNodes().CreateNode(round == 0 ? "P" : "P2", &configuration, nullptr, true);
        ASSERT_NE(element, nullptr);
        // The configuration element is separate from the line setup. Freeing it leaves the line
        // setup in the tree, as the checks below need.
        W::FreeNode(element);
    }
    ASSERT_EQ(LineSetupCount(), 1);
    xmlNodePtr lineSetup = current->FindNodeAt("/Root/Databases/Database/LineSetups/LineSetup");
    EXPECT_EQ(Prop(lineSetup, "ID"), Uuid(7));
    EXPECT_EQ(Prop(lineSetup, "Name"), "P2") << "found by ID, renamed";
    EXPECT_EQ(ChildText(lineSetup, "Mode"), "1");
    // The line setup is matched by ID in the first call and by name in the second. The name "P" no
    // longer matches, since the second round replaced it with "P2". The count further down shows
    // that the element is still in the tree after these calls.
    EXPECT_TRUE(DeleteConfigurationLineSetup(*current, nullptr, Uuid(7).c_str()));
    EXPECT_TRUE(DeleteConfigurationLineSetup(*current, "P2", nullptr));
    EXPECT_FALSE(DeleteConfigurationLineSetup(*current, "P", nullptr));
    EXPECT_EQ(tree.ObjectNodes().ObjectDeleted("Product", "P2", Uuid(7).c_str(), true), 0);
    EXPECT_EQ(LineSetupCount(), 1) << "the removal belongs to the line configuration";
    qx::test::ExpectXmllintAccepts(current->GetDocument());
}

TEST_F(LineSetups, NamesAreComparedNotEvaluated)
{
    CProductConf configuration;
    // Pasted into a quoted XPath string, this name would end the string and add a second path that
    // selects other nodes. Compared as plain text, it matches just itself.
    const char* name = "x\"] | //*[\"";
    ASSERT_NE(CXmlConfigToLineSetup::ConfigToLineSetup(*current, &configuration, name, false), nullptr);
    // The configuration was given no UUID, so the second call has to find the line setup by its
    // name; a failed match would raise the count to 2.
    ASSERT_NE(CXmlConfigToLineSetup::ConfigToLineSetup(*current, &configuration, name, false), nullptr);
    EXPECT_EQ(LineSetupCount(), 1);
    // An empty ID does not prevent the match by name. The "x" below is merely the start of the
    // name and must not match.
    EXPECT_TRUE(DeleteConfigurationLineSetup(*current, name, ""));
    EXPECT_FALSE(DeleteConfigurationLineSetup(*current, "x", nullptr));
}

TEST_F(LineSetups, MissingLineSetupsIsReportedAndTheElementStays)
{
    W::FreeNode(current->FindNodeAt("/Root/Databases/Database/LineSetups"));
    CProductConf configuration;
    testing::internal::CaptureStdout();
    xmlNodePtr element = tree.ObjectNodes().CreateNode("P", &configuration, nullptr, true);
    // The capture is ended before the first ASSERT, because an early return would leave standard
    // output redirected.
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_NE(element, nullptr);
    W::FreeNode(element);
    // rfind with position 0 can match just at the start, so this checks the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(output.rfind("CXmlConfigToLineSetup::ConfigToLineSetup: ", 0), 0u) << output;
}

TEST_F(LineSetups, NotifyingSendsTheLineSetup)
{
    qx::test::RecordingConnectionList list;
    current->SetConnectionList(&list);
    CProductConf configuration;
    configuration.SetAttribute("UUID", Uuid(3).c_str());
    // The first call creates the line setup and sends an "appendchild" message. The second finds
    // it by UUID 3 and sends a "modify" message instead.
    ASSERT_NE(CXmlConfigToLineSetup::ConfigToLineSetup(*current, &configuration, "P", true), nullptr);
    ASSERT_NE(CXmlConfigToLineSetup::ConfigToLineSetup(*current, &configuration, "P", true), nullptr);
    ASSERT_EQ(list.sent.size(), 2u);
    EXPECT_NE(list.sent[0].find("appendchild"), std::string::npos) << list.sent[0];
    EXPECT_NE(list.sent[1].find("modify"), std::string::npos) << list.sent[1];
    // The list is a local variable and the tree is a fixture member that outlives it, so the
    // pointer is cleared before the list is destroyed.
    current->SetConnectionList(nullptr);
}

}  // namespace
