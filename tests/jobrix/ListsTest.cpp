// The drop-down lists, the cell defaults and the description's queries.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "tests/jobrix/JobrixFixture.h"

namespace qx::jobrix::test {
namespace {

using Query = DatabaseDescription::Query;

// Both ends are included when the step lands on them: Numbers(10, 90, 10) gives "10", "20" up to
// "90". The step must be positive, or a range that is not empty would not end.
std::vector<std::string> Numbers(int from, int to, int step = 1) {
    std::vector<std::string> numbers;
    for (int n = from; n <= to; n += step) numbers.push_back(std::to_string(n));
    return numbers;
}

class ListsTest : public JobrixTest {
public:
    // Connecting here gives each test body a program that already holds the scripted databases'
    // data. Tests that change fake->databases afterwards therefore call a fill or Resync before
    // they look at the result.
    ListsTest() { Connect(); }
};

TEST_F(ListsTest, FixedLists) {
    // The list is shown first, so that its hidden state at the end comes from the fill and not
    // from how it started.
    j.Lists().RepeatList.SetVisible(true);
    j.FillFixedLists();
    EXPECT_EQ(j.Lists().ActionList.Entries(), (std::vector<std::string>{"Mark", "Save DB"}));
    std::vector<std::string> repeats{"(Layer Settings)"};
    for (const std::string& n : Numbers(1, 99)) repeats.push_back(n);
    EXPECT_EQ(j.Lists().RepeatList.Entries(), repeats);
    std::vector<std::string> delays{"(Layer Settings)"};
    for (const std::string& n : Numbers(0, 9)) delays.push_back(n);
    // Four decades of nine values each: 10 to 90, 100 to 900, 1000 to 9000 and 10000 to 90000.
    // With the placeholder and the ten values 0 to 9 that makes 1 + 10 + 36 = 47 entries, the last
    // one 90000.
    for (int step = 10; step <= 10000; step *= 10)
        for (const std::string& n : Numbers(step, 9 * step, step)) delays.push_back(n);
    EXPECT_EQ(j.Lists().DelayList.ListCount(), 47);
    EXPECT_EQ(j.Lists().DelayList.Entries(), delays);
    EXPECT_EQ(j.Lists().DelayList.Entries().back(), "90000");
    EXPECT_FALSE(j.Lists().RepeatList.Visible());
}

TEST_F(ListsTest, LayerAndIndexLists) {
    struct Row {
        std::string templateName;
        std::vector<std::string> layers;
    };
    // A template without layers gives an empty list, a single layer stands alone, and "(All
    // Layers)" leads the list when there are several. The unknown name comes right after T1, so
    // its empty list also shows that the four entries of T1 were cleared.
    const Row rows[] = {{"T3", {}}, {"T2", {"Only"}}, {"T1", {"(All Layers)", "L1", "L2", "L3"}}, {"unknown", {}}};
    for (const Row& row : rows) {
        j.FillLayerList(row.templateName);
        EXPECT_EQ(j.Lists().LayerList.Entries(), row.layers) << row.templateName;
    }
    j.FillIndexList("P1");
    EXPECT_EQ(j.Lists().IndexList.Entries(), (std::vector<std::string>{"(Object Settings)", "1", "2", "3"}));
    // This follows P1 on purpose: the four entries from before must be gone, not merely left
    // without additions.
    j.FillIndexList("P2");
    EXPECT_EQ(j.Lists().IndexList.ListCount(), 0);
    j.FillIndexList("No Parameter Sets Defined");  // an error code: no entries
    EXPECT_EQ(j.Lists().IndexList.ListCount(), 0);
}

TEST_F(ListsTest, FillsKeepTheStatusTimerAsTheyFoundIt) {
    j.State().SetLaserStatusTimer(true);
    std::vector<bool> during;
    // The hook samples the timer flag at every call that reaches the fake, so a fill that turned
    // the timer off too late or on too early would leave a true in the vector.
    fake->onCall = [&](const std::string&) { during.push_back(j.State().LaserStatusTimerEnabled()); };
    j.FillTemplateList();
    j.FillLayerList("T1");
    j.FillIndexList("P1");
    // Without this check the count below would also be zero if the fills had made no calls at all.
    EXPECT_FALSE(during.empty());
    EXPECT_EQ(std::count(during.begin(), during.end(), true), 0);
    EXPECT_TRUE(j.State().LaserStatusTimerEnabled());
}

TEST_F(ListsTest, ObjectListsHideOnlyWhenTheyReceivedEntries) {
    j.Lists().TemplateList.SetVisible(true);
    j.FillTemplateList();
    EXPECT_FALSE(j.Lists().TemplateList.Visible());
    // Index 1 is the offline database, the one selected here. With its templates gone the fill
    // still empties the list but leaves it visible, the opposite of the fill above.
    fake->databases[1].templates.clear();
    j.Lists().TemplateList.SetVisible(true);
    j.FillTemplateList();
    EXPECT_EQ(j.Lists().TemplateList.ListCount(), 0);
    EXPECT_TRUE(j.Lists().TemplateList.Visible());
    // FindListItem gives a zero-based position, or -1 when there is no such entry. The comparison
    // is case-sensitive: "P2" is at 1, "p2" is not found.
    EXPECT_EQ(FindListItem("T1", j.Lists().ParameterList), -1);
    EXPECT_EQ(FindListItem("P2", j.Lists().ParameterList), 1);
    EXPECT_EQ(FindListItem("p2", j.Lists().ParameterList), -1);
}

TEST_F(ListsTest, MarkFillsTheWholeLine) {
    // Just the action is given, so the template falls back to T1 and all later cells follow from
    // T1: its three layers give "(All Layers)", its parameter set P1 and its configuration C1.
    SetLine(1, {"Mark"});
    j.ApplyCellDefaults(kColAction, 1);
    EXPECT_EQ(Line(1), (std::vector<std::string>{"Mark", "T1", "(All Layers)", "P1", "(Object Settings)", "C1",
                                                 "(Layer Settings)", "(Layer Settings)"}));
    // Filling in defaults does not by itself count as a change to the job.
    EXPECT_FALSE(j.State().modified);
    struct Row {
        std::string templateName;
        std::vector<std::string> line;
    };
    // The layer cell depends on how many layers the template has: T2 has one, so its name is used,
    // while T3 has none and gets "Default Layer". A template name that does not exist ends in the
    // same texts as T3.
    const Row rows[] = {
        {"T2", {"Mark", "T2", "Only", "P2", "(Object Settings)", "C2", "(Layer Settings)", "(Layer Settings)"}},
        // No ParameterSetID; a configuration identifier that two configurations share.
        {"T3", {"Mark", "T3", "Default Layer", "No Parameter Sets Defined", "(Object Settings)",
                "No Configurations Defined", "(Layer Settings)", "(Layer Settings)"}},
        {"nope", {"Mark", "nope", "Default Layer", "No Parameter Sets Defined", "(Object Settings)",
                  "No Configurations Defined", "(Layer Settings)", "(Layer Settings)"}},
    };
    for (const Row& row : rows) {
        // The cells start with stale values, so a cell that the template's defaults skipped would
        // still show "x", "7" or "8".
        SetLine(2, {"Mark", row.templateName, "x", "x", "x", "x", "7", "8"});
        j.ApplyCellDefaults(kColTemplate, 2);
        EXPECT_EQ(Line(2), row.line) << row.templateName;
    }
}

TEST_F(ListsTest, SingleCellDefaults) {
    SetLine(1, {"Mark", "T1", "L2", "P1", "2", "C1", "5", "6"});
    // A new layer resets just the two cells that can refer to layer settings, repeat and delay.
    // Parameter set, index and configuration keep their values.
    j.ApplyCellDefaults(kColLayer, 1);
    EXPECT_EQ(Line(1), (std::vector<std::string>{"Mark", "T1", "L2", "P1", "2", "C1", "(Layer Settings)",
                                                 "(Layer Settings)"}));
    // An index counts within one parameter set, so index 2 may not survive a change of the set and
    // goes back to "(Object Settings)".
    j.ApplyCellDefaults(kColParameter, 1);
    EXPECT_EQ(Cell(1, kColIndex), "(Object Settings)");
    // "Save DB" takes no arguments: every cell after the action is emptied, including the ones
    // that held valid values.
    SetLine(1, {"Save DB", "T1", "L2", "P1", "2", "C1", "5", "6"});
    j.ApplyCellDefaults(kColAction, 1);
    EXPECT_EQ(Line(1), (std::vector<std::string>{"Save DB", "", "", "", "", "", "", ""}));
    SetLine(1, {"Mark", "T1", "L2", "P1", "2", "C1", "5", "6"});
    // No other cell depends on these four columns, and a cell that is already filled keeps its
    // value, so the line must come out exactly as it went in.
    for (int col : {kColIndex, kColConfiguration, kColRepeat, kColDelay}) j.ApplyCellDefaults(col, 1);
    EXPECT_EQ(Line(1), (std::vector<std::string>{"Mark", "T1", "L2", "P1", "2", "C1", "5", "6"}));
}

TEST_F(ListsTest, NoTemplatesNoPlaceholdersBeyond) {
    fake->databases[1].templates.clear();
    // The refill brings the emptied database into the template list; after it there is no first
    // template left for the "Mark" line to take.
    j.FillTemplateList();
    SetLine(1, {"Mark"});
    j.ApplyCellDefaults(kColAction, 1);
    EXPECT_EQ(Cell(1, kColTemplate), "No Template available");
    EXPECT_EQ(Cell(1, kColLayer), "Default Layer");
}

TEST_F(ListsTest, TheSelectedDatabaseAnswers) {
    // The same template name in both databases, with different parameter sets.
    fake->databases[0].templates.push_back({"T1", "op", "oc", {{"OL"}}});
    // The ID "p1" now exists in both databases, with the name "Wrong" in this one. A lookup by ID
    // that ignored the selected database could bring that name into the cell checked below.
    fake->databases[0].parameterSets.push_back({"p1", "Wrong", 0});
    j.Resync();
    SetLine(1, {"Mark", "T1"});
    j.ApplyCellDefaults(kColTemplate, 1);
    EXPECT_EQ(Cell(1, kColParameter), "P1");  // the offline database
    // The selector changes on the fake's side first; Resync is what carries it into the program's
    // own dbSelector.
    fake->selector = 0;
    j.Resync();
    EXPECT_EQ(j.State().dbSelector, 0);
    // The line still holds the offline values. Applying the template's defaults again must replace
    // them all, with names that exist in the online database alone: layer OL, set OP and
    // configuration OC.
    j.ApplyCellDefaults(kColTemplate, 1);
    EXPECT_EQ(Line(1), (std::vector<std::string>{"Mark", "T1", "OL", "OP", "(Object Settings)", "OC",
                                                 "(Layer Settings)", "(Layer Settings)"}));
}

// Names with quotes find themselves and nothing else: the queries bind them as variables.
TEST_F(ListsTest, NamesWithQuotesFindOnlyThemselves) {
    fake->databases[1].templates = {
        {"a\"b", "p1", "c1", {{"x\"]|//*[@Name=\"y", " 4", " 40"}, {"y", " 9", " 90"}}},
        {"y", "p2", "c2", {{"y", " 7", " 70"}}},
    };
    // This ID holds both kinds of quote. XPath 1.0 has no escape inside a string literal, so no
    // single literal could spell it; as a bound value it needs no spelling.
    fake->databases[1].parameterSets.push_back({"q\"'", "Q'\"", 2});
    fake->databases[1].templates.push_back({"t'", "q\"'", "c1", {}});
    ASSERT_TRUE(j.Resync());
    DatabaseDescription& d = j.Description();
    EXPECT_EQ(d.Select(Query::LayerRepeat, {"offline", "a\"b", "x\"]|//*[@Name=\"y", {}}),
              std::vector<std::string>{" 4"});
    EXPECT_EQ(d.Select(Query::LayerDelay, {"offline", "a\"b", "x\"]|//*[@Name=\"y", {}}),
              std::vector<std::string>{" 40"});
    EXPECT_EQ(d.Select(Query::LayerRepeat, {"offline", "a\"b", "y", {}}), std::vector<std::string>{" 9"});
    // "a" is the start of the template name a"b. Names are compared whole, so it finds nothing.
    EXPECT_TRUE(d.Select(Query::LayerRepeat, {"offline", "a", "y", {}}).empty());
    // The template exists in the offline database, and the type word is part of the match.
    EXPECT_TRUE(d.Select(Query::LayerRepeat, {"online", "a\"b", "y", {}}).empty());
    SetLine(1, {"Mark", "a\"b"});
    j.ApplyCellDefaults(kColTemplate, 1);
    // The template has two layers, so the cell takes "(All Layers)" and not either of the awkward
    // names.
    EXPECT_EQ(Line(1), (std::vector<std::string>{"Mark", "a\"b", "(All Layers)", "P1", "(Object Settings)", "C1",
                                                 "(Layer Settings)", "(Layer Settings)"}));
    SetLine(2, {"Mark", "t'"});
    j.ApplyCellDefaults(kColTemplate, 2);
    EXPECT_EQ(Cell(2, kColParameter), "Q'\"");
}

TEST(DatabaseDescriptionTest, LoadKeepsTheOldDescriptionOnBadText) {
    DatabaseDescription d;
    EXPECT_FALSE(d.IsLoaded());
    // Before the first load a query gives an empty result and does not fail.
    EXPECT_TRUE(d.Select(Query::ParameterSetID, {"offline", "T", {}, {}}).empty());
    ASSERT_TRUE(d.Load("<Root><Databases><Database Type=\"offline\"><Templates><Template Name=\"T\">"
                       "<ParameterSetID> 7 </ParameterSetID></Template></Templates></Database></Databases></Root>"));
    // The text comes back with its surrounding spaces; trimming is left to whoever uses the value.
    EXPECT_EQ(d.Select(Query::ParameterSetID, {"offline", "T", {}, {}}), std::vector<std::string>{" 7 "});
    // An unclosed root and an empty text are both refused. The same query as before then has to
    // give the same answer, which shows that the failed loads did not touch the description
    // already held.
    EXPECT_FALSE(d.Load("<Root>"));
    EXPECT_FALSE(d.Load(""));
    EXPECT_EQ(d.Select(Query::ParameterSetID, {"offline", "T", {}, {}}), std::vector<std::string>{" 7 "});
    // The selector numbers map to the words in the Type attribute: 0 is online and 1 is offline,
    // as with dbSelector.
    EXPECT_EQ(DatabaseDescription::TypeWord(0), "online");
    EXPECT_EQ(DatabaseDescription::TypeWord(1), "offline");
}

}  // namespace
}  // namespace qx::jobrix::test

