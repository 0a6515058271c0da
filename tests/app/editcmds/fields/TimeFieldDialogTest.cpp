/*
 * Checks how the time dialog turns presets, format combos and an offset into an expression, a
 * CDate field and an entry in the fixture's jobVariables. The expression can be read while the
 * dialog is open, whereas field and variable are compared after Run has returned. Reading an
 * existing field is tested in the other direction, from item numbers back to preset, combos and
 * unit.
 */
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>

#include "app/editcmds/fields/CGraphBarcodeTimeDlg.h"
#include "app/shell/CQuorvantixStatic.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "core/graphics/fields/CDate.h"
#include "tests/app/editcmds/fields/FieldDialogFixture.h"

namespace qx::test {
namespace {

namespace ed = qx::editcmds;
using TimeDlg = CGraphBarcodeTimeDlg;

// Passes ownership on only if the field is a CDate; another kind is destroyed on return and null
// comes back.
std::unique_ptr<CDate> AsTime(std::unique_ptr<PDynamic> field)
{
    auto* time = dynamic_cast<CDate*>(field.get());
    if (time)
        field.release();
    return std::unique_ptr<CDate>(time);
}

// Copies the items from pointer and count into a vector, so that length and content are compared
// in one step and a failure prints both.
std::vector<int> TimeItems(const CDate& time)
{
    return std::vector<int>(time.GetItems(), time.GetItems() + time.GetItemCount());
}

class TimeDialogTest : public FieldDialogTest {};

TEST_F(TimeDialogTest, NewFieldConfirmedAtOnceIsHoursMinutesSeconds)
{
    TimeDlg dialog;
    dialog.SetFieldName("Zeit1");
    ASSERT_EQ(Run(dialog, [](QWidget& shown) { SaveGrab(shown, "time_dialog"); }), qx::ui::IDOK);
    const std::unique_ptr<CDate> time = AsTime(dialog.GetTimeField());
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->GetType(), 'T');
    EXPECT_EQ(TimeItems(*time), (std::vector<int>{28, 27, 38, 25, 24, 38, 22, 21}));
    EXPECT_EQ(time->GetOffsets(), CDateOffset{});
    EXPECT_EQ(std::string(time->GetUuid()).size(), 37u);
    // A time without an offset still records its variable, with an empty text.
    EXPECT_EQ(jobVariables, (std::vector<std::pair<std::string, std::string>>{{"Zeit1", ""}}));
}

TEST_F(TimeDialogTest, PresetsAndOffsetsMakeTheExpressionAndTheField)
{
    TimeDlg dialog;
    dialog.SetFieldName("Zeit1");
    Run(dialog, [&](QWidget& shown) {
        FindControl<QComboBox>(&shown, TimeDlg::IDC_PRESET)->setCurrentIndex(2);
        EXPECT_EQ(dialog.GetExpression(), "Time(ha|:|mm|:|ss|a|,\"Zeit1\")");
        FindControl<QRadioButton>(&shown, TimeDlg::IDC_MINUTES)->click();
        auto* offset = FindControl<QLineEdit>(&shown, TimeDlg::IDC_OFFSET);
        // The unit is chosen first, so -5 is taken as minutes and appears as offset=-5m.
        offset->setText("-5");
        EXPECT_EQ(dialog.GetExpression(), "Time(ha|:|mm|:|ss|a|,offset=-5m,\"Zeit1\")");
        // Letters bring the last offset back.
        offset->setText("-5x");
        EXPECT_EQ(offset->text().toStdString(), "-5");
        // Out of range: the range message at once, the expression stays.
        qx::ui::ModalHost::Expect(qx::ui::IDOK);
        // The range message opens from within setText, without a button press, which is why its
        // answer is queued beforehand.
        offset->setText("1000");
        EXPECT_NE(LastMessage().find("-99"), std::string::npos) << LastMessage();
        EXPECT_NE(LastMessage().find("999"), std::string::npos) << LastMessage();
        EXPECT_EQ(dialog.GetExpression(), "Time(ha|:|mm|:|ss|a|,offset=-5m,\"Zeit1\")");
        // Puts a valid offset back before Run confirms the dialog; the field below must then carry
        // -5 minutes.
        offset->setText("-5");
    });
    const std::unique_ptr<CDate> time = AsTime(dialog.GetTimeField());
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->GetOffsets().minutes, -5);
    EXPECT_EQ(TimeItems(*time), (std::vector<int>{32, 30, 38, 25, 24, 38, 22, 21, 33}));
    EXPECT_EQ(jobVariables.back(), (std::pair<std::string, std::string>{"Zeit1", "TimeOffset: -5 min"}));
}

