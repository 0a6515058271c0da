/*
 * Tests the free helper functions behind the command documents: reading parameter values from XML,
 * looking up database entries, stripping white space and checking positions in the tree. The
 * database tests fill a CPerDatabase by class and name and then query it, while the tree tests
 * share a fixture with one loaded template. Most cases sit in tables of input and expected result
 * code, and the helpers also have to leave their outputs alone when they fail.
 */
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TreeTestSupport.h"
#include "XmllintCheck.h"
#include "app/datatree/CXmlDomTreeHolder.h"
#include "app/datatree/CommandDocHelpers.h"
#include "core/model/CParameterSet.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CSubject.h"
#include "core/persist/CTextString.h"

namespace {

using W = CXmlLibWrapper;

// The children of a parsed "<E>...</E>" element; freed with the fixture.
class ElementDoc {
public:
    // Owns the parsed document. Root() hands out a pointer into it, so the object must outlive
    // every use of that node.
    explicit ElementDoc(const std::string& xml) : m_doc(W::ParseMemory(xml.data(), xml.size())) {}
    ~ElementDoc() { W::FreeDoc(m_doc); }
    xmlNodePtr Root() const { return W::GetRootElement(m_doc); }

private:
    xmlDocPtr m_doc;
};

TEST(ApplyParameterChildren, TableOfElements)
{
    struct Row {
        const char* xml;
        int result;
        const char* comment;  // "Comment" afterwards
        bool manual;
    };
    // Children are applied in document order until one has no content, which ends the run with
    // 40007. What was applied before stays, so the row with two comments keeps "first".
    const Row rows[] = {
        {"<E><Comment>one</Comment></E>", 0, "one", true},                        // missing: on
        {"<E><Comment>one</Comment><ManualMode>0</ManualMode></E>", 0, "one", false},
        {"<E><ManualMode>00</ManualMode></E>", 0, "", true},                      // only "0" is off
        {"<E><ManualMode>1</ManualMode></E>", 0, "", true},
        {"<E>\n  <Comment>a</Comment>\n  <Unknown>x</Unknown>\n</E>", 0, "a", true},
        // the second child has no content: the first stays applied
        {"<E><Comment>first</Comment><Comment/><ManualMode>0</ManualMode></E>", 40007, "first", false},
        {"<E><Comment></Comment></E>", 40007, "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.xml);
        ElementDoc doc(row.xml);
        CParameterSet set;
        // Starting from off makes both outcomes visible: a missing ManualMode must switch it on,
        // while after an error it must still be off.
        set.SetManualMode(false);
        EXPECT_EQ(ApplyParameterChildren(doc.Root(), &set), row.result);
        EXPECT_EQ(set.GetComment(), row.comment);
        if (row.result == 0)
            EXPECT_EQ(set.GetManualMode(), row.manual);
        else
            EXPECT_FALSE(set.GetManualMode());  // manual mode is not touched after an error
    }
    CParameterSet set;
    // Either argument being null gives 40000, which differs from the 40007 for an element without
    // content.
    EXPECT_EQ(ApplyParameterChildren(nullptr, &set), 40000);
    ElementDoc doc("<E/>");
    EXPECT_EQ(ApplyParameterChildren(doc.Root(), nullptr), 40000);
}

// Does nothing when notified; the test only needs an observer that can be attached.
class CountingObserver : public PObserver {
public:
    void Update(CSubject*) override {}
};

TEST(IsObservedEntry, OnlyObservedSubjects)
{
    CPerDatabase database;
    auto* set = new CParameterSet(&database);
    ASSERT_TRUE(database.InsertEntry(set, "PSet", "watched"));
    ASSERT_TRUE(database.InsertEntry(new CParameterSet(&database), "PSet", "free"));
    ASSERT_TRUE(database.InsertEntry(new CTextString(&database), "Config", "text"));
    CountingObserver observer;
    // Only this entry gets an observer. The other parameter set could have one but has none, and
    // the text entry is of a class that is no subject, so each false result below has its own
    // cause.
    set->Attach(&observer);

    EXPECT_TRUE(IsObservedEntry(&database, "PSet", "watched"));
    EXPECT_FALSE(IsObservedEntry(&database, "PSet", "free"));
    EXPECT_FALSE(IsObservedEntry(&database, "Config", "text"));  // not a subject
    EXPECT_FALSE(IsObservedEntry(&database, "PSet", "missing"));
    EXPECT_FALSE(IsObservedEntry(&database, "Nothing", "watched"));
    EXPECT_FALSE(IsObservedEntry(nullptr, "PSet", "watched"));
    // The observer is declared after the database and so destroyed before it; detaching first
    // leaves the set with no pointer to a dead observer. It also shows that the answer follows the
    // current state.
    set->Detach(&observer);
    EXPECT_FALSE(IsObservedEntry(&database, "PSet", "watched"));
}

TEST(RemoveWhitespace, Table)
{
    // Spaces, tabs and line feeds go, but a carriage return stays: "a b\tc\rd\ne" becomes
    // "abc\rde".
    const std::pair<const char*, const char*> rows[] = {
        {"a b\tc\rd\ne", "abc\rde"},
        {"", ""},
        {" \t\n", ""},
        {"\r\r", "\r\r"},
        {"no-space", "no-space"},
    };
    for (const auto& [in, out] : rows) {
        SCOPED_TRACE(in);
        auto result = RemoveWhitespace(in);
        ASSERT_NE(result, nullptr);
        EXPECT_STREQ(result.get(), out);
    }
    // Null in gives null out, whereas an empty string gives an empty string, so callers can tell
    // the two apart.
    EXPECT_EQ(RemoveWhitespace(nullptr), nullptr);
}

TEST(FindObjectByUuid, FirstMatchInKeyOrder)
{
    CPerDatabase database;
    // Adds a text entry under the class key "Logo". The names begin with a to d, which fixes the
    // order in which the search meets them.
    auto add = [&](const char* name, const char* uuid) {
        auto* text = new CTextString(&database);
        text->SetUuid(uuid);
        EXPECT_TRUE(database.InsertEntry(text, "Logo", name));
        return text;
    };
    add("a-none", "");
    add("b-other", "a00000000-0000-0000-0000-000000000001");
    // This entry and "d-same" share a UUID, so the search has to stop at the first match.
    // "b-other" differs in the last digit only, which rules out a loose comparison.
    PPersistent* wanted = add("c-wanted", "a00000000-0000-0000-0000-000000000002");
    add("d-same", "a00000000-0000-0000-0000-000000000002");

    std::string name = "untouched";
    EXPECT_EQ(FindObjectByUuid(&database, "Logo", "a00000000-0000-0000-0000-000000000002", name), wanted);
    EXPECT_EQ(name, "c-wanted");

    // The marker is set once and checked after all four misses: the name is written only when an
    // object is found.
    name = "untouched";
    EXPECT_EQ(FindObjectByUuid(&database, "Logo", "a00000000-0000-0000-0000-000000000009", name), nullptr);
    EXPECT_EQ(FindObjectByUuid(&database, "Logo", "", name), nullptr);  // no UUID never matches
    EXPECT_EQ(FindObjectByUuid(&database, "Logo", "a00000000", name), nullptr);  // no prefix match
    EXPECT_EQ(FindObjectByUuid(&database, "Font", "a00000000-0000-0000-0000-000000000002", name), nullptr);
    EXPECT_EQ(name, "untouched");
}

// Look-ups through the tree handed in.
class CurrentTreeHelpers : public ::testing::Test {
protected:
    // Loads one template with four text lines, each ending differently: the first in a
    // TextFragment, the second in Align, the third in TextFormat followed by white space, and the
    // fourth with no child. The table further down refers to them by number.
    void SetUp() override
    {
        tree = holder.GetTree();
        qx::test::LoadTree(*tree,
                           "<Root><Databases><Database><Templates><Template Name=\"T\">"
                           "<TextField><TextFieldText>"
                           "<TextLine><Align>LEFT</Align><TextFragment><TextFormat/><Token/></TextFragment></TextLine>"
                           "<TextLine><Align>LEFT</Align></TextLine>"
                           "<TextLine>\n  <TextFormat/>\n</TextLine>"
                           "<TextLine/>"
                           "</TextFieldText></TextField>"
                           "</Template></Templates></Database></Databases><Lasers/><TestNode/></Root>");
        // These two nodes are never linked into the tree, so the tree does not free them and
        // TearDown has to.
        element = W::NewNode("TextLine");
        fragment = W::NewNode("TextFragment");
    }
    void TearDown() override
    {
        W::FreeNode(element);
        W::FreeNode(fragment);
    }

    CXmlDomTreeHolder holder{nullptr};
    CXmlDomTreeCtrl* tree = nullptr;
    xmlNodePtr element = nullptr;
    xmlNodePtr fragment = nullptr;
};

// Without an index this selects all four lines; tests append one, and XPath counts from 1.
constexpr char kLines[] = "/Root/Databases/Database/Templates/Template/TextField/TextFieldText/TextLine";

TEST_F(CurrentTreeHelpers, ParseXmlAndFindElementClimbsToExactName)
{
    const std::string fragmentPath = std::string(kLines) + "[1]/TextFragment/Token";
    // The search starts at the selected Token and goes up through TextFragment, TextLine,
    // TextFieldText and TextField until it meets Template.
    xmlNodePtr found = ParseXmlAndFindElement(*tree, "Template", fragmentPath.c_str());
    ASSERT_NE(found, nullptr);
    qx::XmlText name(W::GetProp(found, "Name"));
    EXPECT_STREQ(name.get(), "T");
    // the selected node itself when its name matches
    EXPECT_STREQ(W::GetName(ParseXmlAndFindElement(*tree, "Token", fragmentPath.c_str())), "Token");
    EXPECT_STREQ(W::GetName(ParseXmlAndFindElement(*tree, "TextLine", fragmentPath.c_str())), "TextLine");
    // exact names only, and nothing when the path selects nothing
    EXPECT_EQ(ParseXmlAndFindElement(*tree, "template", fragmentPath.c_str()), nullptr);
    // Templates exists in the tree, but not above Lasers, whose only ancestor element is Root; the
    // search goes upwards and never into other branches.
    EXPECT_EQ(ParseXmlAndFindElement(*tree, "Templates", "/Root/Lasers"), nullptr);
    EXPECT_EQ(ParseXmlAndFindElement(*tree, "Root", "/Root/Nothing"), nullptr);
    // A path that cannot be evaluated gives null, just like one that selects nothing.
    EXPECT_EQ(ParseXmlAndFindElement(*tree, "Root", "(("), nullptr);
    qx::test::ExpectXmllintAccepts(tree->GetDocument());
}

TEST_F(CurrentTreeHelpers, CheckTextElementChildTable)
{
    struct Row {
        const char* expected;
        int line;           // which TextLine, 0: a path that selects nothing
        bool useFragment;   // the element is a TextFragment
        int result;
    };
    // The name expected is compared with the last child element of the selected line. A mismatch
    // gives 40120 when the element to place is a TextLine and 40121 when it is a TextFragment.
    const Row rows[] = {
        {"TextFragment", 1, false, 0},
        {"TextFragment", 2, false, 40120},     // last child "Align"
        {"Align", 2, true, 0},
        {"TextFragment", 2, true, 40121},
        {"TextFormat", 3, false, 0},           // formatting text after it does not count
        {"TextFragment", 4, false, 40000},     // no child at all
        {"TextFragment", 0, false, 45023},     // the look-up's code
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.line) + " " + row.expected);
        // Index 9 lies beyond the four lines, so the path is valid but selects nothing.
        const std::string path = row.line ? std::string(kLines) + "[" + std::to_string(row.line) + "]"
                                          : std::string(kLines) + "[9]";
        EXPECT_EQ(CheckTextElementChild(*tree, row.expected, path.c_str(), row.useFragment ? fragment : element),
                  row.result);
    }
}

TEST_F(CurrentTreeHelpers, CheckTextElementChildOtherElementSkipsLookUp)
{
    xmlNodePtr other = W::NewNode("TextField");
    // "((" would not evaluate: 40000 shows the location was never looked at
    EXPECT_EQ(CheckTextElementChild(*tree, "TextFragment", "((", other), 40000);
    EXPECT_EQ(CheckTextElementChild(*tree, "TextFragment", "((", nullptr), 40000);
    // With a TextLine the same path is evaluated and its error comes back, which proves that the
    // two calls above returned before the look-up.
    EXPECT_EQ(CheckTextElementChild(*tree, "TextFragment", "((", element), 45023);
    W::FreeNode(other);
}

}  // namespace
