// The controller's stored tree merged into the mirror.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DatabaseTreeSupport.h"
#include "NodeBuildersSupport.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/StoredTreeMerge.h"
#include "core/persist/Clock.h"

namespace {

using W = CXmlLibWrapper;
namespace code = qx::treecode;
using qx::test::DumpTree;
using qx::test::Prop;
using qx::test::TextAt;

// 2026-12-14 08:09:10 local time.
int64_t FixedNow()
{
    struct tm time = qx::test::MakeTime(2026, 12, 14, 8, 9, 10);
    // In struct tm, -1 means that daylight saving is not known, so the conversion has to work it
    // out for the local date. The unqualified MakeTime is a different function from the test
    // helper above: it turns the fields into the int64_t.
    time.tm_isdst = -1;
    return MakeTime(time);
}

// A built mirror of the fixture database, without stored tree.
class StoredTree : public qx::test::TreeDatabase {
protected:
    void SetUp() override
    {
        TreeDatabase::SetUp();
        FillDatabase();
        ASSERT_EQ(tree->BuildFromDatabase(&db, "db", true), code::kNoDatabaseOrTreeFile);
        sink.sent.clear();
    }
    std::vector<std::string> ContainerStamps() const
    {
        // Only elements count; blanks between them are text nodes and carry no ID. Entries look
        // like k1=2020-01-02T03:04:05, in document order.
        std::vector<std::string> stamps;
        for (xmlNodePtr c = W::GetChildren(tree->FindNodeAt("/Root/Databases/Database/Containers")); c;
             c = W::GetNext(c))
            if (c->type == XML_ELEMENT_NODE)
                stamps.push_back(Prop(c, "ID") + "=" + Prop(c, "ModificationDateTime"));
        return stamps;
    }
};

TEST_F(StoredTree, ContainersLineSetupsContainerIdsAndFillings)
{
    // The mirror's container ID of B is already there and stays when the file has none.
    W::SetContent(tree->FindNodeAt("//Template[@ID='tB']/ContainerID"), "");
    // Freed so that the merge has to make the element anew for tC, which the checks below expect
    // once and empty.
    W::FreeNode(tree->FindNodeAt("//Template[@ID='tC']/ContainerID"));
    UseStoredFixture();
    // The fixed clock must stay alive over the merge, as containers can be stamped with the
    // current time: k1 keeps its 2020 stamp, while k2 and k3 get 2026-12-14T08:09:10.
    qx::ScopedFixedClock clock(FixedNow());
    EXPECT_EQ(tree->StoredTree().MergeStoredTree(&db), 0);

    EXPECT_EQ(ContainerStamps(), (std::vector<std::string>{"k1=2020-01-02T03:04:05", "k2=2026-12-14T08:09:10",
                                                           "k3=2026-12-14T08:09:10"}));
    EXPECT_EQ(TextAt(*tree, "//Template[@ID='tA']/ContainerID"), "C-17");
    EXPECT_EQ(TextAt(*tree, "//Template[@ID='tB']/ContainerID"), "");
    EXPECT_EQ(TextAt(*tree, "//Template[@ID='tC']/ContainerID"), "");
    EXPECT_EQ(Count("//Template[@ID='tC']/ContainerID"), 1);
    EXPECT_EQ(TextAt(*tree, "/Root/Databases/Database/FillingsPool/Filling"), "water");
    // The stored line setups replace the mirror's; the configuration's own is made again.
    EXPECT_EQ(Prop(tree->FindNodeAt("/Root/Databases/Database/LineSetups/LineSetup[1]"), "ID"), "stored-line");
    EXPECT_EQ(Prop(tree->FindNodeAt("/Root/Databases/Database/LineSetups/LineSetup[2]"), "ID"), "aConfC");
    EXPECT_EQ(Count("/Root/Databases/Database/LineSetups/ActualLineSetup"), 1);
    qx::test::ExpectXmllintAccepts(tree->GetDocument());
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(StoredTree, WithoutLineSetupsEachMergeAddsOneActualLineSetup)
{
    WriteStoredTree("<Root><Databases><Database/></Databases></Root>");
    const char* actual = "/Root/Databases/Database/LineSetups/ActualLineSetup";
    // The build may already have left such an element, so the test counts from there. Two merges
    // give before + 2: when the stored file has no LineSetups, repeating the merge keeps adding,
    // and the newest, empty element stands last.
    const int before = Count(actual);
    EXPECT_EQ(tree->StoredTree().MergeStoredTree(&db), 0);
    EXPECT_EQ(Count(actual), before + 1);
    EXPECT_EQ(tree->StoredTree().MergeStoredTree(&db), 0);
    EXPECT_EQ(Count(actual), before + 2);
    EXPECT_EQ(TextAt(*tree, "/Root/Databases/Database/LineSetups/ActualLineSetup[last()]"), "");
}

TEST_F(StoredTree, FailuresTable)
{
    struct Row {
        const char* label;
        const char* file;  // null: no file
        bool dropTemplates;
        int result;
        // False means not compared, not that the tree must differ.
        bool unchanged;
    };
    const Row rows[] = {
        {"no file", nullptr, false, code::kNoDatabaseOrTreeFile, true},
        {"not XML", "<Root><Databases>", false, code::kNoDatabaseOrTreeFile, true},
        {"empty file", "", false, code::kNoDatabaseOrTreeFile, true},
        {"no templates in the mirror", "<Root/>", true, code::kContainerId, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Takes away the previous row's file, so that the row with a null file really runs without
        // one. Removing a file that does not exist is no error.
        std::filesystem::remove(StoredTreePath());
        if (row.file)
            WriteStoredTree(row.file);
        if (row.dropTemplates) {
            // The search starts again after each removal, since the node found last is gone. The
            // dropped templates stay gone for later rows, so this row has to be the last.
            while (xmlNodePtr t = tree->FindNodeAt("/Root/Databases/Database/Templates/Template"))
                W::FreeNode(t);
        }
        const std::string before = DumpTree(*tree);
        EXPECT_EQ(tree->StoredTree().MergeStoredTree(&db), row.result);
        if (row.unchanged) {
            EXPECT_EQ(DumpTree(*tree), before);
        }
    }
}

TEST_F(StoredTree, StoredVariablesAreAddedOnce)
{
    UseStoredFixture();
    const char* variables = "//Template[@ID='tA']/Variables/Variable";
    const int before = Count(variables);
    EXPECT_EQ(tree->StoredTree().MergeStoredVariables(), 0);
    // One more in total and still a single s1 show that variables are matched by ID: only v2 is
    // new, and it is appended at the end with its stored prompt.
    EXPECT_EQ(Count(variables), before + 1);
    EXPECT_EQ(Count("//Template[@ID='tA']/Variables/Variable[@ID='s1']"), 1);
    xmlNodePtr added = tree->FindNodeAt("//Template[@ID='tA']/Variables/Variable[last()]");
    EXPECT_EQ(Prop(added, "ID"), "v2");
    EXPECT_EQ(qx::test::ChildText(W::FindChild(added, "Prompt"), "Value"), "kept");
    // Again: nothing new.
    EXPECT_EQ(tree->StoredTree().MergeStoredVariables(), 0);
    EXPECT_EQ(Count(variables), before + 1);

    std::filesystem::remove(StoredTreePath());
    // For variables a missing file is no failure, while MergeStoredTree answers
    // kNoDatabaseOrTreeFile in the same situation.
    EXPECT_EQ(tree->StoredTree().MergeStoredVariables(), 0);
}

TEST_F(StoredTree, StoredVariablesRefusedTable)
{
    const std::string v2 = "<Variables><Variable ID=\"v9\"><Prompt><Value>x</Value></Prompt></Variable></Variables>";
    const std::pair<const char*, std::string> rows[] = {
        {"no Templates", "<Root/>"},
        {"template without Variables",
         "<Root><Databases><Database><Templates><Template ID=\"tA\">" + v2 +
             "</Template><Template ID=\"tB\"/></Templates></Database></Databases></Root>"},
        {"ID with a double quote",
         "<Root><Databases><Database><Templates><Template ID=\"tA\">" + v2 + "</Template><Template ID='t\"B'>" +
             v2 + "</Template></Templates></Database></Databases></Root>"},
        {"variable ID with a double quote",
         "<Root><Databases><Database><Templates><Template ID=\"tA\"><Variables><Variable ID='v\"9'/>"
         "</Variables></Template></Templates></Database></Databases></Root>"},
        {"template missing in the mirror",
         "<Root><Databases><Database><Templates><Template ID=\"tA\">" + v2 + "</Template><Template ID=\"tX\">" +
             v2 + "</Template></Templates></Database></Databases></Root>"},
    };
    for (const auto& [label, file] : rows) {
        SCOPED_TRACE(label);
        WriteStoredTree(file);
        // Three rows put a sound tA with the variable v9 in front of the faulty template. The
        // equal dumps show that a refusal leaves nothing of tA behind, so a file must not be
        // merged in part.
        const std::string before = DumpTree(*tree);
        EXPECT_EQ(tree->StoredTree().MergeStoredVariables(), code::kNoTemplateList);
        EXPECT_EQ(DumpTree(*tree), before);
    }
}

TEST_F(StoredTree, PartitionIdsAreCopiedByGraphObject)
{
    UseStoredFixture();
    // The test owns this document and frees it at the end; CopyPartitionIds gets it ready parsed
    // instead of reading the file.
    xmlDocPtr stored = W::ParseFile(StoredTreePath().c_str());
    ASSERT_NE(stored, nullptr);
    // Without graphic objects in the mirror there is nothing to do.
    while (xmlNodePtr g = tree->FindNodeAt("//GraphObject"))
        W::FreeNode(g);
    EXPECT_EQ(tree->StoredTree().CopyPartitionIds(stored), 0);

    xmlNodePtr pool = tree->FindNodeAt("//Template[@ID='tA']/GraphObjectPool");
    ASSERT_NE(pool, nullptr);
    xmlNodePtr object = W::NewChild(pool, "GraphObject");
    W::NewProp(object, "ID", "g1");
    // The inner call makes PartitionIDS, the outer one puts a PartitionID with the text old into
    // it. That value is replaced by p-1 and p-2, not joined by them, and the list element itself
    // stays single.
    W::NewChild(W::NewChild(object, "PartitionIDS"), "PartitionID", "old");
    xmlNodePtr other = W::NewChild(pool, "GraphObject");
    W::NewProp(other, "ID", "g2");
    EXPECT_EQ(tree->StoredTree().CopyPartitionIds(stored), 0);
    EXPECT_EQ(qx::test::ChildTexts(W::FindChild(object, "PartitionIDS")),
              (std::vector<std::pair<std::string, std::string>>{{"PartitionID", "p-1"}, {"PartitionID", "p-2"}}));
    EXPECT_EQ(Count("//GraphObject[@ID='g1']/PartitionIDS"), 1);
    // g2 has no PartitionIDS, and the copy does not make one for it.
    EXPECT_EQ(W::GetChildren(other), nullptr);
    W::FreeDoc(stored);
}

}  // namespace
