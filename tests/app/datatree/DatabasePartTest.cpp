// The database part of the mirror: one object's element, whole categories and the
// build of the whole part.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DatabaseTreeSupport.h"
#include "NodeBuildersSupport.h"
#include "XmllintCheck.h"
#include "app/datatree/ControllerSkeleton.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/ObjectNodeBuilder.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/model/CProductConf.h"
#include "core/orders/CDirectOrder.h"

namespace {

using W = CXmlLibWrapper;
namespace code = qx::treecode;
using qx::test::ChildNames;
using qx::test::DumpTree;
using qx::test::Prop;

constexpr char kTemplates[] = "/Root/Databases/Database/Templates/Template";
constexpr char kSets[] = "/Root/Databases/Database/ParameterSets/ParameterSet";

class DatabasePart : public qx::test::TreeDatabase {
protected:
    void SetUp() override
    {
        TreeDatabase::SetUp();
        FillDatabase();
    }
    std::vector<std::string> Ids(const char* location) const
    {
        std::vector<std::string> ids;
        int result = 0;
        qx::XPathResult set = tree->EvalNodeSet(location, result);
        for (int i = 0; set && i < qx::GetNodeCount(set.get()); ++i)
            ids.push_back(Prop(qx::GetNodeAt(set.get(), i), "ID"));
        return ids;
    }
};

TEST_F(DatabasePart, PutObjectNodeReplacesInPlaceOrAppends)
{
    UseStoredFixture();
    ASSERT_EQ(tree->BuildFromDatabase(&db, "db", true), 0);
    sink.sent.clear();
    EXPECT_EQ(Ids(kSets), (std::vector<std::string>{"aSetPS", "aSetPS2"}));

    // The same ID replaces the element where it stands.
    xmlNodePtr before = tree->FindNodeAt("/Root/Databases/Database/ParameterSets/ParameterSet[1]");
    EXPECT_EQ(tree->PutObjectNode("PSet", "PS", db.GetEntry("PSet", "PS"), &db), 0);
    EXPECT_EQ(Ids(kSets), (std::vector<std::string>{"aSetPS", "aSetPS2"}));
    EXPECT_NE(tree->FindNodeAt("/Root/Databases/Database/ParameterSets/ParameterSet[1]"), before);
    // A new ID is appended.
    AddSet("PS3", "aSetPS3");
    EXPECT_EQ(tree->PutObjectNode("PSet", "PS3", db.GetEntry("PSet", "PS3"), &db), 0);
    EXPECT_EQ(Ids(kSets), (std::vector<std::string>{"aSetPS", "aSetPS2", "aSetPS3"}));

    // A job gives its template element, marked as changed here.
    EXPECT_EQ(tree->PutObjectNode("Order", "B", db.GetEntry("Order", "B"), &db), 0);
    EXPECT_EQ(Ids(kTemplates), (std::vector<std::string>{"tA", "tB", "tC"}));
    EXPECT_EQ(Prop(tree->FindNodeAt("/Root/Databases/Database/Templates/Template[2]"), "ModifiedByQX"), "true");

    // A job without template changes nothing.
    AddJob("Orphan");
    const std::string unchanged = DumpTree(*tree);
    EXPECT_EQ(tree->PutObjectNode("Order", "Orphan", db.GetEntry("Order", "Orphan"), &db), code::kFixedNodeMissing);
    EXPECT_EQ(DumpTree(*tree), unchanged);
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(DatabasePart, PutObjectNodeDefaults)
{
    ASSERT_EQ(tree->BuildFromDatabase(&db, "db", true), code::kNoDatabaseOrTreeFile);
    const char* location = "/Root/Databases/Database/Defaults/Default_Font";
    const std::string first = qx::test::TextAt(*tree, location);
    // The first font became the default; the entry names the other one.
    ASSERT_EQ(first, "aFontF2");
    CTextString other(&db);
    other.SetText("STAND-1L");
    const std::string stroke = db.GetEntry("Font", "STAND-1L")->GetUuid();
    EXPECT_EQ(tree->PutObjectNode("Defaults", "Font", &other, &db), 0);
    EXPECT_EQ(qx::test::TextAt(*tree, location), stroke);
    EXPECT_EQ(Count("/Root/Databases/Database/Defaults/*"), 3);

    // The same default again makes no element; so does a missing Default_Font.
    std::string unchanged = DumpTree(*tree);
    EXPECT_EQ(tree->PutObjectNode("Defaults", "Font", &other, &db), code::kFixedNodeMissing);
    EXPECT_EQ(DumpTree(*tree), unchanged);
    W::FreeNode(tree->FindNodeAt(location));
    other.SetText("F2");
    unchanged = DumpTree(*tree);
    EXPECT_EQ(tree->PutObjectNode("Defaults", "Font", &other, &db), code::kFixedNodeMissing);
    EXPECT_EQ(DumpTree(*tree), unchanged);
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(DatabasePart, AddTemplateNodesSortsOrdersIntoTheirLists)
{
    ASSERT_EQ(tree->Skeleton().BuildTree("db", true), 0);
    EXPECT_EQ(tree->AddTemplateNodes(&db), 0);
    EXPECT_EQ(Ids(kTemplates), (std::vector<std::string>{"tA", "tB", "tC"}));
    EXPECT_EQ(Ids("/Root/Databases/Database/TemplateLists/TemplateList"), std::vector<std::string>{"aListL"});
    EXPECT_EQ(Ids("/Root/Databases/Database/TemplateBatches/TemplateBatch"), std::vector<std::string>{"aSeqQ1"});
    EXPECT_EQ(Ids("/Root/Databases/Database/TemplateSequences/TemplateSequence"),
              std::vector<std::string>{"aSeqQ2"});

    // Without the list of job lists nothing is appended.
    ASSERT_EQ(tree->Skeleton().BuildTree("db", true), 0);
    W::FreeNode(tree->FindNodeAt("/Root/Databases/Database/TemplateLists"));
    EXPECT_EQ(tree->AddTemplateNodes(&db), code::kFixedNodeMissing);
    EXPECT_EQ(Count(kTemplates), 0);

    CPerDatabase empty;
    EXPECT_EQ(tree->AddTemplateNodes(&empty), 0);
    EXPECT_TRUE(sink.sent.empty());
}

class BrokenJob : public qx::test::TreeDatabase {
protected:
    void SetUp() override
    {
        TreeDatabase::SetUp();
        FillDatabase(qx::test::FieldsTemplateText(), false);
    }
};

TEST_F(BrokenJob, AddTemplateNodesLeavesOutAJobWithoutTemplate)
{
    // Reported, and the jobs after it are listed all the same: a client's telegram finds
    // them (before, the list ended at the broken job).
    ASSERT_EQ(tree->Skeleton().BuildTree("db", true), 0);
    EXPECT_EQ(tree->AddTemplateNodes(&db), code::kFixedNodeMissing);
    int result = 0;
    qx::XPathResult set = tree->EvalNodeSet(kTemplates, result);
    std::vector<std::string> ids;
    for (int i = 0; set && i < qx::GetNodeCount(set.get()); ++i)
        ids.push_back(Prop(qx::GetNodeAt(set.get(), i), "ID"));
    EXPECT_EQ(ids, (std::vector<std::string>{"tA", "tC"}));
}

// The direct marking's job (a CDirectOrder "DirectTemplate" without template of that name),
// set and configuration are the host's helpers: the tree lists none of them, and every job
// of the plant is there. Before, the direct job failed its element and ended the list, so
// a telegram of a job after it in name order answered 45023 after every direct marking.
TEST_F(DatabasePart, TheDirectMarkingsHelpersAreNoElements)
{
    ASSERT_TRUE(db.InsertEntry(new CDirectOrder(&db), "Order", "DirectTemplate"));
    AddSet("DirectPSet", "aSetDirect");
    auto* configuration = new CProductConf(&db);
    configuration->SetUuid("aConfDirect");
    ASSERT_TRUE(db.InsertEntry(configuration, "Product", "DirectConfig"));
    ASSERT_EQ(tree->Skeleton().BuildTree("db", true), 0);
    EXPECT_EQ(tree->AddTemplateNodes(&db), 0);
    EXPECT_EQ(tree->AddParameterSetNodes(&db), 0);
    EXPECT_EQ(tree->AddConfigurationNodes(&db), 0);
    EXPECT_EQ(Ids(kTemplates), (std::vector<std::string>{"tA", "tB", "tC"}));
    EXPECT_EQ(Ids(kSets), (std::vector<std::string>{"aSetPS", "aSetPS2"}));
    EXPECT_EQ(Ids("/Root/Databases/Database/Configurations/Configuration"), std::vector<std::string>{"aConfC"});
    const std::string unchanged = DumpTree(*tree);
    EXPECT_EQ(tree->PutObjectNode("PSet", "DirectPSet", db.GetEntry("PSet", "DirectPSet"), &db), 0);
    EXPECT_EQ(DumpTree(*tree), unchanged);
}

TEST_F(BrokenJob, BuildFromDatabaseStillBuildsTheRest)
{
    UseStoredFixture();
    EXPECT_EQ(tree->BuildFromDatabase(&db, "db", true), code::kFixedNodeMissing);
    EXPECT_EQ(Count("/Root/Databases/Database/Logos/Logo"), 1);
    EXPECT_EQ(Count("/Root/Databases/Database/Fonts/Font"), 2);
    EXPECT_EQ(qx::test::TextAt(*tree, "/Root/Databases/Database/Defaults/Default_Configuration"), "aConfC");
}

TEST_F(DatabasePart, BuildFromDatabaseResults)
{
    EXPECT_EQ(tree->BuildFromDatabase(nullptr, "db", true), code::kNoDatabaseOrTreeFile);

    UseStoredFixture();
    ASSERT_EQ(tree->BuildFromDatabase(&db, "db", true), 0);
    const std::pair<const char*, int> lists[] = {
        {kTemplates, 3},
        {"/Root/Databases/Database/TemplateLists/TemplateList", 1},
        {"/Root/Databases/Database/TemplateBatches/TemplateBatch", 1},
        {"/Root/Databases/Database/TemplateSequences/TemplateSequence", 1},
        {kSets, 2},
        {"/Root/Databases/Database/Configurations/Configuration", 1},
        {"/Root/Databases/Database/Logos/Logo", 1},
        {"/Root/Databases/Database/Fonts/Font", 2},
        {"/Root/Databases/Database/Containers/Container", 3},
    };
    for (const auto& [location, count] : lists) {
        SCOPED_TRACE(location);
        EXPECT_EQ(Count(location), count);
    }
    EXPECT_EQ(qx::test::TextAt(*tree, "/Root/Databases/Database/Defaults/Default_ParameterSet"), "aSetPS");
    qx::test::ExpectXmllintAccepts(tree->GetDocument());

    // The stored tree's failure comes first.
    std::filesystem::remove(StoredTreePath());
    EXPECT_EQ(tree->BuildFromDatabase(&db, "db", true), code::kNoDatabaseOrTreeFile);
}

class DatabaseTexts : public qx::test::TreeDatabase {};

TEST_F(DatabaseTexts, Latin1AndControlCharactersStayWellFormed)
{
    FillDatabase();
    AddSet("Caf\xE9\x01", "aSetCafe");
    UseStoredFixture();
    ASSERT_EQ(tree->BuildFromDatabase(&db, "db", true), 0);
    qx::test::ExpectXmllintAccepts(tree->GetDocument());
    EXPECT_EQ(Prop(tree->FindNodeAt("//ParameterSet[@ID='aSetCafe']"), "Name"), "Caf\xC3\xA9\xEF\xBF\xBD");

    // A prompt's Latin-1 default and a field name with a control character.
    std::vector<std::unique_ptr<PDynamic>> fields;
    auto prompt = std::make_unique<CPrompt>();
    prompt->SetName("P\x01");
    prompt->SetUuid("aP9");
    prompt->SetMaxLength(4);
    prompt->SetDefault("\xE9");
    fields.push_back(std::move(prompt));
    xmlNodePtr element = W::NewNode("Template");
    ASSERT_NE(W::NewChild(element, "Variables"), nullptr);
    ASSERT_EQ(tree->ObjectNodes().AddVariableNodes(&fields, element), 0);
    xmlNodePtr variable = W::FindChild(W::FindChild(element, "Variables"), "Variable");
    EXPECT_EQ(Prop(variable, "Name"), "P\xEF\xBF\xBD");
    EXPECT_EQ(qx::test::ChildText(W::FindChild(variable, "Prompt"), "Default"), "\xC3\xA9");
    qx::test::ExpectXmllintAcceptsElement(element);
}

}  // namespace