namespace qx::jobrix::test {
namespace {

// What the whole query selects, evaluated by libxml2 as it stands, with the names bound.
std::vector<std::string> WholeQuery(const std::string& document, const std::string& query,
                                    const DatabaseDescription::Names& names) {
    std::vector<std::string> texts;
    // NOBLANKS drops nodes that hold nothing but white space, and NONET keeps the parser off the
    // network. The tree belongs to this function and is freed at the end.
    xmlDoc* doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr,
                                XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlXPathContext* context = xmlXPathNewContext(doc);
    context->node = xmlDocGetRootElement(doc);
    const std::pair<const char*, std::string_view> variables[] = {
        {"W", names.type}, {"T", names.templateName}, {"L", names.layer}, {"I", names.id}};
    // A string_view need not end in a zero byte, so each value goes through a std::string first.
    // That temporary may die at the end of the statement, because xmlXPathNewString copies the
    // text; the new object then belongs to the context.
    for (const auto& [name, value] : variables)
        xmlXPathRegisterVariable(context, reinterpret_cast<const xmlChar*>(name),
                                 xmlXPathNewString(reinterpret_cast<const xmlChar*>(std::string(value).c_str())));
    xmlXPathObject* result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(query.c_str()), context);
    // The result is null when the evaluation fails, and the node set can be null when nothing
    // matched. Either way the returned list stays empty.
    if (result && result->nodesetval)
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            // The same call serves element queries, where it gives the text inside, and the @Name
            // queries, where it gives the attribute's value. Each text is a fresh allocation that
            // has to go back through xmlFree.
            xmlChar* text = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
            texts.emplace_back(reinterpret_cast<const char*>(text));
            xmlFree(text);
        }
    // The result's nodes point into the document, so the document is released last.
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    xmlFreeDoc(doc);
    return texts;
}

