/*
 * Checks how many rows a combo box list shows when it opens, for a plain QComboBox set by
 * SetComboDropHeight and for CUnicodeCombobox with its m_nVisibleItems. OpenRows measures the real
 * popup, and GetDropRows and VisibleDropRows give the computed number to compare with it.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>

#include "app/ui/controls/CUnicodeCombobox.h"
#include "app/ui/controls/CUnicodeDialog.h"
#include "app/ui/controls/ComboDropHeight.h"
#include "tests/support/ui/UiTestSupport.h"

namespace {

// The rows the open list shows: its height in item heights.
double OpenRows(QComboBox& combo)
{
    // The popup has to be open and its events handled before the viewport has its final height.
    // The combo needs at least one item, as the row height is taken from row 0.
    combo.showPopup();
    QApplication::processEvents();
    QAbstractItemView* view = combo.view();
    const double rows = double(view->viewport()->height()) / view->sizeHintForRow(0);
    combo.hidePopup();
    return rows;
}

void AddItems(QComboBox& combo, int count)
{
    for (int i = 0; i < count; ++i)
        combo.addItem(QString("Eintrag %1").arg(i + 1));
}

}  // namespace

TEST(SetComboDropHeight, RowsOfAThreeItemListAndAMissingControl)
{
    CUnicodeDialog dialog;
    auto* combo = new QComboBox;
    dialog.Place(combo, 3001, 7, 7, 100, 12);
    AddItems(*combo, 3);
    dialog.resize(300, 300);
    dialog.show();
    const struct {
        int rows;
        // With three items, -1 shows them all, and 10 is cut to 4, one row more than there are
        // items.
        double shown;
    } cases[] = {{-1, 3}, {10, 4}, {2, 2}, {4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        EXPECT_TRUE(SetComboDropHeight(&dialog, 3001, c.rows));
        EXPECT_EQ(int(c.shown), qx::appui::GetDropRows(*combo));
        EXPECT_DOUBLE_EQ(c.shown, OpenRows(*combo));
    }
    EXPECT_FALSE(SetComboDropHeight(&dialog, 3002, 3));
    EXPECT_FALSE(SetComboDropHeight(nullptr, 3001, 3));
    dialog.hide();
}

TEST(CUnicodeCombobox, TheListOpensWithTheVisibleItemsRule)
{
    CUnicodeDialog dialog;
    auto* combo = new CUnicodeCombobox;
    dialog.Place(combo, 3001, 7, 7, 100, 12);
    dialog.resize(300, 400);
    dialog.show();
    EXPECT_EQ(5, combo->m_nVisibleItems);
    // No items: 4 rows, though Qt opens no empty list.
    combo->showPopup();
    EXPECT_EQ(4, qx::appui::GetDropRows(*combo));
    AddItems(*combo, 2);
    EXPECT_DOUBLE_EQ(2, OpenRows(*combo));
    AddItems(*combo, 5);
    EXPECT_DOUBLE_EQ(5, OpenRows(*combo));
    // -1 lifts the limit of 5, so all 2 + 5 = 7 items show.
    combo->m_nVisibleItems = -1;
    EXPECT_DOUBLE_EQ(7, OpenRows(*combo));
    dialog.hide();
}

TEST(CUnicodeCombobox, VisibleRowsTable)
{
    const struct {
        int visible, count, rows;
    } rows[] = {{5, 2, 2}, {5, 0, 4}, {-1, 7, 7}, {5, 9, 5}, {0, 3, 4}, {-1, 0, 4}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.visible << " of " << r.count);
        EXPECT_EQ(r.rows, qx::appui::VisibleDropRows(r.visible, r.count));
    }
}
