/*
 * Checks what the tree control sends to its connection list when nodes change and when error
 * messages are added or removed. The tests load a tree into a CXmlDomTreeCtrl that points to a
 * RecordingConnectionList, call a notifying method and then compare the recorded documents, the
 * return code and the tree. The recorder's onSend hook looks at locks and tree state in the middle
 * of a send, and its result value stands in for a failing connection. Setting the connection list
 * to null covers the case where changes are made but nobody can be told.
 */
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TreeTestSupport.h"
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/LaserPaths.h"

namespace {

using W = CXmlLibWrapper;
using qx::test::DumpNode;
using qx::test::DumpTree;
using qx::test::LoadTree;
using qx::test::RecordingConnectionList;

const char kTemplatesTree[] =
    "<Root><Databases><Database ID=\"D1\"><Templates>"
    "<Template ID=\"T1\" Name=\"a\"><Variables><V>1</V></Variables></Template>"
    "</Templates></Database></Databases><Lasers/><TestNode/></Root>";
// Plain path without ID predicates. Modify and delete repeat it unchanged as Location, while
// locations built from a node carry [attribute::ID=...], so the two forms can be told apart.
const char kTemplate[] = "/Root/Databases/Database/Templates/Template";
const char kErrors[] = "/Root/Lasers/Laser[1]/Operation/ErrorMessages";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts siblings of every node type, text included, so the expected numbers hold only while there
// is no whitespace text between the children.
int ChildCount(xmlNodePtr node)
{
    int n = 0;
    for (xmlNodePtr c = W::GetChildren(node); c; c = W::GetNext(c))
        ++n;
    return n;
}

struct tm Time()
{
    // tm_year counts from 1900 and tm_mon from 0, so this is 2024-03-05T07:08:09. The one-digit
    // values show that the output is padded with zeros.
    struct tm t = {};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    return t;
}

TEST(NodeChanged, AppendChildSendsTheParentsLocation)
{
    RecordingConnectionList list;
    CXmlDomTreeCtrl tree(&list);
    LoadTree(tree, kTemplatesTree);
    tree.NodeChanged(kTemplate, "appendchild");
    ASSERT_EQ(list.sent.size(), 1u);
    // The node at the path is the one appended, so Location names its parent. Database has an ID
    // and gets a predicate, Templates has none; the predicate's quotes are escaped because they
    // stand inside an attribute value.
    EXPECT_TRUE(Contains(list.sent[0], "<Command Action=\"appendchild\" "
                                       "Location=\"/Root/Databases/Database[attribute::ID=&quot;D1&quot;]/Templates\">"))
        << list.sent[0];
    EXPECT_TRUE(Contains(list.sent[0], "<V>1</V>"));
}

TEST(NodeChanged, ModifySendsTheWholeElementAtTheGivenLocation)
{
    RecordingConnectionList list;
    CXmlDomTreeCtrl tree(&list);
    LoadTree(tree, kTemplatesTree);
    // The lock has to be looked at during the send, as it is released again before NodeChanged
    // returns. The count of 0 at the end shows that each locking was undone.
    list.onSend = [&](const char*) { EXPECT_TRUE(tree.GetTreeLock()->IsLockedByCurrentThread()); };
    tree.NodeChanged(kTemplate, "modify");
    ASSERT_EQ(list.sent.size(), 1u);
    EXPECT_TRUE(Contains(list.sent[0], std::string("Action=\"modify\" Location=\"") + kTemplate + "\""));
    EXPECT_TRUE(Contains(list.sent[0], "<V>1</V>"));
    EXPECT_EQ(tree.GetTreeLock()->GetLockingCount(), 0);
}

TEST(NodeChanged, DeleteRemovesAndSendsTheElementWithoutChildren)
{
    RecordingConnectionList list;
    CXmlDomTreeCtrl tree(&list);
    LoadTree(tree, kTemplatesTree);
    list.onSend = [&](const char*) {
        // Sent after the removal, under both locks.
        EXPECT_EQ(tree.FindNodeAt(kTemplate), nullptr);
        EXPECT_TRUE(tree.GetTreeLock()->IsLockedByCurrentThread());
        EXPECT_TRUE(static_cast<CXmlDBQXMutex*>(tree.GetDBMutex())->IsLockedByCurrentThread());
    };
    tree.NodeChanged(kTemplate, "delete");
    ASSERT_EQ(list.sent.size(), 1u);
    // The self-closing element shows that the attributes survive while Variables is left out. The
    // line break and indentation belong to the compared text, so a change of the dump format fails
    // here too.
    EXPECT_TRUE(Contains(list.sent[0], std::string("Action=\"delete\" Location=\"") + kTemplate + "\">\n"
                                           "    <Template ID=\"T1\" Name=\"a\"/>\n"))
        << list.sent[0];
    EXPECT_FALSE(static_cast<CXmlDBQXMutex*>(tree.GetDBMutex())->IsLockedByCurrentThread());
}

TEST(NodeChanged, OtherActionsAndFailures)
{
    RecordingConnectionList list;
    CXmlDomTreeCtrl tree(&list);
    LoadTree(tree, kTemplatesTree);
    const std::string before = DumpTree(tree);

    testing::internal::CaptureStderr();
    // Actions are compared with case: "Delete" is not "delete", so it is reported on stderr and
    // neither changes the tree nor sends anything.
    tree.NodeChanged(kTemplate, "Delete");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("Invalid Action: Could not send changes for ") + kTemplate + "\n");
    EXPECT_EQ(DumpTree(tree), before);
    EXPECT_TRUE(list.sent.empty());

