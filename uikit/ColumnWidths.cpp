#include "uikit/ColumnWidths.h"

#include <QHeaderView>
#include <QTreeView>
#include <algorithm>

namespace qx::ui {

std::vector<int> ShareColumnWidths(int total, std::span<const int> percents, std::span<const int> minimums)
{
    const std::size_t count = std::min(percents.size(), minimums.size());
    std::vector<int> widths(count, 0);
    std::vector<bool> atMinimum(count, false);
    // Each round fixes at least one more column at its minimum, or ends.
    for (bool changed = true; changed;) {
        changed = false;
        long long rest = total, shares = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (atMinimum[i])
                rest -= minimums[i];
            else
                shares += std::max(percents[i], 0);
        }
        // Rounded at the running sum, so that the shares add up to exactly what is left.
        long long before = 0, shared = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (atMinimum[i])
                continue;
            shared += std::max(percents[i], 0);
            const long long upTo = shares > 0 && rest > 0 ? (2 * rest * shared + shares) / (2 * shares) : 0;
            widths[i] = static_cast<int>(upTo - before);
            before = upTo;
            if (widths[i] < minimums[i]) {
                atMinimum[i] = true;
                changed = true;
            }
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        if (atMinimum[i])
            widths[i] = minimums[i];
    return widths;
}

int NeededColumnWidth(const QTreeView& view, int column)
{
    const QHeaderView* header = view.header();
    const int title = header && !header->isHidden() ? header->sectionSizeHint(column) : 0;
    // The tree's own measure (indentation, icons, the rows shown), public as an item view's.
    const int rows = static_cast<const QAbstractItemView&>(view).sizeHintForColumn(column);
    return std::max({1, title, rows});
}

void FitColumns(QTreeView& view, int total, std::span<const int> percents)
{
    std::vector<int> minimums(percents.size());
    for (std::size_t column = 0; column < percents.size(); ++column)
        minimums[column] = NeededColumnWidth(view, static_cast<int>(column));
    const std::vector<int> widths = ShareColumnWidths(total, percents, minimums);
    for (std::size_t column = 0; column < widths.size(); ++column)
        view.setColumnWidth(static_cast<int>(column), widths[column]);
}

}  // namespace qx::ui