TEST_F(TimeDialogTest, AFieldReadsBackWithItsPresetUnitAndName)
{
    struct Case {
        std::vector<int> items;
        CDateOffset offsets;
        int preset;
        std::array<int, 6> combos;
        int unit, offset;
        const char* variable;
    };
    // One combo can stand for two items: 28, 27 is choice 5, 38 is choice 12, and 25, 24 is choice
    // 3. In the last row the unknown item 99 ends the reading, so the following 28, 27 gives 0 and
    // not 5. With 2 hours and 30 minutes only the hours are shown, as unit 2 and offset 2.
    const Case cases[] = {
        {{28, 27, 38, 25, 24}, {0, 0, 0, 0, 0, 0, 7}, 1, {5, 12, 3, 0, 0, 0}, 0, 7, "TimeOffset: 7 sec"},
        // Minutes and hours: hours win.
        {{32, 30, 33}, {0, 0, 0, 0, 2, 30, 0}, 4, {7, 8, 0, 0, 0, 0}, 2, 2, "TimeOffset: 2 hours"},
        // No preset matches: preset 0 and the field's own items.
        {{25, 24, 36, 28, 27}, {}, 0, {3, 11, 5, 0, 0, 0}, 0, 0, ""},
        {{25, 24, 99, 28, 27}, {}, 0, {3, 0, 0, 0, 0, 0}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        CDate field;
        field.SetName("Uhr");
        field.SetType('T');
        field.SetUuid("a00000000-0000-4000-8000-0000000000aa");
        field.SetFormat(c.items.data(), static_cast<int>(c.items.size()), c.offsets);
        // The fixture's list grows with each confirmed dialog, so it is emptied for each case to
        // let the check below expect exactly one entry.
        jobVariables.clear();
        TimeDlg dialog;
        dialog.SetTimeField(&field);
        Run(dialog, [&](QWidget& shown) {
            EXPECT_EQ(FindControl<QComboBox>(&shown, TimeDlg::IDC_PRESET)->currentIndex(), c.preset);
            EXPECT_EQ(dialog.GetChoice().combos, c.combos);
            EXPECT_EQ(dialog.GetChoice().unit, c.unit);
            EXPECT_EQ(dialog.GetChoice().offset, c.offset);
        });
        const std::unique_ptr<CDate> time = AsTime(dialog.GetTimeField());
        ASSERT_NE(time, nullptr);
        EXPECT_STREQ(time->GetUuid(), field.GetUuid());
        EXPECT_EQ(jobVariables, (std::vector<std::pair<std::string, std::string>>{{"Uhr", c.variable}}));
    }
}

TEST_F(TimeDialogTest, ThePreviewIsRefreshedTwiceASecond)
{
    TimeDlg dialog;
    dialog.SetFieldName("Zeit1");
    Run(
        dialog,
        [](QWidget& shown) {
            auto* preview = FindControl<CQuorvantixStatic>(&shown, TimeDlg::IDC_PREVIEW);
            EXPECT_TRUE(preview->IsTimerRunning());
            // Each refresh draws a new image of the running time.
            const qint64 before = preview->GetMemoryDC()->cacheKey();
            const QImage drawn = *preview->GetMemoryDC();
            QElapsedTimer waited;
            waited.start();
            // The timer can fire only while events are processed. The loop ends at the first
            // refresh and gives up after 5000 ms, so a stopped preview fails the check instead of
            // hanging the test.
            while (preview->GetMemoryDC()->cacheKey() == before && waited.elapsed() < 5000)
                ProcessEvents(50);
            EXPECT_NE(preview->GetMemoryDC()->cacheKey(), before);
            // Fewer white pixels than the whole area means that something was drawn before the
            // first refresh.
            EXPECT_LT(CountPixels(drawn, drawn.rect(), Rgb{255, 255, 255}), drawn.width() * drawn.height());
        },
        qx::ui::IDCANCEL);
}

TEST_F(TimeDialogTest, EmptyNameAndEmptyFormatKeepTheDialogOpen)
{
    TimeDlg dialog;
    Run(
        dialog,
        [](QWidget& shown) {
            // The name is checked before the format, so the message about the format can appear
            // only after a name has been entered.
            EXPECT_EQ(PressExpectingMessage(shown, 1), "Es muss ein Name eingegeben werden!");
            FindControl<CGraphEditCtrl>(&shown, TimeDlg::IDC_NAME)->SetTextUtf8("Z", false);
            // Choice 0 adds nothing to the format, so setting each combo to it leaves the format
            // empty.
            for (const int id : TimeDlg::kFormatIds)
                FindControl<QComboBox>(&shown, id)->setCurrentIndex(0);
            EXPECT_EQ(PressExpectingMessage(shown, 1), "Der Datumstext darf nicht leer sein!");
            EXPECT_TRUE(shown.isVisible());
        },
        qx::ui::IDCANCEL);
    // After Cancel there is neither a field nor a job variable, so the refused attempts left
    // nothing behind.
    EXPECT_EQ(dialog.GetTimeField(), nullptr);
    EXPECT_TRUE(jobVariables.empty());
}

}  // namespace
}  // namespace qx::test
