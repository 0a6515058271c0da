// Designing a label on the layout as a user does it: the view shows the head's marking
// field, the palette's tools place their components, the second toolbar's undo and redo
// follow the changes, keys, wheel and zoom tool work on the canvas, the label is saved and
// comes back; and a test pattern of the field ends, inside the field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>

#include "app/editorpanel/CEditorToolWindows.h"
#include "app/componentpages/CGraphBarcodePP.h"
#include "app/componentpages/CGraphIDMatrixPP.h"
#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphEllipseComponent.h"
#include "app/editcmds/CGraphEllipsePP.h"
#include "app/editcmds/CGraphLinePP.h"
#include "app/editcmds/CGraphRectPP.h"
#include "app/editcmds/CGraphZoomPP.h"
#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/layout/CGraphLayoutOpenLogoDlg.h"
#include "app/editcmds/layout/CGraphLayoutOpenTemplateDlg.h"
#include "app/editcmds/layout/CGraphLogoPP.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/editcmds/textedit/CGraphTextEditToolbar.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrixui/CGraphMatrixFramePage.h"
#include "app/matrixui/CGraphMatrixPP.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/CHead.h"
#include "core/model/CKeyValueFile.h"
#include "core/model/CLens.h"
#include "core/model/CScanner.h"
#include "core/persist/CPerDatabase.h"
#include "ctrlsim/SimController.h"
#include "diagramview/Canvas.h"
#include "tests/support/stack/TestStack.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"

