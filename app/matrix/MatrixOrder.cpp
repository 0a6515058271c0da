// The marking order of a matrix: cell index to marking position, the flags following
// their cells, and the per-cell numbers of copied dynamic fields.
#include "app/matrix/MatrixOrder.h"

#include "app/matrix/CGraphMatrixComponent.h"

namespace {

// Bits of the marking order. With no corner bit the order starts at the upper-left cell; without
// kRowByRow it runs column by column.
constexpr std::uint32_t kRowByRow = 0x02;
constexpr std::uint32_t kMeander = 0x08;
constexpr std::uint32_t kUpperRight = 0x20;
constexpr std::uint32_t kLowerLeft = 0x40;
constexpr std::uint32_t kLowerRight = 0x80;

// Copy bits: the name kinds, the value kinds and their modifiers.
constexpr std::uint32_t kNameCellNumber = 0x02;
constexpr std::uint32_t kNameRowColumn = 0x04;
constexpr std::uint32_t kValueColumn = 0x08;
constexpr std::uint32_t kValuePosition = 0x10;
constexpr std::uint32_t kValueRow = 0x20;
constexpr std::uint32_t kCountColumn = 0x40;
constexpr std::uint32_t kCountPosition = 0x80;
constexpr std::uint32_t kCountRow = 0x100;
// The copy order has its own direction and meander bits, at other places than in the marking
// order, so the two words cannot be exchanged.
constexpr std::uint32_t kCopyRowByRow = 0x400;
constexpr std::uint32_t kCopyMeander = 0x1000;
// Affects the numbers of GetCopyOffset only; the names of GetCopyName count from 1 regardless.
constexpr std::uint32_t kFromOne = 0x2000;

struct CopyIndices {
    int d = 0;  // row index from the start corner
    int e = 0;  // column index from the start corner
};

// Divides by columns, so callers check the counts first. In a grid of 3 columns and 2 rows, index
// 0 seen from corner 3 has d = 1 and e = 2.
CopyIndices FromCorner(int index, int corner, int columns, int rows)
{
    const int r = index / columns, c = index % columns;
    return {corner == 1 || corner == 2 ? r : rows - 1 - r, corner == 1 || corner == 4 ? c : columns - 1 - c};
}

// 1-based number of the cell in the copy order.
int CopyNumber(std::uint32_t bits, CopyIndices at, int columns, int rows)
{
    // Meander reverses each odd row: with 3 columns, d = 1 and e = 0 becomes e = 2 and number 6.
    // The copy of the indices is changed, not the caller's.
    if ((bits & kCopyRowByRow) != 0) {
        if ((bits & kCopyMeander) != 0 && at.d % 2 != 0)
            at.e = columns - 1 - at.e;
        return columns * at.d + at.e + 1;
    }
    if ((bits & kCopyMeander) != 0 && at.e % 2 != 0)
        at.d = rows - 1 - at.d;
    return rows * at.e + at.d + 1;
}

}  // namespace

// Mirrors row and column so that the start corner becomes 0, 0, then counts along rows or columns,
// turning back on odd ones for meander. In 3 columns and 2 rows, row by row with meander from the
// upper right, index 0 takes position 2 and index 3 position 3. Distinct cells get distinct
// positions, which BuildOrderTable relies on to fill its table.
int CMatrixOrder::GetOrderPosition(int index, std::uint32_t order, int columns, int rows)
{
    // Without columns or rows there is nothing to divide by, and the index passes through
    // unchanged.
    if (columns <= 0 || rows <= 0)
        return index;
    int r = index / columns, c = index % columns;
    if ((order & kUpperRight) != 0) {
        c = columns - 1 - c;
    } else if ((order & kLowerRight) != 0) {
        c = columns - 1 - c;
        r = rows - 1 - r;
    } else if ((order & kLowerLeft) != 0) {
        r = rows - 1 - r;
    }
    if ((order & kRowByRow) != 0) {
        if ((order & kMeander) != 0 && r % 2 != 0)
            c = columns - 1 - c;
        return r * columns + c;
    }
    if ((order & kMeander) != 0 && c % 2 != 0)
        r = rows - 1 - r;
    return c * rows + r;
}

