#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include "controls/treectrl/CSearchDialog.h"
#include "uikit/ModalHost.h"
#include "tests/controls/treectrl/ArbolixFixture.h"
#include "tests/support/ui/UiTestSupport.h"

namespace arbolix::test {
namespace {

using qx::Variant;
using qx::test::PixelAt;
using qx::test::Rgb;

class TreeGrab : public ArbolixTest {};

// Whether the one cell of the column holding text is wide enough for it as drawn (a tab
// as a blank) and, in the name column, its icon.
bool ShowsWhole(const QTreeWidget& tree, const QString& text, int column)
{
    const QModelIndexList found = tree.model()->match(tree.model()->index(0, column), Qt::DisplayRole, text, 1,
                                                      Qt::MatchExactly | Qt::MatchRecursive);
    if (found.size() != 1)
        return false;
    const int icon = column == 0 ? tree.iconSize().width() : 0;
    const QString shown = QString(text).replace('\t', ' ');
    return tree.visualRect(found[0]).width() >= tree.fontMetrics().horizontalAdvance(shown) + icon;
}

TEST_F(TreeGrab, PlaceholderBeforeTheTree)
{
    QImage image = qx::test::SaveGrab(*m_pCtrl->GetWidget(), "arbolix_placeholder");
    ASSERT_EQ(QSize(400, 300), image.size());
    const Rgb black{0, 0, 0}, white{255, 255, 255};
    EXPECT_EQ(black, PixelAt(image, 0, 0));
    EXPECT_EQ(black, PixelAt(image, 399, 150));
    EXPECT_EQ(black, PixelAt(image, 200, 299));
    EXPECT_EQ(white, PixelAt(image, 20, 20));
    EXPECT_EQ(white, PixelAt(image, 380, 280));
    int dark = 0;
    for (int y = 130; y < 170; ++y)
        for (int x = 150; x < 250; ++x) {
            const Rgb c = PixelAt(image, x, y);
            dark += c.r + c.g + c.b < 200 ? 1 : 0;
        }
    EXPECT_GT(dark, 30) << "the word in the middle";
    int darkAway = 0;
    for (int y = 20; y < 100; ++y)
        for (int x = 20; x < 100; ++x)
            darkAway += PixelAt(image, x, y) == white ? 0 : 1;
    EXPECT_EQ(0, darkAway);
}

TEST_F(TreeGrab, TreeWithItsFirstLayout)
{
    CreateTree();
    Insert(u"Vorlagen (2)", u"Etikett 1", 1, u"07.03.2024 09:05", u"120", u"1:30 h", 2);
    Insert(u"Vorlagen (2)", u"Etikett 2", 1, u"01.01.2023 10:00", u"9", u"2.5 s", 2);
    Insert(u"Logos (1)", u"Firmenlogo", 2, u"05.05.2024 14:30", u"3400", u"350 ms", 5);
    Call(IArbolix::EnableTree, {int32_t{1}});
    qx::test::SaveGrab(*m_pCtrl->GetWidget(), "arbolix_tree");
    // 35, 25, 20 and 20 % of 400; a title that needs a little more takes it from the others.
    const int widths[] = {Widget().columnWidth(0), Widget().columnWidth(1), Widget().columnWidth(2),
                          Widget().columnWidth(3)};
    EXPECT_NEAR(140, widths[0], 2);
    EXPECT_NEAR(100, widths[1], 2);
    EXPECT_NEAR(80, widths[2], 2);
    EXPECT_GE(widths[3], 80);
    EXPECT_EQ(400, widths[0] + widths[1] + widths[2] + widths[3]);
    EXPECT_EQ("", qx::test::ClippedTexts(Widget()));
    EXPECT_EQ(QRect(0, 0, 400, 300), Tree().geometry());

    // Opened, the items' names and times show whole: the columns are shared anew.
    Widget().expandAll();
    qx::test::SaveGrab(*m_pCtrl->GetWidget(), "arbolix_tree_open");
    EXPECT_TRUE(ShowsWhole(Widget(), "Firmenlogo", 0));
    EXPECT_TRUE(ShowsWhole(Widget(), "07.03.2024 09:05", 1));
    EXPECT_TRUE(ShowsWhole(Widget(), "01.01.2023 10:00", 1));
    const int opened = Widget().columnWidth(1);
    m_pCtrl->GetWidget()->resize(600, 300);
    qx::test::SaveGrab(*m_pCtrl->GetWidget(), "arbolix_tree_wide");
    EXPECT_EQ(opened, Widget().columnWidth(1)) << "a wider control keeps the widths";
    EXPECT_EQ(QRect(0, 0, 600, 300), Tree().geometry());
    EXPECT_EQ(QStringLiteral("Geändert"), Widget().headerItem()->text(1));
}

// The columns are shared before the tree's first frame: where they fit, that frame shows no
// sideways scroll bar (made at 120 pixels each, they showed one for a moment on X).
TEST_F(TreeGrab, TheFirstFrameShowsNoSidewaysScrollBarWhereTheColumnsFit)
{
    struct FirstPaint : QObject {
        QScrollBar* bar = nullptr;
        int paints = 0;
        bool barShown = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && paints++ == 0)
                barShown = bar->isVisible();
            return false;
        }
    } first;
    std::u16string modified = u"Geändert", vectors = u"Vektoren", time = u"Markierzeit";
    Call(IArbolix::CreateTreeW, {qx::Variant::Ref(&modified), qx::Variant::Ref(&vectors), qx::Variant::Ref(&time)});
    first.bar = Widget().horizontalScrollBar();
    Widget().viewport()->installEventFilter(&first);
    qx::test::ProcessEvents(50);
    Widget().viewport()->removeEventFilter(&first);
    ASSERT_GT(first.paints, 0);
    EXPECT_FALSE(first.barShown);
    EXPECT_FALSE(Widget().horizontalScrollBar()->isVisible()) << "settled";
}

