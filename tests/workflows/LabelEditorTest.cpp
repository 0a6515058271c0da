// The layout editor as a plant engineer uses it on a label: a Data Matrix holding letters,
// typed in place, stored, copied to the controller and marked, its marks read back by a code
// reader.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/componentpages/CGraphIDMatrixPP.h"
#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editcmds/fields/CGraphBarcodeSerialDlg.h"
#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/layout/CGraphLayoutOpenTemplateDlg.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/editcmds/textedit/CGraphEditTextDialog.h"
#include "app/editcmds/textedit/CGraphTextEditToolbar.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/shell/COperationControlDialog.h"
#include "app/shell/COperationJobDialog.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "uikit/MessageBoxes.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"
#include "core/persist/CPerDatabase.h"
#include "ctrlsim/CtrlSim.h"
#include "ctrlsim/SimController.h"
#include "tests/support/barcode/Decoders.h"
#include "tests/support/barcode/MarkingSteps.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"
#include "tests/workflows/XInput.h"

// Its own namespace: other scenario files in its batch have helpers of the same names.
namespace qx::workflow::label_editor {
namespace {

using Toolbar = CGraphSecondToolbar;
using Palette = CGraphBitmapButtonToolbarDialog;
using Files = CQuorvantixFileDialog;
using Production = COperationControlDialog;

std::string ActualJob()
{
    CDatabaseClient* client = CDatabaseClient::GetInstance();
    return client ? client->GetActualJobName() : std::string();
}

// The in-place text editor while it is shown.
CGraphEditTextDialog* TextEditor()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* edit = dynamic_cast<CGraphEditTextDialog*>(window); edit != nullptr && edit->isVisible())
            return edit;
    return nullptr;
}

std::string EditorText(Rig& rig)
{
    std::string text;
    rig.Editor()->BuildTemplateText(text);
    return text;
}

std::vector<CGraphBarcodeComponent*> Codes(const CGraphModel& model)
{
    std::vector<CGraphBarcodeComponent*> codes;
    for (const auto& node : model.GetNodes())
        if (auto* code = dynamic_cast<CGraphBarcodeComponent*>(node.get()))
            codes.push_back(code);
    return codes;
}

// The middle of a component on the layout, in millimetres.
QPointF Centre(const qx::diagram::Node& node)
{
    const qx::diagram::IntRect b = node.GetBounds();
    return {(b.left + b.right) / 2e4, (b.top + b.bottom) / 2e4};
}

std::int64_t PrintCounter(const Rig& rig)
{
    std::int64_t count = -1;
    rig.WithController([&](sim::SimController& c) { count = c.PrintCounter(); });
    return count;
}

// The steps the controller marked at its marking `number` (docs/ctrlsim.md).
std::vector<std::string> MarkedSteps(const Rig& rig, int number)
{
    std::vector<std::string> steps;
    for (const sim::SimRecord& r : rig.Sim().Recorder().Snapshot())
        if (r.channel == "job" && r.client == number)
            steps.push_back(r.bytes);
    return steps;
}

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

// What the controller marked at marking `number`, drawn as a camera sees the area and read
// by zxing-cpp; the picture goes beside the scenario's grabs.
std::vector<qx::test::DecodedSymbol> ReadMarked(const Rig& rig, int number, const qx::test::Area& area,
                                                const std::string& format)
{
    const std::vector<std::string> steps = MarkedSteps(rig, number);
    EXPECT_FALSE(steps.empty()) << "the controller recorded no marking " << number;
    std::string problem;
    const std::vector<qx::test::Stroke> strokes = qx::test::StepStrokes(steps, LineWidths(rig, "Paper"), problem);
    EXPECT_TRUE(problem.empty()) << problem;
    // A code reader's camera sees a 10 mm code at about 50 um a pixel.
    const qx::test::GreyImage image = qx::test::DrawStrokes(strokes, area, 50);
    std::filesystem::create_directories(GrabRoot() + "/" + rig.Scenario());
    QImage png(image.width, image.height, QImage::Format_Grayscale8);
    for (int j = 0; j < image.height; ++j)
        std::copy_n(image.pixels.data() + static_cast<std::size_t>(j) * image.width, image.width, png.scanLine(j));
    png.save(QString::fromStdString(GrabRoot() + "/" + rig.Scenario() + "/marking-" + format + ".png"), "PNG");
    return qx::test::DecodeZXing(image, format);
}

