// A symbology added at run time, as a new one is added to the table: its class
// and one row, and the statement reader, the element reader and the element
// writer take it without knowing it.
#include "core/barcode/linear/CBC39Standard.h"
#include "core/barcode/CBarcodePath.h"
#include "core/barcode/Symbology.h"
#include "core/templatetext/xml/CXmlDom2TemplateText.h"
#include "tests/core/templatetext/TestReader.h"
#include "tests/core/templatetext/xml/XmlReaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Code 39 bars with two values of its own: a switch after the inverse switch
// (kept in "BearerBar") and a required ratio in (0, 0.9] as the whole tail
// (kept in "SeparatorLineHeight").
class CFakeStripes : public CBC39Standard {
public:
    // Each slot takes its own leading comma, so a statement that ends too early fails at the comma
    // and not at the value. In the other slots nothing is consumed, which leaves the common values
    // to the caller.
    void ReadOptions(qx::BarcodeSlot slot, qx::IBarcodeArgs& in, qx::BarcodeOptions& options) const override
    {
        if (slot == qx::BarcodeSlot::kAfterInverted) {
            in.Comma();
            in.OnOff(options.bearerBar);
        } else if (slot == qx::BarcodeSlot::kTail) {
            in.Comma();
            // The tests below pin both ends: 0.95 is reported as above the maximum, and 0 itself
            // as below the minimum.
            in.Number(options.separatorHeight, 0.0f, 0.9f, true);
        }
    }
    // Mirrors ReadOptions slot by slot; if the two drift apart, what is written can no longer be
    // read back. Only the number's result is passed on, so a ratio that cannot be written fails
    // the statement, while the switch cannot.
    bool WriteOptions(qx::BarcodeSlot slot, qx::IBarcodeTextSink& out) const override
    {
        if (slot == qx::BarcodeSlot::kAfterInverted)
            out.OnOff("BearerBar");
        else if (slot == qx::BarcodeSlot::kTail)
            return out.Number("SeparatorLineHeight");
        return true;
    }
    // Calls CBarcode's version directly and then copies the two borrowed options into members that
    // the tests can read from the finished code.
    void ApplyOptions(const qx::BarcodeOptions& options) override
    {
        CBarcode::ApplyOptions(options);
        frame = options.bearerBar;
        ratio = options.separatorHeight;
    }

    // Both members start at values the test statement does not give (false and -1, against ON and
    // 0.25), so a value that never arrived shows up.
    bool frame = false;
    float ratio = -1.0f;
};

std::unique_ptr<CBarcode> MakeStripes() { return std::make_unique<CFakeStripes>(); }

// The first word is what a statement says, matched without regard to case; the second is what the
// element's BarcodeTyp holds, matched exactly.
const qx::Symbology kStripes = {"STRIPES", "StripesTree", MakeStripes, qx::BarcodeTextSide::kLine, false, 1.0f};

const char* const kSymbologyLayer2 = "LAYER(\"L\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0,2)\n";
// Written just as the writer gives it, with four decimals and lower-case switches, because the
// round trip looks for this whole text in the output. The class's own values are the "on" after
// the inverse switch and the 0.2500 before the layer.
const char* const kStatement = "BC(uid=\"s1\",name=\"\",STRIPES,0.5000,10.0000,2.0000,off,on,DOWN,off,1.5000,0.2500,L2)";

class SymbologyRegistrationTest : public qx::test::XmlReaderFixture {
protected:
    // The symbology table outlives a single test, so the row is added here and taken out again in
    // TearDown.
    void SetUp() override
    {
        XmlReaderFixture::SetUp();
        ASSERT_TRUE(qx::RegisterSymbology(kStripes));
    }
    // Expects the row to be present, so a test that removes it has to register it again. The
    // lower-case word also checks that removal ignores case.
    void TearDown() override
    {
        EXPECT_TRUE(qx::UnregisterSymbology("stripes"));
        XmlReaderFixture::TearDown();
    }
};

TEST_F(SymbologyRegistrationTest, TableTakesOneRowPerWord)
{
    EXPECT_EQ(qx::FindSymbology("Stripes"), qx::FindSymbologyByTreeWord("StripesTree"));
    EXPECT_EQ(qx::FindSymbologyByTreeWord("STRIPESTREE"), nullptr);  // tree words keep their case
    // A new row goes to the end of the table.
    EXPECT_EQ(qx::Symbologies().back(), qx::FindSymbology("STRIPES"));
    // A word or tree word that is taken, by a built-in row or this one.
    for (const qx::Symbology& row : {kStripes, qx::Symbology{"stripes", "Other", MakeStripes, {}, false, 1.0f},
                                     qx::Symbology{"OTHER", "RSS14TR", MakeStripes, {}, false, 1.0f},
                                     qx::Symbology{"bc39", "Other", MakeStripes, {}, false, 1.0f}}) {
        SCOPED_TRACE(row.word);
        // One taken word is enough for a refusal: "stripes" clashes with this row by case,
        // "RSS14TR" with a built-in tree word, "bc39" with a built-in word.
        EXPECT_FALSE(qx::RegisterSymbology(row));
    }
    // Built-in rows cannot be removed; the lookup after it shows that the refusal left the row in
    // place.
    EXPECT_FALSE(qx::UnregisterSymbology("BC39"));
    EXPECT_NE(qx::FindSymbology("BC39"), nullptr);
}

