// The panel's template: its text, the changed state against the undo history, storing
// into both databases and reloading.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "app/editorpanel/CEditorRequests.h"
#include "app/editcmds/CGraphScaleCommand.h"
#include "app/editor/CGraphComponentParser.h"
#include "app/editor/EditCommands.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CLayerList.h"
#include "app/shell/CDirtyFlags.h"
#include "core/devices/CInfoDC.h"
#include "core/graphics/fonts/BuiltinStrokeFont.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "platform/diagram/KitCommands.h"
#include "uikit/MessageBoxes.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/ControlHost.h"
#include "app/shell/ShellMessages.h"
#include "tests/app/editorpanel/PanelFixture.h"
#include "tests/app/shell/ScriptedObjects.h"
#include "tests/e2e/E2eTexts.h"
#include "tests/support/TestSupport.h"

namespace qx::test {
namespace {

using qx::ui::ModalHost;
using Dlg = CLayoutEditGraphDialog;

// The template text of an empty model: the settings' line and one Layer line.
TEST_F(PanelTest, AnEmptyModelWritesItsSettingsAndOneLayer)
{
    Load("");
    std::string text;
    panel->BuildTemplateText(text);
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    EXPECT_EQ(text.rfind("TemplateParam(", 0), 0u) << text;
    EXPECT_NE(text.find("\nLayer(\"Default Layer\""), std::string::npos) << text;
}

// Layers come in marking order; a group writes its transform, GROUP, the members each with
// a line end, END_GROUP and the closing TransMatrix() without one.
TEST_F(PanelTest, LayersInMarkingOrderAndGroupsAroundTheirMembers)
{
    Load("L3");
    std::string text;
    panel->BuildTemplateText(text);
    const std::size_t front = text.find("Layer(\"Front\"");
    const std::size_t back = text.find("Layer(\"Back\"");
    const std::size_t standard = text.find("Layer(\"Default Layer\"");
    ASSERT_NE(front, std::string::npos);
    EXPECT_LT(front, back);
    EXPECT_LT(back, standard);

    qx::diagram::GroupNode group;
    auto a = std::make_unique<CGraphRectComponent>();
    a->SetRect(0, 0, 10000, 10000);
    a->UpdateTemplate();
    auto b = std::make_unique<CGraphRectComponent>();
    b->SetRect(20000, 0, 10000, 10000);
    b->UpdateTemplate();
    const std::string textA = a->GetTransMatrixText(a->GetLocalXform());
    const std::string textB = b->GetTransMatrixText(b->GetLocalXform());
    group.InsertChild(std::move(a));
    group.InsertChild(std::move(b));
    std::string groupText;
    Dlg::AppendComponentText(group, groupText);
    EXPECT_EQ(groupText, "TransMatrix(1.00000,0.00000,0.00000,1.00000,0.00000,0.00000)\nGROUP\n" + textA + "\n" + textB +
                             "\nEND_GROUP\nTransMatrix()");
}

TEST_F(PanelTest, NormalisingKeepsOnlyComponents)
{
    std::string out;
    EXPECT_EQ(Dlg::NormalizeTemplateText(LayerText("A", 1, 1) + "\nTemplateParam(0,0,1,1,ON,OFF,0,0,0,0,1,0)\n"
                                                                 "Rect(uid=\"r\",0.000,0.000:1.000:1.000:0,0)",
                                         out),
              0);
    EXPECT_EQ(out.find("Layer("), std::string::npos) << out;
    EXPECT_EQ(out.find("TemplateParam("), std::string::npos) << out;
    EXPECT_NE(out.find("Rect(uid=\"r\""), std::string::npos) << out;
    std::string bad = "unchanged";
    EXPECT_EQ(Dlg::NormalizeTemplateText("Rect(1,2", bad), 22);
    EXPECT_EQ(bad, "unchanged");
}

// A whole template's text keeps its layers, so that its components stay on them: written
// again, it is the same text.
TEST_F(PanelTest, NormalisingAWholeTextKeepsItsLayers)
{
    const std::string text = LayerText("Top", 1, 1) + "\n" + LayerText("Bottom", 2, 2) +
                             "\nRect(uid=\"r\",0.000,0.000:1.000:1.000:0,2)\n";
    std::string once, twice;
    ASSERT_EQ(Dlg::NormalizeTemplateText(text, once, true), 0);
    EXPECT_NE(once.find("Layer(\"Top\""), std::string::npos) << once;
    EXPECT_NE(once.find("Layer(\"Bottom\""), std::string::npos) << once;
    EXPECT_NE(once.find(":0,2)"), std::string::npos) << "the rectangle left its layer: " << once;
    ASSERT_EQ(Dlg::NormalizeTemplateText(once, twice, true), 0);
    EXPECT_EQ(twice, once);
}

// A text stored once is the text the program keeps: read and written again it stays as
// it is, for the texts the end-to-end scenarios give the program and every text of the
// template readers' fuzz corpora that reads.
TEST_F(PanelTest, AStoredTextIsStoredAgainUnchanged)
{
    std::vector<std::pair<std::string, std::string>> texts = {
        {"text and code", "ABS(5,5) \"LOT\" ABS(5,45) BC(BC128,0.3,10,10,OFF,NONE,OFF,1,2,1) \"AB\"\n"},
        {"font and code", "Font(\"STAND-1L\",0) ABS(5,5) BC(BC39,0.5,10,10,OFF,DOWN,OFF,1.5,2.5,1) \"AB\"\n"},
        {"pieces", "ABS(5,5) \"LOT \" Date(dd|.|mm|.|yyyy|,\"d\") \" SN \" Serial(\"1\",\"99\",1,1,zero,0,9,\"s\")\n"},
        {"e2e scenario", kScenarioTemplateText},
        {"e2e jobrix", kJobrixTemplateText},
        {"e2e codes", kCodesTemplateText},
        {"e2e prompt code", kPromptCodeTemplateText},
    };
    for (const char* corpus : {"fuzz/corpus/qx_fuzz_templatetext_parser", "fuzz/corpus/qx_fuzz_templatetext_roundtrip",
                               "fuzz/corpus/qx_fuzz_graphics_template", "fuzz/corpus/qx_fuzz_editor_reader",
                               "tests/data/templatetext/corpus"}) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(SourcePath(corpus)))
            files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files)
            texts.emplace_back(file.string(), ReadAll(file.string()));
    }
    int read = 0;
    for (const auto& [name, given] : texts) {
        SCOPED_TRACE(name);
        std::string first;
        if (Dlg::NormalizeTemplateText(given, first, true) != 0)
            continue;  // a text the reader refuses is not stored
        ++read;
        std::string second;
        ASSERT_EQ(Dlg::NormalizeTemplateText(first, second, true), 0) << "refused what it stored: " << first;
        EXPECT_EQ(second, first);
    }
    EXPECT_GT(read, 250);  // the corpora were found and most of them read
}