// A pane of the file manager at the main window's smallest size: every title and category
// name whole, the columns wider than the pane and scrolled to sideways.
TEST_F(TreeGrab, NarrowTreeKeepsTitlesAndNamesWhole)
{
    m_pCtrl->GetWidget()->resize(250, 300);
    CreateTree();
    Insert(u"Zeichensätze\t(1) ", u"STAND-1L", 1, u"07.03.2024 09:05", {}, {}, 6);
    Insert(u"Parameter\t(1) ", u"Papier", 3, u"01.01.2023 10:00", {}, {}, 2);
    Call(IArbolix::EnableTree, {int32_t{1}});
    qx::test::ProcessEvents(50);
    qx::test::SaveGrab(*m_pCtrl->GetWidget(), "arbolix_tree_narrow");
    EXPECT_EQ("", qx::test::ClippedTexts(Widget()));
    EXPECT_TRUE(ShowsWhole(Widget(), "Zeichensätze\t(1) ", 0));
    EXPECT_TRUE(ShowsWhole(Widget(), "Parameter\t(1) ", 0));
    int sum = 0;
    for (int column = 0; column < 4; ++column)
        sum += Widget().columnWidth(column);
    EXPECT_GT(sum, 250);
    EXPECT_GT(Widget().horizontalScrollBar()->maximum(), 0);

    // A category that comes after the first drawing and does not fit widens the name column;
    // once the user sized a column, the widths are the user's.
    Insert(u"Seriennummern mit langem Namen\t(1) ", u"S1", 2, {}, {}, {}, 2);
    EXPECT_TRUE(ShowsWhole(Widget(), "Seriennummern mit langem Namen\t(1) ", 0));
    Widget().header()->resizeSection(0, 60);
    Insert(u"Logos und Bilder mit noch längerem Namen\t(1) ", u"L1", 4, {}, {}, {}, 5);
    EXPECT_EQ(60, Widget().columnWidth(0));
}

TEST_F(TreeGrab, SearchDialogWithResults)
{
    CreateTree();
    Call(IArbolix::SetSearchStrings,
         {Variant(u"Name"), Variant(u"Kategorie"), Variant(u"Größe"), Variant(u"Datum"), Variant(u"Nichts gefunden"),
          Variant(u"Fonts"), Variant(u"Suche starten"), Variant(u"Abbrechen"), Variant(u"Suchen"),
          Variant(u"Suchen nach:")});
    Insert(u"Fonts (2)", u"Arial (12)", 1, u"05.05.2024 10:00", {}, {}, 6);
    Insert(u"Fonts (2)", u"Arial Narrow (8)", 1, u"06.05.2024 11:00", {}, {}, 6);
    Insert(u"Logos", u"Arial-Schriftzug", 2, u"02.02.2024 10:00", {}, {}, 5);
    qx::ui::ModalHost::Expect(qx::ui::ModalAnswer{2, {}, [](QWidget& dialog) {
        auto* combo = qx::test::FindControl<QWidget>(&dialog, CSearchDialog::kSearchText);
        ASSERT_NE(nullptr, combo);
        dialog.findChild<QComboBox*>()->setEditText("arial*");
        qx::test::FindControl<QPushButton>(&dialog, CSearchDialog::kStartButton)->click();
        EXPECT_EQ(3, qx::test::FindControl<QTableWidget>(&dialog, CSearchDialog::kResultList)->rowCount());
        QImage image = qx::test::SaveGrab(dialog, "arbolix_search");
        EXPECT_EQ((Rgb{234, 234, 234}), PixelAt(image, 4, image.height() - 4));
        EXPECT_EQ((Rgb{234, 234, 234}), PixelAt(image, image.width() / 2, 4));
    }});
    Call(IArbolix::SearchDialog);
}

}  // namespace
}  // namespace arbolix::test
