/*
 * Checks the contents of the tree through the control's dispatch calls: where rows are inserted,
 * how they are sorted, found, selected, opened and changed. Tests fill the tree with Insert() or
 * Call(), then compare either the widget's rows or the values returned to the host. Many lookups
 * go by base name, the text without its parenthesized suffix, while others need the whole name;
 * several tests exist to pin down which rule a call follows. Rows start collapsed unless a test
 * opens them, which matters for calls that count rows as shown.
 */
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <algorithm>

#include "controls/treectrl/TreeImages.h"
#include "tests/controls/treectrl/ArbolixFixture.h"
#include "tests/support/ui/UiTestSupport.h"

namespace arbolix::test {
namespace {

using qx::Variant;

class TreeModel : public ArbolixTest {
protected:
    void SetUp() override { CreateTree(); }

    // The image index a row shows, found by comparing with the image list.
    int ImageOf(const QTreeWidgetItem* row)
    {
        // Both sides are rendered at kImageSize and compared by pixels, since an icon does not
        // tell its index. The first equal image wins, and -1 means that none matched.
        const QImage shown = row->icon(0).pixmap(kImageSize).toImage();
        for (int i = 0; i < kImageCount; ++i)
            if (Tree().GetImage(i).pixmap(kImageSize).toImage() == shown)
                return i;
        return -1;
    }
    void Select(std::initializer_list<const char*> texts)
    {
        // Selecting adds to the rows already selected, so tests call clearSelection() before a new
        // set. A missing row ends this helper only, not the calling test, though the test still
        // fails.
        for (const char* text : texts) {
            QTreeWidgetItem* row = ItemNamed(QString::fromUtf8(text));
            ASSERT_NE(nullptr, row) << text;
            row->setSelected(true);
        }
    }
    std::u16string SelectedArray() { return Text(IArbolix::GetSelectedItemsArray); }
};

TEST_F(TreeModel, CategoriesFollowTheirIndex)
{
    // Inserted as 2, 1, 3 to show that the index decides the place and not the order of the calls.
    Insert(u"Zwei", u"a", 2);
    Insert(u"Eins", u"a", 1);
    Insert(u"Drei", u"a", 3);
    EXPECT_EQ((std::vector<QString>{"Eins", "Zwei", "Drei"}), Categories());
    Insert(u"Noch zwei", u"a", 2);
    EXPECT_EQ((std::vector<QString>{"Eins", "Noch zwei", "Zwei", "Drei"}), Categories())
        << "before the existing category of that index";
    // Row 1 is "Noch zwei": the index it was inserted with is kept as user data of column 0.
    EXPECT_EQ(2, Widget().topLevelItem(1)->data(0, Qt::UserRole).toInt());
}

TEST_F(TreeModel, ItemsStayInOrderWithoutCase)
{
    // "A" goes before "b", and the later "a" goes after "A" because the two are equal without
    // case.
    Insert(u"Logos", u"b");
    Insert(u"Logos", u"A");
    Insert(u"Logos", u"a");
    EXPECT_EQ((std::vector<QString>{"A", "a", "b"}), Items(0));
    Insert(u"Logos", u"a");
    EXPECT_EQ((std::vector<QString>{"A", "a", "a", "b"}), Items(0)) << "the same name twice: two rows";
    // The base name is "a", so the row lands behind the three equal ones, at position 3 and still
    // before "b".
    Insert(u"Logos", u"a (2)");
    EXPECT_EQ(QStringLiteral("a (2)"), Items(0)[3]) << "compared by its base name, after the equal ones";
}

TEST_F(TreeModel, ParentsDifferingInTheirSuffixShareOneCategory)
{
    // Both parents have the base name "Fonts", so the second insertion reuses the category. The
    // last argument decides whether the category's shown text is replaced by the new one.
    Insert(u"Fonts (2)", u"Arial (12)", 1, {}, {}, {}, 6);
    Insert(u"Fonts (3)", u"Courier (10)", 1, {}, {}, {}, 6, false);
    ASSERT_EQ(1u, Categories().size());
    EXPECT_EQ(QStringLiteral("Fonts (2)"), Categories()[0]) << "without the update flag";
    Insert(u"Fonts (3)", u"Times (8)", 1, {}, {}, {}, 6, true);
    EXPECT_EQ(QStringLiteral("Fonts (3)"), Categories()[0]);
    EXPECT_EQ(3u, Items(0).size());
}

TEST_F(TreeModel, TypesGiveImagesAndColumnsHoldTheTexts)
{
    // Types 2 to 9 against their images: 4 and 5 map crosswise to 5 and 4, 6 to 8 share image 1,
    // and 9 gets image 0.
    const int32_t types[] = {2, 3, 4, 5, 6, 7, 8, 9};
    const int images[] = {2, 3, 5, 4, 1, 1, 1, 0};
    for (int i = 0; i < 8; ++i) {
        // The names item0 to item7 sort in the order of insertion, so child i below is the row
        // made from types[i].
        const std::u16string name = u"item" + std::u16string(1, char16_t(u'0' + i));
        Insert(u"Alles", name, 1, u"07.03.2024 09:05", u"12", u"2.5 s", types[i]);
    }
    for (int i = 0; i < 8; ++i) {
        const QTreeWidgetItem* row = Widget().topLevelItem(0)->child(i);
        EXPECT_EQ(images[i], ImageOf(row)) << "type " << types[i];
        EXPECT_EQ(QStringLiteral("07.03.2024 09:05"), row->text(1));
        EXPECT_EQ(QStringLiteral("12"), row->text(2));
        EXPECT_EQ(QStringLiteral("2.5 s"), row->text(3));
    }
    // item3 was inserted with types[3], which is 5. "item3 (7)" has the same base name but type 7,
    // so a lookup by base name could return the wrong row's type.
    std::u16string parent = u"Alles", name = u"item3", base = u"item3 (7)";
    EXPECT_EQ(5, Call(IArbolix::GetSubItemType, {Variant::Ref(&parent), Variant::Ref(&name)}).GetLong());
    Insert(u"Alles", u"item3 (7)", 1, {}, {}, {}, 7);
    EXPECT_EQ(7, Call(IArbolix::GetSubItemType, {Variant::Ref(&parent), Variant::Ref(&base)}).GetLong())
        << "by the whole name";
    std::u16string missing = u"item9";
    EXPECT_EQ(0, Call(IArbolix::GetSubItemType, {Variant::Ref(&parent), Variant::Ref(&missing)}).GetLong());
}

TEST_F(TreeModel, NullTextsOfInsertItemWAreEmpty)
{
    std::u16string parent = u"Logos";
    // The references below wrap a null string pointer, not an empty string; the row must still be
    // inserted, with four empty columns.
    std::u16string* none = nullptr;
    Call(IArbolix::InsertItemW, {Variant::Ref(&parent), Variant::Ref(none), int32_t{1}, int32_t{0}, Variant::Ref(none),
                                 Variant::Ref(none), Variant::Ref(none), int32_t{0}, int32_t{0}, int32_t{2}});
    ASSERT_EQ(1u, Items(0).size());
    const QTreeWidgetItem* row = Widget().topLevelItem(0)->child(0);
    for (int column = 0; column < 4; ++column)
        EXPECT_TRUE(row->text(column).isEmpty());
}

TEST_F(TreeModel, InsertItemTakesTheHostsTextsAndItsFlags)
{
    // The item type is passed as a 16-bit value here and as a 32-bit value in the second call;
    // both must be accepted.
    Call(IArbolix::InsertItem,
         {Variant(u"Vorlagen (1)"), Variant(u"Etikett"), int32_t{1}, int32_t{4}, int32_t{0}, Variant(u"01.01.2023 10:00"),
          int32_t{0x10000}, int32_t{1}, Variant(u"7"), Variant(u"1:30 h"), uint16_t{2}});
    EXPECT_EQ(QStringLiteral("Vorlagen (1)"), Categories()[0]);
    // The low 16 bits of 0x10000 are zero, so the flag does not count as set and the category
    // keeps the text "Vorlagen (1)".
    Call(IArbolix::InsertItem,
         {Variant(u"Vorlagen (2)"), Variant(u"Etikett 2"), int32_t{1}, int32_t{4}, int32_t{0}, Variant(u""),
          int32_t{0x10000}, int32_t{0}, Variant(u""), Variant(u""), uint32_t{3}});
    EXPECT_EQ(QStringLiteral("Vorlagen (1)"), Categories()[0]) << "a BOOL of only high bits is false";
    EXPECT_EQ(4, ImageOf(Widget().topLevelItem(0))) << "the category's image";
    EXPECT_EQ((std::vector<QString>{"01.01.2023 10:00", ""}), Column(0, 1));
}

TEST_F(TreeModel, SortingByColumns)
{
    // Rebuilds the same rows for each round. Category A has the lower index, so it is row 0, and
    // its items b, a, c are inserted out of order to make a sort visible.
    auto fill = [&] {
        Call(IArbolix::DeleteAllItems);
        Insert(u"B", u"zz", 2);
        Insert(u"A", u"b", 1, u"07.03.2024 09:05", u"10", u"2:15 min");
        Insert(u"A", u"a", 1, u"01.01.2023 10:00", u"9", u"350 ms");
        Insert(u"A", u"c", 1, u"x", u"x", u"1:30 h");
    };
    fill();
    Call(IArbolix::TreeSortReverse, {int32_t{1}});
    std::vector<QString> dates = Column(0, 1);
    // The date "x" cannot be read and compares equal to the others, which leaves its place open.
    // Only the order of the two real dates is therefore checked.
    auto position = [&](const char* text) { return std::find(dates.begin(), dates.end(), QString(text)) - dates.begin(); };
    EXPECT_LT(position("01.01.2023 10:00"), position("07.03.2024 09:05")) << "the earliest first";
    Call(IArbolix::TreeSortReverse, {int32_t{1}});
    dates = Column(0, 1);
    EXPECT_GT(position("01.01.2023 10:00"), position("07.03.2024 09:05")) << "then the latest first";
    EXPECT_EQ((std::vector<QString>{"A", "B"}), Categories()) << "categories keep their order";

    // A fresh tree: the direction flag is shared by the columns.
    m_pCtrl.Reset();
    // A new control starts with a fresh direction flag, so the next TreeSortReverse counts as a
    // first call again.
    m_pCtrl = qx::RefPtr<CArbolixCtrl>(new CArbolixCtrl);
    CreateTree();
    fill();
    Call(IArbolix::TreeSortReverse, {int32_t{2}});
    std::vector<QString> vectors = Column(0, 2);
    EXPECT_LT(std::find(vectors.begin(), vectors.end(), "9"), std::find(vectors.begin(), vectors.end(), "10"))
        << "9 before 10, as numbers";
    // Names compare the other way round, so a first call sorts them descending. The call on column
    // 2 has already flipped the shared flag, and this one therefore gives a, b, c.
    Call(IArbolix::TreeSortReverse, {int32_t{0}});
    EXPECT_EQ((std::vector<QString>{"a", "b", "c"}), Items(0)) << "the second call, on names: ascending";

    m_pCtrl.Reset();
    m_pCtrl = qx::RefPtr<CArbolixCtrl>(new CArbolixCtrl);
    CreateTree();
    fill();
    Call(IArbolix::TreeSortReverse, {int32_t{0}});
    EXPECT_EQ((std::vector<QString>{"c", "b", "a"}), Items(0)) << "the first call on names: descending";
    // As a second call it runs in the flipped direction: c with 1:30 h (5400000 ms), b with 2:15
    // min (135000 ms), a with 350 ms.
    Call(IArbolix::TreeSortReverse, {int32_t{3}});
    EXPECT_EQ((std::vector<QString>{"c", "b", "a"}), Items(0)) << "longest marking time first";
    EXPECT_EQ(3, Tree().GetSortColumn());
}

TEST_F(TreeModel, SortingKeepsTheSelection)
{
    Insert(u"A", u"a");
    Insert(u"A", u"b");
    // Making the row current also selects it, which is reported; the record is cleared next so
    // that only the sort can add to it.
    Widget().setCurrentItem(ItemNamed("a"));
    m_pEvents->ids.clear();
    Call(IArbolix::TreeSortReverse, {int32_t{0}});
    EXPECT_EQ((std::vector<QString>{"b", "a"}), Items(0));
    // Sorting moves the rows, yet the same item must stay selected and current, and the host must
    // hear nothing of it.
    EXPECT_TRUE(ItemNamed("a")->isSelected());
    EXPECT_EQ(ItemNamed("a"), Widget().currentItem());
    EXPECT_TRUE(m_pEvents->ids.empty()) << "no selection change to report";
}

TEST_F(TreeModel, SelectionList)
{
    Insert(u"Fonts (2)", u"Arial (12)", 1);
    Insert(u"Fonts (2)", u"Courier", 1);
    Insert(u"Logos", u"a\"b", 2);
    Insert(u"Logos", u"c\\d", 2);
    EXPECT_EQ(u"", SelectedArray()) << "no active selection";
    EXPECT_FALSE(Tree().IsSelectionActive());

    Select({"Arial (12)", "a\"b"});
    // Pairs of category and item, joined by commas: the category by its base name, the item by its
    // whole name. Quotes and backslashes inside a name are escaped with a backslash.
    const std::u16string expected = u"\"Fonts\":\"Arial (12)\",\"Logos\":\"a\\\"b\"";
    EXPECT_EQ(expected, SelectedArray());
    std::u16string wide;
    // The W form writes into the caller's string instead of returning the text, and must give the
    // same result.
    Call(IArbolix::GetSelectedItemsArrayW, {Variant::Ref(&wide)});
    EXPECT_EQ(expected, wide);

    Widget().clearSelection();
    Select({"Fonts (2)"});
    EXPECT_EQ(u"\"Fonts\":\"Arial (12)\",\"Fonts\":\"Courier\"", SelectedArray()) << "a category: all its items";
    Widget().clearSelection();
    Select({"c\\d"});
    EXPECT_EQ(u"\"Logos\":\"c\\\\d\"", SelectedArray());
}

TEST_F(TreeModel, CaretAndRowTexts)
{
    Insert(u"Fonts (2)", u"Arial (12)", 1);
    Insert(u"Logos", u"Фирма", 2);
    // Without a current row the answer is an empty text.
    EXPECT_EQ(u"", Text(IArbolix::GetSelectedItemText));
    Widget().expandAll();
    Widget().setCurrentItem(ItemNamed("Фирма"));
    EXPECT_EQ(u"Фирма", Text(IArbolix::GetSelectedItemText));
    EXPECT_EQ(u"Logos", Text(IArbolix::GetParentItemText));
    std::u16string wide;
    Call(IArbolix::GetSelectedItemTextW, {Variant::Ref(&wide)});
    EXPECT_EQ(u"Фирма", wide);
    // Rows as shown: Fonts, Arial, Logos, Фирма.
    EXPECT_EQ(u"Arial (12)", Text(IArbolix::GetItemText, {int32_t{1}}));
    EXPECT_EQ(u"Fonts (2)", Text(IArbolix::GetParentItemTextAt, {int32_t{1}}));
    EXPECT_EQ(u"", Text(IArbolix::GetParentItemTextAt, {int32_t{2}})) << "a category has no parent";
    // The four shown rows are numbered 0 to 3, so 4 is the first index past the end. Like -1, it
    // gives an empty text.
    EXPECT_EQ(u"", Text(IArbolix::GetItemText, {int32_t{4}}));
    EXPECT_EQ(u"", Text(IArbolix::GetItemText, {int32_t{-1}}));
    Call(IArbolix::GetItemTextW, {int32_t{3}, Variant::Ref(&wide)});
    EXPECT_EQ(u"Фирма", wide);
    Call(IArbolix::GetParentItemTextAtW, {int32_t{3}, Variant::Ref(&wide)});
    EXPECT_EQ(u"Logos", wide);
    Widget().collapseItem(ItemNamed("Fonts (2)"));
    EXPECT_EQ(u"Logos", Text(IArbolix::GetItemText, {int32_t{1}})) << "collapsed items are not counted";

    Call(IArbolix::SetSelectedItemText, {Variant(u"Firma neu")});
    EXPECT_EQ(QStringLiteral("Firma neu"), Widget().currentItem()->text(0));
    Widget().setCurrentItem(ItemNamed("Logos"));
    // wide still holds "Logos" from the earlier call, so this also shows that the caller's string
    // is overwritten with an empty text and not left as it was.
    Call(IArbolix::GetParentItemTextW, {Variant::Ref(&wide)});
    EXPECT_EQ(u"", wide) << "the caret row is a category";
}

TEST_F(TreeModel, OpenItemSelectsEveryRowOfThatBaseName)
{
    Insert(u"Fonts (2)", u"Arial (12)", 1);
    Insert(u"Fonts (2)", u"Arial (14)", 1);
    Insert(u"Fonts (2)", u"Courier", 1);
    Insert(u"Arial", u"x", 2);
    Insert(u"Logos", u"Arial", 3);
    Insert(u"Logos", u"Ariel", 3);
    // The caret row is selected too at first. "Ariel" has another base name, so OpenItem must drop
    // it from the selection while leaving the caret on it.
    QTreeWidgetItem* caret = ItemNamed("Ariel");
    Widget().setCurrentItem(caret);
    m_pEvents->ids.clear();
    Call(IArbolix::OpenItem, {Variant(u"Arial")});
    std::vector<QString> selected;
    for (const QTreeWidgetItem* row : Widget().selectedItems())
        selected.push_back(row->text(0));
    // The order of selectedItems() is not part of the check. "Arial" appears twice because both
    // the category and the item under Logos match.
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ((std::vector<QString>{"Arial", "Arial", "Arial (12)", "Arial (14)"}), selected);
    EXPECT_TRUE(ItemNamed("Fonts (2)")->isExpanded());
    EXPECT_TRUE(Widget().topLevelItem(1)->isExpanded()) << "the matching category";
    EXPECT_EQ(caret, Widget().currentItem()) << "the caret stays";
    EXPECT_EQ(std::vector<qx::DispId>{ArbolixEvents::SelectionChanged}, m_pEvents->ids) << "one report";
    EXPECT_FALSE(SelectedArray().empty());
}

TEST_F(TreeModel, SavedExpansionsComeBack)
{
    Insert(u"Fonts (2)", u"a", 1);
    Insert(u"Logos (4)", u"b", 2);
    Insert(u"Vorlagen", u"c", 3);
    Insert(u"Sätze", u"d", 4);
    Widget().topLevelItem(0)->setExpanded(true);
    Widget().topLevelItem(2)->setExpanded(true);
    // The category named in the call is saved as well, although it is closed. It comes first, and
    // the names are stored without their suffixes.
    Call(IArbolix::SaveExpandedItems, {Variant(u"Logos (4)")});
    EXPECT_EQ((std::vector<QString>{"Logos", "Fonts", "Vorlagen"}), Tree().GetSavedItems());
    // Everything is closed first, so a category open afterwards can only come from the saved list.
    // "Sätze" was neither open nor named and stays closed.
    Widget().collapseAll();
    Call(IArbolix::ExpandSavedItems);
    const bool expanded[] = {true, true, true, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expanded[i], Widget().topLevelItem(i)->isExpanded()) << i;
}

TEST_F(TreeModel, ItemStatesByBaseOrWholeName)
{
    // Both items have the base name "Firma", so they keep the order of insertion and "Firma (2)"
    // is the first one a search by base name meets.
    Insert(u"Logos", u"Firma (2)", 1);
    Insert(u"Logos", u"Firma", 1);
    Insert(u"Logos (b)", u"Marke", 1);
    std::u16string root = u"Logos", base = u"Firma", whole = u"Firma (2)", other = u"Marke", missing = u"Nix";
    auto set = [&](std::u16string& child, uint32_t state, uint32_t mask) {
        return Call(IArbolix::SetItemStateW, {Variant::Ref(&root), Variant::Ref(&child), state, mask}).GetLong();
    };
    auto get = [&](std::u16string& child, int32_t mask) {
        return Call(IArbolix::GetItemStateW, {Variant::Ref(&root), Variant::Ref(&child), mask}).GetLong();
    };
    // State bit 0x10 shows as a bold font, which tells the test which of the two rows was changed.
    EXPECT_EQ(1, set(base, 0x10, 255)) << "mask 255: by base name, the first";
    EXPECT_TRUE(ItemNamed("Firma (2)")->font(0).bold());
    EXPECT_FALSE(ItemNamed("Firma")->font(0).bold());
    EXPECT_EQ(0x10, get(base, 0xFF));
    // The stored 0x10 and the mask 0x0F have no bit in common.
    EXPECT_EQ(0, get(base, 0x0F)) << "masked";

    EXPECT_EQ(1, set(base, 0x10, 0x10)) << "another mask: by whole name only";
    EXPECT_TRUE(ItemNamed("Firma")->font(0).bold());
    std::u16string part = u"Firm";
    EXPECT_EQ(0, set(part, 0x10, 0x10));
    // The state is replaced by 0x42 although the mask names only 0x02. Bit 0x10 is lost and the
    // font is no longer bold, while 0x02 selects the row.
    EXPECT_EQ(1, set(whole, 0x40 | 0x02, 0x02)) << "all eight bits, whatever the mask";
    EXPECT_EQ(0x42, get(base, 0xFF));
    EXPECT_FALSE(ItemNamed("Firma (2)")->font(0).bold());
    EXPECT_TRUE(ItemNamed("Firma (2)")->isSelected());

    EXPECT_EQ(1, set(other, 0x10, 255)) << "found in the following category of that base name";
    EXPECT_EQ(0, set(missing, 0x10, 255));
    // A missing item reads as 0, just like an item without any of the asked bits, so the result
    // alone does not tell them apart.
    EXPECT_EQ(0, get(missing, 0xFF));
}

TEST_F(TreeModel, ModificationTimeAndInfoByBaseNames)
{
    Insert(u"Vorlagen (3)", u"Etikett (1)", 1, u"01.01.2023 10:00", u"3", u"1 s");
    // Suffixes are ignored on both sides: "Vorlagen" finds "Vorlagen (3)", and "Etikett (9)" finds
    // "Etikett (1)".
    Call(IArbolix::SetModificationTime, {Variant(u"Vorlagen"), Variant(u"Etikett (9)"), Variant(u"02.02.2024 11:11")});
    EXPECT_EQ(QStringLiteral("02.02.2024 11:11"), Column(0, 1)[0]);
    // Replaces the date, the count and the marking time in one call, again finding the row by base
    // names.
    Call(IArbolix::SetItemInfo, {Variant(u"Vorlagen (7)"), Variant(u"Etikett"), Variant(u"03.03.2024 12:12"),
                                 Variant(u"44"), Variant(u"2.5 s")});
    EXPECT_EQ((std::vector<QString>{"03.03.2024 12:12"}), Column(0, 1));
    EXPECT_EQ((std::vector<QString>{"44"}), Column(0, 2));
    EXPECT_EQ((std::vector<QString>{"2.5 s"}), Column(0, 3));
    Call(IArbolix::SetItemInfo, {Variant(u"Logos"), Variant(u"Etikett"), Variant(u"x"), Variant(u"x"), Variant(u"x")});
    EXPECT_EQ((std::vector<QString>{"44"}), Column(0, 2)) << "unknown names change nothing";
}

TEST_F(TreeModel, DeleteAllItemsEmptiesTheTree)
{
    Insert(u"Logos", u"a", 1);
    Call(IArbolix::DeleteAllItems);
    EXPECT_EQ(0, Widget().topLevelItemCount());
    // Looking up a deleted row must give 0, as for a name that never existed.
    std::u16string root = u"Logos", name = u"a";
    EXPECT_EQ(0, Call(IArbolix::GetSubItemType, {Variant::Ref(&root), Variant::Ref(&name)}).GetLong());
}

}  // namespace
}  // namespace arbolix::test
