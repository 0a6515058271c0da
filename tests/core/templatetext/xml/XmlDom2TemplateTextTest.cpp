// The template text writer: elements of the data tree back to statements.
#include "core/graphics/paths/PPath.h"
#include "core/model/CNdYAGParameter.h"
#include "core/persist/CDrawOptions.h"
#include "core/model/CParameterSet.h"
#include "core/persist/Database.h"
#include "core/templatetext/xml/CXmlDom2TemplateText.h"

#include "tests/core/templatetext/PathModel.h"
#include "tests/core/templatetext/TestLogo.h"
#include "tests/core/templatetext/xml/XmlReaderTestSupport.h"

#include <functional>
#include <set>

namespace {

using qx::test::PathModel;
using qx::test::XmlReaderFixture;
using Names = std::vector<std::string>;

// Splits at newlines. A newline at the end adds no empty last line, so "a\n" gives one entry and
// lines.back() is the last statement; blank lines in between stay as empty strings, and empty text
// gives no lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// The values between the parentheses of a line, split at commas.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    // Searching the closing parenthesis from the end keeps one inside a value from cutting the
    // list short. Quotes are not looked at, so a comma within a quoted value would split it and
    // shift the indexes of the fields behind.
    const std::size_t open = line.find('('), close = line.rfind(')');
    std::string inner = line.substr(open + 1, close - open - 1);
    std::size_t start = 0;
    // The rest after the last comma is pushed before the loop ends, so n commas give n + 1 fields.
    // A line such as "Matrix()" therefore yields one empty field, not zero. Colons do not split:
    // "0,0:1,1" counts as three fields.
    for (;;) {
        const std::size_t comma = inner.find(',', start);
        fields.push_back(inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return fields;
}

// Counts matches that do not overlap, since the search goes on behind each one. The searched text
// must not be empty, as the position would then never advance.
std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Base for the writer tests. A test usually turns statements into elements with FromText, changes
// single nodes with Rename, SetText or Remove, and then calls Write to see which text comes back
// or that there is none. The methods for single statements are called on a writer directly, with
// loose elements from Element.
class XmlWriterTest : public XmlReaderFixture {
protected:
    // The tree template with a parameter set "P1" of `indices` indices (none when
    // indices < 0), and the tree the writer looks it up in.
    xmlNodePtr NewTreeTemplate(int indices = 16, const char* id = "T1")
    {
        // The call is qualified because this method hides the base one of the same name.
        xmlNodePtr t = XmlReaderFixture::NewTreeTemplate(indices, id, "P1", false);
        // Each new template replaces the tree, so Write looks templates up in the document of the
        // one made last. A test that needs two templates has to finish with the first before it
        // makes the second.
        tree = std::make_unique<qx::DocTemplateTree>(t->doc);
        return t;
    }

    // Gives no value when the writer returns null, so that a failed conversion can be told from
    // empty text.
    std::optional<std::string> Write(xmlNodePtr element)
    {
        // A new writer for each call keeps the state of one conversion out of the next; only the
        // tree and the list of sets are shared.
        CXmlDom2TemplateText writer(tree.get());
        // Generate hands over a character array, and the array form of unique_ptr releases it with
        // delete[].
        std::unique_ptr<char[]> text(writer.Generate(element, sets));
        if (!text)
            return std::nullopt;
        return std::string(text.get());
    }

    // Text → elements of a new tree template (checked) → text.
    xmlNodePtr FromText(const std::string& text, int indices = 16)
    {
        xmlNodePtr t = NewTreeTemplate(indices);
        // Convert returns -1 when the whole text was taken. This is EXPECT and not ASSERT because
        // the ASSERT macros return without a value and so cannot stand in a function that returns
        // one.
        EXPECT_EQ(Convert(text, t, "T"), -1) << text << "\n" << output;
        return t;
    }
    // The text is read with a template whose set has the given number of indices. A reader failure
    // is reported by FromText, a writer failure shows as a missing value.
    std::optional<std::string> RoundTrip(const std::string& text, int indices = 16)
    {
        return Write(FromText(text, indices));
    }
    // A loose element from XML (its document is checked and freed with the fixture).
    xmlNodePtr Element(const std::string& xml)
    {
        xmlDocPtr doc = CXmlLibWrapper::ParseMemory(xml.data(), xml.size());
        EXPECT_NE(doc, nullptr) << xml;
        docs.push_back(doc);
        return CXmlLibWrapper::GetRootElement(doc);
    }
    static void Rename(xmlNodePtr node, const char* name) { xmlNodeSetName(node, BAD_CAST name); }
    static void SetText(xmlNodePtr node, const char* text) { CXmlLibWrapper::SetContent(node, text); }
    // Frees the node together with its children, so pointers into that subtree, and string views
    // of its names, must not be used afterwards.
    static void Remove(xmlNodePtr node) { CXmlLibWrapper::FreeNode(node); }

    std::unique_ptr<qx::DocTemplateTree> tree;
    // Handed to Generate by each Write of a test; afterwards the tests ask it whether the
    // conversion numbered its parameters globally.
    CParameterSetIdList sets;
};

// The smallest drawing with an object: one line that becomes a Polyline in the object pool, with
// one reference from the default layer.
const char* const kLine = "LINE(uid=\"a\",name=\"n\",0,0:10,10)";
// The fill's parameter index reaches the elements only with a fill record.
const std::string kFilled = "FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,NO,YES,NO)\n";

// ------------------------------------------------------------------ frame

TEST_F(XmlWriterTest, TemplateParamWritesGridVisibleAndUnitAsTheReaderReadsThem)
{
    for (const char* unit : {"inch", "mm"}) {
        SCOPED_TRACE(unit);
        xmlNodePtr t = FromText(kLine);
        xmlNodePtr properties = One(t, "TemplateProperties");
        // Child n of TemplateProperties becomes value n of the line, both counted from 0, so the
        // children changed here show up as fields 4 and 9.
        SetText(CXmlDom2TemplateText::ElementAt(properties, 4), "false");
        SetText(CXmlDom2TemplateText::ElementAt(properties, 9), unit);
        const auto text = Write(t);
        ASSERT_TRUE(text);
        const auto lines = Lines(*text);
        ASSERT_EQ(lines.front().rfind("TemplateParam(", 0), 0u) << *text;
        const auto fields = Fields(lines.front());
        ASSERT_EQ(fields.size(), 12u);
        EXPECT_EQ(fields[4], "OFF");
        // The neighbour was not changed. It must still be ON, which shows that "false" reached its
        // own place and not the next one.
        EXPECT_EQ(fields[5], "ON");
        // The unit is a word in the element but a number in the statement: mm becomes 0 and inch
        // becomes 1.
        EXPECT_EQ(fields[9], std::string(unit) == "mm" ? "0" : "1");
    }
}

TEST_F(XmlWriterTest, FrameFailuresGiveNull)
{
    // Each function damages the template it gets, or ignores it, and returns the element to hand
    // to the writer: the same template, one of its children, or a loose element from another
    // document.
    const std::vector<std::pair<const char*, std::function<xmlNodePtr(xmlNodePtr)>>> cases = {
        {"not a Template element", [this](xmlNodePtr t) { return One(t, "Layers"); }},
        {"unknown ID",
         [this](xmlNodePtr) { return Element("<Template ID=\"nope\"/>"); }},
        {"no ID", [this](xmlNodePtr) { return Element("<Template/>"); }},
        {"11 template properties",
         [this](xmlNodePtr t) {
             Remove(CXmlDom2TemplateText::LastElement(One(t, "TemplateProperties")));
             return t;
         }},
        {"no Layers",
         [this](xmlNodePtr t) {
             Remove(One(t, "Layers"));
             return t;
         }},
        {"a layer with 12 values",
         [this](xmlNodePtr t) {
             Remove(One(t, "Layers/Layer/Locked"));
             return t;
         }},
        {"no GraphObjectPool",
         [this](xmlNodePtr t) {
             Remove(One(t, "GraphObjectPool"));
             return t;
         }},
        {"no Matrices",
         [this](xmlNodePtr t) {
             Remove(One(t, "Matrices"));
             return t;
         }},
        {"a shape of another name",
         [this](xmlNodePtr t) {
             // The writer picks the statement by the name of the shape element. An unknown name
             // fails the whole conversion instead of dropping the one object.
             Rename(One(t, "GraphObjectPool/GraphObject/Polyline"), "Ellipse");
             return t;
         }},
        {"a TransMatrix value without text",
         [this](xmlNodePtr t) {
             SetText(One(t, "GraphObjectPool/GraphObject/TransMatrix/tx"), "");
             return t;
         }},
        {"a TransMatrix value that is no number",
         [this](xmlNodePtr t) {
             // Copied as it stands, this value would close the TransMatrix statement and start a
             // LINE of its own in the next row. The number check has to refuse it before anything
             // is written.
             SetText(One(t, "GraphObjectPool/GraphObject/TransMatrix/a11"), "1)\nLINE(0,0:1,1");
             return t;
         }},
        {"a layer value that is no number",
         [this](xmlNodePtr t) {
             // A comma inside a value would add a field to the Layer line and shift those behind
             // it.
             SetText(One(t, "Layers/Layer/Color"), "1,2");
             return t;
         }},
    };
    for (const auto& [name, prepare] : cases) {
        SCOPED_TRACE(name);
        xmlNodePtr t = FromText(kLine);
        // Converting the undamaged tree first shows that a null result further down comes from the
        // damage alone.
        ASSERT_TRUE(Write(t)) << "the unchanged tree converts";
        // The damage goes to a second template, which is also the one the tree now searches.
        xmlNodePtr fresh = FromText(kLine);
        EXPECT_FALSE(Write(prepare(fresh)));
    }
    // No tree at all.
    xmlNodePtr t = FromText(kLine);
    // Without a tree there is nothing to look the ID up in, so even an intact template element
    // gives null.
    CXmlDom2TemplateText writer(nullptr);
    EXPECT_EQ(writer.Generate(t, sets), nullptr);
}

TEST_F(XmlWriterTest, DefaultLayerLine)
{
    xmlNodePtr t = FromText(kLine);
    // The uid of the default layer is made anew for each reading, so the expected line takes it
    // from the element instead of a constant.
    const std::string id = Attr(One(t, "Layers/Layer"), "ID");
    const auto text = Write(t);
    ASSERT_TRUE(text);
    EXPECT_EQ(Lines(*text).at(1), "Layer(\"Default Layer\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,0,\"" + id + "\")");
}

TEST_F(XmlWriterTest, LayersAreNumberedAndWalkedInOrderOfTheirReferences)
{
    // Object "b" is drawn first but lies on layer 1, and "a" second on layer 0. The order in the
    // pool thus differs from the order of the layers, and the output shows which of them the
    // writer follows.
    xmlNodePtr t = FromText("LAYER(\"L0\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,0,\"la\")\n"
                            "LAYER(\"L1\",OFF,ON,ON,ON,2,3,4,\"s\",\"e\",5,6,7,8,1,\"lb\")\n"
                            "LAYER(1) LINE(uid=\"b\",0,0:1,1)\n"
                            "LAYER(0) LINE(uid=\"a\",0,0:2,2)\n");
    // A second reference to "a" from layer 1 and one to an object that is not there.
    xmlNodePtr objects1 = All(t, "Layers/Layer/GraphObjects").at(1);
    for (const char* id : {"a", "missing"}) {
        xmlNodePtr refs = CXmlLibWrapper::NewChild(objects1, "GraphObjectRefs");
        CXmlLibWrapper::NewChild(refs, "GraphObjectRef", id);
    }
    const auto text = Write(t);
    ASSERT_TRUE(text);
    const auto lines = Lines(*text);
    EXPECT_EQ(lines.at(1), "Layer(\"L0\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,0,\"la\")");
    EXPECT_EQ(lines.at(2), "Layer(\"L1\",OFF,ON,ON,ON,2,3,4,\"s\",\"e\",5,6,7,8,1,\"lb\")");
    std::vector<std::string> objects;
    for (const std::string& line : lines)
        if (line.rfind("Line(", 0) == 0)
            objects.push_back(line);
    // The expected beginnings stop before the layer number, the last value of the line, which is
    // added below. Coordinates come back with four decimals: 2 is written as 2.0000.
    const std::string a = "Line(uid=\"a\",name=\"\",0.0000,0.0000:2.0000,2.0000,";
    const std::string b = "Line(uid=\"b\",name=\"\",0.0000,0.0000:1.0000,1.0000,";
    // Layer 0 comes first with "a", then layer 1 with "b" and its added reference to "a". An
    // object referenced twice is written twice, each time with the number of the layer being
    // walked, and the reference to "missing" is skipped without failing the conversion.
    EXPECT_EQ(objects, (Names{a + "0)", b + "1)", a + "1)"}));
}

// ------------------------------------------------------------------ transform and parameter lines

TEST_F(XmlWriterTest, TransformLinesAndTheResetAfterEachObject)
{
    xmlNodePtr t = FromText("LINE(uid=\"a\",0,0:1,1)\nTRANSLATE(5,6) ZOFFSET(3) LINE(uid=\"b\",0,0:2,2)");
    // The first object loses its z value, which the writer has to take as 0; the second keeps the
    // 3 from its statement.
    Remove(All(t, "GraphObjectPool/GraphObject/TransMatrix/tz").at(0));
    const auto text = Write(t);
    ASSERT_TRUE(text);
    const auto lines = Lines(*text);
    std::vector<std::string> z;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("Line(", 0) == 0) {
            // The transform stays in force for the statements that follow, so an empty
            // TransMatrix() after each line keeps it from reaching the next object.
            EXPECT_EQ(lines.at(i + 1), "TransMatrix()");
        }
        if (lines[i].rfind("ZOffset(", 0) == 0) {
            EXPECT_EQ(lines.at(i - 1).rfind("TransMatrix(", 0), 0u);
            // The six values are those of a plane transform; the z offset has no place among them
            // and gets a statement of its own directly behind.
            EXPECT_EQ(Fields(lines[i - 1]).size(), 6u);
            z.push_back(lines[i]);
        }
    }
    // Comparing the collected lines as a whole also proves that there is exactly one ZOffset for
    // each of the two objects, in their order.
    EXPECT_EQ(z, (std::vector<std::string>{"ZOffset(0)", "ZOffset(3)"}));
}

