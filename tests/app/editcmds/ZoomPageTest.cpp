// The zoom page: steps by the factor within 10..10000 %, the typed level and factor, the
// unit factor of the bar, the wheel over the level box, zooming at the mouse, and the
// back-and-forward history.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QWheelEvent>
#include <cmath>
#include <memory>

#include "app/shell/AppServices.h"
#include "app/editcmds/CGraphZoomPP.h"
#include "app/editcmds/IPropertyHost.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "controls/tooltip/CGraphToolTipCtrl.h"
#include "uikit/ModalHost.h"
#include "tests/app/editor/EditorFixtures.h"
#include "tests/support/ui/UiTestSupport.h"

namespace {

using Page = CGraphZoomPP;

// Stands in for the window around the page. The page reaches viewport, controller, active page and
// unit factor through it, and tests change the public fields between calls to alter what the page
// finds. The pointers are borrowed; the fixture owns the objects.
class ZoomHost : public IPropertyHost {
public:
    qx::diagram::Property* GetProperty(std::uint32_t) override { return nullptr; }
    void ApplyProperty(const qx::diagram::Property&, std::uint32_t) override {}
    QWidget* GetWindow() override { return nullptr; }
    CGraphViewport* GetViewport() const override { return viewport; }
    CGraphController* GetController() const override { return controller; }
    QWidget* GetActivePage() const override { return active; }
    void GetUnitFactor(double& factor) const override { factor = unitFactor; }

    CGraphViewport* viewport = nullptr;
    CGraphController* controller = nullptr;
    QWidget* active = nullptr;
    // At 1.0 the level shown in the box equals the zoom of the viewport.
    double unitFactor = 1.0;
};

// Sets up a page on a real model, viewport and controller, with only the host replaced. Tests call
// the page's handlers directly and compare the box texts, the button states and the history with
// the zoom of the viewport.
class ZoomPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The modal host is static and shared by the tests of the process, so answers or log
        // entries of an earlier test are dropped first.
        qx::ui::ModalHost::Reset();
        model = std::make_unique<CGraphModel>(services.Get());
        viewport = std::make_unique<CGraphViewport>(*model);
        // Centre() relies on this size: its point 300, 200 is the middle of 600 x 400. Change both
        // together.
        viewport->SetClientSize({600, 400});
        viewport->SetZoomLimits(CGraphViewport::kMinZoom, CGraphViewport::kMaxZoom);
        viewport->SetZoomPercent(100);
        controller = std::make_unique<CGraphController>(*viewport);
        host.viewport = viewport.get();
        host.controller = controller.get();
        page = std::make_unique<Page>();
        // The host has to know the active page before the page is used, because the wheel over the
        // level box works only while this page is the active one.
        host.active = page.get();
        page->SetHost(&host);
        // InitPage() comes last, when the host is complete. It loads the page for the first time,
        // which already puts one entry into the history.
        page->InitPage();
    }
    void TearDown() override
    {
        // Taken down in reverse order of construction: the controller was built on the viewport
        // and the viewport on the model, so neither may outlive what it refers to.
        page.reset();
        controller.reset();
        viewport.reset();
        model.reset();
        // An answer still queued means that an expected message box never appeared, which fails
        // the test.
        EXPECT_EQ(qx::ui::ModalHost::PendingAnswers(), 0u);
        qx::ui::ModalHost::Reset();
    }

    std::string Level() const { return page->GetLevelBox().currentText().toStdString(); }
    // isEnabledTo() looks at the control and its parents only up to the page, so the result does
    // not depend on whether anything above the page is enabled.
    bool Enabled(int id) const { return page->GetDlgItem(id)->isEnabledTo(page.get()); }
    // Changes the zoom behind the page's back and then lets Load() read it, as after a zoom made
    // elsewhere.
    void StartAt(int percent)
    {
        viewport->SetZoomPercent(percent);
        page->Load();
    }
    QPoint Centre() const
    {
        const auto c = viewport->DPtoLP(QPoint(300, 200));
        return {c.x, c.y};
    }

    // The editor works on services of its own: nothing of the process is shared.
    qx::shell::AppServiceSet services;
    // Members are destroyed from the bottom up, so the services declared above outlive the model
    // even if TearDown() did not run. For the same reason the host stands before the page that
    // points to it.
    std::unique_ptr<CGraphModel> model;
    std::unique_ptr<CGraphViewport> viewport;
    std::unique_ptr<CGraphController> controller;
    ZoomHost host;
    std::unique_ptr<Page> page;
};

}  // namespace

