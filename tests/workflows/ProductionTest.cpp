// From design to marks as the operator does it: a job of the PC database copied to the
// controller with ">>", chosen and marked twice; the counters and a lot; a START on a
// controller without a job; the PC mode's direct marking of the PC's job through the
// marking-data port. What counts is the controller's: its database, its counters, its record.
#include <gtest/gtest.h>

#include "controls/markview/CMarkViewWidget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QTreeView>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>

#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/shell/COperationControlDialog.h"
#include "app/shell/COperationJobDialog.h"
#include "app/shell/CPromptDialog.h"
#include "app/ui/controls/CBmpButton.h"
#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "controls/markview/CMarkViewWidget.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "ctrlsim/CtrlSim.h"
#include "ctrlsim/SimController.h"
#include "platform/sys/IniProfile.h"
#include "tests/support/barcode/Decoders.h"
#include "tests/support/barcode/MarkingSteps.h"
#include "uikit/MessageBoxes.h"
#include "uikit/QtText.h"
#include "uikit/WindowText.h"
#include "tests/support/stack/TestStack.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"

namespace qx::workflow {
namespace {

using Files = CQuorvantixFileDialog;
using Production = COperationControlDialog;

std::int64_t PrintCounter(const Rig& rig)
{
    std::int64_t count = -1;
    rig.WithController([&](sim::SimController& c) { count = c.PrintCounter(); });
    return count;
}

std::string ShownText(const Rig& rig, int id)
{
    QWidget* control = rig.Query(Control::Id(id));
    return control ? qx::ui::ToUtf8(qx::ui::GetWindowText(*control)) : std::string("<none>");
}

// START on the production page, then the controller's marking to its end.
void StartAndWait(Rig& rig, std::int64_t counted)
{
    rig.Click(Control::Id(Production::IDC_START), "START");
    rig.WaitUntil([&] { return PrintCounter(rig) == counted; }, "the controller counts marking " + std::to_string(counted));
    rig.WaitUntil([&] { return rig.Query(Control::Id(Production::IDC_START)) != nullptr; }, "START is enabled again");
}

// The operator chooses the job on "Markierung einrichten" and goes back to "Markieren".
void ChooseJob(Rig& rig, const std::string& job)
{
    rig.Tab(2);
    rig.Click(Control::Text("Markierung einrichten"));
    rig.Choose(Control::Id(COperationJobDialog::IDC_JOB), job);
    rig.Click(Control::Text("Markieren"));
}

// Whether a message box or dialog since the start showed the text.
bool Shown(const Rig& rig, const std::string& text)
{
    const auto modals = rig.Modals();
    return std::any_of(modals.begin(), modals.end(),
                       [&](const qx::ui::ModalRequest& request) { return request.text.find(text) != std::string::npos; });
}

// A label as the plant marks it: a text line with a serial number and a date, a Code 128 of
// the serial and a Data Matrix of serial and date, inside the head's field of 60 x 60 mm.
constexpr const char* kLabel = "Etikett";
const std::string kSerial = "Serial(\"0041\",\"9999\",1,1,zero,0,9,\"sn\")";
const std::string kDate = "Date(dd|.|mm|.|yyyy|,\"dt\")";
const std::string kLabelText = "ABS(-25,20) HEIGHT(3) \"Los \" " + kSerial + " \" \" " + kDate + "\n" +
                               "ABS(-25,-25) BC(BC128,0.3,10,10,OFF,NONE,OFF,1,2,1) \"C \" " + kSerial + "\n" +
                               "ABS(0,-12) IDMATRIX(ECC200) \"DM \" " + kSerial + " \" \" " + kDate + "\n";

void FillLabel(CPerDatabase& database)
{
    FillMarkingLine(database);
    EXPECT_TRUE(database.InsertEntry(new CTemplate(&database, kLabelText.c_str(), int(kLabelText.size())), "Template", kLabel));
    auto* order = new COrder(&database);
    order->SetTemplateName(kLabel);
    order->SetParameterName("Paper");
    order->SetConfigName("Ostvalen");
    EXPECT_TRUE(database.InsertEntry(order, "Order", kLabel));
}

// The steps the controller marked at its marking `number` of a job of its own (docs/ctrlsim.md).
std::vector<std::string> MarkedSteps(const Rig& rig, int number)
{
    std::vector<std::string> steps;
    for (const sim::SimRecord& r : rig.Sim().Recorder().Snapshot())
        if (r.channel == "job" && r.client == number)
            steps.push_back(r.bytes);
    return steps;
}

// Line width in micrometres of each level of the controller's set.
std::map<int, double> LineWidths(const Rig& rig, const std::string& set)
{
    std::map<int, double> widths;
    rig.WithController([&](sim::SimController& c) {
        auto* parameters = dynamic_cast<CParameterSet*>(c.Database().GetEntry("PSet", set.c_str()));
        for (int level = 1; parameters && level <= 255; ++level)
            if (const PParameter* parameter = parameters->GetParameter(level))
                widths[level] = parameter->GetLineWidth();
    });
    return widths;
}

std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char dotted[16];
    std::strftime(dotted, sizeof dotted, "%d.%m.%Y", &local);
    return dotted;
}

void SavePng(const qx::test::GreyImage& image, const std::string& path)
{
    QImage png(image.width, image.height, QImage::Format_Grayscale8);
    for (int j = 0; j < image.height; ++j)
        std::copy_n(image.pixels.data() + static_cast<std::size_t>(j) * image.width, image.width, png.scanLine(j));
    EXPECT_TRUE(png.save(QString::fromStdString(path), "PNG")) << path;
}

// What the controller marked at marking `number` read back as a camera and a code reader
// would: each code decodes to the serial and the date of that marking, and the text line is
// marked. The pictures go beside the scenario's grabs.
void ExpectLabelReads(const Rig& rig, int number, const std::string& serial, const std::string& dateBefore)
{
    SCOPED_TRACE("marking " + std::to_string(number));
    const std::vector<std::string> steps = MarkedSteps(rig, number);
    ASSERT_FALSE(steps.empty()) << "the controller recorded no marking " << number;
    ASSERT_EQ(steps.back(), "endjob 0") << steps.back();
    std::string problem;
    const std::vector<qx::test::Stroke> strokes = qx::test::StepStrokes(steps, LineWidths(rig, "Paper"), problem);
    ASSERT_TRUE(problem.empty()) << problem;
    const std::string base = GrabRoot() + "/" + rig.Scenario() + "/marking" + std::to_string(number);
    std::filesystem::create_directories(GrabRoot() + "/" + rig.Scenario());
    SavePng(qx::test::DrawStrokes(strokes, {-30, -30, 30, 30}, 100), base + ".png");
    if (std::FILE* file = std::fopen((base + ".steps").c_str(), "w")) {
        for (const std::string& step : steps)
            std::fprintf(file, "%s\n", step.c_str());
        std::fclose(file);
    }
    const qx::test::GreyImage text = qx::test::DrawStrokes(strokes, {-27, 18, 30, 25}, 25);
    SavePng(text, base + "-text.png");
    EXPECT_TRUE(std::count(text.pixels.begin(), text.pixels.end(), 0) > 100) << "the text line is marked";
    const std::string dateAfter = Today();
    struct Code {
        const char* format;
        qx::test::Area area;
        std::string expected;
    };
    const Code codes[] = {
        {"Code128", {-29, -28, 12, -12}, "C " + serial},
        {"DataMatrix", {-3, -15, 30, 18}, "DM " + serial + " " + dateBefore},
    };
    for (const Code& code : codes) {
        const qx::test::GreyImage image = qx::test::DrawStrokes(strokes, code.area, 25);
        SavePng(image, base + "-" + code.format + ".png");
        const std::vector<qx::test::DecodedSymbol> found = qx::test::DecodeZXing(image, code.format);
        ASSERT_EQ(found.size(), 1u) << code.format << " not read in " << base << "-" << code.format << ".png";
        // A marking around midnight may carry the next day.
        if (found.front().text != code.expected && dateBefore != dateAfter)
            EXPECT_EQ(found.front().text, "DM " + serial + " " + dateAfter) << code.format;
        else
            EXPECT_EQ(found.front().text, code.expected) << code.format;
    }
}

TEST(Production, AJobCopiedToTheControllerIsChosenAndMarkedTwice)
{
    Rig::Options options;
    options.pcDatabase = true;
    options.fillPc = FillLabel;
    Rig rig("production-copied-job-marked-twice", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(1);
    rig.Select(Control::Id(Files::IDC_LEFT_TREE), kLabel);
    // The controller has "Paper" already: the copy asks, the operator keeps the controller's.
    rig.AnswerDialog([&](QWidget&) { rig.Click(Control::Text("Alle überspringen")); });
    rig.Click(Control::Id(Files::IDC_COPY), ">>");
    bool copied = false;
    rig.WaitUntil(
        [&] {
            rig.WithController([&](sim::SimController& c) { copied = c.Database().GetEntry("Order", kLabel) != nullptr; });
            return copied;
        },
        "the job reaches the controller");
    ASSERT_TRUE(copied) << rig.ControllerRecord();

    ChooseJob(rig, kLabel);
    std::string actual;
    rig.WithController([&](sim::SimController& c) { actual = c.ActualJob(); });
    EXPECT_EQ(actual, kLabel) << "the controller's job is the one chosen";
    // A marking is some ten thousand steps: the record keeps both.
    rig.Sim().Recorder().SetWindow(std::size_t{256} << 20);
    for (int marking = 1; marking <= 2; ++marking) {
        const std::string date = Today();
        StartAndWait(rig, marking);
        ExpectLabelReads(rig, marking, marking == 1 ? "0041" : "0042", date);
    }
    rig.WaitUntil([&] { return ShownText(rig, Production::IDC_PRINT_COUNTER) == "2"; }, "the page shows 2 markings");
    EXPECT_EQ(ShownText(rig, Production::IDC_PRINT_COUNTER), "2");
}

// The controller lost in the middle of a marking (its power gone): the window says so while
// the marking runs, and nothing waits for the lost controller; back again, the reconnect
// button connects it, the job is marked and counted.
TEST(Production, AControllerLostWhileMarkingIsShownAndMarksAgainWhenBack)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    Rig rig("production-controller-lost-while-marking", options);
    ASSERT_TRUE(rig.Start());
    // What it holds outlives the power loss: its database as stored.
    rig.WithController([](sim::SimController& c) {
        std::string error;
        EXPECT_TRUE(c.Save(error)) << error;
        c.Settings().markingTime = 60000;  // a marking long enough to be cut
    });
    ChooseJob(rig, kJob);
    rig.Click(Control::Id(Production::IDC_START), "START");
    std::string state;
    rig.WaitUntil(
        [&] {
            rig.WithController([&](sim::SimController& c) { state = c.State(); });
            return state == "Marking";
        },
        "the controller marks");

    rig.Answer(qx::ui::IDOK);  // the file manager's message
    const auto lost = std::chrono::steady_clock::now();
    rig.StopController();
    rig.WaitUntil([&] { return Shown(rig, "Keine Verbindung zum Laser!"); }, "the window says the controller is lost", 20s);
    const auto told = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lost);
    EXPECT_LT(told.count(), 5000) << "a closed connection is seen at once, not after the alive period";
    rig.WaitUntil([&] { return !rig.Files()->IsConnected(); }, "the file manager shows the controller gone");
    std::printf("the loss was shown after %lld ms\n", static_cast<long long>(told.count()));
    rig.Grab("controller-lost");
    // Without a controller and without a PC database there is nothing to mark.
    EXPECT_EQ(rig.Query(Control::Text("Laser-Betrieb")), nullptr) << "the operator's tab is off while the controller is gone";

