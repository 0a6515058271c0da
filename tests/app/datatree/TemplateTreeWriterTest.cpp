// The tree holder hands its current tree to the template-text writer: a template
// imported from text into the holder's tree is written back by a writer made
// without a tree of its own.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include "app/datatree/CXmlDomTreeHolder.h"
#include "app/datatree/ObjectNodeBuilder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CParameterSetIdList.h"
#include "core/templatetext/xml/CXmlDom2TemplateText.h"

namespace {

using W = CXmlLibWrapper;

// Root/Databases/Database/Templates/Template ID=id with the parts the import fills.
xmlNodePtr AddTemplate(CXmlDomTreeCtrl& tree, const char* id)
{
    xmlNodePtr root = W::GetRootElement(tree.GetDocument());
    xmlNodePtr databases = W::FindChild(root, "Databases");
    xmlNodePtr database = W::NewChild(databases, "Database");
    xmlNodePtr node = W::NewChild(W::NewChild(database, "Templates"), "Template");
    W::NewProp(node, "ID", id);
    W::NewProp(node, "Name", id);
    for (const char* part : {"TemplateProperties", "Layers", "GraphObjectPool", "Matrices"})
        W::NewChild(node, part);
    // Template mode: the import leaves the objects' IndexParameterSetID empty,
    // which the global mode refuses.
    W::NewChild(node, "ParameterSetID", id);
    return node;
}

std::string Write(xmlNodePtr templateNode)
{
    CXmlDom2TemplateText writer;  // no tree: the registered one
    CParameterSetIdList sets;
    std::unique_ptr<char[]> text(writer.Generate(templateNode, sets));
    return text ? std::string(text.get()) : std::string("<null>");
}

class TemplateTreeWriter : public ::testing::Test {
protected:
    CPerDatabase database;
    std::unique_ptr<CXmlDomTreeHolder> holder = std::make_unique<CXmlDomTreeHolder>(nullptr);
};

TEST_F(TemplateTreeWriter, HolderTreeIsTheWritersDefault)
{
    ASSERT_NE(qx::GetDefaultTemplateTree(), nullptr);
    CXmlDomTreeCtrl* tree = holder->GetTree();
    ASSERT_EQ(tree->CreateDocument(), 0);
    xmlNodePtr node = AddTemplate(*tree, "T1");
    ASSERT_TRUE(tree->ObjectNodes().AddTemplateTextNodes("LINE(uid=\"l1\",0,0:10,0:10,10)", node, &database));

    tree->Lock();
    const std::string text = Write(node);
    tree->Unlock();
    EXPECT_EQ(text.rfind("TemplateParam(", 0), 0u) << text;
    EXPECT_NE(text.find("uid=\"l1\""), std::string::npos) << text;
    EXPECT_NE(text.find("Layer(\"Default Layer\""), std::string::npos) << text;
}

TEST_F(TemplateTreeWriter, FollowsTheSelectedTreeAndGoesWithTheHolder)
{
    ASSERT_EQ(holder->GetFirstTree()->CreateDocument(), 0);
    ASSERT_EQ(holder->GetSecondTree()->CreateDocument(), 0);
    xmlNodePtr second = AddTemplate(*holder->GetSecondTree(), "T2");
    ASSERT_TRUE(holder->GetSecondTree()->ObjectNodes().AddTemplateTextNodes("RECT(uid=\"r1\",0,0:5:5)", second, &database));

    // The template lives in the second tree only: found once that tree is current.
    EXPECT_EQ(Write(second), "<null>");
    holder->SelectTree(false);
    EXPECT_NE(Write(second).find("uid=\"r1\""), std::string::npos);

    // A tree without a document and a released holder give no text, no crash.
    holder->SelectTree(true);
    holder->GetFirstTree()->FreeDocument();
    EXPECT_EQ(Write(second), "<null>");
    holder.reset();
    EXPECT_EQ(qx::GetDefaultTemplateTree(), nullptr);
}

}  // namespace