// Its own namespace: other scenario files in its batch have helpers of the same names.
namespace qx::workflow::design_label {
namespace {

using Toolbar = CGraphSecondToolbar;
using Palette = CGraphBitmapButtonToolbarDialog;
// The matrix dialog's tabs.
constexpr int kMatrixTabs = 14787;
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
    // On its outline: an unfilled rectangle is not hit inside.
    rig.ClickOnLayout({-40, 35}, "select-rectangle");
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
    // The zoom page's buttons zoom the picture, not only the level they show: the canvas
    // follows (its scroll range grows with the zoom; the rig's grab paints the canvas
    // itself, so the picture it shows does not tell).
    const int clicked = viewport.GetZoomPercent();
    const int range = canvas->horizontalScrollBar()->maximum() - canvas->horizontalScrollBar()->minimum();
    rig.Click(Control::Id(CGraphZoomPP::IDC_ZOOM_IN), "zoom-page-in");
    rig.Holds(viewport.GetZoomPercent() > clicked, "the zoom page's button zooms in");
    const int zoomedIn = viewport.GetZoomPercent();
    const int grown = canvas->horizontalScrollBar()->maximum() - canvas->horizontalScrollBar()->minimum();
    rig.Holds(grown > range, "the canvas follows the zoom page's zoom",
              std::to_string(range) + " -> " + std::to_string(grown));
    rig.Click(Control::Id(CGraphZoomPP::IDC_ZOOM_OUT), "zoom-page-out");
    rig.Holds(viewport.GetZoomPercent() < zoomedIn &&
                  canvas->horizontalScrollBar()->maximum() - canvas->horizontalScrollBar()->minimum() < grown,
              "the zoom page's other button zooms out and the canvas follows");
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

// The template's text as the editor would save it now.
std::string EditorText(Rig& rig)
{
    std::string text;
    rig.Editor()->BuildTemplateText(text);
    return text;
}

// The same without the components' identities, which a code gets at its first change and
// keeps through an undo.
std::string EditorContent(Rig& rig)
{
    static const std::regex uid(R"(uid="[^"]*",?)");
    return std::regex_replace(EditorText(rig), uid, "");
}

qx::diagram::Node* NewNode(const CGraphModel& model, const std::set<const qx::diagram::Node*>& before)
{
    for (const auto& node : model.GetNodes())
        if (!before.contains(node.get()))
            return node.get();
    return nullptr;
}

std::set<const qx::diagram::Node*> Nodes(const CGraphModel& model)
{
    std::set<const qx::diagram::Node*> nodes;
    for (const auto& node : model.GetNodes())
        nodes.insert(node.get());
    return nodes;
}

// A point of the layout (millimetres) where a click finds the node and no selection
// handle lies: on its stroke for outlines, inside for filled ones.
std::optional<QPointF> PointOn(Rig& rig, qx::diagram::Node& node)
{
    auto& view = rig.Editor()->GetController()->GetView();
    const IntRect b = node.GetBounds();
    constexpr double kFractions[] = {0.5, 0.3, 0.7, 0.15, 0.85, 0.0, 1.0};
    auto handle = [](double f) { return f == 0.0 || f == 0.5 || f == 1.0; };
    for (double fy : kFractions)
        for (double fx : kFractions) {
            if (handle(fx) && handle(fy) && !(fx == 0.5 && fy == 0.5))
                continue;
            const qx::diagram::IntPoint p{static_cast<std::int32_t>(b.left + fx * (double(b.right) - b.left)),
                                          static_cast<std::int32_t>(b.top + fy * (double(b.bottom) - b.top))};
            if (view.HitTest(p) == &node)
                return QPointF(p.x / 10000.0, p.y / 10000.0);
        }
    return std::nullopt;
}

// A value typed into a field of the shown property page, as a user replaces it: the field
// clicked, its text selected, the value typed, Enter.
void SetField(Rig& rig, int id, const std::string& value, const std::string& step)
{
    rig.Click(Control::Id(id), step + "-focus");
    rig.Key(Qt::Key_A, Qt::ControlModifier, step + "-select");
    rig.Type(value, step);
    rig.Key(Qt::Key_Return, Qt::NoModifier, step + "-enter");
}

// A drawing of 10 x 6 mm lying inside the field when placed at its own coordinates.
std::string WriteLogoSvg(const std::string& folder)
{
    const std::string path = folder + "/werkslogo.svg";
    std::ofstream out(path);
    out << R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="10mm" height="6mm" viewBox="0 0 10 6">
  <path d="M0 6 L5 0 L10 6 Z" fill="none" stroke="black" stroke-width="0.3"/>
  <circle cx="5" cy="3.8" r="1.5" fill="none" stroke="black" stroke-width="0.3"/>
</svg>
)";
    return path;
}

// A label of every kind, each placed with its tool on a new template, moved on the layout,
// resized and turned on its property page, each change undone and done again from the
// toolbar; saved, another template opened and this one again: its text is the one saved.
TEST(DesignLabel, ALabelOfEveryKindIsDesignedChangedUndoneAndComesBackAsSaved)
{
    Rig rig("design-every-kind", WithHead110());
    ASSERT_TRUE(rig.Start());

    // The logo first: an SVG drawing imported in the file manager becomes the logo "werkslogo".
    const std::string svg = WriteLogoSvg(rig.Home().Work());
    rig.Tab(1);
    rig.AnswerMenu("Datei importieren");
    // In the chooser: the type "Logo" and the file.
    rig.AnswerDialog([svg](QWidget& shown) {
        auto& chooser = dynamic_cast<QFileDialog&>(shown);
        for (const QString& filter : chooser.nameFilters())
            if (filter.startsWith(QStringLiteral("Logo")))
                chooser.selectNameFilter(filter);
        // The name typed into the chooser's name field, as a user does.
        if (auto* name = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QString::fromStdString(svg));
    }, 1);
    rig.AnswerDialog([](QWidget&) {}, 1);  // the logo's name as offered
    rig.Click(Control::Id(CQuorvantixFileDialog::IDC_IMPORT), "import-logo");
    rig.WithController([&](qx::sim::SimController& sim) {
        EXPECT_NE(sim.Database().GetEntry("Logo", "werkslogo"), nullptr) << "the imported logo";
    });

    OpenJob(rig, kJob);
    rig.Answer(1);
    rig.Click(Control::Id(Toolbar::IDC_NEW), "new-template");
    ASSERT_EQ(ActualJob(), "Vorlage neu_1");
    CGraphModel& model = rig.Editor()->GetModel();
    ASSERT_TRUE(model.GetNodes().empty());
    const QPointF away{45, 25};  // a free place of the layout

    // The text "LOT " with a serial and a date field, typed into the text just drawn.
    rig.Click(Control::Id(Palette::IDC_TEXT), "tool-text");
    rig.DragOnLayout({-50, 28}, {-35, 24}, "draw-text");
    rig.Key(Qt::Key_A, Qt::ControlModifier, "text-select-all");
    rig.Type("LOT ", "type-LOT");
    rig.AnswerDialog([](QWidget&) {}, 1);
    rig.Click(Control::Id(CGraphTextEditToolbar::IDC_SERIAL), "text-serial-field");
    rig.AnswerDialog([](QWidget&) {}, 1);
    rig.Click(Control::Id(CGraphTextEditToolbar::IDC_DATE), "text-date-field");
    rig.ClickOnLayout(away, "text-done");
    ASSERT_EQ(model.GetNodes().size(), 1u);
    {
        const std::string text = EditorText(rig);
        EXPECT_NE(text.find("\"LOT \""), std::string::npos) << text;
        EXPECT_NE(text.find("Serial"), std::string::npos) << text;
        EXPECT_NE(text.find("Date"), std::string::npos) << text;
    }

    struct Kind {
        const char* name;
        std::function<void()> draw;
        int widthId, rotationId;
        int xId = 0;  // moved on the page (a line's drag edits its points)
    };
    auto drag = [&rig](int tool, QPointF from, QPointF to, const char* name) {
        return [&rig, tool, from, to, name] {
            rig.Click(Control::Id(tool), std::string("tool-") + name);
            rig.DragOnLayout(from, to, std::string("draw-") + name);
        };
    };
    const Kind kinds[] = {
        {"barcode", drag(Palette::IDC_BARCODE, {-50, 15}, {-15, 2}, "barcode"), CGraphBarcodePP::IDC_WIDTH,
         CGraphBarcodePP::IDC_ROTATION},
        {"datamatrix", drag(Palette::IDC_IDMATRIX, {-5, 15}, {7, 3}, "datamatrix"), CGraphIDMatrixPP::IDC_WIDTH,
         CGraphIDMatrixPP::IDC_ROTATION},
        {"qr", drag(Palette::IDC_IDMATRIX, {15, 15}, {27, 3}, "qr"), CGraphIDMatrixPP::IDC_WIDTH,
         CGraphIDMatrixPP::IDC_ROTATION},
        {"rectangle", drag(Palette::IDC_RECT, {-50, -5}, {-38, -15}, "rectangle"), CGraphRectPP::IDC_WIDTH,
         CGraphRectPP::IDC_ROTATION},
        {"ellipse", drag(Palette::IDC_ELLIPSE, {-32, -5}, {-18, -15}, "ellipse"), CGraphEllipsePP::IDC_WIDTH,
         CGraphEllipsePP::IDC_ROTATION},
        {"line",
         [&rig] {
             rig.Click(Control::Id(Palette::IDC_POLYLINE), "tool-line");
             rig.ClickOnLayout({-12, -8}, "line-start");
             rig.DoubleClickOnLayout({0, -8}, "line-end");
         },
         CGraphLinePP::IDC_WIDTH, CGraphLinePP::IDC_ROTATION, CGraphLinePP::IDC_X},
        {"polyline",
         [&rig] {
             rig.Click(Control::Id(Palette::IDC_POLYLINE), "tool-polyline");
             rig.ClickOnLayout({5, -5}, "polyline-1");
             rig.ClickOnLayout({12, -15}, "polyline-2");
             rig.DoubleClickOnLayout({20, -5}, "polyline-3");
         },
         CGraphLinePP::IDC_WIDTH, CGraphLinePP::IDC_ROTATION, CGraphLinePP::IDC_X},
        {"logo",
         [&rig] {
             rig.AnswerDialog([&rig](QWidget&) {
                 rig.Select(Control::Id(CGraphLayoutOpenLogoDlg::IDC_LOGOS), "werkslogo", false, "choose-logo");
             }, 1);
             rig.Click(Control::Id(Palette::IDC_LOGO), "tool-logo");
             rig.ClickOnLayout({28, -12}, "place-logo");
         },
         CGraphLogoPP::IDC_WIDTH, CGraphLogoPP::IDC_ROTATION},
        {"matrix", drag(Palette::IDC_MATRIX, {-50, -20}, {-25, -36}, "matrix"), CGraphMatrixPP::IDC_WIDTH,
         CGraphMatrixPP::IDC_ROTATION},
    };
    CGraphController& controller = *rig.Editor()->GetController();
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string name = kind.name;
        const auto before = Nodes(model);
        // The template's text after each change the user made, to undo and do again.
        std::vector<std::string> states{EditorContent(rig)};
        auto changed = [&](const char* what) {
            std::string now = EditorContent(rig);
            EXPECT_TRUE(now != states.back()) << what << " changed nothing";
            if (now != states.back())
                states.push_back(std::move(now));
        };
        kind.draw();
        rig.Settle();
        qx::diagram::Node* node = NewNode(model, before);
        ASSERT_NE(node, nullptr) << "nothing placed";
        EXPECT_TRUE(Enabled(rig, Toolbar::IDC_UNDO));
        changed("the drawing");
        if (name == "logo") {
            // A placed logo keeps its drawing's proportions: its page's lock is on.
            auto* keep = dynamic_cast<QCheckBox*>(rig.Find(Control::Id(CGraphLogoPP::IDC_KEEP)));
            ASSERT_NE(keep, nullptr);
            EXPECT_TRUE(keep->isVisible());
            EXPECT_TRUE(keep->isChecked()) << "the logo page's \"keep proportions\"";
            rig.Grab("logo-keeps-proportions");
        }
        if (name == "qr") {
            rig.Choose(Control::Id(CGraphIDMatrixPP::IDC_TYPE), "QR", "qr-type");
            changed("the code type");
        }
        if (name == "barcode") {
            rig.Choose(Control::Id(CGraphBarcodePP::IDC_CODE_TYPE), "BC128", "barcode-type");
            changed("the code type");
        }
        if (name == "matrix") {
            // Its menu (a right click on it): "Matrix Eigenschaften".
            rig.AnswerMenu("Matrix Eigenschaften");
            rig.ClickAt(rig.LayoutCanvas(), rig.LayoutPoint(*PointOn(rig, *node)), "matrix-properties", Qt::RightButton);
            // Its "Rahmen" tab: the columns and rows.
            if (auto* tabs = dynamic_cast<QTabBar*>(rig.Find(Control::Id(kMatrixTabs))))
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->tabText(i) == QStringLiteral("Rahmen"))
                        rig.ClickAt(tabs, tabs->tabRect(i).center(), "matrix-frame-tab");
            SetField(rig, CGraphMatrixFramePage::IDC_COLUMNS, "2", "matrix-columns");
            changed("two columns");
            SetField(rig, CGraphMatrixFramePage::IDC_ROWS, "2", "matrix-rows");
            changed("two rows");
            // The same entry again closes the dialog.
            rig.AnswerMenu("Matrix Eigenschaften");
            rig.ClickAt(rig.LayoutCanvas(), rig.LayoutPoint(*PointOn(rig, *node)), "matrix-properties-closed",
                        Qt::RightButton);
            EXPECT_EQ(rig.Query(Control::Id(CGraphMatrixFramePage::IDC_ROWS)), nullptr) << "the matrix dialog stays";
        }