// The smallest texts of each kind found stored unstably: a piece the editor would write as
// nothing (a text that begins with a NUL byte, a time without items) is not taken, an empty
// uid is a new one, a shift row keeps the weekday it was read with, a ring block keeps its
// radius, a component read before any layer stays on none, a code keeps its text past a
// stray END_TEXTCOMP, the lines of a code's text stay in the part they were read in (a line
// break is no EOL there), and a code whose written text no reader takes is refused at once
// instead of stored to fail at the next opening.
TEST_F(PanelTest, DamagedTextsAreStoredAsAWellFormedTextOfWhatWasRead)
{
    using namespace std::string_literals;
    const std::string rss = "BC(RSSLIM,0.33,20,10,OFF,DOWN,ON,ON,1.5,ON,1,3,1,OFF,ON,4) ";
    struct Case {
        const char* name;
        std::string text;
        int result;
        const char* kept;  // a part of what the editor stores
    };
    const Case cases[] = {
        {"a text of a NUL byte alone", "ABS(5,5) \"\0\" ABS(5,25) \"b\""s, 0, "\"b\"\n"},
        {"a NUL byte joining a line", "ABS(5,5) \"a\" \"\0b\""s, 0, "\"a\"\n"},
        {"a NUL byte after a line break", "ABS(5,5) \"a\n\0\""s, 0, "\"a\"\n"},
        {"a NUL byte after a line end in a block", "BEG_TEXTCOMP \"A\" EOL ALIGN(BLOCK) \"\0B\" END_TEXTCOMP"s, 0,
         "\"A\"\nEOL "},
        {"a time without items", "ABS(5,5) Time() ABS(5,25) Time(hh:mm,\"t\")", 0, "Time(|hh|:|mm,\"t\""},
        {"a code's part of a NUL byte", rss + "\"1234567890123\" EOL \"91\" \"\0\""s, 0, "EOL \"91\"\nTransMatrix()"},
        {"a shift row without weekday, earlier the same day", "Shift(\"early\",6:00:1,\"A\",2,\"C\")", 0,
         "6:0:1,\"A\",2:0,\"C\""},
        {"a shift row with a weekday out of weekday mode", "Shift(\"x\",6:00,\"A\",7:00:1,\"B\",2:00,\"C\")", 0,
         "6:0,\"A\",7:0:1,\"B\",2:0,\"C\""},
        {"a date's uid that begins with a NUL byte", "ABS(5,5) Date(dd.mm.yyyy,\"d\",uid=\"\0u1\")"s, 0,
         "Date(dd|.|mm|.|yyyy|,\"d\",uid=\"a"},
        {"a matrix's uid that begins with a NUL byte",
         "MATRIX(uid=\"\0m1\",2,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) MATRIXCELL(0,0) ABS(1,1) LINE(0,0:1,1) "
         "ENDMATRIXCELL MATRIX()"s,
         0, "Matrix(uid=\"a"},
        {"a ring block that begins with a line end",
         "HEIGHT(2) MID(10,10) RADIUS(20) BEG_TEXTCOMP RING(OUT,10,80) EOL \"DE\" END_TEXTCOMP", 0, "Radius(20.000)\n"},
        // The text lies at 30: written before the line end, the radius is where it widens from.
        {"a radius between a ring block's line end and its text",
         "HEIGHT(2) MID(10,10) RADIUS(20) BEG_TEXTCOMP RING(OUT,10,80) EOL RADIUS(30) \"DE\" END_TEXTCOMP", 0,
         "Radius(27.000)\n"},
        {"the same inside the ring",
         "HEIGHT(2) MID(10,10) RADIUS(20) BEG_TEXTCOMP RING(IN,10,80) EOL RADIUS(30) \"DE\" END_TEXTCOMP", 0,
         "Radius(33.000)\n"},
        {"a radius between two line ends",
         "HEIGHT(2) MID(10,10) RADIUS(20) BEG_TEXTCOMP RING(OUT,10,80) EOL RADIUS(30) EOL \"DE\" END_TEXTCOMP", 0,
         "Radius(27.000)\n"},
        {"a line before the first layer",
         "ABS(1,1) LINE(0,0:5,5)\nLAYER(\"B\",ON,ON,ON,OFF,2,1,1,\"\",\"\",0,1,0,0,2)\nABS(1,1) LINE(0,0:5,5)", 0,
         "5.000,-1)TransMatrix()\nLayer(\"B\""},
        {"a code's text before a stray end of a block", "BC(BC128,0.3,10,10,OFF,NONE,OFF,1,2,1) \"AB\" END_TEXTCOMP", 0,
         ")\"AB\"\n"},
        {"a line break in a code's composite text", rss + "\"1234567890123\" EOL \"91\n92\" EOL", 0,
         "EOL \"91\"\n\"92\"\nEOL "},
        {"a code's data only before its last line", rss + "EOL \"911\n\0\""s, Dlg::kBadText, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string first;
        ASSERT_EQ(Dlg::NormalizeTemplateText(c.text, first, true), c.result) << first;
        if (c.result != 0) {
            EXPECT_EQ(first, "");
            continue;
        }
        EXPECT_EQ(first.find("\n\"\"\n"), std::string::npos) << "an empty text line: " << first;
        EXPECT_NE(first.find(c.kept), std::string::npos) << first;
        std::string second;
        ASSERT_EQ(Dlg::NormalizeTemplateText(first, second, true), 0) << "refused what it stored: " << first;
        EXPECT_EQ(second, first);
    }
}

// The layer each component of a text is read onto (members of groups too), by name; "-"
// for none.
std::vector<std::string> LayersOf(const std::string& text)
{
    CGraphComponentParser parser(text.c_str(), static_cast<int>(text.size()));
    std::vector<std::string> names;
    try {
        parser.Parse();
    } catch (const CParser::Exception&) {
        names.push_back("unreadable");
    }
    std::function<void(const qx::diagram::Node&)> walk = [&](const qx::diagram::Node& node) {
        if (const auto* component = dynamic_cast<const CGraphTemplateComponent*>(&node)) {
            const CLayer* layer = parser.GetLayerList() ? parser.GetLayerList()->GetLayer(component->GetLayerId()) : nullptr;
            names.push_back(component->GetLayerId() == -1 ? "-" : layer != nullptr ? layer->m_strName : "?");
        }
        for (const auto& member : node.GetChildren())
            walk(*member);
    };
    for (const auto& component : parser.GetComponents())
        walk(*component);
    parser.ReleaseLists();
    parser.DeleteComponents();
    return names;
}

// A component is read onto the layer in force where it stands (LAYER() ends it), and one on
// no layer is marked whatever the layers say: the editor stores each on the layer, or on
// none, it was read on, also after a component on a layer and inside a group, whether it
// stores a text it was given or the template it shows.
TEST_F(PanelTest, ComponentsStayOnTheLayerTheyWereReadOn)
{
    const std::string a = LayerText("A", 1, 1) + "\n";
    const std::string line = "ABS(1,1) LINE(0,0:5,5)\n";
    const std::string onA = "Rect(uid=\"r1\",0.000,0.000:1.000:1.000:0,1)\n";
    const std::string onNone = "Rect(uid=\"r2\",2.000,0.000:1.000:1.000:0,-1)\n";
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> layers;
    } cases[] = {
        {"a line on none after one on a layer", a + line + "LAYER()\n" + line, {"A", "-"}},
        {"on none, on a layer, on none, on it again", line + a + line + "LAYER()\n" + line + "LAYER(1)\n" + line,
         {"-", "A", "-", "A"}},
        {"the editor's statements", a + onA + "LAYER()\n" + onNone + onA, {"A", "-", "A"}},
        {"a text block on none", a + onA + "LAYER()\nBEG_TEXTCOMP(uid=\"t1\",HL,VB,-1) \"T\" END_TEXTCOMP\n", {"A", "-"}},
        {"in a group", a + "GROUP\n" + onA + "LAYER()\n" + onNone + "END_GROUP\n" + onA, {"A", "-", "A"}},
    };
    auto* order = dynamic_cast<COrder*>(local.GetEntry("Order", "J3"));
    ASSERT_NE(order, nullptr);
    Client().SetActualJobName("J3");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(LayersOf(c.text), c.layers);
        std::string stored, again;
        ASSERT_EQ(Dlg::NormalizeTemplateText(c.text, stored, true), 0);
        EXPECT_EQ(LayersOf(stored), c.layers) << stored;
        ASSERT_EQ(Dlg::NormalizeTemplateText(stored, again, true), 0);
        EXPECT_EQ(again, stored);
        // The template the editor shows, stored from its model (which orders the components
        // by their layers).
        ASSERT_EQ(panel->WriteTemplateText(order, c.text, false, false), 0);
        Load("J3");
        std::string built;
        panel->BuildTemplateText(built);
        std::vector<std::string> shown = LayersOf(built), read = c.layers;
        std::sort(shown.begin(), shown.end());
        std::sort(read.begin(), read.end());
        EXPECT_EQ(shown, read) << built;
    }
}

// Where a text puts each record it marks, as the core reader builds it: the transforms'
// translations in micrometres, in order.
std::vector<std::pair<long, long>> Placed(CPerDatabase& database, const std::string& text)
{
    CTemplate layout(&database, text.c_str(), static_cast<int>(text.size()));
    EXPECT_TRUE(layout.Build()) << text;
    std::vector<std::pair<long, long>> placed;
    if (auto* paths = layout.GetPathList())
        for (auto& path : *paths)
            placed.emplace_back(std::lround(path->GetMatrix()->tx / 10.0f), std::lround(path->GetMatrix()->ty / 10.0f));
    return placed;
}

// The records a text builds with the core reader (-1: it does not build) and the box each
// draws (0.0001 mm: left, bottom, right, top), sorted. A record that draws nothing (a glyph
// behind a NUL byte, where a stored text ends) has no box.
using Box = std::array<std::int32_t, 4>;
struct Drawn {
    int records = -1;
    std::vector<Box> boxes;
};
Drawn DrawnBoxes(CPerDatabase& database, const std::string& text)
{
    CTemplate layout(&database, text.c_str(), static_cast<int>(text.size()));
    Drawn drawn;
    if (!layout.Build())
        return drawn;
    auto* paths = layout.GetPathList();
    drawn.records = paths != nullptr ? static_cast<int>(paths->size()) : 0;
    const CTransMatrix identity;
    for (std::size_t i = 0; paths != nullptr && i < paths->size(); ++i) {
        CInfoDC device(true);
        (*paths)[i]->DrawOnce(&device, &identity, true, true);
        Box box{};
        device.GetExtent(box[0], box[1], box[2], box[3]);
        if (box[0] <= box[2])
            drawn.boxes.push_back(box);
    }
    std::sort(drawn.boxes.begin(), drawn.boxes.end());
    return drawn;
}

// Whether two texts draw the same records within 1 micrometre (10 units) each way: each box
// of one has its own box of the other that near (two glyphs whose left edges differ by a
// unit may stand in the other order).
bool MarkAlike(const Drawn& drawnA, const Drawn& drawnB)
{
    if (drawnA.records < 0 || drawnB.records < 0)
        return false;
    const std::vector<Box>& a = drawnA.boxes;
    const std::vector<Box>& b = drawnB.boxes;
    if (a.size() != b.size())
        return false;
    const auto near = [](const Box& x, const Box& y) {
        for (std::size_t k = 0; k < 4; ++k)
            if (std::abs(static_cast<std::int64_t>(x[k]) - y[k]) > 10)
                return false;
        return true;
    };
    // Both are sorted by their left edges: a box's match is among those at most 10 units left
    // or right of it, and one further left than that is nobody's.
    std::vector<bool> taken(b.size(), false);
    std::size_t from = 0;
    for (const Box& box : a) {
        while (from < b.size() && (taken[from] || std::int64_t{b[from][0]} < std::int64_t{box[0]} - 10))
            ++from;
        bool found = false;
        for (std::size_t i = from; i < b.size() && std::int64_t{b[i][0]} <= std::int64_t{box[0]} + 10 && !found; ++i)
            if (!taken[i] && near(box, b[i]))
                taken[i] = found = true;
        if (!found)
            return false;
    }
    return true;
}