// The description answers exactly what the six queries select, also in documents of odd
// shapes: nested and repeated databases, nested templates, namespaces, missing attributes.
TEST(DatabaseDescriptionTest, AnswersWhatTheWholeQueriesSelect) {
    // Several shapes must not match: a prefixed element or attribute is not the plain name, a
    // missing Type or Name is not equal to an empty string, and the last template lies outside any
    // database. The databases inside the offline one count for it too, so "nested online" answers
    // for both types.
    const std::string document =
        "<Root xmlns:n=\"urn:x\"><Databases>"
        "<Database Type=\"offline\"><Templates>"
        "<Template Name=\"T\"><ParameterSetID>1</ParameterSetID><ConfigurationID>c</ConfigurationID>"
        "<Layers><Layer Name=\"L\"><Repeat>r1</Repeat><Repeat>r2</Repeat><Delay>d1</Delay></Layer>"
        "<Layer Name=\"M\"><Repeat>m</Repeat></Layer></Layers>"
        "<Template Name=\"T\"><ParameterSetID>inner</ParameterSetID>"
        "<Layers><Layer Name=\"L\"><Repeat>r3</Repeat></Layer></Layers></Template></Template>"
        "<Template><ParameterSetID>no name</ParameterSetID></Template>"
        "<n:Template Name=\"T\"><ParameterSetID>namespaced</ParameterSetID></n:Template>"
        "<Template n:Name=\"T\"><ParameterSetID>namespaced attribute</ParameterSetID></Template>"
        "</Templates>"
        "<ParameterSets><ParameterSet ID=\"1\" Name=\"P1\"/><ParameterSet ID=\"1\" Name=\"P1b\"/>"
        "<ParameterSet ID=\"2\"/></ParameterSets>"
        "<Configurations><Configuration ID=\"c\" Name=\"C\"/></Configurations>"
        "<Database Type=\"offline\"><Template Name=\"T\"><ParameterSetID>nested same</ParameterSetID></Template>"
        "</Database>"
        "<Database Type=\"online\"><Template Name=\"T\"><ParameterSetID>nested online</ParameterSetID></Template>"
        "</Database>"
        "</Database>"
        "<Database Type=\"online\"><Templates><Template Name=\"T\"><ParameterSetID>2</ParameterSetID>"
        "<ConfigurationID> c </ConfigurationID></Template></Templates>"
        "<Configurations><Configuration ID=\"c\" Name=\"OC\"/></Configurations></Database>"
        "<Database><Template Name=\"T\"><ParameterSetID>no type</ParameterSetID></Template></Database>"
        "</Databases><Template Name=\"T\"><ParameterSetID>outside</ParameterSetID></Template></Root>";
    DatabaseDescription d;
    ASSERT_TRUE(d.Load(document));
    // Each enumerator is paired with the full XPath that defines its meaning; WholeQuery evaluates
    // that text as the reference answer.
    const std::pair<Query, const char*> queries[] = {
        {Query::LayerRepeat, "//Database[@Type=$W]//Template[@Name=$T]/Layers/Layer[@Name=$L]/Repeat"},
        {Query::LayerDelay, "//Database[@Type=$W]//Template[@Name=$T]/Layers/Layer[@Name=$L]/Delay"},
        {Query::ParameterSetID, "//Database[@Type=$W]//Template[@Name=$T]/ParameterSetID"},
        {Query::ParameterSetName, "//Database[@Type=$W]//ParameterSet[@ID=$I]/@Name"},
        {Query::ConfigurationID, "//Database[@Type=$W]//Template[@Name=$T]/ConfigurationID"},
        {Query::ConfigurationName, "//Database[@Type=$W]//Configuration[@ID=$I]/@Name"},
    };
    // The IDs probe different matches: "1" belongs to two parameter sets, "2" to one without a
    // Name, and " c " with its spaces must not find the configuration "c". The last two cases pass
    // empty strings, which must not match elements that lack the attribute.
    const DatabaseDescription::Names cases[] = {
        {"offline", "T", "L", "1"}, {"online", "T", "L", "c"}, {"offline", "T", "M", "2"},
        {"online", "X", "L", " c "}, {"", "T", "L", "1"}, {"offline", "", "", ""},
    };
    // Six queries with six sets of names give 36 comparisons, in which content and order both have
    // to agree.
    for (const auto& [query, text] : queries)
        for (const auto& names : cases) {
            SCOPED_TRACE(std::string(text) + " W=" + std::string(names.type) + " T=" + std::string(names.templateName));
            EXPECT_EQ(d.Select(query, names), WholeQuery(document, text, names));
        }
    // These fixed answers guard against both sides being wrong together, for instance both empty.
    // The order is that of the document: r3 comes from the inner template, and "nested online"
    // precedes "2" because its database stands inside the earlier one.
    EXPECT_EQ(d.Select(Query::LayerRepeat, {"offline", "T", "L", {}}), (std::vector<std::string>{"r1", "r2", "r3"}));
    EXPECT_EQ(d.Select(Query::ParameterSetID, {"online", "T", {}, {}}),
              (std::vector<std::string>{"nested online", "2"}));
}

}  // namespace
}  // namespace qx::jobrix::test
