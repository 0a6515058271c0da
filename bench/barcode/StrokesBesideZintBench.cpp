// Linear symbols drawn as filled strokes beside libzint, PDF417 beside libzint's encoding, and
// QR, Data Matrix and Aztec beside libzint's encoding and vector output (Data Matrix and Aztec
// also beside its encoding alone). Each turn our side makes the symbol for the next serial value, then
// libzint does the same data (encode and vector output into one symbol it clears;
// for PDF417 the encode alone). The two alternate, so a loaded machine slows both
// alike; the counters are the medians of the turns and their ratio.
#include "core/barcode/linear/CBC128.h"
#include "core/barcode/linear/CBCEAN13.h"
#include "core/barcode/matrix/CIDMatrix.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"
#include "core/persist/STLpIntVector.h"

#include <benchmark/benchmark.h>
#include <zint.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

double ZintMedian(std::vector<double>& v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The last `digits` characters of the text count up.
void Count(std::string& text, int digits, long serial)
{
    std::string number(static_cast<std::size_t>(digits), '0');
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, serial).ptr;
    const auto n = std::min<std::ptrdiff_t>(end - buffer, digits);
    std::copy(end - n, end, number.end() - n);
    text.replace(text.size() - static_cast<std::size_t>(digits), static_cast<std::size_t>(digits), number);
}

struct ZintSymbol {
    zint_symbol* symbol = ZBarcode_Create();
    ~ZintSymbol() { ZBarcode_Delete(symbol); }
};

// Turns of ours and libzint's on the same texts; `ours` and `theirs` get the text.
// `fresh`, when given, is libzint with a symbol made and deleted for each text.
void Alternate(benchmark::State& state, std::string text, int digits, const std::function<void(const std::string&)>& ours,
               const std::function<void(const std::string&)>& theirs,
               const std::function<void(const std::string&)>& fresh = {})
{
    std::vector<double> a, b, c;
    using Clock = std::chrono::steady_clock;
    long serial = 0;
    for (int i = 0; i < 8; ++i) {
        Count(text, digits, serial++);
        ours(text);  // warm-up: every record exists
        theirs(text);
    }
    for (auto _ : state) {
        Count(text, digits, serial++);
        const auto t0 = Clock::now();
        ours(text);
        const auto t1 = Clock::now();
        theirs(text);
        const auto t2 = Clock::now();
        if (fresh)
            fresh(text);
        const auto t3 = Clock::now();
        a.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        b.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        c.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double ma = ZintMedian(a), mb = ZintMedian(b);
    state.counters["ours_us"] = ma;
    state.counters["zint_us"] = mb;
    state.counters["ratio"] = mb > 0 ? ma / mb : 0;
    if (fresh) {
        const double mc = ZintMedian(c);
        state.counters["zint_fresh_us"] = mc;
        state.counters["ratio_fresh"] = mc > 0 ? ma / mc : 0;
    }
}

// libzint's encoding and vector output into a symbol of its own.
void ZintFresh(int symbology, const std::string& text)
{
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = symbology;
    ZBarcode_Encode_and_Buffer_Vector(symbol, reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()), 0);
    ZBarcode_Delete(symbol);
}

std::unique_ptr<CParameterSet> LineSet(const char* lineWidth)
{
    auto set = std::make_unique<CParameterSet>();
    auto parameter = set->NewParameter();
    parameter->SetAttribute("LineWidth", lineWidth);
    set->SetParameter(std::move(parameter), 1);
    return set;
}

// range(0): characters (the last twelve count up).
void BM_Code128BesideZint(benchmark::State& state)
{
    auto set = LineSet("50");
    CBC128 barcode;
    barcode.SetOwnerObject(set.get());
    barcode.SetParameter(ParamRef::Index(1));
    barcode.SetModuleWidth(300);
    ZintSymbol zint;
    const std::string start = "LOT-A7/2024-SERIAL-000000000000000000000";
    Alternate(
        state, start.substr(start.size() - static_cast<std::size_t>(state.range(0))), 12,
        [&](const std::string& text) {
            barcode.SetData(text.data(), static_cast<int>(text.size()));
            barcode.Generate(true);
        },
        [&](const std::string& text) {
            ZBarcode_Clear(zint.symbol);
            zint.symbol->symbology = BARCODE_CODE128;
            ZBarcode_Encode_and_Buffer_Vector(zint.symbol, reinterpret_cast<const unsigned char*>(text.data()),
                                              static_cast<int>(text.size()), 0);
        },
        [](const std::string& text) { ZintFresh(BARCODE_CODE128, text); });
    barcode.DestroySegments();
}
BENCHMARK(BM_Code128BesideZint)->Arg(21)->Arg(40)->UseManualTime()->Unit(benchmark::kMicrosecond);