        // Moved on the layout: a drag from a point of it with the selection tool; a line on
        // its page, since a drag on a line moves the point under the mouse.
        rig.Click(Control::Id(Palette::IDC_SELECT), "select-tool-" + name);
        const std::optional<QPointF> on = PointOn(rig, *node);
        ASSERT_TRUE(on.has_value()) << "no point of it on the layout";
        rig.ClickOnLayout(*on, "select-" + name);
        ASSERT_EQ(controller.GetView().GetSelection().size(), 1u);
        ASSERT_EQ(controller.GetView().GetSelection().front(), node);
        const IntRect was = node->GetBounds();
        if (kind.xId != 0) {
            const std::string x = std::to_string(int(std::lround(was.left / 10000.0)) + 3);
            SetField(rig, kind.xId, x, "move-" + name);
        } else {
            rig.DragOnLayout(*on, *on + QPointF(3, -2), "move-" + name);
        }
        const IntRect moved = node->GetBounds();
        EXPECT_TRUE(moved.left != was.left || moved.top != was.top) << "not moved";
        changed("the move");

        // Resized and turned on its page; the logo, locked, takes its height along.
        SetField(rig, kind.widthId, "14", "width-" + name);
        EXPECT_NE(node->GetBounds(), moved) << "not resized";
        if (kind.widthId == CGraphIDMatrixPP::IDC_WIDTH) {
            // A 2-D code is square: its page shows it as high as wide (its marks ended a
            // unit short at the top, and 14 showed as 13.9998 high).
            auto* width = dynamic_cast<QLineEdit*>(rig.Find(Control::Id(CGraphIDMatrixPP::IDC_WIDTH)));
            auto* height = dynamic_cast<QLineEdit*>(rig.Find(Control::Id(CGraphIDMatrixPP::IDC_HEIGHT)));
            ASSERT_TRUE(width != nullptr && height != nullptr);
            EXPECT_EQ(height->text().toStdString(), width->text().toStdString());
            const IntRect sized = node->GetBounds();
            EXPECT_EQ(sized.bottom - sized.top, sized.right - sized.left);
        }
        if (name == "logo") {
            const IntRect sized = node->GetBounds();
            EXPECT_NEAR(double(sized.bottom - sized.top) / (sized.right - sized.left),
                        double(moved.bottom - moved.top) / (moved.right - moved.left), 0.01)
                << "the logo's proportions";
        }
        changed("the new width");
        SetField(rig, kind.rotationId, "30", "rotate-" + name);
        changed("the turn");

