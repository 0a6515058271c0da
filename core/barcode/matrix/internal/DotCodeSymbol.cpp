/*
 * Turns codewords into a rated dot grid. AddCheckCodewords completes the sequence, PlacementOrder
 * lists the cells of one grid size, PlaceDots writes the sequence along that list, and ScoreDots
 * rates the result so that candidates can be compared. Dots sit on cells where x + y is even. The
 * functions share no state, so the same height and width must be used throughout, and grid must
 * already have height * width cells.
 */
#include "core/barcode/matrix/internal/DotCodeSymbol.h"

#include <algorithm>

namespace qx::dotcode {

// Annex C of the symbology.
const uint16_t kDotPatterns[113] = {
    0x155, 0x0ab, 0x0ad, 0x0b5, 0x0d5, 0x156, 0x15a, 0x16a, 0x1aa, 0x0ae, 0x0b6, 0x0ba, 0x0d6,
    0x0da, 0x0ea, 0x12b, 0x12d, 0x135, 0x14b, 0x14d, 0x153, 0x159, 0x165, 0x169, 0x195, 0x1a5,
    0x1a9, 0x057, 0x05b, 0x05d, 0x06b, 0x06d, 0x075, 0x097, 0x09b, 0x09d, 0x0a7, 0x0b3, 0x0b9,
    0x0cb, 0x0cd, 0x0d3, 0x0d9, 0x0e5, 0x0e9, 0x12e, 0x136, 0x13a, 0x14e, 0x15c, 0x166, 0x16c,
    0x172, 0x174, 0x196, 0x19a, 0x1a6, 0x1ac, 0x1b2, 0x1b4, 0x1ca, 0x1d2, 0x1d4, 0x05e, 0x06e,
    0x076, 0x07a, 0x09e, 0x0bc, 0x0ce, 0x0dc, 0x0e6, 0x0ec, 0x0f2, 0x0f4, 0x117, 0x11b, 0x11d,
    0x127, 0x133, 0x139, 0x147, 0x163, 0x171, 0x18b, 0x18d, 0x193, 0x199, 0x1a3, 0x1b1, 0x1c5,
    0x1c9, 0x1d1, 0x02f, 0x037, 0x03b, 0x03d, 0x04f, 0x067, 0x073, 0x079, 0x08f, 0x0c7, 0x0e3,
    0x0f1, 0x11e, 0x13c, 0x178, 0x18e, 0x19c, 0x1b8, 0x1c6, 0x1cc,
};

namespace {
constexpr int kPrime = 113;
}

void AddCheckCodewords(std::vector<int>& sequence, int dataCount, int checkCount)
{
    const int total = dataCount + checkCount;
    sequence.resize(static_cast<size_t>(total), 0);
    // A block over GF(113) holds at most 112 codewords, because the powers of 3 repeat after that.
    // A total of 112 gives one block, 113 gives two.
    const int blocks = (total + kPrime - 2) / (kPrime - 1);
    std::vector<int> generator;
    std::vector<int> remainder;
    for (int block = 0; block < blocks; ++block) {
        // A block takes every blocks-th position, starting at its own number. With 100 data
        // codewords out of 151 there are two blocks of 50 data codewords, with 26 and 25 check
        // codewords.
        const int data = (dataCount - block + blocks - 1) / blocks;
        const int all = (total - block + blocks - 1) / blocks;
        const int k = all - data;
        // generator = product of (x - 3^j), j = 1..k; generator[0] is the x^k term
        generator.assign(static_cast<size_t>(k) + 1, 0);
        generator[0] = 1;
        int root = 1;
        for (int j = 1; j <= k; ++j) {
            root = root * 3 % kPrime;
            // Running i downwards leaves generator[i - 1] unchanged until it has been used, so the
            // product builds up in place.
            for (int i = j; i >= 1; --i)
                generator[i] = (generator[i] + kPrime - root * generator[i - 1] % kPrime) % kPrime;
        }
        remainder.assign(static_cast<size_t>(k), 0);
        for (int i = 0; i < data && k > 0; ++i) {
            const int feedback = (sequence[static_cast<size_t>(block + i * blocks)] + remainder[0]) % kPrime;
            for (int j = 0; j + 1 < k; ++j)
                remainder[j] = (remainder[j + 1] + kPrime - feedback * generator[j + 1] % kPrime) % kPrime;
            remainder[k - 1] = (kPrime - feedback * generator[k] % kPrime) % kPrime;
        }
        // The negated remainder makes the block divisible by the generator. A lone 5 with k = 1
        // leaves 15 and gets 98: 5 * 3 + 98 = 113, which is 0. The last % turns 113 into 0,
        // keeping the value inside the pattern table.
        for (int j = 0; j < k; ++j)
            sequence[static_cast<size_t>(block + (data + j) * blocks)] = (kPrime - remainder[j]) % kPrime;
    }
}

std::vector<int> PlacementOrder(int height, int width)
{
    const int h = height, w = width;
    std::vector<int> corners;
    auto addCorner = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h || (x + y) % 2 != 0)
            return;
        // Corners can coincide in small grids; a cell listed twice would lose the first bit
        // written to it.
        int cell = y * w + x;
        if (std::find(corners.begin(), corners.end(), cell) == corners.end())
            corners.push_back(cell);
    };
    if (h % 2 == 1) {
        addCorner(w - 2, 0), addCorner(w - 2, h - 1), addCorner(w - 1, 1);
        addCorner(w - 1, h - 2), addCorner(0, 0), addCorner(0, h - 1);
    } else {
        addCorner(w - 1, h - 2), addCorner(0, h - 2), addCorner(w - 2, h - 1);
        addCorner(1, h - 1), addCorner(w - 1, 0), addCorner(0, 0);
    }
    auto isCorner = [&](int cell) {
        return std::find(corners.begin(), corners.end(), cell) != corners.end();
    };
    std::vector<int> order;
    order.reserve(static_cast<size_t>(h) * static_cast<size_t>(w) / 2 + 1);
    // Height 7 and width 10 have 35 dot cells. The sweep starts at cell 62, since (0, 6) is a
    // corner, and covers 29 before the six corners follow.
    if (h % 2 == 1) {
        for (int y = h - 1; y >= 0; --y)
            for (int x = y % 2; x < w; x += 2)
                if (!isCorner(y * w + x))
                    order.push_back(y * w + x);
    } else {
        for (int x = 0; x < w; ++x)
            for (int y = x % 2; y < h; y += 2)
                if (!isCorner(y * w + x))
                    order.push_back(y * w + x);
    }
    order.insert(order.end(), corners.begin(), corners.end());
    return order;
}

