/*
 * Converts template texts into the XML tree of a template and checks elements, order and values,
 * and also which texts are refused. Most tests call Convert, which begins a new tree each time,
 * and then look at templateNode or the object pool. Graphic objects stand in the pool, and layers
 * and matrix cells refer to them by uid. A run gives -1 on success, 0 when a statement cannot be
 * put into the tree, and a CParser code for errors in the text. Tests that need the refusal reason
 * or a context of their own build the reader themselves: target first, then RunReader.
 */
#include "core/model/CNdYAGParameter.h"
#include "core/templatetext/CParseContext.h"
#include "tests/core/templatetext/TestLogo.h"
#include "tests/core/templatetext/xml/XmlReaderTestSupport.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {

using Names = std::vector<std::string>;

class XmlReaderTest : public qx::test::XmlReaderFixture {};

TEST_F(XmlReaderTest, TemplatePropertiesDefaultsThenTemplateParam)
{
    // An empty text is a valid template and still gets the full set of properties.
    ASSERT_EQ(Convert(""), -1);
    xmlNodePtr properties = One(templateNode, "TemplateProperties");
    EXPECT_EQ(ChildNames(properties),
              (Names{"GridCenterX", "GridCenterY", "GridSpaceX", "GridSpaceY", "GridVisible", "AlignToGrid", "CenterX",
                     "CenterY", "BoundingBoxMode", "Unit", "SortingAngle", "SortingOrder"}));
    // The defaults are short texts such as "0", while values from a TEMPLATEPARAM are written with
    // six decimals. A comparison of texts has to allow for both forms.
    EXPECT_EQ(ChildTexts(properties),
              (Names{"0", "0", "2", "2", "true", "true", "0", "0", "false", "mm", "0", "1"}));

    // The arguments follow the order of the elements. OFF and ON become false and true, the first
    // of the two 1s turns BoundingBoxMode to true, and the second makes the unit inch.
    ASSERT_EQ(Convert("TEMPLATEPARAM(1,2,3,4,OFF,ON,5,6,1,1,7,2)"), -1);
    EXPECT_EQ(ChildTexts(One(templateNode, "TemplateProperties")),
              (Names{"1.000000", "2.000000", "3.000000", "4.000000", "false", "true", "5.000000", "6.000000", "true",
                     "inch", "7", "2"}));
}

TEST_F(XmlReaderTest, TemplateParamNeedsTwelveProperties)
{
    // A template element whose properties are missing one child.
    xmlNodePtr target = NewTemplate();
    const std::string text = "TEMPLATEPARAM(1,2,3,4,OFF,ON,5,6,1,1,7,2)";
    CXmlTemplateTextParser reader(&db, text.c_str(), static_cast<int>(text.size()));
    reader.SetTarget(target, "T");
    xmlNodePtr properties = One(target, "TemplateProperties");
    // Eleven children are one fewer than the twelve arguments of the statement, so the run has to
    // end with 0. They are added after SetTarget and before the text is read.
    for (int i = 0; i < 11; ++i)
        CXmlLibWrapper::NewChild(properties, "P", "x");
    EXPECT_EQ(RunReader(reader), 0);
}

TEST_F(XmlReaderTest, SetTargetWithAMissingArgumentChangesNothing)
{
    xmlNodePtr target = NewTemplate();
    const std::string text = "";
    CXmlTemplateTextParser reader(&db, text.c_str(), 0);
    // Node and name are taken together or not at all: with either one null, the reader stays
    // without a target.
    reader.SetTarget(target, nullptr);
    EXPECT_EQ(reader.GetTemplateNode(), nullptr);
    reader.SetTarget(nullptr, "T");
    EXPECT_EQ(reader.GetTemplateNode(), nullptr);
    // Without a target there is no node to put the properties in, which is reported as false.
    EXPECT_FALSE(reader.PrepareTemplateProperties());
    // The rejected calls leave nothing behind that would stop a later complete one.
    reader.SetTarget(target, "T");
    EXPECT_EQ(reader.GetTemplateNode(), target);
    EXPECT_EQ(reader.GetTemplateName(), "T");
}

TEST_F(XmlReaderTest, ObjectsWithoutLayerGoToOneDefaultLayer)
{
    ASSERT_EQ(Convert("LINE(uid=\"a\",0,0:1,1) RECT(uid=\"b\",0,0:10:20)"), -1);
    xmlNodePtr layer = One(templateNode, "Layers/Layer");
    EXPECT_EQ(Attr(layer, "Name"), "Default Layer");
    EXPECT_NE(Attr(layer, "ID"), "<none>");
    EXPECT_EQ(ChildNames(layer),
              (Names{"LayerRepeat", "Delay", "StartScript", "EndScript", "VSeq", "MSeq", "Visible", "Print",
                     "DefaultIndex", "Color", "Transparency", "Active", "Locked", "GraphObjects"}));
    // The last expected text is read from the tree itself, because GraphObjects just gathers the
    // texts below it. What is really tested are the 13 values before it.
    EXPECT_EQ(ChildTexts(layer), (Names{"1", "0", "", "", "1", "1", "true", "true", "1", "0", "255", "true",
                                        "false", Text(One(layer, "GraphObjects"))}));
    // The references keep the order in which the objects stand in the text.
    auto refs = All(layer, "GraphObjects/GraphObjectRefs/GraphObjectRef");
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(Text(refs[0]), "a");
    EXPECT_EQ(Text(refs[1]), "b");
}

