// What is marked is what the template says, as a user meets it in the layout editor: a
// template an automation host stored with the pieces of one line is opened and saved as it
// is; the pieces stay one line, and what is saved once is saved again unchanged. A spline of
// a template, copied and pasted with the keys, is saved twice. Layers, a composite code's
// lines, a ring block's radius, free texts after shapes and rotations, a chord, ELLIPSE, DOT
// and a TRANSMATRIX's reach, aligned lines, blocks after shapes and TRANSLATE, codes, rings,
// blocks, a spline and a matrix after the pen moved are saved as they mark. A label of every
// kind marked on the controller, saved unchanged and marked again is drawn step for step alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/components/CGraphEllipseComponent.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/shell/COperationControlDialog.h"
#include "app/shell/COperationJobDialog.h"
#include "core/devices/CInfoDC.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "ctrlsim/CtrlSim.h"
#include "ctrlsim/SimController.h"
#include "ctrlsim/SimRecorder.h"
#include "diagramview/Canvas.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/Rig.h"
#include "tests/support/marks/MarksDatabase.h"

namespace {

using qx::workflow::Control;
using qx::workflow::Rig;

// "LOT ", a prompt and " SN" one after another: the language goes on where each ended.
const std::string kPieces = "ABS(5,5) \"LOT \" Prompt(4,\"1234\",\"lp\") \" SN\"\n";
const std::string kWhole = "ABS(5,5) \"LOT 1234 SN\"\n";

void FillJob(CPerDatabase& database, const std::string& text)
{
    qx::workflow::FillMarkingLine(database);
    EXPECT_EQ(database.EraseEntry("Template", qx::workflow::kJob), 1);
    EXPECT_TRUE(
        database.InsertEntry(new CTemplate(&database, text.c_str(), int(text.size())), "Template", qx::workflow::kJob));
}
void FillPiecesJob(CPerDatabase& database) { FillJob(database, kPieces); }

// One cubic segment over the field's centre: its middle lies at (0, 5) mm.
const std::string kSpline = "BBSPLINE(-20,-10:-20,10:20,10:20,-10,1)\n";
void FillSplineJob(CPerDatabase& database) { FillJob(database, kSpline); }

std::size_t Occurrences(const std::string& text, const std::string& word)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

// The job's template as the controller holds it, and the extent (left, top, right,
// bottom; device units) a template of that text marks, and of another text.
std::string Stored(Rig& rig)
{
    std::string text;
    rig.WithController([&](qx::sim::SimController& controller) {
        text = Rig::TemplateText(controller.Database(), qx::workflow::kJob);
    });
    return text;
}
std::array<std::int32_t, 4> Extent(Rig& rig, const std::string& text)
{
    std::array<std::int32_t, 4> box{};
    rig.WithController([&](qx::sim::SimController& controller) {
        CTemplate t(&controller.Database(), text.c_str(), int(text.size()));
        t.CalcExtent();
        t.GetExtent(box[0], box[1], box[2], box[3]);
    });
    return box;
}

void OpenAndSave(Rig& rig, const std::string& step)
{
    rig.AnswerDialog([&](QWidget&) { rig.Choose(Control::Id(14898), qx::workflow::kJob); });
    rig.Click(Control::Id(CGraphSecondToolbar::IDC_OPEN), step + " opened");
    rig.AnswerMenu("Speichern");
    rig.Click(Control::Id(CGraphSecondToolbar::IDC_SAVE), step + " saved");
}

TEST(Marks, APiecesLineOpenedAndSavedMarksAsOneTextAndStaysAsSaved)
{
    Rig::Options options;
    options.fillController = FillPiecesJob;
    Rig rig("pieces-line-opened-and-saved", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(3);  // the layout editor
    OpenAndSave(rig, "first");
    const std::string first = Stored(rig);
    ASSERT_NE(first, kPieces) << "the editor wrote the template";
    const std::array<std::int32_t, 4> saved = Extent(rig, first), whole = Extent(rig, kWhole);
    EXPECT_EQ(Extent(rig, kPieces), whole) << "the text as given marks as the one text";
    for (int k : {0, 2})  // from the same leftmost to the same rightmost stroke, within 1 um
        EXPECT_LE(std::abs(saved[k] - whole[k]), 10) << k << "\n" << first;

    OpenAndSave(rig, "second");
    EXPECT_EQ(Stored(rig), first) << "saved again as it was saved";
}

TEST(Marks, ASplineCopiedAndPastedWithTheKeysIsSavedTwice)
{
    Rig::Options options;
    options.fillController = FillSplineJob;
    Rig rig("spline-copied-and-pasted", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(3);
    rig.AnswerDialog([&](QWidget&) { rig.Choose(Control::Id(14898), qx::workflow::kJob); });
    rig.Click(Control::Id(CGraphSecondToolbar::IDC_OPEN), "opened");
    CGraphModel& model = rig.Editor()->GetModel();
    ASSERT_EQ(model.GetNodes().size(), 1u);
    rig.ClickOnLayout({0, 5}, "spline-selected");
    ASSERT_EQ(rig.Editor()->GetController()->GetView().GetSelection().size(), 1u);
    auto* canvas = rig.Editor()->findChild<qx::diagram::view::Canvas*>();
    ASSERT_NE(canvas, nullptr);
    rig.KeyTo(*canvas, Qt::Key_C, Qt::ControlModifier, "copied");
    rig.KeyTo(*canvas, Qt::Key_V, Qt::ControlModifier, "pasted");
    EXPECT_EQ(model.GetNodes().size(), 2u);
    rig.AnswerMenu("Speichern");
    rig.Click(Control::Id(CGraphSecondToolbar::IDC_SAVE), "saved");
    const std::string stored = Stored(rig);
    EXPECT_EQ(Occurrences(stored, "BBSpline("), 2u) << stored;
}

// A layer that is not printed, a line on it and, after LAYER(), one on no layer; a composite
// code whose second part holds a line break; a ring block whose RADIUS stands between its
// first line end and its text.
const std::string kLayersCodeAndRing =
    "HEIGHT(2) MID(0,10) RADIUS(10) BEG_TEXTCOMP RING(OUT,10,80) EOL RADIUS(15) \"DE\" END_TEXTCOMP\n"
    "LAYER(\"Hidden\",ON,OFF,ON,OFF,5,5,1,\"\",\"\",0,1,0,0,1)\n"
    "LINE(-20,-20:-15,-15)\n"
    "LAYER()\n"
    "LINE(10,-20:15,-15)\n"
    "ABS(-20,0) BC(RSS14S,0.5,20,10,OFF,NONE,ON,1.5,0.4,ON,1,3,1,OFF) \"2001234567890\" EOL \"AB\nC\" EOL\n";
void FillLayersCodeAndRingJob(CPerDatabase& database) { FillJob(database, kLayersCodeAndRing); }

// What a text marks as the controller builds it: how many records lie on a layer of which
// marking sequence ("-" on none), and the extent of them all.
struct Marking {
    std::map<std::string, int> records;
    std::array<std::int32_t, 4> box{};
};
Marking Marks(Rig& rig, const std::string& text)
{
    Marking marking;
    rig.WithController([&](qx::sim::SimController& controller) {
        CTemplate t(&controller.Database(), text.c_str(), int(text.size()));
        EXPECT_TRUE(t.Build()) << text;
        if (auto* paths = t.GetPathList())
            for (auto& path : *paths)
                ++marking.records[path->GetLayerUid() ? "seq " + std::to_string(path->GetLayerSequence()) : "-"];
        t.CalcExtent();
        t.GetExtent(marking.box[0], marking.box[1], marking.box[2], marking.box[3]);
    });
    return marking;
}

// Opened and saved, the template marks what it marked: the line on no layer stays on none,
// the code's second part keeps its lines, the ring text keeps its radius; saved again it is
// the same text.
TEST(Marks, LayersCodesAndRingsOpenedAndSavedMarkAsBefore)
{
    Rig::Options options;
    options.fillController = FillLayersCodeAndRingJob;
    Rig rig("layers-code-ring-opened-and-saved", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(3);
    OpenAndSave(rig, "first");
    const std::string first = Stored(rig);
    ASSERT_NE(first, kLayersCodeAndRing) << "the editor wrote the template";
    const Marking given = Marks(rig, kLayersCodeAndRing), saved = Marks(rig, first);
    EXPECT_EQ(saved.records, given.records) << first;
    for (int k = 0; k < 4; ++k)  // within 1 um
        EXPECT_LE(std::abs(saved.box[k] - given.box[k]), 10) << k << "\n" << first;

    OpenAndSave(rig, "second");
    EXPECT_EQ(Stored(rig), first) << "saved again as it was saved";
}

// Free texts after a line and a polygon, and under a rotation set before and after the
// position: each starts where the reader's pen is. An RLINE after a text runs from the text's
// end; a free line after EOL lies where the reader's close leaves it: lower when it is taller,
// turned into the new frame by the ROTATE that closes it.
const std::string kTextsAfterShapes =
    "HEIGHT(3) ABS(5,5) \"AB\" LINE(0,0:10,0) \"CD\" POLYGON(-10,-10:-5,-10:-5,-5) \"EF\"\n"
    "ABS(-20,5) ROTATE(90) \"GH\"\n"
    "ROTATE(30) ABS(10,-15) \"KL\"\n"
    "ROTATE(0) ABS(15,10) \"MN\" RLINE(0,5) \"OP\"\n"
    "ABS(-30,-10) HEIGHT(2) \"QR\" EOL HEIGHT(4) \"ST\"\n"
    "HEIGHT(3) ABS(-10,20) ROTATE(90) \"UV\" EOL \"WX\" ROTATE(0)\n";
void FillTextsAfterShapesJob(CPerDatabase& database) { FillJob(database, kTextsAfterShapes); }

// Where each record a text marks lies as the controller builds it (the translations of the
// records, in micrometres).
std::vector<std::pair<long, long>> Placed(Rig& rig, const std::string& text)
{
    std::vector<std::pair<long, long>> placed;
    rig.WithController([&](qx::sim::SimController& controller) {
        CTemplate t(&controller.Database(), text.c_str(), int(text.size()));
        EXPECT_TRUE(t.Build()) << text;
        if (auto* paths = t.GetPathList())
            for (auto& path : *paths)
                if (path->GetItem() != nullptr)  // not a layer's record
                    placed.emplace_back(std::lround(path->GetMatrix()->tx / 10.0f),
                                        std::lround(path->GetMatrix()->ty / 10.0f));
    });
    return placed;
}

// Opened and saved, texts that follow a shape or a rotation mark where they marked (the
// editor put them at the last position and turned that with the rotation, ran the RLINE from
// the text's start and left the free lines after EOL where they began); saved again the
// template is the same text.
TEST(Marks, TextsAfterShapesAndRotationsOpenedAndSavedMarkAsBefore)
{
    Rig::Options options;
    options.fillController = FillTextsAfterShapesJob;
    Rig rig("texts-after-shapes-opened-and-saved", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(3);
    OpenAndSave(rig, "first");
    const std::string first = Stored(rig);
    ASSERT_NE(first, kTextsAfterShapes) << "the editor wrote the template";
    const auto given = Placed(rig, kTextsAfterShapes);
    EXPECT_GE(given.size(), 25u) << "two glyphs of each text and the shapes";
    // Within 1 um: the editor writes a line's points in micrometres.
    const auto saved = Placed(rig, first);
    ASSERT_EQ(saved.size(), given.size()) << first;
    for (std::size_t k = 0; k < given.size(); ++k)
        EXPECT_TRUE(std::abs(saved[k].first - given[k].first) <= 1 && std::abs(saved[k].second - given[k].second) <= 1)
            << k << ": (" << saved[k].first << ", " << saved[k].second << ") marked at (" << given[k].first << ", "
            << given[k].second << ")\n" << first;
    const Marking before = Marks(rig, kTextsAfterShapes), after = Marks(rig, first);
    for (int k = 0; k < 4; ++k)  // within 1 um
        EXPECT_LE(std::abs(after.box[k] - before.box[k]), 10) << k << "\n" << first;

    OpenAndSave(rig, "second");
    EXPECT_EQ(Stored(rig), first) << "saved again as it was saved";
}

// A chord (an arc closed by the line between its ends), a whole ELLIPSE, a DOT and a
// TRANSMATRIX that reaches the two rectangles after it.
const std::string kShapesKept = "ARC(15,10,30,150,ARC_CLOSE,0,0)\n"
                                "ELLIPSE(5,3,-20,-15)\n"
                                "ABS(20,-15) DOT(0.5)\n"
                                "TRANSMATRIX(1,0,0,1,100000,-100000) RECT(0,0:5:5) RECT(-30,0:5:5) TRANSMATRIX()\n";
void FillShapesKeptJob(CPerDatabase& database) { FillJob(database, kShapesKept); }

// The box each record of a text draws (0.0001 mm), sorted.
std::vector<std::array<std::int32_t, 4>> Boxes(Rig& rig, const std::string& text)
{
    std::vector<std::array<std::int32_t, 4>> boxes;
    rig.WithController([&](qx::sim::SimController& controller) {
        CTemplate t(&controller.Database(), text.c_str(), int(text.size()));
        EXPECT_TRUE(t.Build()) << text;
        const CTransMatrix identity;
        if (auto* paths = t.GetPathList())
            for (auto& path : *paths) {
                if (path->GetItem() == nullptr)
                    continue;  // a layer's record
                CInfoDC device(true);
                path->DrawOnce(&device, &identity, true, true);
                std::array<std::int32_t, 4> box{};
                device.GetExtent(box[0], box[1], box[2], box[3]);
                boxes.push_back(box);
            }
    });
    std::sort(boxes.begin(), boxes.end());
    return boxes;
}

// Opened and saved, each of them draws where it did (the chord was saved as a whole ellipse,
// ELLIPSE and DOT were lost, the second rectangle left the TRANSMATRIX); opened again, the
// chord is an ellipse component that keeps its angles, and saved again the text is the same.
TEST(Marks, ChordsEllipsesDotsAndATransMatrixOpenedAndSavedMarkAsBefore)
{
    Rig::Options options;
    options.fillController = FillShapesKeptJob;
    Rig rig("chord-ellipse-dot-opened-and-saved", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(3);
    OpenAndSave(rig, "first");
    const std::string first = Stored(rig);
    ASSERT_NE(first, kShapesKept) << "the editor wrote the template";
    const auto given = Boxes(rig, kShapesKept), saved = Boxes(rig, first);
    EXPECT_EQ(given.size(), 5u);
    ASSERT_EQ(saved.size(), given.size()) << first;
    for (std::size_t i = 0; i < given.size(); ++i)
        for (int k = 0; k < 4; ++k)  // within 1 um
            EXPECT_LE(std::abs(saved[i][k] - given[i][k]), 10) << i << "," << k << "\n" << first;

    rig.AnswerDialog([&](QWidget&) { rig.Choose(Control::Id(14898), qx::workflow::kJob); });
    rig.Click(Control::Id(CGraphSecondToolbar::IDC_OPEN), "opened again");
    rig.ClickOnLayout({0, 10}, "chord selected");  // on its arc: an unfilled shape is hit on its line
    const auto& selection = rig.Editor()->GetController()->GetView().GetSelection();
    ASSERT_EQ(selection.size(), 1u);
    const auto* chord = dynamic_cast<const CGraphEllipseComponent*>(selection.front());
    ASSERT_NE(chord, nullptr);
    EXPECT_EQ(chord->GetArcKind(), CGraphEllipseComponent::kChordKind);
    EXPECT_EQ(chord->GetStartAngle(), 30);
    EXPECT_EQ(chord->GetEndAngle(), 150);
    rig.AnswerMenu("Speichern");
    rig.Click(Control::Id(CGraphSecondToolbar::IDC_SAVE), "saved again");
    EXPECT_EQ(Stored(rig), first) << "saved again as it was saved";
}

// Free lines broken by EOL under ALIGN share the widest line's width, a line's FIELD holds
// its right-aligned text at the field's edge, a block after a line starts at the line's end,
// TRANSLATE moves the rectangle after it and a TRANSMATRIX replaces the ROTATE before it.
const std::string kAlignedAndMoved = "HEIGHT(3) ABS(5,5) ALIGN(RIGHT) \"A\" EOL \"BBBB\" EOL ALIGN(CENTER) \"CC\"\n"
                                     "ABS(-30,-10) FIELD(20) ALIGN(RIGHT) \"DE\" FIELD(0) ALIGN(LEFT)\n"
                                     "LINE(-20,20:-10,25) BEG_TEXTCOMP \"FG\" EOL \"H\" END_TEXTCOMP\n"
                                     "TRANSLATE(10,-30) RECT(0,0:5:5) TRANSLATE(0,0)\n"
                                     "ROTATE(30) TRANSMATRIX(1,0,0,1,-200000,-200000) RECT(0,0:5:5) TRANSMATRIX()\n";
void FillAlignedAndMovedJob(CPerDatabase& database) { FillJob(database, kAlignedAndMoved); }

// Opened and saved, each record draws where it did (the right-aligned and centred lines
// moved to their start, the field's text to its left edge, the block to the last ABS, the
// rectangles to the origin and under the rotation); saved again the text is the same.
TEST(Marks, AlignedLinesBlocksAfterShapesAndTranslationsOpenedAndSavedMarkAsBefore)
{
    Rig::Options options;
    options.fillController = FillAlignedAndMovedJob;
    Rig rig("aligned-lines-and-translations-opened-and-saved", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(3);
    OpenAndSave(rig, "first");
    const std::string first = Stored(rig);
    ASSERT_NE(first, kAlignedAndMoved) << "the editor wrote the template";
    const auto given = Boxes(rig, kAlignedAndMoved), saved = Boxes(rig, first);
    EXPECT_EQ(given.size(), 15u) << "a box for each glyph and shape";
    ASSERT_EQ(saved.size(), given.size()) << first;
    for (std::size_t i = 0; i < given.size(); ++i)
        for (int k = 0; k < 4; ++k)  // within 1 um
            EXPECT_LE(std::abs(saved[i][k] - given[i][k]), 10) << i << "," << k << "\n" << first;

    OpenAndSave(rig, "second");
    EXPECT_EQ(Stored(rig), first) << "saved again as it was saved";
}

// A 2-D code after a text, a block that joins the free line before it, a text after an
// anchored block, a spline after ABS, a matrix after ABS with a line outside its cells, an
// interleaved 2 of 5 code without its check digit's switch, a piece after GROUP, a ring text
// after ABS, a lone glyph (the ring's too) and a ring block left open at the end of the text
// (RING stays in force).
const std::string kStoreKept = "HEIGHT(3) ABS(5,5) \"HELLO\" IDMATRIX(ECC200) \"AB\"\n"
                               "ABS(-30,10) \"CC\" BEG_TEXTCOMP \"DD\" EOL \"EEE\" END_TEXTCOMP\n"
                               "ABS(-30,-30) BEG_TEXTCOMP(HM,VM) \"FF\" EOL \"GGG\" END_TEXTCOMP \"HIJ\"\n"
                               "ABS(4,4) BBSPLINE(0,0:5,5:10,5:15,0)\n"
                               "ABS(30,-20) MATRIX(2,1,10,10,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) MATRIXCELL(1,1) \"MN\" "
                               "ENDMATRIXCELL LINE(0,0:1,1) MATRIX()\n"
                               "ABS(-40,30) BC(BC25I,0.3,10,10,OFF,DOWN,OFF,1.5,2.5) \"1234\"\n"
                               "ABS(10,35) \"AA\" GROUP \"BB\" RECT(0,0:1:1) END_GROUP\n"
                               "MID(-20,-20) RADIUS(8) ABS(20,20) RING(OUT,10) \"RING\"\n"
                               "ABS(-30,5.5) \"E\"\n"
                               "ABS(0,-40) BEG_TEXTCOMP(HM,VM) \"OPEN\" EOL \"END\"\n";
void FillStoreKeptJob(CPerDatabase& database) { FillJob(database, kStoreKept); }

// Opened and saved, each record draws where it did (the code, the ring, the block's text,
// the text after the block, the spline and the matrix's cell moved, the line outside the
// cells and the open block's second line were lost, the code's bars widened, a lone glyph
// was squeezed); saved again the text is the same.
TEST(Marks, CodesRingsBlocksSplinesAndMatricesOpenedAndSavedMarkAsBefore)
{
    Rig::Options options;
    options.fillController = FillStoreKeptJob;
    Rig rig("codes-rings-blocks-matrices-opened-and-saved", options);
    ASSERT_TRUE(rig.Start());
    rig.Tab(3);
    OpenAndSave(rig, "first");
    const std::string first = Stored(rig);
    ASSERT_NE(first, kStoreKept) << "the editor wrote the template";
    const auto given = Boxes(rig, kStoreKept), saved = Boxes(rig, first);
    EXPECT_GT(given.size(), 30u) << "a box for each glyph, bar, module and shape";
    ASSERT_EQ(saved.size(), given.size()) << first;
    for (std::size_t i = 0; i < given.size(); ++i)
        for (int k = 0; k < 4; ++k)  // within 1 um
            EXPECT_LE(std::abs(saved[i][k] - given[i][k]), 10) << i << "," << k << "\n" << first;

    OpenAndSave(rig, "second");
    EXPECT_EQ(Stored(rig), first) << "saved again as it was saved";
}

// A label of every kind of component on two layers: a frame, an ellipse and a spline on the
// first; a text, a turned Code 128, a Data Matrix, a logo by width and height, a turned group
// holding a group, and a sheet of two by two cells (texts and codes) on the second.
const std::string kEveryKind =
    "LAYER(\"Rahmen\",ON,ON,ON,OFF,2,2,1,\"\",\"\",0,1,0,0,1)\n"
    "LAYER(\"Codes\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0,2)\n"
    "LAYER(1)\n"
    "RECT(-28,-28:56:56)\n"
    "ABS(20,20) ELLIPSE(5,3)\n"
    "BBSPLINE(-20,-10:-20,-5:-10,-5:-10,-10)\n"
    "LAYER(2)\n"
    "FONT(\"STAND-1L\") HEIGHT(3) ABS(-25,22) \"LOT 4711\"\n"
    "ROTATE(30) ABS(-20,5) BC(BC128,0.25,8,10,OFF,NONE,ON,1,2,1) \"AB12\" BC ROTATE\n"
    "ABS(19,-8) IDMATRIX(ECC200) \"LOT4711\" IDMATRIX\n"
    "ABS(-25,-25) LOGO(\"LOGO1\",20,10)\n"
    "TRANSMATRIX(0.7071,0.7071,-0.7071,0.7071,100000,-50000) GROUP RECT(0,0:8:4) GROUP POLYGON(0,0:5,0:5,5) "
    "END_GROUP END_GROUP TRANSMATRIX()\n"
    "MATRIX(2,2,12.0,8.0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0)\n"
    "MATRIXCELL(1,0) ABS(2,-14) HEIGHT(2) \"A1\" ENDMATRIXCELL\n"
    "MATRIXCELL(1,1) ABS(14,-18) IDMATRIX(ECC200) \"B1\" IDMATRIX ENDMATRIXCELL\n"
    "MATRIXCELL(1,2) ABS(2,-24) HEIGHT(2) \"A2\" ENDMATRIXCELL\n"
    "MATRIXCELL(1,3) ABS(14,-28) IDMATRIX(ECC200) \"B2\" IDMATRIX ENDMATRIXCELL\n"
    "MATRIX()\n";
void FillEveryKindJob(CPerDatabase& database)
{
    EXPECT_TRUE(qx::test::AddMarksObjects(database));
    FillJob(database, kEveryKind);
}

std::int64_t Counted(const Rig& rig)
{
    std::int64_t count = -1;
    rig.WithController([&](qx::sim::SimController& c) { count = c.PrintCounter(); });
    return count;
}

// The steps the controller drew for each of its markings so far ("jump x y", "mark x y",
// ..., "endjob" last).
std::vector<std::vector<std::string>> JobMarkings(const Rig& rig)
{
    std::vector<std::vector<std::string>> markings(1);
    for (const qx::sim::SimRecord& r : rig.Sim().Recorder().Snapshot()) {
        if (r.channel != "job")
            continue;
        markings.back().push_back(r.bytes);
        if (r.bytes.rfind("endjob", 0) == 0)
            markings.emplace_back();
    }
    markings.pop_back();
    return markings;
}

void MarkOnce(Rig& rig, std::int64_t count, const std::string& step)
{
    rig.Tab(2);
    rig.Click(Control::Text("Markierung einrichten"));
    rig.Choose(Control::Id(COperationJobDialog::IDC_JOB), qx::workflow::kJob);
    rig.Click(Control::Text("Markieren"), step + " chosen");
    rig.Click(Control::Id(COperationControlDialog::IDC_START), step + " started");
    rig.WaitUntil([&] { return Counted(rig) == count; }, step + " marked");
    rig.Grab(step + "-marked");
}

// The label marked as given, then opened in the layout editor and saved unchanged, then
// marked again: the controller draws the same steps, word for word; saved once more the text
// stays as it was saved.
TEST(Marks, ALabelOfEveryKindSavedUnchangedMarksTheSameOnTheController)
{
    Rig::Options options;
    options.fillController = FillEveryKindJob;
    Rig rig("every-kind-saved-unchanged-marks-the-same", options);
    ASSERT_TRUE(rig.Start());
    MarkOnce(rig, 1, "as-given");
    rig.Tab(3);
    OpenAndSave(rig, "first");
    const std::string first = Stored(rig);
    ASSERT_NE(first, kEveryKind) << "the editor wrote the template";
    MarkOnce(rig, 2, "after-the-save");

    const auto markings = JobMarkings(rig);
    ASSERT_EQ(markings.size(), 2u);
    const auto& given = markings[0];
    const auto& saved = markings[1];
    EXPECT_GT(given.size(), 200u) << "every component drawn";
    EXPECT_EQ(given.back(), "endjob 0");
    EXPECT_EQ(saved.size(), given.size()) << first;
    // Each step the same word; each position within 1 um (10 units of 0.1 um): the numbers
    // the editor writes are rounded to 0.1 um.
    const std::size_t n = std::min(given.size(), saved.size());
    std::size_t differing = 0;
    long deviation = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::istringstream a(given[i]), b(saved[i]);
        std::string wordA, wordB;
        a >> wordA;
        b >> wordB;
        bool same = wordA == wordB;
        for (long x = 0, y = 0; same && (a >> x);) {
            same = static_cast<bool>(b >> y);
            deviation = std::max(deviation, std::labs(x - y));
            same = same && std::labs(x - y) <= 10;
        }
        if (!same && differing++ < 5)
            ADD_FAILURE() << "step " << i << ": " << given[i] << " became " << saved[i];
    }
    EXPECT_EQ(differing, 0u) << first;
    std::printf("[ figures  ] %zu marking steps, each the same; largest deviation %ld x 0.1 um\n", given.size(),
                deviation);

    rig.Tab(3);
    OpenAndSave(rig, "second");
    EXPECT_EQ(Stored(rig), first) << "saved again as it was saved";
}

}  // namespace
