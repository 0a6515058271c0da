/*
 * Encodes a message as a DotCode symbol and packs its dots into a bitmap with one bit per cell.
 * Encode turns the input into codewords, lets ChooseSize find a grid with room for them and their
 * checks, pads the data, and renders it under a given mask or the best-scoring one. The result is
 * the bitmap's size in bytes, -1 for a refused request or 0 when memory runs out. With render 0
 * only the dimensions and byte count are produced, so a caller can size output.bits before a
 * second call.
 */
#include "core/barcode/matrix/DotCodeEncode.h"

#include "core/barcode/matrix/internal/DotCodeEncodation.h"
#include "core/barcode/matrix/internal/DotCodeSymbol.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace qx::dotcode;

// The symbol sequence (mask codeword, data, checks) has room for 5,120 codewords.
constexpr int64_t kMaxSequence = 5120;
// Added per position to the data, modulo 113: under mask 2 the third codeword 110 becomes (110 + 2
// * 7) % 113 = 11. Mask 0 changes nothing.
constexpr int kMaskSteps[4] = {0, 3, 7, 17};

// Diagnostics go out in one piece when the call ends, whichever way it ends.
class CDiagnostics {
public:
    explicit CDiagnostics(bool on) : m_bOn(on) {}
    ~CDiagnostics()
    {
        if (m_bOn && !m_text.empty()) {
            std::fwrite(m_text.data(), 1, m_text.size(), stdout);
            std::fflush(stdout);
        }
    }
    CDiagnostics& operator<<(const char* text)
    {
        if (m_bOn)
            m_text += text;
        return *this;
    }
    CDiagnostics& operator<<(int64_t value)
    {
        if (m_bOn) {
            // The longest int64_t takes 20 characters with its sign, so the conversion cannot
            // fail. to_chars writes no terminator, hence the append by range.
            char buffer[24];
            auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
            m_text.append(buffer, result.ptr);
        }
        return *this;
    }

private:
    bool m_bOn;
    std::string m_text;
};

struct Size {
    int64_t height = 0;
    int64_t width = 0;
};

// Height and width for the size settings; false when they are contradictory.
bool ChooseSize(int32_t rows, int32_t columns, bool fixedSize, int64_t t, Size& size)
{
    // In 64 bits, negating the smallest int32_t and the products with t below cannot overflow.
    int64_t r = rows, c = columns;
    // Height plus width must be odd. Whether the message fits is tested later, in Encode.
    if (fixedSize) {
        if (r <= 0 || c <= 0 || (r + c) % 2 == 0)
            return false;
        size = {r, c};
        return true;
    }
    // From here two positive settings are a ratio, two negative ones an exact size, and a single
    // zero is the side to be computed.
    if (r == 0 && c == 0)
        r = 2, c = 3;
    if (r < 0 || c < 0) {
        // A negative setting with its partner 0 has no meaning: refused.
        if (r >= 0 || c >= 0 || (-r - c) % 2 == 0)
            return false;
        size = {-r, -c};
        return true;
    }
    if (c == 0) {
        // Rounds up, then makes the sum odd. For t = 328 and r = 12 the width is 28, and 12 + 28
        // is even, so it becomes 29. The steps of 2 below keep that parity.
        int64_t w = (t + r - 1) / r;
        if ((r + w) % 2 == 0)
            ++w;
        while (w < 7)
            w += 2;
        size = {r, w};
        return true;
    }
    if (r == 0) {
        int64_t h = (t + c - 1) / c;
        if ((h + c) % 2 == 0)
            ++h;
        while (h < 7)
            h += 2;
        size = {h, c};
        return true;
    }
    // Ideal sides for the ratio, with a product near t. For 2:3 and t = 328 they are about 14.8
    // and 22.2, cut to 14 x 22; the sum is even, so the last branch grows the height to 15 x 22 =
    // 330 cells, which is enough.
    const float hf = std::sqrt(static_cast<float>(r * t / c));
    const float wf = std::sqrt(static_cast<float>(c * t / r));
    int64_t h = static_cast<int64_t>(hf), w = static_cast<int64_t>(wf);
    if ((h + w) % 2 == 1) {
        if (h * w < t)
            ++h, ++w;
    } else if (wf * static_cast<float>(h) > hf * static_cast<float>(w)) {
        // Truncation left the width relatively too short, so it grows first. If that is too small,
        // the height grows instead, and finally both do, always ending on an odd sum.
        ++w;
        if (h * w < t) {
            --w, ++h;
            if (h * w < t)
                w += 2;
        }
    } else {
        ++h;
        if (h * w < t) {
            --h, ++w;
            if (h * w < t)
                h += 2;
        }
    }
    // Both sides grow together so that the sum stays odd.
    while (h < 7 || w < 7)
        ++h, ++w;
    size = {h, w};
    return true;
}

// The message is borrowed and must outlive the symbol. The placement order depends only on the
// size, so it is computed once for all masks.
struct Symbol {
    int height, width, dataCount, checkCount;
    const std::vector<uint8_t>* message;
    std::vector<int> order;
};

// Steps of one mask: masked data, checks, dots. Returns the symbol sequence.
std::vector<int> Render(const Symbol& symbol, int mask, std::vector<uint8_t>& grid)
{
    // Slot 0 holds the mask itself, unmasked; the checks are computed over it and the masked data.
    std::vector<int> sequence(static_cast<size_t>(symbol.dataCount) + 1);
    sequence[0] = mask;
    for (int j = 1; j <= symbol.dataCount; ++j)
        sequence[static_cast<size_t>(j)] =
            ((*symbol.message)[static_cast<size_t>(j - 1)] + (j - 1) * kMaskSteps[mask]) % 113;
    AddCheckCodewords(sequence, symbol.dataCount + 1, symbol.checkCount);
    PlaceDots(sequence, symbol.order, grid);
    return sequence;
}

