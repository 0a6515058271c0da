/*
 * Runs the date field dialog with a scripted callback that works its controls, then compares what
 * comes out: the item codes and offsets of the returned field, the expression text and the job
 * variables the fixture records. Callbacks run while the dialog is shown, before the closing
 * button is pressed, so live state is checked inside them and stored results after Run. One test
 * skips the dialog and calls the reading function directly.
 */
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editcmds/fields/CGraphBarcodeDateDlg.h"
#include "app/shell/CQuorvantixStatic.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "core/graphics/fields/CDate.h"
#include "platform/sys/TextCatalog.h"
#include "tests/app/editcmds/fields/FieldDialogFixture.h"

namespace qx::test {
namespace {

namespace ed = qx::editcmds;
using DateDlg = CGraphBarcodeDateDlg;

std::vector<int> Items(const CDate& date)
{
    return std::vector<int>(date.GetItems(), date.GetItems() + date.GetItemCount());
}

// Ownership is released only once the cast has succeeded. For a null pointer or another kind of
// field the result is null and the argument still deletes what it holds, so tests assert the
// result before using it.
std::unique_ptr<CDate> AsDate(std::unique_ptr<PDynamic> field)
{
    auto* date = dynamic_cast<CDate*>(field.get());
    if (date)
        field.release();
    return std::unique_ptr<CDate>(date);
}

// The order of kFormatIds is also the order of the slots in the expression; index 0 is the empty
// slot.
std::array<int, 6> Combos(QWidget& shown)
{
    std::array<int, 6> indices{};
    for (int i = 0; i < 6; ++i)
        indices[static_cast<std::size_t>(i)] = FindControl<QComboBox>(&shown, DateDlg::kFormatIds[i])->currentIndex();
    return indices;
}

// The expression's last line: the statement of the field itself.
std::string DateStatement(const std::string& expression)
{
    // Set statements stand on lines before the date, so the search runs from the end. A text
    // without a line break is returned whole.
    const std::size_t line = expression.rfind('\n');
    return line == std::string::npos ? expression : expression.substr(line + 1);
}

void SetText(QWidget& shown, int id, const char* text)
{
    FindControl<QLineEdit>(&shown, id)->setText(QString::fromUtf8(text));
}

void SetName(QWidget& shown, const char* name)
{
    FindControl<CGraphEditCtrl>(&shown, DateDlg::IDC_NAME)->SetTextUtf8(name, false);
}

class DateDialogTest : public FieldDialogTest {};

TEST_F(DateDialogTest, NewFieldConfirmedAtOnceIsDayMonthYearWithTheDefaultSets)
{
    DateDlg dialog;
    dialog.SetFieldName("Datum1");
    ASSERT_EQ(Run(dialog, {}), qx::ui::IDOK);
    const std::unique_ptr<CDate> date = AsDate(dialog.GetDateField());
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->GetType(), 'D');
    // The list spells dd.mm.yy in pieces: 1,0 is dd, 34 the point, 10,9 is mm, 34 the point again
    // and 14,13 is yy.
    EXPECT_EQ(Items(*date), (std::vector<int>{1, 0, 34, 10, 9, 34, 14, 13}));
    EXPECT_EQ(date->GetOffsets(), CDateOffset{});
    const std::size_t counts[4] = {31, 7, 12, 13};
    for (int kind = 0; kind < 4; ++kind) {
        ASSERT_NE(date->GetNames(kind), nullptr) << kind;
        EXPECT_EQ(date->GetNames(kind)->size(), counts[kind]) << kind;
    }
    EXPECT_STREQ(date->GetDayFormatName(), "Eigener Tag");
    ASSERT_NE(date->GetUuid(), nullptr);
    // 37 characters fit the form written out in the next test: one letter, then the 36 characters
    // of a hyphenated UUID.
    EXPECT_EQ(std::string(date->GetUuid()).size(), 37u);
    EXPECT_STREQ(date->GetName(), "Datum1");
    EXPECT_EQ(jobVariables, (std::vector<std::pair<std::string, std::string>>{{"Datum1", ""}}));
}

// Two dialogs share one field. OK must give a separate field with the old uid and leave the field
// passed in untouched; Cancel must change nothing.
TEST_F(DateDialogTest, AChangedFieldKeepsItsUidAndCancelLeavesTheCallersField)
{
    CDate original;
    original.SetName("Mhd");
    original.SetUuid("a00000000-0000-4000-8000-000000000001");
    const int items[] = {2, 0, 37, 11, 9};
    original.SetFormat(items, 5, CDateOffset{});
    original.SetType('D');

    {
        DateDlg dialog;
        dialog.SetDateField(&original);
        ASSERT_EQ(Run(dialog, [](QWidget& shown) { FindControl<QComboBox>(&shown, DateDlg::IDC_PRESET)->setCurrentIndex(2); }),
                  qx::ui::IDOK);
        const std::unique_ptr<CDate> changed = AsDate(dialog.GetDateField());
        ASSERT_NE(changed, nullptr);
        EXPECT_STREQ(changed->GetUuid(), original.GetUuid());
        // Preset 2 differs from the default in the year: 16,15,14,13 is yyyy where 14,13 is yy.
        EXPECT_EQ(Items(*changed), (std::vector<int>{1, 0, 34, 10, 9, 34, 16, 15, 14, 13}));
    }
    {
        DateDlg dialog;
        dialog.SetDateField(&original);
        EXPECT_EQ(Run(dialog, [](QWidget& shown) { FindControl<QComboBox>(&shown, DateDlg::IDC_PRESET)->setCurrentIndex(8); },
                      qx::ui::IDCANCEL),
                  qx::ui::IDCANCEL);
    }
    EXPECT_EQ(Items(original), (std::vector<int>{2, 0, 37, 11, 9}));
    EXPECT_STREQ(original.GetName(), "Mhd");
    // The one entry stems from the confirmed dialog; a second would mean that Cancel had set a
    // variable.
    EXPECT_EQ(jobVariables.size(), 1u);
}

TEST_F(DateDialogTest, PresetsOffsetsAndSetsMakeTheExpression)
{
    DateDlg dialog;
    dialog.SetFieldName("Datum1");
    Run(dialog, [&](QWidget& shown) {
        auto* presets = FindControl<QComboBox>(&shown, DateDlg::IDC_PRESET);
        presets->setCurrentIndex(7);
        // Preset 7 fills five slots with m, /, d, / and yyyy and leaves the sixth empty. The
        // statement writes a bar after each slot, so the empty one appears as the second of the
        // two bars before the comma.
        EXPECT_EQ(Combos(shown), (std::array<int, 6>{4, 12, 2, 12, 5, 0}));
        EXPECT_EQ(DateStatement(dialog.GetExpression()), "Date(m|/|d|/|yyyy||,\"Datum1\")");
        presets->setCurrentIndex(8);
        EXPECT_EQ(DateStatement(dialog.GetExpression()), "Date(jul||||||,\"Datum1\")");

        presets->setCurrentIndex(0);
        SetText(shown, DateDlg::IDC_OFFSET, "3");
        FindControl<QRadioButton>(&shown, DateDlg::IDC_WEEKS)->click();
        SetText(shown, DateDlg::IDC_DAYCHANGE, "6");
        const std::string expression = dialog.GetExpression();
        EXPECT_EQ(DateStatement(expression), "Date(dd|.|mm|.|yy||,offset=3w,daychange=6,\"Datum1\")");
        // One statement line per set before it, the day set first.
        EXPECT_EQ(std::count(expression.begin(), expression.end(), '\n'), 4);
        // With start position 0, rfind can match at the very beginning alone, which makes this a
        // prefix test.
        EXPECT_EQ(expression.rfind("Setday(\"Eigener Tag:01:02:", 0), 0u) << expression;
        EXPECT_NE(expression.find("SetWday(\"Eigener Wochentag:Mo:Di:Mi:Do:Fr:Sa:So:\")\n"), std::string::npos);

        // The own weekday set (item 17) writes its kind.
        FindControl<QComboBox>(&shown, DateDlg::kFormatIds[0])->setCurrentIndex(17);
        EXPECT_EQ(DateStatement(dialog.GetExpression()).rfind("Date(xn|.|mm|", 0), 0u);
    });
    const std::unique_ptr<CDate> date = AsDate(dialog.GetDateField());
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(Items(*date), (std::vector<int>{8, 8, 39, 34, 10, 9, 34, 14, 13}));
    // The expression keeps 3w, but the field holds 3 * 7 = 21 days. The day change is stored as
    // hours with its sign turned, so 6 becomes -6.
    EXPECT_EQ(date->GetOffsets().days, 21);
    EXPECT_EQ(date->GetOffsets().hours, -6);
    EXPECT_EQ(jobVariables.back().second, "Dateoffset: 21 days");
}

TEST_F(DateDialogTest, OffsetsAreCheckedAgainstTheirUnitOnOk)
{
    struct Case {
        const char* offset;
        int unitId;
        const char* dayChange;
        const char* message;  // empty: accepted
        CDateOffset offsets;
        const char* variable;
    };
    // The first three offset members are years, months and days, the fifth is hours. Weeks have no
    // member of their own: 5 weeks become 35 days. Their limit fits that of the days, since 142 *
    // 7 = 994 stays within 999 while 143 * 7 = 1001 does not.
    const Case cases[] = {
        {"5", DateDlg::IDC_WEEKS, "0", "", {0, 0, 35, 0, 0, 0, 0}, "Dateoffset: 35 days"},
        {"3", DateDlg::IDC_DAYS, "0", "", {0, 0, 3, 0, 0, 0, 0}, "Dateoffset: 3 days"},
        {"240", DateDlg::IDC_MONTHS, "0", "", {0, 240, 0, 0, 0, 0, 0}, "Dateoffset: 240 months"},
        {"-3", DateDlg::IDC_YEARS, "-3", "", {-3, 0, 0, 0, 3, 0, 0}, "Dateoffset: -3 years"},
        {"1000", DateDlg::IDC_DAYS, "0", "Der Offset für Tag muss zwischen -999 und 999 liegen.", {}, ""},
        {"-13", DateDlg::IDC_MONTHS, "0", "Der Offset für Monat muss zwischen -12 und 240 liegen.", {}, ""},
        {"143", DateDlg::IDC_WEEKS, "0", "Der Offset für Wochen muss zwischen -142 und 142 liegen.", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.offset) + " " + std::to_string(c.unitId));
        // The fixture's list gathers entries over the whole test, so it is emptied to compare one
        // case at a time.
        jobVariables.clear();
        DateDlg dialog;
        dialog.SetFieldName("D");
        const bool refused = *c.message != '\0';
        const int result = Run(
            dialog,
            [&](QWidget& shown) {
                // The unit comes before the number because the range is checked as the text
                // changes: 143 is refused as weeks but lies within the range for days.
                FindControl<QRadioButton>(&shown, c.unitId)->click();
                // An offset out of range is reported as it is typed, and again on OK.
                if (refused)
                    qx::ui::ModalHost::Expect(qx::ui::IDOK);
                // The message box opens inside setText, so its answer must already be queued here.
                SetText(shown, DateDlg::IDC_OFFSET, c.offset);
                SetText(shown, DateDlg::IDC_DAYCHANGE, c.dayChange);
                if (refused) {
                    EXPECT_EQ(LastMessage(), c.message);
                    EXPECT_EQ(PressExpectingMessage(shown, 1), c.message);
                    EXPECT_TRUE(shown.isVisible());
                }
            },
            refused ? qx::ui::IDCANCEL : qx::ui::IDOK);
        if (refused) {
            EXPECT_EQ(result, qx::ui::IDCANCEL);
            EXPECT_TRUE(jobVariables.empty());
            continue;
        }
        ASSERT_EQ(result, qx::ui::IDOK);
        const std::unique_ptr<CDate> date = AsDate(dialog.GetDateField());
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(date->GetOffsets(), c.offsets);
        EXPECT_EQ(jobVariables, (std::vector<std::pair<std::string, std::string>>{{"D", c.variable}}));
    }
}