    ASSERT_TRUE(rig.StartControllerAgain());
    rig.Tab(1);
    rig.Click(Control::Id(Files::IDC_RECONNECT), "reconnect");
    rig.WaitUntil([&] { return rig.Files()->IsConnected(); }, "the controller is connected again", 20s);
    ChooseJob(rig, kJob);
    // The counters the controller reports on connecting, before any marking.
    rig.WaitUntil([&] { return ShownText(rig, Production::IDC_PRINT_COUNTER) == "0"; }, "the page shows the controller's count");
    StartAndWait(rig, 1);
    rig.WaitUntil([&] { return ShownText(rig, Production::IDC_PRINT_COUNTER) == "1"; }, "the page shows the marking");
    rig.Grab("marked-again");
    EXPECT_TRUE(rig.Faults().empty());
}

// The name prompt answered with another name.
void Rename(Rig& rig, const std::string& name)
{
    rig.AnswerDialog([&rig, name](QWidget& prompt) {
        const Control value = Control::Id(CPromptDialog::IDC_VALUE).In(&prompt);
        if (QWidget* edit = rig.Find(value)) {
            rig.KeyTo(*edit, Qt::Key_A, Qt::ControlModifier);
            rig.KeyTo(*edit, Qt::Key_Delete);
        }
        rig.Type(value, name);
    });
}