TEST_F(ZoomPageTest, StepsStayWithinTenToTenThousandPercent)
{
    struct Case {
        int start;
        bool in;
        const char* shown;
        int zoom;
        bool inEnabled, outEnabled;
    };
    // The factor starts at 1.1 and results are truncated: 100 / 1.1 = 90.9 gives 90, and 9500 x
    // 1.1 = 10450 is cut to 10000. A button is disabled once its next step would leave the range.
    const Case cases[] = {
        {100, true, "110 %", 110, true, true},
        {100, false, "90 %", 90, true, true},
        {9500, true, "10000 %", 10000, false, true},  // 10000 x 1.1 is not below 10001
        {10, false, "10 %", 10, true, false},         // 10 / 1.1 truncates to 9
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        StartAt(c.start);
        c.in ? page->OnZoomIn() : page->OnZoomOut();
        EXPECT_EQ(Level(), c.shown);
        EXPECT_EQ(viewport->GetZoomPercent(), c.zoom);
        EXPECT_EQ(Enabled(Page::IDC_ZOOM_IN), c.inEnabled);
        EXPECT_EQ(Enabled(Page::IDC_ZOOM_OUT), c.outEnabled);
    }
}

TEST_F(ZoomPageTest, TypedLevelsAndFactorsAreBounded)
{
    // A typed 5 selects the first item of the list when the box is left.
    page->GetLevelBox().setEditText("5");
    // Typing and leaving the box are two events, and the bound is applied with the second, so both
    // handlers are called in this order.
    page->OnLevelTyped();
    page->OnLevelKillFocus();
    // There is no blank before the percent sign here because the text is an item of the list.
    // Levels written by the page itself read "110 %".
    EXPECT_EQ(Level(), "10%");
    EXPECT_EQ(viewport->GetZoomPercent(), 10);
    // Above 10000 the last one.
    page->GetLevelBox().setEditText("20000");
    page->OnLevelTyped();
    page->OnLevelKillFocus();
    EXPECT_EQ(viewport->GetZoomPercent(), 10000);

    struct FactorCase {
        const char* typed;
        double factor;
    };
    // The factor is held within 1.01 to 9.99. A factor of 1.0 would make a step that changes
    // nothing, so it is raised to 1.01. Text that is no number also ends at the lower bound.
    for (const FactorCase& c : {FactorCase{"20", 9.99}, FactorCase{"1.0", 1.01}, FactorCase{"2.5", 2.5},
                                FactorCase{"abc", 1.01}}) {
        SCOPED_TRACE(c.typed);
        page->GetFactorBox().setEditText(c.typed);
        page->OnFactorChanged();
        EXPECT_DOUBLE_EQ(page->GetZoomFactor(), c.factor);
    }
    // The bounded value is written back into the box, so the "abc" of the last case is gone.
    EXPECT_EQ(page->GetFactorBox().currentText().toStdString(), "1.01");
}

TEST_F(ZoomPageTest, LevelIsTheViewportZoomTimesTheUnitFactor)
{
    // The box shows the zoom multiplied by this factor and divides on the way back: 50 x 2 is
    // shown as 100 %, and a typed 300 is stored as 300 / 2 = 150.
    host.unitFactor = 2.0;
    StartAt(50);
    EXPECT_EQ(Level(), "100 %");
    page->GetLevelBox().setEditText("300");
    page->Store();
    EXPECT_EQ(viewport->GetZoomPercent(), 150);
    // Text that is no number stores 0, below the viewport's minimum: nothing changes.
    page->GetLevelBox().setEditText("abc");
    page->Store();
    EXPECT_EQ(viewport->GetZoomPercent(), 150);
}