// Both refusals happen in one run. Between them a preset fills the emptied combos again, so that
// the second OK fails on the name and not on the format.
TEST_F(DateDialogTest, EmptyFormatAndEmptyNameAreRefused)
{
    DateDlg dialog;
    dialog.SetFieldName("Datum1");
    EXPECT_EQ(Run(
                  dialog,
                  [](QWidget& shown) {
                      for (const int id : DateDlg::kFormatIds)
                          FindControl<QComboBox>(&shown, id)->setCurrentIndex(0);
                      EXPECT_EQ(PressExpectingMessage(shown, 1), "Der Datumstext darf nicht leer sein!");
                      // hasFocus is false for a control in an inactive window, so the focus is
                      // demanded only when the window is active.
                      EXPECT_TRUE(FindControl<QComboBox>(&shown, DateDlg::kFormatIds[0])->hasFocus() ||
                                  !shown.isActiveWindow());
                      FindControl<QComboBox>(&shown, DateDlg::IDC_PRESET)->setCurrentIndex(1);
                      SetName(shown, "");
                      EXPECT_EQ(PressExpectingMessage(shown, 1), "Es muss ein Name eingegeben werden!");
                      EXPECT_TRUE(shown.isVisible());
                  },
                  qx::ui::IDCANCEL),
              qx::ui::IDCANCEL);
    EXPECT_TRUE(jobVariables.empty());
}

