/*
 * Parses template text with CGraphComponentParser and checks the editor components it yields, then
 * checks that what those components write parses back to the same text. The fixture registers a
 * fake editor session and the component reader. Parse keeps a text and its parser until the test
 * ends, Only picks out the single component of a text, and ParseErrorOf runs a short-lived parser
 * for its error code. Later tests also send components through a binary archive and compare
 * copies. Lengths in the text are millimetres while component points count 10000 to the
 * millimetre, so 10 in a statement is 100000 in a point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/components/CGraphBBSplineComponent.h"
#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/components/CGraphEllipseComponent.h"
#include "app/components/CGraphLogoComponent.h"
#include "app/editor/CGraphComponentParser.h"
#include "app/editor/CGraphComponentTextReader.h"
#include "app/editor/ComponentKinds.h"
#include "app/editorbase/CGraphComponentProperties.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CGraphTemplateTextGenerator.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/CLayer.h"
#include "app/editorbase/CLayerList.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/templatetext/CTemplate.h"
#include "platform/sys/BinArchive.h"
#include "tests/app/editorbase/EditorBaseFixtures.h"
#include "tests/core/templatetext/TestLogo.h"
#include "tests/support/TestFonts.h"

namespace {

using qx::diagram::IntPoint;
using qx::diagram::Node;
using Points = std::vector<IntPoint>;

// A database with the stroke font "STAND-1L" selected in the client, the editor's
// session registered and the reader registered for loading components.
class ComponentParser : public qx::test::EditorDatabase {
protected:
    // The base database must exist before a font is added to it. The session gets its services
    // before it is registered, so whoever asks for the session finds it complete.
    void SetUp() override
    {
        EditorDatabase::SetUp();
        // On failure this returns from SetUp and GoogleTest skips the test body, yet still runs
        // TearDown. TearDown therefore has to cope with a session and reader that were not
        // registered and with no parsers.
        ASSERT_NE(qx::test::AddTickFont(db), nullptr);
        session.services = &services;
        qx::editor::SetEditorSession(&session);
        qx::editor::RegisterComponentTextReader();
    }
    // Undoes SetUp in reverse order: the parsers go first, then the reader, then the session, and
    // the base fixture last. The session is a member of this object, so its registered pointer
    // must be cleared before the fixture is destroyed.
    void TearDown() override
    {
        // ReleaseLists comes before DeleteComponents, the same pair in the same order as in
        // ParseErrorOf. This also covers a parser whose Parse threw, because Parse stores the
        // parser before running it.
        for (auto& parser : parsers) {
            parser->ReleaseLists();
            parser->DeleteComponents();
        }
        parsers.clear();
        qx::editor::SetComponentTextReader(nullptr);
        qx::editor::SetEditorSession(nullptr);
        EditorDatabase::TearDown();
    }

    // Parses the text (kept alive with its parser until the test ends).
    CGraphComponentParser& Parse(const std::string& text)
    {
        // The parser gets a bare pointer and a length, so the characters must not move. Holding
        // the string through a unique_ptr keeps it in place when the vector grows; a short string
        // stored directly in the vector could keep its characters inside the object and move with
        // it.
        texts.push_back(std::make_unique<std::string>(text));
        // Parsers sit on the heap for the same reason: tests hold references to the component
        // lists of several parses at once, and a later Parse may reallocate this vector.
        parsers.push_back(std::make_unique<CGraphComponentParser>(texts.back()->c_str(),
                                                                  static_cast<int>(texts.back()->size())));
        CGraphComponentParser& parser = *parsers.back();
        parser.Parse();
        return parser;
    }
    // The only component of the text, of the type asked.
    template <class T>
    T& Only(const std::string& text)
    {
        // The reference points into a parser the fixture keeps, so the returned component can be
        // used until the test ends, also after further calls of Parse or Only.
        auto& list = Parse(text).GetComponents();
        // This has to be EXPECT, as the ASSERT macros return without a value and do not compile in
        // a function that returns a reference. A wrong count is recorded and the first component
        // is still examined.
        EXPECT_EQ(list.size(), 1u) << text;
        T* component = list.empty() ? nullptr : dynamic_cast<T*>(list.front().get());
        // Covers both an empty list and a first component of another type. There is no reference
        // to return then, so the exception ends the test, and GoogleTest reports it as a failure
        // with the text in the message.
        if (component == nullptr)
            throw std::runtime_error("no component of the type asked in: " + text);
        return *component;
    }
    // Returns the parser's error code, or -1 when the text parses. It keeps nothing in the
    // fixture: the parser is local and cleaned up on both paths before it goes out of scope.
    // Exceptions of other types pass through to the test.
    static int ParseErrorOf(const std::string& text)
    {
        CGraphComponentParser parser(text.c_str(), static_cast<int>(text.size()));
        try {
            parser.Parse();
        } catch (const CParser::Exception& e) {
            // A parse that stops halfway may have built some components already, so the clean-up
            // here is the same as after a complete parse.
            parser.ReleaseLists();
            parser.DeleteComponents();
            return e.code;
        }
        parser.ReleaseLists();
        parser.DeleteComponents();
        return -1;
    }

    // Registered by address in SetUp, which is why it has to outlive the registration that
    // TearDown ends.
    qx::test::FakeEditorSession session;
    // Declared before the parsers that point into these strings. Members are destroyed in reverse
    // order, so even without TearDown the parsers would go before their texts.
    std::vector<std::unique_ptr<std::string>> texts;
    std::vector<std::unique_ptr<CGraphComponentParser>> parsers;
};

// Gives the current value of a run's field as a string. A run without a field and a field whose
// value is null both give an empty string; the null check matters because assigning a null pointer
// to a std::string is undefined.
std::string TextOf(const CDynamicFieldRef& item)
{
    std::string value;
    if (PDynamic* field = item.GetField()) {
        if (const char* text = field->GetValue())
            value = text;
    }
    return value;
}

// ------------------------------------------------------------------ placement

TEST_F(ComponentParser, PlacementStatementsGiveTheComponentsTransform)
{
    // For each text, the expected local transform of its rectangle. The flag transformed says
    // whether the component stores a transform at all, which differs from storing one that happens
    // to change nothing.
    struct Row {
        const char* text;
        double angle;
        double scale;
        float dx, dy;
        bool transformed;
    };
    // Rotate(90) twice must give 90 degrees and not 180. A bare Scale after Scale(2,2) returns to
    // factor 1, and the component then holds no transform. TransMatrix takes its shift in point
    // units: 15000 arrives as 15000, which is 1.5 mm, and is not multiplied by 10000 as a
    // rectangle's corner is.
    const Row rows[] = {
        {"Rotate(90)\nRotate(90)\nRect(0,0:1:1,0)", 90.0, 1.0, 0.0f, 0.0f, true},
        // SCALE and ROTATE set the factor and the angle; they do not add to those before.
        {"Scale(2,2)\nScale(2,2)\nRect(0,0:1:1,0)", 0.0, 2.0, 0.0f, 0.0f, true},
        {"Scale(2,2)\nScale\nRect(0,0:1:1,0)", 0.0, 1.0, 0.0f, 0.0f, false},
        // The reader maps a rectangle's corner as given: the position does not move it.
        {"Rotate(30)\nAbs(5,5)\nRect(0,0:1:1,0)", 30.0, 1.0, 0.0f, 0.0f, true},
        {"TransMatrix(1,0,0,1,15000,0)\nRect(0,0:1:1,0)", 0.0, 1.0, 15000.0f, 0.0f, true},
        {"TransMatrix()\nRect(0,0:1:1,0)", 0.0, 1.0, 0.0f, 0.0f, false},
    };
    for (const Row& row : rows) {
        auto& rect = Only<CGraphRectComponent>(row.text);
        EXPECT_EQ(rect.GetTransform().has_value(), row.transformed) << row.text;
        const qx::diagram::Xform x = rect.GetLocalXform();
        // Angle and scale are computed back from the matrix, so they are compared with a
        // tolerance. The shifts below are compared exactly.
        EXPECT_NEAR(x.GetAngle(), row.angle, 1e-3) << row.text;
        EXPECT_NEAR(x.GetScaleX(), row.scale, 1e-5) << row.text;
        EXPECT_NEAR(x.GetScaleY(), row.scale, 1e-5) << row.text;
        EXPECT_EQ(x.dx, row.dx) << row.text;
        EXPECT_EQ(x.dy, row.dy) << row.text;
    }
}

// A TransMatrix reaches every component after it, as the reader maps them all by it, up to
// TransMatrix() or a statement that makes the reader's transform again (ROTATE); the
// position moves no rectangle. The editor writes TransMatrix() after each component.
TEST_F(ComponentParser, TransMatrixReachesUpToItsEndAndThePlacementStays)
{
    // Four rectangles in a row: two under the matrix, one after the empty TransMatrix() that ends
    // it, and one after a second matrix that Rotate(0) replaces. Rotate(0) turns nothing, but it
    // rebuilds the transform and so drops the shift of 15000.
    auto& list = Parse("Abs(1,2)\nTransMatrix(1,0,0,1,15000,0)\nRect(0,0:1:1,0)\nRect(0,0:1:1,0)\nTransMatrix()\n"
                       "Rect(0,0:1:1,0)\nTransMatrix(1,0,0,1,15000,0)\nRotate(0)\nRect(0,0:1:1,0)")
                     .GetComponents();
    ASSERT_EQ(list.size(), 4u);
    for (std::size_t i : {0u, 1u}) {
        EXPECT_EQ(list[i]->GetLocalXform().dx, 15000.0f) << i;
        EXPECT_EQ(list[i]->GetLocalXform().dy, 0.0f) << i;
    }
    // No stored transform is expected here, which is stricter than a stored one with zero shift.
    // The last rectangle must come out the same although a TransMatrix precedes its Rotate(0).
    EXPECT_FALSE(list[2]->GetTransform().has_value());
    EXPECT_FALSE(list[3]->GetTransform().has_value());
}

// ------------------------------------------------------------------ shapes

TEST_F(ComponentParser, ShapeStatementsGiveTheirComponents)
{
    // One statement, the type name of the component it must give, and that component's points in
    // units of 10000 to the millimetre.
    struct Row {
        const char* text;
        const char* typeName;
        Points points;
    };
    // RECT(1,2:3:4) is a corner, a width and a height: x runs from 1 to 1+3=4 and y from 2 to
    // 2+4=6. The arc with radii 5 and 3 about the centre (2,1) spans x from -3 to 7 and y from -2
    // to 4; without a centre it lies about the origin. The splines keep 4 of 6 points and 7 of 8,
    // in both cases one more than a multiple of three.
    const Row rows[] = {
        {"LINE(uid=\"a\",0,0:10,0:10,5,1)", "PolygonComponent", {{0, 0}, {100000, 0}, {100000, 50000}}},
        {"POLYGON(uid=\"a\",0,0:10,0:10,5,1)", "PolygonComponent", {{0, 0}, {100000, 0}, {100000, 50000}}},
        {"RECT(1,2:3:4,1)", "RectComponent", {{10000, 20000}, {10000, 60000}, {40000, 60000}, {40000, 20000}}},
        {"ARC(5,3,0,360,ARC_CLOSE,2,1,1)", "EllipseComponent",
         {{-30000, -20000}, {-30000, 40000}, {70000, 40000}, {70000, -20000}}},
        {"ARC(5,3,0,360,ARC_CLOSE)", "EllipseComponent",
         {{-50000, -30000}, {-50000, 30000}, {50000, 30000}, {50000, -30000}}},
        {"ELLIPSE(5,3,2,1,1)", "EllipseComponent",
         {{-30000, -20000}, {-30000, 40000}, {70000, 40000}, {70000, -20000}}},
        {"BBSPLINE(0,0:1,0:2,0:3,0:4,0:5,0,1)", "BBSplineComponent",
         {{0, 0}, {10000, 0}, {20000, 0}, {30000, 0}}},
        {"BBSPLINE(C:0,0:1,0:2,0:3,0:4,0:5,0:6,0:7,0,1)", "BBSplineComponent",
         {{0, 0}, {10000, 0}, {20000, 0}, {30000, 0}, {40000, 0}, {50000, 0}, {60000, 0}}},
    };
    for (const Row& row : rows) {
        // The layer statement in front declares number 3 and puts it in force. The component must
        // end up on layer 3 although most of the statements close with the number 1, for which no
        // layer is declared.
        auto& list = Parse(std::string("Layer(\"L\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,3,\"u\")\n") + row.text)
                         .GetComponents();
        ASSERT_EQ(list.size(), 1u) << row.text;
        auto* component = dynamic_cast<CGraphTemplateComponent*>(list.front().get());
        ASSERT_NE(component, nullptr) << row.text;
        EXPECT_EQ(component->GetName(), row.typeName) << row.text;
        // The order of the points counts as well as their values. For boxes it starts at the low
        // corner and goes up the y axis first, so points 0 and 2 are opposite corners.
        EXPECT_EQ(component->GetPoints(), row.points) << row.text;
        EXPECT_EQ(component->GetLayerId(), 3) << row.text;
    }
}

// Every component the reader makes is of a kind with a row in the kind table, and every
// row is made by the statements it names: a kind the reader learns without a row, or a
// row the reader cannot reach, fails here.
TEST_F(ComponentParser, EveryComponentTheReaderMakesHasItsKindsRow)
{
    using qx::editor::ComponentKindId;
    // LOGO("L") below refers to a stored logo, so one of that name has to be in the database
    // before the text is parsed.
    qx::test::AddVectorLogo(db, "L", 100, 100);
    // The statement keyword is kept apart from the full text because it is also looked up in the
    // statements string of the kind's row.
    struct Row {
        const char* statement;
        std::string text;
        ComponentKindId kind;
    };
    // A kind added to the table needs a row here as well, or the loop at the end of the test
    // reports it as not reached. Several statements may share one kind, as LINE, RLINE and POLYGON
    // do.
    const Row rows[] = {
        {"BEG_TEXTCOMP", "BEG_TEXTCOMP(uid=\"t\",HL,VB,-1) \"A\" END_TEXTCOMP", ComponentKindId::Text},
        {"plain text", "\"A\"", ComponentKindId::Text},
        {"LINE", "LINE(0,0:10,0,1)", ComponentKindId::Polyline},
        {"RLINE", "RLINE(2,0,1)", ComponentKindId::Polyline},
        {"POLYGON", "POLYGON(0,0:10,0:10,5,1)", ComponentKindId::Polyline},
        {"RECT", "RECT(1,2:3:4,1)", ComponentKindId::Rectangle},
        {"ARC", "ARC(5,3,0,360,ARC_CLOSE)", ComponentKindId::Ellipse},
        {"ELLIPSE", "ELLIPSE(5,3)", ComponentKindId::Ellipse},
        {"BBSPLINE", "BBSPLINE(0,0:1,0:2,0:3,0:4,0:5,0,1)", ComponentKindId::Spline},
        {"BC", "BC(BC39,0.5,10,10,off,NONE,on,2,2,1,L0)\"ABC\"", ComponentKindId::Barcode},
        {"IDMATRIX", "IDMATRIX(ECC200) \"A\"", ComponentKindId::IdMatrix},
        {"LOGO", "LOGO(\"L\")", ComponentKindId::Logo},
        {"MATRIX",
         "Matrix(uid=\"M1\",2,2,1,1,0,0,0,0,0,0,10,10,1,0,0,0,0,0,0)\nMatrixCell(0,1)\nRect(0,0:2:2,0)\nEndMatrixCell\nMatrix()\n",
         ComponentKindId::Matrix},
    };
    // Collects the kinds that were actually produced, so that the table can be checked in the
    // other direction after the rows are done.
    std::set<ComponentKindId> reached;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        auto& list = Parse(row.text).GetComponents();
        ASSERT_EQ(list.size(), 1u);
        // KindOf works from the finished component, not from the statement. A null result means
        // the reader made something the table has no row for.
        const qx::editor::ComponentKind* kind = qx::editor::KindOf(*list.front());
        ASSERT_NE(kind, nullptr) << "no row for the type name " << list.front()->GetName();
        EXPECT_EQ(kind->id, row.kind);
        // The archive class name in the table must match what the component reports about itself,
        // as the two are kept in separate places.
        EXPECT_EQ(list.front()->GetArchiveClassName(), kind->archiveClass);
        // A bare quoted text has no keyword to look for; the label in its row is there for the
        // reader of the table.
        if (std::string_view(row.statement) != "plain text") {
            EXPECT_NE(kind->statements.find(row.statement), std::string_view::npos) << "the row names its statement";
        }
        reached.insert(kind->id);
    }
    for (const qx::editor::ComponentKind& kind : qx::editor::ComponentKinds())
        EXPECT_TRUE(reached.count(kind.id)) << kind.typeName << ": a row no statement reaches";
}

// DOT has no component kind: it is kept as it came, with its parameter lines, on the layer
// it is marked on (the one in force before it; its layer number is for what follows), and
// a copy keeps it too.
TEST_F(ComponentParser, ADotIsKeptAsItCameOnTheLayerItIsMarkedOn)
{
    // Two layers, 3 and 4, so that the layer a dot is marked on can be told from the one its own
    // number selects.
    const std::string layers = "Layer(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,3,\"u\")\n"
                               "Layer(\"B\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,4,\"v\")\n";
    // The first rectangle puts layer 3 in force. DOT(0.25,4) is still marked on 3 and then
    // switches to 4, which is where the second rectangle lands without giving a number of its own.
    auto& list = Parse(layers + "RECT(0,0:1:1,3) PARAMETER(2) DOT(0.25,4) RECT(1,2:3:4) DOT()").GetComponents();
    ASSERT_EQ(list.size(), 4u);
    auto* dot = dynamic_cast<CGraphStatementComponent*>(list[1].get());
    ASSERT_NE(dot, nullptr);
    // The layer number 4 is not part of the kept statement. The parameter index is set in front of
    // the dot and put back to 1 after it, so the text can stand among others without changing what
    // follows.
    EXPECT_EQ(dot->GetTemplateText(), "Parameter(2)\nDot(0.25)\nParameter(1)");
    EXPECT_EQ(dot->GetLayerId(), 3);
    EXPECT_FALSE(dot->m_strUid.empty());
    EXPECT_EQ(dynamic_cast<CGraphTemplateComponent&>(*list[2]).GetLayerId(), 4);
    // PARAMETER stays in force: the rectangle and the last dot are marked with index 2 too.
    EXPECT_EQ(dynamic_cast<CGraphTemplateComponent&>(*list[2]).GetParameterIndex(), 2);
    auto* bare = dynamic_cast<CGraphStatementComponent*>(list[3].get());
    ASSERT_NE(bare, nullptr);
    // A dot without arguments keeps its empty parentheses and is wrapped in parameter lines in the
    // same way.
    EXPECT_EQ(bare->GetTemplateText(), "Parameter(2)\nDot()\nParameter(1)");
    // The copy has the same text but must get a uid of its own, since two components would
    // otherwise share one identity.
    const auto copy = dot->Duplicate(true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTemplateText(), dot->GetTemplateText());
    EXPECT_NE(copy->m_strUid, dot->m_strUid);
}

TEST_F(ComponentParser, ShapeDetails)
{
    // LINE and POLYGON give the same component type and the same points; the closed flag is what
    // tells them apart.
    auto& line = Only<CGraphPolygonComponent>("LINE(uid=\"a\",0,0:10,0:10,5,1)");
    EXPECT_FALSE(line.IsClosed());
    EXPECT_EQ(line.m_strUid, "a");
    EXPECT_TRUE(Only<CGraphPolygonComponent>("POLYGON(uid=\"a\",0,0:10,0:10,5,1)").IsClosed());

    EXPECT_EQ(Only<CGraphRectComponent>("RECT(1,2:3:4,1)").GetRadius(), 0);
    // The optional fifth number of RECT is the corner radius. It is held as a whole number with
    // the fraction cut off, so 2.7 becomes 2 and not 3.
    EXPECT_EQ(Only<CGraphRectComponent>("RECT(1,2:3:4:2.7,1)").GetRadius(), 2);

    auto& arc = Only<CGraphEllipseComponent>("ARC(5,3,0,360,ARC_CLOSE,2,1,1)");
    // The arc kind depends on the angles as well as on the keyword. ARC_CLOSE from 0 to 360 gives
    // 3, ARC_OPEN gives 1, ARC_CLOSE over part of the turn gives the chord kind, and ELLIPSE gives
    // 0.
    EXPECT_EQ(arc.GetArcKind(), 3);
    EXPECT_EQ(arc.GetStartAngle(), 0);
    EXPECT_EQ(arc.GetEndAngle(), 360);
    EXPECT_EQ(Only<CGraphEllipseComponent>("ARC(5,3,10,200,ARC_OPEN)").GetArcKind(), 1);
    // A chord keeps its angles; ELLIPSE is a whole ellipse.
    auto& chord = Only<CGraphEllipseComponent>("ARC(5,3,30,150,ARC_CLOSE)");
    EXPECT_EQ(chord.GetArcKind(), CGraphEllipseComponent::kChordKind);
    EXPECT_NE(chord.GetTemplateText().find("30.000,150.000,ARC_CLOSE"), std::string::npos) << chord.GetTemplateText();
    auto& ellipse = Only<CGraphEllipseComponent>("ELLIPSE(5,3,2,1)");
    EXPECT_EQ(ellipse.GetArcKind(), 0);
    EXPECT_NE(ellipse.GetTemplateText().find("Arc(uid="), std::string::npos) << "an ellipse gets a uid";
    // An ELLIPSE is written back as an Arc over the full 0 to 360 degrees, with radii 5 and 3 and
    // the centre 2,1. The statement it came from does not reappear in the text.
    EXPECT_NE(ellipse.GetTemplateText().find("5.000,3.000,0.000,360.000,ARC_CLOSE,2.000,1.000,"), std::string::npos)
        << ellipse.GetTemplateText();

    EXPECT_TRUE(Only<CGraphBBSplineComponent>("BBSPLINE(C:0,0:1,0:2,0:3,0,1)").IsClosed());
    // The prefix that closes a spline is case-sensitive: a lower-case c: is accepted, but the
    // curve stays open.
    EXPECT_FALSE(Only<CGraphBBSplineComponent>("BBSPLINE(c:0,0:1,0:2,0:3,0,1)").IsClosed());
    EXPECT_FALSE(Only<CGraphBBSplineComponent>("BBSPLINE(0,0:1,0:2,0:3,0,1)").IsClosed());
}

TEST_F(ComponentParser, RelativeLineStartsAtThePenAndIsScaledOnce)
{
    auto& line = Only<CGraphPolygonComponent>("Abs(1,1)\nRLINE(2,0:0,3,1)");
    // Each pair is an offset from the point before it. The pen stands at (1,1), the offset (2,0)
    // leads to (3,1) and the offset (0,3) to (3,4), times 10000. The pen position itself becomes
    // the first point, so two offsets give three points.
    EXPECT_EQ(line.GetPoints(), (Points{{10000, 10000}, {30000, 10000}, {30000, 40000}}));
    EXPECT_FALSE(line.IsClosed());
    // No uid in the text: the component gets one, as its written statement would read back.
    EXPECT_FALSE(line.m_strUid.empty());
    // After a TRANSMATRIX the reader's matrix holds the factor 10000 as well: the
    // points are still in units, not scaled a second time.
    auto& moved = Only<CGraphPolygonComponent>("TransMatrix(1,0,0,1,0,0)\nRLINE(2,0,1)");
    // Scaling twice would give 200000000 here instead of 20000. Without an ABS statement the pen
    // starts at the origin.
    EXPECT_EQ(moved.GetPoints(), (Points{{0, 0}, {20000, 0}}));
}

// ------------------------------------------------------------------ codes and logos

TEST_F(ComponentParser, BarcodeStatementsFillTheSymbology)
{
    struct Row {
        const char* text;
        int code;
        int textPosition;
    };
    // The words for the printed text map to numbers: NONE is 0, UP is 1 and DOWN is 2. The
    // symbology word selects the code type, for example BC39 gives 2 and EAN13 gives 6.
    const Row rows[] = {
        {"BC(BC39,0.5,10,10,off,NONE,on,2,2,1,L0)\"ABC\"", 2, 0},
        {"BC(BC39,0.5,10,10,off,UP,on,2,2,1,L0)\"ABC\"", 2, 1},
        {"BC(EAN13,0.5,10,10,off,DOWN,on,2,L0)\"590123412345\"", 6, 2},
        {"BC(PZN,0.5,10,10,off,DOWN,off,2,2,1,L0)\"123456\"", 19, 2},
    };
    for (const Row& row : rows) {
        auto& code = Only<CGraphBarcodeComponent>(row.text);
        // The lines that follow dereference the symbology, so a missing one has to stop the test
        // here.
        ASSERT_NE(code.GetSymbology(), nullptr);
        EXPECT_EQ(code.GetSymbology()->GetCodeType(), row.code) << row.text;
        EXPECT_EQ(code.GetSymbology()->GetTextPosition(), row.textPosition) << row.text;
        EXPECT_EQ(code.GetSymbology()->GetModuleWidth(), 0.5f) << row.text;
        EXPECT_EQ(code.GetName(), "BarcodeComponent");
        EXPECT_EQ(code.GetPoints().size(), 4u);
        // The quoted text after the statement must have been attached to the code as its content.
        ASSERT_FALSE(code.GetDynamicElements().empty()) << row.text;
    }
}

TEST_F(ComponentParser, BarcodeValuesFollowTheWritersOrder)
{
    // The arguments are taken by position and the same words recur, so neighbouring switches are
    // set differently: off then on for inversion and frame, on then off for the top-and-bottom
    // switch and the frame's own line width. Two of them read in exchanged order would show.
    auto& scc = Only<CGraphBarcodeComponent>("BC(SCC14,0.5,10,10,off,on,DOWN,on,2,on,off,0.3,L0)\"1234567890123\"");
    const CGraphBarcodeProperties& s = *scc.GetSymbology();
    EXPECT_EQ(s.GetCodeType(), 10);
    EXPECT_EQ(s.GetFrame(), 1);
    EXPECT_EQ(s.GetModuleGapRatio(), 2.0f);
    EXPECT_EQ(s.GetFrameTopBottomOnly(), 1);
    EXPECT_EQ(s.GetFrameOwnLineWidth(), 0);
    EXPECT_EQ(s.GetFrameLineWidth(), 0.3f);

    // BC128 has a mode number, 2, between the inversion and the text position, so its later values
    // sit elsewhere than in SCC14. The three ratios 1.5, 2.5 and 1.25 all differ for the same
    // reason as the switches above.
    auto& bc128 = Only<CGraphBarcodeComponent>("BC(BC128,0.5,10,10,on,2,UP,off,1.5,2.5,1.25,L0)\"1234\"");
    const CGraphBarcodeProperties& t = *bc128.GetSymbology();
    EXPECT_EQ(t.GetInverted(), 1);
    EXPECT_EQ(t.GetBc128Mode(), 2);
    EXPECT_EQ(t.GetTextPosition(), 1);
    EXPECT_EQ(t.GetCheckDigit(), 0);
    EXPECT_EQ(t.GetModuleGapRatio(), 1.5f);
    EXPECT_EQ(t.GetWideNarrowRatio(), 2.5f);
    EXPECT_EQ(t.GetSeparatorRatio(), 1.25f);
}

// A DataBar composite switched on with its heights left out marks them as the statement's
// defaults; the editor must hold those, not a new component's, or a store makes the code taller.
TEST_F(ComponentParser, CompositeHeightsLeftOutAreTheStatementsDefaults)
{
    // The rows leave out fewer values step by step. With none given, separator and height are 0
    // and the quiet zone is 1; with 1.5 given, only the separator changes; the last row gives all
    // of them.
    const struct {
        const char* text;
        float separator, height, quietZone;
        unsigned char linearPart;
    } rows[] = {
        {"BC(RSSLIM,3,2,1,OFF,DOWN,ON,1,ON)\"3\"", 0.0f, 0.0f, 1.0f, 1},
        {"BC(RSSLIM,0.5,10,10,off,DOWN,on,1,on,1.5,L0)\"3\"", 1.5f, 0.0f, 1.0f, 1},
        {"BC(RSSLIM,0.5,10,10,off,DOWN,on,1,on,1,3,2,on,L0)\"3\"", 1.0f, 3.0f, 2.0f, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        auto& code = Only<CGraphBarcodeComponent>(row.text);
        const CGraphBarcodeProperties& s = *code.GetSymbology();
        EXPECT_EQ(s.m_bComposite, 1);
        EXPECT_EQ(s.m_fSeparatorRowHeight, row.separator);
        EXPECT_EQ(s.m_fCompositeHeight, row.height);
        EXPECT_EQ(s.m_fCompositeQuietZone, row.quietZone);
        // The flag runs opposite to the word in the text: a closing "on" gives 0, and leaving it
        // out gives 1.
        EXPECT_EQ(s.m_bLinearPart, row.linearPart);
    }
}

// A code leaves the fill in force for what follows, as the reader marks it.
TEST_F(ComponentParser, BarcodeLeavesTheFillInForce)
{
    // The code stands between the fill statement and the rectangle. If the parser used up or reset
    // the fill when building the code, the rectangle would fall back to default values.
    auto& list = Parse("FillParam(SQUARE,NORMAL,YES,NO,1,1,0,0,1,0,YES,NO,NO)\n"
                       "BC(BC39,0.5,10,10,off,DOWN,on,2,2,1,L0)\"A\"\nRect(0,0:1:1,0)")
                     .GetComponents();
    ASSERT_EQ(list.size(), 2u);
    auto* rect = dynamic_cast<CGraphRectComponent*>(list[1].get());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetFill()->GetFloatValue(CGraphFillProperties::kLineDistance), 1.0f);
    // Guards the check above: were the default line distance 1.0 as well, a rectangle that had
    // lost the fill would still pass.
    EXPECT_NE(rect->GetFill()->GetFloatValue(CGraphFillProperties::kLineDistance),
              CGraphFillProperties().GetFloatValue(CGraphFillProperties::kLineDistance));
}

TEST_F(ComponentParser, TwoDimensionalCodeJoinsTheListOnceItsTextIsRead)
{
    CGraphComponentParser& parser = Parse("IDMatrix(QR,V3,L1,M2,1,L2)\"abc\"\nRect(0,0:1:1,0)");
    auto& list = parser.GetComponents();
    // The code must come first although its statement alone does not complete it. Its component
    // waits for the quoted text and has to be in the list before the rectangle is added.
    ASSERT_EQ(list.size(), 2u);
    auto* code = dynamic_cast<CGraphBarcodeComponent*>(list[0].get());
    ASSERT_NE(code, nullptr);
    // In these tests the two-dimensional codes share code type 20; the matrix type then says which
    // one it is, here 7 for QR.
    EXPECT_EQ(code->GetSymbology()->GetCodeType(), 20);
    EXPECT_EQ(code->GetSymbology()->GetIdMatrixType(), 7);
    // No quiet zone given: QR's 2 modules.
    EXPECT_EQ(code->GetSymbology()->GetQuietZone(), 2.0f);
    ASSERT_EQ(code->GetDynamicElements().size(), 1u);
    EXPECT_EQ(TextOf(*code->GetDynamicElements()[0]), "abc");
    EXPECT_EQ(code->GetName(), "BarcodeComponent");
}

TEST_F(ComponentParser, TwoDimensionalCodeTakesTheRepresentationItIsMarkedWith)
{
    // The reader marks a code as the fill in force says; without one, as the default record
    // (square modules). The component, and so the text written back, must say the same.
    const std::string dots = "FILLPARAM(DOT,NORMAL,NO,NO,100,1000,500,0,1,45,YES,YES,YES) ";
    // The expected representation is 1 for square modules and 0 for dots. The first row has no
    // fill statement and so shows the default.
    const struct {
        std::string text;
        int representation;
    } cases[] = {
        {"IDMATRIX(ECC200) \"A\"", 1},
        {dots + "IDMATRIX(ECC200) \"A\"", 0},
        // A fill applied to a shape before stays in force for the code after it.
        {dots + "RECT(0,0:1:1) IDMATRIX(ECC200) \"A\"", 0},
    };
    // The code is taken from the back of the list, because the last case has a rectangle before
    // it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto& list = Parse(c.text).GetComponents();
        ASSERT_FALSE(list.empty());
        auto* code = dynamic_cast<CGraphBarcodeComponent*>(list.back().get());
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->GetSymbology()->GetRepresentation(), c.representation);
        // The written text has to name the same fill as the property, so a value changed in the
        // component alone would be caught here.
        EXPECT_NE(code->GetTemplateText().find(c.representation == 1 ? "FillParam(SQUARE," : "FillParam(DOT,"),
                  std::string::npos)
            << code->GetTemplateText();
    }
}

TEST_F(ComponentParser, ACodeFollowedByABarcodeKeepsItsData)
{
    // The first code's data, a text and a serial number, must survive the barcode after it.
    const std::string data = " \"A \" Serial(\"0041\",\"9999\",1,1,zero,0,9,\"sn\")\n";
    const std::string bc128 = "ABS(5,30) BC(BC128,0.3,10,10,OFF,NONE,OFF,1.5,2,1)";
    const std::string second = " \"B\"\n";
    // The first code is once two-dimensional and once a BC128, since both take their data from the
    // runs that follow and both are followed by a further code. The second one carries "B", which
    // must not turn up in the first.
    for (const std::string& first : {std::string("ABS(5,5) IDMATRIX(ECC200)"), bc128}) {
        SCOPED_TRACE(first);
        auto& list = Parse(first + data + bc128 + second).GetComponents();
        ASSERT_EQ(list.size(), 2u);
        auto* code = dynamic_cast<CGraphBarcodeComponent*>(list[0].get());
        ASSERT_NE(code, nullptr);
        ASSERT_EQ(code->GetDynamicElements().size(), 2u);
        // The blank after the A belongs to the data and must not be trimmed. The serial number
        // likewise keeps its leading zeros as 0041.
        EXPECT_EQ(TextOf(*code->GetDynamicElements()[0]), "A ");
        EXPECT_EQ(TextOf(*code->GetDynamicElements()[1]), "0041");
        EXPECT_NE(code->GetTemplateText().find("Serial(\"0041\""), std::string::npos) << code->GetTemplateText();
    }
}

// A logo as a character of its line is kept as large as the line marks it: the characters'
// height (10 mm without HEIGHT) for its height, its width in proportion.
TEST_F(ComponentParser, LogoKeepsItsNameUnescapedAndTheSizeItIsMarkedIn)
{
    // The stored name holds one quote. In the statement it is written doubled, so LOGO("a""b") has
    // to find this logo.
    qx::test::AddVectorLogo(db, "a\"b", 100, 100);
    auto& logo = Only<CGraphLogoComponent>("LOGO(\"a\"\"b\")");
    EXPECT_EQ(logo.GetLogoName(), "a\"b");
    // Without a size in the statement, m_fLeft and m_fBottom hold a width and a height. The logo
    // is 100 by 100, so the default height of 10 gives a width of 10 too.
    EXPECT_FLOAT_EQ(logo.m_fLeft, 10.0f);
    EXPECT_FLOAT_EQ(logo.m_fBottom, 10.0f);
    // When there are just a width and a height, the other two values hold this tiny number and not
    // 0, and the comparison is exact. Code that looks for a full rectangle must not treat them as
    // coordinates.
    EXPECT_EQ(logo.m_fRight, 1.1754944e-38f);
    EXPECT_EQ(logo.m_fTop, 1.1754944e-38f);
    EXPECT_EQ(logo.GetName(), "LogoComponent");
    EXPECT_EQ(logo.GetPoints().size(), 4u);
    // The logo writes its statement at once, its name's quote doubled again.
    EXPECT_FALSE(logo.IsProvisional());
    // A width and a height take no layer number after them (it would be read as a size).
    EXPECT_NE(logo.GetTemplateText().find("\"a\"\"b\",10.000000,10.000000)"), std::string::npos) << logo.GetTemplateText();
    const std::vector<qx::diagram::IntPoint> outline = logo.GetPoints();
    ASSERT_EQ(outline.size(), 4u);
    // Points 0 and 2 are opposite corners, so the differences are the outline's width and height.
    // Neither may fall below the component's minimum size.
    EXPECT_GE(outline[2].x - outline[0].x, CGraphLogoComponent::kMinimumSize);
    EXPECT_GE(outline[2].y - outline[0].y, CGraphLogoComponent::kMinimumSize);

    // With four numbers the same fields are edges: left 1, bottom 2, right 5 and top 6. The
    // meaning of m_fLeft and m_fBottom thus depends on how many values were given.
    auto& placed = Only<CGraphLogoComponent>("LOGO(\"a\"\"b\",1,2,5,6)");
    EXPECT_EQ(placed.m_fLeft, 1.0f);
    EXPECT_EQ(placed.m_fBottom, 2.0f);
    EXPECT_EQ(placed.m_fRight, 5.0f);
    EXPECT_EQ(placed.m_fTop, 6.0f);
}

// ------------------------------------------------------------------ texts

TEST_F(ComponentParser, TextComponentCollectsItsRuns)
{
    auto& text =
        Only<CGraphTextFieldComponent>("BEG_TEXTCOMP(uid=\"t1\",name=\"n1\",HL,VB,-1) \"A\" EOL \"B\" END_TEXTCOMP");
    EXPECT_EQ(text.GetName(), "TextComponent");
    EXPECT_EQ(text.m_strUid, "t1");
    EXPECT_EQ(text.GetComponentName(), "n1");
    // HL and VB both come out as 1, the horizontal part first and the vertical part second.
    EXPECT_EQ(text.GetAlignment().GetFirst(), 1);
    EXPECT_EQ(text.GetAlignment().GetSecond(), 1);
    const auto& items = text.GetItems();
    // Inside the block the EOL is an item of its own, so two texts and one line end make three.
    // The types are C for constant text and E for the line end.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->GetField()->GetType(), 'C');
    EXPECT_EQ(TextOf(*items[0]), "A");
    EXPECT_EQ(items[1]->GetField()->GetType(), 'E');
    EXPECT_EQ(items[2]->GetField()->GetType(), 'C');
    EXPECT_EQ(TextOf(*items[2]), "B");
    // No font statement precedes the text, so the runs and the component as a whole fall back to
    // the client's default font.
    for (const auto& item : items)
        EXPECT_EQ(item->m_strFontName, CDatabaseClient::GetDefaultFontName());
    EXPECT_EQ(text.GetTextProperties()->m_strFontName, CDatabaseClient::GetDefaultFontName());
}

// Outside a text block the language goes on where the last piece of a line ended: the
// pieces of one line are one component, each with its own run. A statement that ends
// the line, moves the pen or asks for a component of its own starts another.
TEST_F(ComponentParser, PiecesOfOneLineAreOneTextComponent)
{
    struct Row {
        const char* text;
        // An empty inner list stands for a component that is not a text, such as the line between
        // two texts.
        std::vector<std::vector<std::string>> runs;  // per text component, its runs' values
    };
    AddParameterSet(4, nullptr);
    // The expected runs show where a line breaks. Height and Font change only the run, so A and B
    // stay together; EOL, ABS, Align, Parameter and FillParam split them. Outside a block the EOL
    // leaves no run behind, it just starts a new component.
    const Row rows[] = {
        {"ABS(5,5) \"AB\" \"CD\"", {{"AB", "CD"}}},
        {"\"LOT \" Date(dd|.|mm|.|yyyy|,\"d\") \" SN \" Serial(\"1\",\"99\",1,1,zero,0,9,\"s\")",
         {{"LOT ", "*", " SN ", "*"}}},
        {"\"A\" Height(5) Font(\"STAND-1L\") \"B\"", {{"A", "B"}}},
        {"Radius(10) Ring(OUT,10) \"A\" \"B\"", {{"A", "B"}}},
        {"\"A\" EOL \"B\"", {{"A"}, {"B"}}},
        {"\"A\" ABS(1,1) \"B\"", {{"A"}, {"B"}}},
        {"\"A\" Align(Right) \"B\"", {{"A"}, {"B"}}},
        {"\"A\" Parameter(2) \"B\"", {{"A"}, {"B"}}},
        {"\"A\" FillParam(SQUARE,NORMAL,YES,NO,1,1,0,0,1,0,YES,NO,NO) \"B\"", {{"A"}, {"B"}}},
        {"\"A\" Line(0,0:1,1) \"B\"", {{"A"}, {}, {"B"}}},
        // A block's texts join the line left open before it; an anchored end closes it.
        {"\"A\" BEG_TEXTCOMP(HL,VB,-1) \"B\" END_TEXTCOMP \"C\" \"D\"", {{"A", "B"}, {"C", "D"}}},
        {"\"A\" BEG_TEXTCOMP \"B\" END_TEXTCOMP \"C\"", {{"A", "B", "C"}}},
        {"\"A\" BEG_TEXTCOMP \"B\" EOL \"C\" END_TEXTCOMP", {{"A", "B"}, {"C"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        auto& list = Parse(row.text).GetComponents();
        ASSERT_EQ(list.size(), row.runs.size());
        for (std::size_t k = 0; k < list.size(); ++k) {
            auto* text = dynamic_cast<CGraphTextFieldComponent*>(list[k].get());
            if (row.runs[k].empty()) {
                EXPECT_EQ(text, nullptr) << k;
                continue;
            }
            ASSERT_NE(text, nullptr) << k;
            std::vector<std::string> runs;
            // A field that is not constant text is recorded as a star. The value of a date changes
            // from day to day, so the rows check merely that such a run is there.
            for (const auto& item : text->GetItems())
                runs.push_back(item->GetField()->GetType() == 'C' ? TextOf(*item) : "*");
            EXPECT_EQ(runs, row.runs[k]) << k;
        }
    }
    // Each run keeps the height it was read in.
    const auto& items = Only<CGraphTextFieldComponent>("\"A\" Height(5) \"B\"").GetItems();
    ASSERT_EQ(items.size(), 2u);
    // 10 is the height in force before any HEIGHT statement. Height(5) applies to the second run
    // and must not reach back to the first one in the same component.
    EXPECT_EQ(items[0]->m_fHeight, 10.0f);
    EXPECT_EQ(items[1]->m_fHeight, 5.0f);
}

// What the editor writes of the pieces of a line marks what the pieces mark: as wide
// as the one text they make, not each piece over the first.
TEST_F(ComponentParser, ThePiecesOfALineAreWrittenBackAsTheyMark)
{
    // Parses a text and joins what its components write, each with its own transform, which is
    // what the editor would store. The cast throws if a component is not a template component and
    // so ends the test.
    auto written = [this](const std::string& text) {
        auto& list = Parse(text).GetComponents();
        std::string out;
        for (const auto& node : list)
            out += dynamic_cast<CGraphTemplateComponent&>(*node).GetTransMatrixText(node->GetLocalXform()) + "\n";
        return out;
    };
    // Measures the text with the template engine, independently of the editor's components. The
    // four numbers are compared as a box; the first and third give its width.
    auto extent = [this](const std::string& text) {
        CTemplate t(&db, text.c_str(), static_cast<int>(text.size()));
        t.CalcExtent();
        std::array<std::int32_t, 4> box{};
        t.GetExtent(box[0], box[1], box[2], box[3]);
        return box;
    };
    // Each pair holds a line in pieces and the same line as one text. The prompt's value "1234"
    // takes part in the width, and the ring rows check that the second piece goes on along the
    // curve.
    const std::pair<const char*, const char*> rows[] = {
        {"ABS(5,5) \"AB\" \"CD\"", "ABS(5,5) \"ABCD\""},
        {"ABS(5,5) \"LOT \" Prompt(4,\"1234\",\"p\") \" SN\"", "ABS(5,5) \"LOT 1234 SN\""},
        {"ABS(5,5) Radius(20) Ring(OUT,90) \"AB\" \"CD\"", "ABS(5,5) Radius(20) Ring(OUT,90) \"ABCD\""},
    };
    for (const auto& [pieces, whole] : rows) {
        SCOPED_TRACE(pieces);
        const std::array<std::int32_t, 4> original = extent(pieces);
        EXPECT_EQ(original, extent(whole));
        // Both forms go through the editor and are measured again. If the pieces were written at
        // the same starting point, the first box would be narrower than the second.
        EXPECT_EQ(extent(written(pieces)), extent(written(whole)));
        // The last check compares widths with a tolerance of 10 units, which is 0.001 mm and so
        // matches three decimals. The straight rows would pass without it.
        const std::array<std::int32_t, 4> stored = extent(written(pieces));
        // A ring's settings are written to three decimals.
        EXPECT_NEAR(stored[2] - stored[0], original[2] - original[0], 10) << "as wide as the text given";
    }
}

TEST_F(ComponentParser, MissingParenthesisOfATextBlockIsError8)
{
    // The block's argument list has no closing parenthesis before the quoted A. The test asks for
    // that specific code, so a parser that fails later for some other reason does not pass.
    EXPECT_EQ(ParseErrorOf("BEG_TEXTCOMP(uid=\"t1\",HL,VB,-1 \"A\" END_TEXTCOMP"), CParser::kErrParenthesis);
}

// ------------------------------------------------------------------ fills

// FILLPARAM stays in force, as the reader marks every record after it with it: each
// component after it takes it and writes it back.
TEST_F(ComponentParser, FillParamReachesEveryComponentAfterItAndWritesBack)
{
    struct Row {
        std::string line;
        std::string expected;  // empty: the same line
    };
    // The numbers are spelled exactly as the generator writes them, with six decimals and the
    // blanks after the commas, because the result is compared as a string.
    const std::string tail = ",O0.500000,A1.500000,A2.500000,3.500000,4.500000,BYES,SNO,MYES)\n";
    const std::string head = "1.000000, 0.100000, 0.000000, 45.000000, 2, 0.000000, YES, YES, NO";
    // Rows with an expected text are rewritten on the way. FLOYD with NO,NO comes back as NORMAL
    // with YES,NO, and MEANDER and SWIPE come back as DOT. SWIPE has two more numbers, 3 and 4,
    // which must be skipped so that the values after them still land in their places.
    const Row rows[] = {
        {"FillParam(SQUARE,NORMAL,YES,NO," + head + tail, ""},
        {"FillParam(DOT,NORMAL,YES,YES," + head + tail, ""},
        {"FillParam(SQUARE,FLOYD,NO,NO," + head + tail, "FillParam(SQUARE,NORMAL,YES,NO," + head + tail},
        {"FillParam(MEANDER,NORMAL,YES,NO," + head + tail, "FillParam(DOT,NORMAL,YES,NO," + head + tail},
        {"FillParam(SWIPE,NORMAL,YES,NO," + head + ",3,4" + tail, "FillParam(DOT,NORMAL,YES,NO," + head + tail},
    };
    for (const Row& row : rows) {
        auto& list = Parse(row.line + "Rect(0,0:1:1,0)\nRect(0,0:1:1,0)\nRect(0,0:1:1,0)").GetComponents();
        ASSERT_EQ(list.size(), 3u);
        const CGraphFillProperties* fill = dynamic_cast<CGraphRectComponent&>(*list[0]).GetFill();
        ASSERT_NE(fill, nullptr);
        std::string written;
        CGraphTemplateTextGenerator().WriteFillParam(*fill, written);
        EXPECT_EQ(written, row.expected.empty() ? row.line : row.expected);
        // The other two rectangles are compared with the first by value, so it does not matter
        // whether they share the fill or have their own.
        for (std::size_t k = 1; k < list.size(); ++k)
            EXPECT_TRUE(dynamic_cast<CGraphRectComponent&>(*list[k]).GetFill()->IsEqual(*fill)) << row.line;
    }
    const CGraphFillProperties* fill =
        Only<CGraphRectComponent>("FillParam(SQUARE,NORMAL,YES,NO," + head + ",O0,A1.5,A2.5,3.5,4.5)\nRect(0,0:1:1,0)")
            .GetFill();
    // The order in the text is not the order of the indices: the two A values 1.5 and 2.5 go to 18
    // and 19, and the plain numbers 3.5 and 4.5 after them to 16 and 17. This text also leaves out
    // the B, S and M switches at the end.
    EXPECT_EQ(fill->GetFloatValue(18), 1.5f);
    EXPECT_EQ(fill->GetFloatValue(19), 2.5f);
    EXPECT_EQ(fill->GetFloatValue(16), 3.5f);
    EXPECT_EQ(fill->GetFloatValue(17), 4.5f);
}

// ------------------------------------------------------------------ layers, settings, groups, matrices

TEST_F(ComponentParser, LayerStatementReadsBackAsWritten)
{
    // The fields are given values that differ from one another, such as 3, 7, 4, 5, 6 and 9 for
    // the numbers, so that two of them exchanged in writing or reading would show in the text.
    CLayer layer;
    layer.m_strName = "Marks \"x\"";
    layer.m_strUuid = "{1234}";
    layer.m_bActive = true;
    layer.m_bVisible = false;
    layer.m_bPrint = false;
    layer.m_bUnlocked = false;
    layer.m_uColour = 0x123456;
    layer.SetOpacity(50);
    layer.m_iRepeat = 3;
    layer.m_iDelay = 7;
    layer.m_iIndexLevel = 4;
    layer.m_iVSeq = 5;
    layer.m_iMSeq = 6;
    layer.m_iNumber = 9;
    layer.m_strStartScript = "start";
    layer.m_strEndScript = "say \"x\"";
    // The layer's own statement is put before a rectangle on layer 9. The empty Layer() and the
    // number -1 then check a component that belongs to no numbered layer.
    CGraphComponentParser& parser = Parse(layer.GetTemplateText() + "\nRect(0,0:1:1,9)\nLayer()\nRect(0,0:1:1,-1)");
    CLayer* read = parser.GetLayerList()->GetLayer(9);
    ASSERT_NE(read, nullptr);
    // Comparing the written statements covers the fields in one step; the unlocked flag and the
    // opacity are compared directly as well.
    EXPECT_EQ(read->GetTemplateText(), layer.GetTemplateText());
    EXPECT_EQ(read->m_bUnlocked, false);
    EXPECT_EQ(read->m_iAlpha, layer.m_iAlpha);
    auto& list = parser.GetComponents();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(dynamic_cast<CGraphTemplateComponent&>(*list[0]).GetLayerId(), 9);
    EXPECT_EQ(dynamic_cast<CGraphTemplateComponent&>(*list[1]).GetLayerId(), -1);
}

// Names and uids go between quotes with every quote doubled; the reader takes them back.
TEST_F(ComponentParser, LayerNamesWithQuotesReadBackUnchanged)
{
    // The names cover a quote in the middle, a name that is nothing but a quote, two quotes in a
    // row, none at all, and quotes at both ends, where a doubled quote meets the enclosing one.
    for (const char* name : {"L\"1", "\"", "a\"\"b", "L1", "\"end\""}) {
        CLayer layer;
        layer.m_strName = name;
        layer.m_iNumber = 3;
        layer.m_iMSeq = 1;
        layer.m_iVSeq = 1;
        CGraphComponentParser& parser = Parse(layer.GetTemplateText());
        const CLayer* read = parser.GetLayerList()->GetLayer(3);
        ASSERT_NE(read, nullptr) << name;
        EXPECT_EQ(read->m_strName, name);
        EXPECT_EQ(read->m_strUuid, layer.m_strUuid) << name;
    }
}

TEST_F(ComponentParser, ComponentsHandedOverAreTheParsersOwnArray)
{
    struct Case {
        const char* text;
        std::size_t count;
    } cases[] = {{"", 0}, {"Layer()", 0}, {"Rect(0,0:1:1,0)\nRect(0,0:2:2,0)", 2}};
    // GetComponents returns a reference to the parser's own list, so asking twice gives the same
    // object and the same count. A text with no components, empty or with just a Layer(), gives an
    // empty list.
    for (const Case& c : cases) {
        CGraphComponentParser& parser = Parse(c.text);
        auto& first = parser.GetComponents();
        auto& second = parser.GetComponents();
        EXPECT_EQ(&first, &second) << c.text;
        EXPECT_EQ(second.size(), c.count) << c.text;
    }
}

TEST_F(ComponentParser, TemplateParamFillsTheUnitSettingsInOrder)
{
    // The twelve arguments are assigned by position. OFF and ON arrive as 0 and 1, and the
    // reference stays valid because the fixture keeps the parser.
    const CUnitSettings& u = *Parse("TEMPLATEPARAM(1,2,3,4,OFF,ON,5,6,1,1,3,1)").GetUnitSettings();
    EXPECT_EQ(u.m_fGridCentreX, 1.0f);
    EXPECT_EQ(u.m_fGridCentreY, 2.0f);
    EXPECT_EQ(u.m_fGridSpacingX, 3.0f);
    EXPECT_EQ(u.m_fGridSpacingY, 4.0f);
    EXPECT_EQ(u.m_bGrid, 0);
    EXPECT_EQ(u.m_bSecondSwitch, 1);
    EXPECT_EQ(u.m_fCentreX, 5.0f);
    EXPECT_EQ(u.m_fCentreY, 6.0f);
    EXPECT_EQ(u.m_iBoundMode, 1);
    EXPECT_EQ(u.m_iUnit, 1);
    EXPECT_EQ(u.m_iSortAngle, 3);
    EXPECT_EQ(u.m_iSortMode, 1);
}

TEST_F(ComponentParser, GroupsNestAndSingleMembersStayLoose)
{
    const std::string rect = "Rect(0,0:1:1,0)\n";
    // One member: no group; the member counts for the outer group (it is marked in the outer
    // group's place).
    auto& single = Parse("Group\n" + rect + "End_Group\n").GetComponents();
    // A group around a single member is dissolved, so the list holds the rectangle itself.
    ASSERT_EQ(single.size(), 1u);
    EXPECT_FALSE(single[0]->IsGroup());
    auto& outer = Parse("Group\n" + rect + "Group\n" + rect + "End_Group\n" + rect + "End_Group\n").GetComponents();
    ASSERT_EQ(outer.size(), 1u);
    // The inner group has one member and disappears, which leaves the outer group with three
    // direct children.
    EXPECT_EQ(outer[0]->GetChildren().size(), 3u);

    auto& nested = Parse("Group\n" + rect + "Group\n" + rect + rect + "End_Group\n" + rect + "End_Group\n").GetComponents();
    ASSERT_EQ(nested.size(), 1u);
    ASSERT_EQ(nested[0]->GetChildren().size(), 3u);
    EXPECT_EQ(nested[0]->GetName(), "Group");
    // With two members the inner group is kept. It takes one place among the outer group's three
    // children, between the rectangles before and after it.
    EXPECT_TRUE(nested[0]->GetChildren()[1]->IsGroup());
    EXPECT_EQ(nested[0]->GetChildren()[1]->GetChildren().size(), 2u);

    // Without a transform the group sits at its bounds' corner, its members moved back.
    auto& placed = Parse("Group\nRect(1,2:1:1,0)\nRect(3,4:1:1,0)\nEnd_Group\n").GetComponents();
    ASSERT_EQ(placed.size(), 1u);
    const qx::diagram::IntRect bounds = placed[0]->GetBounds();
    // The group's corner comes from its first rectangle, (1,2) or 10000 and 20000 in units. The
    // group carries that shift and the members carry the opposite one, so the two cancel and
    // nothing moves.
    EXPECT_EQ(placed[0]->GetLocalXform().dx, static_cast<float>(bounds.left));
    EXPECT_EQ(placed[0]->GetLocalXform().dy, static_cast<float>(bounds.top));
    EXPECT_EQ(placed[0]->GetChildren()[0]->GetLocalXform().dx, -static_cast<float>(bounds.left));
    EXPECT_EQ(bounds.left, 10000);
    EXPECT_EQ(bounds.top, 20000);

    // A group transform written before GROUP becomes the group's.
    auto& moved = Parse("TransMatrix(1,0,0,1,5000,0)\nGroup\n" + rect + rect + "End_Group\nTransMatrix()\n").GetComponents();
    ASSERT_EQ(moved.size(), 1u);
    // The shift of 5000 goes to the group once. It replaces the corner placement that a group
    // without a transform gets.
    EXPECT_EQ(moved[0]->GetLocalXform().dx, 5000.0f);

    // END_GROUP without GROUP changes nothing.
    auto& stray = Parse(rect + rect + "End_Group\n").GetComponents();
    EXPECT_EQ(stray.size(), 2u);
}

// A 2 by 2 grid with 19 numbers after the uid. The block in MatrixReadsBackItsOwnBlock has 22, the
// last three being the two group alignments and the marking order, so this shorter form leaves
// those to their defaults.
const char* const kMatrix = "Matrix(uid=\"M1\",2,2,1,1,0,0,0,0,0,0,10,10,1,0,0,0,0,0,0)\n";

TEST_F(ComponentParser, MatrixTakesItsCellsAndFollowsTheComponentsBeforeIt)
{
    CGraphComponentParser& parser = Parse(std::string("Rect(0,0:1:1,0)\n") + kMatrix +
                                          "MatrixCell(0,1)\nRect(0,0:2:2,0)\nRect(0,0:3:3,0)\nEndMatrixCell\n"
                                          "MatrixCell(1,3)\nRect(0,0:4:4,0)\nEndMatrixCell\nMatrix()\n");
    auto& list = parser.GetComponents();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NE(dynamic_cast<CGraphRectComponent*>(list[0].get()), nullptr);
    auto* matrix = dynamic_cast<CGraphMatrixComponent*>(list[1].get());
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->GetName(), "MatrixComponent");
    EXPECT_EQ(matrix->GetNameText(), "M1");
    const CGraphMatrixProperties& properties = *matrix->GetMatrixProperties();
    EXPECT_EQ(properties.GetRows(), 2);
    EXPECT_EQ(properties.GetColumns(), 2);
    // These three values are not in the text. The parser must supply the defaults 1, 3 and 22 for
    // a statement that ends early.
    EXPECT_EQ(properties.nGroupAlignmentX, 1);
    EXPECT_EQ(properties.nGroupAlignmentY, 3);
    EXPECT_EQ(properties.nMarkingOrder, 22u);
    // The first cell read is counter 0 and not markable; the second is marked.
    EXPECT_EQ(properties.GetCellFlag(0), 0);
    EXPECT_EQ(properties.GetCellFlag(1), 1);
    // The list of cells has the size of the grid, 2 times 2, whatever the text fills. In
    // MatrixCell(0,1) the first number is the flag and the second the cell, so the two rectangles
    // land in cell 1 and cell 3 gets one. Flags, in contrast, are counted in reading order.
    ASSERT_EQ(matrix->GetCells().size(), 4u);
    EXPECT_EQ(matrix->GetCells()[1].size(), 2u);
    EXPECT_EQ(matrix->GetCells()[3].size(), 1u);
    EXPECT_TRUE(matrix->GetCells()[0].empty());
    // The parser can hand out the cells' content itself, and it must agree with what the matrix
    // component holds.
    const auto cells = parser.GetCellContents();
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[1].size(), 2u);
}

// A grid without a cell is no matrix: the controller marks what it holds as it stands, and
// the editor reads that as components of their own (it refused the text). A grid of more
// cells than any reader takes fails the parse.
TEST_F(ComponentParser, AMatrixWithoutACellIsNoMatrixAndOneTooLargeFailsTheParse)
{
    // With -1 columns there is no cell to put the rectangle in, so it is expected as a loose
    // component without a parent.
    auto& rect = Only<CGraphRectComponent>(
        "Matrix(uid=\"M1\",-1,2,1,1,0,0,0,0,0,0,10,10,1,0,0,0,0,0,0)\nMatrixCell(0,1)\nRect(0,0:1:1,0)\nMatrix()");
    EXPECT_EQ(rect.GetParent(), nullptr);
    // A grid with 0 columns and nothing inside is not an error; -1 means the parse went through.
    EXPECT_EQ(ParseErrorOf("Matrix(uid=\"M1\",0,2,1,1,0,0,0,0,0,0,10,10,1,0,0,0,0,0,0)\nMatrix()"), -1);
    // 5000 by 5000 would be 25 million cells. The test asks for an error but leaves open which
    // code it is.
    EXPECT_NE(ParseErrorOf("Matrix(uid=\"M1\",5000,5000,1,1,0,0,0,0,0,0,10,10,1,0,0,0,0,0,0)\nMatrix()"), -1);
}

TEST_F(ComponentParser, ErrorsInsideOpenStructuresLeaveNothingBehind)
{
    const std::string bad = "Rect(0,0:1:1\n";
    // The broken rectangle comes while something is still open: a matrix cell after a text, two
    // nested groups, a text block, and last a two-dimensional code under a fill. ParseErrorOf then
    // has to clean up what was built halfway.
    const std::string texts[] = {
        std::string("\"A\"\n") + kMatrix + "MatrixCell(1,0)\nRect(0,0:1:1,0)\n" + bad,
        "Group\nRect(0,0:1:1,0)\nGroup\nRect(0,0:1:1,0)\n" + bad,
        "BEG_TEXTCOMP(uid=\"t\",HL,VB,-1) \"A\" EOL\n" + bad,
        "FillParam(SQUARE,NORMAL,YES,NO,1,1,0,0,1,0,YES,NO,NO)\nIDMatrix(QR,V3,L1,M2,1,L2)\"abc\"\n" + bad,
    };
    for (const std::string& text : texts)
        EXPECT_NE(ParseErrorOf(text), -1) << text;
}

// ------------------------------------------------------------------ round trips

TEST_F(ComponentParser, ComponentsReadBackTheirOwnText)
{
    AddParameterSet(4, nullptr);
    // One component per text, with the state that may surround it: parameter, fill, transform,
    // ring and projection. Those settings have to be written out with the component, or the second
    // parse would not find them.
    const std::string corpus[] = {
        "Rect(uid=\"r1\",name=\"n\",1.000,2.000:3.000:4.000:5,0)",
        "Polygon(uid=\"p1\",0.000,0.000:10.000,0.000:10.000,5.000,0)",
        "Line(uid=\"l1\",0.000,0.000:1.000,1.000,0)",
        "Parameter(3)\nRect(uid=\"r2\",0.000,0.000:1.000:1.000:0,0)\nParameter(1)",
        "FillParam(SQUARE,NORMAL,YES,NO,1.000, 0.100, 0.000, 45.000, 2, 0.000, YES, YES, NO)\n"
        "Rect(uid=\"r3\",0.000,0.000:1.000:1.000:0,0)",
        "TransMatrix(0.000,1.000,-1.000,0.000,10000,20000)\nRect(uid=\"r4\",0.000,0.000:1.000:1.000:0,0)",
        "BEG_TEXTCOMP(uid=\"t1\",name=\"n1\",HL,VB,-1) \"A\" EOL \"B\" END_TEXTCOMP",
        "BEG_TEXTCOMP(uid=\"t2\",HL,VB,-1) Date(dd.mm.yyyy,\"D1\") END_TEXTCOMP",
        "BEG_TEXTCOMP(uid=\"t3\",HL,VB,-1) Serial(\"1\",\"9\",1,1,zero,0,9,\"S1\") END_TEXTCOMP",
        "BEG_TEXTCOMP(uid=\"t4\",HL,VB,-1) FIXED_WIDTH Field(20) \"W\" END_TEXTCOMP",
        "Radius(10)\nRing(IN,0,180)\nBEG_TEXTCOMP(uid=\"t5\",HL,VB,-1) \"ring\" END_TEXTCOMP",
        "Parameter(2,3)\nBEG_TEXTCOMP(uid=\"t6\",HL,VB,-1) \"P\" END_TEXTCOMP",
        "Project(Plane,1,2,3,10,20,30)\nBEG_TEXTCOMP(uid=\"t7\",HL,VB,-1) \"plane\" END_TEXTCOMP",
        "Project(Sphere,1,2,3,40,-50,60,10,20,30)\nBEG_TEXTCOMP(uid=\"t8\",HL,VB,-1) \"sphere\" END_TEXTCOMP",
    };
    for (const std::string& text : corpus) {
        auto& first = Parse(text).GetComponents();
        ASSERT_EQ(first.size(), 1u) << text;
        auto& component = dynamic_cast<CGraphTemplateComponent&>(*first[0]);
        // The first written form is the reference, not the text above, since the spelling may
        // differ from it. What is required is that reading and writing again changes nothing more.
        const std::string written = component.GetTransMatrixText(component.GetLocalXform());
        ASSERT_FALSE(written.empty()) << text;
        auto& second = Parse(written).GetComponents();
        ASSERT_EQ(second.size(), 1u) << written;
        auto& again = dynamic_cast<CGraphTemplateComponent&>(*second[0]);
        EXPECT_EQ(again.GetTransMatrixText(again.GetLocalXform()), written) << text;
    }
}

// A matrix writes a block that reads back to a matrix writing the same block: settings,
// frame, uid, flags by marking position and the cells' content.
TEST_F(ComponentParser, MatrixReadsBackItsOwnBlock)
{
    // The cells are listed in the order 5, 2, 4, 1, 3, 0, which is not their order in the grid, so
    // that the marking order and the cell numbers can be told apart.
    const std::string source =
        "Matrix(uid=\"m1\",3,2,5.000,10.000,1.000,2.000,1.000,2.000,100000,50000,290000,430000,0,1.500,0.000,2,0,"
        "1.000,0.000,2,4,129)\n"
        "MatrixCell(1,5)\nRect(uid=\"r1\",0.000,0.000:3.000:4.000:0,0)\nEndMatrixCell\n"
        "MatrixCell(0,2)\nEndMatrixCell\n"
        "MatrixCell(1,4)\nBEG_TEXTCOMP(uid=\"t1\",HL,VB,-1) \"A\" END_TEXTCOMP\n"
        "Rect(uid=\"r2\",1.000,1.000:1.000:1.000:0,0)\nEndMatrixCell\n"
        "MatrixCell(1,1)\nEndMatrixCell\nMatrixCell(1,3)\nEndMatrixCell\nMatrixCell(1,0)\nEndMatrixCell\nMatrix()\n";
    auto& first = Parse(source).GetComponents();
    ASSERT_EQ(first.size(), 1u);
    auto& matrix = dynamic_cast<CGraphMatrixComponent&>(*first[0]);
    EXPECT_FALSE(matrix.IsProvisional());
    const CGraphMatrixProperties& s = *matrix.GetMatrixProperties();
    EXPECT_EQ(s.nColumns, 3);
    EXPECT_EQ(s.nRows, 2);
    EXPECT_EQ(s.nGroupX, 2);
    EXPECT_EQ(s.nGroupAlignmentX, 2);
    EXPECT_EQ(s.nGroupAlignmentY, 4);
    EXPECT_EQ(s.nMarkingOrder, 129u);
    // Counter 1 is the second cell read, which is MatrixCell(0,2) with flag 0. Cell number 1
    // itself has flag 1, so a lookup by cell number would fail here.
    EXPECT_EQ(s.GetCellFlag(1), 0);
    // The frame is given in point units and passes unchanged; its two corners become points 0 and
    // 2.
    EXPECT_EQ(matrix.GetPoints()[0], (IntPoint{100000, 50000}));
    EXPECT_EQ(matrix.GetPoints()[2], (IntPoint{290000, 430000}));
    ASSERT_EQ(matrix.GetCells().size(), 6u);
    EXPECT_EQ(matrix.GetCells()[5].size(), 1u);
    EXPECT_EQ(matrix.GetCells()[4].size(), 2u);

    const std::string written = matrix.GetTransMatrixText(matrix.GetLocalXform());
    // The search runs past the end of the matrix statement into the first MatrixCell, so it also
    // checks that cell 5 is still written first.
    EXPECT_NE(written.find("Matrix(uid=\"m1\",3,2,5.000,10.000,1.000,2.000,1.000,2.000,100000,50000,290000,430000,0,"
                           "1.500,0.000,2,0,1.000,0.000,2,4,129)\nMatrixCell(1,5)\n"),
              std::string::npos)
        << written;
    // An empty cell is written too, with a blank line in place of its content. Leaving it out
    // would shift the flags and the marking order of the cells after it.
    EXPECT_NE(written.find("MatrixCell(0,2)\n\nEndMatrixCell\n"), std::string::npos) << written;
    auto& second = Parse(written).GetComponents();
    ASSERT_EQ(second.size(), 1u) << written;
    auto& again = dynamic_cast<CGraphMatrixComponent&>(*second[0]);
    EXPECT_EQ(again.GetTransMatrixText(again.GetLocalXform()), written);
    EXPECT_EQ(again.GetTemplateText(), again.Text().GetFrameText());
}

TEST_F(ComponentParser, ProjectionInForceGoesIntoTheComponentSettings)
{
    auto& list = Parse("Project(Sphere,1,2,3,40,-50,60,10,20,30)\nRect(0,0:1:1,0)\nProject\nRect(0,0:1:1,0)")
                     .GetComponents();
    ASSERT_EQ(list.size(), 2u);
    const auto* set = dynamic_cast<const CGraphComponentProperties*>(
        list[0]->GetProperties().Find(CGraphTemplateComponent::kComponentProperty));
    ASSERT_NE(set, nullptr);
    // Entry 0 is a filler so that the index equals the property number. The values follow the
    // statement from entry 2 on, with one exception: -50 is held as 50 in entry 6, and entry 12
    // holds -1.
    const float expected[] = {0, 2, 1, 2, 3, 40, 50, 60, 10, 20, 30, 1, -1};
    for (std::uint32_t k = 1; k <= 12; ++k)
        EXPECT_EQ(set->GetValue(k), expected[k]) << k;
    const auto* none = dynamic_cast<const CGraphComponentProperties*>(
        list[1]->GetProperties().Find(CGraphTemplateComponent::kComponentProperty));
    // A Project without arguments ends the projection, so the second rectangle has 0 where the
    // first has 2.
    EXPECT_EQ(none->GetValue(1), 0.0f);
}

TEST_F(ComponentParser, LoadedTextFieldGetsItsRunsBackFromTheReader)
{
    auto& field = Only<CGraphTextFieldComponent>(
        "BEG_TEXTCOMP(uid=\"t1\",HL,VB,-1) Date(dd.mm.yyyy,\"D1\") EOL Serial(\"1\",\"9\",1,1,zero,0,9,\"S1\") "
        "END_TEXTCOMP");
    // The archive gets a factory because it has to create the stored objects again by their class
    // when it reads them.
    qx::platform::BinArchive out(qx::test::EditorFactory());
    out.WriteObject(&field);
    qx::platform::BinArchive in(out.GetBytes(), qx::test::EditorFactory());
    auto loaded = in.ReadOwned<CGraphTextFieldComponent>();
    ASSERT_NE(loaded, nullptr);
    const auto& items = loaded->GetItems();
    // The date, the line end and the serial number must be back with their types and names. They
    // are rebuilt from the field's text by the reader that SetUp registered, so this fails without
    // that registration.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->GetField()->GetType(), 'D');
    EXPECT_STREQ(items[0]->GetField()->GetName(), "D1");
    EXPECT_EQ(items[1]->GetField()->GetType(), 'E');
    EXPECT_EQ(items[2]->GetField()->GetType(), 'S');
    EXPECT_STREQ(items[2]->GetField()->GetName(), "S1");
    EXPECT_FALSE(loaded->GetParseObjectLists().IsEmpty());
}

// A field read with a FIELD wider than its text is written that wide (its right-aligned run
// stays at the field's right edge) as it is copied, loaded and edited; a longer text widens it.
TEST_F(ComponentParser, AFieldReadWiderThanItsTextKeepsItsWidth)
{
    auto& field = Only<CGraphTextFieldComponent>("HEIGHT(2) FIELD(30) ALIGN(RIGHT) \"A\"");
    EXPECT_FLOAT_EQ(field.GetWrittenWidth(), 30.0f);
    qx::platform::BinArchive out(qx::test::EditorFactory());
    out.WriteObject(&field);
    qx::platform::BinArchive in(out.GetBytes(), qx::test::EditorFactory());
    auto loaded = in.ReadOwned<CGraphTextFieldComponent>();
    ASSERT_NE(loaded, nullptr);
    const auto copy = field.Duplicate(true);
    auto* duplicate = dynamic_cast<CGraphTextFieldComponent*>(copy.get());
    ASSERT_NE(duplicate, nullptr);
    // The original, the loaded field and the copy must all give the same width, since each of them
    // can be the one that is saved next.
    for (CGraphTextFieldComponent* text : {&field, loaded.get(), duplicate}) {
        EXPECT_FLOAT_EQ(text->GetWrittenWidth(), 30.0f);
        EXPECT_NE(text->GetTemplateText().find("Field(30.000000)\nAlign(Right)"), std::string::npos)
            << text->GetTemplateText();
    }
    // 26 letters at height 5 need more than 30 mm, so the field grows. The width that was read
    // acts as a lower limit.
    ASSERT_TRUE(field.SetText(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 5.0f));
    EXPECT_GT(field.GetWrittenWidth(), 30.0f);
    // The wider text has not replaced the limit: with a short text the width falls back to the 30
    // mm that were read.
    ASSERT_TRUE(field.SetText(u"AB", 2.0f));
    EXPECT_FLOAT_EQ(field.GetWrittenWidth(), 30.0f);
}

// A left-aligned field read with a FIELD narrower than its text is squeezed into it by the
// reader: it is written that narrow, also once copied or loaded; a text typed in widens it.
TEST_F(ComponentParser, ALeftAlignedFieldReadNarrowerThanItsTextKeepsItsWidth)
{
    // Eight letters at height 5 do not fit into 1 mm at their natural width, so a width measured
    // from the text would come out much larger than the one given.
    auto& field = Only<CGraphTextFieldComponent>("HEIGHT(5) FIELD(1) \"ABCDEFGH\"");
    qx::platform::BinArchive out(qx::test::EditorFactory());
    out.WriteObject(&field);
    qx::platform::BinArchive in(out.GetBytes(), qx::test::EditorFactory());
    auto loaded = in.ReadOwned<CGraphTextFieldComponent>();
    ASSERT_NE(loaded, nullptr);
    const auto copy = field.Duplicate(true);
    auto* duplicate = dynamic_cast<CGraphTextFieldComponent*>(copy.get());
    ASSERT_NE(duplicate, nullptr);
    for (CGraphTextFieldComponent* text : {&field, loaded.get(), duplicate}) {
        EXPECT_FLOAT_EQ(text->GetWrittenWidth(), 1.0f);
        EXPECT_NE(text->GetTemplateText().find("Field(1.000000)\nAlign(Left)"), std::string::npos)
            << text->GetTemplateText();
    }
    // Typing a text in gives up the narrow width. Otherwise the new letters would be squeezed into
    // 1 mm as well.
    ASSERT_TRUE(field.SetText(u"ABCDEFGHIJ", 5.0f));
    EXPECT_GT(field.GetWrittenWidth(), 1.0f);
}

TEST_F(ComponentParser, LoadingAnUnreadableTextEndsWithTheReadersError)
{
    CGraphTextFieldComponent field;
    // The same missing parenthesis as in the parse test. Setting and storing the text does not
    // parse it, so the error shows up only when the object is loaded.
    field.SetTemplateText("BEG_TEXTCOMP(uid=\"t1\",HL,VB,-1 \"A\" END_TEXTCOMP");
    qx::platform::BinArchive out(qx::test::EditorFactory());
    out.WriteObject(&field);
    qx::platform::BinArchive in(out.GetBytes(), qx::test::EditorFactory());
    try {
        in.ReadOwned<CGraphTextFieldComponent>();
        FAIL() << "loaded";
    } catch (const CParser::Exception& e) {
        // The reader's exception must pass through the archive unchanged, with its code, instead
        // of ending in a null object or another type of error.
        EXPECT_EQ(e.code, CParser::kErrParenthesis);
    }
}

}  // namespace

// ------------------------------------------------------------------ code and shape round trips

namespace {

// Returns one factory that is built on the first call and shared afterwards. It knows the
// component classes besides the editor's base classes, which the tests that archive a barcode
// need.
qx::platform::ClassFactory& ComponentFactory()
{
    static qx::platform::ClassFactory factory = [] {
        qx::platform::ClassFactory f;
        qx::editor::RegisterEditorBaseClasses(f);
        qx::components::RegisterComponentClasses(f);
        return f;
    }();
    return factory;
}

}  // namespace

TEST_F(ComponentParser, CodeAndShapeStatementsReadBackAsWritten)
{
    // A label for the failure message, a function that fills the symbology's settings, and the
    // data to encode. The settings are made in code, so the test starts from a component and not
    // from a text.
    struct Row {
        const char* what;
        std::function<void(CGraphBarcodeProperties&)> setUp;
        const char* content;
    };
    // The code type is set first in every row and the values belonging to it after that. The
    // two-dimensional rows use code type 20 and choose the symbol by its matrix type: 7 QR, 10
    // Aztec, 9 DotCode and 5 ECC200.
    const Row rows[] = {
        {"BC128", [](CGraphBarcodeProperties& s) { s.SetCodeType(7); s.SetBc128Mode(2); }, "1234"},
        {"SCC14 bearers",
         [](CGraphBarcodeProperties& s) {
             s.SetCodeType(10);
             s.SetFrame(1);
             s.SetFrameTopBottomOnly(1);
             s.SetFrameLineWidth(1.5f);
         },
         "1234567890123"},
        {"RSSLIM composite",
         [](CGraphBarcodeProperties& s) {
             s.SetCodeType(16);
             s.m_bComposite = 1;
             s.SetGpFlag(1);
             s.SetExtraValue(6.0f);
         },
         "0123456789012"},
        {"RSSEXP", [](CGraphBarcodeProperties& s) { s.SetCodeType(18); s.m_iRssSegments = 4; }, "(01)12345678901231"},
        {"EAN13 above", [](CGraphBarcodeProperties& s) { s.SetCodeType(6); s.SetTextPosition(0); }, "590123412345"},
        {"QR",
         [](CGraphBarcodeProperties& s) {
             s.SetCodeType(20);
             s.SetIdMatrixType(7);
             s.SetQrVersion(2);
             s.SetQrLevel(1);
             s.SetQuietZone(4.0f);
         },
         "abc"},
        {"Aztec",
         [](CGraphBarcodeProperties& s) {
             s.SetCodeType(20);
             s.SetIdMatrixType(10);
             s.SetAztecMode(3);
             s.SetAztecLayers(0);
             s.SetErrorCorrection(23);
             s.SetQuietZone(0.0f);
         },
         "abc"},
        {"DotCode",
         [](CGraphBarcodeProperties& s) {
             s.SetCodeType(20);
             s.SetIdMatrixType(9);
             s.SetRows(0);
             s.SetColumns(9);
             s.SetQuietZone(3.0f);
         },
         "12"},
        {"ECC200 fixed",
         [](CGraphBarcodeProperties& s) {
             s.SetCodeType(20);
             s.SetIdMatrixType(5);
             s.SetTextType(5);  // Data Matrix takes any byte: read as ASCII
             s.SetRows(12);
             s.SetColumns(12);
         },
         "1234567"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CGraphBarcodeComponent code;
        code.SetLayerId(0, false);
        row.setUp(*code.GetSymbology());
        // The uid and the name both contain a quote, so each round trip also checks that quotes
        // are doubled in writing and taken back in reading.
        code.SetUid("u\"1");
        code.SetName("x\"y");
        auto constant = std::make_unique<CPrompt>();
        // Type C marks the field as constant text, the type the parser gives a quoted string.
        constant->SetType('C');
        constant->SetValue(row.content);
        std::vector<std::unique_ptr<CDynamicFieldRef>> content;
        content.push_back(std::make_unique<CDynamicFieldRef>());
        content.back()->SetField(std::move(constant));
        EXPECT_TRUE(code.SetBarcodeText(content, true, false)) << code.GetTemplateText();
        const std::string text = code.GetTemplateText();

        auto& read = Only<CGraphBarcodeComponent>(text);
        CGraphBarcodeProperties expected(*code.GetSymbology());
        // Compares the symbology as a whole, so a setting that is lost in the text shows up even
        // if the text itself looks the same.
        EXPECT_TRUE(read.GetSymbology()->IsEqual(expected)) << text;
        EXPECT_EQ(read.GetComponentName(), "x\"y");
        ASSERT_EQ(read.GetDynamicElements().size(), 1u);
        EXPECT_EQ(TextOf(*read.GetDynamicElements()[0]), row.content);
        // Layer and uid are set to the values of the original before writing, so that the
        // comparison depends on the code's own settings and content.
        read.SetLayerId(0, false);
        read.SetUid("u\"1");
        read.UpdateTemplateText();
        EXPECT_EQ(read.GetTemplateText(), text);

        // The clipboard record: one word after the base's part; loading rebuilds the
        // content from the text, and storing again gives the same bytes.
        code.UpdateDynamicPaths();
        qx::platform::BinArchive out(ComponentFactory());
        out.WriteObject(&code);
        qx::platform::BinArchive in(out.GetBytes(), ComponentFactory());
        auto loaded = in.ReadOwned<CGraphBarcodeComponent>();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetTemplateText(), text);
        ASSERT_EQ(loaded->GetDynamicElements().size(), 1u);
        EXPECT_EQ(TextOf(*loaded->GetDynamicElements()[0]), row.content);
        qx::platform::BinArchive again(ComponentFactory());
        again.WriteObject(loaded.get());
        const auto& a = again.GetBytes();
        const auto& b = out.GetBytes();
        // The form with four iterators stops at the shorter sequence, so the arrays may differ in
        // length. They are equal only if both iterators reach their ends; otherwise the first one
        // gives the offset for the message.
        const auto differ = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        EXPECT_TRUE(differ.first == a.end() && differ.second == b.end())
            << "first difference at byte " << (differ.first - a.begin()) << " of " << a.size() << "/" << b.size();
    }

    CGraphEllipseComponent ellipse;
    ellipse.SetLayerId(1, false);
    // The corners (1,2) and (9,6) in millimetres, in the same order as the points the parser gives
    // for an ellipse.
    ellipse.SetPoints({{10000, 20000}, {10000, 60000}, {90000, 60000}, {90000, 20000}});
    // An arc from 30 to 120 degrees of kind 1, the kind ARC_OPEN gives. Being only part of a turn,
    // it must keep its angles through the text.
    ellipse.SetArc(30, 120, 1);
    ASSERT_TRUE(ellipse.UpdateTemplateText()) << ellipse.GetTemplateText();
    auto& arc = Only<CGraphEllipseComponent>(ellipse.GetTemplateText());
    EXPECT_EQ(arc.GetPoints(), ellipse.GetPoints());
    EXPECT_EQ(arc.GetStartAngle(), 30);
    EXPECT_EQ(arc.GetEndAngle(), 120);
    EXPECT_EQ(arc.GetArcKind(), 1);
}

// Every 2-D code type that can be marked with every text type: saved, opened and saved
// again, the same text, and the text type the page showed is the one it shows again where
// the code writes it (QR codes right behind their case switch).
TEST_F(ComponentParser, EveryTwoDimensionalCodeWithEveryTextTypeIsSavedAgainAsRead)
{
    // Data Matrix ECC 000 to 140 are not built (their text is refused when read).
    for (int type = 5; type <= 11; ++type)
        for (int textType = 0; textType <= 5; ++textType) {
            // Seven matrix types with six text types make 42 combinations, and the trace names the
            // one that fails.
            SCOPED_TRACE("type " + std::to_string(type) + ", text type " + std::to_string(textType));
            CGraphBarcodeComponent code;
            code.SetLayerId(0, false);
            code.SetUid("q1");
            CGraphBarcodeProperties& s = *code.GetSymbology();
            s.SetCodeType(20);
            s.SetIdMatrixType(type);
            s.SetTextType(textType);
            // Type 9 gets a quiet zone of 3, type 10 none, and the others 2. The branches below
            // then fill in the sizes, modes or correction levels of single types.
            s.SetQuietZone(type == 9 ? 3.0f : type == 10 ? 0.0f : 2.0f);
            if (type == 9) {
                s.SetRows(0);
                s.SetColumns(9);
            } else if (type == 10) {
                s.SetAztecMode(3);
                s.SetErrorCorrection(23);
            } else if (type == 11) {
                s.SetErrorCorrection(2);
            }
            auto constant = std::make_unique<CPrompt>();
            constant->SetType('C');
            // Text type 1 stands for capital letters, as the word table further down shows, so it
            // gets letters as data. The other text types get digits, and so does type 8
            // throughout.
            constant->SetValue(textType == 1 && type != 8 ? "AB" : "12");
            std::vector<std::unique_ptr<CDynamicFieldRef>> content;
            content.push_back(std::make_unique<CDynamicFieldRef>());
            content.back()->SetField(std::move(constant));
            code.SetBarcodeText(content, true, false);
            const std::string saved = code.GetTemplateText();
            // Checked first because a parse error inside Only would end the test with an
            // exception; this way the failure shows the code and the saved text.
            ASSERT_EQ(ParseErrorOf(saved), -1) << saved;
            auto& read = Only<CGraphBarcodeComponent>(saved);
            read.SetLayerId(0, false);
            read.SetUid("q1");
            read.UpdateTemplateText();
            EXPECT_EQ(read.GetTemplateText(), saved);
            // For the other types the text type is not compared, just the saved text. With these
            // two it has to come back as it was set.
            if (type == 7 || type == 8) {
                EXPECT_EQ(read.GetSymbology()->GetTextType(), textType) << saved;
            }
        }
    // The words of the older Data Matrix levels, numbered as the code's record numbers them.
    const char* const words[] = {"NUM", "UPALPHA", "UPALPHANUM", "UPALPHANUMDOT", "ASCII128", "ASCII"};
    for (int textType = 0; textType <= 5; ++textType) {
        // No data follows the statement, yet one code component is expected, with its text type
        // already set from the word.
        const std::string text = std::string("IDMatrix(ECC050,") + words[textType] + ",L0,1.000)";
        SCOPED_TRACE(text);
        ASSERT_EQ(ParseErrorOf(text), -1);
        auto& read = Only<CGraphBarcodeComponent>(text);
        EXPECT_EQ(read.GetSymbology()->GetTextType(), textType);
    }
}
