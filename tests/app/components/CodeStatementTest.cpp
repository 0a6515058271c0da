/*
 * Compares the template text that barcode, ellipse and logo components write with the expected
 * statements, and checks what follows from that text: rebuilding, matrix sizes, copies, field
 * replacement, scaling and drawing. A test sets property values and content, lets the component
 * write and read its text, and then looks at the text, the properties or the transform. CodeTest
 * supplies a database with the font; CodeInEditor adds the global editor session, which has to be
 * taken away again after each test. Lengths are in units of 10000 to the millimetre.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/components/CGraphEllipseComponent.h"
#include "app/components/CGraphLogoComponent.h"
#include "app/components/CurrentShift.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/CLayer.h"
#include "core/barcode/matrix/CIDMatrix.h"
#include "core/graphics/fields/CDate.h"
#include "core/graphics/paths/PPath.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/CShift.h"
#include "core/templatetext/CTemplate.h"
#include "platform/diagram/Node.h"
#include "uikit/DeviceContext.h"
#include "tests/support/ui/UiTestSupport.h"
#include <QImage>
#include "tests/app/editorbase/EditorBaseFixtures.h"
#include "tests/support/TestFonts.h"

using qx::diagram::IntPoint;

namespace {

// The statement line starting with head ("BC(", "IDMatrix(", "Arc(", "Logo(").
std::string Statement(const std::string& text, const std::string& head)
{
    // An absent statement gives an empty string, so the comparison fails with the full text
    // printed instead of substr throwing.
    const std::size_t at = text.find(head);
    if (at == std::string::npos)
        return {};
    const std::size_t end = text.find(')', text.find(head == "Logo(" ? "\"," : head, at));
    // The added 1 keeps the closing bracket in the result.
    return text.substr(at, end - at + 1);
}

// Builds a content run with fixed text. The run owns the field, and the caller owns the run.
std::unique_ptr<CDynamicFieldRef> Constant(const char* text)
{
    auto field = std::make_unique<CPrompt>();
    field->SetType('C');
    field->SetValue(text);
    auto ref = std::make_unique<CDynamicFieldRef>();
    ref->SetField(std::move(field));
    return ref;
}

std::unique_ptr<CDynamicFieldRef> Date(const char* name, std::vector<int> items)
{
    // Builds a date run from format codes. The name matters as much as the format, because
    // ReplaceDynamicFields finds the field to replace by it.
    auto date = std::make_unique<CDate>();
    date->SetFormat(items.data(), static_cast<int>(items.size()), CDateOffset{});
    date->SetType('D');
    date->SetName(name);
    // A fixed time keeps the field's text, and with it the template text, the same on every run.
    CTimeRecord fixed;
    fixed.day = 24;
    fixed.month = 12;
    fixed.year = 2026;
    date->SetFixedTime(fixed);
    auto ref = std::make_unique<CDynamicFieldRef>();
    ref->SetField(std::move(date));
    return ref;
}

// Gives the text set for direct editing. The component must still have its text property, since
// the result of the lookup is dereferenced at once.
CGraphTextProperties& Font(CGraphBarcodeComponent& code)
{
    return *dynamic_cast<CGraphTextProperties*>(code.GetProperties().Find(CGraphBarcodeComponent::kTextProperty));
}

// Prepares a code without writing its text; the caller does that with UpdateTemplateText or
// SetBarcodeText once its own values are in.
std::unique_ptr<CGraphBarcodeComponent> Code(const std::function<void(CGraphBarcodeProperties&)>& setUp)
{
    auto code = std::make_unique<CGraphBarcodeComponent>();
    // This layer number is the L0 at the end of the expected statements.
    code->SetLayerId(0, false);
    // The test database has no fonts: without a name no Font line is written.
    Font(*code).m_strFontName.clear();
    setUp(*code->GetSymbology());
    return code;
}

// The selected database has the stroke font "STAND-1L" the codes' texts need.
class CodeTest : public qx::test::EditorDatabase {
protected:
    // The base goes first because it provides the db that the font is added to. If the font cannot
    // be added, the fatal check keeps the test body from running.
    void SetUp() override
    {
        EditorDatabase::SetUp();
        ASSERT_NE(qx::test::AddTickFont(db), nullptr);
    }
};

// Inside the editor, whose session gives the database with the font: codes are read and
// scaled there.
class CodeInEditor : public CodeTest {
protected:
    // The session gets its services before it is installed, so whoever asks for it finds them in
    // place.
    void SetUp() override
    {
        CodeTest::SetUp();
        session.services = &services;
        qx::editor::SetEditorSession(&session);
    }
    // The reverse order of SetUp: the global pointer is cleared while the session member still
    // exists, and only then is the base taken down.
    void TearDown() override
    {
        qx::editor::SetEditorSession(nullptr);
        CodeTest::TearDown();
    }
    qx::test::FakeEditorSession session;
};

// The empty fixtures group the tests and choose their surroundings: statements and scaling run
// with an editor session, while sizing, copies and shapes have just the database.
class CodeStatement : public CodeInEditor {};
class CodeSizing : public CodeTest {};
class CodeCopies : public CodeTest {};
class CodeScaling : public CodeInEditor {};
class ShapeStatements : public CodeTest {};

}  // namespace

TEST_F(CodeStatement, LinearStatementsPerSymbology)
{
    struct Row {
        const char* what;
        std::function<void(CGraphBarcodeProperties&)> setUp;
        const char* statement;
        // Whether the reader must accept the statement. False only means that the result is not
        // checked.
        bool reads;
    };
    // Values taken from the set show up in fixed places: the defaults give 1.000, 20.000 and
    // 10.000 for module width, height and quiet zone, then DOWN for text position 2 and on for
    // check digit 1. Code type 7 puts its mode, -1, in front of the position. Type 17 shares the
    // name RSSLIM with type 16 but has the plain tail of ratios, and type 25 is written without a
    // name.
    const Row rows[] = {
        {"defaults", [](CGraphBarcodeProperties&) {}, "BC(EAN128,1.000,20.000,10.000,off,DOWN,on,2.000,2.000,1.000,L0)",
         true},
        {"BC128", [](CGraphBarcodeProperties& s) { s.SetCodeType(7); },
         "BC(BC128,1.000,20.000,10.000,off,-1,DOWN,on,2.000,2.000,1.000,L0)", true},
        // The bearer values take the place of the second and third ratio.
        {"SCC14", [](CGraphBarcodeProperties& s) { s.SetCodeType(10); },
         "BC(SCC14,1.000,20.000,10.000,off,off,DOWN,on,2.000,off,off,2.000,L0)", true},
        {"RSSLIM", [](CGraphBarcodeProperties& s) { s.SetCodeType(16); },
         "BC(RSSLIM,1.000,20.000,10.000,off,DOWN,on,off,2.000,off,off,L0)", true},
        {"RSSLIM composite",
         [](CGraphBarcodeProperties& s) {
             // Compared with the plain RSSLIM row, switching composite on puts
             // 1.000,2.000,1.000,off behind it. The extra value, 5.000, follows the flag that
             // SetGpFlag turns on; with that flag off, no value is written.
             s.SetCodeType(16);
             s.m_bComposite = 1;
             s.m_bLinearPart = 1;
             s.SetGpFlag(1);
             s.SetExtraValue(5.0f);
         },
         "BC(RSSLIM,1.000,20.000,10.000,off,DOWN,on,off,2.000,on,1.000,2.000,1.000,off,on,5.000,L0)", true},
        {"type 17", [](CGraphBarcodeProperties& s) { s.SetCodeType(17); },
         "BC(RSSLIM,1.000,20.000,10.000,off,DOWN,on,2.000,2.000,1.000,L0)", false},
        {"type 25", [](CGraphBarcodeProperties& s) { s.SetCodeType(25); },
         "BC(1.000,20.000,10.000,off,DOWN,on,2.000,2.000,1.000,L0)", false},
        {"PZN check on",
         [](CGraphBarcodeProperties& s) {
             // A check digit of 1 is written as off for this code type, while the defaults row
             // writes the same 1 as on.
             s.SetCodeType(19);
             s.SetCheckDigit(1);
         },
         "BC(PZN,1.000,20.000,10.000,off,DOWN,off,2.000,2.000,1.000,L0)", true},
        {"EAN13 above",
         [](CGraphBarcodeProperties& s) {
             // Position 1 is still written as DOWN here, and so it is for SCC14 below; this
             // statement also carries a single ratio instead of three.
             s.SetCodeType(6);
             s.SetTextPosition(1);
         },
         "BC(EAN13,1.000,20.000,10.000,off,DOWN,on,2.000,L0)", true},
        {"SCC14 above",
         [](CGraphBarcodeProperties& s) {
             s.SetCodeType(10);
             s.SetTextPosition(1);
         },
         "BC(SCC14,1.000,20.000,10.000,off,off,DOWN,on,2.000,off,off,2.000,L0)", true},
        {"BC39 above",
         [](CGraphBarcodeProperties& s) {
             // Here position 1 does become UP, which sets this code apart from the EAN13 and SCC14
             // rows.
             s.SetCodeType(2);
             s.SetTextPosition(1);
         },
         "BC(BC39,1.000,20.000,10.000,off,UP,on,2.000,2.000,1.000,L0)", true},
        {"BC25I", [](CGraphBarcodeProperties& s) { s.SetCodeType(1); },
         "BC(BC25I,1.000,20.000,10.000,off,DOWN,on,off,2.000,2.000,L0)", false},
        {"RSSEXP", [](CGraphBarcodeProperties& s) { s.SetCodeType(18); },
         "BC(RSSEXP,1.000,20.000,10.000,off,DOWN,on,2.000,0.100,22,L0)", true},
        {"RSS14S", [](CGraphBarcodeProperties& s) { s.SetCodeType(14); },
         "BC(RSS14S,1.000,20.000,10.000,off,DOWN,on,off,2.000,0.100,off,L0)", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto code = Code(row.setUp);
        // The text is written before it is read, so the statement can be compared even for rows
        // whose build may fail.
        const bool built = code->UpdateTemplateText();
        const std::string& text = code->GetTemplateText();
        EXPECT_EQ(Statement(text, "BC("), row.statement) << text;
        if (row.reads) {
            EXPECT_TRUE(built) << text;
        }
        // The text set's lines come first.
        EXPECT_EQ(text.rfind("Align(Left)\nHeight(5.000)\nSpacing(", 0), 0u) << text;
    }
}

TEST_F(CodeStatement, MatrixStatementsPerType)
{
    struct Row {
        const char* what;
        std::function<void(CGraphBarcodeProperties&)> setUp;
        const char* statement;
    };
    const Row rows[] = {
        {"QR",
         [](CGraphBarcodeProperties& s) {
             // V1 comes from the version and NUM from text type 0. The mode was not set, so M-2
             // shows its default of -2.
             s.SetIdMatrixType(7);
             s.SetQrVersion(1);
             s.SetTextType(0);
             s.SetQuietZone(2.0f);
         },
         "IDMatrix(QR,V1,L0,M-2,0NUM,L0,2.000)"},
        {"ECC050",
         [](CGraphBarcodeProperties& s) {
             // Text type 5 is written as ASCII for this type, while the ECC200 row with the same
             // text type leaves the word out.
             s.SetIdMatrixType(1);
             s.SetTextType(5);
             s.SetQuietZone(1.0f);
         },
         "IDMatrix(ECC050,ASCII,L0,1.000)"},
        // ECC 200 is ASCII (as a new code and a statement without a text type have it); another
        // text type a statement gave is written.
        {"ECC200 automatic",
         [](CGraphBarcodeProperties& s) {
             s.SetIdMatrixType(5);
             s.SetTextType(5);
             s.SetQuietZone(1.0f);
         },
         "IDMatrix(ECC200,L0,1.000)"},
        {"ECC200 of digits",
         [](CGraphBarcodeProperties& s) {
             s.SetIdMatrixType(5);
             s.SetTextType(0);
             s.SetQuietZone(1.0f);
         },
         "IDMatrix(ECC200,NUM,L0,1.000)"},
        {"DotCode",
         [](CGraphBarcodeProperties& s) {
             // Rows and columns come first, then the unset gap as 0.000; the quiet zone closes the
             // statement after the layer.
             s.SetIdMatrixType(9);
             s.SetRows(2);
             s.SetColumns(3);
             s.SetQuietZone(3.0f);
         },
         "IDMatrix(DotCode,2,3,0.000,I0,F0,L0,3.000)"},
        {"Aztec",
         [](CGraphBarcodeProperties& s) {
             s.SetIdMatrixType(10);
             s.SetAztecMode(3);
             s.SetAztecLayers(0);
             s.SetErrorCorrection(23);
             s.SetQuietZone(0.0f);
         },
         "IDMatrix(Aztec,3,0,23,L0,0.000)"},
        {"PDF417",
         [](CGraphBarcodeProperties& s) {
             // NONE stands where a compaction would, as the row sets only the error correction (2)
             // and the quiet zone (2.000).
             s.SetIdMatrixType(11);
             s.SetErrorCorrection(2);
             s.SetQuietZone(2.0f);
         },
         "IDMatrix(PDF417,NONE,2,L0,2.000)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Code type 20 selects the matrix statement and is set first, so the rows need to name
        // only the matrix type and its values.
        auto code = Code([&row](CGraphBarcodeProperties& s) {
            s.SetCodeType(20);
            row.setUp(s);
        });
        std::vector<std::unique_ptr<CDynamicFieldRef>> content;
        content.push_back(Constant("12345"));
        // Only the content is handed over here; the text is written by the UpdateTemplateText call
        // below, whose result is the one checked.
        code->SetBarcodeText(content, false, false);
        // ECC 000-140 symbols are not encoded: only the others must build.
        const bool built = code->UpdateTemplateText();
        if (code->GetSymbology()->GetIdMatrixType() > 4) {
            EXPECT_TRUE(built) << code->GetTemplateText();
        }
        const std::string& text = code->GetTemplateText();
        EXPECT_EQ(Statement(text, "IDMatrix("), row.statement) << text;
        EXPECT_EQ(text.rfind("FillParam(DOT,NORMAL,NO,NO,100.0,1000.0,500.0,0.0,1,45.0,YES,YES,YES)\nIDMatrix(", 0),
                  0u)
            << text;
        EXPECT_NE(text.find(")\"12345\"\n"), std::string::npos) << text;
    }

    // Representation 3 changes DOT to SWIPE and adds two values to the end of the fill line: the
    // jump distance, 12.000, and the line displacement, 3.000.
    auto swipe = Code([](CGraphBarcodeProperties& s) {
        s.SetCodeType(20);
        s.SetRepresentation(3);
        s.SetJumpDistance(12.0f);
        s.SetLineDisplacement(3.0f);
    });
    swipe->UpdateTemplateText();
    EXPECT_EQ(swipe->GetTemplateText().rfind("FillParam(SWIPE,NORMAL,NO,NO,100.0,1000.0,500.0,0.0,1,45.0,YES,YES,YES,"
                                             "12.000,3.000)\n",
                                             0),
              0u);
}

TEST_F(CodeStatement, ParameterLinesUidAndName)
{
    struct Row {
        int index;
        bool lines;
    };
    // Tests both ends of the range: the lines are written for 2 to 1024. Index 1 needs none, as it
    // is the one the closing line goes back to, and 1025 is out of range.
    for (const Row row : {Row{2, true}, Row{1, false}, Row{1024, true}, Row{1025, false}}) {
        SCOPED_TRACE(row.index);
        auto code = Code([](CGraphBarcodeProperties&) {});
        std::vector<std::unique_ptr<CDynamicFieldRef>> content;
        content.push_back(Constant("1234"));
        code->SetBarcodeText(content, false, false);
        code->SetParameterIndex(row.index, 0);
        code->UpdateTemplateText();
        const std::string& text = code->GetTemplateText();
        const std::string first = "Parameter(" + std::to_string(row.index) + ")\n";
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text begins with the line.
        EXPECT_EQ(text.rfind(first, 0) == 0, row.lines) << text;
        // The tail is 13 characters, the line break and "Parameter(1)", so the text ends without a
        // break after it. The length test comes first to keep the subtraction from wrapping round.
        EXPECT_EQ(text.size() > 13 && text.substr(text.size() - 13) == "\nParameter(1)", row.lines) << text;
        if (row.lines) {
            // The content has to stand between the two parameter lines, or it would not be written
            // under the chosen parameter.
            EXPECT_LT(text.find("\"1234\""), text.rfind("Parameter(1)"));
        }
    }

    auto named = Code([](CGraphBarcodeProperties&) {});
    named->SetUid("a");
    named->SetName("n");
    named->UpdateTemplateText();
    EXPECT_NE(named->GetTemplateText().find("BC(uid=\"a\",name=\"n\",EAN128,"), std::string::npos);
    // Giving the font a name brings the Font line back, in front of the BC statement. A quote
    // inside a name is doubled, so F"1 is written as F""1, and the code's own name follows the
    // same rule.
    Font(*named).m_strFontName = "F\"1";
    Font(*named).m_iSystemFont = 1;
    named->SetName("x\"y");
    named->UpdateTemplateText();
    EXPECT_NE(named->GetTemplateText().find("Font(\"F\"\"1\",1)\nBC(uid=\"a\",name=\"x\"\"y\",EAN128,"),
              std::string::npos)
        << named->GetTemplateText();
}

TEST_F(CodeStatement, RebuildsOnlyAChangedText)
{
    auto code = Code([](CGraphBarcodeProperties& s) { s.SetCodeType(7); });
    std::vector<std::unique_ptr<CDynamicFieldRef>> content;
    content.push_back(Constant("1234"));
    EXPECT_TRUE(code->SetBarcodeText(content, true, false));
    // The count is taken after the first build, so it shows whether the next update built again.
    // An unchanged text still answers true.
    const int builds = code->GetTemplate()->GetBuildCount();
    EXPECT_TRUE(code->UpdateTemplateText());
    EXPECT_EQ(code->GetTemplate()->GetBuildCount(), builds);

    // A module width the reader refuses: false, the text kept, the valid flag cleared.
    code->GetSymbology()->SetModuleWidth(0.0f);
    EXPECT_FALSE(code->UpdateTemplateText());
    // The refused value stays in the text and nothing is rolled back, unlike in
    // ReplaceDynamicFields, which restores the old field and text.
    EXPECT_NE(code->GetTemplateText().find("BC(BC128,0.000,"), std::string::npos);
    EXPECT_FALSE(code->IsTemplateValid());
}

TEST_F(CodeStatement, ContentHelpers)
{
    auto code = Code([](CGraphBarcodeProperties&) {});
    code->GetProperties().Find(CGraphBarcodeComponent::kTextProperty);
    std::vector<std::unique_ptr<CDynamicFieldRef>> content;
    content.push_back(Constant("12"));
    // A field of type 'E' is a line end, and it is what makes HasLineBreak answer true.
    auto lineEnd = std::make_unique<CPrompt>();
    lineEnd->SetType('E');
    content.push_back(std::make_unique<CDynamicFieldRef>());
    content.back()->SetField(std::move(lineEnd));
    code->SetBarcodeText(content, false, false);
    EXPECT_TRUE(code->HasLineBreak());
    // The text set's height went into the given runs and the copies.
    EXPECT_EQ(content[0]->m_fHeight, 5.0f);
    EXPECT_EQ(code->GetDynamicElements()[0]->m_fHeight, 5.0f);
    // The view receives plain pointers to the component's own runs and not copies, so it must not
    // be used after the component changes its content or is gone.
    std::vector<CDynamicFieldRef*> view;
    code->CopyDynamicElements(view);
    ASSERT_EQ(view.size(), 2u);
    EXPECT_EQ(view[0], code->GetDynamicElements()[0].get());
    EXPECT_TRUE(code->IsNotIDMatrix());
    code->GetSymbology()->SetCodeType(20);
    EXPECT_FALSE(code->IsNotIDMatrix());
}

// ---------------------------------------------------------------- Data Matrix size

TEST_F(CodeSizing, NumericCapacities)
{
    struct Row {
        int rows, columns, digits;
    };
    // Rows and columns are not interchangeable: 8 by 18 holds 10 digits, but 18 by 8 is no size
    // and gives 0, as does 13 by 13.
    for (const Row r : {Row{10, 10, 6}, Row{144, 144, 3116}, Row{8, 18, 10}, Row{16, 48, 98}, Row{13, 13, 0},
                        Row{18, 8, 0}})
        EXPECT_EQ(CGraphBarcodeComponent::NumericCapacity(r.rows, r.columns), r.digits) << r.rows << "x" << r.columns;
}

TEST_F(CodeSizing, AutoSizeAndFixedSize)
{
    struct Row {
        std::u16string text;
        int size;
    };
    // Six digits just fill 10 by 10 and a seventh moves on to 12 by 12. The largest square, 144 by
    // 144, holds 3116 digits, so 3117 fit nowhere and give 0.
    for (const Row& r : {Row{u"123456", 10}, Row{u"1234567", 12}, Row{std::u16string(3117, u'1'), 0}}) {
        // Starting at -1 shows that both results are written even when no size fits.
        int rows = -1, columns = -1;
        CGraphBarcodeComponent::AutoSize(rows, columns, r.text);
        EXPECT_EQ(rows, r.size) << r.text.size();
        EXPECT_EQ(columns, r.size) << r.text.size();
    }

    auto code = Code([](CGraphBarcodeProperties& s) {
        s.SetCodeType(20);
        s.SetIdMatrixType(5);
        s.SetTextType(5);
        s.SetRows(10);
        s.SetColumns(10);
    });
    int rows = 0, columns = 0;
    // On refusal the two arguments receive the size the content needs: seven digits do not fit the
    // fixed 10 by 10 and call for 12 by 12.
    EXPECT_FALSE(code->CheckFixedSize(rows, columns, u"1234567"));
    EXPECT_EQ(rows, 12);
    EXPECT_EQ(columns, 12);
    EXPECT_TRUE(code->CheckFixedSize(rows, columns, u"123456"));
    // The check is for ECC 200 (type 5). With type 7 the same seven digits pass, although rows and
    // columns are still 10.
    code->GetSymbology()->SetIdMatrixType(7);
    EXPECT_TRUE(code->CheckFixedSize(rows, columns, u"1234567"));

    // Written with content that does not fit: no size, and the set is automatic again.
    code->GetSymbology()->SetIdMatrixType(5);
    std::vector<std::unique_ptr<CDynamicFieldRef>> content;
    content.push_back(Constant("1234567"));
    // Writing the text also changes the set: the fixed size that is too small is dropped, and 0
    // rows and columns mean automatic.
    code->SetBarcodeText(content, true, false);
    EXPECT_NE(code->GetTemplateText().find("IDMatrix(ECC200,L0,"), std::string::npos) << code->GetTemplateText();
    EXPECT_EQ(code->GetSymbology()->GetRows(), 0);
    EXPECT_EQ(code->GetSymbology()->GetColumns(), 0);
    // Asks about the content the code holds now, the seven digits, and not about the size in the
    // set.
    EXPECT_FALSE(code->FitsMatrixSize(10, 10));
    EXPECT_TRUE(code->FitsMatrixSize(12, 12));
    code->AutoSizeContent(rows, columns);
    EXPECT_EQ(rows, 12);

    // Longer than the encoder's input: does not fit, nothing written past it.
    EXPECT_EQ(CGraphBarcodeComponent::FitTest(144, 144, std::u16string(8000, u'1')), 0);

    CGraphBarcodeComponent bare;
    // Without a symbology set both questions are answered with false, so callers need not look for
    // the set first.
    bare.GetProperties().Remove(CGraphBarcodeComponent::kSymbologyProperty);
    EXPECT_FALSE(bare.CheckFixedSize(rows, columns, u"1"));
    EXPECT_FALSE(bare.FitsMatrixSize(10, 10));
}

TEST_F(CodeSizing, CurrentShiftWalksFromTheSecond)
{
    // Every day: early 06:00 "F", late 14:00 "S", night 22:00 "N".
    CShift shift({CShiftCode(0, 6, 0, "F"), CShiftCode(0, 14, 0, "S"), CShiftCode(0, 22, 0, "N")});
    struct Row {
        int hour, minute;
        const char16_t* code;
    };
    // The walk starts with the first code as its answer and moves on while the next start has been
    // reached. 05:00 is before each start, so it stays with F; 13:59 is still F, and 14:00 is
    // already S.
    for (const Row r : {Row{5, 0, u"F"}, Row{6, 0, u"F"}, Row{13, 59, u"F"}, Row{14, 0, u"S"}, Row{23, 0, u"N"}})
        EXPECT_EQ(qx::components::CurrentShiftText(shift, {3, r.hour, r.minute}), r.code) << r.hour << ":" << r.minute;
    // A shift of a later weekday stops the walk; of an earlier one is passed.
    CShift week({CShiftCode(1, 0, 0, "A"), CShiftCode(4, 0, 0, "B")});
    // On weekday 2 the second code, for weekday 4, is still to come, so A stays. On weekday 5 it
    // has been passed, and B is the answer although its start lies on an earlier day.
    EXPECT_EQ(qx::components::CurrentShiftText(week, {2, 12, 0}), u"A");
    EXPECT_EQ(qx::components::CurrentShiftText(week, {5, 12, 0}), u"B");
    // With no codes at all the answer is an empty text.
    EXPECT_EQ(qx::components::CurrentShiftText(CShift({}), {1, 0, 0}), u"");
}

// ---------------------------------------------------------------- copies and fields

TEST_F(CodeCopies, DuplicateGivesANewUidAndTheSameStatement)
{
    auto code = Code([](CGraphBarcodeProperties&) {});
    code->SetUid("old");
    std::vector<std::unique_ptr<CDynamicFieldRef>> content;
    content.push_back(Constant("1234"));
    code->SetBarcodeText(content, true, false);
    code->SetTransform(qx::diagram::Xform::Translation(1000, 2000));
    code->SetParameterIndex(3, 0);
    code->UpdateTemplateText();
    // Duplicate(true) makes a copy with a uid of its own, so the two texts can be compared only
    // once each has had its uid cut out.
    auto copy = code->Duplicate(true);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->m_strUid.size(), 37u);
    // Cuts the first occurrence of the uid and returns a text without it unchanged; the quotes
    // around it stay in both texts.
    auto without = [](std::string text, const std::string& uid) {
        const std::size_t at = text.find(uid);
        return at == std::string::npos ? text : text.erase(at, uid.size());
    };
    EXPECT_EQ(without(copy->GetTemplateText(), copy->m_strUid), without(code->GetTemplateText(), "old"));
    EXPECT_EQ(copy->GetPoints(), code->GetPoints());
    EXPECT_EQ(copy->GetTransform(), code->GetTransform());
    EXPECT_EQ(copy->GetParameterIndex(), 3);

    auto matrix = Code([](CGraphBarcodeProperties& s) { s.SetCodeType(20); });
    // Property 40 is set to 1 so that the check below can tell a reset from a plain copy: the
    // duplicate must have the property, with the value 0.
    matrix->GetProperties().Add(std::make_shared<qx::diagram::IntProperty>(40, 1));
    auto matrixCopy = matrix->Duplicate(true);
    ASSERT_NE(matrixCopy->GetProperties().Find(40), nullptr);
    EXPECT_EQ(matrixCopy->GetProperties().Find(40)->GetInt(), 0);
}

TEST_F(CodeCopies, ReplaceDynamicFieldsChecksAndRollsBack)
{
    // Each block gets a fresh EAN13 code, because a replacement changes it. The content is "12"
    // and a ddmm date, six digits in all.
    auto make = [] {
        auto code = Code([](CGraphBarcodeProperties& s) { s.SetCodeType(6); });
        std::vector<std::unique_ptr<CDynamicFieldRef>> content;
        content.push_back(Constant("12"));
        content.push_back(Date("D1", {1, 1, 10, 10}));  // ddmm
        code->SetBarcodeText(content, true, false);
        return code;
    };
    {
        // dd.mm makes the EAN13 content refused: the old field stays.
        auto code = make();
        const std::string before = code->GetTemplateText();
        std::vector<std::unique_ptr<CDynamicFieldRef>> given;
        given.push_back(Date("D1", {1, 1, 34, 10, 10}));
        // Set to the opposite of the expected outcome, so the result must have been written by the
        // call.
        bool valid = true;
        EXPECT_FALSE(code->ReplaceDynamicFields(given, valid));
        EXPECT_FALSE(valid);
        EXPECT_EQ(code->GetTemplateText(), before);
        // Restoring the text is not enough: the field itself has to be the old one too, or the
        // next update would write the refused content again.
        EXPECT_EQ(std::string(code->GetDynamicElements()[1]->GetField()->GetDisplayText()).find('.'),
                  std::string::npos);
    }
    {
        // Another kind of the same name: nothing replaced.
        auto code = make();
        auto serial = std::make_unique<CSerial>();
        serial->SetType('S');
        // The name matches but the class is another, so the field is not taken even though the
        // lookup by name succeeds.
        serial->SetName("D1");
        std::vector<std::unique_ptr<CDynamicFieldRef>> given;
        given.push_back(std::make_unique<CDynamicFieldRef>());
        given.back()->SetField(std::move(serial));
        bool valid = true;
        EXPECT_FALSE(code->ReplaceDynamicFields(given, valid));
        EXPECT_FALSE(valid);
    }
    {
        // Digits only (yyyy): taken, the text rebuilt.
        auto code = make();
        const std::string before = code->GetTemplateText();
        std::vector<std::unique_ptr<CDynamicFieldRef>> given;
        // Four digits take the place of four digits, so the content keeps its length and its
        // digits only, and EAN13 accepts it.
        given.push_back(Date("D1", {16, 1, 2, 3}));
        bool valid = false;
        EXPECT_TRUE(code->ReplaceDynamicFields(given, valid));
        EXPECT_TRUE(valid);
        EXPECT_NE(code->GetTemplateText(), before);
    }
}

// ---------------------------------------------------------------- scaling

TEST_F(CodeScaling, AnchorsFromHandles)
{
    // Entry h holds the horizontal and vertical anchor for handle h. Horizontal anchor 2 keeps the
    // right edge in place, as the scaling test below uses it, so handles 2, 3 and 4 hold that
    // edge.
    const std::pair<int, int> expected[] = {{1, 3}, {5, 3}, {2, 3}, {2, 5}, {2, 4}, {5, 4}, {1, 4}, {1, 5}, {5, 5}};
    CGraphBarcodeComponent code;
    for (int handle = 0; handle < 9; ++handle) {
        code.SetAnchorsFromHandle(handle);
        EXPECT_EQ(code.GetHorizontalAnchor(), expected[handle].first) << handle;
        EXPECT_EQ(code.GetVerticalAnchor(), expected[handle].second) << handle;
    }
}

TEST_F(CodeScaling, LinearCodesChangeModulesNotTheirTransform)
{
    // The text is built first and UpdateRegion then brings the bounds up to date, so that blocks
    // which read GetBounds start from the drawn size.
    auto make = [] {
        auto code = Code([](CGraphBarcodeProperties& s) { s.SetCodeType(7); });
        std::vector<std::unique_ptr<CDynamicFieldRef>> content;
        content.push_back(Constant("ABC123"));
        code->SetBarcodeText(content, true, false);
        code->UpdateRegion();
        return code;
    };
    {
        // Shrunk to a twentieth: the module width stops at the line width (0.1 mm).
        auto code = make();
        const qx::diagram::IntRect b = code->GetBounds();
        // The module width of 1.0 would become 0.05, which is under the limit, so 0.1 is stored
        // and IsClamped reports it. The transform keeps its scale of 1 because the change went
        // into the symbology.
        code->ScaleAbout(0.05, 1.0, {static_cast<double>(b.left), static_cast<double>(b.top)});
        EXPECT_FLOAT_EQ(code->GetSymbology()->GetModuleWidth(), 0.1f);
        EXPECT_TRUE(code->IsClamped());
        EXPECT_DOUBLE_EQ(code->GetLocalXform().GetScaleX(), 1.0);
    }
    {
        auto code = make();
        code->BeginDirectScale();
        // Only the height is scaled: 20 times 0.001 is 0.02, and it stops at the same 0.1 as the
        // module width.
        code->ScaleAbout(1.0, 0.001, {0.0, 0.0});
        EXPECT_FLOAT_EQ(code->GetSymbology()->GetHeight(), 0.1f);
    }
    {
        // Twice as wide: the bars get twice the module width, the transform stays 1.
        auto code = make();
        code->BeginDirectScale();
        code->ScaleAbout(2.0, 1.0, {0.0, 0.0});
        EXPECT_FLOAT_EQ(code->GetSymbology()->GetModuleWidth(), 2.0f);
        EXPECT_DOUBLE_EQ(code->GetLocalXform().GetScaleX(), 1.0);
        EXPECT_DOUBLE_EQ(code->GetLocalXform().GetScaleY(), 1.0);
    }
    {
        // A hundred times as wide: the module width stops at the widest the template
        // text takes, so the code still reads back from what it writes.
        auto code = make();
        code->BeginDirectScale();
        // The module width would become 100 and is held at 30. Without that limit the written text
        // would be refused and the template would no longer be valid.
        code->ScaleAbout(100.0, 1.0, {0.0, 0.0});
        EXPECT_FLOAT_EQ(code->GetSymbology()->GetModuleWidth(), 30.0f);
        EXPECT_TRUE(code->IsTemplateValid()) << code->GetTemplateText();
    }
    {
        // Anchor 2: the right edge stays where it was.
        auto code = make();
        const std::int32_t right = code->GetBounds().right;
        code->SetAnchorsFromHandle(2);
        // The new values are prepared in a copy, so the code keeps its old set until
        // ChangeSymbology applies the change as a whole.
        CGraphBarcodeProperties values(*code->GetSymbology());
        values.SetModuleWidth(0.5f);
        code->ChangeSymbology(values, 2);
        EXPECT_LT(code->GetBounds().right - code->GetBounds().left, right);
        // One unit of tolerance allows for rounding when the code is moved back to its right edge.
        EXPECT_NEAR(code->GetBounds().right, right, 1);
    }
    {
        // Inside a group the code does not move.
        qx::diagram::GroupNode group;
        // The group takes ownership; the pointer is valid only as long as the group lives.
        auto* code = static_cast<CGraphBarcodeComponent*>(group.InsertChild(make()));
        group.InsertChild(make());
        code->SetAnchorsFromHandle(2);
        CGraphBarcodeProperties values(*code->GetSymbology());
        values.SetModuleWidth(0.5f);
        code->ChangeSymbology(values, 2);
        // Anchor 2 would move a code that stands alone, as in the block above. In a group no
        // transform is created at all, not even one without effect.
        EXPECT_EQ(code->GetTransform(), std::nullopt);
    }
}

TEST_F(CodeScaling, MatrixCodesStepInLineWidths)
{
    // The requested factors, the step flag and the factors expected in the transform.
    struct Row {
        double sx, sy;
        bool step;
        double fx, fy;
    };
    // With a pitch of 10000 units and steps of 1000, 1.55 asks for 15500, which is cut to 15000
    // and gives 1.5. The vertical factor follows the horizontal one, so 1.2 also becomes 1.5 and
    // modules stay square. The step flag goes on to the next step, so 1.05 gives 1.1 instead of
    // 1.0. A mirrored axis keeps its sign.
    const Row rows[] = {
        {1.55, 1.2, false, 1.5, 1.5}, {0.55, 0.55, false, 0.5, 0.5}, {1.05, 1.05, false, 1.0, 1.0},
        {1.05, 1.05, true, 1.1, 1.1}, {-1.55, 1.2, false, -1.5, 1.5},
    };
    for (const Row& r : rows) {
        auto code = Code([](CGraphBarcodeProperties& s) {
            s.SetCodeType(20);
            s.SetIdMatrixType(5);
            s.SetRows(10);
            s.SetColumns(10);
            s.SetQuietZone(1.0f);
        });
        std::vector<std::unique_ptr<CDynamicFieldRef>> content;
        content.push_back(Constant("123"));
        code->SetBarcodeText(content, true, false);
        // A module pitch of 1 mm (10000 units) across the symbol's grid; the line width
        // is 100 um (no parameter set): one step is 1000 units, a tenth of the pitch.
        int n = 0, m = 0;
        {
            // The symbol belongs to these cloned paths, so the counts are copied out before the
            // block ends and releases them.
            const auto paths = code->GetTemplate()->ClonePaths();
            ASSERT_TRUE(paths && !paths->empty());
            const auto* symbol = dynamic_cast<const CIDMatrix*>(paths->front()->GetItem());
            ASSERT_NE(symbol, nullptr);
            symbol->GetModuleCount(n, m);
        }
        ASSERT_GT(n, 0);
        float gapW = 0, gapH = 0;
        // With no gap the pitch is simply the width divided by the module count, which the width
        // below depends on.
        code->GetDotCodeGaps(gapW, gapH);
        EXPECT_EQ(gapW, 0.0f);
        const std::int32_t width = n * 10000;
        // Replaces the corners that came from the text with a square of exactly n modules, so it
        // has to follow SetBarcodeText.
        code->SetPoints({{0, 0}, {0, width}, {width, width}, {width, 0}});
        // The flag must be set before ScaleAbout, which works out the steps.
        code->SetStepFlag(r.step);
        code->ScaleAbout(r.sx, r.sy, {0.0, 0.0});
        const qx::diagram::Xform t = code->GetLocalXform();
        SCOPED_TRACE(r.sx);
        EXPECT_NEAR(t.m11, r.fx, 1e-6);  // the kit keeps floats
        EXPECT_NEAR(t.m22, r.fy, 1e-6);  // the kit keeps floats
    }
}

// A DotCode whose gaps take more than its width: no pitch to step, the kit's factors.
TEST_F(CodeScaling, MatrixWithoutRoomForItsModulesScalesAsGiven)
{
    auto code = Code([](CGraphBarcodeProperties& s) {
        s.SetCodeType(20);
        s.SetIdMatrixType(9);
        s.SetRows(0);
        s.SetColumns(9);
        s.SetGap(1000.0f);
        s.SetQuietZone(3.0f);
    });
    std::vector<std::unique_ptr<CDynamicFieldRef>> content;
    content.push_back(Constant("12"));
    ASSERT_TRUE(code->SetBarcodeText(content, true, false)) << code->GetTemplateText();
    float gapW = 0, gapH = 0;
    code->GetDotCodeGaps(gapW, gapH);
    // The case exists only if the gaps take up room; with a gap of zero the code would scale in
    // steps like the others.
    ASSERT_GT(gapW, 0.0f);
    // The square is 1000 units wide, a tenth of a millimetre, so the gaps leave nothing for the
    // modules and no pitch can be worked out.
    code->SetPoints({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}});
    // The two factors stay apart, 1.55 and 1.2, since neither the rounding to steps nor the square
    // modules apply.
    code->ScaleAbout(1.55, 1.2, {0.0, 0.0});
    EXPECT_NEAR(code->GetLocalXform().m11, 1.55, 1e-6);  // the kit keeps floats
    EXPECT_NEAR(code->GetLocalXform().m22, 1.2, 1e-6);  // the kit keeps floats
}

// ---------------------------------------------------------------- ellipse and logo

TEST_F(ShapeStatements, EllipseArcs)
{
    struct Row {
        int kind, start, end;
        const char* statement;
    };
    // Kinds 1, 2 and 3 keep their angles of 30 and 90. Kinds 0 and 4 write the full turn, 0 to
    // 360, whatever angles were given.
    for (const Row& r : {Row{0, 0, 360, "Arc(10.000,5.000,0.000,360.000,ARC_CLOSE,10.000,5.000,0)"},
                         Row{0, 30, 90, "Arc(10.000,5.000,0.000,360.000,ARC_CLOSE,10.000,5.000,0)"},
                         Row{1, 30, 90, "Arc(10.000,5.000,30.000,90.000,ARC_OPEN,10.000,5.000,0)"},
                         Row{2, 30, 90, "Arc(10.000,5.000,30.000,90.000,ARC_MID_CLOSE,10.000,5.000,0)"},
                         // The kind the reader gives ARC_CLOSE: a chord keeps its angles.
                         Row{3, 30, 90, "Arc(10.000,5.000,30.000,90.000,ARC_CLOSE,10.000,5.000,0)"},
                         Row{4, 30, 90, "Arc(10.000,5.000,0.000,360.000,ARC_CLOSE,10.000,5.000,0)"}}) {
        CGraphEllipseComponent ellipse;
        ellipse.SetLayerId(0, false);
        // The box is 20 by 10 mm, and its halves are the 10.000 and 5.000 in the statements.
        ellipse.SetPoints({{0, 0}, {0, 100000}, {200000, 100000}, {200000, 0}});
        ellipse.SetArc(r.start, r.end, r.kind);
        EXPECT_TRUE(ellipse.UpdateTemplateText()) << ellipse.GetTemplateText();
        EXPECT_EQ(Statement(ellipse.GetTemplateText(), "Arc("), r.statement);
        EXPECT_EQ(ellipse.GetTemplateText().rfind("FillParam(", 0), 0u);
    }
    CGraphEllipseComponent ellipse;
    ellipse.SetPoints({{0, 0}, {0, 100000}, {100000, 100000}, {100000, 0}});
    ellipse.SetParameterIndex(2, 3);
    ellipse.UpdateTemplateText();
    EXPECT_EQ(ellipse.GetTemplateText().rfind("Parameter(2,3)\n", 0), 0u);
    // A second index beyond 1024 is replaced by 1, while the first index and the line itself stay.
    ellipse.SetParameterIndex(2, 1025);
    ellipse.UpdateTemplateText();
    EXPECT_EQ(ellipse.GetTemplateText().rfind("Parameter(2,1)\n", 0), 0u);
    // Unchanged: no rebuild.
    const int builds = ellipse.GetTemplate()->GetBuildCount();
    EXPECT_TRUE(ellipse.UpdateTemplateText());
    EXPECT_EQ(ellipse.GetTemplate()->GetBuildCount(), builds);
    // A copy kept in its place (a matrix cell's) is the same; one put on the layout differs by
    // its new uid only.
    EXPECT_EQ(ellipse.Duplicate(false)->GetTemplateText(), ellipse.GetTemplateText());
    // The original has no uid and the copy gets one, so the whole uid entry with its comma is
    // removed before the texts are compared.
    auto copy = ellipse.Duplicate(true);
    std::string copied = copy->GetTemplateText();
    const std::string uid = "uid=\"" + copy->m_strUid + "\",";
    // Stops the test here if the entry is missing, since erase would throw for a position that was
    // not found.
    ASSERT_NE(copied.find(uid), std::string::npos);
    EXPECT_EQ(copied.erase(copied.find(uid), uid.size()), ellipse.GetTemplateText());
}

TEST_F(ShapeStatements, LogoValuesAndOutline)
{
    struct Row {
        float o1, o2, o3, o4;
        const char* statement;
    };
    // FLT_MIN marks a value as not given. Writing stops at the first such value: in the row 5, n,
    // 7, 8 only the 5 is written, although two later values are set.
    const float n = FLT_MIN;
    // Only the two corners take the layer number after them: after a width, or a width and a
    // height, the reader would take it for a size.
    for (const Row& r : {Row{n, n, n, n, "Logo(\"star\")"}, Row{5, n, 7, 8, "Logo(\"star\",5.000000)"},
                         Row{5, 6, n, n, "Logo(\"star\",5.000000,6.000000)"},
                         Row{1, 2, 3, 4, "Logo(\"star\",1.000000,2.000000,3.000000,4.000000,2)"}}) {
        CGraphLogoComponent logo;
        // Layer 2 is the last number in the row with four values, and in that row alone.
        logo.SetLayerId(2, false);
        logo.SetLogoName("star");
        // The four values are written in the order left, bottom, right, top.
        logo.m_fLeft = r.o1;
        logo.m_fBottom = r.o2;
        logo.m_fRight = r.o3;
        logo.m_fTop = r.o4;
        logo.UpdateTemplateText();
        const std::string& text = logo.GetTemplateText();
        // Comparing up to the end of the text also shows that nothing follows the statement, not
        // even a line break.
        EXPECT_EQ(text.substr(text.find("Logo(")), r.statement);
        EXPECT_EQ(text.rfind("FillParam(", 0), 0u);
    }
    CGraphLogoComponent logo;
    logo.SetLayerId(0, false);
    // No values were set, and none are written: a new logo starts with all four marked as not
    // given.
    logo.UpdateTemplateText();
    EXPECT_NE(logo.GetTemplateText().find("Logo(\"\")"), std::string::npos);
    // Nothing drawn (no such logo): a 1 mm outline at the origin.
    logo.UpdateRegion();
    // The replacement outline gives the component an area even though its template draws nothing;
    // 10000 units are 1 mm.
    EXPECT_EQ(logo.GetPoints(), (std::vector<IntPoint>{{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}}));
    logo.SetLogoName("a\"b");
    logo.UpdateTemplateText();
    EXPECT_NE(logo.GetTemplateText().find("Logo(\"a\"\"b\")"), std::string::npos);
}

// ---------------------------------------------------------------- drawing

TEST_F(CodeStatement, DrawsNothingWhenInvisibleOrOnAHiddenLayer)
{
    // This local session takes the place of the fixture's, because the test needs layers of its
    // own. If a fatal check ends the test early, TearDown still clears the global pointer.
    qx::test::FakeEditorSession session;
    session.services = &services;
    qx::editor::SetEditorSession(&session);
    session.layers.AddDefaultLayer();
    auto layer = std::make_unique<CLayer>();
    // The code below is put on this second layer, so it can be hidden without touching the default
    // one.
    layer->m_iNumber = 1;
    session.layers.AddLayer(std::move(layer));

    auto code = Code([](CGraphBarcodeProperties& s) {
        s.SetCodeType(7);
        s.SetModuleWidth(0.3f);
        s.SetHeight(10.0f);
        s.SetQuietZone(1.0f);
        s.SetTextPosition(0);
    });
    code->SetLayerId(1, false);
    std::vector<std::unique_ptr<CDynamicFieldRef>> content;
    content.push_back(Constant("1234"));
    ASSERT_TRUE(code->SetBarcodeText(content, true, false)) << code->GetTemplateText();
    // Draws on a white image and returns the number of pixels that are no longer white. The
    // mapping puts 1000 units on a pixel with the origin at 50, 50, so a module of 0.3 mm is 3
    // pixels wide and cannot vanish between pixels.
    auto paint = [&code] {
        QImage image = qx::test::WhiteImage(200, 200);
        qx::ui::DeviceContext dc(image);
        dc.SetMapMode(qx::ui::MM_ANISOTROPIC);
        dc.SetWindowExt(100000, 100000);
        dc.SetViewportExt(100, 100);
        dc.SetViewportOrg(50, 50);
        code->Draw(dc);
        return 200 * 200 - qx::test::CountPixels(image, image.rect(), qx::test::Rgb{255, 255, 255});
    };
    EXPECT_GT(paint(), 0);
    // The code was drawn before this property existed, so a missing 380 counts as visible; 0 hides
    // the code and 1 shows it again.
    code->GetProperties().Add(std::make_shared<qx::diagram::IntProperty>(380, 0));
    EXPECT_EQ(paint(), 0);
    code->GetProperties().Find(380)->SetInt(1);
    EXPECT_GT(paint(), 0);
    // Property 380 is back at 1 here, so the layer alone hides the code. The flag takes effect at
    // the next Draw without any update of the code.
    session.layers.GetLayer(1)->m_bVisible = false;
    EXPECT_EQ(paint(), 0);
    // Has to happen before the end of the test, where the local session is destroyed while the
    // global pointer would still refer to it.
    qx::editor::SetEditorSession(nullptr);
}
