// The layout editor of the running program: remote component and save-mode commands that
// reach the real editor panel through the server and the main window, and the file import
// placing drawings in the editor's marking field.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/editorpanel/CEditorRequests.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/filemanager/import/CFileImporter.h"
#include "uikit/MessageBoxes.h"
#include "tests/app/program/RunningProgram.h"
#include "tests/support/TestSupport.h"

using namespace qx::test;
using qx::ui::ModalHost;

namespace {

const std::string kAck = "0000000005:ACK:";
const std::string kNoSingleObject = "0000000010:Error:35:";

class ProgramEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        program.Start();
        // The layout editor is made when first asked for (Editor() asks).
        ASSERT_NE(program.Main(), nullptr);
        ASSERT_FALSE(program.Main()->IsPanelCreated(CQuorvantixUIDlg::Panel::Layout));
    }
    // Shows the layout editor by remote command: it loads the actual job.
    void ShowEditor()
    {
        ASSERT_EQ(program.Remote({":ShowTemplateDlg:"}), std::vector<std::string>{kAck});
        ASSERT_TRUE(program.Editor()->IsEditorShown());
    }
    static int Count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    RunningProgram program;
};

}  // namespace

TEST_F(ProgramEditor, GroupingThroughTheServerStoresTheEditedTemplate)
{
    ShowEditor();
    ASSERT_EQ(program.Editor()->GetModel().GetNodes().size(), 2u);
    // Nothing selected yet; then the group of both, reported and stored on both sides.
    const std::vector<std::string> replies = program.Remote(
        {":GetCompProps:", ":GroupAllComps:", ":GetCompProps:", ":SetCompRotation:45:", ":GetCompProps:"});
    ASSERT_EQ(replies.size(), 5u);
    EXPECT_EQ(replies[0], kNoSingleObject);
    EXPECT_EQ(replies[1], kAck);
    EXPECT_EQ(replies[2], "0000000030:CompProps:0:0:300000:50000:0:");
    EXPECT_EQ(replies[3], kAck);
    EXPECT_NE(replies[4].find(":450000:"), std::string::npos) << replies[4];
    EXPECT_EQ(program.Editor()->GetModel().GetNodes().size(), 1u);
    std::string grouped = program.LocalText("J1");
    EXPECT_EQ(Count(grouped, "GROUP\n"), 2) << grouped;  // "GROUP\n" and "END_GROUP\n"
    EXPECT_EQ(program.ServerText("J1"), grouped);

    // Ungrouped: both rectangles stand alone and stay selected, so the properties of one
    // object cannot be given; grouping the selection makes one again.
    EXPECT_EQ(program.Remote({":UnGroupComps:", ":GetCompProps:"}), (std::vector<std::string>{kAck, kNoSingleObject}));
    EXPECT_EQ(program.Editor()->GetModel().GetNodes().size(), 2u);
    const std::string ungrouped = program.LocalText("J1");
    EXPECT_EQ(Count(ungrouped, "GROUP\n"), 0) << ungrouped;
    EXPECT_EQ(Count(ungrouped, "Rect("), 2) << ungrouped;
    EXPECT_EQ(program.ServerText("J1"), ungrouped);
    EXPECT_EQ(program.Remote({":GroupSelectedComps:"}), std::vector<std::string>{kAck});
    EXPECT_EQ(program.Editor()->GetModel().GetNodes().size(), 1u);
    EXPECT_EQ(Count(program.ServerText("J1"), "GROUP\n"), 2);
}

TEST_F(ProgramEditor, SaveModeDecidesWhenLayerChangesOfTheOpenJobAreStored)
{
    ShowEditor();
    const std::string before = program.ServerText("J1");
    ASSERT_EQ(before, kTwoRects);
    // Off: the editor's layer changes, the stored template does not.
    EXPECT_EQ(program.Remote({":SaveMode:0:", ":SetLayerRepeat:J1:Default Layer:3:"}),
              (std::vector<std::string>{kAck, kAck}));
    EXPECT_FALSE(program.Editor()->GetRequests().IsStoreAfterRemoteChange());
    EXPECT_EQ(program.ServerText("J1"), before);
    EXPECT_EQ(program.LocalText("J1"), before);
    // On: the editor's template is stored at once (its layer repeated 3 times), and so is
    // the next change.
    EXPECT_EQ(program.Remote({":SaveMode:1:"}), std::vector<std::string>{kAck});
    EXPECT_TRUE(program.Editor()->GetRequests().IsStoreAfterRemoteChange());
    const std::string stored = program.ServerText("J1");
    EXPECT_NE(stored.find("Layer(\"Default Layer\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,3,"), std::string::npos) << stored;
    EXPECT_EQ(Count(stored, "Rect("), 2) << stored;
    EXPECT_EQ(program.LocalText("J1"), stored);
    EXPECT_EQ(program.Remote({":SetLayerRepeat:J1:Default Layer:4:"}), std::vector<std::string>{kAck});
    EXPECT_NE(program.ServerText("J1").find(",\"\",\"\",0,4,"), std::string::npos) << program.ServerText("J1");
}

TEST_F(ProgramEditor, ImportedDrawingsTakeTheEditorsMarkingFieldOnceItHasOne)
{
    // A drawing of 120 × 50 mm imported as a template, centred (Yes to 11395).
    const std::string svg = program.world.dir.file("wide.svg");
    WriteAll(svg,
             "<svg xmlns=\"http://www.w3.org/2000/svg\"><polyline fill=\"none\" stroke=\"black\" "
             "points=\"0,0 120,50\"/></svg>");
    auto import = [&](const std::string& name) {
        CFileImporter importer(*program.Files());
        ModalHost::Reset();
        ModalHost::Expect(qx::ui::IDYES);
        int error = 0;
        EXPECT_EQ(importer.ImportSvgAsTemplate(svg, name, error), 0) << error;
        return program.LocalText(name);
    };
    // No editor field yet: the usual 100 mm.
    const std::string before = import("W1");
    EXPECT_NE(before.find("-50.0000,20.8333"), std::string::npos) << before;
    // The editor shows the default head's 60 mm field: the drawing is scaled into it.
    ShowEditor();
    int width = 0, height = 0;
    program.Editor()->GetViewport()->GetFieldSize(width, height);
    ASSERT_EQ(width, 600000);
    ASSERT_EQ(height, 600000);
    const std::string after = import("W2");
    EXPECT_NE(after.find("-30.0000,12.5000"), std::string::npos) << after;
}