// A stored text marks each record where the given text marks it. A line break inside a
// quoted text ends the line as EOL does: a block's lines stay lines, a ring's next line lies
// further out (in), a free line's next line one line feed lower. A polyline's points are
// where it is, wherever the position was. A free text starts at the pen: after a shape at
// its end, after ROTATE where it was, after ABS under a rotation where the rotation puts it.
// A RECT's corner and an ARC's centre are where they are, wherever the position was; an ARC
// without a centre and a code lie at the pen. An RLINE runs from the pen, also from the end of a text.
// A free line after EOL lies where
// the reader's close of the line leaves it: lower when it is taller than the line before,
// and turned into the new frame by a ROTATE that closes it.
TEST_F(PanelTest, AStoredTextMarksEachRecordWhereTheGivenTextMarksIt)
{
    const std::string cases[] = {
        "BEG_TEXTCOMP \"ab\" EOL \"cd\" END_TEXTCOMP",  // the statement, for comparison
        "BEG_TEXTCOMP \"ab\ncd\" END_TEXTCOMP",
        "BEG_TEXTCOMP(uid=\"t1\",HL,VT,-1) \"ab\r\ncd\nef\" END_TEXTCOMP",
        "HEIGHT(2) MID(10,10) RADIUS(20) BEG_TEXTCOMP RING(OUT,10,80) \"ab\ncd\" END_TEXTCOMP",
        "HEIGHT(2) MID(10,10) RADIUS(20) BEG_TEXTCOMP RING(IN,10,80) \"ab\" \"c\nd\" END_TEXTCOMP",
        "ABS(5,5) \"ab\" EOL \"cd\"",
        "ABS(5,5) \"ab\ncd\"",
        "\"ab\r\ncd\nef\"",
        "HEIGHT(3) ABS(5,5) \"ab\" EOL EOL \"cd\" \"ef\"",
        "ABS(5,5) LINE(0,0:10,0:10,10)",
        "ABS(5,5) LINE(10,10)",
        "ABS(5,5) POLYGON(0,0:10,0:10,10)",
        "ABS(5,5) ROTATE(90) LINE(0,0:10,0:10,10)",
        "ABS(5,5) RLINE(10,0:0,10)",
        "ABS(5,5) ROTATE(90) RLINE(10,0:0,10)",
        "ABS(5,5) \"ab\" LINE(0,0:10,0) \"cd\"",
        "ABS(5,5) \"ab\" LINE(20,0) \"cd\" LINE(20,10:30,10) \"ef\"",
        "ABS(5,5) \"ab\" POLYGON(0,0:10,0:10,10) \"cd\"",
        "ABS(5,5) ROTATE(90) \"ab\"",
        "ROTATE(90) ABS(5,5) \"ab\"",
        "ABS(5,5) ROTATE(30) \"ab\" EOL \"cd\"",
        "ABS(5,5) ROTATE(90) LINE(0,0:10,0) \"ab\" ROTATE(0) \"cd\"",
        "HEIGHT(3) ABS(-20,5) ROTATE(90) \"GH\" EOL \"IJ\"",
        "HEIGHT(3) ABS(5,5) \"AB\" LINE(0,0:10,0) \"CD\" POLYGON(-10,-10:-5,-10:-5,-5) \"EF\"\nABS(-20,5) ROTATE(90) \"GH\"\nROTATE(30) ABS(10,-15) \"KL\"\n",
        "ABS(2,2) RECT(0,0:10:20)",
        "ABS(5,5) ROTATE(90) RECT(1,2:10:5)",
        "ABS(30,30) ARC(1,1,0,90,ARC_OPEN,5,6)",
        "ABS(5,5) LINE(0,0:10,10) ARC(2,2,0,180,ARC_MID_CLOSE)",
        "HEIGHT(2) ABS(0,20) ARC(5,5,0,90,ARC_OPEN) \"B\"",
        "ABS(5,5) \"ab\" BC(BC128,0.3,10,10,OFF,NONE,OFF,1,2,1) \"AB\"",
        "ABS(5,5) LINE(0,0:10,10) BC(BC39,0.5,10,10,OFF,DOWN,OFF,1.5,2.5,1) \"AB\"",
        "ABS(5,45) BC(BC128,0.3,10,10,OFF,NONE,OFF,1,2,1) \"AB\"",
        "ABS(5,5) \"ab\" LINE(20,0) \"cd\" RLINE(0,10) \"ef\"",
        "ABS(5,5) ROTATE(90) \"ab\" RLINE(0,10:5,0)",
        "ABS(5,5) \"ab\" EOL \"cd\" RLINE(0,10)",
        "ABS(5,5) HEIGHT(3) \"ab\" EOL HEIGHT(5) \"cd\"",
        "ABS(5,5) HEIGHT(3) \"ab\" EOL \"c\" HEIGHT(5) \"d\" ABS(20,20) \"ef\"",
        "ABS(5,5) \"ab\" EOL \"cd\" ROTATE(30) \"ef\"",
        "ABS(5,5) ROTATE(90) \"gh\" EOL \"ij\"\nROTATE(30) ABS(5,5) \"kl\"",
        "ABS(5,5) HEIGHT(3) \"ab\" EOL HEIGHT(5) Serial(\"1\",\"99\",1,1,zero,0,9,\"s\") ROTATE(45)",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        std::string stored;
        ASSERT_EQ(Dlg::NormalizeTemplateText(text, stored, true), 0);
        EXPECT_EQ(Placed(local, stored), Placed(local, text)) << stored;
    }
}