TEST_F(SymbologyRegistrationTest, StatementReaderMakesTheClassWithItsValues)
{
    qx::test::TestReader r("BC(uid=\"s1\",STRIPES,0.5,10,2,OFF,ON,NONE,OFF,1.5,0.25)");
    const auto outcome = qx::test::TryParse(r);
    ASSERT_FALSE(outcome.error) << outcome.error->code;
    ASSERT_EQ(r.GetDrawingPathList()->size(), 1u);
    auto* path = dynamic_cast<CBarcodePath*>(r.GetDrawingPathList()->front().get());
    ASSERT_NE(path, nullptr);
    auto* code = dynamic_cast<CFakeStripes*>(path->GetBarcode());
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(code->frame);
    EXPECT_FLOAT_EQ(code->ratio, 0.25f);
    // The width is held in thousandths of the statement's unit: 0.5 * 1000 = 500.
    EXPECT_FLOAT_EQ(code->GetModuleWidth(), 500.0f);
    EXPECT_FLOAT_EQ(code->GetSpaceFactor(), 1.5f);
    EXPECT_EQ(code->GetUuid(), "s1");
    // NONE in the text position means that no text path is made.
    EXPECT_EQ(path->GetTextPath(), nullptr);
}

TEST_F(SymbologyRegistrationTest, StatementReaderChecksTheClassValues)
{
    // Each tail follows "BC(STRIPES,0.5,10,2,". In the last row DOWN stands where the class reads
    // its switch, so the error is a bad argument there, not a shifted reading of the later values.
    const struct {
        const char* tail;
        int code;
    } cases[] = {
        {"OFF,ON,DOWN,OFF,1.5,0.95)", CParser::kErrAboveMaximum},
        {"OFF,ON,DOWN,OFF,1.5,0)", CParser::kErrBelowMinimum},
        {"OFF,ON,DOWN,OFF,1.5)", CParser::kErrComma},
        {"OFF,DOWN,OFF,1.5,0.5)", CParser::kErrArgument},  // the switch is missing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        qx::test::TestReader r(std::string("BC(STRIPES,0.5,10,2,") + c.tail);
        const auto outcome = qx::test::TryParse(r);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, c.code);
    }
}

TEST_F(SymbologyRegistrationTest, ElementReaderAndWriterRoundTrip)
{
    ASSERT_EQ(Convert(std::string(kSymbologyLayer2) + kStatement + " \"AB\""), -1) << output;
    xmlNodePtr code = One(Objects(), "GraphObject/Barcode");
    EXPECT_EQ(TextAt(code, "BarcodeTyp"), "StripesTree");
    EXPECT_EQ(TextAt(code, "BearerBar"), "true");
    EXPECT_EQ(TextAt(code, "SeparatorLineHeight"), "0.2500");
    EXPECT_EQ(TextAt(code, "ModuleWidth"), "0.5000");

    CXmlDom2TemplateText writer;
    std::string out;
    testing::internal::CaptureStdout();
    const bool written = writer.WriteBarcode(code, out, 2, "s1", "", nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(written) << printed;
    EXPECT_NE(out.find(std::string(kStatement) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\"AB\""), std::string::npos) << out;

    // What the writer gave is read again to the same values (the text block
    // last, whose settings are written in other number forms).
    ASSERT_EQ(Convert(std::string(kSymbologyLayer2) + out), -1) << output << out;
    xmlNodePtr again = One(Objects(), "GraphObject/Barcode");
    std::vector<std::string> before = ChildTexts(code), after = ChildTexts(again);
    // Makes sure that the last child is the text block before it is dropped from both lists;
    // otherwise pop_back could hide a difference in one of the values. The first conversion's
    // nodes are still read here, after the second one.
    ASSERT_EQ(ChildNames(code).back(), "BCodeText");
    before.pop_back();
    after.pop_back();
    EXPECT_EQ(after, before);
}

TEST_F(SymbologyRegistrationTest, WithoutItsRowTheWordIsUnknown)
{
    // Removing the row while the fixture is active shows that the reader consults the table at
    // each parse.
    ASSERT_TRUE(qx::UnregisterSymbology("STRIPES"));
    qx::test::TestReader r("BC(STRIPES,0.5,10,2,OFF,ON,DOWN,OFF,1.5,0.25)");
    const auto outcome = qx::test::TryParse(r);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, CParser::kErrBarcodeType);
    ASSERT_TRUE(qx::RegisterSymbology(kStripes));  // for TearDown
}

}  // namespace