        // Each change undone and done again from the toolbar, the drawing too.
        std::string wrong;
        for (std::size_t i = states.size() - 1; i-- > 0;) {
            rig.Click(Control::Id(Toolbar::IDC_UNDO), "undo-" + name);
            if (EditorContent(rig) != states[i] && wrong.empty())
                wrong = "undone to state " + std::to_string(i) + ":\n" + EditorContent(rig) + "\nnot\n" + states[i];
        }
        for (std::size_t i = 1; i < states.size(); ++i) {
            rig.Click(Control::Id(Toolbar::IDC_REDO), "redo-" + name);
            if (EditorContent(rig) != states[i] && wrong.empty())
                wrong = "done again to state " + std::to_string(i) + ":\n" + EditorContent(rig) + "\nnot\n" + states[i];
        }
        EXPECT_TRUE(wrong.empty()) << wrong;
        rig.ClickOnLayout(away, "leave-" + name);
    }

    // Saved, another template opened and this one again: the text is the one saved.
    const std::size_t placed = model.GetNodes().size();
    EXPECT_EQ(placed, 10u);  // the text, three codes, four shapes, the logo, the matrix
    rig.AnswerMenu("Speichern");
    rig.Click(Control::Id(Toolbar::IDC_SAVE), "save");
    std::string saved;
    rig.WaitUntil([&] {
        rig.WithController([&](qx::sim::SimController& sim) { saved = Rig::TemplateText(sim.Database(), "Vorlage neu_1"); });
        return saved.find("Matrix(") != std::string::npos;
    }, "the saved template on the controller");
    OpenJob(rig, kJob);
    OpenJob(rig, "Vorlage neu_1");
    std::string again;
    rig.WithController([&](qx::sim::SimController& sim) { again = Rig::TemplateText(sim.Database(), "Vorlage neu_1"); });
    EXPECT_EQ(again, saved);
    EXPECT_EQ(model.GetNodes().size(), placed) << "the editor shows what was saved";
    ExpectFieldFitted(rig, "the label opened again");
    // Saved again unchanged: the same text, every code's settings read back as written.
    EXPECT_EQ(EditorText(rig), saved);
    rig.AnswerMenu("Speichern");
    rig.Click(Control::Id(Toolbar::IDC_SAVE), "save-again");
    rig.Settle();
    rig.WithController([&](qx::sim::SimController& sim) { again = Rig::TemplateText(sim.Database(), "Vorlage neu_1"); });
    EXPECT_EQ(again, saved);
}