// Every record a text marks is marked in the same place once it is opened and stored, for
// the shapes the editor has a component for and for the statements it keeps as they came: a
// chord stays a chord, ELLIPSE and DOT are kept, a TRANSMATRIX reaches as far as the reader
// lets it (up to TransMatrix() or a statement that makes the reader's transform again; the
// members of a group after it once, by the group).
TEST_F(PanelTest, AStoredTextDrawsEachRecordsBoxWhereTheGivenTextDrawsIt)
{
    const std::string cases[] = {
        "TRANSMATRIX(2,0,0,2,10000,0) GROUP RECT(0,0:1:1) RECT(3,3:1:1) END_GROUP RECT(5,5:1:1)",
        "TRANSMATRIX(2,0,0,2,10000,0) GROUP RECT(0,0:1:1) END_GROUP RECT(5,5:1:1)",
        "ARC(10,5,30,150,ARC_CLOSE,20,20)",
        "ABS(5,5) ARC(10,10,200,20,ARC_CLOSE)",
        "ARC(10,5,0,360,ARC_CLOSE,20,20) ARC(4,4,90,180,ARC_MID_CLOSE,0,0) ARC(4,4,90,180,ARC_OPEN,0,0)",
        "ELLIPSE(10,5)",
        "ABS(5,5) ROTATE(30) ELLIPSE(10,5,20,20) LINE(0,0:10,0)",
        "ABS(5,5) LINE(0,0:10,0) ELLIPSE(3,2) \"ab\"",
        "ABS(5,5) DOT(0.5) LINE(0,0:10,0) DOT()",
        "ABS(5,5) ROTATE(45) LINE(0,0:10,0) DOT(2,1) RECT(0,0:3:3)",
        "TRANSMATRIX(0.5,0,0,0.5,100000,50000) RECT(0,0:10:20) RECT(5,5:10:10) TRANSMATRIX() RECT(1,1:2:2)",
        "TRANSMATRIX(1,0,0,2,10000,0) LINE(0,0:10,10) ARC(2,2,0,90,ARC_OPEN,5,5) POLYGON(0,0:5,0:5,5)",
        "TRANSMATRIX(0.8,0.6,-0.6,0.8,200000,0) ABS(1,1) \"ab\" RECT(0,0:1:1)",
        "TRANSMATRIX(2,0,0,2,0,0) RECT(0,0:1:1) ROTATE(10) RECT(0,0:1:1)",
        // Free lines broken by EOL share the widest line's width or the widest FIELD unless
        // all are left-aligned; a block and a line of its own keep their FIELD.
        "HEIGHT(2) ABS(0,20) ALIGN(RIGHT) \"A\" EOL \"BBB\"",
        "HEIGHT(2) ABS(0,20) ALIGN(CENTER) \"BBB\" EOL \"A\" EOL \"CC\"",
        "HEIGHT(2) ABS(0,20) FIELD(30) ALIGN(RIGHT) \"A\" EOL \"BBB\"",
        "HEIGHT(2) ABS(0,20) ALIGN(BLOCK) FIELD(20) \"A BC\" EOL \"D E\"",
        "HEIGHT(2) ABS(0,20) ALIGN(FIT) FIELD(20) \"ABC\"",
        "HEIGHT(2) ABS(0,20) FIELD(30) ALIGN(RIGHT) \"A\" EOL ALIGN(LEFT) FIXED_WIDTH FIELD(5) \"BB\"",
        "HEIGHT(2) BEG_TEXTCOMP FIELD(30) ALIGN(RIGHT) \"A\" EOL \"BB\" END_TEXTCOMP",
        "HEIGHT(2) BEG_TEXTCOMP(HR,VT) FIELD(30) \"A\" END_TEXTCOMP",
        // A block starts at the pen as a free line does, also when line ends open it.
        "LINE(0,0:10,0:10,5) BEG_TEXTCOMP \"ab\" EOL \"cd\" END_TEXTCOMP",
        "LINE(0,0:10,0:10,5) BEG_TEXTCOMP EOL \"ab\" END_TEXTCOMP",
        "HEIGHT(2) ABS(5,5) ROTATE(30) RECT(0,0:3:3) BEG_TEXTCOMP \"A\" END_TEXTCOMP",
        "HEIGHT(2) TRANSMATRIX(2,0,0,2,10000,0) LINE(0,0:10,10) BEG_TEXTCOMP \"A\" END_TEXTCOMP",
        "HEIGHT(2) LINE(0,0:10,10) BEG_TEXTCOMP(HR,VT) \"A\" EOL \"BB\" END_TEXTCOMP",
        // TRANSLATE moves the shapes after it; a TRANSMATRIX, also an empty one, replaces the
        // transform ROTATE and TRANSLATE made until one of them comes again. ABS moves no spline.
        "ABS(5,5) TRANSLATE(10,0) RECT(0,0:1:1)",
        "ROTATE(90) TRANSLATE(10,3) LINE(0,0:3,3) POLYGON(0,0:5,0:5,5) ELLIPSE(2,1,4,4)",
        "TRANSLATE(10,3) TRANSMATRIX(2,0,0,2,1000,0) RECT(0,0:1:1) TRANSMATRIX() RECT(0,0:1:1)",
        "ABS(4,4) BBSPLINE(0,0:1,1:2,1:3,0)",
        "ABS(4,4) ROTATE(30) TRANSLATE(2,3) BBSPLINE(0,0:1,1:2,1:3,0)",
        "ABS(5,5) ROTATE(30) TRANSMATRIX(2,0,0,2,0,0) RECT(0,0:1:1) \"ab\" LINE(0,0:3,3)",
        // A ROTATE before an empty TRANSMATRIX turns nothing after it, nor the members of a
        // group that holds the TRANSMATRIX.
        "ABS(5,5) ROTATE(30) TRANSMATRIX() RECT(0,0:1:1) \"AB\"",
        "ROTATE(10) TRANSMATRIX(2,0,0,2,0,0) GROUP RECT(0,0:1:1) DOT(1) END_GROUP",
        // A block that opens while a code still takes text gives the code its text, up to a
        // statement that ends the code (an ALIGN inside, an anchored block's end).
        "ABS(5,5) BC(BC39,0.5,10,10,OFF,DOWN,OFF,1.5,2.5,1) \"A\" BEG_TEXTCOMP \"B\" END_TEXTCOMP",
        "ABS(5,5) BC(BC39,0.5,10,10,OFF,DOWN,OFF,1.5,2.5,1) \"A\" BEG_TEXTCOMP \"B\" EOL \"C\" END_TEXTCOMP \"D\"",
        "ABS(5,5) BC(BC39,0.5,10,10,OFF,DOWN,OFF,1.5,2.5,1) \"A\" BEG_TEXTCOMP(HL,VB) \"B\" END_TEXTCOMP \"C\"",
        "HEIGHT(2) ABS(5,5) BC(BC39,0.5,10,10,OFF,DOWN,OFF,1.5,2.5,1) \"A\" BEG_TEXTCOMP \"B\" ALIGN(LEFT) \"C\" "
        "END_TEXTCOMP",
        "ABS(5,5) IDMATRIX(ECC200) \"A\" BEG_TEXTCOMP \"BC\" END_TEXTCOMP",
        "ABS(5,25) IDMATRIX(ECC200) \"E\" BEG_TEXTCOMP(HL,VB) \"F\" END_TEXTCOMP \"H\"",
        "ABS(5,25) IDMATRIX(ECC200) \"E\" BEG_TEXTCOMP(HL,VB) \"F\" ALIGN(LEFT) \"G\" END_TEXTCOMP",
        // Where BC128's code set may stand, an element is read as the reader reads it: its
        // leading whole number, or 0 (a stray byte).
        "HEIGHT(2) ABS(0,20) BC(BC128,0.33,20,10,OFF,\xc8,DOWN,ON,1.5,2) \"ABC\"",
        "HEIGHT(2) ABS(0,20) BC(BC128,0.33,20,10,OFF,1,DOWN,ON,1.5,2) \"ABC\"",
        // The switch that shows an interleaved 2 of 5 code's check digit may be left out.
        "BC(BC25I,0.3,10,10,OFF,DOWN,OFF,1.5,2.5) \"1234\"",
        "BC(BC25I,0.3,10,10,OFF,DOWN,OFF,ON,1.5,2.5) \"1234\"",
        // A 2-D code lies at the pen, as a linear code: after a text or a shape at its end.
        "HEIGHT(2) \"HELLO\" IDMATRIX(ECC200) \"AB\"",
        "ABS(5,5) ROTATE(30) LINE(0,0:10,0) IDMATRIX(DotCode,0,7,0.5,I1,F0) \"AB\"",
        // The end of the text ends a block left open: its later runs and its anchor are the block's.
        "HEIGHT(2) BEG_TEXTCOMP \"A\" \"B\"",
        "HEIGHT(2) ABS(5,5) BEG_TEXTCOMP(HM,VM) \"C\" EOL \"DD\"",
        // A statement a component takes once between two pieces of one line: the second
        // piece's component starts where the reader goes on with the line.
        "HEIGHT(2) ABS(5,5) \"A\" PARAMETER(2) \"B\"",
        "HEIGHT(2) ABS(5,5) ROTATE(30) \"AB\" FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO) \"C\"",
        "HEIGHT(2) \"A\" GROUP \"B\" RECT(0,0:1:1) END_GROUP \"C\"",
        // A ring text lies about its centre, wherever ABS or a line end left the pen.
        "HEIGHT(2) ABS(20,20) RING(OUT,10) \"AB\"",
        "HEIGHT(2) EOL RING(IN) \"AB\"",
        "HEIGHT(2) ABS(20,20) ROTATE(30) MID(5,5) BEG_TEXTCOMP RING(OUT,10) \"AB\" END_TEXTCOMP",
        // A block's texts join the free line left open before it, up to that line's end.
        "HEIGHT(2) \"A\" BEG_TEXTCOMP(HM,VM) \"B\" END_TEXTCOMP",
        "HEIGHT(2) ABS(5,5) \"A\" BEG_TEXTCOMP \"B\" EOL \"C\" END_TEXTCOMP \"D\"",
        // A block after a line that ended, or past the end of the line it joined, hangs on
        // its own anchor in the height in force and shares no width with the free line.
        "HEIGHT(2) ABS(5,5) \"A\" EOL BEG_TEXTCOMP(HM,VM) \"B\" END_TEXTCOMP",
        "HEIGHT(2) ABS(5,5) \"A\" BEG_TEXTCOMP(HR,VT) \"B\" EOL \"CC\" END_TEXTCOMP",
        "HEIGHT(2) ABS(1,1) ALIGN(CENTER) \"MW\" ABS(1,20) BEG_TEXTCOMP ALIGN(RIGHT) \"P\" EOL \"Q\" END_TEXTCOMP",
        // An anchored block's end closes its last line: a text after it starts at the pen.
        "HEIGHT(2) ABS(5,5) BEG_TEXTCOMP(HM,VM) \"G\" EOL \"GG\" END_TEXTCOMP \"H\" EOL \"I\"",
        // Any other end leaves it open: a free text or the next block goes on with that line.
        "HEIGHT(2) ABS(0,20) FIELD(15) ALIGN(RIGHT) BEG_TEXTCOMP \"AB\" EOL \"C\" END_TEXTCOMP \"D\"",
        "HEIGHT(2) ABS(1,1) BEG_TEXTCOMP \"A\" END_TEXTCOMP BEG_TEXTCOMP \"B\" END_TEXTCOMP \"C\"",
        // A block whose first line starts at the pen (after such an end, or after an anchored
        // block's) goes back to the line start at its first line end.
        "HEIGHT(2) ABS(1,1) BEG_TEXTCOMP \"A\" END_TEXTCOMP BEG_TEXTCOMP \"B\" EOL \"C\" END_TEXTCOMP \"D\"",
        "HEIGHT(2) ABS(1,1) BEG_TEXTCOMP(HM,VT) \"AAA\" EOL \"B\" END_TEXTCOMP "
        "BEG_TEXTCOMP(HL,VT) \"C\" EOL \"DD\" EOL \"E\" END_TEXTCOMP",
        // A line started by ALIGN at the pen shares the widest line's width, not the block's;
        // neither ABS nor a block ends the chain of lines sharing it.
        "HEIGHT(2) ABS(0,20) BEG_TEXTCOMP \"A\" ALIGN(RIGHT) \"B\" END_TEXTCOMP",
        "HEIGHT(2) ABS(1,1) ALIGN(CENTER) \"MW\" ABS(1,20) BEG_TEXTCOMP ALIGN(RIGHT) \"P\" EOL \"Q\" END_TEXTCOMP",
        // Every item of a date format is written, the week without its leading zero and the
        // three-digit year too.
        "HEIGHT(2) ABS(1,1) Date(dd.w.yyyx,\"d\")",
        // A left-aligned line longer than its FIELD is squeezed into it, also after the block
        // that gave the FIELD.
        "HEIGHT(5) FIELD(1) \"ABCDEFGH\"",
        "HEIGHT(5) ABS(2,2) BEG_TEXTCOMP(HL,VB) FIELD(1) \"ABCD\" EOL \"E\" END_TEXTCOMP",
        "HEIGHT(2) BEG_TEXTCOMP FIELD(1) \"AB\" END_TEXTCOMP ABS(0,10) \"CDEFG\"",
        // ABS in a block starts a line there in the same chain: hanging on the chain's top (or
        // not anchored), the lines from there are a block of their own in the chain's width.
        "HEIGHT(2) BEG_TEXTCOMP \"A\" EOL \"C\" ABS(5,5) \"BB\" EOL \"D\" END_TEXTCOMP",
        "HEIGHT(2) ABS(1,1) BEG_TEXTCOMP(HL,VT) FIELD(1) \"A\" ABS(5,5) \"BBBBB\" EOL \"CC\" END_TEXTCOMP",
        "HEIGHT(2) ABS(0,20) BEG_TEXTCOMP(HR,VT) \"A\" ABS(5,5) \"BB\" END_TEXTCOMP",
        "HEIGHT(2) ABS(0,20) BEG_TEXTCOMP(HM,VT) \"AAA\" EOL \"B\" ABS(5,5) \"BB\" EOL \"C\" END_TEXTCOMP",
        "HEIGHT(2) ABS(0,20) BEG_TEXTCOMP ALIGN(RIGHT) \"AAA\" ABS(5,5) \"B\" END_TEXTCOMP \"C\"",
        // A shape or MID in a block ends the block's chain of lines: the lines after it are
        // laid out, and anchored, as a block of their own from where they start.
        "HEIGHT(2) ABS(1,1) BEG_TEXTCOMP \"A\" LINE(0,0:5,5) \"B\" END_TEXTCOMP",
        "HEIGHT(2) ABS(20,20) BEG_TEXTCOMP(HR,VB) \"A\" EOL \"BB\" RECT(5,5:1:1) \"C\" EOL \"DDD\" END_TEXTCOMP",
        "HEIGHT(2) ABS(5,5) BEG_TEXTCOMP(HM,VT) ALIGN(RIGHT) \"AB\" MID(3,3) EOL \"C\" END_TEXTCOMP",
        // What a matrix holds outside its cells is marked once: it is kept, after the matrix.
        "MATRIX(2,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) LINE(0,0:1,1) MATRIX()",
        "HEIGHT(2) MATRIX(2,1,10,10,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) MATRIXCELL(1,0) RECT(0,0:1:1) ENDMATRIXCELL \"C\" "
        "MATRIX()",
        "GROUP RECT(5,5:1:1) MATRIX(2,1,10,10,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) LINE(0,0:1,1) MATRIX() END_GROUP "
        "RECT(8,8:1:1)",
        // A cell's content lies where it was read: the matrix's transform, written before the
        // matrix, is in force over it.
        "HEIGHT(2) ABS(5,5) MATRIX(2,1,10,10,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) MATRIXCELL(1,1) \"A\" ENDMATRIXCELL "
        "MATRIX()",
        "ROTATE(30) MATRIX(2,1,10,10,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) MATRIXCELL(1,1) RECT(0,0:1:1) ENDMATRIXCELL "
        "MATRIXCELL(1,0) LINE(0,0:2,0) ENDMATRIXCELL MATRIX()",
        "ROTATE(30) MATRIX(2,1,10,10,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) MATRIXCELL(1,0) TRANSMATRIX(1,0,0,1,20000,0) "
        "RECT(0,0:1:1) ENDMATRIXCELL MATRIX()",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        std::string stored;
        ASSERT_EQ(Dlg::NormalizeTemplateText(text, stored, true), 0);
        const auto given = DrawnBoxes(local, text);
        ASSERT_FALSE(given.boxes.empty());
        EXPECT_TRUE(MarkAlike(DrawnBoxes(local, stored), given)) << stored;
        std::string again;
        ASSERT_EQ(Dlg::NormalizeTemplateText(stored, again, true), 0);
        EXPECT_EQ(again, stored);
    }
}

