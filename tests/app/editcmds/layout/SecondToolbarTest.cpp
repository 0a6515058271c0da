// The editor's second toolbar: button states, forwarding, the template flows as far as
// they go without the automation server (the rest in the panel's tests), the printed
// page's geometry and the grab.
#include <gtest/gtest.h>

#include <QImage>

#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/editcmds/layout/LayoutBitmaps.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/MatrixCellEdit.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/ui/dbclient/IFileManager.h"
#include "controls/tooltip/CGraphToolTipCtrl.h"
#include "core/templatetext/CTemplate.h"
#include "platform/diagram/History.h"
#include "uikit/MessageBoxes.h"
#include "tests/app/editcmds/layout/LayoutFixture.h"
#include "tests/app/editor/EditorFixtures.h"
#include "tests/app/ui/dbclient/QuietFileManager.h"

namespace {

using qx::ui::ModalHost;
using T = CGraphSecondToolbar;
// Model units per millimetre: 10 * kBarMm is a side of 10 mm.
constexpr int kBarMm = 10000;

// A file manager that counts auto-saves and reports 0 for each, so tests can tell whether the
// toolbar asked for one.
class CountingFiles final : public qx::test::QuietFileManager {
public:
    // The comma operator counts first and then yields the 0 that is returned.
    int AutoSave(bool) override { return ++autoSaves, 0; }
    int autoSaves = 0;
};

// Fixture with the toolbar shown on an editor double that logs its calls as text. The client gets
// a plain pointer to the files member, which therefore has to be taken back before the fixture
// ends.
class SecondToolbar : public qx::test::LayoutTest {
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        client->SetFileManager(&files);
        toolbar = std::make_unique<T>();
        toolbar->SetLayoutEditor(&editor);
        toolbar->show();
    }
    void TearDown() override
    {
        // The toolbar goes first, while the client still has its file manager; then the client
        // lets go of the manager, and the base class follows.
        toolbar.reset();
        client->SetFileManager(nullptr);
        LayoutTest::TearDown();
    }
    // Needs an id the toolbar really has, as the button is used without a null check.
    bool Enabled(int id) const { return toolbar->GetButton(id)->isEnabled(); }
    // Compares whole entries: \"store quiet\" does not match \"store asking\".
    bool Called(const std::string& call) const
    {
        return std::find(editor.calls.begin(), editor.calls.end(), call) != editor.calls.end();
    }
    // Adds a square of 10 mm whose left edge is at the given position. The model owns the node,
    // and the returned pointer serves for selecting it.
    qx::diagram::Node* AddRect(int left)
    {
        return model->Append(qx::test::Rect(1, left, 0, left + 10 * kBarMm, 10 * kBarMm));
    }

    CountingFiles files;
    std::unique_ptr<T> toolbar;
};

// Walks the toolbar's own button table, so a new row is covered without a change here. A row with
// tooltip 0 must have no tool tip registered.
TEST_F(SecondToolbar, RegistersWithTheControllerAndLoadsItsPictures)
{
    EXPECT_EQ(controller->GetToolbar(), toolbar.get());
    for (const T::Button& b : T::Buttons()) {
        auto* button = toolbar->GetButton(b.id);
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_EQ(button->GetBitmaps()[0], b.bitmaps[0]);
        EXPECT_EQ(toolbar->GetToolTips()->HasTool(button), b.tooltip != 0) << b.id;
    }
    EXPECT_EQ(toolbar->GetToolTips()->GetText(toolbar->GetButton(T::IDC_CENTER)),
              QString::fromUtf8("Objekte zentrieren (Strg+Shift+C)"));
    EXPECT_FALSE(toolbar->GetButton(T::IDC_HIDE)->isVisible());
}