// Whether the controller holds an entry.
bool OnController(const Rig& rig, const char* category, const std::string& name)
{
    bool held = false;
    rig.WithController([&](sim::SimController& c) { held = c.Database().GetEntry(category, name.c_str()) != nullptr; });
    return held;
}

// Where an item of the controller's pane shows its label (a font's shows its glyph count
// after the name, so the start of the text finds it); null without one.
QAbstractItemView* ItemLabel(Rig& rig, const std::string& item, QPoint& at)
{
    QWidget* tree = rig.Find(Control::Id(Files::IDC_RIGHT_TREE));
    auto* view = tree ? qobject_cast<QAbstractItemView*>(tree) : nullptr;
    if (tree && !view)
        view = tree->findChild<QAbstractItemView*>();
    if (!view)
        return nullptr;
    const QModelIndexList hits = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole,
                                                      QString::fromStdString(item), 1,
                                                      Qt::MatchStartsWith | Qt::MatchRecursive);
    if (hits.isEmpty())
        return nullptr;
    view->scrollTo(hits.front());
    const QRect cell = view->visualRect(hits.front());
    // The tree takes a click on the item's label, not beside it.
    at = {cell.left() + 8, cell.center().y()};
    return view;
}

void SelectItem(Rig& rig, const std::string& item)
{
    QPoint at;
    QAbstractItemView* view = ItemLabel(rig, item, at);
    ASSERT_NE(view, nullptr) << "no item " << item << " in the controller's pane";
    rig.ClickAt(view->viewport(), at, "select-" + item);
}