// In the program's own font (whose glyphs have side bearings) a glyph alone on its line is
// measured by the reader from its origin to its right edge, wider than its ink: the stored
// field is that wide, or the reader squeezes the glyph into it.
TEST_F(PanelTest, ALoneGlyphInTheProgramsFontIsStoredAsWideAsItIsMarked)
{
    local.EraseEntry("Font", "STAND-1L");
    ASSERT_TRUE(local.InsertEntry(qx::MakeBuiltinStrokeFont(&local).release(), "Font", "STAND-1L"));
    const std::string cases[] = {
        "HEIGHT(3) ABS(-30,5.5) \"E\"",
        "HEIGHT(2) ABS(5,5) \"AB\" EOL \"W\"",
        "HEIGHT(2) ABS(5,-5) BEG_TEXTCOMP \"W\" END_TEXTCOMP",
        "HEIGHT(3) ABS(10,35) \"A\" PARAMETER(2) \"B\"",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        std::string stored;
        ASSERT_EQ(Dlg::NormalizeTemplateText(text, stored, true), 0);
        const auto given = DrawnBoxes(local, text);
        ASSERT_FALSE(given.boxes.empty());
        EXPECT_TRUE(MarkAlike(DrawnBoxes(local, stored), given)) << stored;
        std::string again;
        ASSERT_EQ(Dlg::NormalizeTemplateText(stored, again, true), 0);
        EXPECT_EQ(again, stored);
    }
}

// The translation of the TransMatrix written before the first text `piece` of a stored text.
std::string WrittenTranslation(const std::string& stored, const std::string& piece)
{
    const std::size_t text = stored.find(piece);
    const std::size_t matrix = stored.rfind("TransMatrix(", text);
    if (text == std::string::npos || matrix == std::string::npos)
        return "none";
    const std::string values = stored.substr(matrix, stored.find(')', matrix) - matrix);
    std::size_t comma = values.rfind(',');
    comma = values.rfind(',', comma - 1);
    return values.substr(comma + 1);
}

// A free text is placed where the reader's pen is, but the position read stands where the two
// differ by less than one unit (0.0001 mm) in x and in y, the writer's rounding: such a text is
// written as it was read (as before the pen was looked at); one unit or more and the pen wins.
TEST_F(PanelTest, AFreeTextKeepsThePositionReadWithinOneUnitOfThePen)
{
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"ABS(5,5) \"ab\"", "50000.00000,50000.00000"},
        {"ABS(5.00009,5) \"ab\"", "50000.00000,50000.00000"},          // read truncated, the pen 0.9 units on
        {"ABS(5,5) ROTATE(90) \"ab\"", "50000.00000,50000.00000"},     // the turn's rounding
        {"ABS(5,5) LINE(5,5:5.00009,5) \"ab\"", "50000.00000,50000.00000"},
        {"ABS(5,5) LINE(5,5:5.0001,5) \"ab\"", "50001.00000,50000.00000"},  // the pen one unit on
        {"ABS(5,5) LINE(5,5:5,4.9999) \"ab\"", "50000.00000,49999.00000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string stored;
        ASSERT_EQ(Dlg::NormalizeTemplateText(c.text, stored, true), 0);
        EXPECT_EQ(WrittenTranslation(stored, "\"ab\""), c.written) << stored;
        // The text's two glyphs mark where they did (a line that short is written as a point).
        const auto given = Placed(local, c.text), again = Placed(local, stored);
        ASSERT_GE(again.size(), 2u);
        EXPECT_EQ(std::vector(again.end() - 2, again.end()), std::vector(given.end() - 2, given.end())) << stored;
    }
}

// A text stored remotely into the template the editor shows: the editor takes the read the
// store made to write it, and shows what a fresh read of the stored text shows (text
// blocks with fields, free lines, a group, texts with and without layers).
TEST_F(PanelTest, TheShownTemplateStoredRemotelyShowsWhatAFreshReadShows)
{
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"e2e scenario", kScenarioTemplateText},
        {"e2e codes", kCodesTemplateText},
        {"blocks and free lines",
         "ABS(5,5) \"LOT \" Date(dd|.|mm|.|yyyy|,\"d\") \" SN \" Serial(\"1\",\"99\",1,1,zero,0,9,\"s\")\n"
         "Rect(uid=\"r1\",1.000,2.000:1.000:1.000:0,0)\n"
         "BEG_TEXTCOMP(uid=\"t1\",HL,VB,-1) \"a block\" END_TEXTCOMP\n"},
        {"two layers and a group", LayerText("Top", 1, 1) + "\n" + LayerText("Bottom", 2, 2) +
                                       "\nGROUP\nRect(uid=\"a\",0.000,0.000:1.000:1.000:0,1)\n"
                                       "Rect(uid=\"b\",2.000,0.000:1.000:1.000:0,2)\nEND_GROUP\n"},
    };
    for (const auto& [name, given] : texts) {
        SCOPED_TRACE(name);
        Load("J3");
        Request().m_strName = "J3";
        Request().m_strTemplateText = given;
        Request().m_bAppendText = 1;
        ASSERT_EQ(Send(qx::shell::WM_QX_RELOAD_ORDER), 0);
        std::string shown;
        panel->BuildTemplateText(shown);
        Load("J3");
        std::string readAgain;
        panel->BuildTemplateText(readAgain);
        // A text without layers gets a default layer of a new uid on every read.
        const std::regex defaultLayerUid("(Layer\\(\"Default Layer\",.*,)\"a[-0-9a-f]+\"\\)");
        EXPECT_EQ(std::regex_replace(shown, defaultLayerUid, "$1uid)"), std::regex_replace(readAgain, defaultLayerUid, "$1uid)"));
    }
}

