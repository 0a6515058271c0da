/*
 * Sends synthetic mouse, key, header and help events to the tree widget and checks which control
 * events the host's sink records, and in what order. The fixture builds two categories with three
 * items, opens them and empties the record. Take() hands over the recorded ids and clears them, so
 * an expectation covers only what happened since the previous Take(). The tip test reads the
 * viewport's tool tip instead.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

#include "tests/controls/treectrl/ArbolixFixture.h"
#include "tests/support/ui/UiTestSupport.h"

namespace arbolix::test {
namespace {

using qx::DispId;
using qx::Variant;
using Events = std::vector<DispId>;

constexpr DispId kClick = ArbolixEvents::Click;
constexpr DispId kSelection = ArbolixEvents::SelectionChanged;

class TreeEvents : public ArbolixTest {
protected:
    void SetUp() override
    {
        CreateTree();
        Insert(u"Logos", u"Firma", 1);
        Insert(u"Logos", u"Marke", 1);
        Insert(u"Vorlagen", u"Etikett", 2);
        // A row inside a closed category has no visual rectangle, so OnLabel() needs the
        // categories open.
        Widget().expandAll();
        qx::test::ProcessEvents();
        // Drops whatever building the tree recorded, so the first Take() sees the test's own input
        // only.
        m_pEvents->ids.clear();
    }
    QWidget* Viewport() { return Widget().viewport(); }
    // A point on the row's label.
    QPoint OnLabel(const char* text)
    {
        const QRect cell = Widget().visualRect(Widget().indexFromItem(ItemNamed(text), 0));
        // The cell starts after the indentation, so the icon's width plus 8 pixels lands in the
        // text and not on the branch arrow.
        return QPoint(cell.left() + Widget().iconSize().width() + 8, cell.center().y());
    }
    // Relies on the five rows ending above the lower edge of the viewport; more rows in SetUp()
    // could reach this point.
    QPoint Empty() { return QPoint(20, Viewport()->height() - 4); }
    Events Take() { return std::exchange(m_pEvents->ids, {}); }
};

TEST_F(TreeEvents, ClickOnARowThenOnEmptySpace)
{
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, OnLabel("Marke"));
    EXPECT_EQ((Events{kSelection, kClick}), Take());
    EXPECT_TRUE(ItemNamed("Marke")->isSelected());
    EXPECT_TRUE(Tree().IsSelectionActive());

    // Ending a selection is reported like making one: SelectionChanged comes before Click.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, Empty());
    EXPECT_EQ((Events{kSelection, kClick}), Take());
    EXPECT_TRUE(Widget().selectedItems().isEmpty());
    EXPECT_FALSE(Tree().IsSelectionActive());

    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, Empty());
    EXPECT_EQ((Events{kClick}), Take()) << "no selection to end: the click alone";
}

TEST_F(TreeEvents, ClickOnARowRightOfItsColumnsSelectsIt)
{
    for (int column = 0; column < 4; ++column)
        Widget().setColumnWidth(column, 40);
    // Taken after the columns were narrowed, so the point lies 20 pixels past the last column but
    // still at the row's height.
    const QPoint beside(Widget().header()->length() + 20, OnLabel("Etikett").y());
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, beside);
    EXPECT_EQ(ItemNamed("Etikett"), Widget().currentItem());
    EXPECT_TRUE(ItemNamed("Etikett")->isSelected());
    EXPECT_EQ((Events{kSelection, kClick}), Take());
}

TEST_F(TreeEvents, RightClickDoubleClickDeleteAndHeader)
{
    QTest::mouseClick(Viewport(), Qt::RightButton, {}, OnLabel("Etikett"));
    EXPECT_EQ(ItemNamed("Etikett"), Widget().currentItem());
    EXPECT_EQ((Events{kSelection, ArbolixEvents::RClick}), Take());
    QTest::mouseClick(Viewport(), Qt::RightButton, {}, Empty());
    EXPECT_TRUE(Take().empty()) << "a right click beside the items";

    // A simulated double click also sends ordinary presses and releases, so other events may come
    // first and only the last one is checked.
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, OnLabel("Firma"));
    Events events = Take();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(ArbolixEvents::DblClick, events.back());

    Widget().setFocus();
    QTest::keyClick(&Widget(), Qt::Key_Delete);
    EXPECT_EQ((Events{ArbolixEvents::Delete}), Take());
    QTest::keyClick(&Widget(), Qt::Key_Escape);
    EXPECT_TRUE(Take().empty());

    QHeaderView* header = Widget().header();
    // A click on the first caption reports a plain Click and also sorts by column 0, which turns
    // Firma, Marke into Marke, Firma.
    const QPoint caption(header->sectionViewportPosition(0) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption);
    EXPECT_EQ((Events{kClick}), Take());
    EXPECT_EQ(0, Tree().GetSortColumn());
    EXPECT_EQ((std::vector<QString>{"Marke", "Firma"}), Items(0)) << "sorted by names, first descending";
}

TEST_F(TreeEvents, TheNextClickCanBeIgnored)
{
    // The flag swallows one whole click, its selection included, and then resets itself, so the
    // second click works as usual.
    Tree().SetIgnoreNextClick(true);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, OnLabel("Marke"));
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(ItemNamed("Marke")->isSelected());
    EXPECT_FALSE(Tree().GetIgnoreNextClick());
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, OnLabel("Marke"));
    EXPECT_EQ((Events{kSelection, kClick}), Take());
}

TEST_F(TreeEvents, DraggingAnItemReportsBeginDrag)
{
    const QPoint start = OnLabel("Firma");
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, start);
    Take();
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, start);
    // The first move starts the dragging state, one farther than the drag distance the drag.
    const QPoint end = start + QPoint(QApplication::startDragDistance() * 3, 0);
    // The moves are built by hand so that they carry the left button as held. With a drag distance
    // of 10, the second one ends 30 pixels right of the start.
    for (const QPoint& at : {start + QPoint(1, 0), end}) {
        QMouseEvent move(QEvent::MouseMove, at, Viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(Viewport(), &move);
    }
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, end);
    const Events events = Take();
    EXPECT_NE(events.end(), std::find(events.begin(), events.end(), ArbolixEvents::BeginDrag));
}

TEST_F(TreeEvents, TipsShowTheRowUnderTheCursorWhileEnabled)
{
    // sendEvent() returns after the event was handled, so the viewport's tool tip is already the
    // answer for pos.
    auto help = [&](const QPoint& pos) {
        QHelpEvent event(QEvent::ToolTip, pos, Viewport()->mapToGlobal(pos));
        QApplication::sendEvent(Viewport(), &event);
        return Viewport()->toolTip();
    };
    EXPECT_TRUE(help(OnLabel("Firma")).isEmpty()) << "off until the host enables the tree";
    Call(IArbolix::EnableTree, {int32_t{1}});
    EXPECT_TRUE(Widget().isEnabled());
    EXPECT_EQ(QStringLiteral("Firma"), help(OnLabel("Firma")));
    EXPECT_EQ(QStringLiteral("Logos"), help(QPoint(OnLabel("Logos").x(), OnLabel("Logos").y())));
    // The tip for Logos is still set from the call before, so the handler has to clear it here.
    EXPECT_TRUE(help(Empty()).isEmpty()) << "over no row";
    Call(IArbolix::EnableTree, {int32_t{0}});
    EXPECT_FALSE(Widget().isEnabled());
    EXPECT_TRUE(help(OnLabel("Firma")).isEmpty());
}

}  // namespace
}  // namespace arbolix::test
