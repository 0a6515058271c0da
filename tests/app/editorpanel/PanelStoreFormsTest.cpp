// The forms of template text that a plant writes and that an unchanged store marked
// otherwise or stored as text no reader builds: each, opened in the editor and stored
// (the panel's store and the normalising store, twice each), marks what it marked.
#include "tests/app/editorpanel/PanelMarks.h"

#include <gtest/gtest.h>

#include <string>

#include "app/components/CGraphBarcodeComponent.h"

namespace qx::test {
namespace {

// Drives the panel's template store with fixed template texts. One table pairs each text with a
// name, and a single loop hands every text to the fixture's Store and expects a successful read
// and an empty list of difference categories. The second test sends two of these texts through the
// same Store and then counts the nodes left in the panel's model, so there the store has to come
// before the counting. The strings below are shared statement prefixes; each ends in a space so
// that the next statement can be appended directly.
const std::string kFont = "FONT(\"STAND-1L\") ";
// A and B carry 1 and 2 in their numeric fields and differ in name and uid, so the LAYER(2) in the
// form with a code on its own layer can only mean B.
const std::string kLayers = "Layer(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,1,\"ua\") "
                            "Layer(\"B\",ON,ON,ON,OFF,2,2,1,\"\",\"\",0,1,0,255,2,\"ub\") ";
// This only opens the matrix. Each form that uses it appends its own cells and the closing
// MATRIX().
const std::string kMatrix = "MATRIX(2,1,10,10,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) ";

struct Form {
    const char* what;
    // Owned rather than a pointer, because many entries are joined at start-up from the prefixes
    // above and the joined temporary would be gone afterwards.
    std::string text;
};

// Must stay below the prefixes: globals of one source file are initialised in the order they are
// defined, and these entries read the finished strings. Forms that mark text or a code begin with
// kFont. The EAN and UPC data leave out the check digit: 400638133393 has 12 digits with a
// weighted sum of 89, so EAN-13 completes it with 1.
const Form kForms[] = {
    {"a bare IDMATRIX only closes the code", kFont + "HEIGHT(2) ABS(10,10) IDMATRIX(ECC200) \"A\" IDMATRIX \" B\""},
    {"a logo by width and height", "ABS(5,50) LOGO(\"LOGO1\",20,10)"},
    {"a logo by width", "ABS(5,50) LOGO(\"LOGO1\",20)"},
    {"a logo as a character of its line", kFont + "HEIGHT(4) ABS(5,6) ROTATE(30) \"AB\" LOGO(\"LOGO1\") \"C\""},
    {"a bare ROTATE turns back", kFont + "HEIGHT(2) ROTATE(90) ROTATE ABS(40,2) \"UP\""},
    {"a bare SCALE scales back", kFont + "HEIGHT(2) SCALE(2,2) SCALE ABS(35,10) \"F\""},
    {"ROTATE then SCALE", "ROTATE(30) SCALE(2,1.5) LINE(0,-2:15,-2)"},
    {"PARAMETER stays in force", "PARAMETER(2) LINE(0,0:10,0) LINE(0,5:10,5)"},
    {"PARAMETER with a second index over a text and a code",
     kFont + "HEIGHT(2) PARAMETER(3,2) ABS(5,5) \"AB\" BC(BC39,0.3,10,10,OFF,DOWN,OFF,2,2.5,1) \"12\""},
    {"ZOFFSET", "ZOFFSET(2.5) LINE(0,0:10,0) ZOFFSET RECT(0,0:5:5)"},
    {"YAG parameters", "YAGSPEED(800) LINE(0,0:50,0) YAGFREQUENCY(20000.5) RECT(0,0:5:5) PARAMETER(2) RECT(9,9:1:1)"},
    {"PROJECT over a rectangle", "PROJECT(PLANE,0,0,0,30,0,0) RECT(0,0:40:20) PROJECT"},
    {"PROJECT of a sphere under SCALE over a text",
     kFont + "HEIGHT(3) SCALE(2,1) PROJECT(SPHERE,10,10,0,30,30,30,10,0,0) ABS(5,5) \"AB\" RECT(0,0:10:5) PROJECT"},
    {"EAN-13 with its text UP", kFont + "HEIGHT(2) ABS(50,10) BC(EAN13,0.33,15,10,OFF,UP,ON,1) \"400638133393\""},
    {"EAN-8 with its text UP", kFont + "HEIGHT(2) ABS(50,10) BC(EAN8,0.33,15,10,OFF,UP,ON,1) \"4006381\""},
    {"UPC-A with its text UP", kFont + "HEIGHT(2) ABS(50,10) BC(UPC_A,0.33,15,10,OFF,UP,ON,1) \"03600029145\""},
    {"UPC-E with its text UP", kFont + "HEIGHT(2) ABS(50,10) BC(UPC_E,0.33,15,10,OFF,UP,ON,1) \"0123456\""},
    {"SCALE before ABS", kFont + "HEIGHT(2) SCALE(1.5,1) ABS(2,20) \"W\""},
    {"a group's TRANSMATRIX over a group in it",
     "TRANSMATRIX(0.7071,0.7071,-0.7071,0.7071,300000,100000) GROUP RECT(0,0:40:15) GROUP RECT(0,0:5:5) END_GROUP "
     "END_GROUP TRANSMATRIX()"},
    {"an RLINE in a group under a TRANSMATRIX",
     "TRANSMATRIX(1,0,0,1,20000,20000) GROUP ABS(0,10) RLINE(0,-10:10,0) END_GROUP TRANSMATRIX()"},
    {"a code on its own layer", kFont + "HEIGHT(2) " + kLayers +
                                    "LAYER(2) ABS(5,5) IDMATRIX(ECC200,14,14,L2) \"X\" LAYER() ABS(30,5) \"D\""},
    {"a polygon in MATRIXCELL()", kMatrix + "MATRIXCELL() POLYGON(0,20:10,20:10,30) ENDMATRIXCELL MATRIX()"},
    {"LOGOMCL", "ABS(0,30) LOGOMCL(\"LOGO1\")"},
    {"LOGOMCL under a rotation", "HEIGHT(4) ROTATE(30) ABS(0.1,0.3) LOGOMCL(\"LOGO1\") RECT(0,0:1:1)"},
    {"a code's text spacing as a factor", kFont + "HEIGHT(2) SPACING(3) BC(EAN8,0.35,12.8,10,ON,DOWN,ON,1.5) \"4006381\""},
    {"a code's text spacing as a distance",
     kFont + "HEIGHT(2) SPACING(d1) BC(BC39,0.3,10,10,OFF,DOWN,OFF,1.5,2.5,1.2) \"M2I\""},
    {"a bare BC only closes the code", kFont + "HEIGHT(2) BC(BC128,0.25,8,10,OFF,NONE,ON,1,2,1) \"AB12\" BC \" <- SCAN\""},
    {"a 2-D code in a matrix cell",
     kFont + "HEIGHT(2) " + kMatrix + "MATRIXCELL(1,0) IDMATRIX(ECC200) \"AB\" ENDMATRIXCELL MATRIX()"},
    {"a projected matrix",
     kFont + "HEIGHT(2) PROJECT(PLANE,0,0,0,30,0,0) " + kMatrix +
         "MATRIXCELL(1,0) IDMATRIX(ECC200) \"AB\" ENDMATRIXCELL MATRIX() PROJECT"},
    {"a logo and an ellipse in matrix cells keep their uids",
     kMatrix + "MATRIXCELL(1,0) LOGO(\"LOGO1\") ENDMATRIXCELL MATRIXCELL(1,1) ELLIPSE(4.5,11,43.9,43.9) MATRIX()"},
    {"a text in a matrix cell keeps both laser parameters",
     kFont + "HEIGHT(2) PARAMETER(7,5) " + kMatrix + "MATRIXCELL(1,0) \"AB\" ENDMATRIXCELL MATRIX()"},
    {"statements that name no layer stay on the layer in force",
     "LAYER(\"a\",ON,ON,ON,OFF,2,2,1,\"\",\"\",0,1,103,0,1) LAYER(\"b\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,103,0,2) "
     "ABS(5,5) LOGO(\"LOGO1\") BBSPLINE(0,0:1,5:5,5:5,0) ABS(3,3) DOT(2) LAYER(1) RECT(0,0:5:5) LOGO(\"LOGO1\") "
     "LAYER() ABS(20,20) DOT(1)"},
    {"a matrix without a cell marks its contents as they stand",
     kFont + "HEIGHT(2) GROUP RECT(0,0:4:4) MATRIX(-1,2,10,10,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) MATRIXCELL(0,1) "
             "ABS(1,1) \"X\" ENDMATRIXCELL MATRIX() END_GROUP ABS(20,20) \"Y\""},
};

TEST_F(PanelMarksTest, EachFormMarksAfterAStoreWhatItMarkedBefore)
{
    for (const Form& form : kForms) {
        // Adds the form's name to any failure in this pass, since all forms share the same two
        // checks.
        SCOPED_TRACE(form.what);
        const StoreOutcome outcome = Store(form.text);
        // An unread text leaves nothing to compare, so this ends the whole test and the forms
        // after it are not run.
        ASSERT_TRUE(outcome.read) << form.text;
        // A difference in one form does not stop the loop, so a single run lists every form that
        // marks differently, with its report.
        EXPECT_TRUE(outcome.categories.empty()) << form.text << "\n" << outcome.report;
    }
}

// A BC or IDMATRIX without arguments makes no code of its own: read, the template holds the
// one code and the text after it.
TEST_F(PanelMarksTest, ABareCodeStatementMakesNoComponent)
{
    for (const std::string& text : {kFont + "HEIGHT(2) BC(BC128,0.25,8,10,OFF,NONE,ON,1,2,1) \"AB12\" BC \" <- SCAN\"",
                                    kFont + "HEIGHT(2) ABS(10,10) IDMATRIX(ECC200) \"A\" IDMATRIX \" B\""}) {
        SCOPED_TRACE(text);
        // Has to run first: the counts below look at the model as this store leaves it.
        ASSERT_EQ(Store(text).categories.size(), 0u);
        int codes = 0;
        // Visits top-level nodes only, which suffices because neither text has a group. Each
        // comparison adds 0 or 1.
        for (const auto& node : panel->GetModel().GetNodes())
            codes += dynamic_cast<const CGraphBarcodeComponent*>(node.get()) != nullptr;
        // A bare BC or IDMATRIX read as a code of its own would make this 2.
        EXPECT_EQ(codes, 1);
        // The code with its data, such as "AB12", is one node and the string after the bare
        // statement the other. If that statement failed to close the code, the string would join
        // the code's data and one node would remain.
        EXPECT_EQ(panel->GetModel().GetNodes().size(), 2u);
    }
}

}  // namespace
}  // namespace qx::test