TEST_F(XmlReaderTest, DeclaredLayersHoldTheirObjects)
{
    // The first line reaches the layer through its own last argument, 2, and the second through
    // LAYER(2), which selects the layer already described instead of making another.
    ASSERT_EQ(Convert("LAYER(\"Top\",ON,OFF,ON,OFF,3,4,5,\"\",\"\",6,7,8,9,2,\"lay2\")\n"
                      "LINE(uid=\"x\",0,0:1,1,2)\n"
                      "LAYER(2) LINE(uid=\"y\",0,0:2,2)"),
              -1);
    xmlNodePtr layer = One(templateNode, "Layers/Layer");
    EXPECT_EQ(Attr(layer, "Name"), "Top");
    EXPECT_EQ(Attr(layer, "ID"), "lay2");
    // The elements do not follow the order of the arguments: 3 and 4 go to MSeq and VSeq, 6 and 7
    // to Delay and LayerRepeat, so both pairs appear turned round here.
    EXPECT_EQ(ChildTexts(layer), (Names{"7", "6", "", "", "4", "3", "true", "false", "5", "8", "9", "true", "false",
                                        Text(One(layer, "GraphObjects"))}));
    EXPECT_EQ(All(layer, "GraphObjects/GraphObjectRefs").size(), 2u);
    // A layer number no LAYER described names the plain reader's record with
    // the defaults: the default layer holds the object.
    for (const char* text : {"LAYER(5) LINE(0,0:1,1)", "LINE(0,0:1,1,5)", "IDMATRIX(ECC200,L0) \"A\""}) {
        SCOPED_TRACE(text);
        ASSERT_EQ(Convert(text), -1) << output;
        xmlNodePtr only = One(templateNode, "Layers/Layer");
        EXPECT_EQ(Attr(only, "Name"), "Default Layer");
        EXPECT_EQ(All(only, "GraphObjects/GraphObjectRefs").size(), 1u);
    }
}

// Names and uids go into the document as they are: strict UTF-8 without the
// controls XML cannot hold. Anything else the document would keep as other
// text (Latin-1 read as such), which no longer reads as the same template: the
// text is refused with the text error and says why.
TEST_F(XmlReaderTest, NamesThatAreNotStrictUtf8AreRefused)
{
    // Some literals are split after a hex escape because the next letter is a hex digit too:
    // without the split, \x9F and e would be read as one number.
    const struct {
        const char* name;
        bool taken;
    } cases[] = {
        {"Gr\xC3\xBC\xC3\x9F" "e", true},
        {"a\tb\r\nc", true},
        {"Gr\xFC\xDF" "e", false},          // Latin-1
        {"\xC0\x83", false},                 // overlong form
        {"\xED\xA0\x80", false},             // surrogate
        {"\xEF\xBF\xBE", false},             // U+FFFE
        {"\xF4\x90\x80\x80", false},         // above U+10FFFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int code = Convert(std::string("LINE(uid=\"u\",name=\"") + c.name + "\",0,0:1,1)");
        if (c.taken) {
            ASSERT_EQ(code, -1) << output;
            // An accepted name comes back byte for byte, with tab, carriage return and line feed
            // unchanged.
            EXPECT_EQ(Attr(One(Objects(), "GraphObject"), "Name"), c.name);
        } else {
            // A refused name leaves no object in the pool, not even one without its name.
            EXPECT_EQ(code, CParser::kErrText);
            EXPECT_NE(output.find("not UTF-8"), std::string::npos) << output;
            EXPECT_TRUE(All(Objects(), "GraphObject").empty());
        }
    }
}

// A quoted string holding a control character XML cannot carry (NUL included)
// is refused with the text error, wherever it stands; the document written so
// far stays one that an XML parser reads back.
TEST_F(XmlReaderTest, TextsXmlCannotHoldAreRefused)
{
    using namespace std::string_literals;
    // The s suffix keeps the length of each literal. As a plain const char* a text would end at
    // its first NUL, and the cases with NUL would test something else. In the FONT case it is the
    // \x1F of the second text that XML cannot hold; XML 1.0 admits \x7F.
    const std::string cases[] = {
        "LAYER(\"L\0\0\0\0\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0) LINE(0,0:1,1)"s,
        "LAYER(\"L\",ON,ON,ON,OFF,1,1,1,\"a\x01\",\"\",0,1,0,0) LINE(0,0:1,1)"s,
        "LINE(uid=\"u\",name=\"a\x02" "b\",0,0:1,1)"s,
        "LINE(uid=\"u\x1B\",0,0:1,1)"s,
        "FONT(\"STAND-1L\") ABS(1,1) \"AB\x7F\" ABS(1,5) \"x\x1Fy\""s,
        "ABS(1,1) BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5) \"40063813339\x00\""s,
        "ABS(1,1) Prompt(10,\"41\x0B\",\"pn\",1,ON)"s,
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Convert(text), CParser::kErrText) << output;
        xmlChar* dump = nullptr;
        int size = 0;
        // The tree in memory can hold characters that no XML file may contain, so only writing it
        // out and parsing it again shows whether it is well-formed.
        xmlDocDumpMemory(templateNode->doc, &dump, &size);
        ASSERT_NE(dump, nullptr);
        // xmlReadMemory gives null for text that is not well-formed. XML_PARSE_NONET keeps the
        // parser from using the network.
        xmlDocPtr again = xmlReadMemory(reinterpret_cast<const char*>(dump), size, nullptr, nullptr, XML_PARSE_NONET);
        EXPECT_NE(again, nullptr);
        // xmlFreeDoc accepts null, so this also holds when the parse failed. The dump was
        // allocated by libxml2 and has to be released with xmlFree.
        xmlFreeDoc(again);
        xmlFree(dump);
    }
    // Tab, line feed and carriage return are texts like any other.
    EXPECT_EQ(Convert("LINE(uid=\"u\",name=\"a\tb\nc\rd\",0,0:1,1)"), -1) << output;
}

