/*
 * Checks the import of template text into a hand-built template element: which child elements get
 * filled, and what is left behind when the import fails. Each test starts from a fixture document
 * whose named template has four empty parts, then calls the import through the tree's object node
 * builder and counts what was written. The properties are written before the text is parsed, so a
 * bad text still leaves them in place, while a missing argument or template name stops the import
 * before anything is written. The last test drives the parser directly to check how it keeps its
 * target.
 */
#include <string>

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include "TreeTestSupport.h"
#include "XmllintCheck.h"
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ObjectNodeBuilder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/xml/CXmlTemplateTextParser.h"

namespace {

using W = CXmlLibWrapper;

// A document holding one template element with the parts the import fills.
class TemplateImport : public ::testing::Test {
protected:
    // Builds a document apart from the one the tree owns. The root element belongs to it, so
    // freeing the document in TearDown also frees the template node.
    void SetUp() override
    {
        doc = W::NewDoc("1.0");
        templateNode = W::NewNode("Template");
        W::SetRootElement(doc, templateNode);
        W::NewProp(templateNode, "Name", "T");
        for (const char* part : {"TemplateProperties", "Layers", "GraphObjectPool", "Matrices"})
            W::NewChild(templateNode, part);
    }
    void TearDown() override { W::FreeDoc(doc); }

    // A part that is absent counts as 0, the same as an empty one; the table below relies on this
    // for the row that drops the properties element.
    int ChildCount(const char* name) const
    {
        int count = 0;
        for (xmlNodePtr c = W::GetChildren(W::FindChild(templateNode, name)); c; c = W::GetNext(c))
            ++count;
        return count;
    }

    CPerDatabase database;
    CXmlDomTreeCtrl tree{nullptr};
    xmlDocPtr doc = nullptr;
    xmlNodePtr templateNode = nullptr;
};

TEST_F(TemplateImport, WritesPropertiesAndObjects)
{
    // The uid given in the text becomes the ID attribute of the new object, here l1.
    ASSERT_TRUE(tree.ObjectNodes().AddTemplateTextNodes("LINE(uid=\"l1\",0,0:10,0:10,10)", templateNode, &database));
    EXPECT_EQ(ChildCount("TemplateProperties"), 12);
    xmlNodePtr object = W::FindChild(W::FindChild(templateNode, "GraphObjectPool"), "GraphObject");
    ASSERT_NE(object, nullptr);
    qx::XmlText id(W::GetProp(object, "ID"));
    EXPECT_STREQ(id.get(), "l1");
    EXPECT_EQ(ChildCount("Layers"), 1);  // the default layer
    qx::test::ExpectXmllintAccepts(doc);
}

TEST_F(TemplateImport, FailuresTable)
{
    struct Row {
        const char* text;
        bool properties;  // the element has "TemplateProperties"
        bool result;
        int propertiesWritten;
    };
    // An empty text is a valid import that yields just the 12 properties. An unknown object name
    // fails like a syntax error.
    const Row rows[] = {
        {"", true, true, 12},
        {"LINE(", true, false, 12},      // a parse error: what was written stays
        {"NOSUCH(1)", true, false, 12},
        {"LINE(0,0:1,1)", false, false, 0},  // nowhere to write the properties
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The fixture has already run SetUp once, so the old document is freed before a new one is
        // made. The last row's document is left to the fixture's own TearDown.
        TearDown();
        SetUp();
        if (!row.properties)
            W::FreeNode(W::FindChild(templateNode, "TemplateProperties"));
        EXPECT_EQ(tree.ObjectNodes().AddTemplateTextNodes(row.text, templateNode, &database), row.result);
        EXPECT_EQ(ChildCount("TemplateProperties"), row.propertiesWritten);
        EXPECT_EQ(ChildCount("GraphObjectPool"), 0);
        qx::test::ExpectXmllintAccepts(doc);
    }
    EXPECT_FALSE(tree.ObjectNodes().AddTemplateTextNodes(nullptr, templateNode, &database));
    EXPECT_FALSE(tree.ObjectNodes().AddTemplateTextNodes("", nullptr, &database));
    EXPECT_FALSE(tree.ObjectNodes().AddTemplateTextNodes("", templateNode, nullptr));
    EXPECT_EQ(ChildCount("TemplateProperties"), 0);
}

TEST_F(TemplateImport, WithoutNameNothingIsWritten)
{
    xmlAttrPtr name = W::HasProp(templateNode, "Name");
    ASSERT_NE(name, nullptr);
    // This frees the attribute, so the name pointer must not be used afterwards.
    xmlRemoveProp(name);
    EXPECT_FALSE(tree.ObjectNodes().AddTemplateTextNodes("LINE(0,0:1,1)", templateNode, &database));
    EXPECT_EQ(ChildCount("TemplateProperties"), 0);
}

TEST_F(TemplateImport, SetTargetWithAMissingArgumentChangesNothing)
{
    const char text[] = "";
    CXmlTemplateTextParser reader(&database, text, 0);
    reader.SetTarget(nullptr, "T");
    reader.SetTarget(templateNode, nullptr);
    EXPECT_EQ(reader.GetTemplateNode(), nullptr);
    EXPECT_EQ(reader.GetTemplateName(), "");
    EXPECT_FALSE(reader.PrepareTemplateProperties());

    // Once a complete target is set, a call lacking either argument keeps the earlier pair whole:
    // neither the other node nor the name U is taken over.
    reader.SetTarget(templateNode, "T");
    xmlNodePtr other = W::NewNode("Template");
    reader.SetTarget(other, nullptr);
    reader.SetTarget(nullptr, "U");
    EXPECT_EQ(reader.GetTemplateNode(), templateNode);
    EXPECT_EQ(reader.GetTemplateName(), "T");
    // This node was never linked into the document, so TearDown would not free it.
    W::FreeNode(other);
}

}  // namespace
