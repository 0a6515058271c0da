#pragma once

class QComboBox;
class QStyle;
class QWidget;

// The height of a combo box's drop-down list, in rows of one item height each.

// Makes the list of the dialog's combo box `comboId` show `rows` rows: -1 (any negative)
// all items, more than the item count + 1 the item count + 1. False when the dialog has
// no such combo box.
bool SetComboDropHeight(QWidget* dialog, int comboId, int rows);

namespace qx::appui {

// The list opens below the field as the old drop-down lists did, with a scroll bar when
// it holds more items than rows (rather than over the field with scroll arrows). The
// program's combo boxes all open so.
// Under a style that opens every list so (MakeDropDownListStyle) it leaves the combo box
// alone; otherwise it gives it a style sheet.
void UseDropDownList(QComboBox& combo);

// `base` (taken over) with every combo box's list dropping down: the program's style, so
// that no combo box needs a sheet of its own.
QStyle* MakeDropDownListStyle(QStyle* base);

// The list opens `rows` rows high from now on (at least one): rows × the item height,
// with room below the items when there are fewer.
void SetDropRows(QComboBox& combo, int rows);
// The rows set; 0 when none were.
int GetDropRows(const QComboBox& combo);

}  // namespace qx::appui