// Uids take the same rule as every other text, whichever element carries them:
// strict UTF-8 is kept; a byte that is not UTF-8, U+FFFE and a control
// character are refused, and the document always parses again.
TEST_F(XmlReaderTest, UidsTakeTheTextRuleInEveryElement)
{
    // The tested text is before, the uid and after joined together; path leads to the element
    // whose ID attribute must then hold the uid.
    struct Holder {
        const char *before, *after, *path;
    };
    const Holder holders[] = {
        {"LAYER(\"L\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0\"", "\") LINE(uid=\"x\",0,0:1,1)", "Layers/Layer"},
        {"LINE(uid=\"", "\",0,0:1,1)", "GraphObjectPool/GraphObject"},
        {"BEG_TEXTCOMP(uid=\"", "\",HR,VT) \"A\" END_TEXTCOMP", "GraphObjectPool/GraphObject"},
    };
    // The first uid is a letter in UTF-8 and the second the same letter as a single Latin-1 byte,
    // which is not valid UTF-8.
    const struct {
        const char *uid, *expected;  // expected nullptr: refused
    } uids[] = {
        {"\xC3\x87", "\xC3\x87"},
        {"\xC7", nullptr},
        {"\x01", nullptr},
        {"\xEF\xBF\xBE", nullptr},
    };
    // Every holder is tried with every uid, 3 times 4 texts, so that no element goes round the
    // rule.
    for (const Holder& h : holders) {
        for (const auto& u : uids) {
            const std::string text = std::string(h.before) + u.uid + h.after;
            SCOPED_TRACE(text);
            const int code = Convert(text);
            if (u.expected == nullptr) {
                EXPECT_EQ(code, CParser::kErrText) << output;
            } else {
                ASSERT_EQ(code, -1) << output;
                xmlNodePtr holder = One(templateNode, h.path);
                EXPECT_EQ(Attr(holder, "ID"), u.expected);
                // The reference names the object and not the layer. In the layer case it is
                // therefore the fixed "x"; in the others it repeats the uid under test. The
                // string_view compares the characters, where two const char* would compare
                // addresses.
                EXPECT_EQ(TextAt(templateNode, "Layers/Layer/GraphObjects/GraphObjectRefs/GraphObjectRef"),
                          std::string_view(h.path) == "Layers/Layer" ? "x" : u.expected);
            }
            // This runs for refused uids too, since elements made before the refusal stay in the
            // tree.
            xmlChar* dump = nullptr;
            int size = 0;
            xmlDocDumpMemory(templateNode->doc, &dump, &size);
            ASSERT_NE(dump, nullptr);
            xmlDocPtr again =
                xmlReadMemory(reinterpret_cast<const char*>(dump), size, nullptr, nullptr, XML_PARSE_NONET);
            EXPECT_NE(again, nullptr);
            xmlFreeDoc(again);
            xmlFree(dump);
        }
    }
}

// A LAYER without number keeps the objects that follow it, as the plain reader
// does; objects before any LAYER still go to a default layer.
TEST_F(XmlReaderTest, LayerWithoutNumberHoldsItsObjects)
{
    // The line "d" comes before any LAYER. Layer A has its uid but no number, and B has both, so
    // the three ways an object can find its layer stand in one text.
    ASSERT_EQ(Convert("LINE(uid=\"d\",0,0:1,1)\n"
                      "LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0,\"layA\") LINE(uid=\"x\",0,0:1,1)\n"
                      "LAYER(\"B\",ON,ON,ON,OFF,2,1,1,\"\",\"\",0,1,0,0,2,\"layB\") LINE(uid=\"y\",0,0:1,1)"),
              -1);
    auto layers = All(templateNode, "Layers/Layer");
    // The default layer is a third layer and comes first, because its object does.
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(Attr(layers[0], "Name"), "Default Layer");
    EXPECT_EQ(TextAt(layers[0], "GraphObjects/GraphObjectRefs/GraphObjectRef"), "d");
    EXPECT_EQ(Attr(layers[1], "ID"), "layA");
    EXPECT_EQ(TextAt(layers[1], "GraphObjects/GraphObjectRefs/GraphObjectRef"), "x");
    EXPECT_EQ(Attr(layers[2], "ID"), "layB");
    EXPECT_EQ(TextAt(layers[2], "GraphObjects/GraphObjectRefs/GraphObjectRef"), "y");
}

