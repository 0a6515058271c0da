// Every linear symbology drawn with laser lines from a tenth of its module to
// nearly the whole module, through the SVG export device and rsvg-convert: the
// symbol reads with its text (or, where no decoder reads the symbology, equals
// libzint module for module), and the bars of Code 39 and interleaved 2 of 5
// are covered edge to edge. A 151 x 151 Aztec symbol drawn as a line grid reads.
#include "core/barcode/linear/CBC128.h"
#include "core/barcode/linear/CBC25Industry.h"
#include "core/barcode/linear/CBC25Interleave.h"
#include "core/barcode/linear/CBC39Standard.h"
#include "core/barcode/linear/CBCEAN13.h"
#include "core/barcode/linear/CBCPostnet.h"
#include "core/barcode/linear/CBCSCC14.h"
#include "core/barcode/linear/CBC_UPC_A.h"
#include "core/barcode/linear/CBarcode93.h"
#include "core/barcode/matrix/CIDMatrix.h"
#include "core/barcode/linear/CPZN.h"
#include "core/barcode/databar/CRSS14.h"
#include "core/barcode/databar/CRSSExpanded.h"
#include "core/barcode/databar/CRSSLimited.h"
#include "core/barcode/linear/LinearBarcode.h"
#include "core/devices/CSVGOutDC.h"
#include "tests/core/barcode/BarcodeTestKit.h"
#include "tests/support/barcode/Decoders.h"
#include "tests/support/barcode/SvgRaster.h"
#include "tests/support/barcode/ZintOracle.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <cctype>
#include <functional>
#include <sstream>

namespace {

using qx::test::GreyImage;

constexpr float kModuleUm = 500.0f;
constexpr float kBarHeightUm = 1500.0f;
// Bars are measured at 10 µm a pixel, symbols only read at 25 µm.
constexpr double kFineUmPerPixel = 10.0;
constexpr double kCoarseUmPerPixel = 25.0;
constexpr int kLineWidthsUm[] = {50, 100, 180, 250, 300, 450};

// Deletes the records a barcode made, its text records too.
void DropRecords(CBarcode& barcode)
{
    if (auto* text = dynamic_cast<CBarcodeTextExt*>(&barcode))
        text->DestroyRecords();
    else
        barcode.DestroySegments();
}

// Draws the barcode, placed at its real size as the barcode path places it,
// into the SVG export device with laser lines `lineWidth` µm wide, and renders
// the SVG text with white around what was drawn; a pixel is black when at
// least half of it is marked.
GreyImage RenderThroughSvg(CBarcode& barcode, const std::string& data, int lineWidth, double umPerPixel)
{
    auto set = qx::test::MakeParameterSet(lineWidth);
    barcode.SetOwnerObject(set.get());
    barcode.SetParameter(ParamRef::Index(1));
    barcode.SetModuleWidth(kModuleUm);
    barcode.SetBarHeight(kBarHeightUm);
    qx::test::SetText(barcode, data);
    int fx, fy, fw, fh;
    barcode.GetFrame(fx, fy, fw, fh);
    const float d = barcode.GetHeight() / 1000.0f / static_cast<float>(fh);
    CTransMatrix placement;
    placement.Scale(d, d);
    barcode.SetMatrix(placement);

    std::ostringstream svg;
    CSVGOutDC dc(svg);
    dc.SetParameterSet(set.get());
    qx::test::DrawRecords(dc, barcode.GetSegments());
    barcode.SetOwnerObject(nullptr);

    // White beyond the quiet zones the symbols need, a little above and below.
    std::string error;
    std::optional<GreyImage> image = qx::test::RenderExportSvg(svg.str(), umPerPixel, 6.0, 0.5, error);
    EXPECT_TRUE(image.has_value()) << error;
    return qx::test::Thresholded(image.value_or(GreyImage()));
}

// Rows of the image that hold marked pixels: first and last.
std::pair<int, int> MarkedRows(const GreyImage& image)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.At(x, y) < 128) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}

// The reader texts, without brackets and FNC1 marks, contain the expected text.
bool Reads(const std::vector<qx::test::DecodedSymbol>& found, const std::string& expected)
{
    for (const auto& symbol : found) {
        std::string text = symbol.text;
        std::erase_if(text, [](char c) { return c == '(' || c == ')' || c == '\x1d'; });
        if (text.find(expected) != std::string::npos)
            return true;
    }
    return false;
}

std::string Texts(const std::vector<qx::test::DecodedSymbol>& found)
{
    std::string texts;
    for (const auto& symbol : found)
        texts += " [" + symbol.format + " " + symbol.text + "]";
    return texts.empty() ? " nothing" : texts;
}

