// Encoding times of the 2-D codes at their large sizes.
#include "core/barcode/matrix/DotCodeEncode.h"
#include "platform/aztecpdf417/AztecPdf417.h"
#include "platform/datamatrix/DmEncoder.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Gives the same mix of digits and lower-case letters on every run, a digit at each third place:
// 0bc3ef6hi9 and so on.
std::string Text(size_t length)
{
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += static_cast<char>(i % 3 == 0 ? '0' + i % 10 : 'a' + i % 26);
    return text;
}

void BM_DotCode200Bytes(benchmark::State& state)
{
    std::string text = Text(200);
    // Changes the 12 bytes at 0, 17, up to 187 into values from 0xC0 to 0xDF, outside ASCII.
    for (size_t i = 0; i < text.size(); i += 17)
        text[i] = static_cast<char>(0xC0 + i % 32);  // some binary-mode runs
    // Points into text, which must stay alive and unresized during the loop.
    DotCodeInput input{reinterpret_cast<const unsigned char*>(text.data()), static_cast<int32_t>(text.size()), 0, 0};
    std::vector<unsigned char> bits;
    for (auto _ : state) {
        DotCodeOutput output;
        // The first call supplies the size for the buffer, the second gets the buffer itself; both
        // are timed. Since bits lives outside the loop, its memory is kept between iterations.
        int32_t size = DotCodeEncode(input, output, false, false, -1, 0, false);
        bits.resize(static_cast<size_t>(size));
        output.bits = bits.data();
        benchmark::DoNotOptimize(DotCodeEncode(input, output, false, false, -1, 1, false));
    }
}
BENCHMARK(BM_DotCode200Bytes);

void BM_DataMatrix144(benchmark::State& state)
{
    // A 144 by 144 symbol has 1558 data codewords, so 1500 characters fit even at one codeword
    // each.
    const std::string text = Text(1500);
    for (auto _ : state)
        benchmark::DoNotOptimize(qx::EncodeDataMatrix(6, qx::kDmEcc200, 144, 144, text));
}
BENCHMARK(BM_DataMatrix144);

void BM_Aztec32Layers(benchmark::State& state)
{
    const std::string text = Text(1500);
    for (auto _ : state)
        benchmark::DoNotOptimize(qx::EncodeAztec(text, 32, 0));
}
BENCHMARK(BM_Aztec32Layers);

void BM_Pdf417Level5(benchmark::State& state)
{
    const std::string text = Text(500);
    for (auto _ : state)
        benchmark::DoNotOptimize(qx::EncodePdf417(text, PDF417_AUTO, 5));
}
BENCHMARK(BM_Pdf417Level5);

}  // namespace