// Copying, cutting, centring and changing the order need one selected object, grouping needs two,
// and two loose rectangles offer nothing to ungroup.
TEST_F(SecondToolbar, SelectionDecidesTheArrangementButtons)
{
    qx::diagram::Node* a = AddRect(0);
    qx::diagram::Node* b = AddRect(20 * kBarMm);
    struct Case {
        const char* name;
        std::vector<qx::diagram::Node*> selection;
        bool copy, group, ungroup;
    } cases[] = {
        {"nothing", {}, false, false, false},
        {"one rectangle", {a}, true, false, false},
        {"two rectangles", {a, b}, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->SelectComponents(c.selection);
        // The selection was made on the controller directly, so the button states are brought up
        // to date by hand.
        toolbar->Refresh();
        for (int id : {T::IDC_COPY, T::IDC_CUT, T::IDC_FRONT, T::IDC_BACK, T::IDC_CENTER})
            EXPECT_EQ(Enabled(id), c.copy) << id;
        EXPECT_EQ(Enabled(T::IDC_GROUP), c.group);
        EXPECT_EQ(Enabled(T::IDC_UNGROUP), c.ungroup);
    }
    // Grouping through the toolbar: one group selected, ungroup becomes possible; undo
    // follows the log.
    EXPECT_FALSE(Enabled(T::IDC_UNDO));
    // No Refresh follows: a command forwarded through the toolbar has to update the buttons by
    // itself, which the checks after the undo rely on too.
    toolbar->OnForward(T::IDC_GROUP);
    ASSERT_EQ(controller->GetView().GetSelection().size(), 1u);
    EXPECT_TRUE(controller->GetView().GetSelection().front()->IsGroup());
    EXPECT_TRUE(Enabled(T::IDC_UNGROUP));
    EXPECT_TRUE(Enabled(T::IDC_UNDO));
    EXPECT_FALSE(Enabled(T::IDC_REDO));
    toolbar->OnForward(T::IDC_UNDO);
    EXPECT_FALSE(Enabled(T::IDC_UNDO));
    EXPECT_TRUE(Enabled(T::IDC_REDO));
}

// Takes one toolbar through four states in turn: normal, inside a matrix cell, without a matching
// job, and with a locked template. The rectangle stays selected, so changes come from the state
// and not from the selection.
TEST_F(SecondToolbar, TemplateButtonsFollowTheDatabaseAndTheCellEdit)
{
    qx::diagram::Node* a = AddRect(0);
    controller->SelectComponents({a});
    toolbar->Refresh();
    for (int id : {T::IDC_NEW, T::IDC_OPEN, T::IDC_SAVE, T::IDC_PRINT})
        EXPECT_TRUE(Enabled(id)) << id;

    // Editing inside a matrix cell.
    CGraphMatrixComponent matrix;
    std::vector<qx::diagram::Node*> cell;
    // The controller is handed pointers to the two locals above, so the cell edit is ended with
    // null pointers further down, before they go out of scope.
    controller->Cells().BeginCellEdit(&matrix, &cell, {0, 0, 100 * kBarMm, 100 * kBarMm});
    toolbar->Refresh();
    // Centring is off inside a cell together with the template commands, while copying stays
    // possible.
    for (int id : {T::IDC_NEW, T::IDC_OPEN, T::IDC_SAVE, T::IDC_PRINT, T::IDC_CENTER})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(T::IDC_COPY));
    controller->Cells().BeginCellEdit(nullptr, nullptr, {});
    toolbar->Refresh();
    EXPECT_TRUE(Enabled(T::IDC_CENTER));

    // No actual order: nothing to save or print.
    client->SetActualJobName("Nowhere");
    // Opening needs no current job and so stays enabled.
    toolbar->Refresh();
    EXPECT_FALSE(Enabled(T::IDC_SAVE));
    EXPECT_FALSE(Enabled(T::IDC_PRINT));
    EXPECT_TRUE(Enabled(T::IDC_OPEN));
    EXPECT_FALSE(Enabled(T::IDC_PASTE));

    // A locked template cannot be saved; it can be printed.
    client->SetActualJobName("Job");
    // The lock is found by name: the entry is called \"Job\" like the current job.
    auto* templ = new CTemplate(&db);
    templ->SetEditLock(true);
    ASSERT_TRUE(db.InsertEntry(templ, "Template", "Job"));
    toolbar->Refresh();
    EXPECT_FALSE(Enabled(T::IDC_SAVE));
    EXPECT_TRUE(Enabled(T::IDC_PRINT));
}