    tree.NodeChanged("/Root/Nope", "delete");  // nothing there: nothing happens
    EXPECT_EQ(DumpTree(tree), before);

    // A nonzero result from the list turns into a message on stderr, since the test has no return
    // code to look at here.
    list.result = 5;
    testing::internal::CaptureStderr();
    tree.NodeChanged(kTemplate, "modify");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("Failed to execute NodeChanged at ") + kTemplate + "\n");

    tree.SetConnectionList(nullptr);
    testing::internal::CaptureStderr();
    tree.NodeChanged(kTemplate, "delete");  // removed, just not told
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(tree.FindNodeAt(kTemplate), nullptr);
}

TEST(SendNodeCommand, LocationsAndMissingList)
{
    RecordingConnectionList list;
    CXmlDomTreeCtrl tree(&list);
    LoadTree(tree, kTemplatesTree);
    xmlNodePtr node = tree.FindNodeAt(kTemplate);
    // With true and no path the location is built from the node itself. With false it is the
    // parent's location, and a path passed along is not used.
    EXPECT_EQ(tree.SendNodeCommand(node, true, nullptr), 0);
    EXPECT_EQ(tree.SendNodeCommand(node, false, "/ignored"), 0);
    ASSERT_EQ(list.sent.size(), 2u);
    EXPECT_TRUE(Contains(list.sent[0], "Location=\"/Root/Databases/Database[attribute::ID=&quot;D1&quot;]/"
                                       "Templates/Template[attribute::ID=&quot;T1&quot;]\""));
    EXPECT_TRUE(Contains(list.sent[1], "Action=\"appendchild\" Location=\"/Root/Databases/Database"));
    EXPECT_FALSE(Contains(list.sent[1], "/ignored"));

    tree.SetConnectionList(nullptr);
    EXPECT_EQ(tree.SendNodeCommand(node, true, kTemplate), 40012);

    tree.SetConnectionList(&list);
    tree.SendModifyCommand(kTemplate);
    // A path without a node sends nothing, so the two calls add one document to the two already
    // recorded.
    tree.SendModifyCommand("/Root/Nope");
    ASSERT_EQ(list.sent.size(), 3u);
    EXPECT_TRUE(Contains(list.sent[2], std::string("Action=\"modify\" Location=\"") + kTemplate + "\""));
}

class ErrorList : public testing::Test {
protected:
    void SetUp() override { LoadTree(tree, qx::test::kOperationTree); }

    xmlNodePtr List() { return tree.FindNodeAt(kErrors); }
    int Add(const char* message, bool notify = false)
    {
        return tree.AddErrorMessage(false, "Laser", "0000000001", Time(), message, notify);
    }

    // Declared before the tree, which takes its address, so the list is also destroyed after the
    // tree.
    RecordingConnectionList list;
    CXmlDomTreeCtrl tree{&list};
};

TEST_F(ErrorList, EntryChildrenInOrder)
{
    // The message goes in as the single Latin-1 byte E9 and must come out as the UTF-8 pair C3 A9.
    EXPECT_EQ(tree.AddErrorMessage(true, "Class1", "W000000042", Time(), "caf\xE9", false), 0);
    xmlNodePtr entry = W::GetChildren(List());
    ASSERT_NE(entry, nullptr);
    qx::XmlText id(W::GetProp(entry, "ID"));
    ASSERT_TRUE(id);
    const std::string guid = id.get();
    // The letter 'a' comes before a 36-character GUID, because an XML ID may not begin with a
    // digit. It moves the dashes from 8, 13, 18 and 23 to 9, 14, 19 and 24.
    ASSERT_EQ(guid.size(), 37u);
    EXPECT_EQ(guid[0], 'a');
    for (std::size_t i = 1; i < guid.size(); ++i) {
        const char c = guid[i];
        if (i == 9 || i == 14 || i == 19 || i == 24)
            EXPECT_EQ(c, '-') << i;
        else
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << i;
    }
    // The generated ID cannot be part of a fixed expected text, so the attribute is taken off once
    // its form has been checked.
    W::FreeNode(reinterpret_cast<xmlNodePtr>(W::HasProp(entry, "ID")));
    EXPECT_EQ(DumpNode(entry), "<ErrorMessage><Acknowledged>true</Acknowledged><Class>Class1</Class>"
                               "<ErrorCode>W000000042</ErrorCode><DateTime>2024-03-05T07:08:09</DateTime>"
                               "<MessageText>caf\xC3\xA9</MessageText></ErrorMessage>");
    EXPECT_TRUE(list.sent.empty());
}

