// The example of docs/workflows.md, kept working: a text drawn with the palette's tool,
// typed and saved, read back from the controller's database.
#include <gtest/gtest.h>

#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "ctrlsim/SimController.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"

TEST(Editor, ATextDrawnAndTypedIsStoredInTheJob)
{
    qx::workflow::Rig::Options options;
    options.fillController = qx::workflow::FillMarkingLine;  // head, product, job "Muster"
    qx::workflow::Rig rig("text-typed-and-stored", options);
    ASSERT_TRUE(rig.Start());
    using qx::workflow::Control;
    rig.Tab(3);                                                   // the layout editor
    rig.AnswerDialog([&](QWidget&) { rig.Choose(Control::Id(14898), "Muster"); });
    rig.Click(Control::Id(CGraphSecondToolbar::IDC_OPEN));        // "Vorlage öffnen"
    rig.Click(Control::Id(CGraphBitmapButtonToolbarDialog::IDC_TEXT));
    rig.DragOnLayout({-20, 20}, {0, 10});                         // millimetres on the field
    rig.Type("Hallo");
    rig.ClickOnLayout({25, -25});                                 // leaves the text
    if (!rig.Holds(rig.Query(Control::Id(CGraphSecondToolbar::IDC_SAVE)) != nullptr,
                   "a click on the layout ends the text's editing"))
        return;
    rig.AnswerMenu("Speichern");
    rig.Click(Control::Id(CGraphSecondToolbar::IDC_SAVE));
    std::string text;
    rig.WithController([&](qx::sim::SimController& controller) {
        text = qx::workflow::Rig::TemplateText(controller.Database(), "Muster");
    });
    EXPECT_NE(text.find("BEG_TEXTCOMP"), std::string::npos) << text;
    rig.Holds(text.find("\"Hallo\"") != std::string::npos, "text typed after drawing it goes into the text", text);
}
