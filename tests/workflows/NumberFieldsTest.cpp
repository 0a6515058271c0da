// A German operator types a decimal comma into the job's offsets on "Markierung einrichten",
// the field holds the number typed, never ten times it, and a number the field cannot take is
// refused with a message. (The keypad's text takes the same way: tests/app/ui.)
#include <gtest/gtest.h>

#include <QLineEdit>
#include <charconv>
#include <cmath>
#include <string>

#include "app/shell/COperationJobDialog.h"
#include "ctrlsim/SimController.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"

namespace qx::workflow::number_fields {
namespace {

// The field's text as a number in the C locale's form; NaN for anything else.
double Number(const QLineEdit& field)
{
    const std::string text = field.text().toStdString();
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : std::nan("");
}

QLineEdit* Field(Rig& rig, int id)
{
    return dynamic_cast<QLineEdit*>(rig.Find(Control::Id(id)));
}

TEST(NumberFields, AnOffsetTypedWithADecimalCommaHoldsThatNumber)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;  // the job "Muster" at offset 0
    Rig rig("offset-decimal-comma", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(2);
    rig.Click(Control::Text("Markierung einrichten"));
    rig.Choose(Control::Id(COperationJobDialog::IDC_JOB), kJob);
    QLineEdit* x = Field(rig, COperationJobDialog::IDC_X);
    ASSERT_NE(x, nullptr);

    // Typed: the comma is the decimal point.
    const struct {
        const char* typed;
        double number;
    } rows[] = {{"12,5", 12.5}, {"-3,25", -3.25}, {"7.5", 7.5}, {"0,125", 0.125}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        const std::string step = std::string("x-") + row.typed;
        rig.Click(Control::Id(COperationJobDialog::IDC_X), step + "-click");
        rig.Key(Qt::Key_A, Qt::ControlModifier, step + "-select");
        rig.Type(row.typed, step + "-type");
        EXPECT_EQ(Number(*x), row.number) << x->text().toStdString();
        rig.Key(Qt::Key_Tab, Qt::NoModifier, step + "-leave");
        // Left, the field keeps the number stored, and the controller has it: the answer to
        // the page's read-back could overtake the placement sent and show the one before.
        EXPECT_EQ(Number(*x), row.number) << "after leaving: " << x->text().toStdString();
        rig.Settle();
        std::string placement;
        rig.WithController([&](sim::SimController& c) { placement = c.Execute("GetPosition:", 1).text; });
        EXPECT_EQ(placement.rfind("x=" + std::to_string(std::lround(row.number * 10000)) + ",", 0), 0u) << placement;
    }

    // A grouped thousand is no number the field takes: refused with the number message, the
    // field keeping what came before the refused comma.
    rig.Answer(1);
    rig.Click(Control::Id(COperationJobDialog::IDC_X), "x-grouped-click");
    rig.Key(Qt::Key_A, Qt::ControlModifier, "x-grouped-select");
    rig.Type("1.234,", "x-grouped-type");
    ASSERT_FALSE(rig.Modals().empty());
    EXPECT_EQ(rig.Modals().back().text, "Geben Sie eine Zahl ein.");
    EXPECT_EQ(x->text().toStdString(), "1.234");
}

}  // namespace
}  // namespace qx::workflow::number_fields
