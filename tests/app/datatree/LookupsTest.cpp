/*
 * Checks how the tree finds elements by attribute, database objects by an element's ID, the text
 * of selected nodes and the name of a parent, all on a small fixed document. Finding a database
 * object takes two steps: the ID leads to an element in the tree, and that element's Name is the
 * key in the database. Tree and database are therefore kept partly out of step, so that each step
 * can fail by itself.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TreeTestSupport.h"
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/DatabasePaths.h"
#include "core/model/CParameterSet.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"

namespace {

using W = CXmlLibWrapper;
using qx::test::LoadTree;
namespace db = qx::treepath::db;

// The parameter sets cover the cases of the two-step lookup: the test stores P1's name as a
// parameter set and P2's as another type, leaves P3's out of the database, and P4 has no name at
// all. The escaped character in attribute c is there for the text test.
const char kDatabaseTree[] =
    "<Root><Databases><Database><Templates>"
    "<Template ID=\"T1\" Name=\"first\"/><Template ID=\"T2\" Name=\"second\"/>"
    "</Templates><ParameterSets>"
    "<ParameterSet ID=\"P1\" Name=\"Paper\"/><ParameterSet ID=\"P2\" Name=\"Text\"/>"
    "<ParameterSet ID=\"P3\" Name=\"Gone\"/><ParameterSet ID=\"P4\"/>"
    "</ParameterSets></Database></Databases><Lasers/><TestNode a=\"1\" b=\"2\" c=\"x&lt;y\"><X>1</X><Y/></TestNode></Root>";

class Lookups : public testing::Test {
protected:
    void SetUp() override { LoadTree(tree, kDatabaseTree); }
    CXmlDomTreeCtrl tree{nullptr};
};

std::string Name(xmlNodePtr node)
{
    qx::XmlText name(W::GetProp(node, "Name"));
    // A missing attribute gives a readable marker, as a string must not be built from null.
    return name ? name.get() : "<none>";
}

TEST_F(Lookups, FindNodeByAttribute)
{
    struct Row {
        const char* prefix;
        const char* value;
        const char* name;  // of the element found, or null for none
    };
    // The value ends up between quotes after the prefix. Taken as it is, x"] | //Template[@ID!="
    // would turn into a union that selects every template with a non-empty ID, so a value with a
    // quote in it must find nothing.
    const Row rows[] = {
        {db::kTemplateIdPrefix, "T2", "second"},
        {db::kTemplateNamePrefix, "first", "first"},
        {db::kParameterSetIdPrefix, "P1", "Paper"},
        {db::kTemplateIdPrefix, "T9", nullptr},
        {db::kTemplateIdPrefix, "", nullptr},
        {db::kTemplateIdPrefix, "x\"] | //Template[@ID!=\"", nullptr},
        {db::kTemplateIdPrefix, "T1\"", nullptr},
        {db::kTemplateIdPrefix, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value ? row.value : "<null>");
        // Starts at a value that neither outcome uses, so both 0 and 45023 must have been written
        // by the call.
        int error = -1;
        xmlNodePtr node = tree.FindNodeByAttribute(row.prefix, row.value, error);
        if (row.name) {
            EXPECT_EQ(Name(node), row.name);
            EXPECT_EQ(error, 0);
        } else {
            EXPECT_EQ(node, nullptr);
            EXPECT_EQ(error, 45023);
        }
    }
}

TEST_F(Lookups, FindPersistentAndParameterSet)
{
    CPerDatabase database;
    auto paper = std::make_unique<CParameterSet>(&database);
    CParameterSet* paperPtr = paper.get();
    // release hands the raw pointer to the database; paperPtr is kept to check that the lookup
    // returns this very object.
    ASSERT_TRUE(database.InsertEntry(paper.release(), "PSet", "Paper"));
    // An object of another type stored under "PSet": FindPersistent returns it, while
    // FindParameterSet must answer null.
    auto text = std::make_unique<CTextString>(&database);
    ASSERT_TRUE(database.InsertEntry(text.release(), "PSet", "Text"));

    EXPECT_EQ(tree.FindParameterSet(&database, "P1"), paperPtr);
    EXPECT_EQ(tree.FindPersistent(&database, "PSet", db::kParameterSetIdPrefix, "P1"), paperPtr);
    EXPECT_NE(tree.FindPersistent(&database, "PSet", db::kParameterSetIdPrefix, "P2"), nullptr);

    testing::internal::CaptureStdout();
    EXPECT_EQ(tree.FindParameterSet(&database, "P2"), nullptr);  // not a parameter set
    EXPECT_EQ(tree.FindParameterSet(&database, "P3"), nullptr);  // name not in the database
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // The silent failures above had a name to look up. Here P4 has no Name and P9 has no element,
    // so the first step fails and each prints its location.
    testing::internal::CaptureStdout();
    EXPECT_EQ(tree.FindPersistent(&database, "PSet", db::kParameterSetIdPrefix, "P4"), nullptr);
    EXPECT_EQ(tree.FindParameterSet(&database, "P9"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CXmlDomTreeCtrl::FindPersistent: PSet not found at "
              "/Root/Databases/Database/ParameterSets/ParameterSet[attribute::ID=\"P4\"]\n"
              "CXmlDomTreeCtrl::FindPersistent: PSet not found at "
              "/Root/Databases/Database/ParameterSets/ParameterSet[attribute::ID=\"P9\"]\n");
}

TEST_F(Lookups, NodesText)
{
    struct Row {
        const char* location;
        const char* text;  // null: none
    };
    // Each node gives one line. Attributes are written in element form, so a="1" becomes <a>1</a>,
    // with escapes kept. A path without a match and a malformed one give the same result: null and
    // 45023.
    const Row rows[] = {
        {"/Root/TestNode/@a | /Root/TestNode/@b", "<a>1</a>\n<b>2</b>\n"},
        {"/Root/TestNode/@c", "<c>x&lt;y</c>\n"},
        {"/Root/TestNode/*", "<X>1</X>\n<Y/>\n"},
        {"/Root/TestNode/@nope", nullptr},
        {"/Root/[", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.location);
        int error = -1;
        std::unique_ptr<char[]> text = tree.GetNodesText(row.location, error);
        if (row.text) {
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text.get(), row.text);
        } else {
            EXPECT_EQ(text, nullptr);
            EXPECT_EQ(error, 45023);
        }
        // Checked in every row, since a lock left behind on a failing path would shut out other
        // threads.
        EXPECT_FALSE(static_cast<CXmlDBQXMutex*>(tree.GetDBMutex())->IsLockedByCurrentThread());
    }
    int error = 0;
    EXPECT_EQ(tree.NodesToText(nullptr, error, false), nullptr);
    EXPECT_FALSE(static_cast<CXmlDBQXMutex*>(tree.GetDBMutex())->IsLockedByCurrentThread());
}

TEST_F(Lookups, ParentName)
{
    std::string name = "unchanged";
    EXPECT_TRUE(tree.GetParentName("//Template[1]", name));
    EXPECT_EQ(name, "Templates");
    // The parent of an attribute is the element that carries it.
    EXPECT_TRUE(tree.GetParentName("/Root/TestNode/@a", name));
    EXPECT_EQ(name, "TestNode");
    // Set back so that a write to `name` by the failing call would show.
    name = "unchanged";
    EXPECT_FALSE(tree.GetParentName("/Root/Nope", name));
    EXPECT_EQ(name, "unchanged");
}

}  // namespace