TEST_F(ErrorList, NotifySendsTheEntryToTheListsLocation)
{
    EXPECT_EQ(Add("m", true), 0);
    ASSERT_EQ(list.sent.size(), 1u);
    EXPECT_TRUE(Contains(list.sent[0], "<Command Action=\"appendchild\" Location=\"/Root/Lasers/Laser/Operation/ErrorMessages\">"));
    EXPECT_TRUE(Contains(list.sent[0], "<MessageText>m</MessageText>"));
    list.result = 3;
    EXPECT_EQ(Add("n", true), 3);
}

TEST_F(ErrorList, TheThirtyFirstEntryPushesOutTheOldest)
{
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(Add(std::to_string(i).c_str()), 0);
    // Read before the next Add, which removes this entry from the tree.
    qx::XmlText oldestId(W::GetProp(W::GetChildren(List()), "ID"));
    int childrenOfNewAtSend = -1;
    // The new entry is already in the list but still empty when the deletion of the oldest is
    // sent; its five children follow afterwards. The start value -1 shows whether the hook ran at
    // all.
    list.onSend = [&](const char*) { childrenOfNewAtSend = ChildCount(W::GetLastChild(List())); };
    EXPECT_EQ(Add("30"), 0);
    ASSERT_EQ(list.sent.size(), 1u);
    EXPECT_EQ(childrenOfNewAtSend, 0);
    EXPECT_TRUE(Contains(list.sent[0], std::string("<Command Action=\"delete\" Location=\"") + "/Root/Lasers/Laser/"
                                           "Operation/ErrorMessages/ErrorMessage[attribute::ID=&quot;" + oldestId.get() +
                                           "&quot;]\">"))
        << list.sent[0];
    EXPECT_TRUE(Contains(list.sent[0], "<MessageText>0</MessageText>"));  // sent complete
    EXPECT_EQ(ChildCount(List()), 30);
    EXPECT_EQ(qx::test::TextAt(tree, "/Root/Lasers/Laser/Operation/ErrorMessages/ErrorMessage[1]/MessageText"), "1");
    EXPECT_EQ(ChildCount(W::GetLastChild(List())), 5);
}

TEST_F(ErrorList, WithoutListTheEntryIsStillComplete)
{
    tree.SetConnectionList(nullptr);
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(Add("x"), 0);
    // The code comes from the failed deletion notice. The oldest entry is gone all the same and
    // the new one is filled, so an error here does not mean that the message was lost.
    EXPECT_EQ(Add("last"), 40012);
    EXPECT_EQ(ChildCount(List()), 30);
    EXPECT_EQ(ChildCount(W::GetLastChild(List())), 5);
    EXPECT_EQ(qx::test::TextAt(tree, "/Root/Lasers/Laser/Operation/ErrorMessages/ErrorMessage[30]/MessageText"), "last");
}

TEST_F(ErrorList, MissingList)
{
    // Replaces the loaded tree with a document that has no ErrorMessages element. Adding and
    // deleting report that, clearing does not.
    tree.CreateDocument();
    EXPECT_EQ(Add("x"), 45023);
    EXPECT_EQ(tree.DeleteErrorMessages(), 45023);
    EXPECT_EQ(tree.ClearErrorMessages(), 0);
}

TEST_F(ErrorList, DeleteSendsOneDocumentPerEntry)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Add("x"), 0);
    EXPECT_EQ(tree.DeleteErrorMessages(), 0);
    EXPECT_EQ(list.sent.size(), 3u);
    EXPECT_EQ(ChildCount(List()), 0);
    for (const std::string& sent : list.sent)
        EXPECT_TRUE(Contains(sent, "<MessageText>x</MessageText>"));

    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Add("y"), 0);
    tree.SetConnectionList(nullptr);
    EXPECT_EQ(tree.DeleteErrorMessages(), 40012);  // the first goes, then the loop ends
    EXPECT_EQ(ChildCount(List()), 2);
    // Clearing took one entry as well, from 2 to 1, but returns 0 where DeleteErrorMessages
    // returns the error of the send.
    EXPECT_EQ(tree.ClearErrorMessages(), 0);
    EXPECT_EQ(ChildCount(List()), 1);
}

}  // namespace
