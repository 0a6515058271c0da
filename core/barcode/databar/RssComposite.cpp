// Composite component (CC-A / CC-B): size choice, codewords, Reed-Solomon
// error correction over GF(929) and the MicroPDF417-style rows.
#include "core/barcode/databar/RssEncoders.h"
#include "core/barcode/databar/internal/Pdf417Patterns.h"
#include "core/barcode/databar/internal/RssCompositeData.h"

#include <mutex>

namespace {

using qx::rss::CompositeData;

// One symbol size. Columns times rows minus eccCount is the number of data codewords, and capacity
// must fill exactly that many: 2 x 5 - 4 = 6 codewords, and 59 bits give 59 / 10 + 1 = 6.
struct Variant {
    int rows;
    int eccCount;
    int capacity;  // bits
    bool ccb;
    int left, centre, right;  // start row addresses 1..52 (left also for 3-column CC-A)
};

// CC-A sizes first, then CC-B, each in the order of their capacities.
constexpr Variant kTwoColumns[] = {
    {5, 4, 59, false, 39, 0, 19},    {6, 4, 78, false, 1, 0, 33},     {7, 5, 88, false, 32, 0, 12},
    {8, 5, 108, false, 8, 0, 40},    {9, 6, 118, false, 14, 0, 46},   {10, 6, 138, false, 43, 0, 23},
    {12, 7, 167, false, 20, 0, 52},  {17, 10, 26 * 8, true, 36, 0, 36}, {20, 11, 32 * 8, true, 19, 0, 19},
    {23, 13, 37 * 8, true, 9, 0, 17}, {26, 15, 42 * 8, true, 27, 0, 35},
};
constexpr Variant kThreeColumns[] = {
    {4, 4, 78, false, 11, 43, 23},      {5, 5, 98, false, 1, 33, 13},       {6, 6, 118, false, 5, 37, 17},
    {7, 7, 138, false, 15, 47, 27},     {8, 7, 167, false, 21, 1, 33},      {15, 21, 26 * 8, true, 37, 37, 37},
    {20, 26, 38 * 8, true, 1, 17, 33},  {26, 32, 52 * 8, true, 1, 9, 17},   {32, 38, 67 * 8, true, 21, 29, 37},
    {38, 44, 81 * 8, true, 15, 31, 47}, {44, 50, 96 * 8, true, 1, 25, 49},
};

constexpr int kMaxCodewords = 176;  // 3 columns x 44 rows + slack
// The largest eccCount in the size tables; it bounds the work arrays of AddErrorCorrection, so a
// larger size must raise it.
constexpr int kMaxEcc = 50;

// Lookup tables shared by all encodings; they are filled once and only read afterwards.
struct Tables {
    int exp[929];       // 3^i
    int log[929];       // inverse of exp, log[0] unused
    int pow2[69][7];    // 2^i in base 928, most significant digit first
};

Tables g_tables;
std::once_flag g_tablesOnce;

void BuildTables()
{
    // The powers of 3 run through all of 1 to 928 before repeating, so each nonzero value gets
    // exactly one logarithm.
    int v = 1;
    for (int i = 0; i < 928; ++i) {
        g_tables.exp[i] = v;
        g_tables.log[v] = i;
        v = v * 3 % 929;
    }
    g_tables.exp[928] = 1;
    g_tables.log[0] = 0;
    // Starts at 2^0 and doubles after each store, carrying in base 928: 2^10 = 1024 becomes the
    // digits 1 and 96. Seven digits suffice, since 2^69 is still below 928^7.
    int digits[7] = {0, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 69; ++i) {
        for (int d = 0; d < 7; ++d)
            g_tables.pow2[i][d] = digits[d];
        int carry = 0;
        for (int d = 6; d >= 0; --d) {
            const int x = digits[d] * 2 + carry;
            digits[d] = x % 928;
            carry = x / 928;
        }
    }
}

int GfMul(int a, int b)
{
    // Zero has no logarithm, so it must be caught before the lookup.
    if (a == 0 || b == 0)
        return 0;
    return g_tables.exp[(g_tables.log[a] + g_tables.log[b]) % 928];
}

// CC-A: each chunk of up to 69 bits becomes bits/10 + 1 base-928 codewords.
int BitsToBase928(const qx::rss::BitBuffer& bits, int* codewords)
{
    int count = 0;
    for (int from = 0; from < bits.size; from += 69) {
        const int n = bits.size - from < 69 ? bits.size - from : 69;
        // 69 bits take 7 codewords, 59 take 6 and 9 take 1. A shorter last chunk therefore gets
        // only the words it needs.
        const int words = n / 10 + 1;
        int* cw = codewords + count;
        for (int j = 0; j < words; ++j)
            cw[j] = 0;
        // Bit i counts from the chunk's end, so its last bit has weight 2^0. Digits are summed
        // without carrying, which an int holds easily for 69 addends.
        for (int i = 0; i < n; ++i)
            if (bits.bits[from + n - 1 - i])
                for (int j = 0; j < words; ++j)
                    cw[j] += g_tables.pow2[i][j + 7 - words];
        // Carries move from the last word to the first, bringing the words below 928; the chunk's
        // value fits, so nothing is carried out of word 0.
        for (int j = words - 1; j > 0; --j) {
            cw[j - 1] += cw[j] / 928;
            cw[j] %= 928;
        }
        count += words;
    }
    return count;
}

// CC-B: 920, the byte latch, 6 bytes -> 5 base-900 codewords, the rest one
// byte each.
int BitsToBytes(const qx::rss::BitBuffer& bits, int* codewords)
{
    const int bytes = bits.size / 8;
    int count = 0;
    codewords[count++] = 920;
    // The latch tells whether the bytes divide evenly into groups of six (924) or leave a
    // remainder (901).
    codewords[count++] = bytes % 6 == 0 ? 924 : 901;
    int b = 0;
    for (; b + 6 <= bytes; b += 6) {
        uint64_t v = 0;
        for (int k = 0; k < 6; ++k)
            v = v << 8 | bits.Get((b + k) * 8, 8);
        // Base-900 digits come out lowest first, so they are stored backwards: the value 1000
        // gives 0, 0, 0, 1, 100. Six bytes always fit, as 256^6 is less than 900^5.
        for (int k = 4; k >= 0; --k) {
            codewords[count + k] = static_cast<int>(v % 900);
            v /= 900;
        }
        count += 5;
    }
    for (; b < bytes; ++b)
        codewords[count++] = static_cast<int>(bits.Get(b * 8, 8));
    return count;
}

// Appends `eccCount` error correction codewords, the remainder of the data
// polynomial by the generator with roots 3^1..3^k, negated.
void AddErrorCorrection(int* codewords, int count, int eccCount)
{
    int gen[kMaxEcc + 1] = {1};  // lowest degree first
    for (int i = 1; i <= eccCount; ++i) {
        const int root = g_tables.exp[i];
        // Multiplies the generator by (x - root) in place. Going downwards keeps gen[j - 1] at its
        // old value until it is used; the first pass, with root 3, gives {926, 1}.
        for (int j = i; j >= 0; --j) {
            const int lower = j > 0 ? gen[j - 1] : 0;
            gen[j] = (lower + 929 - GfMul(gen[j], root)) % 929;
        }
    }
    int rem[kMaxEcc] = {};
    for (int i = 0; i < count; ++i) {
        // One step of polynomial division: t is the term to cancel, and the remainder moves up one
        // degree while t times the generator is subtracted. Adding 929 keeps the differences from
        // going negative.
        const int t = (codewords[i] + rem[eccCount - 1]) % 929;
        for (int j = eccCount - 1; j > 0; --j)
            rem[j] = (rem[j - 1] + 929 - GfMul(t, gen[j])) % 929;
        rem[0] = (929 - GfMul(t, gen[0])) % 929;
    }
    // Highest degree first, to continue the order of the data codewords. The outer modulo turns
    // the negation of 0 back into 0.
    for (int j = 0; j < eccCount; ++j)
        codewords[count + j] = (929 - rem[eccCount - 1 - j]) % 929;
}

// Unpacks one width per four bits, the first element in the highest ones: 0x2113 with 4 elements
// gives 2, 1, 1, 3. Returns the next free position.
int PutWidths(uint32_t packed, int elements, CompositeRow& row, int at)
{
    for (int e = 0; e < elements; ++e)
        row[static_cast<std::size_t>(at + e)] = static_cast<uint8_t>(packed >> (4 * (elements - 1 - e)) & 0xF);
    return at + elements;
}

const Variant* Choose(const Variant* variants, int n, int bits)
{
    // The sizes are sorted by capacity, so the first that fits is the smallest; null means the
    // data exceeds even the last one.
    for (int i = 0; i < n; ++i)
        if (bits <= variants[i].capacity)
            return &variants[i];
    return nullptr;
}

int EncodeComposite(std::string_view text, CompositeRows& rows, const Variant* variants, int variantCount,
                    int columns)
{
    // Clearing first means a refused text leaves no rows of an earlier call behind.
    for (auto& row : rows)
        row.fill(0);
    InitCompositeTables();
    CompositeData data;
    if (!qx::rss::EncodeCompositeData(text, data))
        return 0;
    const Variant* v = Choose(variants, variantCount, data.bits.size);
    if (v == nullptr)
        return 0;
    qx::rss::PutLastDigit(data, v->capacity);
    // The size is chosen again from the bit count as it stands after the last digit, because the
    // earlier choice may no longer match.
    v = Choose(variants, variantCount, data.bits.size);
    if (v == nullptr)
        return 0;
    qx::rss::PadComposite(data, v->capacity);

    int codewords[kMaxCodewords + kMaxEcc] = {};
    int count = v->ccb ? BitsToBytes(data.bits, codewords) : BitsToBase928(data.bits, codewords);
    const int dataCount = columns * v->rows - v->eccCount;
    // Unused data positions must be filled before error correction, which is computed over all of
    // them and placed right behind.
    while (count < dataCount)
        codewords[count++] = 900;
    AddErrorCorrection(codewords, count, v->eccCount);

    // Three-column CC-A draws no left row address, but its `left` value still selects the cluster.
    const bool leftPattern = columns == 2 || v->ccb;
    for (int r = 0; r < v->rows; ++r) {
        CompositeRow& row = rows[static_cast<std::size_t>(r)];
        // The cluster follows the left row address (1 -> 0, 2 -> 3, 3 -> 6);
        // no size wraps its left address past 52.
        const int cluster = (v->left - 1 + r) % 3;
        const int* cw = codewords + r * columns;
        const auto pattern = [&](int k) { return qx::pdf417::kCodewordPatterns[cluster][cw[k]]; };
        // Turns a 1-based start address into a 0-based table index that wraps: start 52 gives 51
        // in row 0 and 0 in row 1.
        const auto address = [r](int start) { return (start - 1 + r) % 52; };
        int at = 0;
        row[static_cast<std::size_t>(at++)] = 1;
        if (leftPattern)
            at = PutWidths(qx::pdf417::kSideRowAddress[address(v->left)], 6, row, at);
        at = PutWidths(pattern(0), 8, row, at);
        if (columns == 3)
            at = PutWidths(qx::pdf417::kCentreRowAddress[address(v->centre)], 6, row, at);
        for (int k = 1; k < columns; ++k)
            at = PutWidths(pattern(k), 8, row, at);
        at = PutWidths(qx::pdf417::kSideRowAddress[address(v->right)], 6, row, at);
        row[static_cast<std::size_t>(at++)] = 1;  // stop bar
        // A closing element after the stop bar; like the leading 1 it adds to the row's module
        // total.
        row[static_cast<std::size_t>(at)] = 1;
    }
    return v->rows;
}

}  // namespace

void InitCompositeTables()
{
    // Threads that arrive during the first call wait until the tables are complete.
    std::call_once(g_tablesOnce, BuildTables);
}

int EncodeComposite2(std::string_view text, CompositeRows& rows)
{
    return EncodeComposite(text, rows, kTwoColumns, static_cast<int>(std::size(kTwoColumns)), 2);
}

// Returns 4 to 8 rows for CC-A, 15 to 44 for CC-B and 0 for a refused text, so the row count alone
// tells the two layouts apart.
int EncodeComposite3(std::string_view text, CompositeRows& rows)
{
    return EncodeComposite(text, rows, kThreeColumns, static_cast<int>(std::size(kThreeColumns)), 3);
}
