#pragma once
#include <cstdint>
#include <span>
#include <vector>

// A format-4 subtable of a TrueType 'cmap' table (segments of 16-bit codes),
// held as 16-bit words in machine order. Word layout: format, length, language,
// twice the segment count, search range, entry selector, range shift, then the
// end codes, a pad word, the start codes, the deltas, the range offsets and the
// glyph index array.
//
// Every accessor checks the four arrays against the words there are: when they
// do not all fit, each comes back empty, so a malformed font reads nothing beyond
// its subtable.

// Byte-order swap: the big-endian bytes of a subtable, up to its length field
// (and at most the bytes given), into words. False when the bytes do not hold
// the seven header words.
bool SwapCmapSubtable(std::span<const std::uint8_t> bytes, std::vector<std::uint16_t>& words);

// Number of segments (half the stored doubled count).
int GetCmapSegmentCount(std::span<const std::uint16_t> subtable);
std::span<const std::uint16_t> GetCmapSegmentEnds(std::span<const std::uint16_t> subtable);
std::span<const std::uint16_t> GetCmapSegmentStarts(std::span<const std::uint16_t> subtable);
std::span<const std::uint16_t> GetCmapDeltas(std::span<const std::uint16_t> subtable);
std::span<const std::uint16_t> GetCmapRangeOffsets(std::span<const std::uint16_t> subtable);