TEST_F(XmlWriterTest, GlobalParameterIndexRunsThroughTheSetsMet)
{
    auto setA = std::make_unique<CParameterSet>(&Database::GetDefault());
    // Placing a parameter at 4 gives the set a count of four, checked in the next line. The
    // expected global index further down depends on this count.
    ASSERT_TRUE(setA->SetParameter(std::make_unique<CNdYAGParameter>(&Database::GetDefault()), 4));
    ASSERT_EQ(setA->GetCount(), 4);
    // The set's name in the database is the same as the Name attribute of the element added below;
    // the ID "A" is what the objects use to refer to it.
    ASSERT_TRUE(Database::GetDefault().InsertEntry(setA.release(), "PSet", "writer-A"));
    // With -1 the template has no parameter set of its own, and the writer then numbers parameters
    // across the sets of the objects.
    xmlNodePtr t = FromText("LINE(uid=\"a\",0,0:1,1) LINE(uid=\"b\",0,0:2,2)", -1);
    xmlNodePtr setsNode = One(CXmlDom2TemplateText::FindAncestor(t, "Database"), "ParameterSets");
    xmlNodePtr a = CXmlLibWrapper::NewChild(setsNode, "ParameterSet");
    CXmlLibWrapper::NewProp(a, "ID", "A");
    CXmlLibWrapper::NewProp(a, "Name", "writer-A");
    const auto objects = All(t, "GraphObjectPool/GraphObject");
    ASSERT_EQ(objects.size(), 2u);
    SetText(One(objects[0], "IndexParameterSetID"), "A");
    SetText(One(objects[0], "IndexLevel"), "1");
    SetText(One(objects[1], "IndexParameterSetID"), "B");
    SetText(One(objects[1], "IndexLevel"), "2");
    const auto text = Write(t);
    // Stands before the assertion on the text, because a failing ASSERT leaves the test at once
    // and the set would then stay in the default database for later tests.
    Database::ClearDefault(false);
    ASSERT_TRUE(text);
    EXPECT_TRUE(sets.IsGlobal());
    EXPECT_EQ(Count(*text, "Parameter(1)\n"), 1u) << *text;
    // The indexes of set B begin behind the four of set A, so level 2 in B becomes 4 + 2 = 6.
    // Level 1 in A, the first set met, stays 1.
    EXPECT_EQ(Count(*text, "Parameter(6)\n"), 1u) << *text;
    // Global mode needs the object's set.
    SetText(One(objects[1], "IndexParameterSetID"), "");
    EXPECT_FALSE(Write(t));
}

