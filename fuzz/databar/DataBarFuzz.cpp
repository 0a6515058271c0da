// DataBar encoders over any bytes: the first byte picks the segments per row
// (2..22), the rest is RSS Expanded and composite data.
#include "core/barcode/databar/RssEncoders.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Checks one composite result, where n is the encoder's return value; 0 is accepted as no symbol,
// and the rows are then not looked at.
void CheckRows(const CompositeRows& rows, int n, int minRows, int maxRows)
{
    if (n == 0)
        return;
    if (n < minRows || n > maxRows)
        std::abort();
    // Runs past n to the array's end, so a row left filled beyond the reported count aborts too.
    for (int r = 0; r < kCompositeMaxRows; ++r) {
        int elements = 0;
        // A row's length is the number of widths before its first zero; the bound ends a
        // completely filled row.
        while (elements < kCompositeRowBytes && rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(elements)])
            ++elements;
        if (r < n ? elements != 31 && elements != 39 && elements != 45 : elements != 0)
            std::abort();
        for (int e = 0; e < elements; ++e)
            if (rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(e)] > 6)
                std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The illegal-character and data-error reports go to the standard output.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Always even: a first byte of 0x80 gives 128 % 11 = 7, hence 16 segments, and also sets the
    // flag passed below.
    const int segmentsPerRow = 2 + 2 * (data[0] % 11);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    RssExpandedWidths widths{};
    const int chars = EncodeRssExpanded(text, widths, data[0] & 0x80, segmentsPerRow);
    if (chars < 0 || chars > 22)
        std::abort();
    // Whole pairs only: 5 characters check 2 pairs, and 0 skips the loop.
    for (int i = 0; i < chars / 2 * kRssPairElements; ++i)
        if (widths[static_cast<std::size_t>(i)] < 1 || widths[static_cast<std::size_t>(i)] > 9)
            std::abort();

    // Both encoders share this array uncleared, so rows left from the first can fail the second
    // check.
    CompositeRows rows{};
    CheckRows(rows, EncodeComposite2(text, rows), 5, 26);
    CheckRows(rows, EncodeComposite3(text, rows), 4, 44);
    return 0;
}