// How a row's symbol is checked.
enum class Check {
    Decode,        // zxing-cpp or zbar reads `expected`
    DecodeAndBars, // and every bar is covered to within half a line of its width
    ZintRows,      // the middle row equals libzint's modules
    ZintTwoRows,   // POSTNET: a row through the full bars only and one through all bars
};

struct Symbology {
    const char* name;
    std::function<std::unique_ptr<CBarcode>()> make;
    std::string data;
    Check check;
    std::string expected;   // Decode: text the reader gives (a part of it)
    std::string formats;    // zxing-cpp formats
    int zintSymbology = 0;  // libzint's symbol of the same data for the module checks
};

template <class T>
std::function<std::unique_ptr<CBarcode>()> Make(std::function<void(T&)> setUp = {})
{
    return [setUp] {
        auto barcode = std::make_unique<T>();
        if (setUp)
            setUp(*barcode);
        return std::unique_ptr<CBarcode>(std::move(barcode));
    };
}

const std::vector<Symbology>& Symbologies()
{
    const auto noText = [](CBCEAN13& b) { b.SetTextSize(0.0f); };
    static const std::string scc14 = "1234567890123" + std::string(1, qx::Mod10CheckDigit("1234567890123"));
    static const std::vector<Symbology> rows = {
        {"Code 128", Make<CBC128>(), "Quorvantix 128", Check::Decode, "Quorvantix 128", "Code128"},
        {"Code 39", Make<CBC39Standard>(), "CODE-39", Check::DecodeAndBars, "CODE-39", "Code39", BARCODE_CODE39},
        {"Code 39 full ASCII", Make<CBC39Extended>(), "Ab1", Check::Decode, "A+B1", "Code39"},
        {"Code 93", Make<CBarcode93>(), "TEST93", Check::Decode, "TEST93", "Code93"},
        {"PZN", Make<CPZN>(), "-1234567", Check::Decode, "-1234567", "Code39"},
        {"2 of 5 industrial", Make<CBC25Industry>([](CBC25Industry& b) { b.SetWideRatio(3.0f); }), "1234",
         Check::ZintRows, "", "", BARCODE_C25IND},
        {"interleaved 2 of 5", Make<CBC25Interleave>([](CBC25Interleave& b) { b.SetWideRatio(3.0f); }),
         "12345670", Check::DecodeAndBars, "12345670", "ITF", BARCODE_C25INTER},
        {"SCC-14", Make<CBCSCC14>([](CBCSCC14& b) { b.SetCheckDigit(true); }), "1234567890123", Check::Decode,
         scc14, "ITF"},
        {"POSTNET", Make<CBCPostnet>(), "12345", Check::ZintTwoRows, "", "", BARCODE_POSTNET},
        {"EAN-13", Make<CBCEAN13>(noText), "590123412345", Check::Decode, "5901234123457", "EAN13"},
        {"EAN-8", Make<CBCEAN8>([](CBCEAN8& b) { b.SetTextSize(0.0f); }), "9638507", Check::Decode, "96385074",
         "EAN8"},
        {"UPC-A", Make<CBC_UPC_A>([](CBC_UPC_A& b) { b.SetTextSize(0.0f); }), "03600029145", Check::Decode,
         "036000291452", "UPCA"},
        {"UPC-E", Make<CBC_UPC_E>([](CBC_UPC_E& b) { b.SetTextSize(0.0f); }), "123456", Check::Decode, "01234565",
         "UPCE"},
        {"DataBar", Make<CRSS14Line>(), "0950110153000", Check::Decode, "09501101530003", "DataBar"},
        {"DataBar Limited", Make<CRSSLimited>(), "0950110153000", Check::ZintRows, "", "",
         BARCODE_DBAR_LTD},
        {"DataBar Expanded", Make<CRSSExpanded>(), "019001234567890810ABC123", Check::Decode,
         "019001234567890810ABC123", "DataBarExpanded"},
    };
    return rows;
}

// Bars of the rendered middle row against libzint's: as many runs, and every
// bar as wide as its modules to within half a line (a bar with an uncovered
// pixel inside would split into two).
void ExpectBarsCovered(const GreyImage& image, int row, const qx::test::ZintSymbol& zint, int lineWidth)
{
    const std::vector<int> runs = qx::test::RowRuns(image, row);
    const std::vector<int> modules = qx::test::ZintRowRuns(zint, 0);
    ASSERT_EQ(runs.size(), modules.size());
    for (std::size_t i = 0; i < runs.size(); i += 2) {
        const double covered = runs[i] * kFineUmPerPixel;
        const double nominal = modules[i] * kModuleUm;
        EXPECT_NEAR(covered, nominal, lineWidth / 2.0) << "bar " << i / 2;
    }
}

