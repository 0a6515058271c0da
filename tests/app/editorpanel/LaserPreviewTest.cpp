// The laser preview against scripted mark controls and the database file of the panel
// tests.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <map>

#include "app/editorpanel/CLaserPreviewDlg.h"
#include "server/markcontrol/CActiveMarkControl.h"
#include "tests/app/editorpanel/PanelFixture.h"
#include "tests/app/shell/ScriptedObjects.h"
#include "tests/support/ui/UiTestSupport.h"
#include "tests/support/ui/WindowCheck.h"

namespace qx::test {
namespace {

// A mark control keeping its properties in a table; its calls logged by name.
class ScriptedMarkControl : public ScriptedObject {
public:
    ScriptedMarkControl()
    {
        auto ok = [] { return std::optional<Variant>(Variant::FromBool(true)); };
        // args[0] is the name and args[1] receives the value. An unknown name answers false and
        // leaves args[1] untouched.
        On(IActiveMarkControl::GetPropertyW, [this](std::span<Variant> args) -> std::optional<Variant> {
            const auto found = properties.find(Text(args[0]));
            if (found == properties.end())
                return Variant::FromBool(false);
            SetText(args[1], found->second);
            return Variant::FromBool(true);
        });
        // The value is stored as well as logged, so the dialog later reads back what it has set.
        On(IActiveMarkControl::SetPropertyW, [this, ok](std::span<Variant> args) {
            log.push_back("set " + Text(args[0]) + "=" + Text(args[1]));
            properties[Text(args[0])] = Text(args[1]);
            return ok();
        });
        // The zoom arrives as a double and is cut to a whole number. Storing it under the property
        // name keeps a later GetPropertyW in step with the call.
        On(IActiveMarkControl::ZoomFactor, [this, ok](std::span<Variant> args) {
            const int zoom = static_cast<int>(args[0].GetDouble());
            log.push_back("ZoomFactor " + std::to_string(zoom));
            properties["ZoomFactor"] = std::to_string(zoom);
            return ok();
        });
        for (auto [id, name] : {std::pair{IActiveMarkControl::Begin, "Begin"}, {IActiveMarkControl::End, "End"},
                                {IActiveMarkControl::Fit, "Fit"}, {IActiveMarkControl::DrawDbObject, "DrawDbObject"},
                                {IActiveMarkControl::DrawDbEntryW, "DrawDbEntryW"}}) {
            // The name is copied into the handler, which therefore does not depend on the loop
            // variables after the loop has ended.
            On(id, [this, ok, name = std::string(name)](std::span<Variant>) {
                log.push_back(name);
                return ok();
            });
        }
    }
    std::map<std::string, std::string> properties;
    std::vector<std::string> log;
};

class LaserPreview : public PanelTest {
protected:
    void SetUp() override
    {
        // The base is set up first and taken down last, since the dialog is built from Services()
        // and lives in between.
        PanelTest::SetUp();
        online = MakeRef<ScriptedMarkControl>();
        offline = MakeRef<ScriptedMarkControl>();
        preview = std::make_unique<CLaserPreviewDlg>(Services());
        // Both views get their control before the window is shown, each with its own log, so a
        // test can tell which side was drawn.
        preview->GetOnlineView().AttachDispatch(DispatchPtr(online.Get()));
        preview->GetOfflineView().AttachDispatch(DispatchPtr(offline.Get()));
        preview->show();
        Client().SetActualJobName("J1");
    }
    void TearDown() override
    {
        preview.reset();
        PanelTest::TearDown();
    }
    // Compares whole entries: a property must be given as "set name=value", a drawing call by its
    // bare name.
    bool Logged(const ScriptedMarkControl& view, const std::string& entry) const
    {
        return std::find(view.log.begin(), view.log.end(), entry) != view.log.end();
    }