TEST_F(XmlWriterTest, TemplateParameterIndexAgainstTheTemplatesSet)
{
    // The same statement against sets of different size. Index 3 fits into 16 and just fits into
    // 3, so both indexes are written. With 2 it is too large and the line is left out. An empty
    // set gives Parameter(1).
    const struct {
        int indices;
        const char* expected;  // the Parameter line, or "" for none
    } cases[] = {
        {16, "Parameter(3,2)"}, {3, "Parameter(3,2)"}, {2, ""}, {0, "Parameter(1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.indices);
        const auto text = RoundTrip(kFilled + "PARAMETER(3,2) RECT(uid=\"r\",0,0:10:10)", c.indices);
        ASSERT_TRUE(text);
        // The template has a set here, even when that set is empty, so the numbering stays with
        // the template.
        EXPECT_FALSE(sets.IsGlobal());
        const auto lines = Lines(*text);
        std::string found;
        for (const auto& line : lines)
            if (line.rfind("Parameter(", 0) == 0)
                found = line;
        EXPECT_EQ(found, c.expected) << *text;
    }
    // A fill index above the set's size is left out.
    const auto text = RoundTrip(kFilled + "PARAMETER(3,5) RECT(uid=\"r\",0,0:10:10)", 4);
    ASSERT_TRUE(text);
    // Outline index 3 fits into the four and stays, fill index 5 does not and is dropped. The
    // closing parenthesis in the searched text keeps "Parameter(3,5)" from counting as a match.
    EXPECT_EQ(Count(*text, "Parameter(3)\n"), 1u) << *text;
}

// ------------------------------------------------------------------ matrices

TEST_F(XmlWriterTest, MatrixLineCornerAndCells)
{
    const std::string text0 = "MATRIX(uid=\"m\",3,1,10,10,1,1,2,2,0,0,0,0,0,0,0,0,0,0,0)\n"
                              "MATRIXCELL LINE(uid=\"c\",0,0:1,1) ENDMATRIXCELL\n"
                              "MATRIX()\nLINE(uid=\"o\",0,0:2,2)\n";
    xmlNodePtr t = FromText(text0);
    const auto text = Write(t);
    ASSERT_TRUE(text);
    const auto lines = Lines(*text);
    std::size_t at = 0;
    // The search is for a line that begins with "Matrix(", so neither "TransMatrix(" nor
    // "MatrixCell" can match. The first hit is the definition; the closing "Matrix()" comes later.
    while (at < lines.size() && lines[at].rfind("Matrix(", 0) != 0)
        ++at;
    ASSERT_LT(at, lines.size()) << *text;
    const auto fields = Fields(lines[at]);
    ASSERT_EQ(fields.size(), 21u);
    EXPECT_EQ(fields[10], "0.0000");
    // The corner is written in ten-thousandths: 36 becomes 360000.0000, and 12 in the next value
    // becomes 120000.0000.
    EXPECT_EQ(fields[12], "360000.0000");  // 3·10 + 2·1 + 0 + 2·2 = 36
    EXPECT_EQ(fields[13], "120000.0000");  // 10 + 2 + 0
    EXPECT_EQ(lines.at(at - 2).rfind("TransMatrix(", 0), 0u);
    EXPECT_EQ(lines.at(at + 1), "MatrixCell");
    const std::size_t end = std::find(lines.begin(), lines.end(), "EndMatrixCell") - lines.begin();
    ASSERT_LT(end, lines.size());
    // Two lines before the end marker, because the object in the cell is followed by its own
    // TransMatrix() reset, just like an object outside a matrix.
    EXPECT_EQ(lines.at(end - 2), "Line(uid=\"c\",name=\"\",0.0000,0.0000:1.0000,1.0000,0)");
    EXPECT_EQ(lines.at(end + 1), "Matrix()");
    EXPECT_EQ(lines.at(end + 2), "TransMatrix()");
    EXPECT_EQ(Count(*text, "uid=\"c\""), 1u) << "a cell object is written only inside its cell";
    EXPECT_EQ(Count(*text, "uid=\"o\""), 1u);

    // Empty values: MatrixY, Cols and Rows count as 0; any other fails.
    const struct {
        const char* child;
        bool converts;
    } cases[] = {{"MatrixY", true}, {"Cols", true}, {"Rows", true}, {"CellWidth", false}, {"CellOrientation", false},
                 {"DistGroupY", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.child);
        xmlNodePtr fresh = FromText(text0);
        SetText(One(fresh, std::string("Matrices/Matrix/") + c.child), "");
        const auto written = Write(fresh);
        EXPECT_EQ(written.has_value(), c.converts);
        if (written) {
            // The position found in the undamaged text still holds, since an empty value counted
            // as 0 changes a field of the line but not the number of lines before it.
            EXPECT_EQ(Fields(Lines(*written).at(at)).size(), 21u) << "the values keep their places";
        }
    }
}

// ------------------------------------------------------------------ fill and shapes

const char* const kFillHead = "<F><FillingActive>true</FillingActive><Outline>False</Outline>"
                              "<OverlappedLine>false</OverlappedLine><FillDirection>0.00</FillDirection>"
                              "<EdgeDist>0.0500</EdgeDist><LineSpace>0.1000</LineSpace>"
                              "<NumberFillCycles>1</NumberFillCycles><FillAngle>45.00</FillAngle>";

TEST_F(XmlWriterTest, FillLineInsertsMissingDefaults)
{
    // Writing a single statement works on the given element alone, so the writer needs no tree
    // here.
    CXmlDom2TemplateText writer(nullptr);
    // The constant opens the element F without closing it, so each user adds further children and
    // the end tag. Here the last four fill children are absent: FillSort, FillBidirectional,
    // FillMeander and OutlineParameter.
    xmlNodePtr fill = Element(std::string(kFillHead) +
                              "<FillParameterIndex>0</FillParameterIndex><FillIndexPSetID/>"
                              "<FillAccelerationCompBegin>0.5</FillAccelerationCompBegin>"
                              "<FillAccelerationCompEnd>0.0</FillAccelerationCompEnd></F>");
    std::string out;
    // The third argument chooses SQUARE for true and DOT for false, and the last one gives the
    // fourth value, here NO.
    ASSERT_TRUE(writer.WriteFillParam(fill, out, true, false));
    // Lengths are scaled by 1000 and change places: LineSpace 0.1000 comes first as 100.00, then
    // EdgeDist 0.0500 as 50.00. The acceleration value 0.5 becomes 500.0000 in the same way. The
    // absent children show up as O0.0000, A0.0000, A0.0000, BYES, SNO and MNO.
    EXPECT_EQ(out, "FillParam(SQUARE,NORMAL,YES,NO,100.000000,100.00,50.00,0.00,1,45.00,YES,YES,NO,"
                   "O0.0000,A0.0000,A0.0000,500.0000,0.0000,BYES,SNO,MNO)\n");
    // The defaults go into the element as well as into the line: the writer changes the tree it
    // reads, adding the absent children at the end in this order.
    EXPECT_EQ(ChildNames(fill),
              (Names{"FillingActive", "Outline", "OverlappedLine", "FillDirection", "EdgeDist", "LineSpace",
                     "NumberFillCycles", "FillAngle", "FillParameterIndex", "FillIndexPSetID",
                     "FillAccelerationCompBegin", "FillAccelerationCompEnd", "FillSort", "FillBidirectional",
                     "FillMeander", "OutlineParameter"}));
    EXPECT_EQ(TextAt(fill, "FillSort"), "false");
    EXPECT_EQ(TextAt(fill, "FillBidirectional"), "true");
    EXPECT_EQ(TextAt(fill, "FillMeander"), "false");
    EXPECT_EQ(ChildNames(One(fill, "OutlineParameter")),
              (Names{"OutlineDist", "AccelerationCompBegin", "AccelerationCompEnd"}));

    // The first eight are needed, by name; numbers must be numbers.
    const struct {
        const char* xml;
        bool ok;
    } cases[] = {
        {"<F><FillingActive>true</FillingActive></F>", false},
        {"<F><Outline>true</Outline><FillingActive>true</FillingActive><OverlappedLine>false</OverlappedLine>"
         "<FillDirection>0</FillDirection><EdgeDist>0</EdgeDist><LineSpace>1</LineSpace>"
         "<NumberFillCycles>1</NumberFillCycles><FillAngle>0</FillAngle></F>",
         false},
        {"<F><FillingActive>true</FillingActive><Outline>true</Outline><OverlappedLine>false</OverlappedLine>"
         "<FillDirection>0</FillDirection><EdgeDist>0</EdgeDist><LineSpace>1,0,0</LineSpace>"
         "<NumberFillCycles>1</NumberFillCycles><FillAngle>0</FillAngle></F>",
         false},
        {"<F><FillingActive>true</FillingActive><Outline>true</Outline><OverlappedLine>false</OverlappedLine>"
         "<FillDirection>0</FillDirection><EdgeDist>0</EdgeDist><LineSpace>1</LineSpace>"
         "<NumberFillCycles>1</NumberFillCycles><FillAngle>0</FillAngle>"
         "<FillSort>true</FillSort><OutlineParameter><OutlineDist>x</OutlineDist></OutlineParameter></F>",
         false},
        {"<F><FillingActive>true</FillingActive><Outline>true</Outline><OverlappedLine>false</OverlappedLine>"
         "<FillDirection>-5.</FillDirection><EdgeDist>0</EdgeDist><LineSpace>1</LineSpace>"
         "<NumberFillCycles>1</NumberFillCycles><FillAngle>+3</FillAngle></F>",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        std::string line;
        EXPECT_EQ(writer.WriteFillParam(Element(c.xml), line, false, true), c.ok) << line;
        if (c.ok) {
            EXPECT_EQ(line.rfind("FillParam(DOT,NORMAL,YES,YES,", 0), 0u);
        }
    }
    std::string none;
    EXPECT_FALSE(writer.WriteFillParam(nullptr, none, true, true));
}

TEST_F(XmlWriterTest, ShapeStatements)
{
    const std::string fill = std::string(kFillHead) + "</F>";
    // Gives the fill element the name that the shape expects. Both ends are replaced by position:
    // character 1 is the F of the start tag, and the last but one is the F of the end tag. The
    // size is read again for the second step because the first has already lengthened the string.
    auto withFill = [&fill](const char* name) {
        std::string f = fill;
        f.replace(1, 1, name);
        f.replace(f.size() - 2, 1, name);
        return f;
    };
    // Points are split at single spaces and joined with colons, so "0,0 10,0 10,10" becomes
    // "0,0:10,0:10,10". Two spaces in a row, a stray colon or parenthesis, or an empty list fail.
    // The trailing 3 is the layer passed in below.
    const struct {
        std::string xml;
        const char* expected;  // the last line written, or null for failure
    } cases[] = {
        {"<Polyline><Points>0,0 10,0 10,10</Points></Polyline>", "Line(uid=\"u\",name=\"n\",0,0:10,0:10,10,3)"},
        {"<Polyline><Points>0,0:1:1,0)</Points></Polyline>", nullptr},
        {"<Polyline><Points>0,0  1,1</Points></Polyline>", nullptr},
        {"<Polyline><Points/></Polyline>", nullptr},
        {"<Polygon>" + withFill("PolyFill") + "<Points>0,0 1,0 1,1</Points></Polygon>",
         "Polygon(uid=\"u\",name=\"n\",0,0:1,0:1,1,3)"},
        {"<Polygon><Points>0,0 1,0 1,1</Points></Polygon>", nullptr},
        {"<Rect><RectX>1</RectX><RectY>2</RectY>" + withFill("RectFill") + "</Rect>",
         "Rect(uid=\"u\",name=\"n\",1,2,3)"},
        {"<Rect><RectX>1</RectX><RectY>2</RectY>" + withFill("RectFill") +
             "<RectWidth>10.0000</RectWidth><RectHeight>20.0000</RectHeight><arc>5</arc></Rect>",
         "Rect(uid=\"u\",name=\"n\",1,2:10.0000:20.0000:5,3)"},
        {"<Rect><RectX>1</RectX><RectY>2</RectY>" + withFill("RectFill") +
             "<RectHeight>20.0000</RectHeight><arc>5</arc></Rect>",
         nullptr},
        {"<Arc><ArcX>5</ArcX><ArcY>6</ArcY>" + withFill("ArcFill") +
             "<rx>1</rx><ry>2</ry><StartAngle>0</StartAngle><EndAngle>90</EndAngle><ArcType>ARC_OPEN</ArcType></Arc>",
         "Arc(uid=\"u\",name=\"n\",1,2,0,90,ARC_OPEN,5,6,3)"},
        {"<Arc><ArcX>5</ArcX><ArcY>6</ArcY>" + withFill("ArcFill") +
             "<rx>1</rx><ry>2</ry><StartAngle>0</StartAngle><EndAngle>90</EndAngle><ArcType>ARC_X</ArcType></Arc>",
         nullptr},
        {"<Arc><ArcX>5</ArcX><ArcY>6</ArcY>" + withFill("ArcFill") +
             "<ry>2</ry><StartAngle>0</StartAngle><EndAngle>90</EndAngle><ArcType>ARC_OPEN</ArcType></Arc>",
         nullptr},
    };
    CXmlDom2TemplateText writer(nullptr);
    // A rectangle may lack its size as a whole and is then written with its position alone, but a
    // height without a width fails. An arc is written with radii, angles and type first and its
    // position last, so ArcX 5 and ArcY 6 stand just before the layer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        xmlNodePtr shape = Element(c.xml);
        std::string out;
        const std::string_view kind = CXmlDom2TemplateText::NameOf(shape);
        bool ok = false;
        if (kind == "Polyline")
            ok = writer.WriteLine(shape, out, 3, "u", "n");
        else if (kind == "Polygon")
            ok = writer.WritePolygon(shape, out, 3, "u", "n");
        else if (kind == "Rect")
            ok = writer.WriteRect(shape, out, 3, "u", "n");
        else if (kind == "Arc")
            ok = writer.WriteArc(shape, out, 3, "u", "n");
        ASSERT_EQ(ok, c.expected != nullptr) << out;
        if (!ok)
            continue;
        const auto lines = Lines(out);
        EXPECT_EQ(lines.back(), c.expected);
        EXPECT_EQ(lines.size(), kind == "Polyline" ? 1u : 2u) << "a polyline has no fill line";
    }
}

TEST_F(XmlWriterTest, LogoPatternAndMissingNodes)
{
    // A null argument leaves the child out altogether, which is not the same as an empty one. The
    // name holds a quote so that the doubling in the statement is tested along the way.
    auto logo = [](const char* pixel, const char* inverted) {
        std::string xml = "<LogoObject><LogoIDREF>x</LogoIDREF><LogoXMin>1</LogoXMin><LogoYMin>2</LogoYMin>"
                          "<LogoXMax>11</LogoXMax><LogoYMax>7</LogoYMax><LogoName>l\"g</LogoName>";
        if (pixel != nullptr)
            xml += std::string("<PixelRepresentation>") + pixel + "</PixelRepresentation>";
        if (inverted != nullptr)
            xml += std::string("<DisplayInverted>") + inverted + "</DisplayInverted>";
        // Cuts off the three characters of the opening "<F>", so that the fill children stand
        // directly inside LogoFill.
        return xml + "<LogoFill>" + std::string(kFillHead).substr(3) + "</LogoFill></LogoObject>";
    };
    // Dot gives DOT and Grid gives SQUARE, while DisplayInverted sets the fourth value. If one of
    // the two is missing, its place takes DOT or NO, the loss is reported on stderr and the result
    // is false.
    const struct {
        const char* pixel;
        const char* inverted;
        bool ok;
        const char* head;
        const char* message;
    } cases[] = {
        {"Dot", "0", true, "FillParam(DOT,NORMAL,YES,NO,", ""},
        {"Grid", "1", true, "FillParam(SQUARE,NORMAL,YES,YES,", ""},
        {nullptr, "0", false, "FillParam(DOT,NORMAL,YES,NO,", "missing node PixelRepresentation\n"},
        {"Grid", nullptr, false, "FillParam(SQUARE,NORMAL,YES,NO,", "missing node DisplayInverted\n"},
    };
    CXmlDom2TemplateText writer(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::string out;
        testing::internal::CaptureStderr();
        const bool ok = writer.WriteLogo(Element(logo(c.pixel, c.inverted)), out, 2, "u", "n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(ok, c.ok);
        const auto lines = Lines(out);
        // Both lines are there even when the call reports failure, so a caller has to go by the
        // return value and not by whether text was added.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].rfind(c.head, 0), 0u) << lines[0];
        EXPECT_EQ(lines[1], "Logo(uid=\"u\",name=\"n\",\"l\"\"g\",1,2,11,7,2)");
    }
}

TEST_F(XmlWriterTest, ReplaceAllScansOnBehindEachReplacement)
{
    // The case "aaa" with "a" to "aa" would never end if the scan looked at its own replacement
    // again. An empty pattern changes nothing, while an empty replacement deletes the matches.
    const struct {
        const char *text, *pattern, *replacement, *expected;
    } cases[] = {
        {"a\"b\"", "\"", "\"\"", "a\"\"b\"\""}, {"aaa", "a", "aa", "aaaaaa"}, {"", "a", "b", ""},
        {"abc", "", "x", "abc"},                {"abc", "b", "", "abc"},      {"xyxy", "xy", "z", "zz"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        CXmlDom2TemplateText::ReplaceAll(text, c.pattern, c.replacement);
        EXPECT_EQ(text, c.expected) << c.text << " " << c.pattern;
    }
}

TEST_F(XmlWriterTest, NumberChecksAcceptWhatTheReaderReads)
{
    // A number is an optional sign, at least one digit, and an optional point that may have no
    // digits behind it.
    for (const char* good : {"0", "-1", "+2", "2.50", "3.", "0010"})
        EXPECT_TRUE(CXmlDom2TemplateText::IsNumber(good)) << good;
    // A point without a digit before it, exponents, spaces at either end and a second sign are
    // refused, as are the comma and parenthesis that would break out of a statement.
    for (const char* bad : {"", "-", ".5", "1e3", " 1", "1 ", "1,2", "1)", "nan", "1..2", "--1"})
        EXPECT_FALSE(CXmlDom2TemplateText::IsNumber(bad)) << bad;
    float v = 0;
    ASSERT_TRUE(CXmlDom2TemplateText::ParseNumber("-2.5", v));
    EXPECT_EQ(v, -2.5f);
    ASSERT_TRUE(CXmlDom2TemplateText::ParseNumber("7.", v));
    EXPECT_EQ(v, 7.0f);
    int i = 0;
    // The value is made of digits only but is too large for a 32-bit int, so parsing has to fail
    // rather than wrap around or clamp.
    EXPECT_FALSE(CXmlDom2TemplateText::ParseInteger("99999999999", i));
    EXPECT_TRUE(CXmlDom2TemplateText::ParseInteger("+12", i));
    EXPECT_EQ(i, 12);
}

// ------------------------------------------------------------------ round trip

class XmlWriterRoundTripTest : public XmlWriterTest {
protected:
    // Reads the text with the parser directly, without passing through elements, so that the
    // original and the written text can be compared by the paths they produce. If the parser has
    // no path list, the model is empty.
    std::vector<PathModel> Model(const std::string& text)
    {
        CParser reader(&db, text.c_str(), static_cast<int>(text.size()));
        qx::test::ParseQuietly(reader, "plain reader", text);
        std::vector<PathModel> model;
        if (reader.GetPathList() != nullptr)
            for (const auto& path : *reader.GetPathList())
                model.push_back(qx::test::ModelOf(*path));
        return model;
    }

    static void ExpectEqualModels(const std::vector<PathModel>& a, const std::vector<PathModel>& b)
    {
        // Has to stop here on a difference, because the loop indexes both vectors by the size of
        // the first.
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE(a[i].uid);
            qx::test::ExpectSamePath(a[i], b[i], qx::test::PathMatch::Exact);
        }
    }
};

// Shape statements in the forms the elements carry: absolute positions, uids on
// every object, a layer of its own (the default layer's uid is new each time),
// a fill record in force wherever a shape takes one (the writer always writes
// the fill of a filled shape).
const char* const kShapeTexts[] = {
    "LAYER(\"L0\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,0,\"la\")\n"
    "LINE(uid=\"l1\",name=\"a line\",0,0:10,0:10,10)\n"
    "LINE(uid=\"l2\",-1.5,2:3,4.25)\n",

    "LAYER(\"L0\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,0,\"la\")\n"
    "FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,10,2,45,YES,YES,NO,O5,A1,A2,3,4,BNO,SYES,MYES)\n"
    "PARAMETER(2,3) POLYGON(uid=\"p1\",0,0:10,0:5,8)\n"
    "PARAMETER(4) RECT(uid=\"r1\",name=\"box\",1,2:10:20:5)\n"
    "ARC(uid=\"a1\",10,5,0,90,ARC_CLOSE,5,6)\n"
    "ARC(uid=\"a2\",3,3,45,300,ARC_OPEN,0,0)\n",

    "LAYER(\"L0\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,0,\"la\")\n"
    "FILLPARAM(SQUARE,NORMAL,YES,NO,100,200,100,0,1,0,NO,YES,NO)\n"
    "LAYER(\"L1\",OFF,ON,ON,ON,2,3,4,\"s\",\"e\",5,6,7,8,1,\"lb\")\n"
    "LAYER(1) TRANSLATE(5,6) ZOFFSET(4) RECT(uid=\"r2\",0,0:3:4)\n"
    "LAYER(0) TRANSMATRIX() ROTATE(30) SCALE(2,3) LINE(uid=\"l3\",0,0:1,1)\n"
    "TRANSMATRIX(0.5,0,0,0.5,100,200) ARC(uid=\"a3\",1,2,10,20,ARC_MID_CLOSE,1,1)\n",

    "LAYER(\"L0\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,0,\"la\")\n"
    "FILLPARAM(DOT,NORMAL,YES,YES,100,500,0,0,1,0,YES,NO,NO) LOGO(uid=\"g1\",\"lg\",1,2,11,7)\n"
    "FILLPARAM(SQUARE,NORMAL,YES,NO,100,500,0,0,1,0,YES,NO,NO) LOGO(uid=\"g2\",name=\"n\",\"lg\",-5,-5,5,5)\n",

    "LAYER(\"L0\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,0,\"la\")\n"
    "FILLPARAM(SQUARE,NORMAL,YES,NO,100,200,100,0,1,0,NO,YES,NO)\n"
    "MATRIX(uid=\"m\",2,2,10,10,1,1,2,2,0,0,0,0,0,0,0,0,0,0,0)\n"
    "MATRIXCELL LINE(uid=\"c1\",0,0:1,1) ENDMATRIXCELL MATRIXCELL RECT(uid=\"c2\",0,0:2:2) ENDMATRIXCELL\n"
    "MATRIX()\nLINE(uid=\"o\",0,0:2,2)\n",
};

TEST_F(XmlWriterRoundTripTest, ShapeStatementsKeepTheirModelAndReachAFixpoint)
{
    // The logo must be in the database before the first text is read, since one of the texts
    // refers to it by name.
    qx::test::AddVectorLogo(db, "lg", 2000, 1000);
    for (const char* text0 : kShapeTexts) {
        SCOPED_TRACE(text0);
        const auto text1 = RoundTrip(text0);
        ASSERT_TRUE(text1);
        // The first written text is compared by model only, as its wording may still differ from
        // the original in number format and in values filled in.
        ExpectEqualModels(Model(text0), Model(*text1));
        // The first text takes the reader's defaults for what the elements lack
        // (template properties, fill values); from the second on it is a fixpoint.
        const auto text2 = RoundTrip(*text1);
        ASSERT_TRUE(text2);
        ExpectEqualModels(Model(text0), Model(*text2));
        const auto text3 = RoundTrip(*text2);
        ASSERT_TRUE(text3);
        // Now the text itself must match to the character, which also covers what the path models
        // do not hold.
        EXPECT_EQ(*text3, *text2);
    }
}

// ------------------------------------------------------------------ safety

TEST_F(XmlWriterRoundTripTest, QuotesInNamesAndScriptsReadBackUnchanged)
{
    qx::test::AddVectorLogo(db, "l\"g", 2000, 1000);
    // A doubled quote inside a string stands for one quote, so the end script written with four
    // quotes holds e and two of them. The uid of the rectangle ends in a backslash right before
    // its closing quote, which must not be taken as an escape, and its name is a single quote.
    xmlNodePtr t = FromText("LAYER(\"a\"\"b\",ON,ON,ON,OFF,1,1,1,\"s\"\"1\",\"e\"\"\"\"\",0,1,0,255,0,\"l\"\"a\")\n"
                            "FILLPARAM(DOT,NORMAL,YES,NO,100,500,0,0,1,0,YES,NO,NO)\n"
                            "LOGO(uid=\"g\"\"1\",name=\"x\"\"y\",\"l\"\"g\",1,2,11,7)\n"
                            "RECT(uid=\"r\\\",name=\"\"\"\",0,0:1:1)\n");
    const auto text = Write(t);
    ASSERT_TRUE(text);
    // The written text goes through the reader again, and the checks below look at the second
    // template, so a quote lost in either direction would show.
    xmlNodePtr again = FromText(*text);
    EXPECT_EQ(Attr(One(again, "Layers/Layer"), "Name"), "a\"b");
    EXPECT_EQ(TextAt(again, "Layers/Layer/StartScript"), "s\"1");
    EXPECT_EQ(TextAt(again, "Layers/Layer/EndScript"), "e\"\"");
    const auto objects = All(again, "GraphObjectPool/GraphObject");
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(Attr(objects[0], "ID"), "g\"1");
    EXPECT_EQ(Attr(objects[0], "Name"), "x\"y");
    EXPECT_EQ(TextAt(objects[0], "LogoObject/LogoName"), "l\"g");
    EXPECT_EQ(Attr(objects[1], "ID"), "r\\");
    EXPECT_EQ(Attr(objects[1], "Name"), "\"");
}

TEST_F(XmlWriterRoundTripTest, AnIdIsComparedNeverEvaluated)
{
    xmlNodePtr t = FromText(kLine);
    // An ID that would close an XPath predicate selects nothing.
    EXPECT_FALSE(Write(Element("<Template ID='T1\"] | //Template[@ID=\"T1'/>")));
    EXPECT_FALSE(Write(Element("<Template ID='x\"]'/>")));
    // The counterpart to the two failures: a loose, empty element with the right ID converts. The
    // writer takes the ID from the element and the content from the template it finds in the tree.
    EXPECT_TRUE(Write(Element("<Template ID='T1'/>")));
    // A reference that would be an expression finds no object and is left out.
    SetText(One(t, "Layers/Layer/GraphObjects/GraphObjectRefs/GraphObjectRef"), "a' or '1'='1");
    const auto text = Write(t);
    ASSERT_TRUE(text);
    // The text still exists with its frame and layer; only the object is gone, since its one
    // reference no longer matches an ID.
    EXPECT_EQ(Count(*text, "Line("), 0u);
}

TEST_F(XmlWriterRoundTripTest, RemovingAnyChildOfAnObjectNeverCrashes)
{
    qx::test::AddVectorLogo(db, "lg", 2000, 1000);
    // One object of each shape and a matrix with a filled cell, so that the removal below reaches
    // the children of all of them.
    const std::string text0 = "FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO)\n"
                              "LINE(uid=\"l\",0,0:1,1) POLYGON(uid=\"p\",0,0:1,0:1,1) RECT(uid=\"r\",0,0:1:1:5)\n"
                              "ARC(uid=\"a\",1,1,0,90,ARC_OPEN,0,0) LOGO(uid=\"g\",\"lg\",1,2,11,7)\n"
                              "MATRIX(uid=\"m\",1,1,10,10,1,1,2,2,0,0,0,0,0,0,0,0,0,0,0)\n"
                              "MATRIXCELL LINE(uid=\"c\",0,0:1,1) ENDMATRIXCELL MATRIX()\n";
    // Children whose loss the writer does not notice (named, with a default, or
    // unread): the rest must give null.
    const std::set<std::string> optional = {"IndexParameterSetID", "tz", "FillParameterIndex", "FillIndexPSetID",
                                            "FillAccelerationCompBegin", "FillAccelerationCompEnd", "FillSort",
                                            "FillBidirectional", "FillMeander", "OutlineParameter", "OutlineDist",
                                            "AccelerationCompBegin", "AccelerationCompEnd", "LogoIDREF",
                                            "arc"};
    // Count the element nodes below the pool and the matrices once.
    std::size_t total = 0;
    {
        xmlNodePtr t = FromText(text0);
        ASSERT_TRUE(Write(t));
        std::function<void(xmlNodePtr)> count = [&](xmlNodePtr n) {
            for (xmlNodePtr c = CXmlDom2TemplateText::FirstElement(n); c; c = CXmlDom2TemplateText::NextElement(c)) {
                ++total;
                count(c);
            }
        };
        count(One(t, "GraphObjectPool"));
        count(One(t, "Matrices"));
    }
    // One round for each element: build the tree anew, remove element k, and convert. The tree
    // cannot be reused because the removal is final, but the same text gives the same elements, so
    // the count taken above holds in each round.
    for (std::size_t k = 0; k < total; ++k) {
        xmlNodePtr t = FromText(text0);
        std::size_t seen = 0;
        xmlNodePtr victim = nullptr;
        // Walks parents before children, in the same order as the count. The return leaves only
        // the innermost call; the test for a victim in the loop condition is what ends the outer
        // ones.
        std::function<void(xmlNodePtr)> find = [&](xmlNodePtr n) {
            for (xmlNodePtr c = CXmlDom2TemplateText::FirstElement(n); c && !victim;
                 c = CXmlDom2TemplateText::NextElement(c)) {
                if (seen++ == k) {
                    victim = c;
                    return;
                }
                find(c);
            }
        };
        find(One(t, "GraphObjectPool"));
        // The counter is not reset between the two searches, so numbers past the end of the pool
        // carry on in the matrices.
        if (victim == nullptr)
            find(One(t, "Matrices"));
        ASSERT_NE(victim, nullptr);
        // The names are copied into strings before the removal, because NameOf returns a view into
        // the node that is about to be freed.
        const std::string name(CXmlDom2TemplateText::NameOf(victim));
        const std::string parent(CXmlDom2TemplateText::NameOf(victim->parent));
        SCOPED_TRACE(parent + "/" + name);
        Remove(victim);
        // A missing logo child is reported on stderr; capturing and dropping that keeps the
        // expected messages out of the test output.
        testing::internal::CaptureStderr();
        const auto text = Write(t);
        testing::internal::GetCapturedStderr();
        // A removed graph object or cell entry is a smaller template, not a broken one.
        if (optional.count(name) != 0 || name == "GraphObject" || name == "Matrix" || name == "MatrixCell" ||
            name == "GraphObjectID")
            continue;
        EXPECT_FALSE(text) << *text;
    }
}
}  // namespace
