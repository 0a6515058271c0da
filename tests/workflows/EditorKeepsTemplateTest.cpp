// The layout editor keeps the template it shows, with its unsaved changes, when the
// controller is connected again and when the program's settings are applied: nothing the
// engineer drew is dropped without a word.
#include <gtest/gtest.h>

#include <QComboBox>
#include <string>

#include "app/config/pages/CConfigurationBaseDialog.h"
#include "app/config/pages/CConfigurationQuorvantixDialog.h"
#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/layout/CGraphLayoutOpenTemplateDlg.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/editor/CGraphModel.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "ctrlsim/SimController.h"
#include "platform/sys/IniProfile.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"

// Its own namespace: other scenario files in its batch have helpers of the same names.
namespace qx::workflow::editor_keeps_template {
namespace {

using Toolbar = CGraphSecondToolbar;
using Palette = CGraphBitmapButtonToolbarDialog;
using Files = CQuorvantixFileDialog;
using ProgramPage = CConfigurationQuorvantixDialog;

std::string ActualJob()
{
    CDatabaseClient* client = CDatabaseClient::GetInstance();
    return client ? client->GetActualJobName() : std::string();
}

std::size_t Rectangles(Rig& rig)
{
    std::size_t n = 0;
    for (const auto& node : rig.Editor()->GetModel().GetNodes())
        n += dynamic_cast<const CGraphRectComponent*>(node.get()) != nullptr;
    return n;
}

// "Muster" (two rectangles) opened in the editor and a third rectangle drawn, not stored.
void OpenAndChange(Rig& rig)
{
    rig.Tab(3);
    rig.AnswerDialog([&rig](QWidget&) { rig.Choose(Control::Id(CGraphLayoutOpenTemplateDlg::IDC_JOBS), kJob); }, 1);
    rig.Click(Control::Id(Toolbar::IDC_OPEN), "open-Muster");
    rig.WaitUntil([&] { return ActualJob() == kJob; }, "the actual job Muster");
    ASSERT_EQ(Rectangles(rig), 2u);
    rig.Click(Control::Id(Palette::IDC_RECT), "tool-rectangle");
    rig.DragOnLayout({-20, -10}, {-5, -20}, "draw-rectangle");
    ASSERT_EQ(Rectangles(rig), 3u);
}

// After the event: the editor shows "Muster" with the rectangle drawn, and it can still be
// stored; the controller then holds three rectangles.
void ExpectKeptAndStored(Rig& rig, const std::string& after)
{
    rig.Tab(3);
    EXPECT_EQ(ActualJob(), kJob) << "the editor's job after " << after;
    EXPECT_EQ(Rectangles(rig), 3u) << "the unsaved rectangle after " << after;
    rig.Grab("editor-after-" + after);
    rig.AnswerMenu("Speichern");
    rig.Click(Control::Id(Toolbar::IDC_SAVE), "save-after-" + after);
    std::string stored;
    rig.WithController([&](sim::SimController& c) { stored = Rig::TemplateText(c.Database(), kJob); });
    std::size_t rects = 0;
    for (std::size_t at = stored.find("Rect("); at != std::string::npos; at = stored.find("Rect(", at + 1))
        ++rects;
    EXPECT_EQ(rects, 3u) << stored;
}

TEST(EditorKeepsTemplate, AcrossAReconnectOfTheController)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    Rig rig("editor-keeps-template-reconnect", options);
    ASSERT_TRUE(rig.Start());
    // What the controller holds outlives its power loss: its database as stored.
    rig.WithController([](sim::SimController& c) {
        std::string error;
        EXPECT_TRUE(c.Save(error)) << error;
    });
    OpenAndChange(rig);

    rig.Answer(qx::ui::IDOK);  // the file manager's "Keine Verbindung zum Laser!"
    rig.StopController();
    rig.WaitUntil([&] { return !rig.Files()->IsConnected(); }, "the file manager shows the controller gone", 20s);
    ASSERT_TRUE(rig.StartControllerAgain());
    rig.Tab(1);
    rig.Click(Control::Id(Files::IDC_RECONNECT), "reconnect");
    rig.WaitUntil([&] { return rig.Files()->IsConnected(); }, "the controller is connected again", 20s);
    ExpectKeptAndStored(rig, "reconnect");
}

// The controller comes back without the job (its database was never stored): the editor
// cannot go on with it and says so, and that the change drawn is lost (it emptied in silence).
TEST(EditorKeepsTemplate, AJobGoneWithTheReconnectIsNamed)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    Rig rig("editor-keeps-template-job-gone", options);
    ASSERT_TRUE(rig.Start());
    OpenAndChange(rig);
    rig.Answer(qx::ui::IDOK);  // "Keine Verbindung zum Laser!"
    rig.StopController();
    rig.WaitUntil([&] { return !rig.Files()->IsConnected(); }, "the file manager shows the controller gone", 20s);
    ASSERT_TRUE(rig.StartControllerAgain());
    rig.Tab(1);
    rig.Click(Control::Id(Files::IDC_RECONNECT), "reconnect");
    rig.WaitUntil([&] { return rig.Files()->IsConnected(); }, "the controller is connected again", 20s);
    rig.Answer(qx::ui::IDOK);
    rig.Tab(3);
    const auto modals = rig.Modals();
    ASSERT_FALSE(modals.empty());
    EXPECT_NE(modals.back().text.find("„Muster“ gibt es in der verbundenen Datenbank nicht mehr"), std::string::npos)
        << modals.back().text;
    EXPECT_NE(modals.back().text.find("nicht gespeicherten Änderungen daran sind verloren"), std::string::npos)
        << modals.back().text;
}

TEST(EditorKeepsTemplate, AcrossTheSettingsApplied)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    Rig rig("editor-keeps-template-settings", options);
    qx::platform::IniProfile(rig.Home().ProfilePath()).WriteProfileString("Resolution", "DefaultResolution", "1024x768");
    ASSERT_TRUE(rig.Start());
    OpenAndChange(rig);

    // Leaving the editor asks whether to store the change first: "Ja".
    rig.Answer(qx::ui::IDYES);
    rig.Tab(4);
    rig.Click(Control::Id(CConfigurationBaseDialog::IDC_TAB_PROGRAM), "program-page");
    rig.Choose(Control::Id(ProgramPage::IDC_UNIT), "Inch", "unit-inch");
    auto* resolution = dynamic_cast<QComboBox*>(rig.Find(Control::Id(ProgramPage::IDC_RESOLUTION)));
    ASSERT_NE(resolution, nullptr);
    // The screen's whole area, the list's first entry: another size than the one started at.
    const std::string other = resolution->itemText(0).toStdString();
    ASSERT_NE(other, "1024x768");
    rig.Choose(Control::Id(ProgramPage::IDC_RESOLUTION), other, "resolution-" + other);
    rig.Click(Control::Id(ProgramPage::IDC_APPLY), "apply");
    EXPECT_EQ(rig.Profile("Unit", "Unit"), "1");
    EXPECT_EQ(rig.Profile("Resolution", "DefaultResolution"), other);
    ExpectKeptAndStored(rig, "settings");
}

}  // namespace
}  // namespace qx::workflow::editor_keeps_template