// A new Data Matrix placed with the 2-D code tool takes letters typed in place (it refused
// every letter: its text type was "digits"); the label is stored, copied to the controller
// with ">>", chosen and marked, and the marks read back as the letters typed.
TEST(LabelEditor, ADataMatrixTakesLettersTypedInPlaceAndMarksThem)
{
    Rig::Options options;
    options.pcDatabase = true;
    options.fillPc = FillMarkingLine;
    Rig rig("label-datamatrix-letters", options);
    ASSERT_TRUE(rig.Start());
    // The PC's pane made the active one: the editor works on the PC's database.
    rig.Tab(1);
    rig.Select(Control::Id(Files::IDC_LEFT_TREE), kJob, false, "pc-pane");
    rig.Tab(3);
    rig.Answer(1);
    rig.Click(Control::Id(Toolbar::IDC_NEW), "new-template");
    const std::string job = ActualJob();
    ASSERT_FALSE(job.empty());
    CGraphModel& model = rig.Editor()->GetModel();

    rig.Click(Control::Id(Palette::IDC_IDMATRIX), "tool-2d-code");
    rig.DragOnLayout({-10, 10}, {10, -10}, "draw-2d-code");
    ASSERT_EQ(Codes(model).size(), 1u);
    CGraphBarcodeComponent& code = *Codes(model).front();
    // Its page: a Data Matrix (ECC200), whose text type is ASCII and not to be chosen.
    auto* textType = dynamic_cast<QComboBox*>(rig.Query(Control::Id(CGraphIDMatrixPP::IDC_TEXT_TYPE)));
    EXPECT_EQ(textType, nullptr) << "the text type is greyed for ECC200";
    ASSERT_NE(code.GetSymbology(), nullptr);
    EXPECT_EQ(code.GetSymbology()->GetIdMatrixType(), 5);
    EXPECT_EQ(code.GetSymbology()->GetTextType(), 5) << "a new Data Matrix takes ASCII";

    // Typed in place: a double click opens its content, Ctrl+A and the letters replace it.
    rig.Click(Control::Id(Palette::IDC_SELECT), "tool-select");
    XInput user(rig);
    ASSERT_TRUE(user.Ready());
    user.DoubleClickOnLayout(Centre(code), "open-content");
    ASSERT_NE(TextEditor(), nullptr) << "a double click opens the code's content";
    rig.Key(Qt::Key_A, Qt::ControlModifier, "select-content");
    rig.Type("LOT4711", "type-LOT4711");
    rig.ClickOnLayout({25, -25}, "leave-content");
    const auto modals = rig.Modals();
    for (const auto& modal : modals)
        EXPECT_EQ(modal.text.find("nicht darstellen"), std::string::npos) << "refused: " << modal.text;
    EXPECT_EQ(TextEditor(), nullptr) << "the content is taken and the edit ends";
    const std::string text = EditorText(rig);
    ASSERT_NE(text.find("\"LOT4711\""), std::string::npos) << text;

    rig.AnswerMenu("Speichern");
    rig.Click(Control::Id(Toolbar::IDC_SAVE), "save");
    {
        const std::unique_ptr<CPerDatabase> file = Rig::ReadDatabaseFile(rig.PcDatabaseFile());
        ASSERT_TRUE(file);
        const std::string stored = Rig::TemplateText(*file, job);
        EXPECT_NE(stored.find("IDMatrix("), std::string::npos) << stored;
        EXPECT_NE(stored.find("\"LOT4711\""), std::string::npos) << "stored in the PC's database:\n" << stored;
    }

    // Copied to the controller with ">>" (the controller's set "Paper" kept).
    rig.Tab(1);
    rig.Select(Control::Id(Files::IDC_LEFT_TREE), job);
    rig.AnswerDialog([&](QWidget&) { rig.Click(Control::Text("Alle überspringen")); });
    rig.Click(Control::Id(Files::IDC_COPY), ">>");
    bool copied = false;
    rig.WaitUntil(
        [&] {
            rig.WithController([&](sim::SimController& c) { copied = c.Database().GetEntry("Order", job.c_str()) != nullptr; });
            return copied;
        },
        "the job reaches the controller");
    ASSERT_TRUE(copied);
    std::string onController;
    rig.WithController([&](sim::SimController& c) { onController = Rig::TemplateText(c.Database(), job); });
    EXPECT_NE(onController.find("\"LOT4711\""), std::string::npos) << onController;

    // Chosen and marked; the marks read as the letters typed.
    rig.Tab(2);
    rig.Click(Control::Text("Markierung einrichten"));
    rig.Choose(Control::Id(COperationJobDialog::IDC_JOB), job);
    rig.Click(Control::Text("Markieren"));
    rig.Sim().Recorder().SetWindow(std::size_t{64} << 20);
    rig.Click(Control::Id(Production::IDC_START), "START");
    rig.WaitUntil([&] { return PrintCounter(rig) == 1; }, "the controller marks the label");
    const auto found = ReadMarked(rig, 1, {-15, -15, 15, 15}, "DataMatrix");
    ASSERT_EQ(found.size(), 1u) << "the Data Matrix is not read:\n" << onController;
    EXPECT_EQ(found.front().text, "LOT4711");
}

