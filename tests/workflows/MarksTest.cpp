// What is marked is what the template says, as a user meets it in the layout editor: a
// template an automation host stored with the pieces of one line is opened and saved as it
// is; the pieces stay one line, and what is saved once is saved again unchanged.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "ctrlsim/SimController.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"

namespace {

using qx::workflow::Control;
using qx::workflow::Rig;

// "LOT ", a prompt and " SN" one after another: the language goes on where each ended.
const std::string kPieces = "ABS(5,5) \"LOT \" Prompt(4,\"1234\",\"lp\") \" SN\"\n";
const std::string kWhole = "ABS(5,5) \"LOT 1234 SN\"\n";

void FillPiecesJob(CPerDatabase& database)
{
    qx::workflow::FillMarkingLine(database);
    EXPECT_EQ(database.EraseEntry("Template", qx::workflow::kJob), 1);
    EXPECT_TRUE(database.InsertEntry(new CTemplate(&database, kPieces.c_str(), int(kPieces.size())), "Template",
                                     qx::workflow::kJob));
}

// The job's template as the controller holds it, and the extent (left, top, right,
// bottom; device units) a template of that text marks, and of another text.
std::string Stored(Rig& rig)
{
    std::string text;
    rig.WithController([&](qx::sim::SimController& controller) {
        text = Rig::TemplateText(controller.Database(), qx::workflow::kJob);
    });
    return text;
}
std::array<std::int32_t, 4> Extent(Rig& rig, const std::string& text)
{
    std::array<std::int32_t, 4> box{};
    rig.WithController([&](qx::sim::SimController& controller) {
        CTemplate t(&controller.Database(), text.c_str(), int(text.size()));
        t.CalcExtent();
        t.GetExtent(box[0], box[1], box[2], box[3]);
    });
    return box;
}

void OpenAndSave(Rig& rig, const std::string& step)
{
    rig.AnswerDialog([&](QWidget&) { rig.Choose(Control::Id(14898), qx::workflow::kJob); });
    rig.Click(Control::Id(CGraphSecondToolbar::IDC_OPEN), step + " opened");
    rig.AnswerMenu("Speichern");
    rig.Click(Control::Id(CGraphSecondToolbar::IDC_SAVE), step + " saved");
}

TEST(Marks, APiecesLineOpenedAndSavedMarksAsOneTextAndStaysAsSaved)
{
    Rig::Options options;
    options.fillController = FillPiecesJob;
    Rig rig("pieces-line-opened-and-saved", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(3);  // the layout editor
    OpenAndSave(rig, "first");
    const std::string first = Stored(rig);
    ASSERT_NE(first, kPieces) << "the editor wrote the template";
    const std::array<std::int32_t, 4> saved = Extent(rig, first), whole = Extent(rig, kWhole);
    EXPECT_EQ(Extent(rig, kPieces), whole) << "the text as given marks as the one text";
    for (int k : {0, 2})  // from the same leftmost to the same rightmost stroke, within 1 um
        EXPECT_LE(std::abs(saved[k] - whole[k]), 10) << k << "\n" << first;

    OpenAndSave(rig, "second");
    EXPECT_EQ(Stored(rig), first) << "saved again as it was saved";
}

}  // namespace