// An entry of the context menu of an item of the controller's pane (the tree opens it on the
// right button's press); answers queues the answers of what the entry opens.
void ItemMenu(Rig& rig, const std::string& item, const std::string& entry, const std::function<void()>& answers)
{
    QPoint at;
    QAbstractItemView* view = ItemLabel(rig, item, at);
    ASSERT_NE(view, nullptr) << "no item " << item << " in the controller's pane";
    rig.AnswerMenu(entry);
    answers();
    rig.ClickAt(view->viewport(), at, entry + "-" + item, Qt::RightButton);
}

// The controller's pane of the file manager: a drawing and a TrueType font imported into the
// controller, an entry renamed and one deleted there; its actual job is neither renamed nor
// deleted, with the controller's reason.
TEST(Files, TheControllersPaneImportsRenamesAndDeletes)
{
    Rig rig("files-controller-import-rename-delete");
    ASSERT_TRUE(rig.Start());
    const std::string drawing =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20mm\" height=\"10mm\" viewBox=\"0 0 20 10\">"
        "<rect x=\"1\" y=\"1\" width=\"18\" height=\"8\" fill=\"none\" stroke=\"black\" stroke-width=\"0.2\"/></svg>\n";
    for (const char* file : {"box.svg", "zwei.svg"})
        std::ofstream(rig.Home().Work() + "/" + file) << drawing;
    rig.Tab(1);
    const auto import = [&](const std::string& file) {
        rig.AnswerMenu("Datei importieren");
        rig.AnswerFile(rig.Home().Work() + "/" + file);
        rig.Answer(qx::ui::IDOK);  // the name in the database: the file's
        rig.Click(Control::Id(Files::IDC_IMPORT), "import-" + file);
    };
    import("box.svg");
    rig.WaitUntil([&] { return OnController(rig, "Template", "box"); }, "the drawing reaches the controller");
    import("zwei.svg");
    rig.WaitUntil([&] { return OnController(rig, "Template", "zwei"); }, "the second drawing reaches the controller");
    EXPECT_TRUE(rig.HasItem(Control::Id(Files::IDC_RIGHT_TREE), "zwei"));
    std::string actual;
    rig.WithController([&](sim::SimController& c) { actual = c.ActualJob(); });
    ASSERT_FALSE(actual.empty()) << "a controller takes its first job as its actual job";

    // Renamed on the controller: the new name there, the old one gone.
    const std::string other = actual == "box" ? "zwei" : "box";
    ItemMenu(rig, other, "Umbenennen", [&] { Rename(rig, "Kasten"); });
    rig.WaitUntil([&] { return OnController(rig, "Template", "Kasten"); }, "the renamed entry is on the controller");
    EXPECT_FALSE(OnController(rig, "Template", other));
    EXPECT_TRUE(OnController(rig, "Order", "Kasten")) << "the job goes with its template";
    EXPECT_FALSE(OnController(rig, "Order", other));
    EXPECT_TRUE(rig.HasItem(Control::Id(Files::IDC_RIGHT_TREE), "Kasten"));

    // Deleted on the controller, after the question.
    SelectItem(rig, "Kasten");
    rig.Answer(qx::ui::IDYES);
    rig.Click(Control::Id(Files::IDC_DELETE), "delete-Kasten");
    rig.WaitUntil([&] { return !OnController(rig, "Template", "Kasten"); }, "the entry is deleted on the controller");
    EXPECT_FALSE(OnController(rig, "Order", "Kasten"));
    EXPECT_FALSE(rig.HasItem(Control::Id(Files::IDC_RIGHT_TREE), "Kasten"));

    // The actual job stays, and the window says why.
    {
        ItemMenu(rig, actual, "Umbenennen", [&] {
            Rename(rig, "Anders");
            rig.Answer(qx::ui::IDOK);
        });
        EXPECT_TRUE(Shown(rig, "Die aktuelle Vorlage kann nicht umbenannt werden."));
        SelectItem(rig, actual);
        rig.Answer(qx::ui::IDYES);
        rig.Answer(qx::ui::IDOK);
        rig.Click(Control::Id(Files::IDC_DELETE), "delete-" + actual);
        EXPECT_TRUE(Shown(rig, "Die aktuelle Vorlage kann nicht gelöscht werden!"));
        EXPECT_TRUE(OnController(rig, "Template", actual));
        EXPECT_TRUE(OnController(rig, "Order", actual));
    }

    // A TrueType font of the system, imported under a name of its own, renamed and deleted.
    rig.AnswerMenu("TTF importieren");
    rig.Answer(qx::ui::IDOK);  // the font chosen: the system's first
    bool progressOverPrompt = false;
    // The menu closed, the button stands up behind the questions (it stood pressed until the
    // import returned).
    auto* importButton = dynamic_cast<CBmpButton*>(rig.Find(Control::Id(Files::IDC_IMPORT)));
    ASSERT_NE(importButton, nullptr);
    bool importPressed = true;
    rig.AnswerDialog([&rig, &progressOverPrompt, importButton, &importPressed](QWidget& prompt) {
        importPressed = importButton->IsPressed();
        // Moved below the button, as a user drags it aside, so that the grab shows both.
        prompt.move(prompt.x(), importButton->mapToGlobal(QPoint(0, importButton->height() + 60)).y());
        rig.Grab("ttf-name-asked");
        for (QWidget* top : QApplication::topLevelWidgets())
            progressOverPrompt |= top->isVisible() && top->objectName() == "LongWorkProgress";
        const Control value = Control::Id(CPromptDialog::IDC_VALUE).In(&prompt);
        if (QWidget* edit = rig.Find(value)) {
            rig.KeyTo(*edit, Qt::Key_A, Qt::ControlModifier);
            rig.KeyTo(*edit, Qt::Key_Delete);
        }
        rig.Type(value, "Systemschrift");
    });
    rig.Click(Control::Id(Files::IDC_IMPORT), "import-ttf");
    rig.WaitUntil([&] { return OnController(rig, "Font", "Systemschrift"); }, "the font reaches the controller");
    EXPECT_FALSE(progressOverPrompt) << "the import's progress stood over the question for the font's name";
    EXPECT_FALSE(importPressed) << "\"Importieren\" stood pressed after its menu closed";
    ItemMenu(rig, "Systemschrift", "Umbenennen", [&] { Rename(rig, "Schrift2"); });
    rig.WaitUntil([&] { return OnController(rig, "Font", "Schrift2"); }, "the font is renamed on the controller");
    SelectItem(rig, "Schrift2");
    rig.Answer(qx::ui::IDYES);
    rig.Click(Control::Id(Files::IDC_DELETE), "delete-Schrift2");
    rig.WaitUntil([&] { return !OnController(rig, "Font", "Schrift2"); }, "the font is deleted on the controller");
    EXPECT_TRUE(rig.Faults().empty());
}