// Shapes, fields, nested groups and three layers: load, write, load, write gives the
// same text twice.
TEST_F(PanelTest, TextsReadBackToTheSameText)
{
    const std::string corpus = LayerText("Back", 1, 2) + "\n" + LayerText("Front", 2, 1, true) + "\n" +
                               LayerText("Top", 3, 3) + "\n" +
                               "Rect(uid=\"r1\",name=\"n\",1.000,2.000:3.000:4.000:5,0)\n"
                               "Polygon(uid=\"p1\",0.000,0.000:10.000,0.000:10.000,5.000,0)\n"
                               "Group\nRect(uid=\"g1\",0.000,0.000:1.000:1.000:0,0)\n"
                               "Group\nLine(uid=\"g2\",0.000,0.000:1.000,1.000,0)\n"
                               "Rect(uid=\"g3\",5.000,5.000:1.000:1.000:0,0)\nEnd_Group\nEnd_Group\n"
                               "BEG_TEXTCOMP(uid=\"t1\",name=\"n1\",HL,VB,-1) \"A\" EOL \"B\" END_TEXTCOMP\n"
                               "BEG_TEXTCOMP(uid=\"t2\",HL,VB,-1) Date(dd.mm.yyyy,\"D1\") END_TEXTCOMP\n"
                               "BEG_TEXTCOMP(uid=\"t3\",HL,VB,-1) Serial(\"1\",\"9\",1,1,zero,0,9,\"S1\") END_TEXTCOMP\n";
    auto* layout = dynamic_cast<CTemplate*>(local.GetEntry("Template", "J3"));
    ASSERT_NE(layout, nullptr);
    Client().SetActualJobName("J3");
    ASSERT_EQ(panel->WriteTemplateText(dynamic_cast<COrder*>(local.GetEntry("Order", "J3")), corpus, false, false), 0);
    Load("J3");
    std::string first;
    panel->BuildTemplateText(first);
    ASSERT_EQ(panel->WriteTemplateText(dynamic_cast<COrder*>(local.GetEntry("Order", "J3")), first, false, false), 0);
    Load("J3");
    std::string second;
    panel->BuildTemplateText(second);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("GROUP\n"), std::string::npos) << first;
    EXPECT_EQ(std::count(first.begin(), first.end(), 'L') > 0, true);
    EXPECT_EQ(panel->GetModel().GetNodes().size(), 6u) << first;
}

// A group moved by less than half a unit, or turned half round (a turn entry of -0), is
// written without "-0": read back, "-0.00000" was written "0.00000", so the second store
// of an unchanged template differed from the first.
TEST_F(PanelTest, AGroupMovedBelowAUnitOrTurnedIsStoredAgainUnchanged)
{
    using qx::diagram::Xform;
    const Xform transforms[] = {Xform::Translation(-0.3, -0.2), Xform::Translation(12.5, -0.49),
                                Xform::Rotation(1800, 5000, 5000)};
    auto* order = dynamic_cast<COrder*>(local.GetEntry("Order", "J3"));
    ASSERT_NE(order, nullptr);
    Client().SetActualJobName("J3");
    for (const Xform& transform : transforms) {
        SCOPED_TRACE(transform.dx);
        ASSERT_EQ(panel->WriteTemplateText(order,
                                           "Group\nRect(uid=\"g1\",0.000,0.000:1.000:1.000:0,0)\n"
                                           "Rect(uid=\"g2\",2.000,0.000:1.000:1.000:0,0)\nEnd_Group\n",
                                           false, false),
                  0);
        Load("J3");
        ASSERT_EQ(panel->GetModel().GetNodes().size(), 1u);
        panel->GetModel().GetNodes().front()->SetTransform(transform);
        std::string first;
        panel->BuildTemplateText(first);
        EXPECT_EQ(first.find("-0.00000"), std::string::npos) << first;
        ASSERT_EQ(panel->WriteTemplateText(order, first, false, false), 0);
        Load("J3");
        std::string second;
        panel->BuildTemplateText(second);
        EXPECT_EQ(second, first);
    }
}

// A group turned in the editor holds members that the reader places at their start (texts,
// codes): read back, each stays inside the group where it was, not turned a second time.
TEST_F(PanelTest, ATurnedGroupOfTextsAndCodesOpensAsItWasStored)
{
    const struct {
        const char* what;
        std::string member;
    } cases[] = {
        {"a text", "TransMatrix(1,0,0,1,-411946,237790)\n"
                   "BEG_TEXTCOMP(uid=\"t1\",HL,VB,-1) \"Hallo\" END_TEXTCOMP\nTransMatrix()\n"},
        {"a free text", "ABS(-20,10)\nHEIGHT(5)\n\"frei\"\n"},
        {"a barcode", "TransMatrix(1,0,0,1,-411946,-283004)\nHeight(5.275)\nFont(\"STAND-1L\",0)\n"
                      "BC(uid=\"b1\",SCC14,0.260,15.239,10.000,off,off,DOWN,on,1.000,off,off,2.000,L0)"
                      "\"3071234500001\"\nTransMatrix()\n"},
        {"a 2-D code", "TransMatrix(1,0,0,1,90427,-365058)\n"
                       "IDMatrix(uid=\"q1\",QR,V0,L0,M-2,1ASCII,L0,2.000)\"123\"\nTransMatrix()\n"},
    };
    auto* order = dynamic_cast<COrder*>(local.GetEntry("Order", "J3"));
    ASSERT_NE(order, nullptr);
    Client().SetActualJobName("J3");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(panel->WriteTemplateText(
                      order, "Group\n" + c.member + "Rect(uid=\"r1\",2.000,0.000:1.000:1.000:0,0)\nEnd_Group\n", false,
                      false),
                  0);
        Load("J3");
        ASSERT_EQ(panel->GetModel().GetNodes().size(), 1u);
        qx::diagram::Node& group = *panel->GetModel().GetNodes().front();
        ASSERT_TRUE(group.IsGroup());
        group.Rotate(450, qx::diagram::PointF{50570, -23000});
        group.UpdateRegion();
        const qx::diagram::IntRect turned = group.GetBounds();
        std::string first;
        panel->BuildTemplateText(first);
        ASSERT_EQ(panel->WriteTemplateText(order, first, false, false), 0);
        Load("J3");
        ASSERT_EQ(panel->GetModel().GetNodes().size(), 1u);
        // The turn is written with five decimals: a micrometre is what that may move.
        constexpr int kRounding = 10;
        const qx::diagram::IntRect opened = panel->GetModel().GetNodes().front()->GetBounds();
        EXPECT_NEAR(opened.left, turned.left, kRounding);
        EXPECT_NEAR(opened.top, turned.top, kRounding);
        EXPECT_NEAR(opened.right, turned.right, kRounding);
        EXPECT_NEAR(opened.bottom, turned.bottom, kRounding);
        std::string second;
        panel->BuildTemplateText(second);
        EXPECT_EQ(second, first);
    }
}

// A text without a layer statement is opened in the default layer: what the editor saves
// of it is saved again unchanged (its statements named no layer the first time).
TEST_F(PanelTest, ATextWithoutLayersIsSavedAgainAsItWasSaved)
{
    const char* texts[] = {
        "ABS(5,5) \"LOT \" Prompt(4,\"1234\",\"lp\") \" SN\"\n",
        "BEG_TEXTCOMP(uid=\"t1\",HL,VB,-1) \"A\" END_TEXTCOMP\n",
        "Rect(uid=\"r1\",1.000,2.000:3.000:4.000:5,-1)\n",
        "ABS(5,45) BC(BC128,0.3,10,10,OFF,NONE,OFF,1,2,1) \"AB\"\n",
        "MATRIX(2,1,10,10,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) MATRIXCELL(1,1) \"MN\" ENDMATRIXCELL MATRIX()\n",
    };
    auto* order = dynamic_cast<COrder*>(local.GetEntry("Order", "J3"));
    ASSERT_NE(order, nullptr);
    Client().SetActualJobName("J3");
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ASSERT_EQ(panel->WriteTemplateText(order, text, false, false), 0);
        Load("J3");
        std::string first;
        panel->BuildTemplateText(first);
        ASSERT_EQ(panel->WriteTemplateText(order, first, false, false), 0);
        Load("J3");
        std::string second;
        panel->BuildTemplateText(second);
        EXPECT_EQ(second, first);
    }
}

// --- changed state ----------------------------------------------------------------------------

TEST_F(PanelTest, AStoreMakesTheEditorUnchangedUntilTheNextUndo)
{
    Load("J3");
    EXPECT_FALSE(panel->IsHistoryChanged(History()));
    MoveAll(10000);
    EXPECT_TRUE(panel->IsHistoryChanged(History()));
    bool stored = false;
    ASSERT_TRUE(panel->StoreTemplate(stored, true));
    EXPECT_FALSE(panel->IsHistoryChanged(History()));
    ASSERT_TRUE(History()->Undo());
    EXPECT_TRUE(panel->IsHistoryChanged(History()));
    ASSERT_TRUE(History()->Redo());
    EXPECT_FALSE(panel->IsHistoryChanged(History()));
    EXPECT_TRUE(panel->IsHistoryChanged(nullptr)) << "a snapshot against no history";
}

// A command made after an undo where the undone one lay is still a change.
TEST_F(PanelTest, ANewCommandIsAChangeEvenWhereAnOldOneLay)
{
    Load("J3");
    MoveAll(10000);
    panel->SnapshotHistory();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(History()->Undo());
        MoveAll(10000 + i);
        EXPECT_TRUE(panel->IsHistoryChanged(History())) << i;
        panel->SnapshotHistory();
    }
}