// The serial field's dialog filled in: its name, start and end typed over.
void FillSerial(Rig& rig, QWidget& dialog, const std::string& name, const std::string& start, const std::string& end)
{
    const std::pair<int, std::string> fields[] = {{CGraphBarcodeSerialDlg::IDC_NAME, name},
                                                  {CGraphBarcodeSerialDlg::IDC_START, start},
                                                  {CGraphBarcodeSerialDlg::IDC_END, end}};
    for (const auto& [id, value] : fields) {
        if (value.empty())
            continue;
        const Control control = Control::Id(id).In(&dialog);
        rig.Click(control);
        rig.Key(Qt::Key_A, Qt::ControlModifier);
        rig.Type(control, value);
    }
}

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// A serial "Serie" counting 1000 to 9999 in a text; a barcode's content gets a serial field
// too, and the user names it "Serie" as well: the dialog says that the template counts
// "Serie" already and takes its settings. Both fields are stored as the one counter 1000 to
// 9999 (the second name silently made both count 000 to 999).
TEST(LabelEditor, ASerialsNameReusedKeepsItsCounter)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    Rig rig("label-serial-reused", options);
    ASSERT_TRUE(rig.Start());
    XInput user(rig);
    ASSERT_TRUE(user.Ready());
    rig.Tab(3);
    rig.Answer(1);
    rig.Click(Control::Id(Toolbar::IDC_NEW), "new-template");
    const std::string job = ActualJob();
    CGraphModel& model = rig.Editor()->GetModel();

    rig.Click(Control::Id(Palette::IDC_TEXT), "tool-text");
    rig.DragOnLayout({-25, 20}, {0, 12}, "draw-text");
    ASSERT_NE(TextEditor(), nullptr);
    rig.Key(Qt::Key_A, Qt::ControlModifier, "select-text");
    rig.Type("SN ", "type-SN");
    rig.AnswerDialog([&](QWidget& dialog) { FillSerial(rig, dialog, "Serie", "1000", "9999"); });
    rig.Click(Control::Id(CGraphTextEditToolbar::IDC_SERIAL), "serial-in-text");
    user.ClickOnLayout({25, -25}, "leave-text");
    ASSERT_EQ(TextEditor(), nullptr);
    ASSERT_NE(EditorText(rig).find("Serial(\"1000\",\"9999\""), std::string::npos) << EditorText(rig);

    rig.Click(Control::Id(Palette::IDC_BARCODE), "tool-barcode");
    rig.DragOnLayout({-25, -5}, {5, -20}, "draw-barcode");
    ASSERT_EQ(Codes(model).size(), 1u);
    user.DoubleClickOnLayout(Centre(*Codes(model).front()), "open-content");
    ASSERT_NE(TextEditor(), nullptr) << "a double click opens the code's content";
    rig.Key(Qt::Key_A, Qt::ControlModifier, "select-content");
    std::string proposed;
    rig.AnswerDialog([&](QWidget& dialog) {
        if (auto* name = dynamic_cast<CGraphEditCtrl*>(rig.Find(Control::Id(CGraphBarcodeSerialDlg::IDC_NAME).In(&dialog))))
            name->GetTextUtf8(proposed, false);
        FillSerial(rig, dialog, "Serie", "", "");
    });
    rig.Answer(qx::ui::IDYES);  // "Ja: ihre Einstellungen übernehmen."
    rig.Click(Control::Id(CGraphTextEditToolbar::IDC_SERIAL), "serial-in-code");
    EXPECT_NE(proposed, "Serie") << "the name proposed is one the template does not have";
    const auto modals = rig.Modals();
    ASSERT_FALSE(modals.empty());
    EXPECT_NE(modals.back().text.find("„Serie“ gibt es in dieser Vorlage schon"), std::string::npos) << modals.back().text;
    user.ClickOnLayout({25, -25}, "leave-content");
    ASSERT_EQ(TextEditor(), nullptr);

    rig.AnswerMenu("Speichern");
    rig.Click(Control::Id(Toolbar::IDC_SAVE), "save");
    std::string stored;
    rig.WithController([&](sim::SimController& c) { stored = Rig::TemplateText(c.Database(), job); });
    EXPECT_EQ(Occurrences(stored, "Serial(\"1000\",\"9999\","), 2u) << stored;
    EXPECT_EQ(Occurrences(stored, "\"Serie\""), 2u) << stored;
    EXPECT_EQ(Occurrences(stored, "Serial(\"000\""), 0u) << "the text's counter was reset:\n" << stored;
}

