/*
 * Checks the wrapper controls that take texts as UTF-8 or UTF-16: two combo boxes, a list control
 * and a static. Every insertion returns the index it used or -1, so the tests follow the list
 * contents through those indices. The wrappers agree in refusing invalid UTF-8 but differ in how a
 * search goes on at the end and in the unit of a returned length. The popup and tooltip tests
 * place the combo box in a shown dialog, the latter with timers moved by hand.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include "app/ui/controls/CUnicodeCombobox.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/CUnicodeDialog.h"
#include "app/ui/controls/CUnicodeListCtrl.h"
#include "app/ui/controls/CUnicodeStatic.h"
#include "app/ui/controls/ControlText.h"
#include "uikit/WindowText.h"
#include "tests/app/ui/AppUiTestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::appui;

namespace {

// C3 opens a two-byte character and 28 cannot continue it, so no decoder can accept this text.
const char* const kInvalid = "\xC3\x28";

// The mask says which fields of the record hold a value; here it is the text alone.
ComboBoxExItemUtf8 TextItem(const char* text)
{
    ComboBoxExItemUtf8 item;
    item.mask = CBEIF_TEXT;
    item.text = text;
    return item;
}

// Reads the items through Qt, independent of the wrappers' own getters.
std::vector<std::string> Texts(const QComboBox& combo)
{
    std::vector<std::string> texts;
    for (int i = 0; i < combo.count(); ++i)
        texts.push_back(combo.itemText(i).toStdString());
    return texts;
}

}  // namespace

TEST(CUnicodeCombobox, Utf8TextsThatAreEmptyOrInvalidChangeNothing)
{
    CUnicodeCombobox combo;
    EXPECT_EQ(-1, combo.AddStringUtf8(""));
    EXPECT_EQ(-1, combo.AddStringUtf8(kInvalid));
    EXPECT_EQ(-1, combo.InsertStringUtf8(0, kInvalid));
    EXPECT_EQ(0, combo.count());
    EXPECT_EQ(0, combo.AddStringUtf8("Ωμέγα"));
    std::string back;
    // The return value is the length in bytes: five Greek letters of two bytes each make 10.
    EXPECT_EQ(int(std::string("Ωμέγα").size()), combo.GetLBTextUtf8(0, back));
    EXPECT_EQ("Ωμέγα", back);
    std::u16string wide;
    EXPECT_EQ(10, combo.GetLBTextW(0, wide));  // five UTF-16 characters, in bytes
    EXPECT_EQ(u"Ωμέγα", wide);
    // A bad index also empties the output, so no older text is mistaken for the answer.
    EXPECT_EQ(-1, combo.GetLBTextW(1, wide));
    EXPECT_EQ(u"", wide);
    EXPECT_EQ(-1, combo.GetLBTextUtf8(-1, back));
    EXPECT_EQ("", back);
    EXPECT_EQ(-1, combo.FindStringUtf8(-1, kInvalid));
    EXPECT_EQ(-1, combo.SelectStringUtf8(-1, ""));
    EXPECT_EQ(1, combo.count());
}

TEST(CUnicodeCombobox, SortedAddFindAndSelect)
{
    CUnicodeCombobox combo;
    EXPECT_EQ(0, combo.SetSorted(true));
    for (const char* text : {"beta", "Alpha", "gamma", "alpha"})
        combo.AddStringUtf8(text);
    // Order ignores case, and of two equal texts the later one goes behind: Alpha, then alpha.
    EXPECT_EQ((std::vector<std::string>{"Alpha", "alpha", "beta", "gamma"}), Texts(combo));
    // An explicit index is obeyed even in a sorted list, so zeta lands between Alpha and alpha.
    EXPECT_EQ(1, combo.InsertStringUtf8(1, "zeta"));
    // Past the end of five items is refused here, not appended; -1 is the way to append.
    EXPECT_EQ(-1, combo.InsertStringW(9, u"x"));
    // The list is now Alpha, zeta, alpha, beta, gamma, omega, which the indices below refer to.
    EXPECT_EQ(5, combo.InsertStringW(-1, u"omega"));
    // Prefix and whole-text search, case-insensitive, going round after the start.
    EXPECT_EQ(0, combo.FindStringUtf8(-1, "AL"));
    // The search begins after the given index: from 0 it finds alpha at 2, and from 2 it runs past
    // the end and round to Alpha at 0.
    EXPECT_EQ(2, combo.FindStringUtf8(0, "al"));
    EXPECT_EQ(0, combo.FindStringUtf8(2, "al"));
    EXPECT_EQ(4, combo.FindStringExactUtf8(-1, "GAMMA"));
    EXPECT_EQ(-1, combo.FindStringExactUtf8(-1, "gam"));
    EXPECT_EQ(3, combo.SelectStringUtf8(-1, "B"));
    EXPECT_EQ(3, combo.currentIndex());
    // A search without a hit leaves the selection at 3.
    EXPECT_EQ(-1, combo.SelectStringW(-1, u"nichts"));
    EXPECT_EQ(3, combo.currentIndex());
}

TEST(CUnicodeComboboxEx, FindIsCaseInsensitiveAndUniqueAddsNothingTwice)
{
    CUnicodeComboboxEx combo;
    EXPECT_EQ(0, combo.AddTextUtf8("abc"));
    EXPECT_EQ(1, combo.AddTextUtf8("Ωμέγα"));
    EXPECT_EQ(-1, combo.AddTextUtf8(kInvalid));
    EXPECT_EQ(0, combo.FindStringUtf8(-1, "ABC"));
    // This search does not go round: starting after index 1 it never comes back to abc at 0,
    // unlike the one of CUnicodeCombobox.
    EXPECT_EQ(-1, combo.FindStringUtf8(1, "ABC"));
    // Case is ignored beyond ASCII too, accented Greek letters included.
    EXPECT_EQ(1, combo.FindStringUtf8(-1, "ΩΜΈΓΑ"));
    EXPECT_EQ(-1, combo.AddUniqueTextUtf8(TextItem("ABC")));
    EXPECT_EQ(2, combo.count());
    EXPECT_EQ(2, combo.AddUniqueTextUtf8(TextItem("abd")));
    EXPECT_EQ(-1, combo.AddUniqueTextUtf8(TextItem(kInvalid)));
    // Items changed past this class are seen too.
    combo.setItemText(2, "Straße");
    // The item was renamed through Qt's own call and must still be found, with the capital sharp s
    // matching the small one.
    EXPECT_EQ(-1, combo.AddUniqueTextUtf8(TextItem("STRAẞE")));
    combo.removeItem(2);
    combo.removeItem(0);
    // Only the Greek item is left at 0, so ABC is no longer a duplicate and goes to 1. A record of
    // texts kept from earlier would wrongly refuse it.
    EXPECT_EQ(1, combo.AddUniqueTextUtf8(TextItem("ABC")));
    combo.removeItem(1);
    combo.insertItem(0, "abc");
    EXPECT_EQ(1, combo.SelectStringUtf8(-1, "ωμέγα"));
    std::string text;
    // -1 reads the selected item; an index past the end fails and empties the output.
    EXPECT_TRUE(combo.GetItemTextUtf8(-1, text));
    EXPECT_EQ("Ωμέγα", text);
    EXPECT_FALSE(combo.GetItemTextUtf8(7, text));
    EXPECT_EQ("", text);
}

TEST(CUnicodeComboboxEx, ItemRecordsKeepTheirFieldsAndTextsAreCut)
{
    CUnicodeComboboxEx combo;
    ComboBoxExItemW item;
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_LPARAM;
    // Longer than an item may be: of the 300 characters 259 are kept, as the read below shows.
    item.text = std::u16string(300, u'x');
    item.iImage = 3;
    item.lParam = 4711;
    EXPECT_EQ(0, combo.InsertItemW(item));
    EXPECT_EQ(-1, combo.InsertTextW(5, u"past the end"));
    ComboBoxExItemW back;
    // When reading, the mask asks for fields, so each one wanted has to be named before the call.
    back.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_LPARAM;
    back.iItem = 0;
    ASSERT_TRUE(combo.GetItemW(back));
    EXPECT_EQ(std::u16string(259, u'x'), back.text);
    EXPECT_EQ(3, back.iImage);
    EXPECT_EQ(4711, back.lParam);
    ComboBoxExItemW change;
    change.mask = CBEIF_TEXT;
    change.iItem = 0;
    change.text = u"neu";
    EXPECT_TRUE(combo.SetItemW(change));
    std::u16string text;
    EXPECT_TRUE(combo.GetItemTextW(0, text));
    EXPECT_EQ(u"neu", text);
}

TEST(CUnicodeComboboxEx, TheBlankItemIsAbsentWhileTheListIsOpen)
{
    CUnicodeDialog dialog;
    auto* combo = new CUnicodeComboboxEx;
    dialog.Place(combo, 3001, 7, 7, 100, 12);
    dialog.resize(300, 300);
    dialog.show();
    combo->EnableBlankItem();
    for (const char* text : {"A", "B", " "})
        combo->AddTextUtf8(text);
    // Opening takes the blank out of the items and closing puts it back at the end, so indices and
    // counts differ while the list is open.
    combo->showPopup();
    EXPECT_TRUE(combo->IsDropped());
    EXPECT_EQ(combo, CUnicodeComboboxEx::GetOpenList());
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), Texts(*combo));
    combo->hidePopup();
    EXPECT_FALSE(combo->IsDropped());
    EXPECT_EQ((std::vector<std::string>{"A", "B", " "}), Texts(*combo));

    // Choosing the blank with the keyboard selects the item before it.
    combo->setFocus();
    // The blank sits at index 2, so Down from 1 would land on it; the selection stays on B.
    combo->setCurrentIndex(1);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(1, combo->currentIndex());
    dialog.hide();
}

TEST(CUnicodeComboboxEx, ToolTipLinesBreakAtTheListWidth)
{
    const auto tenPerCharacter = [](std::u16string_view part) { return int(part.size()) * 10; };
    // At 10 per character a width of 30 holds three, which breaks eight characters into 3, 3 and
    // 2.
    EXPECT_EQ(u"abc\ndef\ngh", CUnicodeComboboxEx::BreakToolTipLines(u"abcdefgh", 30, tenPerCharacter));
    // Even where no character fits, each line takes one; otherwise the breaking would never
    // advance.
    EXPECT_EQ(u"a\nb\nc\nd", CUnicodeComboboxEx::BreakToolTipLines(u"abcd", 5, tenPerCharacter));
    // A text exactly as wide as the list is not broken.
    EXPECT_EQ(u"abc", CUnicodeComboboxEx::BreakToolTipLines(u"abc", 30, tenPerCharacter));
    EXPECT_EQ(u"", CUnicodeComboboxEx::BreakToolTipLines(u"", 30, tenPerCharacter));
}

TEST(CUnicodeComboboxEx, TheToolTipShowsTheItemUnderTheMouseAndGoesAfterHalfASecond)
{
    // Takes over the timers before the combo box exists, so the half second passes only through
    // Advance.
    qx::test::ManualTimers timers;
    CUnicodeDialog dialog;
    auto* combo = new CUnicodeComboboxEx;
    dialog.Place(combo, 3001, 7, 7, 60, 12);
    dialog.resize(300, 300);
    dialog.show();
    // Set before the list opens, as the tooltip is expected to exist once it is open.
    combo->m_bToolTips = 1;
    combo->AddTextUtf8("kurz");
    combo->AddTextUtf8("ein sehr langer Name einer Vorlage, der nicht in die Liste passt");
    combo->showPopup();
    // Lets the opened list be laid out; the item rectangle read below depends on it.
    QApplication::processEvents();
    ASSERT_NE(nullptr, combo->GetToolTip());
    QWidget* list = combo->view()->viewport();
    const QRect second = combo->view()->visualRect(combo->model()->index(1, 0));
    qx::test::SendMouse(*list, QEvent::MouseMove, QPoint(10, second.center().y()), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(combo->GetToolTip()->isVisible());
    const std::u16string& tip = combo->GetToolTipText();
    EXPECT_NE(std::u16string::npos, tip.find(u'\n'));
    std::u16string joined = tip;
    // With the breaks taken out the text must be whole again: breaking may add line ends but not
    // swallow a space or a letter.
    std::erase(joined, u'\n');
    EXPECT_EQ(u"ein sehr langer Name einer Vorlage, der nicht in die Liste passt", joined);
    qx::test::SaveGrab(*combo->GetToolTip(), "comboboxex_tooltip");
    // One millisecond short of the limit the tooltip still shows; the single step after it makes
    // 500 and hides it.
    timers.Advance(499);
    EXPECT_TRUE(combo->GetToolTip()->isVisible());
    timers.Advance(1);
    EXPECT_FALSE(combo->GetToolTip()->isVisible());
    combo->hidePopup();
    // The second call finds nothing left to destroy and says so.
    EXPECT_TRUE(combo->DestroyToolTip());
    EXPECT_FALSE(combo->DestroyToolTip());
    dialog.hide();
}

TEST(CUnicodeListCtrl, TextsRoundTripAndInvalidUtf8IsRefused)
{
    CUnicodeListCtrl list;
    EXPECT_EQ(0, list.InsertColumnW(0, u"Name", LVCFMT_LEFT, 120));
    // A column index past the end is moved to the next free one, so 5 becomes 1.
    EXPECT_EQ(1, list.InsertColumnW(5, u"Wert", LVCFMT_RIGHT, 80));
    EXPECT_EQ(120, list.columnWidth(0));
    EXPECT_EQ(0, list.InsertItemUtf8(0, "Ωμέγα"));
    EXPECT_EQ(-1, list.InsertItemUtf8(1, kInvalid));
    // Index 1 is still free because the refused text before it added no row.
    EXPECT_EQ(1, list.InsertItemW(1, u"zwei"));
    EXPECT_TRUE(list.SetItemTextUtf8(0, 1, "Ωμέγα"));
    EXPECT_FALSE(list.SetItemTextUtf8(0, 1, kInvalid));
    // An empty text is refused like an invalid one, so this call cannot clear a cell.
    EXPECT_FALSE(list.SetItemTextUtf8(0, 1, ""));
    EXPECT_FALSE(list.SetItemTextUtf8(5, 0, "x"));
    std::string text;
    EXPECT_EQ(int(std::string("Ωμέγα").size()), list.GetItemTextUtf8(text, 0, 1));
    EXPECT_EQ("Ωμέγα", text);
    std::u16string wide;
    // Counted in characters, 5, while the UTF-8 getter above counts bytes, 10.
    EXPECT_EQ(5, list.GetItemTextW(0, 0, wide));
    EXPECT_EQ(u"Ωμέγα", wide);

    LvItemW item;
    item.mask = LVIF_TEXT | LVIF_PARAM;
    // A row index past the end is moved to the next free one as well, here 2.
    item.iItem = 9;
    item.text = u"drei";
    item.lParam = 33;
    EXPECT_EQ(2, list.InsertItemW(item));
    EXPECT_EQ(33, list.GetItemData(2));
    LvFindInfoUtf8 find;
    find.flags = LVFI_STRING;
    // Without the partial flag the whole text must match, though its case is ignored.
    find.text = "ZWEI";
    EXPECT_EQ(1, list.FindItemUtf8(find));
    find.flags = LVFI_STRING | LVFI_PARTIAL;
    find.text = "dr";
    // The second argument is the row after which the search begins, so row 0 is skipped.
    EXPECT_EQ(2, list.FindItemUtf8(find, 0));
    find.flags = LVFI_PARAM;
    find.lParam = 33;
    EXPECT_EQ(2, list.FindItemUtf8(find));
    find.flags = LVFI_STRING;
    find.text = kInvalid;
    EXPECT_EQ(-1, list.FindItemUtf8(find));
}

TEST(CUnicodeStatic, TextSetAsWindowTextIsShownAndKeptOverTheWindowText)
{
    qx::test::ScopedCatalogue catalogue;
    CUnicodeStatic label;
    label.resize(200, 20);
    // A window title set from outside counts as a text, so IsTextSet is true without any call of
    // the class's own setters.
    label.setWindowTitle(QString::fromUtf8("Vorher"));
    EXPECT_TRUE(label.IsTextSet());
    EXPECT_EQ(u"Vorher", label.GetText());
    qx::ui::SetWindowText(label, QString::fromUtf8("Ελληνικά"));
    EXPECT_EQ(u"Ελληνικά", label.GetText());
    // The text from the catalogue replaces the one set as window text, and 0 reports success.
    EXPECT_EQ(0, label.SetTextFromId(9001));
    EXPECT_EQ(u"Ωμέγα Zeile", label.GetText());

    // A static nobody set shows its window text.
    CUnicodeStatic plain;
    EXPECT_FALSE(plain.IsTextSet());
    plain.resize(200, 20);
    plain.show();
    const QImage image = qx::test::SaveGrab(plain, "unicode_static");
    EXPECT_GT(image.width(), 0);
}
