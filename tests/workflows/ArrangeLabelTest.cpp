// Arranging a label's parts as a user does it: components drawn, grouped with the context
// menu, the group turned on its page, the label saved, another one opened and this one
// again; the label comes back as it was arranged.
#include <gtest/gtest.h>

#include <QPointF>
#include <regex>
#include <string>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/componentpages/CGraphTextOutlinePP.h"
#include "app/editcmds/CGraphTemplatePropsDlg.h"
#include "app/editcmds/CGraphTemplatePropsPages.h"
#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/layout/CGraphLayoutOpenTemplateDlg.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "ctrlsim/SimController.h"
#include "tests/workflows/Fixtures.h"
#include "uikit/MessageBoxes.h"
#include "tests/workflows/Rig.h"

// Its own namespace: other scenario files in its batch have helpers of the same names.
namespace qx::workflow::arrange_label {
namespace {

using Toolbar = CGraphSecondToolbar;
using Palette = CGraphBitmapButtonToolbarDialog;
using qx::diagram::IntRect;

std::string ActualJob()
{
    CDatabaseClient* client = CDatabaseClient::GetInstance();
    return client ? client->GetActualJobName() : std::string();
}

void OpenJob(Rig& rig, const std::string& job)
{
    rig.AnswerDialog([&rig, job](QWidget&) {
        rig.Choose(Control::Id(CGraphLayoutOpenTemplateDlg::IDC_JOBS), job);
    }, 1);
    rig.Click(Control::Id(Toolbar::IDC_OPEN), "open-" + job);
    rig.WaitUntil([&] { return ActualJob() == job; }, "the actual job " + job);
}

void SetField(Rig& rig, int id, const std::string& value, const std::string& step)
{
    rig.Click(Control::Id(id), step + "-focus");
    rig.Key(Qt::Key_A, Qt::ControlModifier, step + "-select");
    rig.Type(value, step);
    rig.Key(Qt::Key_Return, Qt::NoModifier, step + "-enter");
}

// A text and a barcode grouped and turned: saved and opened again, the group lies where it
// was turned to (it came back turned and moved a second time).
TEST(ArrangeLabel, AGroupOfATextAndABarcodeTurnedIsOpenedAsItWasSaved)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    Rig rig("arrange-turned-group", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(3);
    OpenJob(rig, kJob);
    rig.Answer(1);
    rig.Click(Control::Id(Toolbar::IDC_NEW), "new-template");
    const std::string job = ActualJob();
    ASSERT_FALSE(job.empty());
    CGraphModel& model = rig.Editor()->GetModel();

    rig.Click(Control::Id(Palette::IDC_TEXT), "tool-text");
    rig.DragOnLayout({-40, 25}, {-10, 15}, "draw-text");
    rig.Type("Hallo", "type-text");
    rig.ClickOnLayout({40, -40}, "text-done");
    rig.Click(Control::Id(Palette::IDC_BARCODE), "tool-barcode");
    rig.DragOnLayout({-40, -5}, {-10, -25}, "draw-barcode");
    ASSERT_EQ(model.GetNodes().size(), 2u);

    // Both taken in a frame drawn with the selection tool, grouped from the context menu.
    rig.Click(Control::Id(Palette::IDC_SELECT), "tool-select");
    rig.DragOnLayout({-55, 45}, {10, -45}, "select-both");
    ASSERT_EQ(rig.Editor()->GetController()->GetView().GetSelection().size(), 2u);
    rig.AnswerMenu("Gruppieren");
    rig.ClickAt(rig.LayoutCanvas(), rig.LayoutPoint({-25, -15}), "group", Qt::RightButton);
    ASSERT_EQ(model.GetNodes().size(), 1u);
    ASSERT_TRUE(model.GetNodes().front()->IsGroup());

    SetField(rig, CGraphTextOutlinePP::IDC_ROTATION, "45", "turn-group");
    const IntRect turned = model.GetNodes().front()->GetBounds();

    rig.AnswerMenu("Speichern");
    rig.Click(Control::Id(Toolbar::IDC_SAVE), "save");
    rig.Settle();
    OpenJob(rig, kJob);
    OpenJob(rig, job);
    ASSERT_EQ(model.GetNodes().size(), 1u);
    const IntRect opened = model.GetNodes().front()->GetBounds();
    // The turn is stored with five decimals: a micrometre is what that may move.
    constexpr int kRounding = 10;
    EXPECT_NEAR(opened.left, turned.left, kRounding);
    EXPECT_NEAR(opened.top, turned.top, kRounding);
    EXPECT_NEAR(opened.right, turned.right, kRounding);
    EXPECT_NEAR(opened.bottom, turned.bottom, kRounding);
    rig.Grab("opened-again");
}

// The main window's caption names the template the editor shows: the one opened, then a
// new one ("[Vorlagenname:     ]" stayed empty).
TEST(ArrangeLabel, TheCaptionNamesTheTemplateOpenedAndTheNewOne)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    Rig rig("arrange-caption", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(3);
    auto caption = [&rig] { return rig.Main().windowTitle().toStdString(); };
    OpenJob(rig, kJob);
    EXPECT_NE(caption().find("[Vorlagenname:   " + std::string(kJob) + "  ]"), std::string::npos) << caption();
    rig.Answer(1);
    rig.Click(Control::Id(Toolbar::IDC_NEW), "new-template");
    const std::string job = ActualJob();
    ASSERT_NE(job, kJob);
    EXPECT_NE(caption().find("[Vorlagenname:   " + job + "  ]"), std::string::npos) << caption();
}

// The laser picture at the foot of the palette opens the dialog of a test marking of the
// label (a click on it did nothing: the palette took the press for a drag of its window).
TEST(ArrangeLabel, ThePalettesLaserPictureOpensTheTestMarking)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    Rig rig("arrange-test-marking", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(3);
    OpenJob(rig, kJob);
    std::string title;
    rig.AnswerDialog([&](QWidget& dialog) {
        title = dialog.windowTitle().toStdString();
        rig.Grab("test-marking-dialog");
    }, 2);
    rig.Click(Control::Id(Palette::IDC_PICTURE), "test-marking");
    EXPECT_EQ(title, "Markieren");
}

// The label's unit set to inch in its properties and a new template asked for: the editor
// asks whether to store the change, and Yes stores it (New went on without a question, and
// the inch was lost).
TEST(ArrangeLabel, AChangedUnitIsOfferedForStoringBeforeANewTemplate)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    Rig rig("arrange-unit-before-new", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(3);
    OpenJob(rig, kJob);
    // The unit is the tenth value of the template's settings line.
    auto unit = [&rig] {
        std::string text;
        rig.WithController([&](qx::sim::SimController& sim) { text = Rig::TemplateText(sim.Database(), kJob); });
        std::smatch values;
        static const std::regex settings(R"(TemplateParam\((?:[^,)]*,){9}([^,)]*))");
        return std::regex_search(text, values, settings) ? values[1].str() : "none in " + text;
    };
    ASSERT_NE(unit(), "1");

    rig.AnswerMenu("Eigenschaften");
    rig.AnswerDialog([&rig](QWidget&) {
        rig.Choose(Control::Id(CGraphTemplatePropsGeneralPage::IDC_UNIT), "Inch", "unit-inch");
        rig.Click(Control::Id(CGraphTemplatePropsDlg::IDC_OK), "properties-ok");
    }, 1);
    rig.ClickAt(rig.LayoutCanvas(), rig.LayoutPoint({-80, 40}), "template-properties", Qt::RightButton);

    rig.Answer(qx::ui::IDYES);  // store the change
    rig.Answer(2);              // the new template's name: cancelled
    rig.Click(Control::Id(Toolbar::IDC_NEW), "new-template");
    EXPECT_EQ(rig.PendingAnswers(), 0u) << "no question before the new template";
    EXPECT_EQ(unit(), "1") << "stored in inches";
}

// A new template with a rectangle on its page, not kept when another new one is asked for,
// and that one's name cancelled: the editor is left empty and opens the job before again
// (the program ended there: the rectangle's page still showed the rectangle thrown away).
TEST(ArrangeLabel, ANewTemplateNotKeptAndTheNextOneCancelledLeavesTheEditorUsable)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    Rig rig("arrange-new-not-kept", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(3);
    OpenJob(rig, kJob);
    const std::size_t components = rig.Editor()->GetModel().GetNodes().size();
    rig.Answer(1);
    rig.Click(Control::Id(Toolbar::IDC_NEW), "new-template");
    const std::string made = ActualJob();
    ASSERT_NE(made, kJob);
    rig.Click(Control::Id(Palette::IDC_RECT), "tool-rect");
    rig.DragOnLayout({-30, 20}, {-10, 5}, "draw-rect");
    ASSERT_EQ(rig.Editor()->GetModel().GetNodes().size(), 1u);

    rig.Answer(qx::ui::IDNO);  // "Soll die neue Vorlage gespeichert werden?"
    rig.Answer(2);             // the next new template's name: cancelled
    rig.Click(Control::Id(Toolbar::IDC_NEW), "new-again-cancelled");
    EXPECT_EQ(rig.PendingAnswers(), 0u);
    EXPECT_TRUE(rig.Editor()->GetModel().GetNodes().empty());
    rig.WithController([&](qx::sim::SimController& sim) {
        EXPECT_EQ(Rig::TemplateText(sim.Database(), made), "<none>") << "the template not kept is gone";
    });
    OpenJob(rig, kJob);
    EXPECT_EQ(rig.Editor()->GetModel().GetNodes().size(), components);
}

}  // namespace
}  // namespace qx::workflow::arrange_label