double PixelSize(const Symbology& s)
{
    return s.check == Check::DecodeAndBars ? kFineUmPerPixel : kCoarseUmPerPixel;
}

void CheckSymbol(const Symbology& s, const GreyImage& image, int lineWidth)
{
    const double pixelsPerModule = kModuleUm / PixelSize(s);
    const auto [top, bottom] = MarkedRows(image);
    ASSERT_GE(top, 0) << "nothing marked";
    const int middle = (top + bottom) / 2;
    qx::test::ZintSymbol zint;
    if (s.zintSymbology != 0) {
        zint = qx::test::ZintEncode(s.zintSymbology, s.data);
        ASSERT_LT(zint.error, ZINT_ERROR) << zint.errorText;
    }
    switch (s.check) {
    case Check::DecodeAndBars:
        ExpectBarsCovered(image, middle, zint, lineWidth);
        [[fallthrough]];
    case Check::Decode: {
        const auto zxing = qx::test::DecodeZXing(image, s.formats);
        if (Reads(zxing, s.expected))
            return;
        const auto zbar = qx::test::DecodeZbar(image);
        EXPECT_TRUE(Reads(zbar, s.expected)) << "zxing-cpp:" << Texts(zxing) << ", zbar:" << Texts(zbar);
        break;
    }
    case Check::ZintRows:
        EXPECT_EQ(qx::test::RowModuleRuns(image, middle, pixelsPerModule), qx::test::ZintRowRuns(zint, 0));
        break;
    case Check::ZintTwoRows: {
        const int band = bottom - top;
        EXPECT_EQ(qx::test::RowModuleRuns(image, top + band / 10, pixelsPerModule), qx::test::ZintRowRuns(zint, 0));
        EXPECT_EQ(qx::test::RowModuleRuns(image, bottom - band / 10, pixelsPerModule),
                  qx::test::ZintRowRuns(zint, static_cast<int>(zint.rows.size()) - 1));
        break;
    }
    }
}

class LineWidthCoverage : public ::testing::TestWithParam<std::size_t> {};

}  // namespace

// One symbology per test, so that they can run side by side.
TEST_P(LineWidthCoverage, ReadsWithEveryLineWidth)
{
    const Symbology& s = Symbologies().at(GetParam());
    for (const int lineWidth : kLineWidthsUm) {
        SCOPED_TRACE(std::string(s.name) + ", line " + std::to_string(lineWidth) + " µm");
        std::unique_ptr<CBarcode> barcode = s.make();
        const GreyImage image = RenderThroughSvg(*barcode, s.data, lineWidth, PixelSize(s));
        DropRecords(*barcode);
        CheckSymbol(s, image, lineWidth);
    }
}

INSTANTIATE_TEST_SUITE_P(Symbologies, LineWidthCoverage, ::testing::Range<std::size_t>(0, Symbologies().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name = Symbologies().at(info.param).name;
                             std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                             return name;
                         });

TEST(LineGridCoverage, AztecOf151ModulesReads)
{
    // 32 layers of a full-range symbol: 151 x 151 modules of 0.5 mm, drawn
    // with 0.18 mm lines (2.78 lines a module) and rendered at 8 pixels a module.
    const std::string text = "Quorvantix line grid 0123456789";
    CIDMatrix code(nullptr, CIDMatrix::kAztec, 0, 0, 0, -1, false, nullptr, true);
    code.SetAztec(1, 32);
    std::vector<int32_t> data(text.begin(), text.end());
    ASSERT_NE(code.SetData(data), 0);
    int width = 0, height = 0;
    code.GetModuleCount(width, height);
    ASSERT_EQ(width, 151);
    ASSERT_EQ(height, 151);

    auto set = qx::test::MakeParameterSet(180);
    std::ostringstream svg;
    CSVGOutDC dc(svg);
    dc.SetParameterSet(set.get());
    dc.SetParameter(ParamRef::Index(1));
    CTransMatrix modules;  // module units to device units (0.1 µm)
    modules.Scale(kModuleUm * 10.0f, kModuleUm * 10.0f);
    dc.Begin();
    code.Draw(&dc, &modules, 0.0f, ParamRef(), ParamRef());
    dc.End();

    std::string error;
    const std::optional<GreyImage> image = qx::test::RenderExportSvg(svg.str(), kModuleUm / 8.0, 2.0, 2.0, error);
    ASSERT_TRUE(image.has_value()) << error;
    const auto found = qx::test::DecodeZXing(qx::test::Thresholded(*image), "Aztec");
    ASSERT_EQ(found.size(), 1u) << Texts(found);
    EXPECT_EQ(found[0].text, text);
}