// Shapes: the object in the pool and its kind element.
TEST_F(XmlReaderTest, ShapeTable)
{
    // The children list names just the values that matter for a case; the loop below checks the
    // common structure for all of them.
    struct Case {
        const char* text;
        const char* kind;
        std::vector<std::pair<const char*, const char*>> children;
    };
    // The points are written as given even after TRANSLATE, as the shift is kept in the matrix of
    // the object. A fifth number in RECT becomes arc, which is "0" without it.
    const Case cases[] = {
        {"TRANSLATE(1.5,0) LINE(uid=\"l1\",0,0:10,0:10,10)", "Polyline",
         {{"Points", "0.0000,0.0000 10.0000,0.0000 10.0000,10.0000"}}},
        // One point: the line from the pen; the element gives both ends.
        {"ABS(1,2) LINE(uid=\"l2\",3.5,-2)", "Polyline", {{"Points", "1.0000,2.0000 3.5000,-2.0000"}}},
        {"RECT(0,0:10:20:50)", "Rect", {{"RectWidth", "10.0000"}, {"RectHeight", "20.0000"}, {"arc", "50"}}},
        {"RECT(1,2:10:20)", "Rect", {{"RectX", "1.0000"}, {"RectY", "2.0000"}, {"arc", "0"}}},
        // Without a centre the arc is drawn around the pen, which the element gives.
        {"ABS(2,1) ARC(10,5,0,90,ARC_OPEN)", "Arc",
         {{"ArcX", "2.0000"}, {"ArcY", "1.0000"}, {"rx", "10.0000"}, {"EndAngle", "90.0000"}, {"ArcType", "ARC_OPEN"}}},
        {"ARC(10,10,350,10,ARC_CLOSE,3,4)", "Arc", {{"ArcX", "3.0000"}, {"ArcY", "4.0000"}, {"ArcType", "ARC_CLOSE"}}},
        {"POLYGON(0,0:5,0:5,5)", "Polygon", {{"Points", "0.0000,0.0000 5.0000,0.0000 5.0000,5.0000"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Convert(c.text), -1) << output;
        xmlNodePtr object = One(Objects(), "GraphObject");
        ASSERT_NE(object, nullptr);
        const Names names = ChildNames(object);
        // Each shape has exactly four children, and its kind element comes last. The indices used
        // below depend on this count, hence the ASSERT.
        ASSERT_EQ(names.size(), 4u);
        EXPECT_EQ(names[0], "IndexLevel");
        EXPECT_EQ(names[1], "IndexParameterSetID");
        EXPECT_EQ(names[2], "TransMatrix");
        EXPECT_EQ(names[3], c.kind);
        for (const auto& [name, value] : c.children)
            EXPECT_EQ(TextAt(object, std::string(c.kind) + "/" + name), value) << name;
        // The layer references the object by its uid.
        EXPECT_EQ(TextAt(templateNode, "Layers/Layer/GraphObjects/GraphObjectRefs/GraphObjectRef"),
                  Attr(object, "ID"));
    }
}

TEST_F(XmlReaderTest, LineTransformAndUid)
{
    ASSERT_EQ(Convert("TRANSLATE(1.5,0) LINE(uid=\"l1\",name=\"n\",0,0:10,0:10,10)"), -1);
    xmlNodePtr object = One(Objects(), "GraphObject");
    EXPECT_EQ(Attr(object, "ID"), "l1");
    EXPECT_EQ(Attr(object, "Name"), "n");
    xmlNodePtr matrix = One(object, "TransMatrix");
    EXPECT_EQ(ChildNames(matrix), (Names{"a11", "a12", "a21", "a22", "tx", "ty", "tz"}));
    // The shift of 1.5 is written as 15000.00000, that is 1.5 times 10000, while the points of the
    // line keep the numbers of the text. Code that combines both has to allow for the factor.
    EXPECT_EQ(ChildTexts(matrix), (Names{"1.00000", "0.00000", "0.00000", "1.00000", "15000.00000", "0.00000", "0"}));
    // Without a parameter order the index is the context's.
    EXPECT_EQ(TextAt(object, "IndexLevel"), "1");
    EXPECT_EQ(TextAt(object, "IndexParameterSetID"), "");
}

// Settings take effect through the objects after them; what draws but has no
// element of its own would vanish from the tree: the text is refused, saying why.
TEST_F(XmlReaderTest, StatementsWithoutElementOfTheirOwn)
{
    // These texts are accepted although the pool stays empty. PROJECT without arguments belongs
    // here; with arguments it is among the refused ones below.
    for (const char* text : {"FONT(\"STAND-1L\") HEIGHT(2) FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO)",
                             "PROJECT", "EOL EOL"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Convert(text), -1) << output;
        EXPECT_TRUE(All(Objects(), "GraphObject").empty());
    }
    for (const char* text : {"DOT(0.5,3)", "BBSPLINE(O:0,0:1,1:2,2:3,3)", "LOGOMCL(\"lg\")",
                             "PROJECT(PLANE,1,0,3,0,0,90) LINE(0,0:1,1)"}) {
        SCOPED_TRACE(text);
        // The reader is built by hand because its refusal reason is asked for after the run.
        CXmlTemplateTextParser reader(&db, text, static_cast<int>(std::strlen(text)));
        reader.SetTarget(NewTemplate(), "T");
        // The result is 0 and not a parse error: the text itself is correct, but the tree has no
        // element for it. In the PROJECT case the LINE after it does not save the text.
        EXPECT_EQ(RunReader(reader, &output), 0) << output;
        EXPECT_STREQ(reader.GetRefusal().c_str(), CXmlTemplateTextParser::kRefuseStatement);
        EXPECT_NE(output.find("The data tree cannot hold this template"), std::string::npos) << output;
    }
}

// RLINE is the polyline it draws (the pen, then each running sum of its offsets), ELLIPSE a
// closed arc of 360 degrees about its centre.
TEST_F(XmlReaderTest, RelativeLinesAndEllipsesAreShapesOfTheTree)
{
    // The pen starts at 2,3. The offset 1,0 leads to 3,3 and 0,1.5 to 3,4.5, where the pen stays.
    ASSERT_EQ(Convert("ABS(2,3) RLINE(1,0:0,1.5) ELLIPSE(5,3) ELLIPSE(4,2,-7,8)"), -1) << output;
    const std::vector<xmlNodePtr> objects = All(Objects(), "GraphObject");
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(TextAt(objects[0], "Polyline/Points"), "2.0000,3.0000 3.0000,3.0000 3.0000,4.5000");
    // The first ellipse has no centre of its own and takes the pen left by RLINE, 3,4.5. The
    // second gives its centre as -7,8, which the pen does not affect.
    for (const auto& [object, centre] : {std::pair{objects[1], std::pair{"3.0000", "4.5000"}},
                                          std::pair{objects[2], std::pair{"-7.0000", "8.0000"}}}) {
        EXPECT_EQ(ChildNames(One(object, "Arc")), (Names{"ArcX", "ArcY", "ArcFill", "rx", "ry", "StartAngle",
                                                         "EndAngle", "ArcType"}));
        EXPECT_EQ(TextAt(object, "Arc/ArcX"), centre.first);
        EXPECT_EQ(TextAt(object, "Arc/ArcY"), centre.second);
        EXPECT_EQ(TextAt(object, "Arc/StartAngle"), "0.0000");
        EXPECT_EQ(TextAt(object, "Arc/EndAngle"), "360.0000");
        EXPECT_EQ(TextAt(object, "Arc/ArcType"), "ARC_CLOSE");
    }
    // One radius of each ellipse is checked: the first argument, 5, is rx, and the second
    // argument, 2, is ry.
    EXPECT_EQ(TextAt(objects[1], "Arc/rx"), "5.0000");
    EXPECT_EQ(TextAt(objects[2], "Arc/ry"), "2.0000");
}

TEST_F(XmlReaderTest, ParameterIndexAndYagObjects)
{
    // With no order in the database there are no sets to count through, so the index stays 6 and
    // the set id is empty.
    ASSERT_EQ(Convert("PARAMETER(6) LINE(0,0:1,1)"), -1);
    xmlNodePtr object = One(Objects(), "GraphObject");
    EXPECT_EQ(TextAt(object, "IndexLevel"), "6");
    EXPECT_EQ(TextAt(object, "IndexParameterSetID"), "");
    // A laser parameter object has no index to write: the statement fails.
    for (const char* text : {"YAGFREQUENCY(20) LINE(0,0:1,1)", "YAGSPEED(100) RECT(0,0:1:1)",
                             "YAGMARKINGINTENSITY(50) BEG_TEXTCOMP"}) {
        SCOPED_TRACE(text);
        // Opening a text block already needs the index, so BEG_TEXTCOMP fails just as the shapes
        // do, and nothing half made stays in the pool.
        EXPECT_EQ(Convert(text), 0);
        EXPECT_TRUE(All(Objects(), "GraphObject").empty());
    }
}

TEST_F(XmlReaderTest, FillNodes)
{
    // The fill node belongs to the shape that follows the FILLPARAM; the setting makes no element
    // itself.
    ASSERT_EQ(Convert("FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO) POLYGON(0,0:1,0:1,1)"), -1)
        << output;
    xmlNodePtr fill = One(Objects(), "GraphObject/Polygon/PolyFill");
    const Names names = ChildNames(fill);
    EXPECT_EQ(names, (Names{"FillingActive", "Outline", "OverlappedLine", "FillDirection", "EdgeDist", "LineSpace",
                            "NumberFillCycles", "FillAngle", "FillParameterIndex", "FillIndexPSetID",
                            "FillAccelerationCompBegin", "FillAccelerationCompEnd", "FillSort", "FillBidirectional",
                            "FillMeander", "OutlineParameter"}));
    const Names texts = ChildTexts(fill);
    // The lengths are divided by 1000: 500 gives an edge distance of 0.5000 and 1000 a line space
    // of 1.0000. The angle 45 is kept and written with two decimals.
    EXPECT_EQ(Names(texts.begin(), texts.begin() + 8),
              (Names{"true", "true", "false", "0.00", "0.5000", "1.0000", "1", "45.00"}));

    // Without a FILLPARAM the node is still complete. FillingActive is then false and the other
    // values are defaults in short form, such as "0.1" where a set value would read "0.1000".
    ASSERT_EQ(Convert("POLYGON(0,0:1,0:1,1)"), -1);
    fill = One(Objects(), "GraphObject/Polygon/PolyFill");
    const Names plain = ChildTexts(fill);
    // The comparison ends after 15 children because the sixteenth, OutlineParameter, has children
    // of its own and is checked separately.
    EXPECT_EQ(Names(plain.begin(), plain.begin() + 15),
              (Names{"false", "true", "false", "0", "0", "0.1", "1", "0", "0", "", "0.0", "0.0", "false", "true",
                     "false"}));
    EXPECT_EQ(ChildTexts(One(fill, "OutlineParameter")), (Names{"0", "0.0", "0.0"}));
}

TEST_F(XmlReaderTest, TextBlocksAndLines)
{
    // HR and VT set the anchors to RIGHT and TOP, and the 2 puts the block on the layer declared
    // before it.
    ASSERT_EQ(Convert("LAYER(\"L\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0,2)\n"
                      "BEG_TEXTCOMP(uid=\"b1\",HR,VT,2) \"A\" END_TEXTCOMP"),
              -1)
        << output;
    xmlNodePtr object = One(Objects(), "GraphObject");
    EXPECT_EQ(Attr(object, "ID"), "b1");
    EXPECT_EQ(TextAt(object, "TextField/TextAnchorH"), "RIGHT");
    EXPECT_EQ(TextAt(object, "TextField/TextAnchorV"), "TOP");
    EXPECT_EQ(TextAt(object, "TextField/FixedWidth"), "false");
    EXPECT_EQ(ChildNames(One(object, "TextField/TextFieldText")),
              (Names{"TextX", "TextY", "TextFill", "Spacing", "LineSpace", "TextLine"}));
    xmlNodePtr fragment = One(object, "TextField/TextFieldText/TextLine/TextFragment");
    // The text sets neither FONT nor HEIGHT, so font and size here are the defaults.
    EXPECT_EQ(TextAt(fragment, "TextFormat/TextFont"), "STAND-1L");
    EXPECT_EQ(TextAt(fragment, "TextFormat/Size"), "10.0000");
    EXPECT_EQ(TextAt(fragment, "Token/TextToken"), "A");

    struct Case {
        const char* text;
        Names tokens;  // per line: the text of its fragments
    };
    // An EOL always opens a new line: two in a row leave an empty line between the texts, and one
    // at the end leaves an empty last line. Strings side by side share a line. The last case shows
    // that free text breaks in the same way as a block.
    const Case cases[] = {
        {"BEG_TEXTCOMP \"A\" EOL \"B\" END_TEXTCOMP", {"A", "B"}},
        {"BEG_TEXTCOMP \"A\" EOL EOL \"B\" END_TEXTCOMP", {"A", "", "B"}},
        {"BEG_TEXTCOMP \"A\" EOL END_TEXTCOMP", {"A", ""}},
        {"BEG_TEXTCOMP \"A\" \"B\" END_TEXTCOMP", {"AB"}},
        {"\"A\" EOL \"B\"", {"A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Convert(c.text), -1) << output;
        auto lines = All(Objects(), "GraphObject/TextField/TextFieldText/TextLine");
        Names tokens;
        // The texts of a line are joined, so the result does not depend on how many fragments or
        // tokens the strings were split into. An empty line gives "".
        for (xmlNodePtr line : lines) {
            std::string joined;
            for (xmlNodePtr token : All(line, "TextFragment/Token/TextToken"))
                joined += Text(token);
            tokens.push_back(joined);
            EXPECT_EQ(TextAt(line, "Align"), "Left");
        }
        EXPECT_EQ(tokens, c.tokens);
    }
}

TEST_F(XmlReaderTest, FixedWidthRingAndFont)
{
    // FIELD and ALIGN are given before the block and take effect in it. With no HR or similar word
    // in BEG_TEXTCOMP the horizontal anchor is LEGACY, and the alignment is found in the line
    // instead.
    ASSERT_EQ(Convert("FIELD(30) ALIGN(RIGHT) BEG_TEXTCOMP FIXED_WIDTH \"AB\" END_TEXTCOMP"), -1) << output;
    xmlNodePtr field = One(Objects(), "GraphObject/TextField");
    EXPECT_EQ(TextAt(field, "FixedWidth"), "true");
    EXPECT_EQ(TextAt(field, "FieldWidth"), "30.0000");
    EXPECT_EQ(TextAt(field, "TextAnchorH"), "LEGACY");
    EXPECT_EQ(TextAt(field, "TextFieldText/TextLine/Align"), "Right");

    // RING turns the block into a Ring element in place of a TextField. The centre comes from MID
    // and the radius from RADIUS, both given before the block; the angles 10 and 80 come from RING
    // itself, and OUT is written as outside.
    ASSERT_EQ(Convert("MID(1,2) RADIUS(20) BEG_TEXTCOMP RING(OUT,10,80) \"ABC\" END_TEXTCOMP"), -1) << output;
    xmlNodePtr ring = One(Objects(), "GraphObject/Ring");
    EXPECT_EQ(ChildNames(ring),
              (Names{"RingX", "RingY", "Radius", "StartAngle", "EndAngle", "RingInscribtion", "RingText"}));
    EXPECT_EQ(TextAt(ring, "RingX"), "1.0000");
    EXPECT_EQ(TextAt(ring, "Radius"), "20.0000");
    EXPECT_EQ(TextAt(ring, "EndAngle"), "80.0000");
    EXPECT_EQ(TextAt(ring, "RingInscribtion"), "outside");
    EXPECT_EQ(TextAt(ring, "RingText/TextLine/TextFragment/Token/TextToken"), "ABC");

    // The font is put into the database before the text names it, and release() hands it over.
    ASSERT_TRUE(db.InsertEntry(qx::test::XmlTestFont(&db).release(), "Font", "Other"));
    ASSERT_EQ(Convert("FONT(\"Other\") HEIGHT(3) ABS(4,5) BEG_TEXTCOMP \"A\" END_TEXTCOMP"), -1) << output;
    xmlNodePtr block = One(Objects(), "GraphObject/TextField/TextFieldText");
    EXPECT_EQ(TextAt(block, "TextX"), "4.0000");
    EXPECT_EQ(TextAt(block, "TextY"), "5.0000");
    EXPECT_EQ(TextAt(block, "TextLine/TextFragment/TextFormat/TextFont"), "Other");
    EXPECT_EQ(TextAt(block, "TextLine/TextFragment/TextFormat/Size"), "3.0000");
}

TEST_F(XmlReaderTest, FreeTextAfterALineHasAnObjectOfItsOwn)
{
    for (const char* text : {"LINE(uid=\"l\",0,0:1,1) \"AB\"", "POLYGON(uid=\"l\",0,0:1,0:1,1) \"AB\""}) {
        SCOPED_TRACE(text);
        ASSERT_EQ(Convert(text), -1) << output;
        auto objects = All(Objects(), "GraphObject");
        ASSERT_EQ(objects.size(), 2u);
        EXPECT_EQ(Attr(objects[0], "ID"), "l");
        // Still four children: the free text has added nothing to the shape before it.
        EXPECT_EQ(ChildNames(objects[0]).size(), 4u);
        EXPECT_EQ(TextAt(objects[1], "TextField/TextFieldText/TextLine/TextFragment/Token/TextToken"), "AB");
    }
}

// Outside a block each free text is an object of its own for the plain reader:
// ABS and a bare code closer end the open one, the next starts at the pen.
TEST_F(XmlReaderTest, AbsAndABareCodeCloserEndTheOpenFreeText)
{
    struct Case {
        const char* text;
        std::vector<std::vector<std::string>> fields;  // per free-text object: x, y, its texts
    };
    // "B" and "C" follow each other without ABS and so share one object with two tokens. In the
    // code cases the data of the code must not appear as free text, and "AFTER" must start at its
    // own ABS position.
    const Case cases[] = {
        {"ABS(1,20) \"A\" ABS(1,14) \"B\" \"C\"", {{"1.0000", "20.0000", "A"}, {"1.0000", "14.0000", "B", "C"}}},
        {"ABS(0,20) BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5) \"400638133393\" BC ABS(30,0) \"AFTER\"",
         {{"30.0000", "0.0000", "AFTER"}}},
        {"ABS(0,20) IDMATRIX(ECC200) \"X\" IDMATRIX ABS(30,0) \"AFTER\"", {{"30.0000", "0.0000", "AFTER"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Convert(c.text), -1) << output;
        std::vector<std::vector<std::string>> fields;
        // Only text fields are gathered here. Bar codes and matrix codes have other elements, so
        // their data cannot get into the result by way of this path.
        for (xmlNodePtr block : All(Objects(), "GraphObject/TextField/TextFieldText")) {
            std::vector<std::string> field{TextAt(block, "TextX"), TextAt(block, "TextY")};
            for (xmlNodePtr token : All(block, "TextLine/TextFragment/Token/TextToken"))
                field.push_back(Text(token));
            fields.push_back(field);
        }
        EXPECT_EQ(fields, c.fields);
    }
}

// EOL without any text moves the pen only, and the next text starts there.
TEST_F(XmlReaderTest, EolWithoutAnyTextMovesThePen)
{
    // The height 2 times the feed 1.5 is a step of 3, so the pen goes from 10 down to 7. Its x
    // stays at 1.
    ASSERT_EQ(Convert("HEIGHT(2) FEED(1.5) ABS(1,10) EOL \"A\""), -1) << output;
    EXPECT_EQ(TextAt(Objects(), "GraphObject/TextField/TextFieldText/TextX"), "1.0000");
    EXPECT_EQ(TextAt(Objects(), "GraphObject/TextField/TextFieldText/TextY"), "7.0000");
}

TEST_F(XmlReaderTest, MatrixWithCell)
{
    // The first four numbers are columns, rows, cell width and cell height. The line stands in the
    // pool like any other object, and the cell refers to it by its uid.
    ASSERT_EQ(Convert("MATRIX(uid=\"m1\",3,4,10,5,1,1,2,2,0,0,100,100,1,0,0,2,2,1,1)\n"
                      "MATRIXCELL LINE(uid=\"l1\",0,0:1,1) ENDMATRIXCELL\n"
                      "MATRIX()"),
              -1)
        << output;
    xmlNodePtr matrix = One(templateNode, "Matrices/Matrix");
    EXPECT_EQ(Attr(matrix, "ID"), "m1");
    const Names names = ChildNames(matrix);
    // The ASSERT protects the fixed positions 17 and 18 used below.
    ASSERT_EQ(names.size(), 19u);
    EXPECT_EQ(Names(names.begin(), names.begin() + 4), (Names{"MatrixX", "MatrixY", "Cols", "Rows"}));
    EXPECT_EQ(names[17], "MatrixTransMatrix");
    EXPECT_EQ(names[18], "MatrixCells");
    EXPECT_EQ(TextAt(matrix, "Cols"), "3");
    EXPECT_EQ(TextAt(matrix, "Rows"), "4");
    EXPECT_EQ(TextAt(matrix, "CellWidth"), "10.0000");
    EXPECT_EQ(TextAt(matrix, "MatrixCells/MatrixCell/GraphObjectID"), "l1");

    // The plain reader does nothing at ENDMATRIXCELL, nor does the element
    // reader; objects after it stay in the cell their records are marked in.
    EXPECT_EQ(Convert("ENDMATRIXCELL"), -1);
    // l2 stands after ENDMATRIXCELL and still joins l1 in the first cell. What begins another cell
    // is the next MATRIXCELL, which takes l3.
    ASSERT_EQ(Convert("MATRIX(uid=\"m1\",3,4,10,5,1,1,2,2,0,0,100,100,1,0,0,2,2,1,1)\n"
                      "MATRIXCELL LINE(uid=\"l1\",0,0:1,1) ENDMATRIXCELL LINE(uid=\"l2\",0,0:2,2)\n"
                      "MATRIXCELL LINE(uid=\"l3\",0,0:1,1)\n"
                      "MATRIX()"),
              -1)
        << output;
    const auto cells = All(templateNode, "Matrices/Matrix/MatrixCells/MatrixCell");
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(ChildTexts(cells[0]), (Names{"l1", "l2"}));
    EXPECT_EQ(ChildTexts(cells[1]), (Names{"l3"}));
}

TEST_F(XmlReaderTest, LogoObjects)
{
    // The logo is twice as wide as it is high, 2000 by 1000; the sizes expected below depend on
    // this ratio.
    qx::test::AddVectorLogo(db, "lg", 2000, 1000);
    struct Case {
        const char* text;
        std::vector<std::pair<const char*, const char*>> children;
    };
    // With the single size 5 at the pen 1,2 the width is 5 and the height 5 times 1000 / 2000 =
    // 2.5, which puts the far corner at 6,4.5. Two sizes are taken as they are, 5 by 5, even
    // though this changes the ratio. The last case shows that a FILLPARAM in force also changes
    // how the pixels are shown.
    const Case cases[] = {
        {"LOGO(uid=\"g1\",\"lg\",1,2,11,7)",
         {{"LogoIDREF", "a0123abcd-0000-4000-8000-00000000beef"}, {"LogoXMin", "1.0000"}, {"LogoYMin", "2.0000"},
          {"LogoXMax", "11.0000"}, {"LogoYMax", "7.0000"}, {"LogoName", "lg"}, {"PixelRepresentation", "Dot"},
          {"DisplayInverted", "0"}}},
        // A size: the logo stands at the pen; the element holds its corners.
        {"ABS(1,2) LOGO(\"lg\",5)",
         {{"LogoXMin", "1.0000"}, {"LogoYMin", "2.0000"}, {"LogoXMax", "6.0000"}, {"LogoYMax", "4.5000"}}},
        {"LOGO(\"lg\",\"dyn\",5,5)",
         {{"LogoXMin", "0.0000"}, {"LogoYMin", "0.0000"}, {"LogoXMax", "5.0000"}, {"LogoYMax", "5.0000"}}},
        {"FILLPARAM(SQUARE,NORMAL,YES,YES,100,1000,500,0,1,45,YES,YES,NO) LOGO(\"lg\",1,1)",
         {{"PixelRepresentation", "Grid"}, {"DisplayInverted", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Convert(c.text), -1) << output;
        xmlNodePtr logo = One(Objects(), "GraphObject/LogoObject");
        // All cases give the same nine children, whichever form of the statement was used.
        EXPECT_EQ(ChildNames(logo), (Names{"LogoIDREF", "LogoXMin", "LogoYMin", "LogoXMax", "LogoYMax", "LogoName",
                                           "PixelRepresentation", "DisplayInverted", "LogoFill"}));
        for (const auto& [name, value] : c.children)
            EXPECT_EQ(TextAt(logo, name), value) << name;
    }
    // Without a size a logo is a character of the text line: no element is that.
    EXPECT_EQ(Convert("ABS(1,2) LOGO(\"lg\")"), 0);
    EXPECT_NE(output.find("a logo without size"), std::string::npos) << output;
}

TEST_F(XmlReaderTest, FillParameterGivenAsAnObjectFails)
{
    // The caller's context hands a parameter object as the fill's parameter.
    xmlNodePtr target = NewTemplate();
    const std::string text = "FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO) LINE(0,0:1,1) "
                             "POLYGON(0,0:1,0:1,1)";
    // The context refers to this object by its address. It is declared before the context and the
    // reader, so it is destroyed after both.
    CNdYAGParameter parameter(&db);
    CParseContext context(&db);
    context.SetSecondParameter(ParamRef::Object(&parameter));
    CXmlTemplateTextParser reader(&db, text.c_str(), static_cast<int>(text.size()));
    reader.LoadContext(context);
    reader.SetTarget(target, "T");
    EXPECT_EQ(RunReader(reader), 0);
    // The line has no fill node to keep a second parameter in: refused with its reason
    // (it used to go in without it).
    EXPECT_STREQ(reader.GetRefusal().c_str(), CXmlTemplateTextParser::kRefuseSecondParameter);
    // The reader stops at the refused LINE, so the POLYGON, which does have a fill node, is not in
    // the pool either.
    EXPECT_TRUE(All(One(target, "GraphObjectPool"), "GraphObject").empty());
}

// PARAMETER's second index: in an object's fill node (with a fill statement in force or
// without), written back in its Parameter line; a line or a 2-D code has no fill node and is
// refused with it.
TEST_F(XmlReaderTest, SecondParameterGoesIntoTheFillNode)
{
    // The 4 of PARAMETER(3,4) goes into the fill node of the rectangle. PARAMETER(2) has no second
    // index and resets it, so the arc after it gets 0 and not the earlier 4.
    ASSERT_EQ(Convert("PARAMETER(3,4) RECT(0,0:5:5) PARAMETER(2) ARC(1,1,0,90,ARC_OPEN)"), -1) << output;
    const std::vector<xmlNodePtr> objects = All(Objects(), "GraphObject");
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(TextAt(objects[0], "Rect/RectFill/FillParameterIndex"), "4");
    EXPECT_EQ(TextAt(objects[1], "Arc/ArcFill/FillParameterIndex"), "0");
    for (const char* text : {"PARAMETER(3,4) LINE(0,0:1,1)", "PARAMETER(3,4) RLINE(1,1)",
                             "PARAMETER(3,4) IDMATRIX(ECC200) \"A\""}) {
        SCOPED_TRACE(text);
        CXmlTemplateTextParser reader(&db, text, static_cast<int>(std::strlen(text)));
        reader.SetTarget(NewTemplate(), "T");
        EXPECT_EQ(RunReader(reader, &output), 0) << output;
        // The reason is compared as well, because 0 alone would not tell this refusal from that of
        // a statement without an element.
        EXPECT_STREQ(reader.GetRefusal().c_str(), CXmlTemplateTextParser::kRefuseSecondParameter);
    }
}

TEST_F(XmlReaderTest, ParseErrorKeepsElementsMadeBefore)
{
    // Elements are made while the text is read and are not taken back on an error. The first line
    // is complete and stays; the second lacks its closing parenthesis and leaves nothing.
    EXPECT_EQ(Convert("LINE(uid=\"a\",0,0:1,1) LINE(0,0"), CParser::kErrParenthesis);
    EXPECT_EQ(All(Objects(), "GraphObject").size(), 1u);
}

}  // namespace
