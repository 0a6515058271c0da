/*
 * Checks the XML tree that holds the program's data and the holder that owns two such trees. A
 * tree starts from a fixed skeleton, answers XPath queries with a node or result plus a code,
 * saves itself to a file and passes change documents to a connection list. The holder creates both
 * trees with the same list and marks one as current. In these tests 0 means success, 45023 a query
 * that gave no usable nodes, and 40012 a command sent without a list.
 */
#include "app/datatree/CXmlDomTreeCtrl.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TreeTestSupport.h"
#include "app/datatree/CXmlDomTreeHolder.h"
#include "tests/support/TestSupport.h"

namespace {

using W = CXmlLibWrapper;
using qx::test::DumpNode;
using qx::test::DumpTree;

TEST(CXmlDomTreeCtrl, FreshTreeIsTheSkeleton)
{
    CXmlDomTreeCtrl tree(nullptr);
    EXPECT_EQ(DumpTree(tree),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Databases/><Lasers/><TestNode/></Root>\n");
    EXPECT_EQ(tree.GetConnectionList(), nullptr);
    // Creating the document explicitly on a tree that already has one succeeds and leaves the same
    // skeleton, without a second set of elements.
    EXPECT_EQ(tree.CreateDocument(), 0);
    EXPECT_EQ(DumpTree(tree),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Databases/><Lasers/><TestNode/></Root>\n");
}

// A new tree makes its document when first asked: once, whichever threads ask at once.
TEST(CXmlDomTreeCtrl, ThreadsAskingANewTreeAtOnceGetOneDocument)
{
    // A tree makes its first document only once, so each round needs a new tree to give the
    // threads another chance to collide.
    for (int round = 0; round < 20; ++round) {
        CXmlDomTreeCtrl tree(nullptr);
        // The vector has its full size before any thread starts, so its elements never move and
        // each thread writes to its own slot without a lock.
        std::vector<xmlDocPtr> seen(4, nullptr);
        std::vector<std::thread> threads;
        for (xmlDocPtr& document : seen)
            threads.emplace_back([&tree, &document] { document = tree.GetDocument(); });
        // The joins must come before the checks: they make the threads' writes visible here, and a
        // failed ASSERT would otherwise leave the function with threads still joinable, which ends
        // the process.
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_NE(seen.front(), nullptr);
        for (xmlDocPtr document : seen)
            EXPECT_EQ(document, seen.front());
    }
}

// A new tree freed before it was first asked stays without a document: its skeleton is
// not made afterwards.
TEST(CXmlDomTreeCtrl, ANewTreeFreedBeforeItWasAskedStaysEmpty)
{
    CXmlDomTreeCtrl tree(nullptr);
    tree.FreeDocument();
    EXPECT_EQ(tree.GetDocument(), nullptr);
    int code = 0;
    EXPECT_EQ(tree.FindNode("/Root", code), nullptr);
    EXPECT_EQ(tree.GetDocument(), nullptr);
    // Only an explicit create brings the skeleton back after a free; the queries above did not.
    ASSERT_EQ(tree.CreateDocument(), 0);
    EXPECT_NE(tree.FindNodeAt("/Root/Lasers"), nullptr);
}

TEST(CXmlDomTreeCtrl, SaveDocumentWritesTheDocumentAndALineEnd)
{
    qx::test::TempDir dir;
    CXmlDomTreeCtrl tree(nullptr);
    const std::string file = dir.file("db.xml");
    // The old content is longer than the start of the new one would hide, so any leftover tail
    // would show in the comparison.
    qx::test::WriteAll(file, "older and much longer content that must go");
    EXPECT_EQ(tree.SaveDocument(file.c_str()), 0);
    // The first line end is part of the serialized document, as in the dump of a fresh tree; the
    // second is the one the save adds.
    EXPECT_EQ(qx::test::ReadAll(file),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Databases/><Lasers/><TestNode/></Root>\n\n");
}

TEST(CXmlDomTreeCtrl, SaveDocumentReportsAFileItCannotWrite)
{
    qx::test::TempDir dir;
    CXmlDomTreeCtrl tree(nullptr);
    // Saving does not create missing parent folders, so this path fails.
    const std::string missingFolder = dir.file("no/such/folder/db.xml");
    EXPECT_NE(tree.SaveDocument(missingFolder.c_str()), 0);
    EXPECT_NE(tree.SaveDocument(dir.path().c_str()), 0);  // a folder, not a file
    EXPECT_NE(tree.SaveDocument(nullptr), 0);
    EXPECT_NE(tree.SaveDocument(""), 0);
}

TEST(CXmlDomTreeHolder, OneHolderTwoTreesFirstCurrent)
{
    auto holder = std::make_unique<CXmlDomTreeHolder>(nullptr);
    ASSERT_NE(holder->GetFirstTree(), nullptr);
    ASSERT_NE(holder->GetSecondTree(), nullptr);
    EXPECT_NE(holder->GetFirstTree(), holder->GetSecondTree());
    EXPECT_EQ(holder->GetTree(), holder->GetFirstTree());
    // The flag picks the tree: true selects the first, false the second. Selecting changes only
    // what GetTree returns.
    holder->SelectTree(false);
    EXPECT_EQ(holder->GetTree(), holder->GetSecondTree());
    holder->SelectTree(true);
    EXPECT_EQ(holder->GetTree(), holder->GetFirstTree());
}

// Both trees send their change documents to the list the holder was given, and only to
// it; a holder without one sends nothing.
TEST(CXmlDomTreeHolder, BothTreesSendToTheListItWasGiven)
{
    // Declared before the holder so that it is destroyed after it, since both trees keep a pointer
    // to this list.
    qx::test::RecordingConnectionList list;
    CXmlDomTreeHolder holder(&list);
    EXPECT_EQ(holder.GetFirstTree()->GetConnectionList(), &list);
    EXPECT_EQ(holder.GetSecondTree()->GetConnectionList(), &list);
    EXPECT_EQ(holder.GetFirstTree()->SendCommand("<a/>"), 0);
    EXPECT_EQ(holder.GetSecondTree()->SendCommand("<b/>"), 0);
    EXPECT_EQ(list.sent, (std::vector<std::string>{"<a/>", "<b/>"}));
    CXmlDomTreeHolder without(nullptr);
    // The refused command must not reach the other holder's list, whose count stays at 2.
    EXPECT_EQ(without.GetTree()->SendCommand("<c/>"), 40012);
    EXPECT_EQ(list.sent.size(), 2u);
}

TEST(CXmlDomTreeHolder, ANewHolderWorksAfterOneWent)
{
    std::make_unique<CXmlDomTreeHolder>(nullptr).reset();
    auto holder = std::make_unique<CXmlDomTreeHolder>(nullptr);
    // Starts at -1 so that the 0 expected below proves the query set the code itself.
    int code = -1;
    EXPECT_NE(holder->GetTree()->FindNode("/Root/Lasers", code), nullptr);
    EXPECT_EQ(code, 0);
    holder.reset();
    // The XML library keeps working for other users after a holder went.
    const std::string xml = "<a><b/></a>";
    xmlDocPtr doc = W::ParseMemory(xml.data(), xml.size());
    EXPECT_NE(doc, nullptr);
    W::FreeDoc(doc);
}

TEST(CXmlDomTreeCtrl, FindNodeFailures)
{
    CXmlDomTreeCtrl tree(nullptr);
    // The rows cover an empty path, a syntax error, a number, a path without a match, a string and
    // a boolean. All of them give the same code, so a caller cannot tell a bad expression from an
    // absent node.
    const char* rows[] = {"", "/Root/[", "count(/Root)", "/Root/Nope", "'text'", "1 = 1"};
    for (const char* location : rows) {
        SCOPED_TRACE(location);
        int code = -1;
        EXPECT_EQ(tree.FindNode(location, code), nullptr);
        EXPECT_EQ(code, 45023);
        EXPECT_EQ(tree.FindNodeAt(location), nullptr);
    }
    int code = -1;
    EXPECT_EQ(tree.FindNode(nullptr, code), nullptr);
    EXPECT_EQ(code, 45023);
}

TEST(CXmlDomTreeCtrl, FindNodeTakesTheFirstInDocumentOrder)
{
    CXmlDomTreeCtrl tree(nullptr);
    int code = -1;
    // The path matches all three children of the root; Databases comes first in the skeleton, so
    // it is the one returned.
    xmlNodePtr first = tree.FindNode("/Root/*", code);
    EXPECT_EQ(code, 0);
    EXPECT_STREQ(W::GetName(first), "Databases");

    xmlNodePtr root = tree.FindNode("/Root", code);
    code = -1;
    // With a context node given, a relative path starts from that node: Lasers is looked up below
    // the root, and the next query climbs from Lasers to its sibling.
    xmlNodePtr lasers = tree.FindNode("Lasers", code, root);
    EXPECT_EQ(code, 0);
    EXPECT_STREQ(W::GetName(lasers), "Lasers");
    EXPECT_EQ(tree.FindNode("../TestNode", code, lasers), tree.FindNodeAt("/Root/TestNode"));
}

TEST(CXmlDomTreeCtrl, Evaluations)
{
    CXmlDomTreeCtrl tree(nullptr);
    int code = -1;
    qx::XPathResult count = tree.EvalExpression("count(/Root)", code);
    ASSERT_TRUE(count);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(qx::GetXPathKind(count.get()), qx::XPathKind::Number);
    EXPECT_EQ(qx::GetNumber(count.get()), 1.0);

    // A path without a match is a success for EvalExpression, which returns an empty set and code
    // 0. EvalNodeSet treats the same path as a failure, as the loop at the end checks.
    qx::XPathResult empty = tree.EvalExpression("/Root/Nope", code);
    ASSERT_TRUE(empty);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(qx::GetNodeCount(empty.get()), 0);

    EXPECT_FALSE(tree.EvalExpression("/Root/[", code));
    EXPECT_EQ(code, 45023);

    qx::XPathResult all = tree.EvalNodeSet("/Root/*", code);
    ASSERT_TRUE(all);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(qx::GetNodeCount(all.get()), 3);
    // Positions in the result count from 0, so 2 is the third child, after Databases and Lasers.
    EXPECT_STREQ(W::GetName(qx::GetNodeAt(all.get(), 2)), "TestNode");

    for (const char* location : {"/Root/Nope", "count(/Root)", "/Root/["}) {
        SCOPED_TRACE(location);
        code = -1;
        EXPECT_FALSE(tree.EvalNodeSet(location, code));
        EXPECT_EQ(code, 45023);
    }
}

TEST(CXmlDomTreeCtrl, EvaluationsInAnotherDocument)
{
    const std::string xml = "<Other><X n=\"1\"/><X n=\"2\"/></Other>";
    xmlDocPtr doc = W::ParseMemory(xml.data(), xml.size());
    ASSERT_NE(doc, nullptr);
    int code = -1;
    // These calls are static and take the document as an argument, so no tree is needed to query a
    // document parsed elsewhere.
    qx::XPathResult set = CXmlDomTreeCtrl::EvalNodeSetIn(doc, "//X", code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(qx::GetNodeCount(set.get()), 2);
    // XPath positions count from 1, so X[2] below the root is the element with n equal to 2.
    xmlNodePtr second = CXmlDomTreeCtrl::SelectNodeIn(doc, "X[2]", code, W::GetRootElement(doc));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(DumpNode(second), "<X n=\"2\"/>");
    EXPECT_EQ(CXmlDomTreeCtrl::SelectNodeIn(doc, "//Y", code), nullptr);
    EXPECT_EQ(code, 45023);
    // The result points at nodes of the document, so it is released before the document is freed.
    set.reset();
    W::FreeDoc(doc);
}

TEST(CXmlDomTreeCtrl, SendCommandWithAndWithoutList)
{
    qx::test::RecordingConnectionList list;
    // An arbitrary value that shows the list's own return code is passed back to the caller
    // unchanged.
    list.result = 7;
    CXmlDomTreeCtrl tree(&list);
    EXPECT_EQ(tree.SendCommand("<doc/>"), 7);
    ASSERT_EQ(list.sent.size(), 1u);
    EXPECT_EQ(list.sent[0], "<doc/>");
    // The list can be taken away from a living tree; later commands are refused and nothing more
    // is recorded.
    tree.SetConnectionList(nullptr);
    EXPECT_EQ(tree.SendCommand("<doc/>"), 40012);
    EXPECT_EQ(list.sent.size(), 1u);
}

}  // namespace
