// An EAN-13 whose product number changes at every marking: the digits are
// drawn into the segment records and the digit glyphs into the text records
// of the previous generation.
#include "core/barcode/linear/CBCEAN13.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"
#include "core/persist/STLpIntVector.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>

namespace {

std::unique_ptr<CCFont> DigitFont()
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

void BM_EAN13(benchmark::State& state)
{
    CParameterSet set;
    auto parameter = set.NewParameter();
    parameter->SetAttribute("LineWidth", "50");
    set.SetParameter(std::move(parameter), 1);
    auto font = DigitFont();

    CBCEAN13 barcode;
    barcode.SetOwnerObject(&set);
    barcode.SetParameter(ParamRef::Index(1));
    barcode.SetSize(330.0f, 22850.0f);
    barcode.SetTextSize(2750.0f);
    barcode.SetFont(font.get());

    std::string data = "400638100000";
    long serial = 0;
    auto next = [&] {
        // The last five digits count up, as a serial field would.
        char digits[6] = {'0', '0', '0', '0', '0', '\0'};
        char text[6];
        auto [end, ec] = std::to_chars(text, text + 5, serial++ % 100000);
        (void)ec;
        const auto n = static_cast<std::size_t>(end - text);
        std::copy(text, end, digits + 5 - n);
        data.replace(7, 5, digits, 5);
        barcode.SetData(data.data(), static_cast<int>(data.size()));
        barcode.Generate(true);
    };
    for (int i = 0; i < 4; ++i)
        next();  // warm-up: every record exists

    for (auto _ : state)
        next();
    state.counters["records"] = barcode.GetSegments() ? barcode.GetSegments()->Count() : 0;
    state.counters["glyphs"] = barcode.GetTextCounter();
    barcode.DestroyRecords();
}
BENCHMARK(BM_EAN13);

}  // namespace
