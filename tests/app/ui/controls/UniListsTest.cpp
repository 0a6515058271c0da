/*
 * Checks the combo box, list box and list control that keep UTF-8 texts for their items, together
 * with item pointers and images. Texts go in as UTF-8 and are read back both through the controls'
 * own getters and, in places, through Qt's view of the same item. The last combo box test and the
 * list control test place the control in a dialog, show it and count pixels in a grab. An output
 * string is filled with a marker first where a getter must leave it alone.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>

#include "app/ui/controls/CImageList.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/controls/CUniListBox.h"
#include "app/ui/controls/CUniListCtrl.h"
#include "app/ui/controls/CUnicodeDialog.h"
#include "tests/support/ui/UiTestSupport.h"

namespace {

// Reads through GetItemText, the combo box's own UTF-8 texts, and not through Qt's itemText.
std::vector<std::string> OwnTexts(const CUniComboBox& combo)
{
    std::vector<std::string> texts;
    for (int i = 0; i < combo.count(); ++i) {
        std::string text;
        combo.GetItemText(text, i);
        texts.push_back(text);
    }
    return texts;
}

}  // namespace

TEST(CUniComboBox, SortedInsertionUniqueAndMovingPointers)
{
    CUniComboBox combo;
    combo.SetSorted(true);
    for (const char* text : {"b", "A", "c"})
        combo.AddText(text);
    EXPECT_EQ((std::vector<std::string>{"A", "b", "c"}), OwnTexts(combo));
    int one = 1, two = 2;
    combo.SetItemPtr(1, &one);
    combo.SetItemPtr(2, &two);
    // The unique flag compares without regard to case: a meets A, so nothing is added and -1 comes
    // back.
    EXPECT_EQ(-1, combo.AddText("a", -1, true));
    EXPECT_EQ(3, combo.count());
    // Equal texts go after the equal item: index 1, so the pointers move up.
    EXPECT_EQ(1, combo.AddText("a"));
    EXPECT_EQ((std::vector<std::string>{"A", "a", "b", "c"}), OwnTexts(combo));
    // The new item starts without a pointer; it must not inherit the one that was at index 1.
    EXPECT_EQ(nullptr, combo.GetItemPtr(1));
    EXPECT_EQ(&one, combo.GetItemPtr(2));
    EXPECT_EQ(&two, combo.GetItemPtr(3));
    // C3 announces a two-byte character but 28 cannot continue it, so the text is refused and the
    // count stays at 4.
    EXPECT_EQ(-1, combo.AddText("\xC3\x28"));
    EXPECT_EQ(4, combo.count());
    // The list shows the texts in UTF-16 too.
    EXPECT_EQ(QString("a"), combo.itemText(1));
}

TEST(CUniComboBox, UnsortedAppendsAndInsertsAtTheIndex)
{
    CUniComboBox combo;
    EXPECT_EQ(0, combo.AddText("Ωμέγα"));
    EXPECT_EQ(1, combo.AddText("alpha"));
    EXPECT_EQ(-1, combo.AddText("ALPHA", -1, true));
    EXPECT_EQ(2, combo.AddText("ALPHA"));
    int marker = 0;
    combo.SetItemPtr(0, &marker);
    EXPECT_EQ(0, combo.InsertText("erst", 0));
    // An index beyond the end appends: with four items, 99 becomes index 4.
    EXPECT_EQ(4, combo.InsertText("letzt", 99));
    EXPECT_EQ((std::vector<std::string>{"erst", "Ωμέγα", "alpha", "ALPHA", "letzt"}), OwnTexts(combo));
    // The insertion at 0 moved the first item to 1 and its pointer with it.
    EXPECT_EQ(&marker, combo.GetItemPtr(1));
}

TEST(CUniComboBox, GetItemTextFallsBackToTheSelectionAndLeavesTheOutputWithoutOne)
{
    CUniComboBox combo;
    std::string text = "unchanged";
    // An empty combo box answers 0 although it delivers nothing, so the return value alone does
    // not tell whether the text was written.
    EXPECT_EQ(0, combo.GetItemText(text, -1));
    EXPECT_EQ("unchanged", text);
    EXPECT_EQ(nullptr, combo.GetItemTextDup(-1));
    combo.AddText("A");
    combo.AddText("B");
    // With items present but none selected the answer is -1 instead of 0; the output is left alone
    // in both cases.
    combo.setCurrentIndex(-1);
    EXPECT_EQ(-1, combo.GetItemText(text, -1));
    EXPECT_EQ("unchanged", text);
    combo.setCurrentIndex(1);
    EXPECT_EQ(0, combo.GetItemText(text, -1));
    EXPECT_EQ("B", text);
    // An index past the end is treated like -1 and gives the selected item, B.
    EXPECT_EQ(0, combo.GetItemText(text, 7));
    EXPECT_EQ("B", text);
    // The copy belongs to the caller and is freed with the unique_ptr.
    const std::unique_ptr<char[]> copy = combo.GetItemTextDup(0);
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ("A", copy.get());
}

TEST(CUniComboBox, FindSelectPointersAndReset)
{
    CUniComboBox combo;
    combo.SelectText("x");
    EXPECT_EQ(-1, combo.currentIndex());
    combo.AddText("A");
    combo.AddText("b");
    // FindText minds the case, unlike the unique check in AddText.
    EXPECT_EQ(-1, combo.FindText("a"));
    EXPECT_EQ(0, combo.FindText("A"));
    combo.SelectText("b");
    EXPECT_EQ(1, combo.currentIndex());
    // A text that is not in the list selects the first item; only an empty list stays at -1.
    combo.SelectText("unbekannt");
    EXPECT_EQ(0, combo.currentIndex());
    int value = 5;
    combo.SetItemPtr(0, &value);
    // -1 stands for the selected item, which is index 0 since the failed search above.
    EXPECT_EQ(&value, combo.GetItemPtr(-1));
    EXPECT_EQ(nullptr, combo.GetItemPtr(1));
    // Frees every text (the sanitizer build checks it) and both maps.
    combo.ResetContent();
    EXPECT_EQ(0, combo.count());
    EXPECT_EQ(nullptr, combo.GetItemPtr(0));
    EXPECT_EQ(0, combo.AddText("neu"));
}

TEST(CUniComboBox, ImagesByTextAndDrawing)
{
    // Declared before the dialog so that it is destroyed after it: the combo box is given its
    // address.
    CImageList images;
    QImage red(12, 12, QImage::Format_RGB32);
    red.fill(Qt::red);
    images.Add(red);
    CUnicodeDialog dialog;
    auto* combo = new CUniComboBox;
    dialog.Place(combo, 3001, 7, 7, 100, 14);
    combo->SetImageList(&images);
    combo->AddText("rot", 0);
    combo->AddText("ohne", -1);
    EXPECT_EQ(0, combo->GetImageIndex("rot"));
    EXPECT_EQ(-1, combo->GetImageIndex("ohne"));
    combo->setCurrentIndex(0);
    dialog.resize(200, 60);
    dialog.show();
    const QImage grab = qx::test::SaveGrab(*combo, "uni_combobox");
    // The image has 144 red pixels; asking for more than 50 leaves room for cut or scaled edges.
    EXPECT_GT(qx::test::CountPixels(grab, grab.rect(), {255, 0, 0}), 50);
    dialog.hide();
}

TEST(CUniListBox, AddGetTextAndReset)
{
    CUniListBox list;
    std::string text = "unchanged";
    // An empty list box answers -1, where the empty combo box answers 0; the output is untouched
    // either way.
    EXPECT_EQ(-1, list.GetItemText(text, 0));
    EXPECT_EQ("unchanged", text);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(i, list.AddText("Ωμέγα " + std::to_string(i)));
    EXPECT_EQ(0, list.GetItemText(text, 4));
    EXPECT_EQ("Ωμέγα 4", text);
    list.setCurrentRow(7);
    // -1 reads the selected row, here 7; after ResetContent the same call fails because no row is
    // left.
    EXPECT_EQ(0, list.GetItemText(text, -1));
    EXPECT_EQ("Ωμέγα 7", text);
    list.ResetContent();
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(-1, list.GetItemText(text, -1));
}

TEST(CUniListCtrl, CellsShowTheirUtf8TextsInTheSelectionColours)
{
    CUnicodeDialog dialog;
    auto* list = new CUniListCtrl;
    dialog.Place(list, 3001, 0, 0, 150, 60);
    list->InsertColumnW(0, u"Name", qx::appui::LVCFMT_LEFT, 100);
    list->InsertColumnW(1, u"Wert", qx::appui::LVCFMT_LEFT, 80);
    list->InsertItemUtf8(0, "Ωμέγα");
    list->SetItemTextUtf8(0, 1, "1");
    list->InsertItemUtf8(1, "zwei");
    // Without this the selection need not show while the focus is elsewhere, and the colour check
    // below relies on it.
    list->SetShowSelAlways(true);
    list->SetItemState(1, qx::appui::LVIS_SELECTED, qx::appui::LVIS_SELECTED);
    dialog.resize(260, 140);
    dialog.show();
    const QImage grab = qx::test::SaveGrab(*list, "uni_listctrl");
    // Without the focus the selected row lies on the button face.
    const QColor face = list->palette().color(QPalette::Button);
    // Cell 1,1 was given no text, so hardly anything covers its background. visualRect counts from
    // the viewport, the grab from the list's corner, hence the shift by the viewport's position.
    const QRect row = list->visualRect(list->model()->index(1, 1)).translated(list->viewport()->pos());
    EXPECT_GT(qx::test::CountPixels(grab, row, {face.red(), face.green(), face.blue()}),
              row.width() * row.height() / 2);
    dialog.hide();
}
