// Text fields, rings, text blocks, dynamic fields and codes written back from
// data-tree elements: the statement forms, the tree corrections, refusals of
// values the reader would not read, and the text → elements → text round trip.
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ObjectNodeBuilder.h"
#include "core/geometry/CTransMatrix.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/paths/PPath.h"
#include "core/templatetext/CParser.h"
#include "core/templatetext/xml/CXmlDom2TemplateText.h"
#include "tests/core/templatetext/xml/XmlReaderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <regex>
#include <sstream>

namespace {

using X = CXmlLibWrapper;
using D = CXmlDom2TemplateText;

// Import turns a text into elements with the program's own reader; a test then changes single
// values in the tree and calls a writer method on the element. After Run or Generate, output holds
// what the writer printed.
class XmlWriterFieldsTest : public qx::test::XmlReaderFixture {
protected:
    // Root/Databases/Database/Templates/Template with the parts the import fills.
    xmlNodePtr NewTree()
    {
        xmlDocPtr doc = X::NewDoc("1.0");
        // Entered in docs at once, since the nodes handed out belong to this document and are used
        // until the test ends.
        docs.push_back(doc);
        xmlNodePtr root = X::NewNode("Root");
        X::SetRootElement(doc, root);
        // The innermost call runs first and each returns the new child, so this builds Databases,
        // Database and Templates from the outside in.
        xmlNodePtr templates = X::NewChild(X::NewChild(X::NewChild(root, "Databases"), "Database"), "Templates");
        xmlNodePtr t = X::NewChild(templates, "Template");
        X::NewProp(t, "ID", "T1");
        X::NewProp(t, "Name", "T");
        X::NewChild(t, "ParameterSetID", "ps1");
        // Variables must be among these, because AddVariables looks it up and appends to it.
        for (const char* child : {"TemplateProperties", "Layers", "GraphObjectPool", "Matrices", "Variables"})
            X::NewChild(t, child);
        return t;
    }
    // Text → elements under a new tree; the template element.
    xmlNodePtr Import(const std::string& text, const std::string& variables = "")
    {
        xmlNodePtr t = NewTree();
        CXmlDomTreeCtrl tree{nullptr};
        // The reader's messages are caught and shown only if the import fails.
        testing::internal::CaptureStdout();
        const bool imported = tree.ObjectNodes().AddTemplateTextNodes(text.c_str(), t, &db);
        const std::string printed = testing::internal::GetCapturedStdout();
        // An ASSERT is not possible in a method that returns a value. After a failed import the
        // tree is still returned, and the caller's checks on the elements it looks for have to
        // stop the test.
        EXPECT_TRUE(imported) << text << printed;
        AddVariables(t, variables);
        return t;
    }
    // Variable elements written out by hand, as the data tree holds them.
    void AddVariables(xmlNodePtr t, const std::string& xml)
    {
        if (xml.empty())
            return;
        // A document has exactly one root, while xml may hold several Variable elements side by
        // side.
        const std::string wrapped = "<Variables>" + xml + "</Variables>";
        xmlDocPtr part = X::ParseMemory(wrapped.c_str(), wrapped.size());
        ASSERT_NE(part, nullptr) << xml;
        xmlNodePtr target = X::FindChild(t, "Variables");
        // Deep copies are added instead of the nodes themselves: the loop still needs the sibling
        // links of the parsed tree, and that tree is freed right after.
        for (xmlNodePtr c = X::GetChildren(X::GetRootElement(part)); c != nullptr; c = X::GetNext(c))
            X::AddChild(target, X::CopyNode(c, 1));
        X::FreeDoc(part);
    }
    // The first element of that name below node, depth first.
    static xmlNodePtr Find(xmlNodePtr node, const char* name)
    {
        for (xmlNodePtr c = X::GetChildren(node); c != nullptr; c = X::GetNext(c)) {
            // Text and comment nodes have no element name to compare and no elements below them.
            if (c->type != XML_ELEMENT_NODE)
                continue;
            if (std::strcmp(X::GetName(c), name) == 0)
                return c;
            // Everything below c is searched before its next sibling, so a match deep under the
            // first child wins over a later direct child. The node passed in is not tested itself.
            if (xmlNodePtr below = Find(c, name))
                return below;
        }
        return nullptr;
    }
    // Changes the first element of that name at any depth, so with repeated names, such as the
    // weekday of several shift codes, only the first one is touched. A missing element ends just
    // this helper; the calling test goes on with the failure recorded.
    static void Set(xmlNodePtr parent, const char* child, const char* text)
    {
        xmlNodePtr node = Find(parent, child);
        ASSERT_NE(node, nullptr) << child;
        X::SetContent(node, text);
    }
    // Text → elements under a new tree; the first element of that name, with its
    // child `edit` set to value when given.
    xmlNodePtr ImportEdited(const std::string& text, const char* element, const char* edit, const char* value)
    {
        // Null when the text gave no such element; callers check for it before they write.
        xmlNodePtr node = Find(Import(text), element);
        if (node != nullptr && edit != nullptr)
            Set(node, edit, value);
        return node;
    }
    static void Remove(xmlNodePtr parent, const char* child)
    {
        xmlNodePtr node = Find(parent, child);
        ASSERT_NE(node, nullptr) << child;
        X::FreeNode(node);
    }
    // Runs a writer with its standard output caught.
    bool Run(const std::function<bool(std::string&)>& write, std::string& out)
    {
        // Googletest allows one capture of standard output at a time, so write must not call
        // Import or Generate, which capture too. The string passed in is not cleared here, and the
        // writers append to it.
        testing::internal::CaptureStdout();
        const bool ok = write(out);
        output = testing::internal::GetCapturedStdout();
        return ok;
    }
    // The whole template text, or "<null>".
    std::string Generate(xmlNodePtr t)
    {
        // This writer is bound to the tree of the document, unlike the member, and holds a pointer
        // to own. Both therefore live until the end of the method.
        qx::DocTemplateTree own(t->doc);
        CXmlDom2TemplateText forDoc(&own);
        CParameterSetIdList list;
        testing::internal::CaptureStdout();
        char* text = forDoc.Generate(t, list);
        output = testing::internal::GetCapturedStdout();
        // A marker instead of an empty string, so that a refused template cannot be taken for an
        // empty text.
        if (text == nullptr)
            return "<null>";
        // The text comes as an array the caller has to delete, so it is copied first.
        std::string result = text;
        delete[] text;
        return result;
    }

