#pragma once
#include <cstdint>
#include <vector>

namespace qx::dotcode {

// The 9-dot pattern of each codeword 0..112, first dot in the highest bit.
extern const uint16_t kDotPatterns[113];

// Adds the Reed-Solomon check codewords over GF(113) (roots 3^1..3^k) to a
// symbol sequence of dataCount codewords (mask codeword included), split into
// ceil(total / 112) interleaved blocks.
void AddCheckCodewords(std::vector<int>& sequence, int dataCount, int checkCount);

// The dot positions of a height x width grid in placement order, as y * width + x:
// the main sweep (rows bottom-up for odd heights, columns for even ones),
// then the six corner positions.
std::vector<int> PlacementOrder(int height, int width);

// Writes the mask bits and the codeword patterns along the order; the rest
// of the positions get dots. grid holds one byte per cell.
void PlaceDots(const std::vector<int>& sequence, const std::vector<int>& order,
               std::vector<uint8_t>& grid);

// Edge coverage minus the square of the lonely-dot count: higher is better.
int ScoreDots(const std::vector<uint8_t>& grid, int height, int width);

}  // namespace qx::dotcode
