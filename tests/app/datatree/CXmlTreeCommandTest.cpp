/*
 * Runs the tree-editing commands and the one-step history that holds the last of them, checking
 * that an undo brings back the exact tree. A command gets a location and, unless it deletes, a
 * node; executing it changes the tree and may rewrite its location so that it names the node now
 * in place. Some tests call ExecuteCmd and UndoCmd directly, others go through ExecuteTreeCommand,
 * which keeps a copy for UndoTreeCommand. The fixture dumps the tree after loading it, and most
 * checks compare a later dump with that text.
 */
#include "app/datatree/CXmlTreeCommand.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TreeTestSupport.h"
#include "app/datatree/CXmlDeleteTreeCommand.h"
#include "app/datatree/CXmlDomTreeHolder.h"
#include "app/datatree/CXmlInsertTreeAttrCommand.h"
#include "app/datatree/CXmlInsertTreeCommand.h"
#include "app/datatree/CXmlModifyTreeCommand.h"

namespace {

using W = CXmlLibWrapper;
using qx::test::DumpNode;
using qx::test::DumpTree;

const char kTemplates[] = "/Root/Databases/Database/Templates";
// The attribute:: spelling matters: commands build their locations in this form and the tests
// compare them as strings, so the shorter @ID would select the same node but fail the comparison.
const char kT1[] = "/Root/Databases/Database/Templates/Template[attribute::ID=\"T1\"]";
const char kT2[] = "/Root/Databases/Database/Templates/Template[attribute::ID=\"T2\"]";
const char kT3[] = "/Root/Databases/Database/Templates/Template[attribute::ID=\"T3\"]";

// No white space between the elements, so positions among siblings count templates only: T1 is 0,
// T2 is 1, T3 is 2. The differing names tell which element a look-up really found.
const char kTree[] = "<Root><Databases><Database><Templates>"
                     "<Template ID=\"T1\" Name=\"first\"/>"
                     "<Template ID=\"T2\" Name=\"second\"><A/></Template>"
                     "<Template ID=\"T3\" Name=\"third\"/>"
                     "</Templates></Database></Databases><Lasers/><TestNode/></Root>";

// A detached element parsed from text.
qx::OwnedNode Element(const std::string& xml)
{
    xmlDocPtr doc = W::ParseMemory(xml.data(), xml.size());
    EXPECT_NE(doc, nullptr) << xml;
    // The deep copy is taken before its document is freed, so the returned node depends on no
    // document and is released by the OwnedNode.
    qx::OwnedNode node(W::CopyNode(W::GetRootElement(doc), 1));
    W::FreeDoc(doc);
    return node;
}

// Fixture that loads the same three-template tree for every test. The tree pointer is borrowed
// from the holder and is valid only while the holder lives.
class TreeCommands : public testing::Test {
protected:
    void SetUp() override
    {
        tree = holder.GetTree();
        qx::test::LoadTree(*tree, kTree);
        before = DumpTree(*tree);
    }
    void TearDown() override
    {
        // Releases a command that a test left held before the document it refers to is replaced;
        // with nothing held, the undo simply returns 0.
        tree->UndoTreeCommand();
        tree->CreateDocument();
    }

