/*
 * Converts short template texts that hold one bar code or two-dimensional code and checks the XML
 * element that results. Each text starts with the same LAYER line, so the L2 in the code's
 * statement names a layer that is declared. The data follows the statement as a quoted string or
 * as a DATE field, and ends up in a token below the code's element. Convert gives -1 when the text
 * went through; output is printed with a failed check.
 */
#include "tests/core/templatetext/xml/XmlReaderTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;
class XmlReaderCodesTest : public qx::test::XmlReaderFixture {};

// The last argument, 2, is the layer's number and has to agree with the L2 in the statements
// below.
const char* const kLayer2 = "LAYER(\"L\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0,2)\n";

TEST_F(XmlReaderCodesTest, BarcodeElements)
{
    ASSERT_EQ(Convert(std::string(kLayer2) + "BC(uid=\"c1\",BC39,0.3,12,10,OFF,DOWN,OFF,1.5,2.5,L2) \"ABC\""), -1)
        << output;
    xmlNodePtr code = One(Objects(), "GraphObject/Barcode");
    const Names names = ChildNames(code);
    // Comparing the whole list fixes the order of the children as well as their names, so an
    // element that is added, dropped or moved fails here.
    EXPECT_EQ(names, (Names{"BCodeX", "BCodeY", "BarcodeTyp", "BCodeHeight", "ModuleWidth", "QuietZone",
                            "QuietZoneRight", "WideNarrow", "ModuleGap", "GapNarrow", "Inverted", "BearerBar",
                            "BC128Mode", "CheckNumber", "DisplayCheckNumber", "SeparatorLineHeight", "SegmentNumber",
                            "CCEnabled", "SeparationHeightCC", "CCHeight", "QuietZoneCC", "BearerOnTopBottom",
                            "BearerCustomThick", "BearerThick", "LinearPartEnabled", "TextDisplay", "BCodeText"}));
    EXPECT_EQ(TextAt(code, "BarcodeTyp"), "BC39");
    // The numbers in the statement differ from one another, so two swapped arguments would show:
    // 0.3 is the module width, 12 the height, 1.5 the gap and 2.5 the wide to narrow ratio.
    EXPECT_EQ(TextAt(code, "BCodeHeight"), "12.0000");
    EXPECT_EQ(TextAt(code, "ModuleWidth"), "0.3000");
    EXPECT_EQ(TextAt(code, "ModuleGap"), "1.5000");
    EXPECT_EQ(TextAt(code, "WideNarrow"), "2.5000");
    // No argument of the statement is 1, so this value is filled in by the reader. For some other
    // symbologies it is 1.7000, as the next test shows.
    EXPECT_EQ(TextAt(code, "GapNarrow"), "1.0000");
    EXPECT_EQ(TextAt(code, "TextDisplay"), "Bottom");
    EXPECT_EQ(TextAt(code, "BC128Mode"), "-1");
    EXPECT_EQ(TextAt(code, "BCodeText/TextLine/TextFragment/Token/TextToken"), "ABC");
}

TEST_F(XmlReaderCodesTest, SymbologyWordsAndDefaults)
{
    struct Case {
        const char* statement;
        const char* data;
        const char* type;
        const char* gapNarrow;
    };
    // RSS14 and RSS14S come out under other names, while EAN13 and BC128 keep theirs. The 1.7000
    // stands in none of the statements: it depends on the symbology.
    const Case cases[] = {
        {"BC(RSS14,0.3,10,1,OFF,NONE,OFF,1,L2)", "\"0123456789012\"", "RSS14TR", "1.7000"},
        {"BC(RSS14S,0.3,10,1,OFF,NONE,OFF,1,0.5,L2)", "\"0123456789012\"", "RSS14ST", "1.7000"},
        {"BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5,L2)", "\"590123412345\"", "EAN13", "1.7000"},
        {"BC(BC128,0.3,10,10,OFF,NONE,OFF,1,2,L2)", "\"AB12\"", "BC128", "1.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        ASSERT_EQ(Convert(std::string(kLayer2) + c.statement + " " + c.data), -1) << output;
        xmlNodePtr code = One(Objects(), "GraphObject/Barcode");
        EXPECT_EQ(TextAt(code, "BarcodeTyp"), c.type);
        EXPECT_EQ(TextAt(code, "GapNarrow"), c.gapNarrow);
    }
}

TEST_F(XmlReaderCodesTest, BarcodeDataFromADateField)
{
    ASSERT_EQ(Convert(std::string(kLayer2) + "BC(BC39,0.3,10,10,OFF,NONE,OFF,1,2,L2) DATE(ddmmyy,uid=\"d1\")"),
              -1)
        << output;
    xmlNodePtr token = One(Objects(), "GraphObject/Barcode/BCodeText/TextLine/TextFragment/Token");
    // The token must hold the reference alone. A TextToken beside it would give the code a fixed
    // text next to the field's value.
    EXPECT_EQ(ChildNames(token), (Names{"VariableID"}));
    EXPECT_EQ(TextAt(token, "VariableID"), "d1");
}

TEST_F(XmlReaderCodesTest, TwoDimensionalCodes)
{
    struct Case {
        const char* statement;
        const char* data;
        std::vector<std::pair<const char*, const char*>> children;
    };
    // The letters in front of the numbers are dropped: V3, L1 and M2 become 3, 1 and 2. In the
    // ECC200 case the 4 after the layer is the quiet zone; QR without such an argument gets 2,
    // microQR and Aztec get 1.
    const Case cases[] = {
        {"IDMATRIX(QR,V3,L1,M2,1,L2)", "ABC",
         {{"IDMatrixType", "QR"}, {"IDMQuietZone", "2"}, {"QrVersion", "3"}, {"QrLevel", "1"}, {"QrMode", "2"},
          {"QrCaseSensitive", "true"}, {"Representation", "GRID"}}},
        {"IDMATRIX(microQR,V4,L1,M3,0,L2)", "12345", {{"IDMatrixType", "microQR"}, {"IDMQuietZone", "1"}}},
        {"IDMATRIX(Aztec,1,10,23L2)", "ABC",
         {{"AztecSizeMode", "Standard"}, {"AztecNbLayers", "10"}, {"AztecCorrection", "23"}, {"IDMQuietZone", "1"}}},
        {"IDMATRIX(ECC200,16,16,L2,4)", "ABC",
         {{"IDMatrixType", "ECC200"}, {"IDMatrixRows", "16"}, {"IDMatrixCols", "16"}, {"IDMQuietZone", "4"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        ASSERT_EQ(Convert(std::string(kLayer2) + c.statement + " \"" + c.data + "\""), -1) << output;
        xmlNodePtr code = One(Objects(), "GraphObject/IDMatrix");
        for (const auto& [name, value] : c.children)
            EXPECT_EQ(TextAt(code, name), value) << name;
        xmlNodePtr token = One(code, "IDMatrixText/IDMToken");
        // The text gives the token no ID, so its value cannot be foretold; the check is that there
        // is one.
        EXPECT_NE(Attr(token, "ID"), "<none>");
        EXPECT_EQ(TextAt(token, "IDMTextToken"), c.data);
    }
}

}  // namespace
