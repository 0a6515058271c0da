#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// GS1 DataBar element widths, separator rows and the CC-A / CC-B composite
// component. Every width is a module count (1..9); elements alternate in
// colour, the first one light unless a function says otherwise. The functions
// keep no state between calls and may run on several threads at once.

// 42 widths of RSS-14 / RSS Limited, guards excluded.
using RssWidths = std::array<int, 42>;

// RSS Expanded: 21 elements per pair of symbol characters (left character 8,
// finder 5, right character 8 reversed), pairs stored 21 apart; an odd last
// character leaves its pair at 13 elements.
inline constexpr int kRssExpandedMaxPairs = 12;
inline constexpr int kRssPairElements = 21;
using RssExpandedWidths = std::array<int, kRssExpandedMaxPairs * kRssPairElements>;

// One composite row: 31 elements (2 columns), 39 (3-column CC-A) or 45
// (3-column CC-B), the rest zero. Up to 44 rows.
inline constexpr int kCompositeRowBytes = 53;
inline constexpr int kCompositeMaxRows = 44;
using CompositeRow = std::array<uint8_t, kCompositeRowBytes>;
using CompositeRows = std::array<CompositeRow, kCompositeMaxRows>;

// Character classes of RSS Expanded / composite text, one entry per byte.
enum : uint8_t {
    kRssNumeric = 1,       // digits and "#"
    kRssFnc1 = 2,          // "#"
    kRssAlphanumeric = 4,  // digits, "#", A-Z, * , - . / and "^"
    kRssIso646 = 8,        // every allowed character
    kRssEndOfText = 16,    // the terminating zero
};
extern const std::array<uint8_t, 256> kRssCharClass;

// `digits` must be 13 decimal digits (the GTIN without its check digit).
// Returns 1; 0 when the text is not 13 digits.
int EncodeRss14(std::string_view digits, RssWidths& widths, bool linkage);
// Returns 1; 0 when the value exceeds 1,999,999,999,999 or the text is not
// 13 digits. Nothing is printed.
int EncodeRssLimited(std::string_view digits, RssWidths& widths, bool linkage);

// `text` uses "#" for FNC1. `segmentsPerRow` (2..22, even) is the stacked
// layout: one more character is added when the last row would hold only one.
// Returns the number of symbol characters including the check character, or
// 0 after printing "\nillegal character in RSS Expanded data = 'c'" or
// "\ndata error" on the standard output.
int EncodeRssExpanded(std::string_view text, RssExpandedWidths& widths, bool linkage, int segmentsPerRow = 22);

// Separator row of RSS-14 Stacked from the 42 widths (top row 0..20, bottom
// row 21..41). It spans the row with its guards (2 + 46 + 2 = 50 modules),
// light first; returns the number of elements written to `out`.
int BuildStackedSeparator(const RssWidths& widths, std::span<int> out);

// Separator of one row given its `count` element widths in drawing order
// (guards excluded); the first element is light when `firstLight`. Finder
// patterns sit at elements 8..12 of every 21 counted from the left, or from
// the right when `reversed`. The separator spans the row and two guard
// modules on each side, light first, with at least four light modules at each
// end and alternating modules under the finders' light elements, dark first
// next to a bar, counted in the row's reading direction (from the right when
// `reversed`); over a finder drawn as bars 1, 9, 3 with single spaces (the
// reversed finder of value 3) the dark module between the wide bars sits on
// the 3-module bar instead. Returns the number of elements written to `out`
// (0 when `out` is too small).
int BuildRowSeparator(std::span<const int> rowWidths, std::span<int> out, int count, bool firstLight, bool reversed);

// Composite component for 2 columns (CC-A 5..12 rows, CC-B 17..26) or 3
// columns (CC-A 4..8, CC-B 15..44). `text` uses "#" for FNC1 and "^" for the
// symbol separator. Returns the number of rows, 0 for illegal characters or
// data beyond the largest size. The smallest size that holds the data is
// chosen, CC-A before CC-B.
int EncodeComposite2(std::string_view text, CompositeRows& rows);
int EncodeComposite3(std::string_view text, CompositeRows& rows);

// Builds the GF(929) and base-928 tables once; safe to call any number of
// times from any thread (the composite encoders call it themselves too).
void InitCompositeTables();

// Position of the first illegal byte / the first "^", or -1.
int FindIllegalCharacter(std::string_view text);
int FindSymbolSeparator(std::string_view text);