// A frame drawn around a label's parts, over them: a click inside it selects the code under
// the pointer, a drag inside it is a rubber band, its outline selects the frame; Delete
// removes the code and the frame stays. (The frame took every click inside it.)
TEST(LabelEditor, AClickInsideAFrameTakesWhatLiesThere)
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    Rig rig("label-inside-a-frame", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(3);
    rig.Answer(1);
    rig.Click(Control::Id(Toolbar::IDC_NEW), "new-template");
    const std::string job = ActualJob();
    CGraphModel& model = rig.Editor()->GetModel();
    CGraphController& controller = *rig.Editor()->GetController();
    auto selected = [&] { return controller.GetView().GetSelection(); };

    rig.Click(Control::Id(Palette::IDC_IDMATRIX), "tool-2d-code");
    rig.DragOnLayout({5, 5}, {15, -5}, "draw-2d-code");
    rig.Click(Control::Id(Palette::IDC_TEXT), "tool-text");
    rig.DragOnLayout({-20, 10}, {-5, 2}, "draw-text");
    rig.Type("LOT", "type-text");
    rig.ClickOnLayout({40, -40}, "leave-text");
    rig.Click(Control::Id(Palette::IDC_RECT), "tool-frame");
    rig.DragOnLayout({-25, 20}, {25, -20}, "draw-frame");
    ASSERT_EQ(model.GetNodes().size(), 3u);
    ASSERT_EQ(Codes(model).size(), 1u);
    qx::diagram::Node* code = Codes(model).front();
    qx::diagram::Node* frame = model.GetNodes().back().get();
    ASSERT_NE(dynamic_cast<CGraphRectComponent*>(frame), nullptr) << "the frame lies over the others";

    rig.Click(Control::Id(Palette::IDC_SELECT), "tool-select");
    rig.ClickOnLayout(Centre(*code), "click-code");
    EXPECT_EQ(selected(), std::vector<qx::diagram::Node*>{code}) << "the code under the pointer is taken";
    const qx::diagram::IntRect b = frame->GetBounds();
    rig.ClickOnLayout({b.right / 1e4, 0}, "click-outline");
    EXPECT_EQ(selected(), std::vector<qx::diagram::Node*>{frame}) << "the frame's outline takes the frame";
    rig.ClickOnLayout({0, -10}, "click-inside");
    EXPECT_TRUE(selected().empty()) << "the empty inside of the frame selects nothing";
    rig.DragOnLayout({-22, 16}, {22, -16}, "rubber-band-inside");
    const std::vector<qx::diagram::Node*> banded = selected();
    EXPECT_EQ(banded.size(), 2u) << "a drag inside the frame takes the code and the text";
    EXPECT_EQ(std::count(banded.begin(), banded.end(), frame), 0);

    rig.ClickOnLayout({0, -10}, "click-inside-again");
    rig.ClickOnLayout(Centre(*code), "click-code-again");
    EXPECT_EQ(selected(), std::vector<qx::diagram::Node*>{code});
    rig.Key(Qt::Key_Delete, Qt::NoModifier, "delete");
    EXPECT_TRUE(Codes(model).empty()) << "Delete removes the code";
    EXPECT_EQ(model.GetNodes().size(), 2u) << "the frame and the text stay";
    rig.AnswerMenu("Speichern");
    rig.Click(Control::Id(Toolbar::IDC_SAVE), "save");
    std::string stored;
    rig.WithController([&](sim::SimController& c) { stored = Rig::TemplateText(c.Database(), job); });
    EXPECT_NE(stored.find("Rect("), std::string::npos) << stored;
    EXPECT_EQ(stored.find("IDMatrix("), std::string::npos) << stored;
    EXPECT_NE(stored.find("\"LOT\""), std::string::npos) << stored;
}

