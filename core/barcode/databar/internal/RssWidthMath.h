#pragma once

namespace qx::rss {

// Number of ways to choose r of n.
int Combinations(int n, int r);

// Widths of `elements` elements of one parity that sum to `modules`, each at
// most `maxWidth`, for the value `value` (the combinatorial numbering of the
// DataBar standard). `noNarrow`: at least one element has width 1 excluded.
void ValueToWidths(int value, int modules, int elements, int maxWidth, bool noNarrow, int* widths);

}  // namespace qx::rss