void PlaceDots(const std::vector<int>& sequence, const std::vector<int>& order,
               std::vector<uint8_t>& grid)
{
    std::fill(grid.begin(), grid.end(), 0);
    size_t at = 0;
    auto put = [&](bool dot) {
        if (at < order.size())
            grid[static_cast<size_t>(order[at++])] = dot ? 1 : 0;
    };
    // The first codeword takes two dots, the others nine. Four codewords fill 2 + 27 = 29 cells,
    // so a 35-cell grid gets six filler dots at the end.
    put(sequence[0] & 2);
    put(sequence[0] & 1);
    for (size_t i = 1; i < sequence.size(); ++i) {
        const int pattern = kDotPatterns[sequence[i]];
        for (int bit = 8; bit >= 0; --bit)
            put((pattern >> bit) & 1);
    }
    while (at < order.size())
        grid[static_cast<size_t>(order[at++])] = 1;
}

int ScoreDots(const std::vector<uint8_t>& grid, int height, int width)
{
    const int h = height, w = width;
    auto dot = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && grid[static_cast<size_t>(y * w + x)] != 0;
    };
    // Dots at x = 2, 4 and 8 score 8 - 2 + 3 = 9, so reach and density both count; an empty edge
    // scores 0.
    auto row = [&](int y, int firstX) {
        int first = -1, last = -1, dots = 0;
        for (int x = firstX; x < w; x += 2)
            if (dot(x, y)) {
                if (first < 0)
                    first = x;
                last = x, ++dots;
            }
        return dots == 0 ? 0 : last - first + dots;
    };
    auto column = [&](int x, int firstY) {
        int first = -1, last = -1, dots = 0;
        for (int y = firstY; y < h; y += 2)
            if (dot(x, y)) {
                if (first < 0)
                    first = y;
                last = y, ++dots;
            }
        return dots == 0 ? 0 : last - first + dots;
    };
    // Multiplying by the other dimension puts rows and columns on one scale. The offsets w % 2 and
    // h % 2 meet dot cells only if height and width differ in parity.
    const int top = row(0, 0) * h;
    const int bottom = row(h - 1, w % 2) * h;
    const int left = column(0, 0) * w;
    const int right = column(w - 1, h % 2) * w;
    const int edge = std::min(std::min(top, bottom), std::min(left, right));

    int lonely = 0;
    for (int y = 0; y < h; ++y)
        for (int x = y % 2; x < w; x += 2) {
            if (dot(x - 1, y - 1) || dot(x + 1, y - 1) || dot(x - 1, y + 1) || dot(x + 1, y + 1))
                continue;
            // With no diagonal neighbour, an empty cell counts as lonely, and so does a dot
            // without another dot two cells away in its row or column.
            if (!dot(x, y) || !(dot(x - 2, y) || dot(x + 2, y) || dot(x, y - 2) || dot(x, y + 2)))
                ++lonely;
        }
    return edge - lonely * lonely;
}

}  // namespace qx::dotcode