TEST_F(ZoomPageTest, StoringKeepsTheViewCentre)
{
    // A centre far from the origin, so that a Store() that jumped back to 0, 0 would be noticed.
    viewport->CentreOn({123456.0, -65432.0});
    const QPoint before = Centre();
    // The percent sign is part of what the page itself writes, so Store() has to read the number
    // in front of it.
    page->GetLevelBox().setEditText("300 %");
    page->Store();
    EXPECT_EQ(viewport->GetZoomPercent(), 300);
    // Coordinates are whole numbers and the zoom changes threefold, so the centre may shift
    // slightly through rounding.
    EXPECT_NEAR(Centre().x(), before.x(), 40);
    EXPECT_NEAR(Centre().y(), before.y(), 40);
    // Drawing must not stay suspended after the zoom, or the model would no longer be repainted.
    EXPECT_FALSE(model->IsDrawingSuspended());
}

TEST_F(ZoomPageTest, WheelTowardsTheUserZoomsInWhileThePageIsActive)
{
    // Sends a real wheel event to the level box, so the way from the box to the page is tested as
    // well. In Qt a negative delta means turning towards the user, and 120 is one notch.
    auto wheel = [this](int delta) {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&page->GetLevelBox(), &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(wheel(-120));
    EXPECT_EQ(viewport->GetZoomPercent(), 110);
    // 1.1 has no exact binary form and is stored slightly too large, so the quotient falls just
    // short of 100 and truncation leaves 99.
    EXPECT_TRUE(wheel(120));
    EXPECT_EQ(viewport->GetZoomPercent(), 99);  // 110 / 1.1 truncated
    host.active = nullptr;  // another page is active: the box keeps the wheel
    // False tells the caller that the page did not use the wheel, and the zoom stays at 99.
    EXPECT_FALSE(page->OnLevelWheel(-120));
    EXPECT_EQ(viewport->GetZoomPercent(), 99);
}

TEST_F(ZoomPageTest, ZoomAtTheMouseKeepsThePointUnderIt)
{
    // Two points near opposite corners and the exact centre. At the centre a plain zoom would pass
    // too; the corners show that the view is shifted to suit the mouse.
    for (QPoint mouse : {QPoint(50, 60), QPoint(580, 390), QPoint(300, 200)}) {
        SCOPED_TRACE(mouse.x());
        const auto before = viewport->DPtoLP(mouse);
        page->ZoomInAt(mouse.x(), mouse.y());
        auto after = viewport->DPtoLP(mouse);
        EXPECT_LE(std::abs(after.x - before.x), 1);
        EXPECT_LE(std::abs(after.y - before.y), 1);
        // Zooming out is compared with the point from before both steps, so an error of the first
        // step cannot be hidden by the second. One logical unit is allowed for rounding.
        page->ZoomOutAt(mouse.x(), mouse.y());
        after = viewport->DPtoLP(mouse);
        EXPECT_LE(std::abs(after.x - before.x), 1);
        EXPECT_LE(std::abs(after.y - before.y), 1);
    }
    // A disabled zoom in does nothing.
    StartAt(10000);
    page->ZoomInAt(10, 10);
    EXPECT_EQ(viewport->GetZoomPercent(), 10000);
}

TEST_F(ZoomPageTest, BackRestoresTheStateBeforeTheLastStepAndANewStepCutsTheForwardEntries)
{
    ASSERT_EQ(page->GetHistory().size(), 1u);  // the first Load's state
    page->OnZoomIn();                           // 110
    // Moves the view without telling the page. NoteMouseZoom() only sets the mark; the entry with
    // this centre is made by the Load() that follows.
    viewport->CentreOn({50000.0, 70000.0});
    const QPoint centreAfterFirst = Centre();
    page->NoteMouseZoom();  // a drag zoom: recorded at the next Load
    page->Load();
    // The three entries are the start at 100, the step to 110 and the noted state, again at 110
    // but with the moved centre.
    ASSERT_EQ(page->GetHistory().size(), 3u);
    page->GetFactorBox().setEditText("2");
    page->OnFactorChanged();
    page->OnZoomIn();  // 220
    EXPECT_EQ(viewport->GetZoomPercent(), 220);
    ASSERT_EQ(page->GetHistory().size(), 4u);
    EXPECT_FALSE(Enabled(Page::IDC_FORWARD));

    // Goes from index 3 to 2. An entry brings back level, factor and centre together, so the
    // factor returns from 2 to 1.1 along with the 110 %.
    page->OnBack();
    EXPECT_EQ(page->GetHistoryIndex(), 2);
    EXPECT_EQ(Level(), "110 %");
    EXPECT_EQ(viewport->GetZoomPercent(), 110);
    EXPECT_DOUBLE_EQ(page->GetZoomFactor(), 1.1);
    EXPECT_NEAR(Centre().x(), centreAfterFirst.x(), 20);
    EXPECT_NEAR(Centre().y(), centreAfterFirst.y(), 20);
    EXPECT_TRUE(Enabled(Page::IDC_FORWARD));
    EXPECT_TRUE(Enabled(Page::IDC_BACK));

    page->OnForward();
    EXPECT_EQ(viewport->GetZoomPercent(), 220);
    EXPECT_DOUBLE_EQ(page->GetZoomFactor(), 2.0);
    EXPECT_FALSE(Enabled(Page::IDC_FORWARD));

    // Three steps back from index 3 reach the first entry, where back is disabled.
    page->OnBack();
    page->OnBack();
    page->OnBack();
    EXPECT_EQ(page->GetHistoryIndex(), 0);
    EXPECT_FALSE(Enabled(Page::IDC_BACK));
    EXPECT_EQ(viewport->GetZoomPercent(), 100);
    // The step starts from index 0, so entries 1 to 3 are dropped and the new state is appended:
    // two entries, with the index on the second and nothing ahead.
    page->OnZoomOut();  // a new step: the forward entries go
    EXPECT_EQ(page->GetHistory().size(), 2u);
    EXPECT_EQ(page->GetHistoryIndex(), 1);
    EXPECT_FALSE(Enabled(Page::IDC_FORWARD));
    EXPECT_TRUE(Enabled(Page::IDC_BACK));
}

TEST_F(ZoomPageTest, MarkingFieldShowsOneHundredPercentAndClearingKeepsOneEntry)
{
    // Supplies the viewport with a marking field through a callback; returning true reports that
    // there is one.
    viewport->SetFieldSource([](MarkingFieldInput& in) {
        in.e = in.f = 900000;
        in.x = in.y = 500000;
        return true;
    });
    StartAt(300);
    const std::size_t entries = page->GetHistory().size();
    page->OnZoomToField();
    EXPECT_EQ(Level(), "100 %");
    EXPECT_EQ(viewport->GetZoomPercent(), 100);
    EXPECT_EQ(page->GetHistory().size(), entries + 1);

    // Clearing does not leave the history empty while there is a viewport: the current state at
    // 100 % stays as the only entry, with nothing before or after it.
    page->ClearHistory();
    ASSERT_EQ(page->GetHistory().size(), 1u);
    EXPECT_EQ(page->GetHistory()[0].level, 100);
    EXPECT_EQ(page->GetHistoryIndex(), 0);
    EXPECT_FALSE(Enabled(Page::IDC_BACK));
    EXPECT_FALSE(Enabled(Page::IDC_FORWARD));
}

TEST_F(ZoomPageTest, SelectionZoomFollowsTheControllerAndTipsAreOnTheFourZoomButtons)
{
    EXPECT_FALSE(Enabled(Page::IDC_SELECTION));
    page->EnableSelectionZoom(true);
    EXPECT_TRUE(Enabled(Page::IDC_SELECTION));
    // Load() decides anew from the selection of the viewport and so overrides the call to
    // EnableSelectionZoom() above.
    page->Load();  // the viewport has no selection
    EXPECT_FALSE(Enabled(Page::IDC_SELECTION));

    const CGraphToolTipCtrl& tips = page->GetToolTips();
    struct Tip {
        int id;
        const char* text;
    };
    for (const Tip& t : {Tip{Page::IDC_FIELD, "Zoom auf Markierfeld"}, Tip{Page::IDC_SELECTION, "Zoom auf Auswahl"},
                         Tip{Page::IDC_ZOOM_IN, "Vergrößern"}, Tip{Page::IDC_ZOOM_OUT, "Verkleinern"}}) {
        SCOPED_TRACE(t.id);
        EXPECT_EQ(tips.GetText(page->GetDlgItem(t.id)).toStdString(), t.text);
    }
    EXPECT_FALSE(tips.HasTool(page->GetDlgItem(Page::IDC_BACK)));
    EXPECT_FALSE(tips.HasTool(page->GetDlgItem(Page::IDC_FORWARD)));
}

TEST_F(ZoomPageTest, ZoomToTheSelectionRecordsTheNewLevel)
{
    qx::diagram::Node* rect = model->Append(qx::test::Rect(0, 100000, 100000, 110000, 105000));
    controller->SelectComponents({rect});
    // Selecting through the controller does not by itself update the page; the button follows at
    // the next Load().
    page->Load();
    EXPECT_TRUE(Enabled(Page::IDC_SELECTION));
    const std::size_t entries = page->GetHistory().size();
    page->OnZoomToSelection();
    EXPECT_GT(viewport->GetZoomPercent(), 100);
    EXPECT_EQ(page->GetHistory().size(), entries + 1);
    EXPECT_EQ(page->GetHistory().back().level, viewport->GetZoomPercent());
    // Once more at the same level: nothing new to record.
    page->OnZoomToSelection();
    EXPECT_EQ(page->GetHistory().size(), entries + 1);
}

TEST_F(ZoomPageTest, WithoutViewportNothingHappens)
{
    host.viewport = nullptr;
    // Without a viewport there is no current state to keep, so the history becomes empty here
    // instead of keeping one entry.
    page->ClearHistory();
    page->OnZoomIn();
    page->ZoomInAt(5, 5);
    page->OnZoomToField();
    EXPECT_TRUE(page->GetHistory().empty());
    // The fixture still owns the viewport that was hidden from the page, so the test can see that
    // it was left alone.
    EXPECT_EQ(viewport->GetZoomPercent(), 100);
}

TEST_F(ZoomPageTest, Screenshot)
{
    page->show();
    // Pending events are handled first, so that layout and painting are done before the picture is
    // taken.
    qx::test::ProcessEvents();
    const QImage image = qx::test::SaveGrab(*page, "zoom_page");
    EXPECT_EQ(page->size(), QSize(qx::ui::IdDialog::DluX(452), qx::ui::IdDialog::DluY(34)));
    EXPECT_EQ(qx::test::PixelAt(image, image.width() - 100, image.height() - 3), (qx::test::Rgb{234, 234, 234}));
    EXPECT_EQ(qx::test::ClippedTexts(*page), "");
    EXPECT_EQ(page->GetDlgItem(Page::IDC_LEVEL_LABEL)->property("text").toString().toStdString(), "Zoomlevel");
}

// However long the user zooms, the history keeps the latest states only, and back still
// walks them in order down to the oldest one kept.
TEST_F(ZoomPageTest, TheHistoryKeepsTheLatestStatesOnly)
{
    // ClearHistory() leaves one entry and each step adds one: 10 steps give 11, and limit - 1
    // steps fill the history exactly. Five times the limit makes it drop the oldest entries.
    struct Case {
        int steps;
        std::size_t kept;
    };
    const int limit = static_cast<int>(Page::kHistoryLimit);
    for (const Case& c : {Case{10, 11}, Case{limit - 1, Page::kHistoryLimit}, Case{limit * 5, Page::kHistoryLimit}}) {
        SCOPED_TRACE(c.steps);
        page->ClearHistory();
        // Alternating in and out keeps the zoom from running into the upper limit, where zooming
        // in is disabled and the step would do nothing.
        for (int i = 0; i < c.steps; ++i)
            i % 2 == 0 ? page->OnZoomIn() : page->OnZoomOut();
        EXPECT_EQ(page->GetHistory().size(), c.kept);
        EXPECT_EQ(page->GetHistoryIndex(), static_cast<int>(c.kept) - 1);
        // Taken as a copy, so that the comparison at the end does not depend on what the steps
        // back do to the history.
        const auto oldest = page->GetHistory().front();
        // With n entries, n - 1 steps lead from the last to the first. Writing i + 1 < kept avoids
        // a subtraction on an unsigned count.
        for (std::size_t i = 0; i + 1 < c.kept; ++i)
            page->OnBack();
        EXPECT_EQ(page->GetHistoryIndex(), 0);
        EXPECT_FALSE(Enabled(Page::IDC_BACK));
        EXPECT_EQ(viewport->GetZoomPercent(), oldest.level);
    }
}