    CXmlDomTreeHolder holder{nullptr};
    CXmlDomTreeCtrl* tree = nullptr;
    std::string before;
};

// A command of a class the history does not know.
class OtherCommand : public CXmlTreeCommand {
public:
    // The location is valid and both operations succeed, so a refusal can only come from the class
    // being unknown.
    OtherCommand()
        : CXmlTreeCommand("/Root")
    {
    }
    int ExecuteCmd(CXmlDomTreeCtrl&) override { return 0; }
    int UndoCmd(CXmlDomTreeCtrl&) override { return 0; }
};

TEST_F(TreeCommands, SecondTemplateWithTheSameIdGetsAnIndexAndUndoRemovesOnlyIt)
{
    auto node = Element("<Template ID=\"T1\" Name=\"dup\"/>");
    CXmlInsertTreeCommand insert(kTemplates, node.get());
    ASSERT_EQ(tree->ExecuteTreeCommand(&insert), 0);
    // T1 is in the tree already, so the ID predicate now selects two elements. The new one was
    // appended and is the second match, hence [2]; without the index the location would name the
    // original.
    const std::string location = std::string(kT1) + "[2]";
    EXPECT_STREQ(insert.GetLocation(), location.c_str());
    EXPECT_STREQ(tree->GetLastCommandLocation(), location.c_str());
    EXPECT_EQ(DumpNode(tree->FindNodeAt(location.c_str())), "<Template ID=\"T1\" Name=\"dup\"/>");

    EXPECT_EQ(tree->UndoTreeCommand(), 0);
    // Undo must take away the node at [2] and leave the first T1 alone, which the full dump
    // proves.
    EXPECT_EQ(DumpTree(*tree), before);
    EXPECT_EQ(tree->GetLastCommandLocation(), nullptr);
    EXPECT_EQ(tree->UndoTreeCommand(), 0);  // nothing held any more
}

TEST_F(TreeCommands, InsertWithANewIdAndInsertBefore)
{
    auto node = Element("<Template ID=\"T9\"><X>1</X></Template>");
    CXmlInsertTreeCommand insert(kTemplates, node.get());
    ASSERT_EQ(insert.ExecuteCmd(*tree), 0);
    EXPECT_STREQ(insert.GetLocation(), "/Root/Databases/Database/Templates/Template[attribute::ID=\"T9\"]");
    EXPECT_EQ(insert.UndoCmd(*tree), 0);
    EXPECT_EQ(DumpTree(*tree), before);

    // Here the location names the sibling to insert in front of, not the parent. Once executed, it
    // names the new element instead.
    CXmlInsertBeforeTreeCommand insertBefore(kT2, node.get());
    ASSERT_EQ(insertBefore.ExecuteCmd(*tree), 0);
    EXPECT_STREQ(insertBefore.GetLocation(), "/Root/Databases/Database/Templates/Template[attribute::ID=\"T9\"]");
    // The index starts at 0: T1 stays at 0, T9 takes 1 and T2 moves on to 2.
    EXPECT_EQ(W::GetSiblingIndex(tree->FindNodeAt(insertBefore.GetLocation())), 1);
    EXPECT_EQ(insertBefore.UndoCmd(*tree), 0);
    EXPECT_EQ(DumpTree(*tree), before);
    EXPECT_EQ(insertBefore.UndoCmd(*tree), 40000);  // once only
}

TEST_F(TreeCommands, DeleteAndUndoRestoreThePlace)
{
    // Plain and with white-space text between the elements (all node kinds count).
    const std::string spaced = "<Root><Databases><Database><Templates>\n  <Template ID=\"T1\"/>\n  "
                               "<Template ID=\"T2\"><A/></Template>\n  <Template ID=\"T3\"/>\n"
                               "</Templates></Database></Databases></Root>";
    // In the spaced text the children of Templates are text, T1, text, T2, text, T3, text, so T2
    // has index 3. Counting elements only would give 1 and put it back in the wrong place.
    for (const std::string& xml : {std::string(kTree), spaced}) {
        for (const char* location : {kT1, kT2, kT3}) {
            SCOPED_TRACE(location);
            qx::test::LoadTree(*tree, xml);
            const std::string original = DumpTree(*tree);
            CXmlDeleteTreeCommand remove(location);
            ASSERT_EQ(tree->ExecuteTreeCommand(&remove), 0);
            EXPECT_EQ(tree->FindNodeAt(location), nullptr);
            // The deleted node can no longer be found, so the location reported is that of its
            // parent.
            EXPECT_STREQ(tree->GetLastCommandLocation(), kTemplates);
            EXPECT_EQ(tree->UndoTreeCommand(), 0);
            EXPECT_EQ(DumpTree(*tree), original);
        }
    }
}

TEST_F(TreeCommands, ModifyingTheIdMovesTheLocation)
{
    const std::string location = std::string(kT2) + "/@ID";
    auto value = Element("<ID>T7</ID>");
    CXmlModifyTreeCommand modify(location.c_str(), value.get());
    ASSERT_EQ(tree->ExecuteTreeCommand(&modify), 0);
    // After the change, a predicate asking for T2 would select nothing, so the command's location
    // has to follow the new value; undo depends on finding the same element again.
    EXPECT_STREQ(modify.GetLocation(), "/Root/Databases/Database/Templates/Template[attribute::ID=\"T7\"]/@ID");
    // The name is still "second", which shows that the ID was changed on the existing element and
    // no new one was made.
    qx::XmlText name(W::GetProp(tree->FindNodeAt("//Template[@ID=\"T7\"]"), "Name"));
    EXPECT_STREQ(name.get(), "second");
    EXPECT_EQ(tree->UndoTreeCommand(), 0);
    EXPECT_EQ(DumpTree(*tree), before);
}

TEST_F(TreeCommands, ModifyReplacesAnElementAndUndoPutsItBack)
{
    auto replacement = Element("<Template ID=\"T2\" Name=\"new\"/>");
    CXmlModifyTreeCommand modify(kT2, replacement.get());
    ASSERT_EQ(modify.ExecuteCmd(*tree), 0);
    EXPECT_EQ(DumpNode(tree->FindNodeAt(kT2)), "<Template ID=\"T2\" Name=\"new\"/>");
    ASSERT_EQ(modify.ExecuteCmd(*tree), 0);  // again: the kept old node is the latest one
    // The first run replaced the "second" element and the second run replaced the first run's
    // copy. Undo goes back one run only, so the name is still "new", not "second".
    EXPECT_EQ(modify.UndoCmd(*tree), 0);
    EXPECT_EQ(DumpNode(tree->FindNodeAt(kT2)), "<Template ID=\"T2\" Name=\"new\"/>");

    // The element is a temporary freed at the end of this statement, while the command runs later.
    // That works only because the constructor takes its own copy of the node.
    CXmlModifyTreeCommand attribute((std::string(kT3) + "/@Name").c_str(), Element("<Name>renamed</Name>").get());
    ASSERT_EQ(attribute.ExecuteCmd(*tree), 0);
    qx::XmlText name(W::GetProp(tree->FindNodeAt(kT3), "Name"));
    EXPECT_STREQ(name.get(), "renamed");
    EXPECT_EQ(attribute.UndoCmd(*tree), 0);
    name.reset(W::GetProp(tree->FindNodeAt(kT3), "Name"));
    EXPECT_STREQ(name.get(), "third");
}

TEST_F(TreeCommands, InsertAttribute)
{
    auto existing = Element("<Name>x</Name>");
    // T1 has a Name already. Inserting must refuse it, since overwriting would lose a value that
    // undo could not know about.
    CXmlInsertTreeAttrCommand duplicate(kT1, existing.get());
    testing::internal::CaptureStdout();
    EXPECT_EQ(tree->ExecuteTreeCommand(&duplicate), 41001);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("Attribute Name already exists at loc ") + kT1 + "\n");
    EXPECT_EQ(DumpTree(*tree), before);
    // A command that failed is not held, so a later undo cannot try to reverse a change that never
    // happened.
    EXPECT_EQ(tree->GetLastCommandLocation(), nullptr);

