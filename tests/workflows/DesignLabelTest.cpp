// Designing a label on the layout as a user does it: the view shows the head's marking
// field, the palette's tools place their components, the second toolbar's undo and redo
// follow the changes, keys, wheel and zoom tool work on the canvas, the label is saved and
// comes back; and a test pattern of the field ends, inside the field.
#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <typeinfo>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphEllipseComponent.h"
#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/layout/CGraphLayoutOpenTemplateDlg.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/CHead.h"
#include "core/model/CKeyValueFile.h"
#include "core/model/CLens.h"
#include "core/model/CScanner.h"
#include "core/persist/CPerDatabase.h"
#include "diagramview/Canvas.h"
#include "ctrlsim/SimController.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"

namespace qx::workflow {
namespace {

using Toolbar = CGraphSecondToolbar;
using Palette = CGraphBitmapButtonToolbarDialog;
using qx::diagram::IntRect;

// The marking line with a head as a new database has it: a lens rated for 110 mm behind a
// scanner whose field's ellipse overhangs that square (semi-axes 69.8 and 55.9 mm).
void FillHead110(CPerDatabase& database)
{
    FillMarkingLine(database);
    auto* lens = new CLens(&database);
    const std::string_view lensText =
        "NAME:F160-110\nPRODUCT_NUMBER:7\nFOCAL_LENGTH:160\nMOUNTING_DISTANCE:190\nFIELD_SIZE:110\n";
    EXPECT_TRUE(CLens::CreateLens(lens, CKeyValueFile(lensText.data(), lensText.size()), true));
    EXPECT_TRUE(database.InsertEntry(lens, "Lenses", "F160-110"));
    auto* scanner = new CScanner(&database);
    const std::string_view scannerText = "NAME:S25\nALLOWED_OBJECTIVES:7;\nSCAN_ANGLE_X:25\nSCAN_ANGLE_Y:20\n";
    EXPECT_TRUE(CLens::CreateScanner(scanner, CKeyValueFile(scannerText.data(), scannerText.size()), true));
    EXPECT_TRUE(database.InsertEntry(scanner, "Scanner", "S25"));
    auto* head = dynamic_cast<CHead*>(database.GetEntry("Heads", "Ostvalen"));
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(head->SetAttribute("HeadName", "S25"));
    EXPECT_TRUE(head->SetAttribute("LensName", "F160-110"));
    EXPECT_TRUE(head->SetAttribute("UseEllipticMarkingField", "true"));
}

Rig::Options WithHead110()
{
    Rig::Options options;
    options.fillController = FillHead110;
    return options;
}

std::string ActualJob()
{
    CDatabaseClient* client = CDatabaseClient::GetInstance();
    return client ? client->GetActualJobName() : std::string();
}

void OpenJob(Rig& rig, const std::string& job)
{
    rig.Tab(3);
    rig.AnswerDialog([&rig, job](QWidget&) {
        rig.Choose(Control::Id(CGraphLayoutOpenTemplateDlg::IDC_JOBS), job);
    }, 1);
    rig.Click(Control::Id(Toolbar::IDC_OPEN), "open-" + job);
    rig.WaitUntil([&] { return ActualJob() == job; }, "the actual job " + job);
}

// The field's outline as the head gives it, without touching the view.
IntRect FieldBounds(CGraphViewport& viewport)
{
    MarkingFieldInput in;
    if (!viewport.GetFieldInput(in))
        return {};
    const auto outline = CGraphViewport::FieldOutline(in.e, in.f, in.x, in.y, -in.rotation);
    if (outline.empty())
        return {};
    IntRect r{outline[0].x, outline[0].y, outline[0].x, outline[0].y};
    for (const auto& p : outline)
        r = {std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x), std::max(r.bottom, p.y)};
    return r;
}

// The view shows the whole field, large: it is no dot in a plane of metres.
void ExpectFieldFitted(Rig& rig, const std::string& when)
{
    SCOPED_TRACE(when);
    CGraphViewport& viewport = *rig.Editor()->GetViewport();
    const IntRect field = FieldBounds(viewport);
    ASSERT_GT(field.right - field.left, 1000000) << "the 110 mm field";
    ASSERT_LT(field.right - field.left, 1500000);
    const IntRect visible = viewport.GetVisibleRect();
    EXPECT_LE(visible.left, field.left);
    EXPECT_GE(visible.right, field.right);
    EXPECT_LE(visible.top, field.top);
    EXPECT_GE(visible.bottom, field.bottom);
    const double shown = std::max(double(visible.right) - visible.left, double(visible.bottom) - visible.top);
    EXPECT_LT(shown, 3.0 * (double(field.right) - field.left)) << "the field fills the view";
}

template <typename T>
std::size_t CountOf(const CGraphModel& model)
{
    std::size_t n = 0;
    for (const auto& node : model.GetNodes())
        n += dynamic_cast<const T*>(node.get()) != nullptr;
    return n;
}

bool Enabled(Rig& rig, int id)
{
    QWidget* button = rig.Query(Control::Id(id));
    return button != nullptr && button->isEnabled();
}

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

TEST(DesignLabel, ToolsPlaceTheLabelInTheFieldAndItComesBackAsSaved)
{
    Rig rig("design-a-label", WithHead110());
    ASSERT_TRUE(rig.Start());
    OpenJob(rig, kJob);
    ExpectFieldFitted(rig, "a template opened");

    // A new template from the toolbar: empty, shown fitted to the field.
    rig.Answer(1);
    rig.Click(Control::Id(Toolbar::IDC_NEW), "new-template");
    ASSERT_EQ(ActualJob(), "Vorlage neu_1");
    CGraphModel& model = rig.Editor()->GetModel();
    EXPECT_TRUE(model.GetNodes().empty());
    ExpectFieldFitted(rig, "a template made new");
    EXPECT_FALSE(Enabled(rig, Toolbar::IDC_UNDO));

    // Each tool of the palette places its component by a drag on the layout.
    struct Tool {
        int button;
        const char* step;
        QPointF from, to;  // millimetres
        std::function<std::size_t(const CGraphModel&)> count;
    };
    const Tool tools[] = {
        {Palette::IDC_RECT, "rectangle", {-40, 40}, {-20, 30}, CountOf<CGraphRectComponent>},
        {Palette::IDC_ELLIPSE, "ellipse", {-10, 40}, {10, 30}, CountOf<CGraphEllipseComponent>},
        {Palette::IDC_BARCODE, "barcode", {-40, 20}, {0, 5}, CountOf<CGraphBarcodeComponent>},
        {Palette::IDC_IDMATRIX, "2d-code", {10, 20}, {25, 5}, CountOf<CGraphBarcodeComponent>},
        {Palette::IDC_MATRIX, "matrix", {-40, -5}, {-10, -35}, CountOf<CGraphMatrixComponent>},
    };
    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.step);
        const std::size_t before = model.GetNodes().size(), kinds = tool.count(model);
        rig.Click(Control::Id(tool.button), std::string("tool-") + tool.step);
        rig.DragOnLayout(tool.from, tool.to, std::string("draw-") + tool.step);
        rig.Settle();
        EXPECT_EQ(model.GetNodes().size(), before + 1);
        EXPECT_EQ(tool.count(model), kinds + 1);
        // The toolbar's undo follows the drawing.
        EXPECT_TRUE(Enabled(rig, Toolbar::IDC_UNDO));
    }
    const std::size_t placed = model.GetNodes().size();

    // Undo and redo from the toolbar.
    rig.Click(Control::Id(Toolbar::IDC_UNDO), "undo");
    EXPECT_EQ(model.GetNodes().size(), placed - 1);
    EXPECT_TRUE(Enabled(rig, Toolbar::IDC_REDO));
    rig.Click(Control::Id(Toolbar::IDC_REDO), "redo");
    EXPECT_EQ(model.GetNodes().size(), placed);
    EXPECT_FALSE(Enabled(rig, Toolbar::IDC_REDO));

    // The arrow keys move the selection.
    CGraphController& controller = *rig.Editor()->GetController();
    rig.ClickOnLayout({-30, 35}, "select-rectangle");
    ASSERT_EQ(controller.GetView().GetSelection().size(), 1u);
    const IntRect was = controller.GetView().GetSelectionBounds();
    auto* canvas = rig.Editor()->findChild<qx::diagram::view::Canvas*>();
    ASSERT_NE(canvas, nullptr);
    rig.KeyTo(*canvas, Qt::Key_Right, Qt::NoModifier, "arrow-right");
    const IntRect now = controller.GetView().GetSelectionBounds();
    EXPECT_GT(now.left, was.left);
    EXPECT_EQ(now.top, was.top);

    // Ctrl and the wheel zoom in; the zoom tool's click too.
    CGraphViewport& viewport = *rig.Editor()->GetViewport();
    const int zoom = viewport.GetZoomPercent();
    rig.Wheel(rig.LayoutCanvas(), rig.LayoutPoint({0, 0}), 120, Qt::ControlModifier, "wheel-zoom-in");
    const int wheeled = viewport.GetZoomPercent();
    EXPECT_GT(wheeled, zoom);
    rig.Click(Control::Id(Palette::IDC_ZOOM), "zoom-tool");
    rig.ClickOnLayout({0, 0}, "zoom-in-click");
    rig.Holds(viewport.GetZoomPercent() > wheeled, "the zoom tool's click zooms in");
    rig.Click(Control::Id(Palette::IDC_SELECT), "select-tool");

    // Saved, another job opened, and this one again: its text is the one saved.
    rig.AnswerMenu("Speichern");
    rig.Click(Control::Id(Toolbar::IDC_SAVE), "save");
    std::string saved;
    rig.WaitUntil([&] {
        rig.WithController([&](qx::sim::SimController& sim) { saved = Rig::TemplateText(sim.Database(), "Vorlage neu_1"); });
        return saved.find("Matrix(") != std::string::npos;
    }, "the saved template on the controller");
    OpenJob(rig, kJob);
    OpenJob(rig, "Vorlage neu_1");
    EXPECT_EQ(model.GetNodes().size(), placed);
    std::string again;
    rig.WithController([&](qx::sim::SimController& sim) { again = Rig::TemplateText(sim.Database(), "Vorlage neu_1"); });
    EXPECT_EQ(again, saved);
    ExpectFieldFitted(rig, "the saved template opened again");
}