// Dark pixels of the production page's preview (the drawn job on its white ground; the blue
// axes of an empty preview do not count).
int PreviewInk(Rig& rig)
{
    QWidget* preview = nullptr;
    for (QWidget* widget : rig.Main().findChildren<QWidget*>())
        if (widget->isVisible() && dynamic_cast<CMarkViewWidget*>(widget) != nullptr)
            preview = widget;
    if (preview == nullptr)
        return -1;
    return DarkPixels(preview->grab().toImage());
}

// A drawing imported from an SVG file into the PC's database and copied to the controller:
// the production page's preview shows it, on "Markierung einrichten" and on "Markieren".
TEST(Production, AnImportedDrawingCopiedToTheControllerShowsInThePreview)
{
    Rig::Options options;
    options.pcDatabase = true;
    options.fillPc = FillMarkingLine;
    Rig rig("production-imported-drawing-previewed", options);
    ASSERT_TRUE(rig.Start());
    std::ofstream(rig.Home().Work() + "/kasten.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20mm\" height=\"10mm\" viewBox=\"0 0 20 10\">"
           "<rect x=\"1\" y=\"1\" width=\"18\" height=\"8\" fill=\"none\" stroke=\"black\" stroke-width=\"0.2\"/></svg>\n";
    rig.Tab(1);
    rig.Select(Control::Id(Files::IDC_LEFT_TREE), "Paper");  // the PC's pane in use
    rig.AnswerMenu("Datei importieren");
    rig.AnswerFile(rig.Home().Work() + "/kasten.svg");
    rig.Answer(qx::ui::IDOK);  // the name in the database: the file's
    rig.Click(Control::Id(Files::IDC_IMPORT), "import-kasten");
    rig.WaitUntil([&] { return rig.HasItem(Control::Id(Files::IDC_LEFT_TREE), "kasten"); }, "the drawing in the PC's database");
    rig.Select(Control::Id(Files::IDC_LEFT_TREE), "kasten");
    rig.AnswerDialog([&](QWidget&) { rig.Click(Control::Text("Alle überspringen")); });
    rig.Click(Control::Id(Files::IDC_COPY), ">>");
    rig.WaitUntil([&] { return OnController(rig, "Order", "kasten"); }, "the job reaches the controller");
    rig.Tab(2);
    rig.Click(Control::Text("Markierung einrichten"));
    rig.Choose(Control::Id(COperationJobDialog::IDC_JOB), "kasten", "choose-drawing");
    rig.Settle();
    rig.Grab("preview-setup");
    EXPECT_GT(PreviewInk(rig), 20) << "the preview of the job is empty";
    rig.Click(Control::Text("Markieren"));
    rig.Settle();
    rig.Grab("preview-marking");
    EXPECT_GT(PreviewInk(rig), 20) << "the preview of the job is empty";
}

// A template made new in the layout editor on the controller's database, a text drawn on it
// and saved: choosing it for production shows it in the preview on both pages.
TEST(Production, ATemplateMadeInTheEditorShowsInThePreview)
{
    Rig rig("production-new-template-previewed");
    ASSERT_TRUE(rig.Start());
    rig.Tab(3);
    rig.Answer(qx::ui::IDOK);  // the name proposed: "Vorlage neu_1"
    rig.Click(Control::Id(CGraphSecondToolbar::IDC_NEW), "new-template");
    rig.Click(Control::Id(CGraphBitmapButtonToolbarDialog::IDC_TEXT), "text-tool");
    rig.DragOnLayout({-20, 20}, {0, 10}, "draw-text");
    rig.Type("LOT", "type-text");
    rig.ClickOnLayout({25, -25}, "leave-text");
    rig.AnswerMenu("Speichern");
    rig.Click(Control::Id(CGraphSecondToolbar::IDC_SAVE), "save");
    rig.WaitUntil([&] {
        std::string text;
        rig.WithController([&](sim::SimController& c) { text = Rig::TemplateText(c.Database(), "Vorlage neu_1"); });
        return text.find("LOT") != std::string::npos;
    }, "the text saved on the controller");
    rig.Tab(2);
    rig.Click(Control::Text("Markierung einrichten"));
    rig.Choose(Control::Id(COperationJobDialog::IDC_JOB), "Vorlage neu_1", "choose-new-template");
    rig.Settle();
    rig.Grab("preview-setup");
    EXPECT_GT(PreviewInk(rig), 20) << "the preview of the job is empty";
    rig.Click(Control::Text("Markieren"));
    rig.Settle();
    rig.Grab("preview-marking");
    EXPECT_GT(PreviewInk(rig), 20) << "the preview of the job is empty";
    EXPECT_TRUE(rig.Faults().empty());
}

// The counters and the lot as the operator works with them on the production page: a
// marking raises the counter, its reset sets it back on the controller, a lot size typed in
// opens the lot and locks its toggle, the lot counter reaches the size, and a reset starts
// the next lot.
TEST(Production, TheCountersRiseAndResetAndALotRunsToItsSize)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    Rig rig("production-counters-and-lot", options);
    ASSERT_TRUE(rig.Start());
    auto controller = [&](auto value) {
        std::int64_t count = -1;
        rig.WithController([&](sim::SimController& c) { count = value(c); });
        return count;
    };
    auto lotCounter = [&] { return controller([](sim::SimController& c) { return c.LotCounter(); }); };
    ChooseJob(rig, kJob);
    rig.WaitUntil([&] { return ShownText(rig, Production::IDC_PRINT_COUNTER) == "0"; }, "the page shows the count");
    rig.Grab("counters-at-start");

    StartAndWait(rig, 1);
    rig.WaitUntil([&] { return ShownText(rig, Production::IDC_PRINT_COUNTER) == "1"; }, "the page shows the marking");
    rig.Click(Control::Id(Production::IDC_RESET_PRINT), "reset-marking-counter");
    rig.WaitUntil([&] { return PrintCounter(rig) == 0; }, "the controller's marking counter is 0");
    rig.WaitUntil([&] { return ShownText(rig, Production::IDC_PRINT_COUNTER) == "0"; }, "the page shows 0");
    EXPECT_EQ(ShownText(rig, Production::IDC_PRODUCT_COUNTER), "1") << "the product counter keeps its count";

    // The lot: its rows open, a size of 2 typed over the shown 0 and applied.
    rig.Click(Control::Id(Production::IDC_LOT_TOGGLE), "open-lot");
    // Typed over what the field shows, as a user selects it.
    auto selectLotSize = [&](const std::string& step) {
        rig.Click(Control::Id(Production::IDC_LOT_SIZE), step);
        rig.Key(Qt::Key_End);
        rig.Key(Qt::Key_Home, Qt::ShiftModifier);
    };
    selectLotSize("lot-size");
    rig.Type("2", "type-lot-size-2");
    rig.Click(Control::Id(Production::IDC_APPLY_LOT_SIZE), "apply-lot-size");
    rig.WaitUntil([&] { return controller([](sim::SimController& c) { return c.LotSize(); }) == 2; },
                  "the controller's lot size is 2");
    rig.WaitUntil([&] { return rig.Query(Control::Id(Production::IDC_LOT_TOGGLE)) == nullptr; },
                  "the lot's rows stay open while the lot runs");
    rig.Click(Control::Id(Production::IDC_RESET_LOT), "reset-lot-counter");
    rig.WaitUntil([&] { return lotCounter() == 0; }, "the controller's lot counter is 0");

    StartAndWait(rig, 1);
    StartAndWait(rig, 2);
    rig.WaitUntil([&] { return ShownText(rig, Production::IDC_LOT_COUNTER) == "2"; }, "the page shows the lot full");
    EXPECT_EQ(lotCounter(), 2);
    rig.Grab("lot-reached");

    // The next lot starts from 0; a size of 0 ends lots and gives the toggle back.
    rig.Click(Control::Id(Production::IDC_RESET_LOT), "reset-for-the-next-lot");
    rig.WaitUntil([&] { return ShownText(rig, Production::IDC_LOT_COUNTER) == "0"; }, "the page shows the new lot");
    EXPECT_EQ(lotCounter(), 0);
    selectLotSize("lot-size-again");
    rig.Type("0", "type-lot-size-0");
    rig.Click(Control::Id(Production::IDC_APPLY_LOT_SIZE), "end-lots");
    rig.WaitUntil([&] { return rig.Query(Control::Id(Production::IDC_LOT_TOGGLE)) != nullptr; },
                  "the toggle is back without a lot");
    EXPECT_EQ(rig.Query(Control::Id(Production::IDC_RESET_LOT)), nullptr) << "no lot counter to reset without a lot";
    EXPECT_TRUE(rig.Faults().empty());
}

