/*
 * Checks that changes to the data tree become the right command documents, a Commands root holding
 * Command elements that each carry an action, a location and a node copy. Tests either ask for
 * finished text in one call, or create a document, give it a root, add commands to it and free it
 * themselves. The generator works on the tree it was built with, so a test changes that tree first
 * and then reads the result. Text is compared by fragments, while Commands reduces a document to
 * its action and location pairs so that their order can be compared.
 */
#include "app/datatree/CXmlResponseGenerator.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TreeTestSupport.h"

namespace {

using W = CXmlLibWrapper;

// A failed build yields an empty pointer; mapping it to a visible word makes the comparison fail
// readably, where building a std::string from null would be undefined.
std::string Str(const qx::XmlText& text) { return text ? text.get() : "<null>"; }

// "Action Location" of every Command of a document.
std::vector<std::string> Commands(xmlDocPtr doc)
{
    std::vector<std::string> out;
    // The walk takes each child of the root as a Command with both attributes set, so it suits
    // documents built by the generator but not parsed, indented ones, whose white-space text nodes
    // have no attributes.
    for (xmlNodePtr c = W::GetChildren(W::GetRootElement(doc)); c; c = W::GetNext(c)) {
        qx::XmlText action(W::GetProp(c, "Action"));
        qx::XmlText location(W::GetProp(c, "Location"));
        out.push_back(std::string(action.get()) + " " + location.get());
    }
    return out;
}

// Fixture with a fresh tree for each test. The generator is bound to the tree by reference, so own
// has to stay declared before it: it is then built first and destroyed last.
class ResponseGenerator : public testing::Test {
protected:
    void SetUp() override
    {
        // The default document already has /Root/Lasers and /Root/TestNode, which the tests that
        // load no tree of their own rely on.
        tree->CreateDocument();
    }