// Each of the three flows must stop at a single message. The editor is marked as changed so that a
// flow that went on would have something to store, which the empty call log rules out.
TEST_F(SecondToolbar, WithoutTheLaserConnectionTheFlowsChangeNothing)
{
    editor.connected = false;
    editor.changed = true;
    struct Case {
        void (T::*handler)();
        const char* text;
    } cases[] = {
        {&T::OnNewTemplate, "Die Verbindung hat sich getrennt! Es können keine Vorlagen geöffnet oder erstellt werden."},
        {&T::OnOpenTemplate, "Die Verbindung hat sich getrennt! Es können keine Vorlagen geöffnet oder erstellt werden."},
        {&T::OnSaveMenu, "Die Verbindung hat sich getrennt! Es können keine Daten gespeichert werden."},
    };
    for (const Case& c : cases) {
        // Clears the log, so that the count of one below belongs to this handler alone.
        ModalHost::Reset();
        ModalHost::Expect(qx::ui::IDOK);
        ((*toolbar).*c.handler)();
        ASSERT_EQ(ModalHost::Log().size(), 1u);
        EXPECT_EQ(ModalHost::Log().back().text, c.text);
    }
    EXPECT_TRUE(editor.calls.empty());
    EXPECT_EQ(files.autoSaves, 0);
}

// Choosing save from the menu stores quietly, with no box but the menu itself. Exactly one side
// auto-saves: if the store has already done so, the toolbar adds none (0); otherwise it makes one
// (1).
TEST_F(SecondToolbar, SaveStoresWithoutAQuestion)
{
    for (bool autoSaved : {false, true}) {
        SCOPED_TRACE(autoSaved);
        ModalHost::Reset();
        editor.calls.clear();
        files.autoSaves = 0;
        editor.storeAutoSaves = autoSaved;
        // The answer to a menu is the id of the chosen command, which the logged menu text lists
        // after each entry.
        ModalHost::Expect(T::kCmdSave);
        toolbar->OnSaveMenu();
        ASSERT_EQ(ModalHost::Log().size(), 1u);
        EXPECT_EQ(ModalHost::Log().front().kind, qx::ui::ModalKind::Menu);
        EXPECT_EQ(ModalHost::Log().front().text, "Speichern=49029;Speichern unter ...=49030;");
        EXPECT_EQ(editor.calls, (std::vector<std::string>{"store quiet"}));
        EXPECT_EQ(files.autoSaves, autoSaved ? 0 : 1);
    }
}

// Saving under a new name parses the text first. The first text lacks its closing bracket and must
// stop the flow before anything is written; the second one reads and gets further.
TEST_F(SecondToolbar, SaveAsOfATextThatDoesNotParseCreatesNoJob)
{
    editor.templateText = "Rect(1,2";
    ModalHost::Expect(T::kCmdSaveAs);
    ModalHost::Expect(qx::ui::IDOK);  // the name dialog, preset with the actual job's name
    toolbar->OnSaveMenu();
    // At least two entries, the menu and the name dialog; more messages may follow them.
    ASSERT_GE(ModalHost::Log().size(), 2u);
    EXPECT_EQ(ModalHost::Log()[1].caption, "Vorlage speichern unter ...");
    EXPECT_FALSE(Called("parsed text"));
    EXPECT_FALSE(Called("reload"));
    // The same with a text that reads: it is written anew (the job itself needs the server).
    editor.templateText = "Rect(uid=\"r1\",0.000,0.000:10.000:5.000:0,0)\n";
    ModalHost::Expect(T::kCmdSaveAs);
    ModalHost::Expect(qx::ui::IDOK);
    toolbar->OnSaveMenu();
    EXPECT_TRUE(Called("parsed text"));
    // A cancelled save leaves the edits changed.
    EXPECT_FALSE(Called("stored state"));
    // Neither attempt may switch the current job.
    EXPECT_EQ(client->GetActualJobName(), "Job");
}

// Two starts of the same flow: first with unsaved changes, then with a template that is itself new
// and was never stored.
TEST_F(SecondToolbar, NewTemplateKeepsOrDropsTheChangesFirst)
{
    // Changes stored on Yes, with an auto-save; the name dialog cancelled changes no job.
    editor.changed = true;
    // Answers are used in the order queued: Yes to the question about the changes, then cancel in
    // the name dialog.
    ModalHost::Expect(qx::ui::IDYES);
    ModalHost::Expect(qx::ui::IDCANCEL);
    toolbar->OnNewTemplate();
    ASSERT_EQ(ModalHost::Log().size(), 2u);
    EXPECT_EQ(ModalHost::Log()[0].text, "Wollen Sie die Änderung in der Vorlage speichern?");
    EXPECT_EQ(ModalHost::Log()[1].caption, "Vorlage erstellen");
    // The store comes before the name dialog, so cancelling the latter does not take it back.
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"store quiet"}));
    EXPECT_EQ(files.autoSaves, 1);

    // A pending new template the user drops is reloaded when no other one is made.
    ModalHost::Reset();
    editor.calls.clear();
    editor.changed = false;
    editor.newTemplate = true;
    // The double reports that nothing was stored. With the name dialog cancelled as well, the old
    // state has to be reloaded, in just this order of calls.
    editor.storeResult = false;
    ModalHost::Expect(qx::ui::IDCANCEL);
    toolbar->OnNewTemplate();
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"store asking", "reload"}));
}