int CMatrixOrder::GetMarkingPosition(int index) const
{
    const CGraphMatrixProperties& s = m_matrix.Settings();
    return GetOrderPosition(index, s.nMarkingOrder, s.nColumns, s.nRows);
}

std::vector<int> CMatrixOrder::BuildOrderTable() const
{
    const int n = m_matrix.GetCellCount();
    std::vector<int> table(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        table[static_cast<std::size_t>(GetMarkingPosition(i))] = i;
    return table;
}

// The flags are stored by marking position, not by cell, so a new order alone would hand them to
// other cells. In a 2 by 2 grid, going from rows to columns moves the upper-right cell from
// position 1 to 2, and its flag has to follow.
void CMatrixOrder::SetMarkingOrder(std::uint32_t order)
{
    CGraphMatrixProperties* s = m_matrix.GetMatrixProperties();
    if (s == nullptr || order == s->nMarkingOrder)
        return;
    const int n = m_matrix.GetCellCount();
    std::vector<int> flags(static_cast<std::size_t>(n));
    // Must run before nMarkingOrder changes, since GetMarkingPosition works from the current
    // order; the loop after the change writes through the new one.
    for (int i = 0; i < n; ++i)
        flags[static_cast<std::size_t>(i)] = s->GetCellFlag(GetMarkingPosition(i));
    s->nMarkingOrder = order != 0 ? order : CGraphMatrixProperties::kDefaultMarkingOrder;
    for (int i = 0; i < n; ++i)
        s->SetCellFlag(GetMarkingPosition(i), flags[static_cast<std::size_t>(i)]);
    m_matrix.UpdateRegion();
}

std::optional<std::string> CMatrixOrder::GetCopyName(std::uint32_t bits, int index, int corner) const
{
    const CGraphMatrixProperties& s = m_matrix.Settings();
    if (s.nColumns <= 0 || s.nRows <= 0)
        return std::nullopt;
    const CopyIndices at = FromCorner(index, corner, s.nColumns, s.nRows);
    if ((bits & kNameCellNumber) != 0)
        return std::to_string(CopyNumber(bits, at, s.nColumns, s.nRows));
    // Row and column digits are joined without a separator: d = 1 and e = 2 give "23". The cell
    // number wins when both name bits are set.
    if ((bits & kNameRowColumn) != 0)
        return std::to_string(at.d + 1) + std::to_string(at.e + 1);
    return std::nullopt;
}

// Column values go before row values, and both before positions; the plain column and row counts
// are reached only without any of these. The value kinds overwrite value and count, the count
// kinds add to the count passed in, so callers must initialise both.
void CMatrixOrder::GetCopyOffset(std::uint32_t bits, int index, int corner, int& value, int& count) const
{
    const CGraphMatrixProperties& s = m_matrix.Settings();
    if (s.nColumns <= 0 || s.nRows <= 0)
        return;
    const CopyIndices at = FromCorner(index, corner, s.nColumns, s.nRows);
    const int b = (bits & kFromOne) != 0 ? 1 : 0;
    if ((bits & kValueColumn) != 0) {
        value = at.e + b;
        count = s.nColumns;
    } else if ((bits & kValueRow) != 0) {
        value = at.d + b;
        count = s.nRows;
    } else if ((bits & (kValuePosition | kCountPosition)) != 0) {
        // CopyNumber starts at 1, so 1 is taken off again and b alone decides whether the first
        // cell gets 0 or 1.
        const int n = b + CopyNumber(bits, at, s.nColumns, s.nRows) - 1;
        if ((bits & kValuePosition) != 0) {
            value = n;
            count = s.nColumns * s.nRows;
        }
        // Follows the value branch on purpose of order: with both position bits set, n is added to
        // the total cell count just stored.
        if ((bits & kCountPosition) != 0)
            count += n;
    } else if ((bits & kCountColumn) != 0) {
        count += at.e + b;
    } else if ((bits & kCountRow) != 0) {
        count += at.d + b;
    }
}
