#pragma once
#include <span>
#include <vector>

class QTreeView;

// Column widths of list and tree views that share their width by percentages but keep
// every column wide enough for its title and the rows it shows.

namespace qx::ui {

// The widths of columns sharing total pixels by their percentages, none below its
// minimum: a column whose share falls short gets its minimum and the others share what
// is left by their percentages. When the minimums alone exceed total, every column gets
// its minimum (the view then scrolls sideways). The spans have one entry per column.
std::vector<int> ShareColumnWidths(int total, std::span<const int> percents, std::span<const int> minimums);

// What a column of the view needs to show its title and the texts of the rows shown now
// whole (at least 1).
int NeededColumnWidth(const QTreeView& view, int column);

// Sets the view's columns to their shares of total by ShareColumnWidths, each at least
// NeededColumnWidth.
void FitColumns(QTreeView& view, int total, std::span<const int> percents);

}  // namespace qx::ui
