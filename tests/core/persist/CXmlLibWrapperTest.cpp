/*
 * Exercises the static calls of an XML tree wrapper, from parsing and XPath lookup through editing
 * and dumping to release. Tests typically parse a short literal into an owning Doc, take plain
 * node pointers out of it and compare the tree as text or by pointer. Those pointers borrow from
 * their document, so the Doc has to outlive them, while a node that was detached or never inserted
 * has no owner and is released by hand. Strings handed out by the wrapper pass through Str, which
 * releases them. The last two tests write larger or hostile input to a temporary folder and try
 * both the memory and the file reader.
 */
#include "core/persist/CXmlLibWrapper.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/HostileXml.h"
#include "tests/support/ResourceBounds.h"
#include "tests/support/SanitizerScale.h"
#include "tests/support/TestSupport.h"

namespace {

using W = CXmlLibWrapper;

// Releases through the wrapper, so a Doc that leaves scope takes the same path as an explicit
// FreeDoc. unique_ptr skips the deleter for null, so a failed parse needs no extra check.
struct DocFree {
    void operator()(xmlDocPtr doc) const { W::FreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// A failed parse is recorded but does not stop the test, because EXPECT carries on; the caller
// then holds an empty Doc and passes null to the calls that follow.
Doc Parse(const std::string& xml)
{
    Doc doc(W::ParseMemory(xml.data(), xml.size()));
    EXPECT_TRUE(doc) << xml;
    return doc;
}

// Takes ownership of the text, so the pointer must not be used after the call. Null becomes
// "<null>", which keeps a missing attribute apart from an empty one in a failed comparison.
std::string Str(char* text)
{
    qx::XmlText owned(text);
    return owned ? std::string(owned.get()) : std::string("<null>");
}

// Fixes the two output arguments in one place, since the expected strings are written for markup
// without added line breaks or indentation.
std::string Dump(xmlNodePtr node) { return Str(W::DumpNode(node, 0, false)); }

// Names of the node's children, comma-separated.
std::string ChildNames(xmlNodePtr parent)
{
    std::string out;
    // Visits every kind of node, not just elements. libxml2 names a text node "text", so
    // <p>t<a/></p> gives "text,a".
    for (xmlNodePtr c = W::GetChildren(parent); c; c = W::GetNext(c))
        out += (out.empty() ? "" : ",") + std::string(W::GetName(c));
    return out;
}

// Counts nodes of every kind. The walk consists of separate wrapper calls, so other threads must
// have finished editing the tree before it starts.
int ChildCount(xmlNodePtr parent)
{
    int n = 0;
    for (xmlNodePtr c = W::GetChildren(parent); c; c = W::GetNext(c))
        ++n;
    return n;
}

// The node still belongs to doc and must not be freed. It may be an attribute or a text node
// handed over as xmlNodePtr, depending on the expression.
xmlNodePtr Select(const Doc& doc, const char* xpath)
{
    // Starts at a value that is not success, so the check for 0 also proves that the call wrote
    // the code.
    int code = -1;
    xmlNodePtr node = W::SelectNode(doc.get(), xpath, code);
    EXPECT_TRUE(node) << xpath;
    EXPECT_EQ(code, 0) << xpath;
    return node;
}

TEST(CXmlLibWrapper, NodePathsNameElementsAttributesAndIds)
{
    struct Row {
        const char* xml;
        const char* select;
        bool plain;
        const char* path;
    };
    // XPath 1.0 string literals have no escape, so the quoting of an ID follows its content. With
    // a'b the path uses double quotes, with a"b single quotes, and x"y'z, which holds both, is
    // pieced together by concat from "x", '"' and "y'z". The plain form drops the predicates but
    // keeps a final attribute step.
    const Row rows[] = {
        {R"(<Root><Databases><Database ID="a1" Name="x"/></Databases></Root>)", "//@Name", false,
         R"(/Root/Databases/Database[attribute::ID="a1"]/@Name)"},
        {R"(<Root><Databases><Database ID="a1" Name="x"/></Databases></Root>)", "//@Name", true,
         "/Root/Databases/Database/@Name"},
        {R"(<Root><Databases><Database ID="a1" Name="x"/></Databases></Root>)", "//Database", false,
         R"(/Root/Databases/Database[attribute::ID="a1"])"},
        // Other attributes give no predicate; text nodes add nothing.
        {R"(<Root><T Name="n">text</T></Root>)", "//T/text()", false, "/Root/T"},
        {R"(<Root A="1"><T ID="a'b"/></Root>)", "//T", false, R"(/Root/T[attribute::ID="a'b"])"},
        {R"(<Root A="1"><T ID="a'b"/></Root>)", "//T/@ID", true, "/Root/T/@ID"},
        {R"(<Root><T ID="a&quot;b"/></Root>)", "//T", false, R"(/Root/T[attribute::ID='a"b'])"},
        {R"(<Root><T ID="x&quot;y'z"/></Root>)", "//T", false,
         R"(/Root/T[attribute::ID=concat("x",'"',"y'z")])"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.xml) + " " + row.select);
        Doc doc = Parse(row.xml);
        xmlNodePtr node = Select(doc, row.select);
        auto path = W::GetNodePath(node, row.plain);
        ASSERT_TRUE(path);
        EXPECT_STREQ(path.get(), row.path);
        // The path leads back to the same node when it names one.
        if (std::string(row.select) != "//T/text()") {
            int code = -1;
            // Compares pointers, so an equal copy would not pass. This also holds for the plain
            // paths, because each document here has just one node that matches. The text row is
            // left out since its path stops at the parent element.
            EXPECT_EQ(W::SelectNode(doc.get(), path.get(), code), node);
        }
    }
}

TEST(CXmlLibWrapper, NodePathOfAnAttributeNode)
{
    Doc doc = Parse(R"(<Root><Database ID="a1" Name="x"/></Root>)");
    // HasProp yields an xmlAttrPtr, which is passed on without a cast; the table above reaches its
    // attributes as xmlNodePtr through XPath instead. Both have to give the same form of path.
    xmlAttrPtr name = W::HasProp(Select(doc, "//Database"), "Name");
    EXPECT_STREQ(W::GetNodePath(name, false).get(), R"(/Root/Database[attribute::ID="a1"]/@Name)");
    EXPECT_STREQ(W::GetNodePath(W::GetRootElement(doc.get()), false).get(), "/Root");
}

TEST(CXmlLibWrapper, InsertAtIndexPlacesAfterTheKthChild)
{
    struct Row {
        const char* xml;
        int index;
        bool inserted;
        const char* children;
    };
    // The index is the number of children that end up before the new node. With two children, 0
    // puts it first, 2 appends it, and 3 or -1 is refused and leaves the children as they were.
    // Text counts as a child: in t<a/> index 1 falls between the text and a.
    const Row rows[] = {
        {"<p><a/><b/></p>", 0, true, "n,a,b"},  {"<p><a/><b/></p>", 1, true, "a,n,b"},
        {"<p><a/><b/></p>", 2, true, "a,b,n"},  {"<p><a/><b/></p>", 3, false, "a,b"},
        {"<p><a/><b/></p>", -1, false, "a,b"},  {"<p/>", 0, true, "n"},
        {"<p/>", 1, false, ""},                 {"<p>t<a/></p>", 1, true, "text,n,a"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.xml) + " @" + std::to_string(row.index));
        Doc doc = Parse(row.xml);
        xmlNodePtr parent = W::GetRootElement(doc.get());
        xmlNodePtr node = W::NewNode("n");
        xmlNodePtr result = W::InsertAtIndex(parent, node, row.index);
        EXPECT_EQ(result, row.inserted ? node : nullptr);
        EXPECT_EQ(ChildNames(parent), row.children);
        // Once inserted, the node belongs to the tree and goes with the document. A refused node
        // still belongs to the caller and would leak without this.
        if (!row.inserted)
            W::FreeNode(node);
    }
}

TEST(CXmlLibWrapper, EvalXPathReportsFailureByCode)
{
    Doc doc = Parse(R"(<Root><Databases><Database ID="a1"/><Database ID="a2"/></Databases></Root>)");
    struct Row {
        const char* expression;
        bool requireNodes;
        bool result;
        int code;
    };
    // A syntax error and an unmet demand for nodes report the same code. Without that demand an
    // empty node set is a valid result with code 0. count() yields a number rather than a node
    // set, so it succeeds only while nodes are not required.
    const Row rows[] = {
        {"//[", false, false, 45023},
        {"//Database", true, true, 0},
        {"//Missing", false, true, 0},
        {"//Missing", true, false, 45023},
        {"count(//Database)", false, true, 0},
        {"count(//Database)", true, false, 45023},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expression);
        int code = -1;
        // libxml2 prints its errors to stderr by default, so the capture has to surround the call
        // to show that a bad expression such as //[ stays silent.
        testing::internal::CaptureStderr();
        xmlXPathObjectPtr result = W::EvalXPath(doc.get(), row.expression, code, nullptr, row.requireNodes);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(result != nullptr, row.result);
        EXPECT_EQ(code, row.code);
        // Runs for the failed rows too, where result is null, so the release has to accept null.
        W::FreeXPathObject(result);
    }
}

TEST(CXmlLibWrapper, SelectNodeFromAContextNode)
{
    Doc doc = Parse(R"(<Root><Databases><Database ID="a1"/><Database ID="a2"/></Databases></Root>)");
    xmlNodePtr databases = Select(doc, "/Root/Databases");
    int code = -1;
    // The relative expression starts at the context node, and XPath positions count from 1, so
    // Database[2] is the one with ID a2. Position 3 is past the end and is reported as a failure
    // rather than as an empty success.
    xmlNodePtr second = W::SelectNode(doc.get(), "Database[2]", code, databases);
    ASSERT_TRUE(second);
    EXPECT_EQ(Str(W::GetProp(second, "ID")), "a2");
    EXPECT_EQ(W::SelectNode(doc.get(), "Database[3]", code, databases), nullptr);
    EXPECT_EQ(code, 45023);
    // Leaves out the code argument; the failure then shows only as null.
    EXPECT_EQ(W::SelectNode(doc.get(), "//["), nullptr);
}

TEST(CXmlLibWrapper, TextIsStoredLiterally)
{
    Doc doc(W::NewDoc("1.0"));
    xmlNodePtr root = W::NewNode("r");
    W::SetRootElement(doc.get(), root);
    // The content is taken as raw text, not as markup. Escaping happens on output only, so the
    // dump shows &lt; and &amp; while GetContent gives back the original characters.
    xmlNodePtr a = W::NewChild(root, "a", "x<y&z");
    EXPECT_EQ(Dump(a), "<a>x&lt;y&amp;z</a>");
    EXPECT_EQ(Str(W::GetContent(a)), "x<y&z");

    EXPECT_EQ(Dump(W::NewChild(root, "e")), "<e/>");
    // The five characters &amp; in the input are not read as a reference, so their ampersand is
    // escaped once more and comes out as &amp;amp;.
    EXPECT_EQ(Dump(W::NewChild(root, "u", "\xC3\xA4 &amp;")), "<u>\xC3\xA4 &amp;amp;</u>");

    W::SetContent(a, "1 & \"2\" <3>");
    EXPECT_EQ(Str(W::GetContent(a)), "1 & \"2\" <3>");
    // Fetched only now, because setting the content of an element replaces what it held before.
    // The next call then goes to the text node itself, and the change shows through its parent.
    xmlNodePtr text = W::GetChildren(a);
    W::SetContent(text, "p&q");
    EXPECT_EQ(Str(W::GetContent(a)), "p&q");
    EXPECT_EQ(Dump(a), "<a>p&amp;q</a>");

    xmlAttrPtr attr = W::UpdateProp(a, "k", "v");
    // The cast relies on libxml2 giving xmlAttr and xmlNode the same leading fields, so an
    // attribute can travel as a node.
    W::SetContent(reinterpret_cast<xmlNodePtr>(attr), "<&>");
    EXPECT_EQ(Str(W::GetProp(a, "k")), "<&>");

    // Non-ASCII text stays UTF-8 (no character references), also outside a document.
    xmlNodePtr loose = W::NewNode("s");
    W::SetContent(loose, "\xC3\xA4");
    EXPECT_EQ(Dump(loose), "<s>\xC3\xA4</s>");
    W::FreeNode(loose);

    const std::string whole = Str(W::DumpDocument(doc.get(), false));
    // rfind with position 0 can match only at the very start, which makes this a prefix test. The
    // document was created with a version alone, yet the output must declare UTF-8.
    EXPECT_EQ(whole.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << whole;
}

TEST(CXmlLibWrapper, AttributesAddOrUpdate)
{
    Doc doc = Parse(R"(<r k="1"/>)");
    xmlNodePtr r = W::GetRootElement(doc.get());
    xmlAttrPtr k = W::HasProp(r, "k");
    ASSERT_TRUE(k);
    // An existing attribute is changed in place, so a pointer obtained earlier through HasProp
    // remains the right one after the update.
    EXPECT_EQ(W::UpdateProp(r, "k", "2"), k);
    EXPECT_EQ(Dump(r), R"(<r k="2"/>)");
    EXPECT_TRUE(W::SetPropValue(r, "m", "a\"b"));
    EXPECT_TRUE(W::TrySetProp(r, "k", "3"));
    EXPECT_EQ(Dump(r), R"(<r k="3" m="a&quot;b"/>)");
    EXPECT_EQ(Str(W::GetProp(r, "m")), "a\"b");
    // NewProp adds without looking for the name, so k now appears twice. A document with a
    // repeated attribute is not well-formed XML; use UpdateProp where the name may already exist.
    EXPECT_TRUE(W::NewProp(r, "k", "4"));
    EXPECT_EQ(Dump(r), R"(<r k="3" m="a&quot;b" k="4"/>)");
    EXPECT_EQ(W::HasProp(r, "missing"), nullptr);
    EXPECT_EQ(W::GetProp(r, "missing"), nullptr);
    EXPECT_FALSE(W::TrySetProp(nullptr, "k", "1"));
    EXPECT_FALSE(W::TrySetProp(r, "k", nullptr));
}

TEST(CXmlLibWrapper, FindersLookAtChildrenOrAncestors)
{
    Doc doc = Parse(R"(<a><b n="1"/><b n="2"><a><c/></a></b></a>)");
    xmlNodePtr outer = W::GetRootElement(doc.get());
    xmlNodePtr inner = Select(doc, "/a/b/a");
    xmlNodePtr c = Select(doc, "//c");
    // The search begins at the parent and never considers the starting node, so inner finds outer
    // although inner is itself named a. From c the nearest ancestor wins, which is inner.
    EXPECT_EQ(W::FindNamedNode(inner, "a"), outer);
    EXPECT_EQ(W::FindNamedNode(c, "a"), inner);
    EXPECT_EQ(W::FindNamedNode(c, "c"), nullptr);
    EXPECT_EQ(W::FindNamedNode(outer, "a"), nullptr);
    // FindChild returns the first of the two b elements, and names are compared with case, so B
    // finds nothing.
    EXPECT_EQ(W::FindChild(outer, "b"), W::GetChildren(outer));
    EXPECT_EQ(W::FindChild(outer, "B"), nullptr);
    EXPECT_EQ(W::FindChildByProp(outer, "n", "2"), W::GetLastChild(outer));
    EXPECT_EQ(W::FindChildByProp(outer, "n", "3"), nullptr);
    EXPECT_EQ(W::GetParent(inner), W::GetLastChild(outer));
    EXPECT_EQ(W::GetPrev(W::GetLastChild(outer)), W::GetChildren(outer));
}

// Positions count from 0 over all siblings: t1 is 0, a is 1, the comment is 2, t2 is 3 and b is 4.
// InsertAtIndex counts text the same way. A null node gives -1, an index that InsertAtIndex
// refuses.
TEST(CXmlLibWrapper, SiblingIndexCountsEveryNodeKind)
{
    Doc doc = Parse("<r>t1<a/><!--c-->t2<b/></r>");
    xmlNodePtr r = W::GetRootElement(doc.get());
    EXPECT_EQ(W::GetSiblingIndex(W::GetChildren(r)), 0);
    EXPECT_EQ(W::GetSiblingIndex(W::FindChild(r, "a")), 1);
    EXPECT_EQ(W::GetSiblingIndex(W::FindChild(r, "b")), 4);
    EXPECT_EQ(W::GetSiblingIndex(nullptr), -1);
}

TEST(CXmlLibWrapper, MovingNodesKeepsTheTreeSound)
{
    Doc doc = Parse("<r><a/><b>ab</b><c/></r>");
    xmlNodePtr r = W::GetRootElement(doc.get());
    xmlNodePtr a = W::FindChild(r, "a");
    xmlNodePtr b = W::FindChild(r, "b");
    xmlNodePtr c = W::FindChild(r, "c");

    // A text node merges into the text before it; the node kept is returned.
    Doc scratch = Parse("<s>cd</s>");
    xmlNodePtr cd = W::GetChildren(W::GetRootElement(scratch.get()));
    W::UnlinkNode(cd);
    // The returned node is the text "ab" that was already there, now "abcd". The pointer cd must
    // not be used after this, as it is not the node that was kept.
    EXPECT_EQ(W::AddChild(b, cd), W::GetChildren(b));
    EXPECT_EQ(Str(W::GetContent(b)), "abcd");

    // Moving a linked node takes it out of its old place.
    EXPECT_EQ(W::AddChild(c, a), a);
    EXPECT_EQ(ChildNames(r), "b,c");
    // The first argument is the anchor and stays in place; the second is the node that moves.
    EXPECT_EQ(W::AddPrevSibling(b, a), a);
    EXPECT_EQ(ChildNames(r), "a,b,c");
    EXPECT_EQ(W::AddNextSibling(c, a), a);
    EXPECT_EQ(ChildNames(r), "b,c,a");

    // A node never goes inside itself.
    EXPECT_EQ(W::AddChild(b, r), nullptr);
    EXPECT_EQ(W::AddChild(a, a), nullptr);
    EXPECT_EQ(W::InsertAtIndex(b, r, 0), nullptr);
    // Placing b beside its own child would make b its own parent, so the sibling calls need the
    // same ancestor check as AddChild.
    EXPECT_EQ(W::AddNextSibling(W::GetChildren(b), b), nullptr);
    EXPECT_EQ(ChildNames(r), "b,c,a");

    xmlNodePtr n = W::NewNode("n");
    // Returns the node that was replaced. It comes back without a parent and belongs to the
    // caller, hence the FreeNode below.
    EXPECT_EQ(W::ReplaceNode(c, n), c);
    EXPECT_EQ(W::GetParent(c), nullptr);
    EXPECT_EQ(ChildNames(r), "b,n,a");
    W::FreeNode(c);

    // Freeing a linked node takes it out first.
    W::FreeNode(n);
    EXPECT_EQ(ChildNames(r), "b,a");
    EXPECT_EQ(Dump(r), "<r><b>abcd</b><a/></r>");
}

TEST(CXmlLibWrapper, CopyNodeDeepOrShallow)
{
    Doc doc = Parse(R"(<r k="v"><a>t</a></r>)");
    xmlNodePtr r = W::GetRootElement(doc.get());
    // Mode 1 copies the whole subtree, mode 2 only the element with its attributes. Neither copy
    // is linked into the tree, so both are freed by hand.
    xmlNodePtr deep = W::CopyNode(r, 1);
    xmlNodePtr shallow = W::CopyNode(r, 2);
    EXPECT_EQ(Dump(deep), Dump(r));
    EXPECT_EQ(Dump(shallow), R"(<r k="v"/>)");
    EXPECT_EQ(W::GetParent(deep), nullptr);
    W::FreeNode(deep);
    W::FreeNode(shallow);
}

TEST(CXmlLibWrapper, SetRootElementReturnsTheOldRoot)
{
    Doc doc(W::NewDoc("1.0"));
    xmlNodePtr first = W::NewNode("first");
    EXPECT_EQ(W::SetRootElement(doc.get(), first), nullptr);
    EXPECT_EQ(W::GetRootElement(doc.get()), first);
    // The former root is detached and handed back, and the caller has to free it. The first call
    // returned null because a new document has no root yet.
    EXPECT_EQ(W::SetRootElement(doc.get(), W::NewNode("second")), first);
    EXPECT_STREQ(W::GetName(W::GetRootElement(doc.get())), "second");
    W::FreeNode(first);
}

TEST(CXmlLibWrapper, NullInNullOut)
{
    Doc doc = Parse("<r/>");
    xmlNodePtr r = W::GetRootElement(doc.get());
    int code = -1;
    // Each lambda turns its result into const void*, so calls with different return types fit one
    // table and one loop. The pointers are only compared with null and never followed, which also
    // allows taking get() from a temporary path.
    const std::vector<std::pair<const char*, std::function<const void*()>>> calls = {
        {"NewDoc", [] { return W::NewDoc(nullptr); }},
        {"ParseFile", [] { return W::ParseFile(nullptr); }},
        {"ParseMemory", [] { return W::ParseMemory(nullptr, 3); }},
        {"GetRootElement", [] { return W::GetRootElement(nullptr); }},
        {"SetRootElement", [&] { return W::SetRootElement(doc.get(), nullptr); }},
        {"DumpDocument", [] { return W::DumpDocument(nullptr, true); }},
        {"DumpNode", [] { return W::DumpNode(nullptr, 1, true); }},
        {"NewNode", [] { return W::NewNode(nullptr); }},
        {"NewChild", [] { return W::NewChild(nullptr, "a", "b"); }},
        {"NewChild name", [&] { return W::NewChild(r, nullptr, nullptr, "b"); }},
        {"AddChild", [&] { return W::AddChild(r, nullptr); }},
        {"AddChild parent", [] { return W::AddChild(nullptr, nullptr); }},
        {"AddNextSibling", [&] { return W::AddNextSibling(nullptr, r); }},
        {"AddPrevSibling", [&] { return W::AddPrevSibling(r, nullptr); }},
        {"InsertAtIndex", [] { return W::InsertAtIndex(nullptr, nullptr, 0); }},
        {"ReplaceNode", [&] { return W::ReplaceNode(r, nullptr); }},
        {"CopyNode", [] { return W::CopyNode(nullptr, 1); }},
        {"GetContent", [] { return W::GetContent(nullptr); }},
        {"GetProp", [&] { return W::GetProp(r, nullptr); }},
        {"HasProp", [] { return W::HasProp(nullptr, "a"); }},
        {"NewProp", [] { return W::NewProp(nullptr, "a", "b"); }},
        {"UpdateProp", [] { return W::UpdateProp(nullptr, "a", "b"); }},
        {"SetPropValue", [&] { return W::SetPropValue(r, nullptr, "b"); }},
        {"FindChild", [] { return W::FindChild(nullptr, "a"); }},
        {"FindChildByProp", [] { return W::FindChildByProp(nullptr, "a", "b"); }},
        {"FindNamedNode", [&] { return W::FindNamedNode(r, nullptr); }},
        {"GetChildren", [] { return W::GetChildren(nullptr); }},
        {"GetNext", [] { return W::GetNext(nullptr); }},
        {"GetPrev", [] { return W::GetPrev(nullptr); }},
        {"GetLastChild", [] { return W::GetLastChild(nullptr); }},
        {"GetParent", [] { return W::GetParent(nullptr); }},
        {"GetName", [] { return W::GetName(nullptr); }},
        {"EvalXPath", [&] { return W::EvalXPath(nullptr, "/r", code); }},
        {"EvalXPath expression", [&] { return W::EvalXPath(doc.get(), nullptr, code); }},
        {"SelectNode", [] { return W::SelectNode(nullptr, "/r"); }},
        {"GetNodePath", [] { return W::GetNodePath(static_cast<xmlNodePtr>(nullptr), false).get(); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        EXPECT_EQ(call(), nullptr);
    }
    // And the calls without a result do nothing.
    W::FreeDoc(nullptr);
    W::FreeNode(nullptr);
    W::Free(nullptr);
    W::UnlinkNode(nullptr);
    W::SetContent(nullptr, "x");
    W::FreeXPathObject(nullptr);
    // Several rows passed r together with a null partner; the unchanged dump shows that they added
    // no child and no attribute.
    EXPECT_EQ(Dump(r), "<r/>");
}

TEST(CXmlLibWrapper, MalformedInputFailsQuietlyWithItsLine)
{
    const std::string xml = "<r>\n<a>\n</r>";
    int line = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(W::ParseMemory(xml.data(), xml.size(), &line), nullptr);
    EXPECT_EQ(W::ParseFile("/nonexistent/folder/file.xml", nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(line, 3);
}

TEST(CXmlLibWrapper, LockCreateAndReleaseAreHarmless)
{
    // Each run frees its document before returning, so no tree is alive while the library is
    // cleaned up or the lock is deleted. The three runs cover use before the set-up, between
    // set-up and clean-up, and after both.
    auto use = [] {
        Doc doc = Parse("<r><a/></r>");
        EXPECT_TRUE(W::NewChild(W::GetRootElement(doc.get()), "b", "t"));
        EXPECT_EQ(ChildNames(W::GetRootElement(doc.get())), "a,b");
        EXPECT_TRUE(W::SelectNode(doc.get(), "/r/b"));
    };
    use();
    W::CreateGlobalLock();
    W::InitLibrary();
    use();
    W::CleanupLibrary();
    W::DeleteGlobalLock();
    use();
}

TEST(CXmlLibWrapper, ConcurrentEditsOfOneTreeAreSerialised)
{
    Doc doc = Parse("<r/>");
    xmlNodePtr r = W::GetRootElement(doc.get());
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // r is captured by value and stays valid because the threads are joined before doc goes
        // out of scope. All threads append to the same parent, while each touches only the
        // children it made itself.
        threads.emplace_back([r] {
            for (int i = 0; i < kEach; ++i) {
                xmlNodePtr n = W::NewChild(r, "n", "x");
                W::UpdateProp(n, "i", "1");
                W::Free(W::GetContent(n));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // A link lost between two simultaneous appends would leave fewer than 8 * 500 = 4000 children.
    // Counting is possible here because no thread is running any more.
    EXPECT_EQ(ChildCount(r), kThreads * kEach);
}

}  // namespace

// Entity references that stand for a gigabyte of text are refused at reading, from memory
// and from a file, whether they sit in element text or in an attribute value; a document
// with a few small entities (drawings name their namespaces so) reads, its references
// expanded where its texts are read.
TEST(CXmlLibWrapper, EntityAmplificationRefusedSmallEntitiesRead)
{
    qx::test::TempDir dir;
    for (const qx::test::EntityBomb bomb : qx::test::AllEntityBombs()) {
        for (const bool inAttribute : {false, true}) {
            SCOPED_TRACE(std::string(qx::test::Name(bomb)) + (inAttribute ? " attribute" : " text"));
            const std::string refs = qx::test::References(bomb);
            const std::string xml = qx::test::Document(
                bomb, "r", inAttribute ? "<r><a v=\"" + refs + "\"/></r>" : "<r><a>" + refs + "</a></r>");
            const std::string path = dir.file("bomb.xml");
            qx::test::WriteAll(path, xml);
            // Time and memory are measured around both readers, so a refusal that comes only after
            // the text has been built up still fails the limits.
            const qx::test::StepCost cost = qx::test::MeasureStep([&] {
                Doc docs[] = {Doc(W::ParseMemory(xml.data(), xml.size())), Doc(W::ParseFile(path.c_str()))};
                for (Doc& doc : docs) {
                    EXPECT_FALSE(doc);
                    if (!doc)
                        continue;
                    // Had it been read: what the reader would do.
                    xmlNodePtr a = W::GetChildren(W::GetRootElement(doc.get()));
                    Str(W::GetContent(a));
                    Str(W::GetProp(a, "v"));
                }
            });
            EXPECT_LT(cost.seconds, 1.0 * qx::test::kSanitizerScale);
            // A gigabyte of expanded text would pass this limit about tenfold.
            EXPECT_LT(cost.peakGrowth, 100 * qx::test::kMiB);
        }
    }
    // Covers nesting as well: two expands to ns, a bar and ns again, then &amp; gives & and &#65;
    // gives A. The entity in the attribute is expanded in the same way.
    const std::string drawing =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY ns \"http://example.org/ns\">\n"
        "<!ENTITY two \"&ns;|&ns;\">]>\n<svg x=\"&ns;\"><t>&two;&amp;&#65;</t></svg>";
    Doc doc = Parse(drawing);
    ASSERT_TRUE(doc);
    xmlNodePtr svg = W::GetRootElement(doc.get());
    EXPECT_EQ(Str(W::GetProp(svg, "x")), "http://example.org/ns");
    EXPECT_EQ(Str(W::GetContent(W::GetChildren(svg))), "http://example.org/ns|http://example.org/ns&A");
}

// A named pipe or a folder given as the file is refused at once; an external entity is
// never read.
TEST(CXmlLibWrapper, FileReadingRefusesPipesAndExternalEntities)
{
    qx::test::TempDir dir;
    const std::string fifo = dir.file("pipe.xml");
    // Opening a pipe for reading normally waits for a writer, and none exists here, so a reader
    // that simply opened the path would hang the test. ASSERT is needed because a missing pipe
    // would also give null and prove nothing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(W::ParseFile(fifo.c_str()), nullptr);
    EXPECT_EQ(W::ParseFile(dir.path().c_str()), nullptr);

    const std::string secret = dir.file("secret.txt");
    // The target really exists and is readable, so its word would turn up in the content if the
    // entity were followed.
    qx::test::WriteAll(secret, "geheim");
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret + "\">]>\n<r>&x;</r>";
    qx::test::WriteAll(dir.file("external.xml"), xml);
    Doc docs[] = {Doc(W::ParseMemory(xml.data(), xml.size())), Doc(W::ParseFile(dir.file("external.xml").c_str()))};
    for (Doc& doc : docs) {
        // Refusing the document and reading it without the entity's text are both accepted; only
        // the file's content must not appear.
        if (doc) {
            EXPECT_EQ(Str(W::GetContent(W::GetRootElement(doc.get()))).find("geheim"), std::string::npos);
        }
    }
}