// A content the code cannot take is refused with the character that it cannot take and
// why (the message said only that "the current characters" could not be shown): a lot
// number with an umlaut, copied from elsewhere and pasted in place into a new Data Matrix.
TEST(LabelEditor, ARefusedContentNamesTheCharacterAndWhatTheCodeTakes)
{
    Rig rig("label-refused-character");
    ASSERT_TRUE(rig.Start());
    rig.Tab(3);
    rig.Answer(1);
    rig.Click(Control::Id(Toolbar::IDC_NEW), "new-template");
    CGraphModel& model = rig.Editor()->GetModel();
    rig.Click(Control::Id(Palette::IDC_IDMATRIX), "tool-2d-code");
    rig.DragOnLayout({-10, 10}, {10, -10}, "draw-2d-code");
    ASSERT_EQ(Codes(model).size(), 1u);
    CGraphBarcodeComponent& code = *Codes(model).front();

    rig.Click(Control::Id(Palette::IDC_SELECT), "tool-select");
    XInput user(rig);
    ASSERT_TRUE(user.Ready());
    user.DoubleClickOnLayout(Centre(code), "open-content");
    ASSERT_NE(TextEditor(), nullptr) << "a double click opens the code's content";
    rig.Key(Qt::Key_A, Qt::ControlModifier, "select-content");
    QGuiApplication::clipboard()->setText(QString::fromUtf8("LOT\u00e4"));
    rig.Key(Qt::Key_V, Qt::ControlModifier, "paste-LOT-umlaut");
    rig.Answer(qx::ui::IDOK);
    rig.ClickOnLayout({25, -25}, "leave-content");
    const auto modals = rig.Modals();
    ASSERT_FALSE(modals.empty());
    const std::string message = modals.back().text;
    EXPECT_NE(message.find("nicht darstellen"), std::string::npos) << message;
    EXPECT_NE(message.find("Zeichen 4 „\u00e4“ (U+00E4): dieser Code nimmt nur ASCII-Zeichen"), std::string::npos)
        << message;
}

}  // namespace
}  // namespace qx::workflow::label_editor
