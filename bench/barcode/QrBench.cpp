// QR encoding through the 2-D code item: version 10, level M, a text that fills
// most of it, as a serial number change re-encodes it per marking.
#include "core/barcode/matrix/CIDMatrix.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_QR_v10_M(benchmark::State& state)
{
    CIDMatrix code(nullptr, CIDMatrix::kQr, 0, 0, 0, -1, false, nullptr, false);
    code.SetQrVersion(10);
    code.SetLevel(1);  // M
    code.SetCaseSensitive(true);
    std::vector<int32_t> data;
    for (int i = 0; i < 200; ++i)
        data.push_back(i % 4 == 0 ? '0' + i % 10 : 'a' + i % 26);
    int serial = 0;
    for (auto _ : state) {
        data[0] = '0' + serial++ % 10;  // a new text each time, like a counting field
        if (!code.SetData(data)) {
            state.SkipWithError("not encoded");
            break;
        }
    }
    int width = 0, height = 0;
    code.GetModuleCount(width, height);
    state.counters["modules"] = width;  // 57 for version 10
}
BENCHMARK(BM_QR_v10_M);

}  // namespace
