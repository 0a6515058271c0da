/*
 * Drives the editor controller through command ids, mouse and key calls and the clipboard, then
 * checks the model, the selection, the undo history and the calls that reach the panel. A fresh
 * fixture per test chains the model, a viewport over it and a controller over that, with a
 * recording panel and a command factory attached by pointer. Components put in through the fixture
 * go straight into the model and leave no history, so what can be undone afterwards comes from the
 * controller. Cell editing works on a plain vector owned by the fixture, which the controller
 * changes while a matrix cell is open. Logical y grows upwards and pixel y downwards, so tests
 * convert points through the viewport and must set zoom and origin first. Clipboard, modal answers
 * and the component text reader are process-wide and are reset around each fixture test.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>
#include <cmath>
#include <map>
#include <random>

#include "app/components/CGraphBBSplineComponent.h"
#include "core/orders/COrder.h"
#include "uikit/CommandMenu.h"
#include "app/editor/ContextMenus.h"
#include "app/shell/AppServices.h"
#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editcmds/CGraphEditorCommandFactory.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/CGraphWnd.h"
#include "app/editor/CreationTools.h"
#include "app/editor/DisplaySwitches.h"
#include "app/editor/EditCommands.h"
#include "app/editor/MatrixCellEdit.h"
#include "tests/app/editor/EditorWindowsStub.h"
#include "app/editorbase/CGraphComponentProperties.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editorbase/CLayerList.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/editorbase/IComponentTextReader.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CSerial.h"
#include "core/persist/Guid.h"
#include "core/templatetext/CTemplate.h"
#include "platform/diagram/EditSwitches.h"
#include "platform/diagram/KitCommands.h"
#include "diagramview/KitClipboard.h"
#include "platform/sys/BinArchive.h"
#include "uikit/ModalHost.h"
#include "tests/app/editor/EditorFixtures.h"
#include "tests/app/editorbase/EditorBaseFixtures.h"
#include "tests/support/TestFonts.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::diagram::IntPoint;
using qx::diagram::IntRect;
using qx::diagram::Node;
using qx::ui::ModalHost;
namespace view = qx::diagram::view;

namespace ctltest {

// The panel as the controller sees it: what it was told, and switches the test sets.
class RecordingPanel final : public qx::test::EditorWindowsStub {
public:
    QWidget* GetWindow(Window) override { return nullptr; }
    bool StoreTemplate() override { return true; }
    void ReloadTemplate() override {}
    void UpdateControls() override { ++controlUpdates; }
    void ShowPropertyContainer(int) override { ++shows; }
    void SetModel(CGraphModel* m) override { model = m; }
    void SelectPage(int p) override
    {
        page = p;
        pages.push_back(p);
    }
    // Keeps the fact of the call apart from its value, because null is a legitimate argument: it
    // is what a selection of none or several components passes.
    void SetComponent(Node* c) override
    {
        component = c;
        componentSet = true;
    }
    Node* GetComponent() const override { return component; }
    int GetActivePage() const override { return page; }
    // Keeps only the last text per field id. Tests read the map with operator[], so a field that
    // was never written compares as an empty string and fails the check instead of throwing.
    void SetPageText(int id, const std::u16string& text) override { texts[id] = text; }
    bool CanChangeAspect() const override { return aspect; }
    bool IsKeepProportions() const override { return keep; }
    void ZoomInAt(QPoint p) override { zoomIn.push_back(p); }
    void ZoomOutAt(QPoint p) override { zoomOut.push_back(p); }
    void SetDragged() override { ++dragged; }
    void EnableZoomToSelection(bool on) override { zoomToSelection = on; }
    void EnableEditing(bool on) override { enables.push_back(on); }
    // Writes the kind before answering, also when projectionOk is false. A cancelled dialog has
    // therefore changed the property it was given, and the caller must not let that reach the
    // component.
    bool EditProjection(const Node&, qx::diagram::Property& projection) override
    {
        ++projectionDialogs;
        if (auto* settings = dynamic_cast<CGraphComponentProperties*>(&projection))
            settings->m_nKind = projectionKind;
        return projectionOk;
    }

    int projectionDialogs = 0;
    int projectionKind = 1;
    bool projectionOk = true;
    // Starts at -1, which is no page. GetActivePage answers from the same variable that SelectPage
    // writes, so a test can assign it to pretend that a page is open, and the controller's next
    // page change overwrites it.
    int page = -1;
    std::vector<int> pages;
    Node* component = nullptr;
    bool componentSet = false;
    CGraphModel* model = nullptr;
    int shows = 0;
    int controlUpdates = 0;
    std::map<int, std::u16string> texts;
    bool aspect = true, keep = false;
    std::vector<QPoint> zoomIn, zoomOut;
    int dragged = 0;
    bool zoomToSelection = false;
    // One entry per EnableEditing call, in order, so a test can tell disabled and enabled again
    // from never touched.
    std::vector<bool> enables;
};

// A controller whose drag loop answers what the test says (none: the platform's).
class TestController : public CGraphController {
public:
    using CGraphController::CGraphController;
    std::optional<Qt::DropAction> dragAnswer;
    int drags = 0;

protected:
    // Counts the drag before answering, so even a drag handed on to the platform is seen. With
    // dragAnswer set no real drag loop runs and the caller gets the chosen action at once.
    Qt::DropAction ExecDrag(QDrag& drag, Qt::DropActions actions) override
    {
        ++drags;
        return dragAnswer ? *dragAnswer : CGraphController::ExecDrag(drag, actions);
    }
};

// The qualified call sets the name kept by Node, which is the one that chooses the property page.
// The component's own SetName sets something else, the name that GetComponentName returns.
std::unique_ptr<CGraphRectComponent> NamedRect(int left, int top, int right, int bottom, const char* type = "RectComponent")
{
    auto rect = qx::test::Rect(0, left, top, right, bottom);
    rect->Node::SetName(type);
    return rect;
}

// Goes through UTF-8 so that literals with a degree sign compare correctly with the UTF-16 texts
// the panel receives.
std::u16string U(const char* text) { return QString::fromUtf8(text).toStdU16String(); }

// Fixture for nearly all tests here. The base supplies the services, the database and the client
// with an actual job; a test that needs no job empties the job name itself.
class Controller : public qx::test::EditorDatabase {
protected:
    void SetUp() override
    {
        // The base must come first, because the model is built from the services it prepares.
        EditorDatabase::SetUp();
        // Queued answers and logged messages outlive a test, as does the clipboard; without
        // clearing them a test could consume an answer or paste data left by the previous one.
        ModalHost::Reset();
        QGuiApplication::clipboard()->clear();
        model = std::make_unique<CGraphModel>(services);
        auto layers = std::make_unique<CLayerList>();
        layers->AddDefaultLayer();
        model->SetLayerList(std::move(layers));
        viewport = std::make_unique<CGraphViewport>(*model);
        viewport->SetClientSize({600, 400});
        // The upper limit has to admit the 10000 percent that the zoom rectangle test sets.
        viewport->SetZoomLimits(8, 10001);
        viewport->SetZoomPercent(100);
        // With y growing upwards this is the top left corner of the view. It puts logical (0, 0)
        // inside the window, so tests can press on components placed near the origin.
        viewport->SetOrigin({-1000000, 500000});
        // The paste tests depend on this spacing: each repeated paste is shifted by one grid step
        // of 20000 in both directions.
        viewport->SetGridSpacing(20000, 20000);
        controller = std::make_unique<TestController>(*viewport);
        controller->SetPanel(&panel);
        factory = std::make_unique<CGraphEditorCommandFactory>(*model);
        // The controller gets a bare pointer and the fixture stays the owner, so the factory has
        // to live as long as the controller may create commands.
        controller->Commands().SetCommandFactory(factory.get());
    }
    void TearDown() override
    {
        // The reader is a global setting; clearing it keeps it from reaching into the next test.
        qx::editor::SetComponentTextReader(nullptr);
        // Taken down against the direction of dependence: the controller refers to the viewport
        // and the factory, and the viewport and factory refer to the model. Releasing the model
        // earlier would leave the others with dead references.
        controller.reset();
        factory.reset();
        viewport.reset();
        model.reset();
        EditorDatabase::TearDown();
    }
    // Bypasses the commands, so nothing can be undone after it. The model owns the node; the
    // returned pointer is good only until the model drops it, for example in Reset.
    Node* Add(std::unique_ptr<Node> node) { return model->Append(std::move(node)); }
    // Uses the zoom and origin of the moment, so a point taken before the view changes no longer
    // marks the same place.
    QPoint Device(int x, int y) const { return viewport->LPtoDP(IntPoint{x, y}); }
    std::vector<Node*> Nodes() const
    {
        std::vector<Node*> nodes;
        for (const auto& n : model->GetNodes())
            nodes.push_back(n.get());
        return nodes;
    }
    // A matrix with one cell being edited: the rectangle and the cell's list.
    CGraphMatrixComponent* EnterCell(const IntRect& cell)
    {
        auto matrix = std::make_unique<CGraphMatrixComponent>();
        // The matrix reaches 100000 beyond the cell on each side, so there is room inside the
        // matrix but outside the edited cell.
        matrix->SetPoints({{cell.left - 100000, cell.top - 100000}, {cell.right + 100000, cell.bottom + 100000}});
        auto* raw = static_cast<CGraphMatrixComponent*>(Add(std::move(matrix)));
        // The controller keeps the address of cellList. Tests fill the vector after this call, and
        // deleting, grouping and pasting then change it in place.
        controller->Cells().BeginCellEdit(raw, &cellList, cell);
        return raw;
    }

    std::unique_ptr<CGraphModel> model;
    std::unique_ptr<CGraphViewport> viewport;
    std::unique_ptr<TestController> controller;
    std::unique_ptr<CGraphEditorCommandFactory> factory;
    // The controller holds only pointers to the panel and to cellList. Both are members, destroyed
    // after TearDown has released the controller.
    RecordingPanel panel;
    std::vector<Node*> cellList;
};

// --- state of the pages ----------------------------------------------------------------

TEST_F(Controller, OneSelectedComponentChoosesItsPageByTypeName)
{
    // Pairs of node name and expected page. The nodes are all rectangles, so the name alone
    // decides, and a name the controller does not know falls back to page 1.
    const std::pair<const char*, int> cases[] = {
        {"TextComponent", 0},    {"PolygonComponent", 4},  {"RectComponent", 5},  {"EllipseComponent", 6},
        {"BBSplineComponent", 7}, {"LogoComponent", 10},   {"MatrixComponent", 11}, {"SomethingElse", 1},
    };
    for (auto [name, page] : cases) {
        Node* node = Add(NamedRect(0, 0, 10000, 10000, name));
        controller->SelectComponents({node});
        EXPECT_EQ(panel.page, page) << name;
        EXPECT_EQ(panel.component, node) << name;
        EXPECT_EQ(panel.model, model.get());
    }
    // For barcodes the name is not enough: the code type splits them, with 20 leading to page 9
    // and 3 to page 8.
    for (int type : {3, 20}) {
        auto code = std::make_unique<CGraphBarcodeComponent>();
        code->Node::SetName("BarcodeComponent");
        code->GetSymbology()->SetCodeType(type);
        code->SetPoints({{0, 0}, {10000, 10000}});
        Node* node = Add(std::move(code));
        controller->SelectComponents({node});
        EXPECT_EQ(panel.page, type == 20 ? 9 : 8);
    }
}

TEST_F(Controller, NoneOrSeveralShowTheSelectionPageAndTheZoomToolTheZoomPage)
{
    Node* a = Add(NamedRect(0, 0, 10000, 10000));
    Node* b = Add(NamedRect(20000, 0, 30000, 10000));
    // Two components share no single property page, so the panel is told the selection page and a
    // null component, the same as for an empty selection.
    controller->SelectComponents({a, b});
    EXPECT_EQ(panel.page, 2);
    EXPECT_EQ(panel.component, nullptr);
    controller->SelectComponents({a});
    controller->DeselectAll();
    EXPECT_EQ(panel.page, 2);
    EXPECT_EQ(panel.component, nullptr);
    EXPECT_FALSE(controller->HasSelection());
    controller->OnCommand(CGraphController::kIdZoomTool);
    EXPECT_EQ(panel.page, 3);
    EXPECT_EQ(controller->State(), view::kStateZoomReady);
    // The zoom tool shows only in the view state; the tool mode stays 0, the value that the select
    // tool has too.
    EXPECT_EQ(controller->Tools().GetToolMode(), 0);
}

TEST_F(Controller, WithoutAnActualJobThePagesAreNotTouched)
{
    client->SetActualJobName("");
    Node* a = Add(NamedRect(0, 0, 10000, 10000));
    controller->SelectComponents({a});
    EXPECT_TRUE(controller->HasSelection());
    EXPECT_TRUE(panel.pages.empty());
    // Checks that SetComponent was never called, which a null component alone would not prove.
    EXPECT_FALSE(panel.componentSet);
}

// The controller asks the database client its model was handed, not the open editor's:
// an editor on a set of its own with an actual job offers the job's commands and pages
// while another editor, made after it and so the open session, has none, and the other
// way round.
TEST(ControllerServices, TheActualJobIsTheOneOfTheModelsClient)
{
    // The two rounds mirror each other. First the tested model's client has the job and the other
    // client has none, then the reverse, so an answer taken from the wrong client is wrong in both
    // rounds.
    for (const bool ownJob : {true, false}) {
        qx::shell::AppServiceSet services;
        CPerDatabase db;
        services.Database().SetDatabase(&db);
        services.Database().SetActualJobName("Own");
        ASSERT_TRUE(db.InsertEntry(new COrder(&db), "Order", "Own"));
        // The order stays in the database and only the job name is emptied, so the second round
        // differs from the first in nothing but the actual job.
        if (!ownJob)
            services.Database().SetActualJobName("");
        qx::shell::AppServiceSet others;
        CPerDatabase otherDb;
        others.Database().SetDatabase(ownJob ? nullptr : &otherDb);
        others.Database().SetActualJobName(ownJob ? "" : "Other");
        if (!ownJob) {
            ASSERT_TRUE(otherDb.InsertEntry(new COrder(&otherDb), "Order", "Other"));
        }
        {
            // The inner scope ends the controllers and models before the databases are detached
            // below.
            CGraphModel model(services.Get());
            CGraphViewport viewport(model);
            CGraphController controller(viewport);
            // Built last on purpose: the newest model's services become the open session, which
            // the assertion after it confirms before the menu is asked.
            CGraphModel otherModel(others.Get());
            ASSERT_EQ(&qx::editor::GetEditorServices()->database, &others.Database()) << "the open editor is the other";
            const qx::ui::CommandMenu menu = controller.Menus().BackgroundMenu();
            EXPECT_EQ(menu.IsEnabled(49034), ownJob) << "measuring follows the model's actual job";
            // Expected in both rounds, as this entry needs only a database and not an actual job.
            // It also shows that the menu is not simply disabled as a whole when the job is
            // absent.
            EXPECT_EQ(menu.IsEnabled(49104), true) << "the model's client has a database";
        }
        // The databases are declared after the service sets and so are destroyed before them.
        // Detaching them here keeps the sets from holding pointers to destroyed objects.
        others.Database().SetDatabase(nullptr);
        services.Database().SetDatabase(nullptr);
    }
}

// --- commands --------------------------------------------------------------------------

TEST_F(Controller, ToolCommandsSetTheirModesAndKitTools)
{
    // Command id, tool mode and view state. Several modes share one state: 2, 3, 5, 6 and 8 all
    // draw a rectangle, so the mode is what later tells which component is meant. The select tool
    // comes last and must bring the mode back to 0.
    const struct {
        int id, mode, state;
    } cases[] = {
        {44526, 2, view::kStateRectangle}, {44524, 3, view::kStateRectangle}, {44516, 4, view::kStateEllipse},
        {48500, 5, view::kStateRectangle}, {48501, 6, view::kStateRectangle}, {48506, 8, view::kStateRectangle},
        {48502, 7, view::kStatePlace},     {48507, 1, view::kStateLine},      {44525, 0, view::kStateSelect},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(controller->OnCommand(c.id));
        EXPECT_EQ(controller->Tools().GetToolMode(), c.mode) << c.id;
        EXPECT_EQ(controller->State(), c.state) << c.id;
    }
}

TEST_F(Controller, ChoosingAToolWhileMeasuringEndsTheMeasurementFirst)
{
    // GetActivePage answers with this value, so the controller finds the selection page open when
    // measuring starts.
    panel.page = IEditorWindows::kPageSelection;
    controller->OnCommand(CGraphController::kIdMeasureTool);
    controller->OnLButtonDown({}, QPoint(100, 100));
    controller->OnMouseMove({}, QPoint(150, 100));
    // The measuring line exists only as tracking of the view while the button is held; no
    // component stands for it.
    EXPECT_EQ(viewport->GetTracking().kind, view::Tracking::Kind::Line);
    controller->OnLButtonUp({}, QPoint(150, 100));
    controller->OnCommand(CGraphController::kIdRectangleTool);
    EXPECT_EQ(controller->Tools().GetToolMode(), 3);
    EXPECT_EQ(controller->State(), view::kStateRectangle);
    EXPECT_EQ(panel.pages.back(), IEditorWindows::kPageSelection);  // the toggle went to the selection page
}

TEST_F(Controller, EnablingFollowsSelectionHistoryAndGroups)
{
    Node* a = Add(NamedRect(0, 0, 10000, 10000));
    Node* b = Add(NamedRect(20000, 0, 30000, 10000));
    // The ids, as their effects in these tests show: 57643 undo, 57644 redo, 57632 delete, 57634
    // copy, 57635 cut, 57637 paste, 44536 group and 44550 ungroup.
    EXPECT_FALSE(controller->IsCommandEnabled(57643));
    EXPECT_FALSE(controller->IsCommandEnabled(57644));
    EXPECT_FALSE(controller->IsCommandEnabled(57632));
    EXPECT_FALSE(controller->IsCommandEnabled(44536));
    controller->SelectComponents({a});
    EXPECT_TRUE(controller->IsCommandEnabled(57632));
    // One component is enough to delete but not to group, and since it is no group it cannot be
    // ungrouped either.
    EXPECT_FALSE(controller->IsCommandEnabled(44536));
    EXPECT_FALSE(controller->IsCommandEnabled(44550));
    controller->SelectComponents({a, b});
    EXPECT_TRUE(controller->IsCommandEnabled(44536));
    controller->OnCommand(44536);
    // Grouping leaves the new group selected, which is why ungrouping is available without another
    // selection.
    EXPECT_TRUE(controller->IsCommandEnabled(44550));
    EXPECT_TRUE(controller->IsCommandEnabled(57643));
    controller->OnCommand(57643);
    EXPECT_TRUE(controller->IsCommandEnabled(57644));
    EXPECT_EQ(model->GetNodes().size(), 2u);  // the pair ungrouped again
}

TEST_F(Controller, StickyFlagAndTheCommandsWithoutEffect)
{
    controller->OnCommand(49016);
    EXPECT_TRUE(controller->Tools().IsStickyTool());
    controller->OnCommand(49017);
    EXPECT_FALSE(controller->Tools().IsStickyTool());
    Add(NamedRect(0, 0, 10000, 10000));
    // The command reports itself handled although nothing follows. The checks below pin that down
    // for the nodes, the tool mode and the history.
    EXPECT_TRUE(controller->OnCommand(48503));
    EXPECT_TRUE(controller->OnCommand(48504));
    EXPECT_EQ(model->GetNodes().size(), 1u);
    EXPECT_EQ(controller->Tools().GetToolMode(), 0);
    EXPECT_FALSE(model->GetHistory().CanUndo());
}

TEST_F(Controller, WithToolbarAndPageWindowDisabledUndoCopyAndPasteDoNothing)
{
    Node* a = Add(NamedRect(0, 0, 10000, 10000));
    controller->SelectComponents({a});
    controller->OnCommand(57632);  // delete does not ask
    ASSERT_TRUE(model->GetNodes().empty());
    // These widgets live on the stack of the test while the controller lives in the fixture, so
    // both pointers are taken back at the end.
    QWidget toolbar, page;
    controller->SetToolbar(&toolbar);
    controller->SetPageWindow(&page);
    controller->EnableEditing(false);
    EXPECT_FALSE(toolbar.isEnabled());
    EXPECT_FALSE(controller->IsEditingEnabled());
    // Ignored, not queued: the deleted component stays away until undo is called again with a
    // window enabled.
    controller->OnCommand(57643);
    EXPECT_TRUE(model->GetNodes().empty());
    // Only the page window comes back while the toolbar stays disabled. That one enabled window
    // suffices for undo, so the commands are blocked only when both are disabled.
    page.setEnabled(true);
    controller->OnCommand(57643);
    ASSERT_EQ(model->GetNodes().size(), 1u);
    controller->SelectComponents({model->GetNodes().front().get()});
    page.setEnabled(false);
    controller->OnCommand(57634);
    // The clipboard was emptied in SetUp and deleting does not fill it, so kit data here could
    // only come from the copy that must be ignored.
    EXPECT_FALSE(view::HoldsKitData(QGuiApplication::clipboard()->mimeData()));
    // Plain text would normally paste as a new text component, so the unchanged count shows that
    // the paste itself was held back.
    QGuiApplication::clipboard()->setText("Hallo");
    controller->OnCommand(57637);
    EXPECT_EQ(model->GetNodes().size(), 1u);
    controller->SetToolbar(nullptr);
    controller->SetPageWindow(nullptr);
}

TEST_F(Controller, SwitchesForNewComponentsReachEveryComponentAndGroupMember)
{
    Node* a = Add(NamedRect(0, 0, 10000, 10000));
    Node* b = Add(NamedRect(20000, 0, 30000, 10000));
    Node* c = Add(NamedRect(40000, 0, 50000, 10000));
    // The two grouped nodes now hang below a group and are no longer top-level nodes, yet the
    // switches must reach them as well. The pointers stay good because grouping only moves the
    // nodes.
    model->Group({a, b});
    controller->Display().SetNewDrawSwitch(2);
    controller->Display().SetNewMarkerScale(50.0f);
    for (Node* n : {a, b, c}) {
        auto* t = static_cast<CGraphTemplateComponent*>(n);
        // The switch value 2 arrives at the components as point markers 1; the two scales of
        // values are not the same.
        EXPECT_EQ(t->GetPointMarkers(), 1);
        EXPECT_EQ(t->GetMarkerScale(), 50.0f);
    }
    controller->Display().SetShowNumbers(true);
    EXPECT_TRUE(model->IsNumberingShown());
    std::vector<int> numbers;
    for (Node* n : {a, b, c})
        numbers.push_back(static_cast<CGraphTemplateComponent*>(n)->GetNumber());
    // Sorted because only the set of numbers matters here: each component gets its own and the
    // group's members are counted individually.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    controller->Display().SetShowNumbers(false);
    EXPECT_FALSE(model->IsNumberingShown());
}

TEST_F(Controller, ReleasingShiftDuringADragChangesNothing)
{
    CGraphWnd window(*viewport, *controller);
    window.resize(600, 400);
    // The mouse positions are computed from the viewport, so it has to take the size the window's
    // drawing area really has.
    viewport->SetClientSize(window.viewport()->size());
    Node* a = Add(NamedRect(0, 0, 200000, 200000));
    controller->SelectComponents({a});
    const QPoint p = Device(200000, 50000);  // on its outline, between two handles
    controller->OnLButtonDown({}, p);
    // An oblique step with Shift held, so a recomputation without Shift could show up as different
    // tracking points.
    controller->OnMouseMove(Qt::ShiftModifier, p + QPoint(30, 7));
    ASSERT_EQ(controller->State(), view::kStateMove);
    // A copy by value; a reference would follow the viewport and the comparison below could not
    // fail.
    const auto tracking = viewport->GetTracking().points;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    // sendEvent delivers before it returns, so the state can be compared at once without running
    // an event loop.
    QCoreApplication::sendEvent(&window, &release);
    EXPECT_EQ(viewport->GetTracking().points, tracking);
    EXPECT_EQ(controller->State(), view::kStateMove);
    controller->OnLButtonUp({}, p + QPoint(30, 7));
}

// --- measuring -------------------------------------------------------------------------

TEST_F(Controller, MeasuringShowsWidthHeightDistanceAndAngle)
{
    // At 635 % one pixel is 1/24 mm: 72 pixels are 3 mm, 96 pixels 4 mm.
    viewport->SetZoomPercent(635);
    viewport->SetOrigin({0, 0});
    panel.page = IEditorWindows::kPageSelection;
    controller->OnCommand(CGraphController::kIdMeasureTool);
    // Choosing the tool already writes the angle field, before any press.
    EXPECT_EQ(panel.texts[14911], U("0.0°"));
    const QPoint press(200, 200);
    // Offsets in pixels with the expected width, height, distance and angle. The first goes 72
    // right and 96 up, that is 3 and 4 mm, hence distance 5 and atan(4/3) = 53.1 degrees. Angles
    // run counterclockwise from the right, so straight down on the screen is 270 and not 90.
    const struct {
        QPoint to;
        const char *b, *h, *d, *w;
    } cases[] = {
        {press + QPoint(72, -96), "3.0", "4.0", "5.0", "53.1°"},
        {press + QPoint(-48, 0), "2.0", "0.0", "2.0", "180.0°"},
        {press + QPoint(0, 48), "0.0", "2.0", "2.0", "270.0°"},
        {press + QPoint(0, -24), "0.0", "1.0", "1.0", "90.0°"},
    };
    for (const auto& c : cases) {
        controller->OnLButtonDown({}, press);
        controller->OnMouseMove({}, c.to);
        EXPECT_EQ(panel.texts[14908], U(c.b));
        EXPECT_EQ(panel.texts[14909], U(c.h));
        EXPECT_EQ(panel.texts[14910], U(c.d));
        EXPECT_EQ(panel.texts[14911], U(c.w));
        controller->OnLButtonUp({}, c.to);
        // A move with no button held. The fields must fall back to zero here rather than go on
        // measuring from the old press point.
        controller->OnMouseMove({}, c.to + QPoint(5, 5));
        for (int id : {14908, 14909, 14910})
            EXPECT_EQ(panel.texts[id].substr(0, 3), u"0.0") << id;
        EXPECT_EQ(panel.texts[14911], U("0.0°"));
        // The tool remains active after a measurement, so the next case can press again without
        // choosing it anew.
        EXPECT_EQ(controller->State(), view::kStateLine);
    }
    EXPECT_TRUE(model->GetNodes().empty());  // no line component
    // The position fields follow the pointer.
    controller->OnMouseMove({}, QPoint(24, 48));
    // With the origin at (0, 0) the pointer at 24 pixels right and 48 down reads 1.0 and -2.0, as
    // logical y falls towards the bottom of the window.
    EXPECT_EQ(panel.texts[14906], U("1.0"));
    EXPECT_EQ(panel.texts[14907], U("-2.0"));
}

// --- nudging and confinement -----------------------------------------------------------

TEST_F(Controller, ArrowKeysMoveByTwentyPixelsAtEveryZoomUpIsPlusY)
{
    for (int zoom : {100, 400}) {
        // Empties the model, so each zoom starts with one component; a pointer from the previous
        // round must not be used after this.
        model->Reset();
        viewport->SetZoomPercent(zoom);
        viewport->SetOrigin({0, 0});
        Node* a = Add(NamedRect(100000, -200000, 110000, -190000));
        controller->SelectComponents({a});
        // The step is fixed on the screen, so in logical units it shrinks as the zoom grows: at
        // 400 percent it is a quarter of the step at 100 percent.
        const double step = 20 * viewport->UnitsPerPixelX();
        const struct {
            int key;
            double dx, dy;
        } cases[] = {{Qt::Key_Right, 1, 0}, {Qt::Key_Up, 0, 1}, {Qt::Key_Left, -1, 0}, {Qt::Key_Down, 0, -1}};
        for (const auto& c : cases) {
            // Taken anew for each key, so rounding of one step does not add up over the four and a
            // tolerance of one unit is enough.
            IntRect before = a->GetBounds();
            EXPECT_TRUE(controller->OnKeyDown(c.key, {}));
            IntRect after = a->GetBounds();
            EXPECT_NEAR(after.left - before.left, c.dx * step, 1.0) << zoom << " " << c.key;
            EXPECT_NEAR(after.top - before.top, c.dy * step, 1.0) << zoom << " " << c.key;
        }
    }
}

TEST_F(Controller, NudgeScrollsOnlyByTheOvershoot)
{
    viewport->SetOrigin({0, 0});
    const IntRect visible = viewport->GetVisibleRect();
    // The right edge starts 1000 units short of the visible edge, so a step of 20 pixels must
    // cross it, by the step length less those 1000 units.
    Node* a = Add(NamedRect(visible.right - 20000, -100000, visible.right - 1000, -90000));
    controller->SelectComponents({a});
    const double originBefore = viewport->GetOrigin().x;
    controller->OnKeyDown(Qt::Key_Right, {});
    const double overshoot = a->GetBounds().right - visible.right;
    ASSERT_GT(overshoot, 0);
    // The view follows by exactly the part that left the window. Centring on the component would
    // also bring it into sight, but would move the origin much further.
    EXPECT_NEAR(viewport->GetOrigin().x - originBefore, overshoot, 1.0);
    EXPECT_NEAR(viewport->GetVisibleRect().right, a->GetBounds().right, 1.0);
    // A step that stays in sight scrolls nothing.
    const double origin = viewport->GetOrigin().x;
    // After the scroll the component touches the right edge of the view, so steps to the left move
    // it further inside and the origin has no reason to change.
    controller->OnKeyDown(Qt::Key_Left, {});
    controller->OnKeyDown(Qt::Key_Left, {});
    EXPECT_EQ(viewport->GetOrigin().x, origin);
}

TEST_F(Controller, RotatingBy270DegreesRunsMinus90)
{
    Node* a = Add(NamedRect(0, 0, 40000, 10000));
    Node* b = Add(NamedRect(0, 0, 40000, 10000));
    // Angles are in tenths of a degree. A quarter turn clockwise about (0, 0) takes (x, y) to (y,
    // -x), so the box 0 to 40000 by 0 to 10000 becomes 0 to 10000 by -40000 to 0.
    controller->Commands().CreateRotateCommand({a}, 2700, {0, 0});
    b->Rotate(-900, {0, 0});
    EXPECT_EQ(a->GetBounds(), b->GetBounds());
    EXPECT_EQ(a->GetBounds(), (IntRect{0, -40000, 10000, 0}));
}

TEST_F(Controller, InACellEditEveryEditThatWouldLeaveTheCellIsRefusedWhole)
{
    const IntRect cell{0, 0, 100000, 100000};
    EnterCell(cell);
    // With a step of 15000 this one would end at 45000 and still fit, while its neighbour would
    // reach 105000. A refusal must therefore hold for the whole list and not just for the
    // component that leaves.
    Node* a = Add(NamedRect(10000, 10000, 30000, 20000));
    Node* b = Add(NamedRect(70000, 10000, 90000, 20000));
    cellList = {a, b};
    const std::vector<Node*> both{a, b};
    const IntRect aBefore = a->GetBounds(), bBefore = b->GetBounds();
    // b would cross the right edge: neither moves.
    EXPECT_EQ(controller->Commands().CreateMoveCommand(both, 15000, 0), nullptr);
    // The pivot is the centre of b, which would stay inside. The other one lies 50000 to 70000
    // left of the pivot and would swing down to negative y, out of the cell.
    EXPECT_EQ(controller->Commands().CreateRotateCommand(both, 900, {80000, 15000}), nullptr);
    // Doubling the width from the low corner would take b from 70000 to 110000.
    EXPECT_EQ(controller->Commands().CreateScaleCommand(both, 2.0, 1.0, 0), nullptr);
    EXPECT_EQ(a->GetBounds(), aBefore);
    EXPECT_EQ(b->GetBounds(), bBefore);
    // A refused edit returns null and also leaves no empty step in the history.
    EXPECT_FALSE(model->GetHistory().CanUndo());
    // Inside the cell it runs.
    EXPECT_NE(controller->Commands().CreateMoveCommand(both, 5000, 5000), nullptr);
    EXPECT_EQ(a->GetBounds().left, aBefore.left + 5000);
}

// The resize test of the drag feedback and the scale command: the held handle keeps its
// side, a negative factor mirrors the rectangle across that side.
TEST_F(Controller, AScaleFitsTheCellAboutTheHeldHandleAndMirrorsAcrossIt)
{
    const CMatrixCellEdit& cells = controller->Cells();
    // Without an open cell there is no confinement, and a rectangle of any place passes.
    EXPECT_TRUE(cells.Allows({-500000, -500000, 500000, 500000}));  // nothing confines yet
    EXPECT_EQ(cells.GetConfinement(), nullptr);
    EnterCell({0, 0, 100000, 100000});
    ASSERT_NE(cells.GetConfinement(), nullptr);
    const IntRect box{10000, 10000, 30000, 30000};
    const struct {
        double fx, fy;
        int anchor;
        bool fits;
    } cases[] = {
        {2.0, 2.0, 0, true},    // grows right and up from the low corner: 10000 to 50000
        {5.0, 1.0, 0, false},   // 10000 to 110000 leaves the cell
        {-1.0, 1.0, 0, false},  // mirrored across the low edge: -10000 to 10000
        {-1.0, 1.0, 4, true},   // mirrored across the high edge: 30000 to 50000
        {4.0, 1.0, 8, false},   // about the centre: -20000 to 60000
        {1.4, 1.4, 8, true},    // about the centre: 6000 to 34000
        {4.0, 1.0, 9, false},   // an unknown handle is the centre
    };
    for (const auto& c : cases)
        EXPECT_EQ(cells.FitsScaledIntoConfinement(box, c.fx, c.fy, c.anchor), c.fits)
            << c.fx << " " << c.fy << " about " << c.anchor;
    EXPECT_TRUE(cells.Allows({0, 0, 100000, 100000}));  // the edges belong to the cell
    // One unit past the edge is already outside; there is no tolerance.
    EXPECT_FALSE(cells.Allows({0, 0, 100001, 100000}));
}

TEST_F(Controller, InACellEditAPressOutsideIsIgnoredExceptInTheZoomTool)
{
    EnterCell({0, 0, 100000, 100000});
    const QPoint outside = Device(300000, 50000), inside = Device(50000, 50000);
    controller->OnLButtonDown({}, outside);
    // (-1, -1) stands for no press. An ignored press must not be recorded and must not capture the
    // mouse, or the next move would start a drag from it.
    EXPECT_EQ(controller->GetLastDown(), QPoint(-1, -1));
    EXPECT_FALSE(controller->IsCaptured());
    controller->OnLButtonDown({}, inside);
    EXPECT_EQ(controller->GetLastDown(), inside);
    controller->OnLButtonUp({}, inside);
    // Zooming changes the view and not the components, so the cell does not limit where its
    // rectangle may begin.
    controller->OnCommand(CGraphController::kIdZoomTool);
    controller->OnLButtonDown({}, outside);
    EXPECT_EQ(controller->GetLastDown(), outside);
}

TEST_F(Controller, DraggingInACellStopsAtItsEdge)
{
    const IntRect cell{0, -400000, 400000, 0};
    EnterCell(cell);
    Node* a = Add(NamedRect(100000, -300000, 200000, -200000));
    cellList = {a};
    controller->SelectComponents({a});
    const IntRect before = a->GetBounds();
    const QPoint p = Device(100000, -250000);  // on its outline
    // Far beyond the right edge: the step is not taken, the release moves nothing.
    controller->OnLButtonDown({}, p);
    controller->OnMouseMove({}, p + QPoint(300, 0));
    controller->OnLButtonUp({}, p + QPoint(300, 0));
    // The unchanged bounds matter for the second drag too: it presses at the same point and relies
    // on the outline still being there.
    EXPECT_EQ(a->GetBounds(), before);
    // A step inside the cell moves.
    controller->OnLButtonDown({}, p);
    // A step of 20 pixels, small enough to keep the right edge of the component within the 400000
    // of the cell.
    controller->OnMouseMove({}, p + QPoint(20, 0));
    controller->OnLButtonUp({}, p + QPoint(20, 0));
    EXPECT_GT(a->GetBounds().left, before.left);
    EXPECT_LE(a->GetBounds().right, cell.right);
}

TEST_F(Controller, ResizeFollowsThePagesProportionRules)
{
    // The first two values are the panel's answers on whether the aspect may change and whether
    // proportions are kept. Free resizing needs the first true and the second false; each of the
    // other two cases has to stay proportional.
    const struct {
        bool aspect, keep, equal;
    } cases[] = {{true, false, false}, {true, true, true}, {false, false, true}};
    for (const auto& c : cases) {
        model->Reset();
        // A square, so keeping the proportions shows simply as width and height remaining equal.
        Node* a = Add(NamedRect(0, -200000, 200000, 0));
        controller->SelectComponents({a});
        panel.aspect = c.aspect;
        panel.keep = c.keep;
        // The top-right handle dragged right only.
        const QPoint handle = viewport->GetHandlePoint(2);
        controller->OnLButtonDown({}, handle);
        ASSERT_EQ(controller->State(), view::kStateResize);
        controller->OnMouseMove({}, handle + QPoint(40, 0));
        controller->OnLButtonUp({}, handle + QPoint(40, 0));
        const IntRect b = a->GetBounds();
        // Two units of play for rounding between pixels and logical units. Dragging right only
        // would otherwise make the width clearly larger than the height.
        const bool equal = std::abs((b.right - b.left) - (b.bottom - b.top)) <= 2;
        EXPECT_EQ(equal, c.equal) << c.aspect << c.keep;
        EXPECT_GT(b.right - b.left, 200000);
    }
}

TEST_F(Controller, ZoomRectangleOfFourUnitsOrLessZoomsNothing)
{
    viewport->SetZoomPercent(10000);
    controller->OnCommand(CGraphController::kIdZoomTool);
    const int before = viewport->GetZoomPercent();
    // 3 pixels at 10000 % are about 4 units.
    controller->OnLButtonDown({}, QPoint(100, 100));
    controller->OnMouseMove({}, QPoint(103, 103));
    controller->OnLButtonUp({}, QPoint(103, 103));
    EXPECT_EQ(viewport->GetZoomPercent(), before);
    // The panel hears of the drag even though the rectangle was too small to change the zoom.
    EXPECT_EQ(panel.dragged, 1);
    EXPECT_EQ(controller->State(), view::kStateZoomReady);
    // A real rectangle zooms.
    viewport->SetZoomPercent(100);
    controller->OnLButtonDown({}, QPoint(100, 100));
    controller->OnMouseMove({}, QPoint(200, 150));
    controller->OnLButtonUp({}, QPoint(200, 150));
    EXPECT_GT(viewport->GetZoomPercent(), 100);
    // A click zooms in through the zoom page.
    panel.page = IEditorWindows::kPageZoom;
    controller->OnLButtonDown({}, QPoint(50, 60));
    controller->OnLButtonUp({}, QPoint(50, 60));
    ASSERT_EQ(panel.zoomIn.size(), 1u);
    // A press and release at one spot counts as a click. The controller does not zoom by itself
    // then but passes the pixel position to the panel.
    EXPECT_EQ(panel.zoomIn[0], QPoint(50, 60));
    // The zoom page's zoom-to-selection follows the selection and fits it.
    Node* a = Add(NamedRect(100000, 100000, 120000, 110000));
    controller->SelectComponents({a});
    EXPECT_TRUE(panel.zoomToSelection);
    viewport->SetZoomPercent(100);
    controller->ZoomToSelection();
    EXPECT_GT(viewport->GetZoomPercent(), 1000);
    const IntRect visible = viewport->GetVisibleRect();
    // Within the last pixel (the visible rectangle ends one pixel short of the client).
    const IntRect b = a->GetBounds();
    const int pixel = int(std::ceil(viewport->UnitsPerPixelX()));
    // The component is shrunk by a pixel on each side before the test, to absorb the rounding at
    // the edge of the view.
    EXPECT_TRUE(visible.Contains({b.left + pixel, b.top + pixel, b.right - pixel, b.bottom - pixel}));
    // Set again because selecting a component can have switched the page that the panel recorded.
    panel.page = IEditorWindows::kPageZoom;
    controller->DeselectAll();
    EXPECT_FALSE(panel.zoomToSelection);
}

// --- factories -------------------------------------------------------------------------

TEST_F(Controller, GroupingLeavesMatricesOutWithOneMessage)
{
    auto matrix = std::make_unique<CGraphMatrixComponent>();
    matrix->SetPoints({{0, 0}, {10000, 10000}});
    Node* m = Add(std::move(matrix));
    Node* t1 = Add(NamedRect(20000, 0, 30000, 10000, "TextComponent"));
    Node* t2 = Add(NamedRect(40000, 0, 50000, 10000, "TextComponent"));
    // The answer must be queued before the command runs, since the message is modal and takes its
    // answer from this queue.
    ModalHost::Expect(qx::ui::IDOK);
    controller->SelectComponents({m, t1, t2});
    controller->Commands().OnGroup();
    ASSERT_EQ(ModalHost::Log().size(), 1u);
    EXPECT_EQ(ModalHost::Log()[0].text, "Matrix can't be included in group.");
    // What remains on top is the matrix and the new group; the two texts now hang below the group.
    ASSERT_EQ(model->GetNodes().size(), 2u);
    EXPECT_EQ(t1->GetParent(), t2->GetParent());
    EXPECT_NE(t1->GetParent(), nullptr);
    EXPECT_EQ(m->GetParent(), nullptr);

    // A text and a matrix: no group.
    ModalHost::Reset();
    ModalHost::Expect(qx::ui::IDOK);
    Node* t3 = Add(NamedRect(60000, 0, 70000, 10000, "TextComponent"));
    controller->SelectComponents({m, t3});
    controller->Commands().OnGroup();
    EXPECT_EQ(ModalHost::Log().size(), 1u);
    // With the matrix left out a single text remains, and one component makes no group.
    EXPECT_EQ(t3->GetParent(), nullptr);
    EXPECT_EQ(model->GetNodes().size(), 3u);
}

TEST_F(Controller, NewComponentTakesTheActiveLayersIndexWhenTheSetHasIt)
{
    // The layer asks for index 3. A set whose highest used index is 3 or 5 has it; with 2 it does
    // not, and the component falls back to index 1.
    const struct {
        const char* maxUsed;
        int expected;
    } cases[] = {{"3", 3}, {"5", 3}, {"2", 1}};
    for (const auto& c : cases) {
        // The parameter set is made anew for each case, so the earlier one is removed first.
        db.EraseEntry("PSet", "PSet1");
        AddParameterSet(5, c.maxUsed);
        auto layers = std::make_unique<CLayerList>();
        auto layer = qx::test::Layer(4, 1, true);
        layer->m_iIndexLevel = 3;
        layers->AddLayer(std::move(layer));
        model->SetLayerList(std::move(layers));
        auto rect = qx::test::Rect(0, 0, 0, 10000, 10000);
        // The pointer is taken before the component is moved into the controller, which leaves the
        // unique_ptr empty.
        auto* raw = rect.get();
        ASSERT_TRUE(controller->InsertComponent(std::move(rect)));
        EXPECT_EQ(raw->GetLayerId(), 4);
        EXPECT_EQ(raw->GetParameterIndex(), c.expected) << c.maxUsed;
        EXPECT_EQ(controller->GetView().GetSelection(), std::vector<Node*>{raw});
    }
}

TEST_F(Controller, CopyNamesAreCutToThirtyBytesOnACharacterBoundary)
{
    const std::string ascii29(29, 'a');
    const struct {
        // The limit counts bytes, not characters. 28 letters leave room for "_C" only, 25 take the
        // full "_Copy" and end at exactly 30. 29 letters and a two-byte character make 31; cutting
        // at 30 would split that character, so it goes entirely. An empty name stays empty and
        // gets no suffix.
        std::string name, expected;
    } cases[] = {
        {"Text1", "Text1_Copy"},
        {std::string(28, 'x'), std::string(28, 'x') + "_C"},
        {ascii29 + "\xC3\xA4", ascii29},
        {std::string(25, 'y'), std::string(25, 'y') + "_Copy"},
        {"", ""},
    };
    for (const auto& c : cases) {
        auto rect = qx::test::Rect(0, 0, 0, 10, 10);
        rect->SetName(c.name);
        CEditCommands::RenameAsCopy(rect.get());
        EXPECT_EQ(rect->GetComponentName(), c.expected) << c.name;
    }
}

TEST_F(Controller, PastingIntoACellRefusesMatricesAndFitsLargeComponents)
{
    const IntRect cell{0, 0, 100000, 50000};
    EnterCell(cell);
    std::vector<std::unique_ptr<Node>> list;
    // One matrix in the list refuses the whole paste: the rectangle behind it would fit, but it is
    // not inserted either.
    list.push_back(std::make_unique<CGraphMatrixComponent>());
    list.push_back(NamedRect(0, 0, 10000, 10000));
    const std::size_t before = model->GetNodes().size();
    EXPECT_FALSE(controller->InsertComponents(std::move(list), 1));
    EXPECT_EQ(model->GetNodes().size(), before);

    // Twice the cell's size: scaled by 0.99 and moved inside.
    list.clear();
    // 200000 by 100000 against a cell of 100000 by 50000. Fitting to 0.99 of the cell gives 99000
    // by 49500, which leaves a small margin for the move to the inside.
    list.push_back(NamedRect(300000, 300000, 500000, 400000));
    Node* raw = list.back().get();
    ASSERT_TRUE(controller->InsertComponents(std::move(list), 1));
    IntRect b = raw->GetBounds();
    EXPECT_NEAR(b.right - b.left, 0.99 * 100000, 2);
    EXPECT_NEAR(b.bottom - b.top, 0.99 * 50000, 2);
    EXPECT_GE(b.left, cell.left);
    EXPECT_LE(b.right, cell.right);
    EXPECT_GE(b.top, cell.top);
    EXPECT_LE(b.bottom, cell.bottom);
    // A paste into an open cell has to enter the component in the cell's list as well as in the
    // model.
    EXPECT_EQ(cellList, std::vector<Node*>{raw});
}

// A pasted component that no scaling brings into the cell (one without points) is dropped
// with message 16232, shown while the editor is disabled; the others go in.
TEST_F(Controller, PastingIntoACellDropsWhatCannotBeFittedAndSaysSoWithTheEditorDisabled)
{
    EnterCell({0, 0, 100000, 50000});
    std::vector<std::unique_ptr<Node>> list;
    auto pointless = NamedRect(20000, 10000, 30000, 30000);
    pointless->SetPoints({});
    pointless->RecomputeRegion(false);
    // Makes sure of the premise: with no extent there is nothing that scaling could bring into the
    // cell.
    ASSERT_TRUE(pointless->GetBounds().IsEmpty());
    list.push_back(std::move(pointless));
    list.push_back(NamedRect(10000, 10000, 20000, 20000));
    Node* fits = list.back().get();
    std::string shown;
    std::vector<bool> enablesWhileShown;
    qx::ui::ModalAnswer answer;
    // Runs while the message is up and copies the panel's calls at that moment. After the paste
    // the list also holds the enabling call, so the order could no longer be seen.
    answer.decide = [&](const qx::ui::ModalRequest& request) {
        shown = request.text;
        enablesWhileShown = panel.enables;
        return qx::ui::IDOK;
    };
    ModalHost::Expect(answer);
    ASSERT_TRUE(controller->InsertComponents(std::move(list), 1));
    // The queued answer was used, so the message really appeared.
    EXPECT_EQ(ModalHost::PendingAnswers(), 0u);
    EXPECT_EQ(shown, "Die Komponente kann nicht an diese Stelle eingefügt werden,  aufgrund der Größe!");
    EXPECT_EQ(enablesWhileShown, std::vector<bool>{false}) << "disabled while the message shows";
    EXPECT_EQ(panel.enables, (std::vector<bool>{false, true}));
    EXPECT_EQ(cellList, std::vector<Node*>{fits});
}

TEST_F(Controller, DeleteInACellLeavesTheCellAndUndoPutsItBack)
{
    EnterCell({0, 0, 100000, 100000});
    Node* a = Add(NamedRect(10000, 10000, 20000, 20000));
    Node* b = Add(NamedRect(30000, 10000, 40000, 20000));
    cellList = {a, b};
    controller->SelectComponents({a});
    controller->DeleteSelection();
    EXPECT_EQ(cellList, std::vector<Node*>{b});
    EXPECT_EQ(model->IndexOf(a), -1);
    controller->Commands().OnUndo();
    EXPECT_GE(model->IndexOf(a), 0);
    // Undo appends the component at the end of the cell's list instead of restoring its old place,
    // hence b before a. It is the same node object as before, so the old pointer is found again.
    EXPECT_EQ(cellList, (std::vector<Node*>{b, a}));
    controller->Commands().OnRedo();
    EXPECT_EQ(cellList, std::vector<Node*>{b});
}

TEST_F(Controller, GroupAndUngroupInACellKeepTheCellListInStep)
{
    EnterCell({0, 0, 100000, 100000});
    Node* a = Add(NamedRect(10000, 10000, 20000, 20000));
    Node* b = Add(NamedRect(30000, 10000, 40000, 20000));
    cellList = {a, b};
    controller->SelectComponents({a, b});
    controller->Commands().OnGroup();
    ASSERT_EQ(cellList.size(), 1u);
    // The cell's list now holds the group in place of its two members, which are reached only
    // through it.
    Node* group = cellList[0];
    EXPECT_EQ(a->GetParent(), group);
    controller->SelectComponents({group});
    controller->OnCommand(44550);
    EXPECT_EQ(cellList, (std::vector<Node*>{a, b}));
    EXPECT_EQ(controller->GetView().GetSelection(), (std::vector<Node*>{a, b}));
    controller->Commands().OnUndo();
    // Undoing the ungroup restores the very same group object, not a new one with the same
    // members.
    EXPECT_EQ(cellList, std::vector<Node*>{group});
    controller->Commands().OnRedo();
    EXPECT_EQ(cellList, (std::vector<Node*>{a, b}));
}

TEST_F(Controller, CentringMovesTheSelectionsCentreToTheCentringPoint)
{
    // The centring point is given in the display unit, where 5.0 corresponds to 50000 logical
    // units.
    model->GetUnits().m_fCentreX = 5.0f;
    model->GetUnits().m_fCentreY = 5.0f;
    Node* a = Add(NamedRect(-30000, 10000, 10000, 30000));
    Node* b = Add(NamedRect(20000, -20000, 40000, 0));
    // Together the two span -30000 to 40000 and -20000 to 30000, so their common centre is (5000,
    // 5000) and both must move by 45000 each way. Centring them one by one would pile them up.
    controller->SelectComponents({a, b});
    controller->OnCommand(CGraphController::kIdCenterSelection);
    IntRect box = viewport->GetSelectionBounds();
    EXPECT_EQ((box.left + box.right) / 2, 50000);
    EXPECT_EQ((box.top + box.bottom) / 2, 50000);
}

TEST_F(Controller, BringToFrontAndSendToBackWithinTheLayer)
{
    Node* a = Add(NamedRect(0, 0, 10000, 10000));
    Add(NamedRect(0, 0, 10000, 10000));
    Node* c = Add(NamedRect(0, 0, 10000, 10000));
    controller->SelectComponents({a});
    controller->OnCommand(CGraphController::kIdToFront);
    // The order in the model is the drawing order: the last node lies in front and the first at
    // the back.
    EXPECT_EQ(model->GetNodes().back().get(), a);
    controller->SelectComponents({c});
    controller->OnCommand(CGraphController::kIdToBack);
    EXPECT_EQ(model->GetNodes().front().get(), c);
}

// --- clipboard -------------------------------------------------------------------------

TEST_F(Controller, CopyWritesTwoSectionsOfObjectAndTransformRecords)
{
    Node* a = Add(NamedRect(0, 0, 10000, 10000));
    Node* b = Add(NamedRect(20000, 0, 30000, 10000));
    controller->SelectComponents({a, b});
    controller->OnCommand(57634);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(view::HoldsKitData(data));
    QByteArray bytes = data->data(view::kKitMimeType);
    ASSERT_GE(bytes.size(), 8);
    // Puts four bytes together, lowest first. The cast to unsigned comes before widening, because
    // a char above 127 can be negative and would otherwise fill the upper bits with ones.
    auto word = [&](int at) {
        return std::uint32_t(std::uint8_t(bytes[at])) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8 |
               std::uint32_t(std::uint8_t(bytes[at + 2])) << 16 | std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(word(0), 0u);
    EXPECT_EQ(word(4), 2u);
    view::ClipboardContent content;
    ASSERT_TRUE(controller->ReadClipboard(content));
    ASSERT_EQ(content.nodes.size(), 2u);
    EXPECT_EQ(content.nodes[0]->GetBounds(), a->GetBounds());
    EXPECT_EQ(content.nodes[1]->GetBounds(), b->GetBounds());
    // The bounds alone would fit a plain node too; the cast checks that the concrete class was
    // created again on reading.
    EXPECT_NE(dynamic_cast<CGraphRectComponent*>(content.nodes[1].get()), nullptr);
}

TEST_F(Controller, PastesCascadeByOneGridStep)
{
    Node* a = Add(NamedRect(0, 0, 10000, 10000));
    controller->SelectComponents({a});
    controller->OnCommand(57634);
    controller->OnCommand(57637);
    ASSERT_EQ(model->GetNodes().size(), 2u);
    // Shifted by one grid step from the original at 0; the second paste of the same data goes two
    // steps, to 40000, so that copies do not cover each other.
    EXPECT_EQ(model->GetNodes()[1]->GetBounds().left, 20000);
    EXPECT_EQ(model->GetNodes()[1]->GetBounds().top, 20000);
    controller->OnCommand(57637);
    ASSERT_EQ(model->GetNodes().size(), 3u);
    EXPECT_EQ(model->GetNodes()[2]->GetBounds().left, 40000);
    EXPECT_EQ(model->GetNodes()[2]->GetBounds().top, 40000);
    // One undo takes one paste back.
    controller->OnCommand(57643);
    EXPECT_EQ(model->GetNodes().size(), 2u);
}

// A spline copied and pasted comes back as a spline of the same outline (its record once
// named a class the editor's clipboard could not make).
TEST_F(Controller, ACopiedSplinePastesAsTheSameSpline)
{
    auto spline = std::make_unique<CGraphBBSplineComponent>();
    spline->Node::SetName("BBSplineComponent");
    spline->SetPoints({{0, 0}, {10000, 20000}, {20000, 20000}, {30000, 0}});
    spline->SetClosed(true);
    // The copy is compared by its template text below, so the source needs a valid template first.
    ASSERT_TRUE(spline->UpdateTemplate());
    Node* a = Add(std::move(spline));
    controller->SelectComponents({a});
    controller->OnCommand(57634);
    controller->OnCommand(57637);
    ASSERT_EQ(model->GetNodes().size(), 2u);
    auto* pasted = dynamic_cast<CGraphBBSplineComponent*>(model->GetNodes()[1].get());
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetName(), "BBSplineComponent");
    EXPECT_TRUE(pasted->IsClosed());
    ASSERT_EQ(pasted->GetPoints().size(), 4u);
    // Compares a distance between points and not a position, because the paste itself shifts the
    // spline by a grid step.
    EXPECT_EQ(pasted->GetPoints()[1].x - pasted->GetPoints()[0].x, 10000);
    EXPECT_NE(pasted->GetTemplateText().find("BBSpline(C:"), std::string::npos) << pasted->GetTemplateText();
}

TEST_F(Controller, CutThenPasteLandsAtTheOriginAndSmallOffsetsBecomeFive)
{
    Node* a = Add(NamedRect(70000, 80000, 90000, 90000));
    controller->SelectComponents({a});
    controller->OnCommand(57635);
    EXPECT_TRUE(model->GetNodes().empty());
    controller->OnCommand(57637);
    ASSERT_EQ(model->GetNodes().size(), 1u);
    // After a cut nothing is left to cover, so the cascade does not apply and the component goes
    // to (0, 0).
    EXPECT_EQ(model->GetNodes()[0]->GetBounds().left, 0);
    EXPECT_EQ(model->GetNodes()[0]->GetBounds().top, 0);

    // A component 2 right of and 3 below the paste position moves by (5, 5).
    model->Reset();
    Node* b = Add(NamedRect(-2, 3, 9998, 10003));
    controller->SelectComponents({b});
    controller->OnCommand(57635);
    controller->OnCommand(57637);
    ASSERT_EQ(model->GetNodes().size(), 1u);
    // The plain way to (0, 0) would be an offset of (2, -3). Such a small offset is replaced by
    // (5, 5), so -2 becomes 3 and 3 becomes 8.
    EXPECT_EQ(model->GetNodes()[0]->GetBounds().left, 3);
    EXPECT_EQ(model->GetNodes()[0]->GetBounds().top, 8);
}

TEST_F(Controller, PlainTextBecomesOneTextComponent)
{
    QGuiApplication::clipboard()->setText("Hallo");
    controller->OnCommand(57637);
    ASSERT_EQ(model->GetNodes().size(), 1u);
    auto* text = dynamic_cast<CGraphTextFieldComponent*>(model->GetNodes()[0].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetName(), "TextComponent");
    EXPECT_NE(text->GetTemplateText().find("Hallo"), std::string::npos) << text->GetTemplateText();
    EXPECT_NE(text->GetTemplateText().find("2.0"), std::string::npos) << text->GetTemplateText();
    // A GUID in text form with its hyphens has 36 characters; the leading letter makes 37.
    EXPECT_EQ(text->m_strUid.size(), 37u);  // "a" and the GUID, as every new component
    EXPECT_EQ(text->m_strUid[0], 'a');
    // Without an actual job nothing is pasted.
    client->SetActualJobName("");
    controller->OnCommand(57637);
    EXPECT_EQ(model->GetNodes().size(), 1u);
}

TEST_F(Controller, HostileClipboardDataPastesNothing)
{
    Node* a = Add(NamedRect(0, 0, 10000, 10000));
    controller->SelectComponents({a});
    controller->OnCommand(57634);
    const QByteArray valid = QGuiApplication::clipboard()->mimeData()->data(view::kKitMimeType);
    auto pasteBytes = [&](const QByteArray& bytes) {
        // The clipboard takes ownership of the object in setMimeData, so it is neither deleted nor
        // kept here.
        auto* mime = new QMimeData;
        mime->setData(view::kKitMimeType, bytes);
        QGuiApplication::clipboard()->setMimeData(mime);
        const std::size_t before = model->GetNodes().size();
        controller->OnCommand(57637);
        return model->GetNodes().size() - before;
    };
    // The length is given explicitly, since the zero bytes would otherwise end the string after
    // its first character.
    EXPECT_EQ(pasteBytes(QByteArray("\x01\x00\x00\x00garbage that is no archive", 30)), 0u);
    // Tries each shorter prefix, from empty up to one byte less than the whole, so a record cut
    // off at any point must reject the paste.
    for (int n = 0; n < valid.size(); ++n)
        ASSERT_EQ(pasteBytes(valid.left(n)), 0u) << n;
    // A class that is not registered.
    QByteArray foreign = valid;
    const int at = foreign.indexOf("CGraphRectComponent");
    ASSERT_GE(at, 0);
    // Six characters replace six, so the lengths in the data stay right and the unknown class name
    // is the only thing wrong.
    foreign.replace(at, 6, "CXyzzy");
    EXPECT_EQ(pasteBytes(foreign), 0u);
    // The intact data pastes.
    EXPECT_EQ(pasteBytes(valid), 1u);
}

TEST_F(Controller, ThousandMutatedArchivesPasteWholeOrNothing)
{
    Node* a = Add(NamedRect(0, 0, 10000, 10000));
    auto text = std::make_unique<CGraphTextFieldComponent>();
    text->SetText(u"abc", 2.0f);
    Node* t = Add(std::move(text));
    controller->SelectComponents({a, t});
    controller->OnCommand(57634);
    const QByteArray valid = QGuiApplication::clipboard()->mimeData()->data(view::kKitMimeType);
    controller->OnCommand(57637);
    ASSERT_EQ(model->GetNodes().size(), 4u);  // the intact data pastes both
    controller->Commands().OnUndo();
    // A fixed seed and the raw generator output give the same thousand archives on every run, so a
    // failing index can be repeated.
    std::mt19937 random(1234);
    for (int i = 0; i < 1000; ++i) {
        QByteArray bytes = valid;
        const int edits = 1 + int(random() % 4);
        // A cut can leave nothing, and the modulo below would then divide by zero; hence the check
        // before each edit.
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            const int at = int(random() % std::uint32_t(bytes.size()));
            // Overwrites a byte, cuts the data at a point, or inserts a byte that shifts all that
            // follows.
            switch (random() % 3) {
            case 0: bytes[at] = char(random()); break;
            case 1: bytes.truncate(at); break;
            default: bytes.insert(at, char(random())); break;
            }
        }
        auto* mime = new QMimeData;
        mime->setData(view::kKitMimeType, bytes);
        QGuiApplication::clipboard()->setMimeData(mime);
        const std::size_t before = model->GetNodes().size();
        controller->OnCommand(57637);
        // The sizes are unsigned: if a paste lost nodes, the difference would wrap to a huge
        // number and fail the check below as well.
        const std::size_t added = model->GetNodes().size() - before;
        // What reads is pasted whole, in one step.
        ASSERT_TRUE(added == 0 || added == 2) << i;
        if (added != 0)
            controller->Commands().OnUndo();
        // Back to the two originals after a single undo, which also shows that both pasted
        // components went in as one step.
        ASSERT_EQ(model->GetNodes().size(), 2u) << i;
    }
}

TEST_F(Controller, TextFieldsReadFromTheClipboardAreTheCopiedOnes)
{
    // The fields need a font to build their texts from, so it is added to the database before any
    // of them is made.
    ASSERT_NE(qx::test::AddTickFont(db), nullptr);
    struct Case {
        const char16_t* text;
        bool fixed;
    };
    for (const Case& c : {Case{u"abc", false}, Case{u"A1\r\nB2\r\nC3", false}, Case{u"fixed", true}}) {
        SCOPED_TRACE(QString::fromStdU16String(c.text).toStdString());
        model->Reset();
        auto made = std::make_unique<CGraphTextFieldComponent>();
        made->SetUid("a-original");
        ASSERT_TRUE(made->SetText(c.text, 10.0f));
        if (c.fixed) {
            made->SetFixedWidth(1);
            made->SetFieldWidth(30.0f, false);
            ASSERT_TRUE(made->UpdateTemplate());
        }
        qx::diagram::Xform at;
        // A place away from the origin, so that equal bounds also prove that the transform was
        // written and read.
        at.dx = 40000;
        at.dy = -30000;
        made->SetTransform(at);
        auto* original = static_cast<CGraphTextFieldComponent*>(Add(std::move(made)));
        controller->SelectComponents({original});
        controller->OnCommand(57634);
        // Near enough that the middle of the text is no handle.
        const IntRect bounds = original->GetBounds();
        viewport->SetZoomPercent(1000);
        // Each coordinate is halved in floating point before adding, so the sum cannot overflow an
        // integer and no half unit is lost.
        viewport->CentreOn({bounds.left / 2.0 + bounds.right / 2.0, bounds.top / 2.0 + bounds.bottom / 2.0});
        // Read in the selection state (a new uid) and while moving (the uid kept).
        for (bool moving : {false, true}) {
            SCOPED_TRACE(moving);
            const IntRect box = original->GetBounds();
            const QPoint p = viewport->LPtoDP(IntPoint{box.left / 2 + box.right / 2, box.top / 2 + box.bottom / 2});
            if (moving) {
                controller->OnLButtonDown({}, p);
                controller->OnMouseMove({}, p + QPoint(10, 10));
                ASSERT_EQ(controller->State(), view::kStateMove);
            }
            view::ClipboardContent content;
            // Read while the button is still down in the moving round, because the view state at
            // the time of reading decides whether the uid is renewed.
            ASSERT_TRUE(controller->ReadClipboard(content));
            // Released at the press point, so the original ends where it began and its bounds can
            // be compared.
            if (moving)
                controller->OnLButtonUp({}, p);
            ASSERT_EQ(content.nodes.size(), 1u);
            auto* read = dynamic_cast<CGraphTextFieldComponent*>(content.nodes[0].get());
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->m_strUid == original->m_strUid, moving);
            // The template text contains the uid, so a renewed uid changes it. The loop puts the
            // new uid in for each occurrence of the old one before comparing, and goes on
            // searching behind the replacement; with the uid kept, searching from the same spot
            // would find it forever.
            std::string expected = original->GetTemplateText();
            ASSERT_NE(expected.find("a-original"), std::string::npos);
            for (std::size_t at = expected.find(original->m_strUid); at != std::string::npos;
                 at = expected.find(original->m_strUid, at + read->m_strUid.size()))
                expected.replace(at, original->m_strUid.size(), read->m_strUid);
            EXPECT_EQ(read->GetTemplateText(), expected);
            EXPECT_TRUE(read->IsTemplateValid());
            EXPECT_FALSE(read->IsBuildPending());
            EXPECT_EQ(read->GetBounds(), original->GetBounds());
            EXPECT_FLOAT_EQ(read->GetFieldWidth(), original->GetFieldWidth());
            EXPECT_EQ(read->GetItems().size(), original->GetItems().size());
            // The extents of the two templates are compared as well, so the built contents must
            // agree and not just the stored bounds.
            std::int32_t a[4] = {}, b[4] = {};
            original->GetTemplate()->GetExtent(a[0], a[1], a[2], a[3]);
            read->GetTemplate()->GetExtent(b[0], b[1], b[2], b[3]);
            EXPECT_EQ(std::vector<std::int32_t>(b, b + 4), std::vector<std::int32_t>(a, a + 4));
        }
    }
}

TEST_F(Controller, PastedTextFieldWhoseTextDoesNotReadIsAbandoned)
{
    // A text field needs the component reader to load its text; without one (or with a
    // text it refuses) the whole paste is abandoned.
    auto text = std::make_unique<CGraphTextFieldComponent>();
    text->SetText(u"abc", 2.0f);
    // The text is never put into the model, so any node found there after the paste could only
    // come from the clipboard.
    std::vector<Node*> nodes{text.get()};
    auto* mime = view::MakeKitMimeData(nodes, std::nullopt, CGraphController::EditorClasses()).release();
    QGuiApplication::clipboard()->setMimeData(mime);
    // The reader is global, so it is taken away for this one paste only and put back before the
    // results are checked.
    IComponentTextReader* saved = qx::editor::GetComponentTextReader();
    qx::editor::SetComponentTextReader(nullptr);
    controller->OnCommand(57637);
    qx::editor::SetComponentTextReader(saved);
    EXPECT_TRUE(model->GetNodes().empty());
    EXPECT_FALSE(model->GetHistory().CanUndo());
}

// --- uids and drag ---------------------------------------------------------------------

TEST_F(Controller, LoadedComponentsRenewTheirUidInSelectionAndOnCtrlDragOnly)
{
    auto polygon = std::make_unique<CGraphPolygonComponent>();
    // Two lines meeting at (200000, 0). The press below hits the vertical one, away from the
    // corner points.
    polygon->SetPoints({{0, 0}, {200000, 0}, {200000, 200000}});
    polygon->SetUid("a-original");
    Node* a = Add(std::move(polygon));
    controller->SelectComponents({a});
    controller->OnCommand(57634);
    // Reads the clipboard without pasting. The uid is returned by value because the nodes die with
    // the content when the lambda ends.
    auto uidAfterRead = [&] {
        view::ClipboardContent content;
        EXPECT_TRUE(controller->ReadClipboard(content));
        return static_cast<CGraphTemplateComponent&>(*content.nodes.at(0)).m_strUid;
    };
    EXPECT_NE(uidAfterRead(), "a-original");  // state 0
    // Pressed on the selected component (its line) and dragged: the move state.
    const QPoint p = Device(200000, 50000);
    controller->OnLButtonDown({}, p);
    controller->OnMouseMove({}, p + QPoint(10, 10));
    ASSERT_EQ(controller->State(), view::kStateMove);
    // While moving, the read nodes stand for the dragged ones themselves, so the uid is kept.
    EXPECT_EQ(uidAfterRead(), "a-original");
    controller->OnKeyDown(Qt::Key_Control, Qt::ControlModifier);
    // 17 is the Windows virtual key code of Ctrl; the controller stores that and not the Qt key.
    // With Ctrl the drag makes a copy, which needs a uid of its own.
    EXPECT_EQ(controller->GetLastKey(), 17);
    EXPECT_NE(uidAfterRead(), "a-original");
    controller->OnLButtonUp({}, p + QPoint(10, 10));
}

TEST_F(Controller, DragDataStartWithTheOriginAndADropInsertsThem)
{
    Node* a = Add(NamedRect(0, 0, 10000, 10000));
    controller->SelectComponents({a});
    auto data = controller->MakeDragData({1234, -5678});
    QByteArray bytes = data->data(view::kKitMimeType);
    ASSERT_GE(bytes.size(), 16);
    // Only the two lowest bytes are put together, which is enough for 1234: 0xD2 and then 0x04.
    EXPECT_EQ(std::uint8_t(bytes[0]) | std::uint8_t(bytes[1]) << 8, 1234);
    const QPoint at = Device(51234, 44322);
    EXPECT_TRUE(controller->Drop(*data, at));
    ASSERT_EQ(model->GetNodes().size(), 2u);
    // Converted back from the pixel, because going to whole pixels loses part of the logical
    // position. The data's origin is subtracted from it, so the component keeps its place relative
    // to the pointer: left is here.x - 1234, and top is here.y + 5678.
    const IntPoint here = viewport->DPtoLP(at);
    EXPECT_EQ(model->GetNodes()[1]->GetBounds().left, here.x - 1234);
    EXPECT_EQ(model->GetNodes()[1]->GetBounds().top, here.y + 5678);
    // Damaged drop data insert nothing.
    QMimeData broken;
    broken.setData(view::kKitMimeType, bytes.left(bytes.size() - 3));
    EXPECT_FALSE(controller->Drop(broken, at));
    EXPECT_EQ(model->GetNodes().size(), 2u);
}

TEST_F(Controller, RealDragWithoutDropChangesNothing)
{
    Node* a = Add(NamedRect(0, 0, 200000, 200000));
    controller->SelectComponents({a});
    const QPoint p = Device(200000, 50000);  // on its outline, between two handles
    controller->OnLButtonDown({}, p);
    controller->OnMouseMove({}, p + QPoint(10, 0));
    ASSERT_EQ(controller->State(), view::kStateMove);
    const int pagesBefore = int(panel.pages.size());
    // The point lies left of the window. No answer was set, so the call goes through to the
    // platform's drag, which ends without a drop.
    controller->StartDragDrop(QPoint(-50, 10));
    EXPECT_EQ(controller->drags, 1);
    EXPECT_EQ(controller->State(), view::kStateSelect);
    EXPECT_EQ(model->GetNodes().size(), 1u);
    EXPECT_FALSE(model->GetHistory().CanUndo());
    // The pages are shown again after the drag, although nothing was moved or deleted.
    EXPECT_GT(int(panel.pages.size()), pagesBefore);
}

TEST_F(Controller, AMoveToAnotherTargetDeletesTheDraggedInOneUndoableStep)
{
    Node* a = Add(NamedRect(0, 0, 10000, 10000));
    Node* b = Add(NamedRect(20000, 0, 30000, 10000));
    Add(NamedRect(40000, 0, 50000, 10000));
    controller->SelectComponents({a, b});
    // Plays a target that accepted a move. The data then live there, so the source has to delete
    // its own components.
    controller->dragAnswer = Qt::MoveAction;
    controller->StartDragDrop(QPoint(-50, 10));
    EXPECT_EQ(model->GetNodes().size(), 1u);
    controller->OnCommand(57643);
    EXPECT_EQ(model->GetNodes().size(), 3u);
}

// --- selection -------------------------------------------------------------------------

TEST_F(Controller, RubberBandAddsToTheSelectionAndSkipsExcluded)
{
    Node* a = Add(NamedRect(0, 0, 10000, 10000));
    Node* b = Add(NamedRect(100000, 0, 110000, 10000));
    Node* c = Add(NamedRect(130000, 0, 140000, 10000));
    // Two different ways to be left out: this component by its own hit test flag, the next one by
    // the edit switch in its properties. Both lie fully within the band.
    static_cast<CGraphTemplateComponent*>(c)->m_bHitTestExcluded = 1;
    Node* d = Add(NamedRect(115000, 0, 120000, 10000));
    qx::diagram::SetEditSwitch(d->GetProperties(), qx::diagram::kEditSelect, false);
    controller->SelectComponents({a});
    controller->OnRubberBandEnd({90000, -10000, 150000, 20000});
    // The first component lies outside the band and stays selected, as the band adds to the
    // selection instead of replacing it.
    EXPECT_EQ(controller->GetView().GetSelection(), (std::vector<Node*>{a, b}));
    // The page's edit switch off: the band takes nothing.
    controller->SelectComponents({a});
    model->GetProperties().Set(std::make_shared<qx::diagram::BoolProperty>(qx::diagram::kPropEdit, false));
    controller->OnRubberBandEnd({90000, -10000, 150000, 20000});
    EXPECT_EQ(controller->GetView().GetSelection(), (std::vector<Node*>{a}));
}

TEST_F(Controller, SelectAllInACellSelectsExactlyTheCell)
{
    EnterCell({0, 0, 100000, 100000});
    Node* a = Add(NamedRect(10000, 10000, 20000, 20000));
    Add(NamedRect(300000, 10000, 310000, 20000));
    Node* c = Add(NamedRect(30000, 10000, 40000, 20000));
    cellList = {a, c};
    controller->OnCommand(CGraphController::kIdSelectAll);
    EXPECT_EQ(controller->GetView().GetSelection(), (std::vector<Node*>{a, c}));
    controller->Cells().EndCellEdit();
    // With the cell closed the layout consists of the matrix and the rectangle outside the cell,
    // which gives the two expected below.
    controller->OnCommand(CGraphController::kIdSelectAll);
    // Closing the cell took its two components back out of the layout.
    EXPECT_EQ(controller->GetView().GetSelection().size(), 2u);
}

TEST_F(Controller, SelectOnlyMatrixNeedsExactlyOne)
{
    auto matrix = [] {
        auto m = std::make_unique<CGraphMatrixComponent>();
        m->SetPoints({{0, 0}, {10000, 10000}});
        return m;
    };
    Add(NamedRect(0, 0, 10000, 10000));
    Node* m1 = Add(matrix());
    controller->SelectOnlyMatrix();
    EXPECT_EQ(controller->GetView().GetSelection(), std::vector<Node*>{m1});
    EXPECT_TRUE(controller->HasSelection());
    // Deselecting a matrix resets its active cell.
    auto* grid = static_cast<CGraphMatrixComponent*>(m1);
    // A grid of two by two has the cells 0 to 3, so 3 is the last one that can be made active.
    grid->GetMatrixProperties()->ResizeRows(2);
    grid->GetMatrixProperties()->ResizeColumns(2);
    ASSERT_TRUE(grid->SetActiveCell(3));
    controller->DeselectAll();
    EXPECT_EQ(grid->GetActiveCell(), -1);
    Add(matrix());
    controller->SelectOnlyMatrix();
    // With two matrices there is no telling which is meant, so nothing is selected, and the
    // earlier selection is not kept either.
    EXPECT_TRUE(controller->GetView().GetSelection().empty());
    EXPECT_FALSE(controller->HasSelection());
}

TEST_F(Controller, UndoingTheInsertOfTheSelectedComponentEmptiesSelectionAndPage)
{
    // Goes through the controller and so into the history, unlike the fixture's Add; that is what
    // the undo below takes back.
    ASSERT_TRUE(controller->InsertComponent(NamedRect(0, 0, 10000, 10000)));
    ASSERT_EQ(controller->GetView().GetSelection().size(), 1u);
    EXPECT_NE(panel.component, nullptr);
    controller->OnCommand(57643);
    EXPECT_TRUE(model->GetNodes().empty());
    EXPECT_TRUE(controller->GetView().GetSelection().empty());
    EXPECT_FALSE(controller->HasSelection());
    // The panel must let go of the component as well, or its page would go on working with a node
    // that is no longer in the layout.
    EXPECT_EQ(panel.component, nullptr);
    EXPECT_EQ(panel.page, IEditorWindows::kPageSelection);
}

TEST_F(Controller, LayerRemovalDeletesThroughOneUndoableCommand)
{
    model->GetLayerList()->AddLayer(qx::test::Layer(5, 2));
    Node* a = Add(qx::test::Rect(5, 0, 0, 10000, 10000));
    Node* b = Add(qx::test::Rect(5, 20000, 0, 30000, 10000));
    Add(NamedRect(40000, 0, 50000, 10000));
    controller->SelectComponents({a, b});
    // The layer list hands the deletion to the controller and returns the number of components
    // deleted. That way it runs as a command, and one undo brings both back.
    EXPECT_EQ(model->GetLayerList()->RemoveLayer(5, controller.get(), true), 2);
    EXPECT_EQ(model->GetNodes().size(), 1u);
    EXPECT_TRUE(controller->GetView().GetSelection().empty());
    controller->OnCommand(57643);
    EXPECT_EQ(model->GetNodes().size(), 3u);
}

// --- the window ------------------------------------------------------------------------

TEST_F(Controller, AClickedRectangleShowsItsEightHandles)
{
    viewport->SetOrigin({0, 0});
    CGraphWnd window(*viewport, *controller);
    window.resize(600, 400);
    window.show();
    // The real drawing area is smaller than or equal to the window, so the size is taken after
    // showing it; the pixel positions below depend on it.
    viewport->SetClientSize(window.viewport()->size());
    viewport->SetOrigin({0, 0});
    Node* a = Add(NamedRect(50000, -150000, 250000, -50000));
    const QRect r = viewport->LPtoDP(a->GetBounds());
    // Inside an unfilled rectangle nothing is hit; its outline takes it.
    controller->OnLButtonDown({}, r.center());
    controller->OnLButtonUp({}, r.center());
    ASSERT_TRUE(controller->GetView().GetSelection().empty());
    const QPoint edge(r.left(), r.center().y());
    controller->OnLButtonDown({}, edge);
    controller->OnLButtonUp({}, edge);
    ASSERT_EQ(controller->GetView().GetSelection(), std::vector<Node*>{a});
    // The selection was changed through the controller and not by window events, so the window is
    // brought up to date before its picture is taken.
    window.UpdateFromView();
    QImage image = qx::test::SaveGrab(window, "editor-controller-handles");
    // The picture covers the whole window while handle points count from its drawing area, so each
    // needs this shift.
    const QPoint offset = window.viewport()->geometry().topLeft();
    const auto handle = qx::test::Rgb{qx::ui::GetRValue(view::View::kHandleColour),
                                       qx::ui::GetGValue(view::View::kHandleColour),
                                       qx::ui::GetBValue(view::View::kHandleColour)};
    for (int h = 0; h < 8; ++h) {
        const QPoint c = viewport->GetHandlePoint(h) + offset;
        // Looks at 7 by 7 pixels around each handle and asks for more than 4 in the handle colour,
        // so a pixel of rounding or a line crossing the handle does no harm.
        EXPECT_GT(qx::test::CountPixels(image, QRect(c - QPoint(3, 3), QSize(7, 7)), handle), 4) << h;
    }
}

}  // namespace ctltest

namespace ctltest {

TEST_F(Controller, AResizeIsTheEditorsScaleCommandAndItsUndoStartsTheNextScaleAfresh)
{
    auto made = std::make_unique<CGraphTextFieldComponent>();
    made->SetText(u"AB", 2.0f);
    auto* text = static_cast<CGraphTextFieldComponent*>(Add(std::move(made)));
    const IntRect before = text->GetBounds();
    qx::diagram::Command* command = controller->Commands().CreateScaleCommand({text}, 2.0, 2.0, 6);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetType(), 3);
    EXPECT_EQ(command->GetDescription(), "Scale Command: x = 200.0%  y = 200.0%  ref point = 6");
    EXPECT_GT(text->GetBounds().right - text->GetBounds().left, before.right - before.left);
    // A finished scale clears the mark for the beginning of a scaling. Undo must set it again, so
    // that the next scale starts from the restored size and not from the one undone.
    EXPECT_FALSE(text->IsBeginScale());
    controller->Commands().OnUndo();
    EXPECT_TRUE(text->IsBeginScale());
    EXPECT_NEAR(text->GetBounds().right - text->GetBounds().left, before.right - before.left, 2);
}

TEST_F(Controller, TheProjectionDialogsValuesAreOneUndoableChange)
{
    Node* rect = Add(NamedRect(0, 0, 20000, 10000));
    auto* settings = dynamic_cast<CGraphComponentProperties*>(
        rect->GetProperties().Find(CGraphTemplateComponent::kComponentProperty));
    ASSERT_NE(settings, nullptr);
    const int kindBefore = settings->m_nKind;
    // Always a kind other than the present one; otherwise an accepted dialog would change nothing
    // and the test could not see it.
    panel.projectionKind = kindBefore == 2 ? 1 : 2;
    controller->SelectComponents({rect});
    panel.projectionOk = false;
    controller->Commands().OnProjectionDialog();
    // The panel has written the new kind into the property it was given and then cancelled, yet no
    // step is recorded.
    EXPECT_FALSE(model->GetHistory().CanUndo());
    panel.projectionOk = true;
    controller->Commands().OnProjectionDialog();
    EXPECT_EQ(panel.projectionDialogs, 2);
    // Looks the property up each time, since a command may exchange the property object and the
    // pointer found at the start could then be stale.
    auto kind = [&] {
        return dynamic_cast<CGraphComponentProperties*>(
                   rect->GetProperties().Find(CGraphTemplateComponent::kComponentProperty))
            ->m_nKind;
    };
    EXPECT_EQ(kind(), panel.projectionKind);
    ASSERT_TRUE(model->GetHistory().CanUndo());
    controller->Commands().OnUndo();
    // Also proves that the cancelled dialog left no trace: had it written to the component, undo
    // would return to the dialog's kind.
    EXPECT_EQ(kind(), kindBefore);
}


// Wraps one field in a single text run, the form in which both a component and the text command
// take their contents.
std::vector<std::unique_ptr<CDynamicFieldRef>> FieldRuns(std::unique_ptr<PDynamic> field)
{
    std::vector<std::unique_ptr<CDynamicFieldRef>> runs;
    runs.push_back(std::make_unique<CDynamicFieldRef>());
    runs.back()->m_strFontName = "STAND-1L";
    runs.back()->m_fHeight = 2.0f;
    runs.back()->m_strAlignment = "Left";
    runs.back()->SetField(std::move(field));
    return runs;
}

std::unique_ptr<PDynamic> NamedSerial(const char* first)
{
    auto serial = std::make_unique<CSerial>();
    serial->SetParameters(first, "99", 1, 2, 2, true, '0', '9', true);
    serial->SetType('S');
    // The same name as the date field below. Two fields of one name but of different types are the
    // conflict the text command has to notice.
    serial->SetName("SN");
    return serial;
}

std::unique_ptr<PDynamic> NamedDate()
{
    auto date = std::make_unique<CDate>();
    int items[] = {1, 1};
    date->SetFormat(items, 2, {});
    date->SetType('D');
    date->SetName("SN");
    return date;
}

TEST_F(Controller, TextContentCarriesFieldsWithinTheCellOrTheLayoutAndReportsConflicts)
{
    auto makeText = [](std::unique_ptr<PDynamic> field, int x) {
        auto text = std::make_unique<CGraphTextFieldComponent>();
        text->SetCharacterData(FieldRuns(std::move(field)), true, false);
        text->MoveBy(x, 0);
        return text;
    };
    Node* edited = Add(makeText(NamedSerial("1"), 10000));
    // Placed at 500000, beyond the cell of the second half that ends at 400000.
    Node* date = Add(makeText(NamedDate(), 500000));
    const std::vector<Node*> one{edited};

    // Through the layout the date of the same name conflicts: refused, error 0.
    int error = -1;
    EXPECT_EQ(controller->Commands().CreateTextCommand(one, FieldRuns(NamedSerial("5")), &error), nullptr);
    // The error is preset to -1, so 0 shows that the command wrote it. It is 0 for the refusal
    // here and for the success below, so callers must go by the null result to tell them apart.
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(model->GetHistory().CanUndo());

    // Inside a cell only the cell's components are reached.
    EnterCell({0, -100000, 400000, 100000});
    // The date is not in the cell's list, so the same change that was refused above now meets no
    // conflict.
    cellList = {edited};
    error = -1;
    ASSERT_NE(controller->Commands().CreateTextCommand(one, FieldRuns(NamedSerial("5")), &error), nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(model->GetHistory().CanUndo());
    (void)date;
}

}  // namespace ctltest