TEST(Production, AStartWithoutAJobIsRefusedWithTheControllersMessage)
{
    Rig rig("production-start-without-job");
    ASSERT_TRUE(rig.Start());
    rig.Tab(2);
    rig.Answer(qx::ui::IDOK);
    rig.Click(Control::Id(Production::IDC_START), "START");
    rig.WaitUntil([&] { return Shown(rig, "no job selected"); }, "the controller's refusal is shown");
    rig.Click(Control::Text("Meldungen"));
    rig.Settle(200ms);
    EXPECT_EQ(PrintCounter(rig), 0) << "nothing counted";
    EXPECT_EQ(rig.ControllerRecord().find("Mark:1:"), std::string::npos) << "nothing marked";
}

TEST(Production, InPcModeStartMarksThePcJobThroughTheMarkingDataPort)
{
    Rig::Options options;
    options.pcDatabase = true;
    options.fillPc = FillMarkingLine;
    Rig rig("production-pc-mode-direct-marking", options);
    // The settings page's "PC Modus" as the profile keeps it.
    qx::platform::IniProfile(rig.Home().ProfilePath()).WriteProfileInt("Mode", "Mode", 1);
    ASSERT_TRUE(rig.Start());
    ChooseJob(rig, kJob);
    StartAndWait(rig, 1);
    StartAndWait(rig, 2);
    const std::string record = rig.ControllerRecord();
    EXPECT_NE(record.find("2230"), std::string::npos) << "no marking data came on 2230";
    EXPECT_NE(record.find("endjob"), std::string::npos) << "no marking data ended a job";
    bool onController = true;
    rig.WithController([&](sim::SimController& c) { onController = c.Database().GetEntry("Order", kJob) != nullptr; });
    EXPECT_FALSE(onController) << "direct marking does not copy the job itself";
}

