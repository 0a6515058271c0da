/*
 * Drives the modal search dialog the way a user would, over a fixed tree of nine items in three
 * categories. Run() queues an answer carrying a lambda, then invokes the member that opens the
 * dialog; the lambda types, clicks and reads the result table while the dialog is up. After it
 * closes, the tests look at the tree's selection or at the stored history. The history lives in
 * the fixture's in-memory profile, so it carries from one opening to the next within a test.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "controls/treectrl/CSearchDialog.h"
#include "uikit/ModalHost.h"
#include "tests/controls/treectrl/ArbolixFixture.h"
#include "tests/support/ui/UiTestSupport.h"

namespace arbolix::test {
namespace {

using qx::Variant;
using qx::test::FindControl;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

struct Result {
    QString name, category, size, date;
    bool operator==(const Result&) const = default;
};

// Lets gtest print the rows readably when a comparison of result lists fails.
std::ostream& operator<<(std::ostream& os, const Result& r)
{
    return os << '[' << r.name.toStdString() << '|' << r.category.toStdString() << '|' << r.size.toStdString() << '|'
              << r.date.toStdString() << ']';
}

class SearchDialog : public ArbolixTest {
protected:
    void SetUp() override
    {
        CreateTree();
        // The sixth text names the category whose items carry a font size; the fifth fills the row
        // shown when nothing matches.
        Call(IArbolix::SetSearchStrings,
             {Variant(u"Name"), Variant(u"Kategorie"), Variant(u"Größe"), Variant(u"Datum"), Variant(u"Nichts gefunden"),
              Variant(u"Fonts"), Variant(u"Suche starten"), Variant(u"Abbrechen"), Variant(u"Suchen"),
              Variant(u"Suchen nach:")});
        // Arial (12) exists in two categories, and abc is both an item and a category, so a mix-up
        // of either shows in the results.
        Insert(u"Fonts (3)", u"Arial (12)", 1, u"05.05.2024 10:00");
        Insert(u"Fonts (3)", u"abc (12)", 1, u"01.01.2024 10:00");
        Insert(u"Logos", u"ABC", 2, u"03.03.2024 10:00");
        Insert(u"Logos", u"abcd", 2);
        Insert(u"Logos", u"ac", 2);
        Insert(u"Logos", u"Arial (12)", 2, u"02.02.2024 10:00");
        Insert(u"Logos", u"axc", 2);
        Insert(u"Logos", u"xabcx", 2);
        Insert(u"abc", u"zzz", 3);
    }

    // Static, so that the dialog lambdas can use these helpers without capturing the test.
    static QComboBox* Combo(QWidget& dialog) { return FindControl<QComboBox>(&dialog, CSearchDialog::kSearchText); }
    static QTableWidget* List(QWidget& dialog) { return FindControl<QTableWidget>(&dialog, CSearchDialog::kResultList); }

    static void Search(QWidget& dialog, const QString& text)
    {
        Combo(dialog)->setEditText(text);
        QTest::mouseClick(FindControl<QPushButton>(&dialog, CSearchDialog::kStartButton), Qt::LeftButton);
    }
    static std::vector<Result> Results(QWidget& dialog)
    {
        QTableWidget* list = List(dialog);
        std::vector<Result> rows;
        // A cell without an item reads as an empty text, so the two cannot be told apart here.
        auto text = [&](int row, int column) { return list->item(row, column) ? list->item(row, column)->text() : QString(); };
        for (int row = 0; row < list->rowCount(); ++row)
            rows.push_back({text(row, 0), text(row, 1), text(row, 2), text(row, 3)});
        return rows;
    }
    static std::vector<QString> Names(QWidget& dialog)
    {
        std::vector<QString> names;
        for (const Result& r : Results(dialog))
            names.push_back(r.name);
        return names;
    }
    // Runs the dialog with drive, then cancels it unless drive ended it.
    void Run(std::function<void(QWidget&)> drive)
    {
        // Queued before the call, which returns only when the dialog has ended. The 2 is the
        // answer given if drive leaves the dialog open.
        ModalHost::Expect(ModalAnswer{2, {}, std::move(drive)});
        Call(IArbolix::SearchDialog);
    }
    // A key that was not written reads as an empty string, so the list has seven entries in key
    // order, newest search first.
    std::vector<std::string> History()
    {
        std::vector<std::string> values;
        for (int i = 0; i < 7; ++i)
            values.push_back(m_profile.GetProfileString("File\\SearchItems", std::to_string(i)));
        return values;
    }
};

TEST_F(SearchDialog, PatternsFindItemsOnly)
{
    Run([](QWidget& dialog) {
        EXPECT_EQ(QStringLiteral("Suchen"), dialog.windowTitle());
        EXPECT_EQ(QStringLiteral("Größe"), List(dialog)->horizontalHeaderItem(2)->text());
        Search(dialog, "abc");
        // The whole name has to match, regardless of case, and the size is cut off first: abc (12)
        // in Fonts counts as abc.
        EXPECT_EQ((std::vector<QString>{"abc", "ABC"}), Names(dialog)) << "not abcd, nor the category abc";
        Search(dialog, "*abc*");
        EXPECT_EQ((std::vector<QString>{"abc", "ABC", "abcd", "xabcx"}), Names(dialog));
        Search(dialog, "a?c");
        // The question mark stands for exactly one character: axc fits, ac is one short.
        EXPECT_EQ((std::vector<QString>{"abc", "ABC", "axc"}), Names(dialog)) << "not ac";
    });
}

TEST_F(SearchDialog, FontItemsCarryTheirSize)
{
    Run([](QWidget& dialog) {
        Search(dialog, "arial");
        // Under Fonts, Arial (12) becomes name Arial and size 12. Under Logos the suffix is
        // dropped as well, but the size stays empty.
        EXPECT_EQ((std::vector<Result>{{"Arial", "Fonts", "12", "05.05.2024 10:00"},
                                       {"Arial", "Logos", "", "02.02.2024 10:00"}}),
                  Results(dialog));
    });
}

TEST_F(SearchDialog, NothingFoundAndEmptyText)
{
    Run([](QWidget& dialog) {
        Search(dialog, "nirgends");
        EXPECT_EQ((std::vector<Result>{{"Nichts gefunden", "", "", ""}}), Results(dialog));
        QTableWidget* list = List(dialog);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0, 0)).center());
        EXPECT_TRUE(dialog.isVisible()) << "the unsuccessful row cannot be opened";
        Search(dialog, "");
        // An empty text clears the list and does not even show the row for nothing found.
        EXPECT_TRUE(Results(dialog).empty());
    });
    EXPECT_EQ("nirgends", History()[0]);
    EXPECT_EQ("", History()[1]) << "the empty text is no search";
}

TEST_F(SearchDialog, DateHeaderSortsAsTextAlternating)
{
    Run([](QWidget& dialog) {
        Search(dialog, "*");
        // Fonts: 01.01., 05.05.; Logos: 03.03., "", "", 02.02., "", ""; abc: "" (zzz).
        std::vector<Result> rows = Results(dialog);
        ASSERT_EQ(9u, rows.size());
        QHeaderView* header = List(dialog)->horizontalHeader();
        auto clickDate = [&] {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(3) + 5, header->height() / 2));
        };
        auto dates = [&] {
            std::vector<QString> texts;
            for (const Result& r : Results(dialog))
                texts.push_back(r.date);
            return texts;
        };
        clickDate();  // the first ("01.01.") does not sort below the last (""): ascending
        std::vector<QString> ascending = dates();
        // Compared as text, so the day counts before month and year: 31.01.2024 would come after
        // 02.02.2024. The rows without a date come first.
        EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
        EXPECT_EQ(QStringLiteral("05.05.2024 10:00"), ascending.back());
        // Now the first row, without a date, sorts below the last, "05.05.", so the same
        // comparison of the two ends picks descending.
        clickDate();
        std::vector<QString> descending = dates();
        EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend()));
        EXPECT_EQ(QStringLiteral("05.05.2024 10:00"), descending.front());
        // Equal texts keep their order: the undated rows stay as found.
        std::vector<QString> undated;
        for (const Result& r : Results(dialog))
            if (r.date.isEmpty())
                undated.push_back(r.name);
        EXPECT_EQ((std::vector<QString>{"abcd", "ac", "axc", "xabcx", "zzz"}), undated);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
        EXPECT_EQ(descending, dates()) << "the size column never sorts";
    });
}

TEST_F(SearchDialog, DoubleClickOpensTheFoundItemInItsCategory)
{
    ModalHost::Expect(ModalAnswer{2, {}, [](QWidget& dialog) {
                                      Search(dialog, "Arial");
                                      QTableWidget* list = List(dialog);
                                      // Row 1 is the Arial from Logos, row 0 the one from Fonts.
                                      // Opening by name alone could select the wrong one, which
                                      // the parent check below catches.
                                      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                                                         list->visualItemRect(list->item(1, 0)).center());
                                      EXPECT_FALSE(dialog.isVisible()) << "ended with OK";
                                  }});
    Call(IArbolix::SearchDialog);
    const QList<QTreeWidgetItem*> selected = Widget().selectedItems();
    ASSERT_EQ(1, selected.size());
    EXPECT_EQ(QStringLiteral("Arial (12)"), selected.front()->text(0));
    EXPECT_EQ(QStringLiteral("Logos"), selected.front()->parent()->text(0));
    EXPECT_TRUE(selected.front()->parent()->isExpanded());
    // Runs the events still pending after the double click; the flag must be clear afterwards.
    qx::test::ProcessEvents(10);
    EXPECT_FALSE(Tree().GetIgnoreNextClick()) << "no stray click came; a later one counts";
}

TEST_F(SearchDialog, DoubleClickBesideTheResultsOpensNothing)
{
    // A selection outside the results: ac does not match ab*, so opening a found row would change
    // it.
    Widget().setCurrentItem(ItemNamed("ac"));
    ModalHost::Expect(ModalAnswer{2, {}, [](QWidget& dialog) {
                                      Search(dialog, "ab*");
                                      // abc, ABC and abcd match, leaving free space under three
                                      // rows for the click. A failed assertion leaves only the
                                      // lambda, and the queued answer then closes the dialog.
                                      ASSERT_EQ(3u, Results(dialog).size());
                                      QTableWidget* list = List(dialog);
                                      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                                                         QPoint(10, list->viewport()->height() - 3));
                                      EXPECT_FALSE(dialog.isVisible());
                                  }});
    Call(IArbolix::SearchDialog);
    ASSERT_EQ(1, Widget().selectedItems().size());
    EXPECT_EQ(QStringLiteral("ac"), Widget().selectedItems().front()->text(0)) << "the selection as it was";
}

TEST_F(SearchDialog, HistoryKeepsTheLastSevenNewestFirst)
{
    const char* texts[] = {"eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht"};
    Run([&](QWidget& dialog) {
        // Eight searches compete for seven places, so eins is pushed out, as the expected list
        // shows.
        for (const char* text : texts)
            Search(dialog, QString::fromUtf8(text));
        EXPECT_EQ(QStringLiteral("acht"), Combo(dialog)->currentText());
        EXPECT_EQ(7, Combo(dialog)->count());
    });
    const std::vector<std::string> newest = {"acht", "sieben", "sechs", "fünf", "vier", "drei", "zwei"};
    EXPECT_EQ(newest, History());

    Run([&](QWidget& dialog) {
        // Matches the stored fünf, which also stays in fourth place instead of moving to the
        // front.
        Search(dialog, "FÜNF");
        EXPECT_EQ(QStringLiteral("FÜNF"), Combo(dialog)->currentText());
    });
    EXPECT_EQ(newest, History()) << "a case-only difference changes nothing";

    Run([&](QWidget& dialog) {
        std::vector<std::string> listed;
        for (int i = 0; i < Combo(dialog)->count(); ++i)
            listed.push_back(Combo(dialog)->itemText(i).toStdString());
        EXPECT_EQ(newest, listed) << "the next opening lists them in key order";
    });
}

TEST_F(SearchDialog, MissingOrBrokenHistoryValuesAreSkipped)
{
    // Keys 0, 2, 4 and 5 stay unwritten. The gaps close up in the list, so key 1 becomes entry 0
    // and key 6 entry 1.
    m_profile.WriteProfileString("File\\SearchItems", "1", "zwei");
    // Not valid UTF-8: \xC3 opens a two-byte sequence and the bracket cannot continue it.
    m_profile.WriteProfileString("File\\SearchItems", "3", "\xC3(");
    m_profile.WriteProfileString("File\\SearchItems", "6", "sieben");
    Run([](QWidget& dialog) {
        ASSERT_EQ(2, Combo(dialog)->count());
        EXPECT_EQ(QStringLiteral("zwei"), Combo(dialog)->itemText(0));
        EXPECT_EQ(QStringLiteral("sieben"), Combo(dialog)->itemText(1));
    });
}

TEST_F(SearchDialog, EnterSearchesAndEscapeCancels)
{
    Run([](QWidget& dialog) {
        Combo(dialog)->setEditText("xabcx");
        QTest::keyClick(Combo(dialog), Qt::Key_Return);
        EXPECT_EQ((std::vector<QString>{"xabcx"}), Names(dialog));
        // Return must run the search without closing the dialog, as it could if it reached an
        // accepting default button.
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(Widget().selectedItems().isEmpty());
}

}  // namespace
}  // namespace arbolix::test