TEST_F(PanelTest, TextCommandsSinceTheSnapshot)
{
    Load("J3");
    panel->show();
    struct Case {
        const char* name;
        int snapshotCommands;  // commands when the snapshot is taken
        int undos;             // undone afterwards
        int moreCommands;      // new commands afterwards
        bool text;             // text commands, else moves
        bool expected;
    } cases[] = {
        {"same length", 2, 0, 0, true, false},
        {"longer, text", 1, 0, 2, true, true},
        {"longer, no text", 1, 0, 2, false, false},
        {"shorter, text undone", 2, 1, 0, true, true},
        {"shorter, no text", 2, 1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        History()->Clear();
        for (int i = 0; i < c.snapshotCommands; ++i)
            Edit(c.text);
        panel->SnapshotHistory();
        for (int i = 0; i < c.undos; ++i)
            ASSERT_TRUE(History()->Undo());
        for (int i = 0; i < c.moreCommands; ++i)
            Edit(c.text);
        EXPECT_EQ(panel->HasTextCommandsSinceSnapshot(History()), c.expected);
        EXPECT_FALSE(panel->HasTextCommandsSinceSnapshot(nullptr));
    }
    // A move after a text command that was undone before the snapshot is no text change.
    History()->Clear();
    Edit(true);
    ASSERT_TRUE(History()->Undo());
    panel->SnapshotHistory();
    MoveAll(1000);
    EXPECT_FALSE(panel->HasTextCommandsSinceSnapshot(History()));
    panel->SnapshotHistory();  // unchanged: hiding asks nothing
    panel->hide();
}

// The panel hands its controller the commands layer's factory: a resize is the editor's
// own scale command, which is no text command.
TEST_F(PanelTest, TheControllerMakesItsCommandsThroughTheCommandsLayer)
{
    Load("J3");
    panel->show();
    std::vector<qx::diagram::Node*> all;
    for (const auto& node : panel->GetModel().GetNodes())
        all.push_back(node.get());
    ASSERT_FALSE(all.empty());
    History()->Clear();
    panel->SnapshotHistory();
    qx::diagram::Command* scale = panel->GetController()->Commands().CreateScaleCommand(all, 2.0, 2.0, 0);
    ASSERT_NE(scale, nullptr);
    EXPECT_NE(dynamic_cast<CGraphScaleCommand*>(scale), nullptr);
    EXPECT_FALSE(panel->HasTextCommandsSinceSnapshot(History()));
    panel->SnapshotHistory();  // unchanged: hiding asks nothing
    panel->hide();
}

TEST_F(PanelTest, LeavingAsksOnlyAfterAChange)
{
    Load("J3");
    EXPECT_TRUE(panel->AskSaveBeforeLeave()) << "no question without a change";
    const std::string before = LocalText("J3");
    MoveAll(10000);

    ModalHost::Expect(qx::ui::IDCANCEL);
    EXPECT_FALSE(panel->AskSaveBeforeLeave());
    EXPECT_EQ(ModalHost::Log().back().text, "Wollen Sie die Änderung in der Vorlage speichern?");
    EXPECT_EQ(LocalText("J3"), before);

    ModalHost::Expect(qx::ui::IDNO);
    EXPECT_TRUE(panel->AskSaveBeforeLeave());
    EXPECT_EQ(LocalText("J3"), before);
    EXPECT_EQ(ServerText("J3"), before);

    ModalHost::Expect(qx::ui::IDYES);
    EXPECT_TRUE(panel->AskSaveBeforeLeave());
    std::string built;
    panel->BuildTemplateText(built);
    EXPECT_EQ(LocalText("J3"), built);
    EXPECT_NE(built, before);
}

// --- storing -------------------------------------------------------------------------------------

TEST_F(PanelTest, StoringWritesTheBuiltTextToBothSides)
{
    Load("J3");
    MoveAll(20000);
    bool stored = false;
    ASSERT_TRUE(panel->StoreTemplate(stored, true));
    std::string built;
    panel->BuildTemplateText(built);
    EXPECT_EQ(LocalText("J3"), built);
    EXPECT_EQ(ServerText("J3"), built);
    EXPECT_EQ(LocalText("J1"), "Time(hh:mm,\"t\") Prompt(5,\"abc\",\"p\")") << "other templates untouched";
}

TEST_F(PanelTest, WithoutAnActualJobNothingIsWritten)
{
    Load("J3");
    MoveAll(20000);
    Client().SetActualJobName("");
    fileControl->Clear();
    bool stored = false;
    EXPECT_FALSE(panel->StoreTemplate(stored, false));
    EXPECT_TRUE(fileControl->Calls("InsertDbObjectW").empty());
    EXPECT_EQ(LocalText("J3"), "LINE(0,0:1,0)");
}

// A failed write keeps the local text and leaves the editor changed, so that leaving it
// asks again and nothing is lost.
TEST_F(PanelTest, AFailedWriteLosesNothing)
{
    Load("J3");
    MoveAll(20000);
    auto* order = dynamic_cast<COrder*>(local.GetEntry("Order", "J3"));
    EXPECT_EQ(panel->WriteTemplateText(nullptr, "Rect(0,0:1:1,0)", false, false), 1);
    auto* missing = new COrder(&local);
    missing->SetTemplateName("Gone");
    ASSERT_TRUE(local.InsertEntry(missing, "Order", "Gone"));
    EXPECT_EQ(panel->WriteTemplateText(missing, "Rect(0,0:1:1,0)", false, false), 1) << "no local template";
    EXPECT_EQ(panel->WriteTemplateText(order, "Rect(1,2", true, false), 22);

    fileControl->Refuse(IActiveDatabaseControl::InsertDbObjectW);
    EXPECT_EQ(panel->WriteTemplateText(order, "Rect(0,0:1:1,0)", false, false), 1);
    EXPECT_EQ(LocalText("J3"), "LINE(0,0:1,0)");
    bool stored = false;
    EXPECT_FALSE(panel->StoreTemplate(stored, true));
    EXPECT_TRUE(panel->IsHistoryChanged(History()));
    EXPECT_EQ(LocalText("J3"), "LINE(0,0:1,0)");
    EXPECT_EQ(ServerText("J3"), "LINE(0,0:1,0)");
    fileControl->Refuse(IActiveDatabaseControl::InsertDbObjectW, false);
}

// The editor writes every setting of every component, so a text it normalises grows: one
// that grows past the readers' limit is refused with the size error, and both sides keep
// what they had, whether it came from a client (normalised) or from the editor.
TEST_F(PanelTest, ATextThatWouldGrowPastTheReadersLimitIsNotStored)
{
    Load("J3");
    auto* order = dynamic_cast<COrder*>(local.GetEntry("Order", "J3"));
    ASSERT_NE(order, nullptr);
    const std::string given = "Rect(0,0:1:1,0)";
    std::string normalised;
    ASSERT_EQ(panel->NormalizeTemplateText(given, normalised, true), 0);
    ASSERT_GT(normalised.size(), given.size());
    panel->SetTextLimit(static_cast<int>(normalised.size()) - 1);

    EXPECT_EQ(panel->WriteTemplateText(order, given, true, false), CLayoutEditGraphDialog::kTooLong);
    EXPECT_EQ(panel->WriteTemplateText(order, normalised, false, false), CLayoutEditGraphDialog::kTooLong);
    Request().m_strName = "J3";
    Request().m_strTemplateText = given;
    Request().m_bAppendText = 1;
    EXPECT_EQ(Send(qx::shell::WM_QX_RELOAD_ORDER), CLayoutEditGraphDialog::kTooLong) << "a client's store";
    EXPECT_EQ(LocalText("J3"), "LINE(0,0:1,0)");
    EXPECT_EQ(ServerText("J3"), "LINE(0,0:1,0)");

    panel->SetTextLimit(static_cast<int>(normalised.size()));
    EXPECT_EQ(panel->WriteTemplateText(order, given, true, false), 0) << "exactly at the limit";
    EXPECT_EQ(LocalText("J3").size(), normalised.size()) << "the same text with a uid of its own";
    panel->SetTextLimit(0);
}

// A component whose statement no reader would read is not stored: the user is told which
// component wrote which line, it is selected, and both sides keep their text; a client's
// store request answers with the refusal and opens no window.
TEST_F(PanelTest, AStoreNoReaderWouldReadIsRefusedNamingTheComponent)
{
    Load("J3");
    auto broken = std::make_unique<CGraphStatementComponent>("LINE(0,0:10", 10.0);
    broken->UpdateTemplate();
    const qx::diagram::Node* brokenNode = broken.get();
    std::vector<std::unique_ptr<qx::diagram::Node>> added;
    added.push_back(std::move(broken));
    panel->GetModel().AddComponents(std::move(added));
    const std::size_t boxes = ModalHost::Log().size();

    ModalHost::Expect(qx::ui::IDOK);
    bool stored = false;
    EXPECT_FALSE(panel->StoreTemplate(stored, true));
    ASSERT_EQ(ModalHost::Log().size(), boxes + 1);
    const std::string said = ModalHost::Log().back().text;
    EXPECT_NE(said.find("nicht gespeichert"), std::string::npos) << said;
    EXPECT_NE(said.find("„LINE“"), std::string::npos) << said;
    EXPECT_NE(said.find("LINE(0,0:10"), std::string::npos) << said;
    EXPECT_EQ(panel->GetStoreRefusal().reason, qx::editorpanel::StoreRefusal::Reason::Unreadable);
    const auto& selection = panel->GetController()->GetView().GetSelection();
    ASSERT_EQ(selection.size(), 1U);
    EXPECT_EQ(selection.front(), brokenNode);
    EXPECT_EQ(LocalText("J3"), "LINE(0,0:1,0)");
    EXPECT_EQ(ServerText("J3"), "LINE(0,0:1,0)");

    EXPECT_EQ(Send(qx::shell::WM_QX_STORE_TEMPLATE), Dlg::kBadText);
    EXPECT_EQ(ModalHost::Log().size(), boxes + 1) << "a client's request opens no window";
    EXPECT_EQ(ServerText("J3"), "LINE(0,0:1,0)");
}

TEST_F(PanelTest, ANewTemplateRefusedIsErasedOnBothSides)
{
    Load("J2");
    panel->SetNewTemplate(true);
    panel->GetDirtyFlags().Clear(0xFF);
    ModalHost::Expect(qx::ui::IDNO);
    bool stored = false;
    EXPECT_FALSE(panel->StoreTemplate(stored, false));
    EXPECT_EQ(ModalHost::Log().back().text, "Soll die neue Vorlage gespeichert werden?");
    EXPECT_EQ(local.GetEntry("Order", "J2"), nullptr);
    EXPECT_EQ(local.GetEntry("Template", "J2"), nullptr);
    EXPECT_EQ(ServerText("J2"), "<none>");
    EXPECT_EQ(ServerProperty(*fileControl, "Job", "J2", "Config"), "<none>");
    EXPECT_EQ(Client().GetActualJobName(), "");
    EXPECT_FALSE(panel->IsNewTemplate());
    EXPECT_TRUE(panel->GetDirtyFlags().Test(Dlg::kFlagContent));
    EXPECT_TRUE(panel->GetModel().GetNodes().empty());
}

// Without a parameter set the question comes before anything is written: No writes
// nothing and the editor stays changed.
TEST_F(PanelTest, NoParameterSetAnsweredNoWritesNothing)
{
    Load("Bare");
    const std::string before = LocalText("Bare");
    MoveAll(20000);
    ModalHost::Expect(qx::ui::IDNO);
    bool stored = false;
    EXPECT_TRUE(panel->StoreTemplate(stored, false));
    EXPECT_EQ(ModalHost::Log().back().text, "Der Vorlage ist kein Parametersatz zugeordnet.\nTrotzdem speichern ?");
    EXPECT_EQ(LocalText("Bare"), before);
    EXPECT_EQ(ServerText("Bare"), before);
    EXPECT_TRUE(panel->IsHistoryChanged(History()));

    ModalHost::Expect(qx::ui::IDYES);
    EXPECT_TRUE(panel->StoreTemplate(stored, false));
    EXPECT_NE(LocalText("Bare"), before);
    EXPECT_FALSE(panel->IsHistoryChanged(History()));
}

// The template's variables are reset only when a text command lies after the snapshot.
TEST_F(PanelTest, VariablesAreResetOnlyAfterATextCommand)
{
    Load("J3");
    panel->show();
    for (bool text : {false, true}) {
        Edit(text);
        fileControl->Clear();
        bool stored = false;
        ASSERT_TRUE(panel->StoreTemplate(stored, true));
        EXPECT_EQ(fileControl->Count(IActiveDatabaseControl::ResetTemplateVariablesW), text ? 1 : 0) << text;
    }
    panel->hide();
}

// --- reloading -------------------------------------------------------------------------------------

TEST_F(PanelTest, ReloadBitsReloadTheTemplate)
{
    // A move not stored is undone by a reload from the database.
    Load("J3");
    const int left = panel->GetModel().GetNodes().front()->GetBounds().left;
    for (std::int32_t bit : {2, 8, 16}) {
        SCOPED_TRACE(bit);
        MoveAll(30000);
        panel->GetDirtyFlags().Set(bit);
        panel->ReloadTemplate();
        ASSERT_EQ(panel->GetModel().GetNodes().size(), 1u);
        EXPECT_EQ(panel->GetModel().GetNodes().front()->GetBounds().left, left) << "loaded anew";
        EXPECT_FALSE(panel->GetDirtyFlags().Test(1 | 2 | 16));
        EXPECT_FALSE(panel->IsHistoryChanged(History()));
    }
    // The database replaced under the editor (bit 1: the controller connected again) keeps
    // the job shown, which that database holds, with the move not stored: still to be stored.
    MoveAll(30000);
    panel->GetDirtyFlags().Set(Dlg::kFlagDatabase);
    panel->ReloadTemplate();
    ASSERT_EQ(panel->GetModel().GetNodes().size(), 1u);
    EXPECT_EQ(panel->GetModel().GetNodes().front()->GetBounds().left, left + 30000) << "the unstored move kept";
    EXPECT_FALSE(panel->GetDirtyFlags().Test(1 | 2 | 16));
    EXPECT_TRUE(panel->IsTemplateChanged());
    MoveAll(-30000);
    // Bit 8 stays for a hidden panel (its marking field is rebuilt when it shows).
    EXPECT_TRUE(panel->GetDirtyFlags().Test(Dlg::kFlagActualJob));
    panel->GetDirtyFlags().Clear(Dlg::kFlagActualJob);
    MoveAll(30000);
    panel->GetDirtyFlags().Set(Dlg::kFlagRenamed);
    panel->ReloadTemplate();
    EXPECT_EQ(panel->GetModel().GetNodes().front()->GetBounds().left, left + 30000) << "bit 128 waits for the next show";
}

TEST_F(PanelTest, AnUnreadableTemplateOffersThePreviousOne)
{
    Load("J3");
    auto* broken = dynamic_cast<CTemplate*>(local.GetEntry("Template", "J2"));
    ASSERT_NE(broken, nullptr);
    const char* bad = "Rect(1,2";
    ASSERT_TRUE(Client().SetJobTemplateText(bad, "J2"));

    ModalHost::Expect(qx::ui::IDYES);
    Load("J2");
    EXPECT_EQ(ModalHost::Log().back().text,
              "Die Vorlage ist fehlerhaft und kann nicht geöffnet werden!\nWollen Sie die vorherige Vorlage öffnen?");
    EXPECT_EQ(Client().GetActualJobName(), "J3");
    EXPECT_EQ(panel->GetModel().GetNodes().size(), 1u);

    ModalHost::Expect(qx::ui::IDNO);
    Load("J2");
    EXPECT_EQ(Client().GetActualJobName(), "");
    EXPECT_TRUE(panel->GetModel().GetNodes().empty());

    // No previous template: the message alone.
    ModalHost::Expect(qx::ui::IDOK);
    Load("J2");
    EXPECT_EQ(ModalHost::Log().back().text, "Die Vorlage ist fehlerhaft und kann nicht geöffnet werden!");
    EXPECT_EQ(Client().GetActualJobName(), "");
}

}  // namespace
}  // namespace qx::test