// The built-in stroke font on a German line: the editor shows it and the PC mode marks it
// through the marking-data port (each glyph's own contours are checked where the font is made).
TEST(Production, TheBuiltInStrokeFontShowsAndMarksAGermanLine)
{
    static const std::string kLine = "Hamburg 2026 \u2013 Gr\u00F6\u00DFe & Co. {#1}";
    Rig::Options options;
    options.pcDatabase = true;
    options.fillPc = [](CPerDatabase& database) {
        FillMarkingLine(database);
        const std::string body = "FONT(\"STAND-1L\") HEIGHT(2) ABS(-25,0) \"" + kLine + "\"\n";
        EXPECT_TRUE(database.InsertEntry(new CTemplate(&database, body.c_str(), int(body.size())), "Template", "Hamburg"));
        auto* order = new COrder(&database);
        order->SetTemplateName("Hamburg");
        order->SetParameterName("Paper");
        order->SetConfigName("Ostvalen");
        EXPECT_TRUE(database.InsertEntry(order, "Order", "Hamburg"));
    };
    Rig rig("stroke-font-shown-and-marked", options);
    qx::platform::IniProfile(rig.Home().ProfilePath()).WriteProfileInt("Mode", "Mode", 1);
    ASSERT_TRUE(rig.Start());
    rig.Tab(3);
    rig.AnswerDialog([&](QWidget&) { rig.Choose(Control::Id(14898), "Hamburg"); }, 1);
    rig.Click(Control::Id(CGraphSecondToolbar::IDC_OPEN), "open-Hamburg");
    rig.Settle(200ms);
    rig.Grab("editor-shows-the-line");
    ChooseJob(rig, "Hamburg");
    StartAndWait(rig, 1);
    const std::string record = rig.ControllerRecord();
    EXPECT_NE(record.find("2230"), std::string::npos) << "no marking data came on 2230";
    EXPECT_NE(record.find("endjob"), std::string::npos) << "no marking data ended a job";
    EXPECT_TRUE(rig.Faults().empty());
}

}  // namespace
}  // namespace qx::workflow
