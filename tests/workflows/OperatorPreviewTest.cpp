// The operator's previews of a job whose product configuration is missing: the job names none,
// or one the controller's database does not hold. Nothing can be drawn then; the preview says
// why on "Markierung einrichten" and on "Markieren" instead of staying empty, and a job that
// can be drawn shows again without the note.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <algorithm>
#include <string>

#include "app/shell/COperationJobDialog.h"
#include "controls/markview/CMarkViewWidget.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"

namespace qx::workflow::operator_preview {
namespace {

// Beside the marking line's job: "Ohne" names no configuration, "Fehlt" one that is not there.
void FillJobsWithoutConfiguration(CPerDatabase& database)
{
    FillMarkingLine(database);
    static const std::string kRect = "Rect(uid=\"r1\",0.000,0.000:10.000:5.000:0,0)\n";
    for (const char* job : {"Ohne", "Fehlt"}) {
        EXPECT_TRUE(database.InsertEntry(new CTemplate(&database, kRect.c_str(), int(kRect.size())), "Template", job));
        auto* order = new COrder(&database);
        order->SetTemplateName(job);
        order->SetParameterName("Paper");
        order->SetConfigName(std::string(job) == "Fehlt" ? "Linie 9" : "");
        EXPECT_TRUE(database.InsertEntry(order, "Order", job));
    }
}

// The visible preview of the page shown and its note ("" when none is shown).
CMarkViewWidget* Preview(Rig& rig)
{
    for (auto* widget : rig.Main().findChildren<CMarkViewWidget*>())
        if (widget->isVisible())
            return widget;
    return nullptr;
}

std::string Note(Rig& rig)
{
    CMarkViewWidget* preview = Preview(rig);
    auto* note = preview ? preview->findChild<QLabel*>("previewNote") : nullptr;
    return note && note->isVisible() ? note->text().toStdString() : std::string();
}

// The dark pixels of what the preview draws, its note left out.
int Ink(Rig& rig)
{
    CMarkViewWidget* preview = Preview(rig);
    if (!preview)
        return -1;
    auto* note = preview->findChild<QLabel*>("previewNote");
    const bool noted = note && note->isVisible();
    if (noted)
        note->hide();
    const int ink = DarkPixels(preview->grab().toImage());
    if (noted)
        note->show();
    return ink;
}

TEST(OperatorPreview, AJobWithoutItsProductConfigurationSaysWhyThePreviewIsEmpty)
{
    Rig::Options options;
    options.fillController = FillJobsWithoutConfiguration;
    Rig rig("operator-preview-no-configuration", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(2);
    rig.Click(Control::Text("Markierung einrichten"));
    rig.Choose(Control::Id(COperationJobDialog::IDC_JOB), kJob, "choose-" + std::string(kJob));
    rig.Settle();
    EXPECT_EQ(Note(rig), "");
    // The view's own marks (its axes) are a few dozen pixels; the job hundreds.
    const int drawn = Ink(rig);
    EXPECT_GT(drawn, 200) << "the job with its configuration is drawn";

    const struct {
        const char* job;
        const char* note;
    } rows[] = {
        {"Ohne", "Keine Vorschau: Der Vorlage ist keine Produkterfassung zugeordnet."},
        {"Fehlt", "Keine Vorschau: Die Produkterfassung Linie 9 ist nicht vorhanden."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.job);
        const std::string job = row.job;
        rig.Click(Control::Text("Markierung einrichten"), "setup-" + job);
        rig.Choose(Control::Id(COperationJobDialog::IDC_JOB), job, "choose-" + job);
        rig.Settle();
        rig.Grab("setup-preview-" + job);
        EXPECT_EQ(Note(rig), row.note) << "on Markierung einrichten";
        EXPECT_LT(Ink(rig), drawn / 4) << "nothing of the job before stays in the preview";
        rig.Click(Control::Text("Markieren"), "marking-" + job);
        rig.Settle();
        rig.Grab("marking-preview-" + job);
        EXPECT_EQ(Note(rig), row.note) << "on Markieren";
        EXPECT_LT(Ink(rig), drawn / 4) << "nothing of the job before stays in the preview";
    }

    // A job that can be drawn again: drawn, the note gone.
    rig.Click(Control::Text("Markierung einrichten"), "setup-again");
    rig.Choose(Control::Id(COperationJobDialog::IDC_JOB), kJob, "choose-again");
    rig.Settle();
    EXPECT_EQ(Note(rig), "");
    EXPECT_GT(Ink(rig), 200);
    rig.Click(Control::Text("Markieren"), "marking-again");
    rig.Settle();
    EXPECT_EQ(Note(rig), "");
    EXPECT_GT(Ink(rig), 200);
}

}  // namespace
}  // namespace qx::workflow::operator_preview