int32_t Encode(const DotCodeInput& input, DotCodeOutput& output, bool fixedSize, bool rawFnc1,
               int mask, int render, CDiagnostics& log)
{
    if (input.length < 0 || (input.length > 0 && input.data == nullptr))
        return -1;
    std::vector<int> values;
    if (!BuildValueSequence(input.data, input.length, rawFnc1, values))
        return -1;
    Encodation encodation = EncodeMessage(values, rawFnc1);
    if (!encodation.valid)
        return -1;
    std::vector<uint8_t>& message = encodation.message;

    const int64_t length = static_cast<int64_t>(message.size());
    // Ten codewords need 8 checks and 9 * 18 + 2 = 164 dots: nine for each codeword and two for
    // the mask.
    const int64_t minChecks = length / 2 + 3;
    const int64_t minDots = 9 * (length + minChecks) + 2;
    log << "Message Chars: ";
    for (uint8_t codeword : message)
        log << " " << static_cast<int64_t>(codeword);
    log << "\n" << "  " << length << " data + " << minChecks << " checks => Minimum # dots = "
        << minDots << "\n";

    // More codewords than the largest symbol holds: no size can take them.
    if (length + minChecks > kMaxSequence)
        return -1;
    Size size;
    // Only half of the cells can hold a dot, so twice minDots is asked for.
    if (!ChooseSize(input.rows, input.columns, fixedSize, 2 * minDots, size))
        return -1;
    log << "Symbol Size (HxW): " << size.height << " x " << size.width << " => ";
    // Set before the fit tests, so the caller sees the chosen size even when -1 follows. A side
    // too large to store gives too many dots and is refused below.
    if (size.height <= INT32_MAX && size.width <= INT32_MAX) {
        output.height = static_cast<int32_t>(size.height);
        output.width = static_cast<int32_t>(size.width);
    }
    const int64_t dots = size.height * size.width / 2;
    if (dots < minDots)
        return -1;
    // Codewords that fit: 15 x 22 has 165 dots and takes 18, split into 8 checks and 10 data. A
    // remainder of 2 is dropped to keep checks at dataCount / 2 + 3: 20 would give 12 data but
    // only 8 checks, while 19 gives 11 and 8.
    int64_t f = (dots - 2) / 9;
    if (f % 3 == 2)
        --f;
    // The sequence table ends at S[5119]; larger symbols are refused.
    if (f > kMaxSequence - 1)
        return -1;
    const int checks = static_cast<int>(f / 3 + 2);
    const int dataCount = static_cast<int>(f) - checks;
    if (dataCount < length)
        return -1;
    // Rows start on whole bytes: 22 columns take 3 bytes, so 15 rows take 45. output.bits must
    // have room for that many.
    const int rowBytes = (output.width + 7) / 8;
    const int32_t result = output.height * rowBytes;
    if (!render)
        return result;
    if (output.bits == nullptr)
        return -1;

    log << "Total # dots = " << dots << "\n";
    // Taken before the resize, as it marks the first pad, which becomes 109 after a binary ending.
    // With no spare room there is no pad to change.
    const size_t padStart = message.size();
    message.resize(static_cast<size_t>(dataCount), 106);
    if (padStart < message.size() && encodation.endedInBinary)
        message[padStart] = 109;

    Symbol symbol{output.height, output.width, dataCount, checks, &message,
                  PlacementOrder(output.height, output.width)};
    std::vector<uint8_t> grid(static_cast<size_t>(output.height) * static_cast<size_t>(output.width));
    int chosen = mask;
    // A mask outside 0 to 3 asks for the best score; on a tie the lower mask wins.
    if (mask < 0 || mask > 3) {
        int best = 0;
        chosen = 0;
        for (int m = 0; m < 4; ++m) {
            Render(symbol, m, grid);
            int score = ScoreDots(grid, symbol.height, symbol.width);
            if (m == 0 || score > best)
                best = score, chosen = m;
        }
    }
    // Needed even after the search, because the grid then holds the dots of mask 3.
    std::vector<int> sequence = Render(symbol, chosen, grid);

    log << "Full Char Sequence: ";
    for (int i = 0; i <= dataCount; ++i)
        log << " " << static_cast<int64_t>(sequence[static_cast<size_t>(i)]);
    log << " |";
    for (size_t i = static_cast<size_t>(dataCount) + 1; i < sequence.size(); ++i)
        log << " " << static_cast<int64_t>(sequence[i]);
    log << "\n" << "Selected Mask: " << static_cast<int64_t>(chosen)
        << "  =>  Score = " << static_cast<int64_t>(ScoreDots(grid, symbol.height, symbol.width))
        << "\n";

    // Bits are only ORed in below, so old content must go first. The leftmost cell is the highest
    // bit: x = 10 sets 0x20 in byte 1 of its row.
    std::memset(output.bits, 0, static_cast<size_t>(result));
    for (int y = 0; y < output.height; ++y)
        for (int x = 0; x < output.width; ++x)
            if (grid[static_cast<size_t>(y) * static_cast<size_t>(output.width) + static_cast<size_t>(x)])
                output.bits[y * rowBytes + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    return result;
}

}  // namespace

int32_t DotCodeEncode(const DotCodeInput& input, DotCodeOutput& output, bool fixedSize,
                      bool rawFnc1, int mask, int render, bool verbose)
{
    // Declared outside the try block, so that text gathered before a failed allocation is still
    // written.
    CDiagnostics log(verbose);
    try {
        return Encode(input, output, fixedSize, rawFnc1, mask, render, log);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