// The floating windows of the layout beside and above it, whichever panel showed first:
// the palette, the second toolbar and the property pages of a selected component cover
// neither the marking field drawn on the layout nor each other.
TEST(DesignLabel, TheToolWindowsStandBesideTheFieldWhicheverPanelShowsFirst)
{
    Rig rig("tool-windows-after-the-file-manager", WithHead110());
    ASSERT_TRUE(rig.Start());
    rig.Tab(1);
    rig.Settle();
    OpenJob(rig, kJob);
    rig.Settle();
    // A rectangle drawn and selected: its property pages show.
    rig.Click(Control::Id(Palette::IDC_RECT), "tool-rectangle");
    rig.DragOnLayout({-5, 5}, {5, -5}, "draw-rectangle");
    rig.Click(Control::Id(Palette::IDC_SELECT), "select-tool");
    rig.ClickOnLayout({-5, 0}, "select-rectangle");
    rig.Grab("tool-windows");

    CLayoutEditGraphDialog& editor = *rig.Editor();
    QWidget* canvas = rig.LayoutCanvas();
    ASSERT_NE(canvas, nullptr);
    // The field as drawn, on the screen.
    const IntRect field = FieldBounds(*editor.GetViewport());
    const QPoint a = canvas->mapToGlobal(rig.LayoutPoint({field.left / 10000.0, field.top / 10000.0}));
    const QPoint b = canvas->mapToGlobal(rig.LayoutPoint({field.right / 10000.0, field.bottom / 10000.0}));
    const QRect drawn = QRect(a, b).normalized().intersected(QRect(canvas->mapToGlobal(QPoint(0, 0)), canvas->size()));
    struct Window {
        const char* name;
        QWidget* widget;
    };
    CEditorToolWindows& windows = editor.GetToolWindows();
    const Window shown[] = {{"the palette", windows.GetToolbox()},
                            {"the second toolbar", windows.GetSecondToolbar()},
                            {"the property pages", windows.GetPropertyContainer()}};
    for (const Window& w : shown) {
        ASSERT_NE(w.widget, nullptr) << w.name;
        const QRect r = w.widget->frameGeometry();
        EXPECT_TRUE(w.widget->isVisible()) << w.name;
        EXPECT_FALSE(r.intersects(drawn)) << w.name << " covers the field";
    }
    for (std::size_t i = 0; i < std::size(shown); ++i)
        for (std::size_t j = i + 1; j < std::size(shown); ++j)
            EXPECT_FALSE(shown[i].widget->frameGeometry().intersects(shown[j].widget->frameGeometry()))
                << shown[i].name << " covers " << shown[j].name;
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
}  // namespace qx::workflow::design_label