TEST_F(DateDialogTest, ReadingBackShowsOffsetsInTheirUnitAndUnknownCodesAsEmpty)
{
    struct Case {
        std::vector<int> items;
        CDateOffset offsets;
        std::array<int, 6> combos;
        int unit, offset, dayChange;
    };
    // In the first case 1,0 gives index 1, 34 gives 11 and 10,9 gives 3; 35 days divide evenly by
    // 7 and become unit 1 with offset 5. Unit 0 is days and unit 2 months, and -4 hours come back
    // as day change 4. In the last case 3,3,39 leaves its slot at 0, then 34 gives 11 and
    // 16,15,14,13 gives 5.
    const Case cases[] = {
        // Weeks as days: 35 days read back as 5 weeks; 9 days stay days.
        {{1, 0, 34, 10, 9}, {0, 0, 35, 0, 0, 0, 0}, {1, 11, 3, 0, 0, 0}, 1, 5, 0},
        {{1, 0}, {0, 0, 2, 1, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, 0, 2, 0},
        {{1, 0}, {0, 5, 0, 0, -4, 0, 0}, {1, 0, 0, 0, 0, 0}, 2, 5, 4},
        // A code outside the table: nothing from there on.
        {{99, 1, 0}, {}, {0, 0, 0, 0, 0, 0}, 0, 0, 0},
        {{1, 0, 99, 10, 9}, {}, {1, 0, 0, 0, 0, 0}, 0, 0, 0},
        // A set's run without the set: empty, and the format goes on after it.
        {{3, 3, 39, 34, 16, 15, 14, 13}, {}, {0, 11, 5, 0, 0, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CDate date;
        date.SetName("R");
        date.SetFormat(c.items.data(), static_cast<int>(c.items.size()), c.offsets);
        ed::DateChoice choice;
        ed::ReadDate(date, choice);
        EXPECT_EQ(choice.combos, c.combos);
        EXPECT_EQ(choice.unit, c.unit);
        EXPECT_EQ(choice.offset, c.offset);
        EXPECT_EQ(choice.dayChange, c.dayChange);
    }
}

// Each case changes one row of a fresh dialog whose other rows keep their opening values, and the
// OK button, id 1, must follow the text at once.
TEST_F(DateDialogTest, TheIdentifierRowsMustBeCompleteBeforeOk)
{
    struct Case {
        int id;
        const char* text;
        bool ok;
    };
    // Builds 1: to 30:, one name short of the 31 in a day set. The string must outlive the cases,
    // which keep a pointer into it.
    std::string thirty;
    for (int day = 1; day <= 30; ++day)
        thirty += std::to_string(day) + ":";
    // Names in a row each end with a colon. Refused are a short row, a colon inside a set's name,
    // a quotation mark and an empty text; a single year and twelve months pass.
    const Case cases[] = {
        {14460, thirty.c_str(), false},   {14333, "Wo:che", false}, {14461, "Mo:Di:Mi:\"Do:Fr:Sa:So:", false},
        {14463, "2024:", true},           {14337, "", false},       {14462, "J:F:M:A:M:J:J:A:S:O:N:D:", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CGraphBarcodeOwnDateDlg dialog;
        Run(
            dialog,
            [&](QWidget& shown) {
                EXPECT_TRUE(FindControl<QWidget>(&shown, 1)->isEnabled());
                if (c.id == cases[0].id) {
                    SaveGrab(shown, "own_identifiers_dialog");
                    EXPECT_EQ(ClippedTexts(shown), "");
                }
                FindControl<CGraphEditCtrl>(&shown, c.id)->SetTextUtf8(c.text, false);
                EXPECT_EQ(FindControl<QWidget>(&shown, 1)->isEnabled(), c.ok);
            },
            qx::ui::IDCANCEL);
    }
}

// Renames one set while two combos show own sets. Each must keep its selection: by index where its
// text has vanished, by text where it still exists.
TEST_F(DateDialogTest, RenamedSetsReplaceTheirItemsAndCombosKeepTheirPlace)
{
    DateDlg dialog;
    dialog.SetFieldName("Datum1");
    Run(dialog, [&](QWidget& shown) {
        auto* first = FindControl<CUnicodeComboboxEx>(&shown, DateDlg::kFormatIds[0]);
        auto* second = FindControl<CUnicodeComboboxEx>(&shown, DateDlg::kFormatIds[1]);
        first->setCurrentIndex(17);   // "Eigener Wochentag"
        second->setCurrentIndex(18);  // "Eigener Monat"
        const auto renameWeekday = [](QWidget& own) {
            FindControl<CGraphEditCtrl>(&own, 14333)->SetTextUtf8("Kurztag", false);
        };
        // The click below opens the identifier dialog and returns once that is closed, so its
        // answer and the renaming callback have to be queued first.
        qx::ui::ModalHost::Expect(qx::ui::ModalAnswer{qx::ui::IDOK, {}, renameWeekday});
        FindControl<QPushButton>(&shown, DateDlg::IDC_EDIT_IDENTIFIERS)->click();
        EXPECT_EQ(first->itemText(17).toStdString(), "Kurztag");
        EXPECT_EQ(first->currentIndex(), 17);   // its text is gone: the old index
        EXPECT_EQ(second->currentIndex(), 18);  // found again
        EXPECT_NE(dialog.GetExpression().find("\nSetmonth(\"Eigener Monat:JAN:"), std::string::npos);
        EXPECT_NE(dialog.GetExpression().find("SetWday(\"Kurztag:Mo:"), std::string::npos);
    });
}

// The first OK is refused because of the points in the date; after the change to a digits-only
// preset, the OK that Run presses goes through.
TEST_F(DateDialogTest, ADateTheBarcodeCannotShowKeepsTheDialogOpenAndSetsNoVariable)
{
    CGraphBarcodeProperties ean13;
    ean13.SetCodeType(6);
    int expectedId = 0;
    // Asks the barcode check directly for the id of the message to expect. The sample need not be
    // the date the dialog shows: with dd.mm.yy the first point is the third character on any day.
    ASSERT_NE(CGraphBarcodeComponent::CheckContent(ean13, u"14.12.26", expectedId, ean13.m_bLinearPart != 0, false), 0);
    DateDlg dialog;
    dialog.SetFieldName("Datum1");
    dialog.SetBarcode(&ean13);
    EXPECT_EQ(Run(
                  dialog,
                  [&](QWidget& shown) {
                      // The refusal names the character, the date's point, and what the code takes.
                      EXPECT_EQ(PressExpectingMessage(shown, 1),
                                qx::platform::TextCatalog::Instance().GetText(expectedId) +
                                    "\n\nZeichen 3 „.“ (U+002E): dieser Code nimmt nur Ziffern 0 bis 9.");
                      EXPECT_EQ(shown.focusWidget(), FindControl<QWidget>(&shown, DateDlg::IDC_PRESET));
                      // Digits only: accepted.
                      FindControl<QComboBox>(&shown, DateDlg::IDC_PRESET)->setCurrentIndex(8);
                  }),
              qx::ui::IDOK);
    EXPECT_EQ(jobVariables.size(), 1u);
}

TEST_F(DateDialogTest, TheDialogIsDraggedByItsClientArea)
{
    DateDlg dialog;
    dialog.SetFieldName("Datum1");
    Run(
        dialog,
        [](QWidget& shown) {
            EXPECT_EQ(shown.cursor().shape(), Qt::SizeAllCursor);
            EXPECT_EQ(FindControl<QWidget>(&shown, DateDlg::IDC_NAME)->cursor().shape(), Qt::IBeamCursor);
            const QPoint before = shown.pos();
            // The global point is worked out from where the window stands at the time of the call.
            // For a move, Qt carries no button as the cause and lists the held ones separately.
            const auto send = [&shown](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
                QMouseEvent event(type, QPointF(at), QPointF(shown.mapToGlobal(at)), button, buttons, Qt::NoModifier);
                QApplication::sendEvent(&shown, &event);
            };
            send(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
            send(QEvent::MouseMove, {25, 15}, Qt::NoButton, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, {25, 15}, Qt::LeftButton, Qt::NoButton);
            // From 5,5 to 25,15 the pointer went 20 right and 10 down, and the window must follow
            // by exactly that.
            EXPECT_EQ(shown.pos(), before + QPoint(20, 10));
            // Released: moving does nothing.
            send(QEvent::MouseMove, {45, 35}, Qt::NoButton, Qt::NoButton);
            EXPECT_EQ(shown.pos(), before + QPoint(20, 10));
        },
        qx::ui::IDCANCEL);
}

TEST_F(DateDialogTest, ThePreviewPaintsTheFieldAndNothingForTextThatDoesNotRead)
{
    DateDlg dialog;
    dialog.SetFieldName("Da\"tum");
    dialog.SetPreviewFont("STAND-1L", 0);
    Run(dialog, [&](QWidget& shown) {
        // The quotation mark inside the name is doubled, so that it does not end the quoted text.
        EXPECT_EQ(DateStatement(dialog.GetExpression()), "Date(dd|.|mm|.|yy||,\"Da\"\"tum\")");
        QWidget* preview = FindControl<QWidget>(&shown, DateDlg::IDC_PREVIEW);
        const QImage grab = SaveGrab(shown, "date_dialog");
        const QRect area(preview->mapTo(&shown, QPoint(0, 0)), preview->size());
        // One pixel that is not white is enough to show that something was painted, whatever date
        // the preview shows.
        EXPECT_LT(CountPixels(grab, area, Rgb{255, 255, 255}), area.width() * area.height());
        EXPECT_EQ(PixelAt(grab, 3, 3), (Rgb{234, 234, 234}));
        QWidget* ok = FindControl<QWidget>(&shown, 1);
        const QPoint inOk = ok->mapTo(&shown, QPoint(4, ok->height() / 2));
        EXPECT_EQ(PixelAt(grab, inOk.x(), inOk.y()), (Rgb{227, 227, 227}));
        EXPECT_EQ(ClippedTexts(shown), "");

        // Text the reader refuses paints nothing and throws nothing.
        auto* surface = FindControl<CQuorvantixStatic>(&shown, DateDlg::IDC_PREVIEW);
        // The statement breaks off before its name and closing parenthesis. The call must report
        // false and leave the surface white all over, so the date painted earlier has to be wiped
        // as well.
        EXPECT_FALSE(ed::PaintFieldPreview(*surface, "Date(dd|.|mm", 0));
        const QImage empty = *surface->GetMemoryDC();
        EXPECT_EQ(CountPixels(empty, empty.rect(), Rgb{255, 255, 255}), empty.width() * empty.height());
    });
}

}  // namespace
}  // namespace qx::test