    auto fresh = Element("<Kind>a&amp;b</Kind>");
    CXmlInsertTreeAttrCommand add(kT1, fresh.get());
    testing::internal::CaptureStdout();
    EXPECT_EQ(tree->ExecuteTreeCommand(&add), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("*** CXmlInsertTreeAttrCommand::ExecuteCmd() m_pLocation[") + kT1 + "]\r\n");
    qx::XmlText kind(W::GetProp(tree->FindNodeAt(kT1), "Kind"));
    // The attribute gets the decoded text of the element, a&b, and not the escaped form a&amp;b.
    EXPECT_STREQ(kind.get(), "a&b");
    // Unlike the insert commands for elements, this one keeps the element's location and adds no
    // /@Kind to it.
    EXPECT_STREQ(tree->GetLastCommandLocation(), kT1);
    EXPECT_EQ(tree->UndoTreeCommand(), 0);
    EXPECT_EQ(DumpTree(*tree), before);

    testing::internal::CaptureStdout();
    CXmlInsertTreeAttrCommand nowhere("/Root/Nope", fresh.get());
    EXPECT_EQ(nowhere.ExecuteCmd(*tree), 45023);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CXmlInsertTreeAttrCommand failed at loc /Root/Nope\n");
}

TEST_F(TreeCommands, UndoBeforeExecuteGives40000)
{
    auto node = Element("<Template ID=\"T5\"/>");
    CXmlInsertTreeCommand insert(kTemplates, node.get());
    CXmlInsertBeforeTreeCommand insertBefore(kT1, node.get());
    CXmlInsertTreeAttrCommand attribute(kT1, Element("<Extra>1</Extra>").get());
    CXmlModifyTreeCommand modify(kT1, node.get());
    CXmlDeleteTreeCommand remove(kT1);
    CXmlTreeCommand* commands[] = {&insert, &insertBefore, &attribute, &modify, &remove};
    // Without an earlier execution there is nothing to take back, so every class reports 40000 and
    // leaves the tree alone.
    for (CXmlTreeCommand* command : commands)
        EXPECT_EQ(command->UndoCmd(*tree), 40000);
    EXPECT_EQ(DumpTree(*tree), before);
}