std::unique_ptr<CCFont> ZintDigitFont()
{
    auto font = std::make_unique<CCFont>();
    font->SetMetrics(100, 20, 50);
    for (int c = '0'; c <= '9'; ++c) {
        auto glyph = std::make_unique<CPolygroup>(nullptr, 5);
        glyph->BeginContour(0, 0, 2);
        glyph->AddPoint(0, 100);
        glyph->SetWidth(50);
        glyph->SetHeight(100);
        font->SetElement(c, std::move(glyph), 50);
    }
    font->SetLoaded(true);
    return font;
}

void BM_EAN13BesideZint(benchmark::State& state)
{
    auto set = LineSet("50");
    auto font = ZintDigitFont();
    CBCEAN13 barcode;
    barcode.SetOwnerObject(set.get());
    barcode.SetParameter(ParamRef::Index(1));
    barcode.SetSize(330.0f, 22850.0f);
    barcode.SetTextSize(2750.0f);
    barcode.SetFont(font.get());
    ZintSymbol zint;
    Alternate(
        state, "400638100000", 5,
        [&](const std::string& text) {
            barcode.SetData(text.data(), static_cast<int>(text.size()));
            barcode.Generate(true);
        },
        [&](const std::string& text) {
            ZBarcode_Clear(zint.symbol);
            zint.symbol->symbology = BARCODE_EANX;
            ZBarcode_Encode_and_Buffer_Vector(zint.symbol, reinterpret_cast<const unsigned char*>(text.data()),
                                              static_cast<int>(text.size()), 0);
        },
        [](const std::string& text) { ZintFresh(BARCODE_EANX, text); });
    barcode.DestroyRecords();
}
BENCHMARK(BM_EAN13BesideZint)->UseManualTime()->Unit(benchmark::kMicrosecond);

// PDF417 through the 2-D code item (encoding into its bitmaps) beside libzint's
// encoding of the same bytes. range(0): characters.
void BM_Pdf417BesideZint(benchmark::State& state)
{
    CIDMatrix code;
    code.SetType(CIDMatrix::kPdf417);
    ZintSymbol zint;
    std::string text = "PDF417 SERIAL 0000000000";
    while (static_cast<long>(text.size()) < state.range(0))
        text.insert(0, "Lot 42 Line 7 ");
    text = text.substr(text.size() - static_cast<std::size_t>(state.range(0)));
    Alternate(
        state, text, 10,
        [&](const std::string& t) {
            benchmark::DoNotOptimize(code.SetData(std::vector<int32_t>(t.begin(), t.end())));
        },
        [&](const std::string& t) {
            ZBarcode_Clear(zint.symbol);
            zint.symbol->symbology = BARCODE_PDF417;
            zint.symbol->input_mode = DATA_MODE;
            ZBarcode_Encode(zint.symbol, reinterpret_cast<const unsigned char*>(t.data()), static_cast<int>(t.size()));
        });
}
BENCHMARK(BM_Pdf417BesideZint)->Arg(24)->Arg(400)->UseManualTime()->Unit(benchmark::kMicrosecond);

// QR (version 10, level M), Data Matrix (ECC 200, size chosen) and Aztec (full range, layers
// chosen) through the 2-D code item, encoded into its module bitmap as a serial's change
// does, beside libzint's encoding and vector output of the same text. range(0): characters.
struct TwoDimensional {
    int type;
    int zintSymbology;
};