    // Used for single elements, without a document tree. Googletest makes a new fixture for each
    // test, so nothing it keeps carries over to the next test.
    D writer;
};

// --- text fields, blocks and lines ---------------------------------------------

TEST_F(XmlWriterFieldsTest, TextFieldAnchorsAndFieldWidth)
{
    // The strings in present must occur in the output, those in absent must not. A fixed width
    // with width 0 gives FIXED_WIDTH alone, with 7.5 a Field(7.5) follows it, and 12.5 without the
    // flag gives the Field statement alone. The width "abc" is no number and is left out without
    // failing the field.
    struct Case {
        const char *h, *v, *fixed, *width;
        int layer;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"RIGHT", "TOP", "false", "0", 2, {",HR,VT,2)\n"}, {"FIXED_WIDTH", "Field(1)"}},
        {"LEFT", "LEGACY", "false", "0", 2, {",HL2)\n"}, {"VB", "FIXED_WIDTH"}},
        {"LEGACY", "LEGACY", "false", "0", 0, {"name=\"\",0)\n"}, {"FIXED_WIDTH"}},
        {"LEGACY", "LEGACY", "true", "0", 0, {"FIXED_WIDTH\n"}, {"Field(1)"}},
        {"LEGACY", "LEGACY", "true", "7.5", 0, {"FIXED_WIDTH\nField(7.5)\n"}, {}},
        {"LEGACY", "LEGACY", "false", "12.5", 0, {"Field(12.5)\n"}, {"FIXED_WIDTH"}},
        {"LEGACY", "LEGACY", "true", "abc", 0, {"FIXED_WIDTH\n"}, {"abc", "Field(1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.h) + "/" + c.v + "/" + c.fixed + "/" + c.width);
        // A new tree for each case, since the edits below stay in it.
        xmlNodePtr t = Import("#!KEVORA\nABS(1,2) BEG_TEXTCOMP(uid=\"b1\") \"AB\" END_TEXTCOMP\n");
        xmlNodePtr field = Find(t, "TextField");
        ASSERT_NE(field, nullptr);
        Set(field, "TextAnchorH", c.h);
        Set(field, "TextAnchorV", c.v);
        Set(field, "FixedWidth", c.fixed);
        Set(field, "FieldWidth", c.width);
        std::string out;
        ASSERT_TRUE(Run([&](std::string& o) { return writer.WriteTextField(field, o, c.layer, "b1", "", nullptr); }, out));
        for (const std::string& p : c.present)
            EXPECT_NE(out.find(p), std::string::npos) << p << "\n" << out;
        for (const std::string& a : c.absent)
            EXPECT_EQ(out.find(a), std::string::npos) << a << "\n" << out;
        // The block of a text field in its order.
        std::size_t at = 0;
        // Each search starts at the previous hit, which proves the order and not just the
        // presence.
        for (const char* step : {"FillParam(", "Abs(", "Spacing(d", "Feed(", "BEG_TEXTCOMP(uid=\"b1\"", "Align(",
                                 "Font(\"STAND-1L\", 0)", "Height(", "\"AB\"", "Field(0)\nEND_TEXTCOMP\n"}) {
            const std::size_t next = out.find(step, at);
            EXPECT_NE(next, std::string::npos) << step << "\n" << out;
            // A missing step leaves the position where it was, so that one miss does not make all
            // later steps fail too.
            at = next == std::string::npos ? at : next;
        }
    }
}

TEST_F(XmlWriterFieldsTest, LineEndsAndQuotes)
{
    struct Case {
        const char* text;
        const char* body;  // from the first Align on, up to Field(0)
    } cases[] = {
        // two lines with text: one EOL
        {"\"AB\" EOL \"CD\"", "\"AB\"\nEOL\nAlign(Left)\nFont(\"STAND-1L\", 0)\nHeight(10.0000)\n\"CD\"\nField(0)"},
        // an empty last line (the reader's EOL before END_TEXTCOMP) gets no EOL
        // of its own: the reader would add one more empty line each time
        {"\"AB\" EOL", "\"AB\"\nEOL\nAlign(Left)\nFont(\"STAND-1L\", 0)\nHeight(10.0000)\nField(0)"},
        {"\"AB\" EOL EOL \"CD\"", "\"AB\"\nEOL\nAlign(Left)\nFont(\"STAND-1L\", 0)\nHeight(10.0000)\nEOL\nAlign(Left)"},
        // a quote is doubled (the test font has no quote glyph: set in the tree)
        {"\"AB\"", "\"a\"\"b\"\nField(0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        xmlNodePtr t = Import(std::string("#!KEVORA\nABS(1,2) BEG_TEXTCOMP(uid=\"b1\") ") + c.text + " END_TEXTCOMP\n");
        // The case to edit is known by its expected body, the one with the doubled quote. The tree
        // gets a single quote there, and the writer must double it.
        if (std::strstr(c.body, "a\"\"b") != nullptr)
            Set(t, "TextToken", "a\"b");
        std::string out;
        ASSERT_TRUE(writer.WriteTextField(Find(t, "TextField"), out, 0, "b1", "n\"m", nullptr)) << out;
        // The name is passed as n"m, so doubling is checked for the name argument in every case as
        // well.
        EXPECT_NE(out.find("name=\"n\"\"m\""), std::string::npos) << out;
        const std::size_t first = out.find("\"", out.find("Height("));
        ASSERT_NE(first, std::string::npos);
        const std::size_t end = out.find("Field(0)");
        EXPECT_NE(out.find(c.body), std::string::npos) << out;
        // Field(0), END_TEXTCOMP and their two line ends make 22 characters: nothing may stand
        // between them. Without a Field(0) the compare throws, which fails the test too.
        EXPECT_EQ(out.compare(end, 22, "Field(0)\nEND_TEXTCOMP\n"), 0) << out;
    }
}

// The ring statements come before everything else, and the angle is checked before it is written:
// 400 fails the ring, while -90 is taken and keeps its sign.
TEST_F(XmlWriterFieldsTest, RingText)
{
    xmlNodePtr t = Import("#!KEVORA\nMID(20,20) RADIUS(10) RING(OUT,10,20) BEG_TEXTCOMP(uid=\"r1\") \"RING\" END_TEXTCOMP\n");
    xmlNodePtr ring = Find(t, "Ring");
    ASSERT_NE(ring, nullptr);
    std::string out;
    ASSERT_TRUE(writer.WriteRingText(ring, out, 0, "r1", "", nullptr));
    // rfind with position 0 looks at the beginning only, so this is a test for a prefix. It serves
    // the same purpose in the tests below.
    EXPECT_EQ(out.rfind("Ring(out,10.0000,20.0000)\nMid(20.0000,20.0000)\nRadius(10.0000)\nFillParam(", 0), 0u) << out;
    Set(ring, "RingInscribtion", "inside");
    Set(ring, "StartAngle", "400");
    // The writers append, so the text of the call before must go, or the prefix check would still
    // see it.
    out.clear();
    EXPECT_FALSE(writer.WriteRingText(ring, out, 0, "r1", "", nullptr));  // RING refuses it
    Set(ring, "StartAngle", "-90");
    out.clear();
    ASSERT_TRUE(writer.WriteRingText(ring, out, 0, "r1", "", nullptr));
    EXPECT_EQ(out.rfind("Ring(in,-90,", 0), 0u) << out;
}

// --- dynamic fields ------------------------------------------------------------

const char* const kPrompt =
    "<Variable ID=\"p1\" Name=\"pn\"><Prompt><Value>t</Value><MaxLength>10</MaxLength><Default>ab</Default>"
    "<PromptOnce>Once-Error</PromptOnce><Binary>false</Binary></Prompt></Variable>";
// Start 1 and end 9 leave room for a test to put the start past the end with a single edit, such
// as 12.
const char* const kSerial =
    "<Variable ID=\"s1\" Name=\"sn\"><SerialNumber><Value>1</Value><StartValue>1</StartValue><EndValue>9</EndValue>"
    "<Increment>1</Increment><Repeat>1</Repeat><StartCharVisible>true</StartCharVisible><StartRange>0</StartRange>"
    "<EndRange>9</EndRange><RepeatValue>0</RepeatValue><StopOnEnd>true</StopOnEnd></SerialNumber></Variable>";
// The first code is the one an edit by name reaches. Times are held without leading zeros, and the
// writer gives them back that way, as 6:0.
const char* const kShift =
    "<Variable ID=\"h1\" Name=\"\"><ShiftCodes><Value>C</Value>"
    "<ShiftCode ID=\"x1\"><ShiftCodeString>A</ShiftCodeString><StartingTime>6:0</StartingTime><Weekday>Everyday</Weekday></ShiftCode>"
    "<ShiftCode ID=\"x2\"><ShiftCodeString>B</ShiftCodeString><StartingTime>14:0</StartingTime><Weekday>Everyday</Weekday></ShiftCode>"
    "<ShiftCode ID=\"x3\"><ShiftCodeString>C</ShiftCodeString><StartingTime>22:0</StartingTime><Weekday>Everyday</Weekday></ShiftCode>"
    "</ShiftCodes></Variable>";
// Six parts make up the format, and "none" marks an unused one. Date keeps its place, so that
// without the dot dd|.|mm becomes dd||mm.
const char* const kDate =
    "<Variable ID=\"d1\" Name=\"dn\"><Date><DateOffset><DateOffsetUnit>Days</DateOffsetUnit><DateOffsetValue>3</DateOffsetValue></DateOffset>"
    "<DateChangeOffset>0</DateChangeOffset><DateFormat><DateTextField_1>dd</DateTextField_1><DateTextField_2>.</DateTextField_2>"
    "<DateTextField_3>mm</DateTextField_3><DateTextField_4>none</DateTextField_4><DateTextField_5>none</DateTextField_5>"
    "<DateTextField_6>none</DateTextField_6></DateFormat><Value>01.01</Value></Date></Variable>";
// As with the date, six parts with "none" for the unused ones. Time drops such a part with its
// bar: without the colon hh|:|mm becomes hh|mm.
const char* const kTime =
    "<Variable ID=\"t1\" Name=\"tn\"><Time><TimeOffset><TimeOffsetUnit>Hours</TimeOffsetUnit><TimeOffsetValue>2</TimeOffsetValue></TimeOffset>"
    "<TimeFormat><TimeTextField_1>hh</TimeTextField_1><TimeTextField_2>:</TimeTextField_2><TimeTextField_3>mm</TimeTextField_3>"
    "<TimeTextField_4>none</TimeTextField_4><TimeTextField_5>none</TimeTextField_5><TimeTextField_6>none</TimeTextField_6>"
    "</TimeFormat><Value>12:00</Value></Time></Variable>";

// A template whose Variables hold all five kinds.
xmlNodePtr VariableOf(xmlNodePtr t, const char* id)
{
    xmlNodePtr variables = X::FindChild(t, "Variables");
    // Goes one step below the Variable to the element of its kind: "s1" gives the SerialNumber,
    // "h1" the ShiftCodes. That is what WriteDate and WriteShift take.
    return D::FirstElement(D::FindElementByAttribute(variables, "ID", id));
}

TEST_F(XmlWriterFieldsTest, DynamicFieldForms)
{
    // Here ok is the result of WriteVariable, and line must occur in the output even when it is
    // false, because some refused fields are still written: PromptOnce "sometimes" leaves its
    // number out, a start of 12 is written past the end of 9. An empty line is found in any
    // string, so those rows check the result alone. Once-Error, Once-Warning and false become 2, 1
    // and 0. Values with a bracket or comma of their own must fail, as they would end the
    // statement early.
    struct Case {
        const char* id;
        const char* edit;  // child to change, or null
        const char* value;
        bool ok;
        const char* line;
    } cases[] = {
        {"p1", nullptr, nullptr, true, "Prompt(10,\"ab\",\"pn\",2,uid=\"p1\",OFF)\n"},
        {"p1", "PromptOnce", "Once-Warning", true, "\"pn\",1,uid=\"p1\",OFF)"},
        {"p1", "PromptOnce", "false", true, "\"pn\",0,uid=\"p1\""},
        {"p1", "PromptOnce", "sometimes", false, "\"pn\",uid=\"p1\",OFF)"},  // the reader would refuse it
        {"p1", "Binary", "true", true, "uid=\"p1\",ON)\n"},
        {"p1", "MaxLength", "0,0:1:1,0)", false, ""},
        {"s1", nullptr, nullptr, true, "Serial(\"1\",\"9\",1,1,zero,0,9,\"sn\",ON,uid=\"s1\")\n"},
        {"s1", "StartCharVisible", "false", true, ",1,1,nozero,0,9,"},
        {"s1", "StopOnEnd", "false", true, "\"sn\",OFF,uid="},
        {"s1", "StartValue", "12", false, "Serial(\"12\",\"9\",1,1,"},  // written, beyond the end
        {"s1", "StartRange", "01", false, ""},
        {"h1", nullptr, nullptr, true, "Shift(\"C\",6:0,\"A\",14:0,\"B\",22:0,\"C\",uid=\"h1\")\n"},
        {"h1", "Weekday", "Friday", true, "Shift(\"C\",6:0:5,\"A\",14:0,"},
        {"h1", "Weekday", "Fri", false, ""},
        {"h1", "StartingTime", "6:0)", false, ""},
        {"d1", nullptr, nullptr, true, "Date(dd|.|mm||||,offset=3d,daychange=0,\"dn\",uid=\"d1\")\n"},
        {"d1", "DateTextField_2", "none", true, "Date(dd||mm||||,"},
        {"d1", "DateOffsetUnit", "Weeks", true, ",offset=3w,"},
        {"d1", "DateOffsetUnit", "Fortnights", false, ""},
        {"d1", "DateTextField_1", "dq", false, ""},
        {"t1", nullptr, nullptr, true, "Time(|hh|:|mm,offset=2h,\"tn\",uid=\"t1\")\n"},
        {"t1", "TimeTextField_2", "none", true, "Time(|hh|mm,"},
        {"t1", "TimeOffsetUnit", "Minutes", true, ",offset=2m,"},
        {"t1", "TimeOffsetValue", "2 h", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + (c.edit ? c.edit : "") + "=" + (c.value ? c.value : ""));
        // All five variables are present in each case, so the right one has to be found by its ID.
        xmlNodePtr t = Import("#!KEVORA\nABS(1,1) \"X\"\n", std::string(kPrompt) + kSerial + kShift + kDate + kTime);
        if (c.edit != nullptr)
            Set(VariableOf(t, c.id), c.edit, c.value);
        // Through a VariableID as a text would hold it.
        xmlNodePtr token = X::NewChild(Find(t, "Token"), "VariableID", c.id);
        std::string out;
        EXPECT_EQ(writer.WriteVariable(token, out, nullptr), c.ok) << out;
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
    }
}

TEST_F(XmlWriterFieldsTest, DateNameListsAndShiftValue)
{
    xmlNodePtr t = Import("#!KEVORA\nABS(1,1) \"X\"\n", std::string(kDate) + kShift);
    xmlNodePtr date = VariableOf(t, "d1");
    AddVariables(t, "");
    xmlNodePtr lists = X::NewChild(date, "DateFormats");
    // The tree order is day, weekday, month, year, and the statements are expected in that order
    // too. Only the month list gets a name, which shows both forms: "mo:Jan" with it, ":Jan"
    // without.
    for (const char* kind : {"DayFormat", "WeekdayFormat", "MonthFormat", "YearFormat"}) {
        xmlNodePtr list = X::NewChild(lists, kind);
        X::NewChild(list, "Name", std::strcmp(kind, "MonthFormat") == 0 ? "mo" : "");
        // The quote inside the list must come out doubled, as in any other literal.
        X::NewChild(list, "Sequence", "Jan:Feb\":");
    }
    std::string out;
    // The four lists have to stand in front of the Date statement, with nothing before them.
    ASSERT_TRUE(writer.WriteDate(date, out, "d1", "dn"));
    // A list without name is written as one (the reader takes SETDAY(":Mo:Tu") as the
    // day names all the same).
    EXPECT_EQ(out.rfind("SetDay(\":Jan:Feb\"\":\")\nSetWday(\":Jan:Feb\"\":\")\nSetMonth(\"mo:Jan:Feb\"\":\")\n"
                        "SetYear(\":Jan:Feb\"\":\")\nDate(",
                        0),
              0u)
        << out;
    // An empty list is none.
    for (xmlNodePtr list = D::FirstElement(lists); list != nullptr; list = D::NextElement(list))
        X::SetContent(D::NextElement(D::FirstElement(list)), "");
    out.clear();
    ASSERT_TRUE(writer.WriteDate(date, out, "d1", "dn"));
    // The month list still has its name "mo" here. The empty Sequence alone, the second child of
    // each list, makes it drop out.
    EXPECT_EQ(out.rfind("Date(", 0), 0u) << out;

    // A shift without its "Value" gets one in front.
    xmlNodePtr shift = VariableOf(t, "h1");
    // The first child of the shift is its Value; the three codes stay.
    X::FreeNode(D::FirstElement(shift));
    out.clear();
    ASSERT_TRUE(writer.WriteShift(shift, out, "h1", ""));
    EXPECT_EQ(D::NameOf(D::FirstElement(shift)), "Value");
    // Three codes and the new Value. The writer thus changes the tree it is given, and the Value
    // has to be first.
    EXPECT_EQ(D::CountElements(shift), 4);
}

TEST_F(XmlWriterFieldsTest, UnknownVariableFails)
{
    // The ID holds a quote and a bracket, which would end a quoted string in a query put together
    // from it. It must be compared as plain text and then matches nothing, although p1 exists.
    xmlNodePtr t = Import("#!KEVORA\nABS(1,1) \"X\"\n", kPrompt);
    std::string out;
    xmlNodePtr token = X::NewChild(Find(t, "Token"), "VariableID", "p1\"]");
    EXPECT_FALSE(writer.WriteVariable(token, out, nullptr));
    // A token that leads to no variable must leave the output untouched.
    EXPECT_EQ(out, "");
}

// --- codes --------------------------------------------------------------------

TEST_F(XmlWriterFieldsTest, BarcodeForms)
{
    // The rows with an edited QuietZoneRight show how it is brought into range for RSSLIM: 25 is
    // written as 20, 3 as 5, 12.5 as it is, and 0 as off without a number. The tree keeps the
    // value set in those cases. BC39 has no such value in its statement, so the 7 is not written
    // and the tree is set back to 0.0000.
    struct Case {
        const char* statement;
        const char* edit;
        const char* value;
        std::vector<std::string> present, absent;
        const char* rightInTree;  // QuietZoneRight afterwards
    } cases[] = {
        {"BC(uid=\"c\",RSSLIM,0.3,10,10,OFF,DOWN,OFF,1.5,off,on,10)", "QuietZoneRight", "25",
         {",RSSLIM,", ",1.5000,off,on,20.0000,L1)\n"}, {}, "25"},
        {"BC(uid=\"c\",RSSLIM,0.3,10,10,OFF,DOWN,OFF,1.5)", "QuietZoneRight", "12.5", {",off,on,12.5,L1)"}, {}, "12.5"},
        {"BC(uid=\"c\",RSSLIM,0.3,10,10,OFF,DOWN,OFF,1.5)", "QuietZoneRight", "3", {",off,on,5.0000,L1)"}, {}, "3"},
        {"BC(uid=\"c\",RSSLIM,0.3,10,10,OFF,DOWN,OFF,1.5)", "QuietZoneRight", "0", {",off,off,L1)"}, {}, "0"},
        {"BC(uid=\"c\",BC39,0.5,10,10,OFF,DOWN,OFF,1.5,2.5,1.2)", "QuietZoneRight", "7",
         {",BC39,0.5000,10.0000,10.0000,off,DOWN,off,1.5000,2.5000,1.2000,L1)\n"}, {",on,7"}, "0.0000"},
        {"BC(uid=\"c\",RSS14,0.3,10,10,OFF,DOWN,OFF,1.5)", nullptr, nullptr, {",RSS14,", ",1.5000,L1)\n"}, {"RSS14TR"}, "0.0000"},
        {"BC(uid=\"c\",BC25I,0.5,10,10,OFF,NONE,ON,OFF,1.5,2.5)", nullptr, nullptr,
         {",off,NONE,on,off,1.5000,2.5000,L1)"}, {}, "0.0000"},
        {"BC(uid=\"c\",RSS14S,0.3,10,10,OFF,UP,OFF,1.5,0.5,off)", nullptr, nullptr,
         {",RSS14S,", ",UP,off,off,1.5000,0.5000,off,L1)"}, {}, "0.0000"},
        {"BC(uid=\"c\",RSSEXP,0.3,10,10,OFF,DOWN,OFF,1.5,0.5,4)", nullptr, nullptr, {",1.5000,0.5000,4,L1)"}, {}, "0.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        xmlNodePtr code = ImportEdited(std::string("#!KEVORA\nABS(5,30) ") + c.statement + " \"0123456789012\"\n",
                                       "Barcode", c.edit, c.value);
        // ImportEdited gives null when the reader made no Barcode of the statement.
        ASSERT_NE(code, nullptr);
        std::string out;
        // Layer 1 is what the L1 at the end of each expected statement comes from.
        ASSERT_TRUE(writer.WriteBarcode(code, out, 1, "c", "", nullptr)) << out;
        for (const std::string& p : c.present)
            EXPECT_NE(out.find(p), std::string::npos) << p << "\n" << out;
        for (const std::string& a : c.absent)
            EXPECT_EQ(out.find(a), std::string::npos) << a << "\n" << out;
        // Read after writing, since the writer may correct the element itself.
        EXPECT_EQ(Text(Find(code, "QuietZoneRight")), c.rightInTree);
    }
}

TEST_F(XmlWriterFieldsTest, BarcodeOrderAndBearers)
{
    xmlNodePtr t = Import("#!KEVORA\nABS(5,30) BC(uid=\"c\",SCC14,0.3,10,10,OFF,ON,DOWN,OFF,1.5,ON,OFF,3) \"1234567890123\"\n");
    xmlNodePtr code = Find(t, "Barcode");
    // Text already in the string must survive: the first step below looks for it in front of the
    // new statements.
    std::string out = "before\n";
    ASSERT_TRUE(writer.WriteBarcode(code, out, 0, "c", "n", nullptr)) << out;
    std::size_t at = 0;
    for (const char* step : {"before\n", "FillParam(SQUARE,", "Spacing(d", "Feed(", "Height(", "Font(\"STAND-1L\", 0)",
                             "Align(Left)", "Abs(5.0000,30.0000)", "BC(uid=\"c\",name=\"n\",SCC14,0.3000,10.0000,10.0000,off,on,DOWN,off,1.5000,on,off,3.0000,L0)",
                             "\"1234567890123\"\n", "Field(0)\n"}) {
        const std::size_t next = out.find(step, at);
        EXPECT_NE(next, std::string::npos) << step << "\n" << out;
        at = next == std::string::npos ? at : next;
    }
    // An older tree without the bearer values writes none.
    for (const char* child : {"BearerOnTopBottom", "BearerCustomThick", "BearerThick"})
        Remove(code, child);
    out.clear();
    ASSERT_TRUE(writer.WriteBarcode(code, out, 0, "c", "n", nullptr)) << out;
    // The statement goes straight from the 1.5 to the layer, with no place held for the missing
    // bearer values.
    EXPECT_NE(out.find(",off,1.5000,L0)"), std::string::npos) << out;

    // Text settings without text: the old message and nothing written.
    X::SetContent(Find(code, "Align"), "");
    out.clear();
    // Goes through Run because the message on standard output is part of what is checked.
    EXPECT_FALSE(Run([&](std::string& o) { return writer.WriteBarcode(code, o, 0, "c", "n", nullptr); }, out));
    EXPECT_EQ(output, "Could not read node content or maybe null.");
    // Not even the fill and font statements that come before BC may be left behind by a refused
    // code.
    EXPECT_EQ(out, "");
}

// A module width or a bearer thickness set in the tree beyond what the statement takes is
// not written (the reader would refuse the code, which would then draw nothing); the limits
// themselves are written.
TEST_F(XmlWriterFieldsTest, BarcodeValuesTheStatementRefusesAreNotWritten)
{
    // Both limits belong to the range: 30 and 0.01 pass, 30.01 and 0.009 do not. A module width
    // out of range prints a message; a bearer thickness above 30 is refused silently, hence the
    // empty message with ok false.
    struct Case {
        const char* element;
        const char* value;
        bool ok;
        const char* message;
    } cases[] = {
        {"ModuleWidth", "30", true, ""},
        {"ModuleWidth", "0.01", true, ""},
        {"ModuleWidth", "30.01", false, "Barcode ModuleWidth out of range 0.01..30\n"},
        {"ModuleWidth", "633", false, "Barcode ModuleWidth out of range 0.01..30\n"},
        {"ModuleWidth", "0.009", false, "Barcode ModuleWidth out of range 0.01..30\n"},
        {"BearerThick", "30", true, ""},
        {"BearerThick", "30.5", false, ""},
        {"BearerThick", "9999", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element) + "=" + c.value);
        xmlNodePtr t =
            Import("#!KEVORA\nABS(5,30) BC(uid=\"c\",SCC14,0.3,10,10,OFF,ON,DOWN,OFF,1.5,ON,OFF,3) \"1234567890123\"\n");
        xmlNodePtr code = Find(t, "Barcode");
        X::SetContent(Find(code, c.element), c.value);
        std::string out;
        EXPECT_EQ(Run([&](std::string& o) { return writer.WriteBarcode(code, o, 0, "c", "n", nullptr); }, out), c.ok)
            << out;
        // Compared in the good cases as well, where nothing may be printed.
        EXPECT_EQ(output, c.message);
        // A refused code is not given to the parser below.
        if (!c.ok)
            continue;
        // What is written reads back.
        CParser reader(&db, out.c_str(), static_cast<int>(out.size()));
        // The parser reports a bad statement by throwing, so getting through proves that the
        // limits are values the reader accepts too.
        EXPECT_NO_THROW(reader.Parse()) << out;
    }
}

TEST_F(XmlWriterFieldsTest, IdMatrixForms)
{
    // As with the dynamic fields, present is looked for even in a refused code, and message is the
    // whole output. Some values are corrected instead of refused: an Aztec correction of 3 becomes
    // 5, compaction mode 9 becomes NONE. For QrCaseSensitive just the lower-case "false" gives 0,
    // "False" still gives 1. A quiet zone of 25 prints a message while 0 fails silently. DotCode
    // refuses 2 and takes 4.
    struct Case {
        const char* statement;
        const char* edit;
        const char* value;
        bool ok;
        const char* present;
        const char* message;
    } cases[] = {
        {"IDMATRIX(uid=\"m\",ECCplain)", nullptr, nullptr, true, ",ECCplain,20,20,L0,1)\n\"AB\"\n", ""},
        {"IDMATRIX(uid=\"m\",ECCplain)", "IDMatrixRows", "0", true, ",ECCplain,20,20,L0,1)", ""},
        {"IDMATRIX(uid=\"m\",ECC200,16,16,3)", nullptr, nullptr, true, ",ECC200,16,16,L0,3)", ""},
        {"IDMATRIX(uid=\"m\",ECC200)", nullptr, nullptr, true, ",ECC200,L0,1)", ""},
        {"IDMATRIX(uid=\"m\",Aztec,2,4,23)", "AztecCorrection", "3", true, ",Aztec,2,4,5L0,1)", ""},
        {"IDMATRIX(uid=\"m\",Aztec,2,4,23)", "AztecSizeMode", "Tiny", false, ",Aztec,L0,1)", "Invalid Aztec size mode \n"},
        {"IDMATRIX(uid=\"m\",QR,V3,L1,M2,1,)", "QrCaseSensitive", "False", true, ",QR,V3,L1,M2,1,L0,2)", ""},
        {"IDMATRIX(uid=\"m\",QR,V3,L1,M2,1,)", "QrCaseSensitive", "false", true, ",QR,V3,L1,M2,0,L0,2)", ""},
        {"IDMATRIX(uid=\"m\",PDF417,TEXT,2)", nullptr, nullptr, true, ",PDF417,TEXT,2,L0,1)", ""},
        {"IDMATRIX(uid=\"m\",PDF417,TEXT,2)", "PDF417CompactionMode", "9", true, ",PDF417,NONE,2,L0,1)", ""},
        {"IDMATRIX(uid=\"m\",ECC200)", "IDMQuietZone", "25", false, ",ECC200,L0,25)", "IDMatrix QuietZone out of range 0..20\n"},
        {"IDMATRIX(uid=\"m\",ECC200)", "IDMQuietZone", "0", false, ",ECC200,L0,0)", ""},  // the reader wants 1
        {"IDMATRIX(uid=\"m\",DotCode,0,7,0.5)", nullptr, nullptr, true, ",DotCode,0,7,0.500000,I0,F0,L0)\n", ""},
        {"IDMATRIX(uid=\"m\",DotCode,0,7,0.5)", "IDMQuietZone", "2", false, ",L0,2)", ""},
        {"IDMATRIX(uid=\"m\",DotCode,0,7,0.5)", "IDMQuietZone", "4", true, ",L0,4)", ""},
        {"IDMATRIX(uid=\"m\",DotCode,0,7,0.5)", "DotCodeGap", "-1", false, ",DotCode,0,7,I0,F0,L0)", ""},
        {"IDMATRIX(uid=\"m\",ECC200)", "IDMatrixType", "ECC999", false, "", ""},
        {"IDMATRIX(uid=\"m\",ECC200)", "IDMatrixX", "1)\nLINE(0", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.statement) + " " + (c.edit ? c.edit : "") + "=" + (c.value ? c.value : ""));
        xmlNodePtr code =
            ImportEdited(std::string("#!KEVORA\nABS(5,5) ") + c.statement + " \"AB\"\n", "IDMatrix", c.edit, c.value);
        // Stops before the writer is called with null when the reader made no IDMatrix.
        ASSERT_NE(code, nullptr);
        std::string out;
        EXPECT_EQ(Run([&](std::string& o) { return writer.WriteIdMatrix(code, o, 0, "m", "", nullptr); }, out), c.ok)
            << out;
        EXPECT_NE(out.find(c.present), std::string::npos) << out;
        EXPECT_EQ(output, c.message);
        // The corrected value also goes back into the tree, so that tree and text agree
        // afterwards.
        if (c.edit && std::strcmp(c.edit, "AztecCorrection") == 0) {
            EXPECT_EQ(Text(Find(code, "AztecCorrection")), "5");
        }
        // An empty string is found in any output, so these rows need the output itself checked: an
        // unknown type or a size with a line feed in it must leave nothing behind.
        if (!c.ok && std::string(c.present).empty()) {
            EXPECT_EQ(out, "");
        }
    }
}

// --- mutated trees --------------------------------------------------------------

// Every child of the written elements removed in turn: no crash, and a
// removed value the statement needs fails the object.
TEST_F(XmlWriterFieldsTest, RemovedChildrenFail)
{
    // The children in optional are removed like the others, but no result is asked of them; for
    // these it counts only that the call returns.
    struct Case {
        const char* text;
        const char* element;
        std::vector<std::string> optional;  // may go without failing
    } cases[] = {
        {"BEG_TEXTCOMP(uid=\"b\") \"AB\" EOL \"C\" END_TEXTCOMP", "TextField", {"TextAnchorH", "TextAnchorV"}},
        {"BEG_TEXTCOMP(uid=\"b\") \"AB\" END_TEXTCOMP", "TextFieldText", {}},
        {"BC(uid=\"c\",BC39,0.5,10,10,OFF,DOWN,OFF,1.5,2.5,1.2) \"AB\"", "Barcode",
         // Without its text the code had no data: the statement alone.
         {"QuietZoneRight", "BearerOnTopBottom", "BearerCustomThick", "BearerThick", "BCodeText"}},
        {"IDMATRIX(uid=\"m\",QR,V3,L1,M2,1,) \"AB\"", "IDMatrix",
         {"SwipeJumpDistance", "SwipeLineDisplacement", "Inverted", "DotCodeGap", "DotCodeEncoding",
          "DotCodeFixedSize", "AztecSizeMode", "AztecNbLayers", "AztecCorrection", "PDF417CompactionMode",
          "PDF417CorrectionLevel", "IDMQuietZone", "IDMatrixText"}},
    };
    for (const Case& c : cases) {
        // This tree serves only to count the children, since each removal below needs a fresh
        // import.
        xmlNodePtr probe = Import(std::string("#!KEVORA\nABS(5,5) ") + c.text + "\n");
        const int count = D::CountElements(Find(probe, c.element));
        // Without the element there would be nothing to remove, and the loop would pass without
        // having tested anything.
        ASSERT_GT(count, 0);
        for (int k = 0; k < count; ++k) {
            xmlNodePtr t = Import(std::string("#!KEVORA\nABS(5,5) ") + c.text + "\n");
            xmlNodePtr element = Find(t, c.element);
            xmlNodePtr child = D::ElementAt(element, k);
            // The name is copied into a string of its own before the node is freed; the trace and
            // the lookup in optional use it afterwards.
            const std::string name(D::NameOf(child));
            SCOPED_TRACE(std::string(c.element) + " without " + name);
            X::FreeNode(child);
            std::string out;
            bool ok = false;
            // The result comes back through the captured ok, and Run is used to keep the writers'
            // messages out of the test output.
            Run([&](std::string& o) {
                const std::string kind(D::NameOf(element));
                // Each kind of element has its own writer method, with the uid its text was given
                // above.
                if (kind == "TextField")
                    ok = writer.WriteTextField(element, o, 0, "b", "", nullptr);
                else if (kind == "TextFieldText")
                    ok = writer.WriteTextBlock(element, o, 0, "b", "", nullptr, std::nullopt, true, false);
                else if (kind == "Barcode")
                    ok = writer.WriteBarcode(element, o, 0, "c", "", nullptr);
                else
                    ok = writer.WriteIdMatrix(element, o, 0, "m", "", nullptr);
                return ok;
            }, out);
            const bool optional = std::find(c.optional.begin(), c.optional.end(), name) != c.optional.end();
            if (!optional) {
                EXPECT_FALSE(ok) << out;
            }
        }
    }
}

TEST_F(XmlWriterFieldsTest, RemovedVariableChildrenFail)
{
    for (const char* id : {"p1", "s1", "h1", "d1", "t1"}) {
        xmlNodePtr probe = Import("#!KEVORA\nABS(1,1) \"X\"\n", std::string(kPrompt) + kSerial + kShift + kDate + kTime);
        // Counts the direct children of the kind element. Parts further down, such as the single
        // fields of a date format, go together with their parent.
        const int count = D::CountElements(VariableOf(probe, id));
        for (int k = 0; k < count; ++k) {
            xmlNodePtr t = Import("#!KEVORA\nABS(1,1) \"X\"\n", std::string(kPrompt) + kSerial + kShift + kDate + kTime);
            xmlNodePtr variable = VariableOf(t, id);
            xmlNodePtr child = D::ElementAt(variable, k);
            // Copied before the node goes, as the trace and the check for harmless names still
            // need it.
            const std::string name(D::NameOf(child));
            SCOPED_TRACE(std::string(id) + " without " + name);
            X::FreeNode(child);
            // The token is added after the removal, so WriteVariable has to find the variable by
            // its ID in the damaged tree.
            xmlNodePtr token = X::NewChild(Find(t, "Token"), "VariableID", id);
            std::string out;
            const bool ok = writer.WriteVariable(token, out, nullptr);
            // The shown values and a shift's own Value are not written; a
            // missing shift code leaves two rows, still a shift.
            const bool harmless = name == "Value" || name == "ShiftCode" || (name == "Binary");
            // For the harmless names nothing is asked beyond the call coming back.
            if (!harmless) {
                EXPECT_FALSE(ok) << out;
            }
        }
    }
}

// --- round trip -------------------------------------------------------------------

// What the plain reader makes of a text, in a form to compare: the dynamic
// fields and the path records with their positions (0.0001 mm, within 2).
struct Model {
    // One line for each field with type, name, uid, default, maximum length and length, in the
    // reader's order.
    std::vector<std::string> fields;
    // The uid of the object, then x, y and z offset. The writer gives coordinates four decimals,
    // so one unit here is the last digit written.
    std::vector<std::pair<std::string, std::array<float, 3>>> paths;
};

Model Read(CPerDatabase& db, const std::string& text)
{
    Model model;
    CParser reader(&db, text.c_str(), static_cast<int>(text.size()));
    testing::internal::CaptureStdout();
    // Catching the error inside lets the capture below be closed in that case too; left open, it
    // would disturb the next one. The model then holds whatever was read before the error.
    try {
        reader.Parse();
    } catch (const CParser::Exception& e) {
        ADD_FAILURE() << "parse error " << e.code << " line " << e.line << "\n" << text;
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    // Anything the reader prints counts as a failure, even if it parsed the text to its end.
    EXPECT_EQ(printed, "") << text;
    if (auto* list = reader.GetDynamicList())
        for (const auto& f : *list) {
            std::ostringstream s;
            s << f->GetType() << "|" << (f->GetName() ? f->GetName() : "<none>") << "|"
              << (f->GetUuid() ? f->GetUuid() : "") << "|" << (f->GetDefault() ? f->GetDefault() : "") << "|"
              << f->GetMaxLength() << "|" << f->GetLength();
            model.fields.push_back(s.str());
        }
    if (auto* list = reader.GetPathList())
        for (const auto& p : *list) {
            // Records without a uid come from the frame's lines, not from
            // the objects compared here.
            if (p->GetComponentName() == nullptr || *p->GetComponentName() == '\0')
                continue;
            // The shift of the path's matrix is its position; scale and rotation are not compared.
            const auto m = p->GetMatrix();
            model.paths.push_back({p->GetComponentName() ? p->GetComponentName() : "",
                                   {m->tx, m->ty, static_cast<float>(p->GetZOffset())}});
        }
    return model;
}

void ExpectEqualModels(const Model& a, const Model& b)
{
    // The order of the fields counts, as nothing is sorted here.
    EXPECT_EQ(a.fields, b.fields);
    // Lists the paths of both models, one line each, so that a wrong count can be read from the
    // message.
    std::string names;
    for (const auto& p : a.paths)
        names += p.first + "@" + std::to_string(p.second[0]) + "," + std::to_string(p.second[1]) + " ";
    names += "\n";
    for (const auto& p : b.paths)
        names += p.first + "@" + std::to_string(p.second[0]) + "," + std::to_string(p.second[1]) + " ";
    // Has to stop here on a difference, because the loop uses the length of a to index b.
    ASSERT_EQ(a.paths.size(), b.paths.size()) << names;
    for (std::size_t i = 0; i < a.paths.size(); ++i) {
        SCOPED_TRACE("path " + std::to_string(i));
        EXPECT_EQ(a.paths[i].first, b.paths[i].first);
        // Runs over x, y and z offset. The margin of 2 means 0.0002 mm, room for rounding in the
        // last written decimal.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(a.paths[i].second[static_cast<std::size_t>(k)], b.paths[i].second[static_cast<std::size_t>(k)], 2.0f);
    }
}

TEST_F(XmlWriterFieldsTest, RoundTrip)
{
    // The uids in a text must match the IDs in its variables, as the writer takes the fields from
    // there and not from the text. For the same reason "qr prompt" changes the default of kPrompt
    // from ab to 12345: otherwise the written text would carry another default than the text
    // given.
    struct Fixture {
        const char* name;
        const char* text;
        std::string variables;
    } fixtures[] = {
        {"text block", "ABS(10,10) BEG_TEXTCOMP(uid=\"b1\",name=\"blk\",HL,VB) \"AB\" EOL \"CD\" END_TEXTCOMP", ""},
        {"fixed width", "ABS(1,1) FIXED_WIDTH FIELD(30) BEG_TEXTCOMP(uid=\"b2\") \"AB\" EOL EOL END_TEXTCOMP", ""},
        {"fixed width without width", "ABS(1,1) FIXED_WIDTH BEG_TEXTCOMP(uid=\"b9\") \"AB\" END_TEXTCOMP", ""},
        {"quoted name", "ABS(1,1) BEG_TEXTCOMP(uid=\"b\"\"3\",name=\"a\"\"b\") FONT(\"STAND-1L\") HEIGHT(5) \"X\" END_TEXTCOMP", ""},
        {"ring", "MID(20,20) RADIUS(10) RING(OUT,10,20) BEG_TEXTCOMP(uid=\"r1\") \"RING\" END_TEXTCOMP", ""},
        {"fields", "ABS(1,1) BEG_TEXTCOMP(uid=\"b4\") \"Lot \" Prompt(10,\"ab\",\"pn\",2,uid=\"p1\",OFF) "
                   "Serial(\"1\",\"9\",1,1,zero,0,9,\"sn\",ON,uid=\"s1\") EOL Date(dd.mm,\"dn\",offset=3d,uid=\"d1\") "
                   "Time(hh:mm,\"tn\",offset=2h,uid=\"t1\") Shift(\"C\",6:00,\"A\",14:00,\"B\",22:00,\"C\",uid=\"h1\") END_TEXTCOMP",
         std::string(kPrompt) + kSerial + kDate + kTime + kShift},
        {"barcode", "ABS(5,30) BC(uid=\"c1\",name=\"ean\",EAN13,0.33,20,10,OFF,DOWN,ON,1.5) \"400638133393\"", ""},
        {"bc39", "ABS(5,5) BC(uid=\"c2\",BC39,0.5,10,10,OFF,NONE,OFF,1.5,2.5,1.2) \"AB\"", ""},
        {"ecc200", "ABS(5,5) IDMATRIX(uid=\"m1\",name=\"dm\",ECC200,16,16,3) \"ABC123\"", ""},
        {"qr prompt", "ABS(5,5) IDMATRIX(uid=\"m2\",QR,V3,L1,M2,1,) Prompt(10,\"12345\",\"pn\",2,uid=\"p1\",OFF)",
         std::regex_replace(std::string(kPrompt), std::regex("<Default>ab<"), "<Default>12345<")},
        {"aztec", "ABS(5,5) IDMATRIX(uid=\"m3\",Aztec,2,4,23) \"AZ\"", ""},
        {"pdf417", "ABS(5,5) IDMATRIX(uid=\"m4\",PDF417,AUTO,2) \"PDF\"", ""},
        {"eccplain", "ABS(5,5) IDMATRIX(uid=\"m5\",ECCplain) \"X\"", ""},
        {"bc128", "ABS(5,5) BC(uid=\"c3\",BC128,0.3,10,10,OFF,DOWN,OFF,1.5,2,1) \"AB12\"", ""},
        {"scc14", "ABS(5,5) BC(uid=\"c4\",SCC14,0.3,10,10,OFF,ON,DOWN,OFF,1.5,ON,OFF,3) \"1234567890123\"", ""},
        {"rssexp", "ABS(5,5) BC(uid=\"c5\",RSSEXP,0.3,10,10,OFF,NONE,OFF,1.5,0.5,4) \"(01)12345678901231\"", ""},
        {"rss14s", "ABS(5,5) BC(uid=\"c6\",RSS14S,0.3,10,10,OFF,NONE,OFF,1.5,0.5,off) \"1234567890123\"", ""},
        {"rsslim", "ABS(5,5) BC(uid=\"c7\",RSSLIM,0.3,10,10,OFF,NONE,OFF,1.5,off,on,10) \"1234567890123\"", ""},
        {"dotcode", "ABS(5,5) IDMATRIX(uid=\"m6\",DotCode,0,7,0.5) \"123\"", ""},
        {"swipe", "ABS(5,5) FILLPARAM(SWIPE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,YES,0.5,0.2) "
                  "IDMATRIX(uid=\"m8\",ECC200) \"AB\"", ""},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        const std::string first = std::string("#!KEVORA\n") + f.text + "\n";
        // One full cycle: the text becomes elements, the variables are added by hand, and the tree
        // is written back.
        const std::string second = Generate(Import(first, f.variables));
        // A refused template fails its own case, and the remaining ones still run.
        if (second == "<null>") {
            ADD_FAILURE() << first;
            continue;
        }
        // The texts may differ in wording after the first cycle, since the writer spells out
        // settings the input left open; what the reader makes of them may not.
        ExpectEqualModels(Read(db, first), Read(db, second));
        // From the second cycle on the text stays as it is.
        const std::string third = Generate(Import(second, f.variables));
        // Compared with the first text again and not with the second, so that small shifts cannot
        // add up unseen from cycle to cycle.
        ExpectEqualModels(Read(db, first), Read(db, third));
        // Here the strings themselves must be equal: writing the third text once more has to give
        // exactly the same text.
        EXPECT_EQ(Generate(Import(third, f.variables)), third);
    }
}

}  // namespace