namespace qx::test {
namespace {

using qx::ui::ModalHost;
using Dlg = CLayoutEditGraphDialog;

// Hiding the panel with changes asks; while the laser marks the same job the apply
// warning decides: Cancel stores nothing, OK stops the laser and stores. No at the
// question makes the next show reload the stored template.
TEST_F(PanelTest, LeavingAChangedTemplateWhileTheLaserMarksIt)
{
    panel->show();
    Load("J3");
    const std::string before = LocalText("J3");
    MarkingLaser marking(own->LaserStatus(), "J3");
    struct Case {
        const char* name;
        int warningAnswer;
        bool stored;
        int stops;
    } cases[] = {{"Cancel", qx::ui::IDCANCEL, false, 0}, {"OK", qx::ui::IDOK, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marking.stops = 0;
        MoveAll(10000);
        Client().SetOnline(true);
        ModalHost::Expect(qx::ui::IDYES);
        ModalHost::Expect(c.warningAnswer);
        panel->hide();
        Client().SetOnline(false);
        EXPECT_EQ(ModalHost::Log()[ModalHost::Log().size() - 2].text, "Wollen Sie die Änderung in der Vorlage speichern?");
        EXPECT_EQ(ModalHost::Log().back().kind, qx::ui::ModalKind::Dialog);
        EXPECT_EQ(LocalText("J3") != before, c.stored);
        EXPECT_EQ(marking.stops, c.stops);
        panel->show();
        Load("J3");
    }

    // No: the editor is emptied; the next show raises bit 8 and loads the stored text.
    MoveAll(10000);
    const std::string stored = LocalText("J3");
    ModalHost::Expect(qx::ui::IDNO);
    panel->hide();
    EXPECT_TRUE(panel->GetModel().GetNodes().empty());
    EXPECT_TRUE(panel->IsReloadPending());
    EXPECT_EQ(LocalText("J3"), stored);
    panel->GetDirtyFlags().Clear(0xFF);
    panel->show();
    EXPECT_EQ(panel->GetModel().GetNodes().size(), 1u);
    EXPECT_FALSE(panel->IsHistoryChanged(History()));
    panel->hide();
}

// The executor's grouping: the controller's group command, then the store request.
TEST_F(PanelTest, GroupingThroughTheControllerIsStored)
{
    Load("L3");
    panel->GetModel().Append(std::make_unique<CGraphRectComponent>())->GetBounds();
    panel->SendToController(CGraphController::kIdSelectAll, false);
    panel->SendToController(44536, false);
    EXPECT_EQ(qx::ui::MessageHub::Instance().Send(target, 1325), 0);
    EXPECT_NE(LocalText("L3").find("GROUP\n"), std::string::npos) << LocalText("L3");
    qx::diagram::IntRect bounds{};
    int rotation = -1;
    EXPECT_EQ(panel->GetRequests().GetSelectedComponentProps(bounds, rotation), 0) << "the group is one suitable component";
    EXPECT_EQ(rotation, 0);
}

}  // namespace
}  // namespace qx::test

namespace qx::test {
namespace {

// Closing the program asks once: the answer to the close question holds for the hiding
// that follows.
TEST_F(PanelTest, ClosingAsksOnlyOnce)
{
    panel->show();
    Load("J3");
    MoveAll(10000);
    qx::ui::ModalHost::Expect(qx::ui::IDNO);
    EXPECT_TRUE(panel->AskSaveBeforeLeave());
    panel->hide();  // no second question: the script holds no answer for one
    EXPECT_EQ(LocalText("J3"), "LINE(0,0:1,0)");
}

}  // namespace
}  // namespace qx::test