void TwoDimensionalBesideZint(benchmark::State& state, const TwoDimensional& kind)
{
    CIDMatrix code;
    code.SetType(kind.type);
    code.SetCaseSensitive(true);
    if (kind.type == CIDMatrix::kQr) {
        code.SetQrVersion(10);
        code.SetLevel(1);  // M
    }
    ZintSymbol zint;
    std::string text = "SN 0000000000";
    while (static_cast<long>(text.size()) < state.range(0))
        text.insert(0, "Lot 42 Line 7 ");
    text = text.substr(text.size() - static_cast<std::size_t>(state.range(0)));
    auto setZint = [&kind](zint_symbol* symbol) {
        symbol->symbology = kind.zintSymbology;
        if (kind.zintSymbology == BARCODE_QRCODE) {
            symbol->option_1 = 2;  // M
            symbol->option_2 = 10;
        }
    };
    Alternate(
        state, text, 10,
        [&](const std::string& t) {
            if (!code.SetData(std::vector<int32_t>(t.begin(), t.end())))
                state.SkipWithError("not encoded");
        },
        [&](const std::string& t) {
            ZBarcode_Clear(zint.symbol);
            setZint(zint.symbol);
            ZBarcode_Encode_and_Buffer_Vector(zint.symbol, reinterpret_cast<const unsigned char*>(t.data()),
                                              static_cast<int>(t.size()), 0);
        },
        [&](const std::string& t) {
            zint_symbol* symbol = ZBarcode_Create();
            setZint(symbol);
            ZBarcode_Encode_and_Buffer_Vector(symbol, reinterpret_cast<const unsigned char*>(t.data()),
                                              static_cast<int>(t.size()), 0);
            ZBarcode_Delete(symbol);
        });
}

void BM_QrBesideZint(benchmark::State& state) { TwoDimensionalBesideZint(state, {CIDMatrix::kQr, BARCODE_QRCODE}); }
BENCHMARK(BM_QrBesideZint)->Arg(24)->Arg(150)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DataMatrixBesideZint(benchmark::State& state)
{
    TwoDimensionalBesideZint(state, {CIDMatrix::kEcc200, BARCODE_DATAMATRIX});
}
BENCHMARK(BM_DataMatrixBesideZint)->Arg(24)->Arg(400)->Arg(1500)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_AztecBesideZint(benchmark::State& state) { TwoDimensionalBesideZint(state, {CIDMatrix::kAztec, BARCODE_AZTEC}); }
BENCHMARK(BM_AztecBesideZint)->Arg(24)->Arg(400)->Arg(1500)->UseManualTime()->Unit(benchmark::kMicrosecond);


// Data Matrix and Aztec through the 2-D code item, as above, beside libzint's encoding alone
// (no vector output) into a reused symbol: the anchor the item's encoding is held to.
void TwoDimensionalBesideZintEncode(benchmark::State& state, const TwoDimensional& kind)
{
    CIDMatrix code;
    code.SetType(kind.type);
    code.SetCaseSensitive(true);
    ZintSymbol zint;
    std::string text = "SN 0000000000";
    while (static_cast<long>(text.size()) < state.range(0))
        text.insert(0, "Lot 42 Line 7 ");
    text = text.substr(text.size() - static_cast<std::size_t>(state.range(0)));
    Alternate(
        state, text, 10,
        [&](const std::string& t) {
            if (!code.SetData(std::vector<int32_t>(t.begin(), t.end())))
                state.SkipWithError("not encoded");
        },
        [&](const std::string& t) {
            ZBarcode_Clear(zint.symbol);
            zint.symbol->symbology = kind.zintSymbology;
            ZBarcode_Encode(zint.symbol, reinterpret_cast<const unsigned char*>(t.data()), static_cast<int>(t.size()));
        });
}

void BM_DataMatrixBesideZintEncode(benchmark::State& state)
{
    TwoDimensionalBesideZintEncode(state, {CIDMatrix::kEcc200, BARCODE_DATAMATRIX});
}
BENCHMARK(BM_DataMatrixBesideZintEncode)->Arg(24)->Arg(400)->Arg(1500)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_AztecBesideZintEncode(benchmark::State& state)
{
    TwoDimensionalBesideZintEncode(state, {CIDMatrix::kAztec, BARCODE_AZTEC});
}
BENCHMARK(BM_AztecBesideZintEncode)->Arg(24)->Arg(400)->Arg(1500)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