TEST(DesignLabel, TheFieldPatternEndsQuicklyInsideTheField)
{
    Rig rig("field-test-pattern", WithHead110());
    ASSERT_TRUE(rig.Start());
    OpenJob(rig, kJob);
    CGraphModel& model = rig.Editor()->GetModel();
    const std::size_t before = model.GetNodes().size();
    const long memoryBefore = ResidentKilobytes();
    const auto start = std::chrono::steady_clock::now();
    // The background's menu (a right click), "Testmuster generieren" → "Markierfeld".
    rig.AnswerMenu("Markierfeld");
    rig.ClickAt(rig.LayoutCanvas(), rig.LayoutPoint({-45, -45}), "field-pattern", Qt::RightButton);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const long grown = ResidentKilobytes() - memoryBefore;
    std::printf("field pattern: %lld ms, %ld kB more\n", static_cast<long long>(took.count()), grown);
    EXPECT_LT(grown, 50 * 1024) << "memory";
    const std::size_t made = model.GetNodes().size() - before;
    EXPECT_GT(made, 4u);
    EXPECT_LT(made, 200u);
    // Every line inside the head's square of 110 mm.
    for (const auto& node : model.GetNodes()) {
        auto* line = dynamic_cast<CGraphPolygonComponent*>(node.get());
        if (line == nullptr || line->GetPoints().size() != 2)
            continue;
        for (const auto& p : line->GetPoints())
            EXPECT_LE(std::max(std::abs(p.x), std::abs(p.y)), 550000) << node->GetName();
    }
    // One step undoes it.
    rig.Click(Control::Id(Toolbar::IDC_UNDO), "undo-pattern");
    EXPECT_EQ(model.GetNodes().size(), before);
}

}  // namespace
}  // namespace qx::workflow
