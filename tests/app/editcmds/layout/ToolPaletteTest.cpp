/*
 * Runs the layout tool palette against a recording window controller and checks the commands it
 * sends, the button pictures it shows and the dialogs it opens. A test calls DispatchCommand as a
 * button press would; the palette then reaches the window's controller through the graph window
 * and the layout through the editor. Three logs must be kept apart: the window controller's
 * commands, the fixture's calls and the editor's calls. They grow over a test, so they are cleared
 * before a step whose exact entries are compared.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/layout/CGraphLayoutOpenLogoDlg.h"
#include "app/editcmds/layout/LayoutBitmaps.h"
#include "app/editor/CGraphWnd.h"
#include "app/editor/CreationTools.h"
#include "app/ui/controls/BitmapResources.h"
#include "app/ui/controls/CUniListBox.h"
#include "controls/tooltip/CGraphToolTipCtrl.h"
#include "uikit/MessageBoxes.h"
#include "tests/app/editcmds/layout/LayoutFixture.h"
#include "tests/core/templatetext/TestLogo.h"

using qx::test::FindControl;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;
using Palette = CGraphBitmapButtonToolbarDialog;

namespace {

// The editor window's controller as the palette reaches it: every command it got.
class RecordingController : public CGraphController {
public:
    using CGraphController::CGraphController;
    // Records first and then passes the id on, so the tools really change and the tool mode can be
    // checked as well as the log.
    bool OnCommand(int id) override
    {
        commands.push_back(id);
        return CGraphController::OnCommand(id);
    }
    std::vector<int> commands;
};

// Owns the window side of the palette. The palette gets a raw pointer to the graph window, which
// is itself built on the viewport and the controller, so the order of creation and release
// matters.
class ToolPalette : public qx::test::LayoutTest {
protected:
    void SetUp() override
    {
        // The base comes first: it provides the viewport and the editor that the following lines
        // use.
        LayoutTest::SetUp();
        windowController = std::make_unique<RecordingController>(*viewport);
        graphWnd = std::make_unique<CGraphWnd>(*viewport, *windowController);
        palette = std::make_unique<Palette>();
        palette->SetGraphWnd(graphWnd.get());
        palette->SetLayoutEditor(&editor);
        palette->show();
        QApplication::processEvents();
        // Commands sent while the palette was wired up and shown do not belong to a test, so each
        // one starts with an empty log.
        windowController->commands.clear();
    }
    void TearDown() override
    {
        // Releases in reverse order of creation, so that no object outlives the one it points to,
        // and the base's viewport goes last.
        palette.reset();
        graphWnd.reset();
        windowController.reset();
        LayoutTest::TearDown();
    }
    // The first entry is the picture of the unpressed state. An active tool has its pressed
    // picture put in that place.
    int NormalBitmap(int id) const { return palette->GetButton(id)->GetBitmaps()[0]; }

    std::unique_ptr<RecordingController> windowController;
    std::unique_ptr<CGraphWnd> graphWnd;
    std::unique_ptr<Palette> palette;
};

TEST_F(ToolPalette, ToolsTellTheCtrlKeyFirstAndShowPressed)
{
    struct Case {
        int button;
        bool ctrl;
        // Expected ids in order: 49016 with Ctrl down or 49017 without, then the tool's own
        // command. The selection tool sends its command alone.
        std::vector<int> commands;
        int active;
    };
    const Case cases[] = {
        {Palette::IDC_RECT, true, {49016, 44524}, 17338},
        {Palette::IDC_ELLIPSE, false, {49017, 44516}, 17359},
        {Palette::IDC_ZOOM, false, {49017, 44553}, 17336},
        {Palette::IDC_MATRIX, true, {49016, 48506}, 17348},
        {Palette::IDC_SELECT, true, {44525}, 17334},  // no Ctrl notice
    };
    // The first round compares with the selection button, which must show its normal picture once
    // the rectangle tool is chosen.
    int previous = Palette::IDC_SELECT;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The fixture's key state is read during the dispatch, so it must be set before it.
        ctrlDown = c.ctrl;
        windowController->commands.clear();
        palette->DispatchCommand(c.button);
        EXPECT_EQ(windowController->commands, c.commands);
        EXPECT_EQ(palette->GetActiveButton(), palette->GetButton(c.button));
        EXPECT_EQ(NormalBitmap(c.button), c.active);
        // When the same button is pressed twice in a row its picture stays pressed, so there is no
        // earlier tool to compare.
        if (previous != c.button) {
            const auto& buttons = Palette::Buttons();
            const auto before = std::find_if(buttons.begin(), buttons.end(), [&](const auto& b) { return b.id == previous; });
            EXPECT_EQ(NormalBitmap(previous), before->bitmaps[0]) << "the previous tool shows its normal picture again";
        }
        previous = c.button;
    }
    // The last case was the selection tool, and its command went through to the real controller.
    EXPECT_EQ(windowController->Tools().GetToolMode(), CGraphController::kToolSelect);
}

TEST_F(ToolPalette, LogoToolNeedsLogosAndHandsTheChosenNameOn)
{
    palette->DispatchCommand(Palette::IDC_RECT);
    windowController->commands.clear();
    // With no logos the palette shows a message and stops before anything is sent, not even the
    // Ctrl notice.
    logoCount = 0;
    ModalHost::Expect(qx::ui::IDOK);
    palette->DispatchCommand(Palette::IDC_LOGO);
    EXPECT_EQ(LastMessage(), "Es ist kein Logo in der Datenbank vorhanden.");
    EXPECT_EQ(palette->GetActiveButton(), palette->GetButton(Palette::IDC_RECT)) << "the previous tool stays";
    EXPECT_TRUE(windowController->commands.empty());

    qx::test::AddVectorLogo(db, "a\"b", 20000, 10000);
    logoCount = 1;
    ModalHost::Expect(qx::ui::IDCANCEL);
    palette->DispatchCommand(Palette::IDC_LOGO);
    EXPECT_EQ(palette->GetActiveButton(), palette->GetButton(Palette::IDC_RECT));
    // On cancel the Ctrl notice has already gone out, but the tool command has not, and the
    // rectangle tool stays active.
    EXPECT_EQ(windowController->commands, (std::vector<int>{49017}));

    windowController->commands.clear();
    calls.clear();
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [](QWidget& shown) {
                                      EXPECT_EQ(shown.windowTitle().toStdString(), "Logo auswählen");
                                  }});
    palette->DispatchCommand(Palette::IDC_LOGO);
    // The chosen name lands in the fixture's controller, while the tool commands go to the
    // window's controller.
    EXPECT_EQ(controller->Tools().GetLogoName(), "a\"b");
    EXPECT_EQ(windowController->commands, (std::vector<int>{49017, 48502}));
    EXPECT_EQ(palette->GetActiveButton(), palette->GetButton(Palette::IDC_LOGO));
    EXPECT_EQ(NormalBitmap(Palette::IDC_LOGO), 17346);
    // The parameter dialog is registered and then cleared again, so nothing stays registered after
    // the logo dialog.
    EXPECT_EQ(calls, (std::vector<std::string>{"parameter dialog set", "parameter dialog cleared"}));
}

TEST_F(ToolPalette, PictureFallsBackToTheDrawnLaserAndTipsAreRegistered)
{
    const QImage expected = qx::appui::LoadBitmapResource(qx::editcmds::kLaserPicture);
    ASSERT_FALSE(expected.isNull());
    const QPixmap shown = palette->GetPicture()->pixmap();
    // Image comparison also depends on the pixel format, so the pixmap's image is converted to
    // that of the resource first.
    EXPECT_EQ(shown.toImage().convertToFormat(expected.format()), expected);
    EXPECT_EQ(palette->GetToolTips()->GetText(palette->GetButton(Palette::IDC_TEXT)).toStdString(), "Werkzeug Text");
    EXPECT_EQ(palette->GetToolTips()->GetText(palette->GetPicture()).toStdString(),
              "Öffnet den Dialog für eine direkte Markierung");
    EXPECT_FALSE(palette->GetButton(Palette::IDC_SPLINE)->isEnabled());
    EXPECT_FALSE(palette->GetButton(Palette::IDC_TOOLBOX)->isEnabled());

    // Each switch acts on one control: the matrix tool on its button, test marking on the picture
    // that opens the dialog.
    palette->EnableMatrixTool(false);
    palette->EnableTestMarking(false);
    EXPECT_FALSE(palette->GetButton(Palette::IDC_MATRIX)->isEnabled());
    EXPECT_FALSE(palette->GetPicture()->isEnabled());
    palette->EnableMatrixTool(true);
    palette->EnableTestMarking(true);
    EXPECT_TRUE(palette->GetButton(Palette::IDC_MATRIX)->isEnabled());

    const QImage grab = qx::test::SaveGrab(*palette, "tool-palette");
    EXPECT_EQ(grab.width(), palette->width());
}

TEST_F(ToolPalette, DragKeepsTwentyPixelsOnTheWorkArea)
{
    const QRect work(0, 0, 1920, 1040);
    // For this size a place is allowed when more than 20 pixels stay visible on each axis. At x =
    // -74, 95 - 74 = 21 remain; at -75 only 20, which is refused. On the right 1920 - 1899 = 21
    // passes and 1900 fails. Vertically 350 - 329 = 21 and 1040 - 1019 = 21 are the last allowed
    // places.
    const QSize size(95, 350);
    struct Case {
        QPoint topLeft;
        bool allowed;
    };
    for (const Case& c : {Case{{100, 100}, true}, Case{{-74, 0}, true}, Case{{-75, 0}, false},
                          Case{{1899, 0}, true}, Case{{1900, 0}, false}, Case{{0, -329}, true},
                          Case{{0, -330}, false}, Case{{0, 1019}, true}, Case{{0, 1020}, false}})
        EXPECT_EQ(Palette::IsPlaceAllowed(c.topLeft, size, work), c.allowed) << c.topLeft.x() << "," << c.topLeft.y();
}

TEST_F(ToolPalette, InfoOpensTheClassicDialogWhenConfiguredWithEditorCommandsOff)
{
    for (bool classic : {true, false}) {
        classicInfo = classic;
        calls.clear();
        ModalHost::Reset();
        ModalHost::Expect(qx::ui::IDOK);
        palette->DispatchCommand(Palette::IDC_INFO);
        ASSERT_FALSE(ModalHost::Log().empty());
        // The newest log entry is the box just shown; its text tells the two variants apart.
        const std::string shown = ModalHost::Log().back().text;
        EXPECT_EQ(shown.find("Classic") != std::string::npos, classic) << shown;
        // Editor commands are switched off and on again around either variant, and they must come
        // back on after the dialog closes.
        EXPECT_EQ(calls, (std::vector<std::string>{"commands off", "commands on"}));
    }
}

TEST_F(ToolPalette, ParameterEditorRefreshesUnderTheLiveTemplateFlag)
{
    bool liveDuringRefresh = false;
    // Samples the flag from inside the refresh, the one moment it should be set; afterwards the
    // model must show it cleared again.
    editor.onRefresh = [&] { liveDuringRefresh = model->IsLiveTemplates(); };
    parameterResult = qx::ui::IDOK;
    palette->DispatchCommand(Palette::kCmdParameterEditor);
    // Opening the editor is logged by the fixture, the resulting refresh and redraw by the layout
    // editor.
    EXPECT_EQ(calls, (std::vector<std::string>{"parameter editor"}));
    EXPECT_TRUE(liveDuringRefresh);
    EXPECT_FALSE(model->IsLiveTemplates());
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"page refreshed", "redraw"}));

    // Cancelled: only a job with its own parameter sets is reloaded.
    parameterResult = qx::ui::IDCANCEL;
    editor.calls.clear();
    palette->DispatchCommand(Palette::IDC_PARAM);
    EXPECT_TRUE(editor.calls.empty());
    // The same cancelled result now leads to a reload, so the flag alone makes the difference
    // between the two presses.
    needsReload = true;
    palette->DispatchCommand(Palette::IDC_PARAM);
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"reload"}));
}

TEST_F(ToolPalette, ProductAndTestDialogsRunFromTheirButtons)
{
    // Set before the new palette is connected to the editor; the palette from SetUp was connected
    // without it. The kind becomes the title, which lets a callback tell which dialog it was
    // given.
    editor.makeDialog = [](const std::string& kind) {
        auto dialog = std::make_unique<CUnicodeDialog>();
        dialog->setWindowTitle(QString::fromStdString(kind));
        return dialog;
    };
    Palette fresh;
    fresh.SetGraphWnd(graphWnd.get());
    fresh.SetLayoutEditor(&editor);
    fresh.show();
    QApplication::processEvents();

    // "Angle" changed by the product dialog: one redraw; unchanged or cancelled: none.
    struct Case {
        // The front entry is the angle as currently read. The callback drops it, so {"0", "90"}
        // reads 0 before the dialog and 90 after it.
        std::vector<std::string> angles;
        int result;
        int redraws;
    };
    for (const Case& c : {Case{{"0", "90"}, qx::ui::IDOK, 1}, Case{{"0", "0"}, qx::ui::IDOK, 0},
                          Case{{"0", "90"}, qx::ui::IDCANCEL, 0}}) {
        editor.calls.clear();
        angles = c.angles;
        ModalHost::Expect(ModalAnswer{c.result, {}, [this](QWidget&) { angles.erase(angles.begin()); }});
        fresh.DispatchCommand(Palette::IDC_PRODUCT);
        // Only redraws are counted, as the editor may log other calls during the same command.
        EXPECT_EQ(std::count(editor.calls.begin(), editor.calls.end(), "redraw"), c.redraws);
    }

    editor.calls.clear();
    ModalHost::Expect(ModalAnswer{qx::ui::IDCANCEL, {}, [](QWidget& shown) {
                                      EXPECT_EQ(shown.windowTitle().toStdString(), "test");
                                  }});
    fresh.OnTestMarking();
    // The template is written even though the dialog is cancelled, and nothing else is asked of
    // the editor.
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"template written"}));

    fresh.DispatchCommand(Palette::IDC_TOOLBOX);
    EXPECT_EQ(editor.calls.back(), "toolbar 1");
}

}  // namespace