    RefPtr<ScriptedMarkControl> online, offline;
    std::unique_ptr<CLaserPreviewDlg> preview;
};

TEST_F(LaserPreview, TheEditorSourceDrawsTheActualJobOfTheSelectedSide)
{
    preview->SetPreviewSource(CLaserPreviewDlg::kSourceEditor);
    // Drops what the source switch itself logged, so that the checks below see the drawing alone.
    offline->log.clear();
    preview->UpdatePreview(2);
    EXPECT_EQ(preview->GetCurrentView(), &preview->GetOfflineView());
    EXPECT_EQ(preview->GetShownJob(), "J1");
    // The test names only the job J1; its parameter set and configuration have to reach the
    // control as properties.
    EXPECT_EQ(offline->properties["Parameterset"], "P1");
    EXPECT_EQ(offline->properties["Config"], "C1");
    EXPECT_TRUE(Logged(*offline, "DrawDbObject"));
    EXPECT_TRUE(Logged(*offline, "Fit")) << "the first drawing fits";
    // The first drawing has used up the pending fit, so later ones keep the user's zoom until
    // something asks for a fit again.
    EXPECT_FALSE(preview->IsRefitPending());
    EXPECT_EQ(preview->windowTitle().toStdString(), "Editor Vorschau");
    SaveGrab(*preview, "laser-preview");

    // The laser's changes leave the editor's picture; a source switch fits the next one.
    offline->log.clear();
    // With the editor as source, 1 draws nothing, whereas 2 above and 0 below do.
    preview->UpdatePreview(1);
    EXPECT_TRUE(offline->log.empty());
    preview->SetPreviewSource(CLaserPreviewDlg::kSourceLaser);
    preview->SetPreviewSource(CLaserPreviewDlg::kSourceEditor);
    preview->UpdatePreview(0);
    // An assertion, because front() on an empty log would be undefined.
    ASSERT_FALSE(offline->log.empty());
    // The limit is set before anything is drawn, which makes it the first entry.
    EXPECT_EQ(offline->log.front(), "set MaxZoom=FitFirst");
}

TEST_F(LaserPreview, WhileTheLaserIsTheSourceEditorChangesDrawNothing)
{
    preview->SetPreviewSource(CLaserPreviewDlg::kSourceLaser);
    preview->UpdatePreview(2);
    // The logs have not been cleared since SetUp, so neither the switch of the source nor the
    // update may have begun a drawing.
    EXPECT_FALSE(Logged(*online, "Begin"));
    EXPECT_FALSE(Logged(*offline, "Begin"));
}

TEST_F(LaserPreview, Zooming)
{
    preview->SetPreviewSource(CLaserPreviewDlg::kSourceEditor);
    preview->UpdatePreview(0);
    // The scripted Fit only logs its name. The test therefore plants the zoom that a real fit
    // would have produced, and OnFit reads it back as the current zoom.
    offline->properties["ZoomFactor"] = "4";
    preview->OnFit();
    EXPECT_EQ(preview->GetZoom(), 4);
    // One step down from 4 ends at 3, the lowest zoom.
    preview->OnZoomOut();
    EXPECT_EQ(preview->GetZoom(), 3);
    offline->log.clear();
    preview->OnZoomOut();
    EXPECT_TRUE(offline->log.empty()) << "at 3 nothing";

    // A step in multiplies by 1.5: 100 becomes 150. That is below the limit of 1000, so the log
    // holds a single call.
    offline->properties["ZoomFactor"] = "100";
    offline->properties["MaxZoom"] = "1000";
    preview->OnFit();
    offline->log.clear();
    preview->OnZoomIn();
    EXPECT_EQ(offline->log, std::vector<std::string>{"ZoomFactor 150"});
    EXPECT_EQ(preview->GetZoom(), 150);

    // Here the target of 150 lies above the limit of 120. The limit is first raised to 151, one
    // more than the target, and only then is the zoom set.
    offline->properties["ZoomFactor"] = "100";
    offline->properties["MaxZoom"] = "120";
    preview->OnFit();
    offline->log.clear();
    preview->OnZoomIn();
    // Guards the two index accesses below.
    ASSERT_GE(offline->log.size(), 2u);
    EXPECT_EQ(offline->log[0], "set MaxZoom=151");
    EXPECT_EQ(offline->log[1], "ZoomFactor 150");
}

}  // namespace
// The window opens as big as the main window asks, and at any size it is given the preview
// fills it while the zoom row stays whole at the bottom: nothing outside, nothing over another.
TEST_F(LaserPreview, ThePreviewFillsItsWindowAtEverySize)
{
    EXPECT_EQ(QSize(430, 470), preview->size());
    // The sizes go below the opening size as well as above it, so shrinking is covered too.
    for (const QSize size : {QSize(430, 470), QSize(800, 600), QSize(340, 300), QSize(1200, 900)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        preview->resize(size);
        // Layout changes are carried out through posted events; without this the geometry read
        // below could still be the old one.
        QCoreApplication::processEvents();
        const QRect view = preview->GetDlgItem(CLaserPreviewDlg::IDC_ONLINE_VIEW)->geometry();
        const QRect zoom = preview->GetDlgItem(CLaserPreviewDlg::IDC_ZOOM_GROUP)->geometry();
        // Leaves 40 pixels for margins: at a width of 340 the view must be at least 300 wide.
        EXPECT_GE(view.width(), size.width() - 40);
        // What remains above the zoom row belongs to the view, less 60 pixels for margins and
        // gaps.
        EXPECT_GE(view.height(), size.height() - zoom.height() - 60);
        EXPECT_LT(view.bottom(), zoom.top());
        // Comparing with an empty list, instead of asking for its size, prints the faults found
        // when the check fails.
        EXPECT_EQ(std::vector<std::string>{}, qx::test::WindowFaults(*preview, qx::test::kCheckPlacement));
    }
}

}  // namespace qx::test