// The scale is set by the tighter direction and used for both. 100 mm across 800 pixels is 8
// pixels per millimetre, so 50 mm of height end at pixel 400.
TEST_F(SecondToolbar, PrintedPageFillsThePrintableAreaAlikeInBothDirections)
{
    // 100 mm x 50 mm of rectangles on a square page: the width fills it, the height half.
    model->Append(qx::test::Rect(1, 0, 0, 100 * kBarMm, 50 * kBarMm));
    QImage page(800, 800, QImage::Format_RGB32);
    page.fill(Qt::white);
    ASSERT_TRUE(T::PrintLayout(page, *viewport, T::kCmdPrintAll));
    page.save(QString::fromStdString((qx::test::GrabFolder() / "printed-page.png").string()));
    auto ink = [&page](int x, int y) { return page.pixelColor(x, y) != QColor(Qt::white); };
    // Both ends of the ranges are included. A few pixels of width allow for rounding and line
    // thickness, as with 397 to 402 around the expected 400.
    auto anyInk = [&](int x0, int x1, int y0, int y1) {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                if (ink(x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE(anyInk(0, 2, 100, 300));      // left edge
    EXPECT_TRUE(anyInk(797, 799, 100, 300));  // right edge
    EXPECT_TRUE(anyInk(300, 500, 0, 2));      // top edge
    EXPECT_TRUE(anyInk(300, 500, 397, 402));  // bottom edge at half the height
    // Starts at 420 to keep clear of the bottom line.
    EXPECT_FALSE(anyInk(300, 500, 420, 799)); // nothing below it
    EXPECT_FALSE(ink(400, 200));              // an outline, not a fill

    // Nothing to print: no page.
    model->Reset();
    // With an empty model there is no extent to scale, and the result reports that no page was
    // printed.
    EXPECT_FALSE(T::PrintLayout(page, *viewport, T::kCmdPrintAll));
}

// A move is taken as a whole or refused as a whole. Once too little of the toolbar would remain on
// the work area, it keeps its last position and is not pushed to the edge.
TEST_F(SecondToolbar, DraggingKeepsTwentyPixelsOnTheWorkArea)
{
    toolbar->move(100, 100);
    // The grab point lies 5 pixels inside the corner. That offset is kept while dragging, so
    // moving the mouse by 40 and 30 takes the corner from 100, 100 to 140, 130.
    const QPoint grab = toolbar->pos() + QPoint(5, 5);
    toolbar->BeginDrag(grab);
    toolbar->DragTo(grab + QPoint(40, 30));
    EXPECT_EQ(toolbar->pos(), QPoint(140, 130));
    // Far beyond the left edge: the toolbar stays where it was.
    toolbar->DragTo(QPoint(-toolbar->width() - 500, grab.y()));
    EXPECT_EQ(toolbar->pos(), QPoint(140, 130));
    toolbar->EndDrag();
    EXPECT_FALSE(toolbar->IsDragging());
}

// The expected size is given in dialog units and converted, so it follows the font's measure. The
// colour is probed at the lower left edge, away from the buttons.
TEST_F(SecondToolbar, GrabShowsTheButtonRowOnTheToolbarColour)
{
    EXPECT_EQ(toolbar->width(), CUnicodeDialog::DluX(359));
    EXPECT_EQ(toolbar->height(), CUnicodeDialog::DluY(28));
    const QImage grab = qx::test::SaveGrab(*toolbar, "second-toolbar");
    EXPECT_EQ(qx::test::PixelAt(grab, 1, grab.height() - 2), (qx::test::Rgb{234, 234, 234}));
    EXPECT_EQ("", qx::test::ClippedTexts(*toolbar));
}

}  // namespace