TEST_F(TreeCommands, MissingLocationsAndNodes)
{
    auto node = Element("<Template ID=\"T5\"/>");
    struct Row {
        std::unique_ptr<CXmlTreeCommand> command;
        int expected;
    };
    // The code depends on the class as well as on the cause. A path that selects nothing gives
    // 1207 for a delete but 45023 for the others; a null location gives 41001 for an insert but
    // 41002 for a modify or delete.
    Row rows[] = {
        {std::make_unique<CXmlDeleteTreeCommand>("/Root/Nope"), 1207},
        {std::make_unique<CXmlInsertTreeCommand>("/Root/Nope", node.get()), 45023},
        {std::make_unique<CXmlInsertBeforeTreeCommand>("/Root/Nope", node.get()), 45023},
        {std::make_unique<CXmlModifyTreeCommand>("/Root/Nope", node.get()), 45023},
        {std::make_unique<CXmlInsertTreeCommand>(nullptr, node.get()), 41001},
        {std::make_unique<CXmlInsertTreeCommand>(kTemplates, nullptr), 41001},
        {std::make_unique<CXmlInsertTreeAttrCommand>(kT1, nullptr), 41001},
        {std::make_unique<CXmlModifyTreeCommand>(nullptr, node.get()), 41002},
        {std::make_unique<CXmlDeleteTreeCommand>(nullptr), 41002},
        {std::make_unique<CXmlDeleteTreeCommand>("/Root"), 40000},  // no way back from there
    };
    for (Row& row : rows) {
        // Two rows have a null location, which must not be streamed as a C string.
        SCOPED_TRACE(row.command->GetLocation() ? row.command->GetLocation() : "<null>");
        // Some failures print a message; it is captured only to keep the output quiet, and its
        // text is not compared.
        testing::internal::CaptureStdout();
        EXPECT_EQ(tree->ExecuteTreeCommand(row.command.get()), row.expected);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(tree->GetLastCommandLocation(), nullptr);
    }
    EXPECT_EQ(DumpTree(*tree), before);
}

TEST_F(TreeCommands, InsertWhoseLocationCannotBeEvaluatedLeavesTheTreeAsItWas)
{
    // A name that is no XPath name: the new node's location does not evaluate.
    qx::OwnedNode odd(W::NewNode("bad name"));
    // The node goes in first and its location is evaluated afterwards. When that fails, the insert
    // has to be taken back and the location reset to the parent, as the checks below expect.
    CXmlInsertTreeCommand insert(kTemplates, odd.get());
    testing::internal::CaptureStdout();
    EXPECT_EQ(tree->ExecuteTreeCommand(&insert), 45023);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "*** Error at CXmlInsertTreeCommand::ExecuteCmd() Loc[1]\r\n");
    EXPECT_EQ(DumpTree(*tree), before);
    EXPECT_STREQ(insert.GetLocation(), kTemplates);
    EXPECT_EQ(tree->GetLastCommandLocation(), nullptr);
}

TEST_F(TreeCommands, AnUnlistedClassLeavesNothingHeld)
{
    // A valid delete is executed first so that something is held. The refused command must also
    // push that one out, which leaves the following undo with nothing to do and a result of 0.
    CXmlDeleteTreeCommand remove(kT3);
    ASSERT_EQ(tree->ExecuteTreeCommand(&remove), 0);
    ASSERT_NE(tree->GetLastCommandLocation(), nullptr);
    OtherCommand other;
    EXPECT_EQ(tree->ExecuteTreeCommand(&other), 40001);
    EXPECT_EQ(tree->GetLastCommandLocation(), nullptr);
    EXPECT_EQ(tree->UndoTreeCommand(), 0);
    EXPECT_EQ(tree->ExecuteTreeCommand(nullptr), 40000);
}

TEST_F(TreeCommands, CopiesAreDeep)
{
    auto node = Element("<Template ID=\"T8\"/>");
    auto insert = std::make_unique<CXmlInsertTreeCommand>(kTemplates, node.get());
    ASSERT_EQ(tree->ExecuteTreeCommand(insert.get()), 0);
    // Undo runs after the caller's command is gone, so the held copy must own its node and its
    // rewritten location and share neither with the original.
    insert.reset();  // the history holds its own copy
    EXPECT_EQ(tree->UndoTreeCommand(), 0);
    EXPECT_EQ(DumpTree(*tree), before);
}

}  // namespace