    CXmlDomTreeCtrl own{nullptr};
    CXmlDomTreeCtrl* tree = &own;
    CXmlResponseGenerator generator{own};
};

TEST_F(ResponseGenerator, DocumentOfATreeNodeIsLibxmlFormatted)
{
    // The whole text is compared here, so the declaration, the two-space indentation and the final
    // line break are all fixed; other tests look only for fragments.
    EXPECT_EQ(Str(generator.BuildCommandDocument("modify", "/Root/Lasers", nullptr)),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Commands>\n  <Command Action=\"modify\" "
              "Location=\"/Root/Lasers\">\n    <Lasers/>\n  </Command>\n</Commands>\n");
}

TEST_F(ResponseGenerator, MissingPartsGiveNoText)
{
    // A null location, a null action and a path that selects nothing each give empty text instead
    // of a partly filled document.
    EXPECT_FALSE(generator.BuildCommandDocument("modify", nullptr, nullptr));
    EXPECT_FALSE(generator.BuildCommandDocument(nullptr, "/Root/Lasers", nullptr));
    EXPECT_FALSE(generator.BuildCommandDocument("modify", "/Root/Nope", nullptr));
    EXPECT_EQ(generator.AppendNodeCopy(nullptr, tree->FindNodeAt("/Root")), 40000);
}

TEST_F(ResponseGenerator, AttributeTravelsAsAnElement)
{
    qx::test::LoadTree(*tree, qx::test::kOperationTree);
    xmlNodePtr move = tree->FindNodeAt("/Root/Lasers/Laser/Operation/GalvoOperation/@Move");
    ASSERT_NE(move, nullptr);
    // An attribute cannot stand alone as a child of Command, so it is written as an element with
    // its name and with its value as text: Move="Inhibit" becomes <Move>Inhibit</Move>.
    const std::string text = Str(generator.MakeModifyCommand(move, true, "/Root/Lasers/Laser[1]/Operation/GalvoOperation/@Move"));
    EXPECT_NE(text.find("\n    <Move>Inhibit</Move>\n"), std::string::npos) << text;
}

TEST_F(ResponseGenerator, LocationAndTextAreEscapedByTheLibrary)
{
    qx::test::LoadTree(*tree, "<Root><T>a&lt;b</T></Root>");
    // The parser has already turned a&lt;b into a<b, so seeing &lt; again shows that the text is
    // escaped on output. The quotes in the location must become &quot; or they would end the
    // attribute early.
    const std::string text = Str(generator.MakeDeleteCommand(tree->FindNodeAt("/Root/T"), "/x[@a=\"1\"]"));
    EXPECT_NE(text.find("<Command Action=\"delete\" Location=\"/x[@a=&quot;1&quot;]\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<T>a&lt;b</T>"), std::string::npos) << text;
}

TEST_F(ResponseGenerator, ModifyOrAppendAction)
{
    // The flag alone picks the action here: true gives modify, false gives appendchild, where the
    // location passed is the parent's.
    const std::string modify = Str(generator.MakeModifyCommand(tree->FindNodeAt("/Root/TestNode"), true, "/Root/TestNode"));
    const std::string append = Str(generator.MakeModifyCommand(tree->FindNodeAt("/Root/TestNode"), false, "/Root"));
    EXPECT_NE(modify.find("Action=\"modify\" Location=\"/Root/TestNode\""), std::string::npos);
    EXPECT_NE(append.find("Action=\"appendchild\" Location=\"/Root\""), std::string::npos);
}

TEST_F(ResponseGenerator, AppendTreeNodeCopyByTemplateId)
{
    qx::test::LoadTree(*tree, "<Root><Databases><Database><Templates><Template ID=\"T1\"/></Templates>"
                              "</Database></Databases></Root>");
    xmlDocPtr doc = generator.CreateCommandDocument();
    ASSERT_EQ(generator.AddCommandsRoot(doc), 0);
    xmlNodePtr command = generator.AddCommand(doc, "modify", "/x");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(generator.AppendTreeNodeCopy(command, "T1", false), 0);
    EXPECT_EQ(generator.AppendTreeNodeCopy(command, "T2", false), 45023);
    EXPECT_EQ(generator.AppendTreeNodeCopy(command, "T1\"] | //*[@x!=\"", false), 45023);
    EXPECT_EQ(generator.AppendTreeNodeCopy(command, "/Root/Nope", true), 45023);
    // The three failed calls have added nothing: the command holds just the copy of T1.
    EXPECT_EQ(qx::test::DumpNode(command), "<Command Action=\"modify\" Location=\"/x\"><Template ID=\"T1\"/></Command>");
    generator.FreeCommandDocument(doc);
}

TEST_F(ResponseGenerator, DiffCommands)
{
    qx::test::LoadTree(*tree, "<Root><Job><Var>old</Var><Other>o</Other></Job></Root>");
    xmlNodePtr job = tree->FindNodeAt("/Root/Job");

    xmlDocPtr same = generator.CreateCommandDocument();
    ASSERT_EQ(generator.AddCommandsRoot(same), 0);
    // When the name equals the old node's, the tree is changed in place and a single modify is
    // recorded.
    EXPECT_TRUE(generator.MakeDiffCommands("Var", tree->FindNodeAt("/Root/Job/Var"), job, "new", same));
    EXPECT_EQ(Commands(same), std::vector<std::string>{"modify /Root/Job/Var"});
    EXPECT_EQ(qx::test::TextAt(*tree, "/Root/Job/Var"), "new");
    generator.FreeCommandDocument(same);

    xmlDocPtr renamed = generator.CreateCommandDocument();
    ASSERT_EQ(generator.AddCommandsRoot(renamed), 0);
    EXPECT_TRUE(generator.MakeDiffCommands("Serial", tree->FindNodeAt("/Root/Job/Var"), job, "7", renamed));
    // Another name cannot be a modify: the old node is deleted at its own path, then the new one
    // is appended at the parent's. The new element therefore ends up after Other, not where Var
    // stood.
    EXPECT_EQ(Commands(renamed), (std::vector<std::string>{"delete /Root/Job/Var", "appendchild /Root/Job"}));
    EXPECT_EQ(qx::test::DumpNode(job), "<Job><Other>o</Other><Serial>7</Serial></Job>");
    qx::XmlText text(W::DumpDocument(renamed, true));
    // The delete command carries the removed node with the value it had by then, "new" from the
    // first step and not the loaded "old".
    EXPECT_NE(std::string(text.get()).find("<Var>new</Var>"), std::string::npos);
    generator.FreeCommandDocument(renamed);

    // No root to add to: false, and the document is still the caller's to free.
    xmlDocPtr bare = generator.CreateCommandDocument();
    EXPECT_FALSE(generator.MakeDiffCommands("Other", tree->FindNodeAt("/Root/Job/Other"), job, "x", bare));
    generator.FreeCommandDocument(bare);
}

TEST_F(ResponseGenerator, StateResponses)
{
    qx::test::LoadTree(*tree, qx::test::kOperationTree);
    const std::string state = Str(generator.MakeSystemStateResponse());
    EXPECT_NE(state.find("Location=\"//SystemState\">\n    <SystemState>LaserStatusInitialize</SystemState>"),
              std::string::npos)
        << state;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(generator.MakeActualTemplateResponse());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Can't generate asyncronise response: Please implement something\n");
}

}  // namespace
