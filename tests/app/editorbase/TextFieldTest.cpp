/*
 * Exercises the text field component from typed text to runs, written template text, measured
 * extent, region, archive and pixels, plus the small container for parsed object lists. Most tests
 * use one fixture, which installs a database with a known stroke font and an editor session, since
 * the field looks both up globally. A typical test sets properties first and then the text or the
 * runs, because that last step writes the template text and measures it. Scaling tests also depend
 * on order: BeginScale decides whether the next ScaleAbout changes heights or only the transform.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphParseObjectLists.h"
#include "app/editorbase/CGraphTemplateTextGenerator.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/IComponentTextReader.h"
#include "app/editorbase/PropertyItems.h"
#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/NumberText.h"
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include "core/templatetext/CParseContext.h"
#include "core/templatetext/CParser.h"
#include "core/templatetext/CTemplate.h"
#include "platform/sys/BinArchive.h"
#include "uikit/DeviceContext.h"
#include "tests/app/editorbase/EditorBaseFixtures.h"
#include "tests/support/TestFonts.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::diagram::IntPoint;
using qx::diagram::IntRect;
using qx::diagram::Xform;
using Runs = std::vector<std::unique_ptr<CDynamicFieldRef>>;

namespace {

// Takes over the given field and wraps it in a run that names the fixture's font. The height
// defaults to 2 mm, the value that the "Height(2.000)" expectations below rely on.
std::unique_ptr<CDynamicFieldRef> TextRun(std::unique_ptr<PDynamic> field, float height = 2.0f)
{
    auto run = std::make_unique<CDynamicFieldRef>();
    run->m_strFontName = "STAND-1L";
    run->m_fHeight = height;
    run->m_strAlignment = "Left";
    run->SetField(std::move(field));
    return run;
}

// The kind letter and the name are what AdoptDynamicFields matches on, so they are set last and
// explicitly; the format is the same for every date made here.
std::unique_ptr<PDynamic> NamedDate(const char* name, char kind = 'D')
{
    auto date = std::make_unique<CDate>();
    int items[] = {1, 1};
    date->SetFormat(items, 2, {});
    date->SetType(kind);
    date->SetName(name);
    return date;
}

std::unique_ptr<PDynamic> NamedSerial(const char* name)
{
    auto serial = std::make_unique<CSerial>();
    serial->SetParameters("1", "99", 1, 2, 2, true, '0', '9', true);
    serial->SetName(name);
    return serial;
}

// Asks the generator for the fill line of this very component, so a test on the whole text does
// not have to spell out the fill defaults.
std::string FillLine(const CGraphTextFieldComponent& c)
{
    std::string text;
    CGraphTemplateTextGenerator().WriteFillParam(*c.GetFill(), text);
    return text;
}

// The reader one layer up, as the loading text field meets it: it gives the field runs
// for the text it re-reads and counts the texts it was given.
class FakeTextReader final : public IComponentTextReader {
public:
    // Stands in for the real parser: whatever the text says, the component gets one constant run
    // "AB". A test can therefore tell that the loaded runs came through the reader and not out of
    // the archive.
    bool ReadInto(CGraphTemplateComponent& component, const std::string& text) override
    {
        // Recorded before the refusal below, so a rejected text is counted as well.
        texts.push_back(text);
        if (!accept)
            return false;
        Runs runs;
        runs.push_back(TextRun(CPrompt::MakeConstant("AB")));
        return component.SetCharacterData(runs, false, false);
    }
    bool accept = true;
    std::vector<std::string> texts;
};

// The selected database has the stroke font "STAND-1L" (ticks, 0.06 mm a character at
// height 0.1 mm) and the editor is there.
class TextField : public qx::test::EditorDatabase {
protected:
    // The order matters: the base class prepares the database, the font goes into it, the session
    // is pointed at the services that offer it, and only then is the session made global. A field
    // built earlier would not find "STAND-1L".
    void SetUp() override
    {
        EditorDatabase::SetUp();
        ASSERT_NE(qx::test::AddTickFont(db), nullptr);
        session.services = &services;  // the database with the font
        qx::editor::SetEditorSession(&session);
    }
    void TearDown() override
    {
        // Both globals hold plain pointers, the session to a member of this fixture and the reader
        // to a local of a test body. Clearing them here keeps the next test from reaching a
        // destroyed object, also when a test stopped early at a failed ASSERT.
        qx::editor::SetEditorSession(nullptr);
        qx::editor::SetComponentTextReader(nullptr);
        EditorDatabase::TearDown();
    }
    qx::test::FakeEditorSession session;
};

}  // namespace

// Each line gives a constant run and each line end a run of kind 'E'. A line end at the very end
// adds no empty run after it, so "AB\r\n" gives two runs, while an empty line still gives its
// empty constant: two line ends alone make four runs.
TEST_F(TextField, SetTextMakesOneRunPerLineAndLineEnd)
{
    struct Case {
        const char16_t* text;
        std::vector<std::pair<char, std::string>> runs;  // kind letter, text of a constant
    } cases[] = {
        {u"AB\r\nCD", {{'C', "AB"}, {'E', ""}, {'C', "CD"}}},
        {u"AB\r\n", {{'C', "AB"}, {'E', ""}}},
        {u"\r\n\r\n", {{'C', ""}, {'E', ""}, {'C', ""}, {'E', ""}}},
        {u"Ä", {{'C', "\xC3\x84"}}},
    };
    for (const Case& k : cases) {
        CGraphTextFieldComponent field;
        EXPECT_TRUE(field.SetText(k.text, 2.0f));
        // Has to stop the test on a mismatch, since the loop below indexes both lists with the
        // same counter.
        ASSERT_EQ(field.GetItems().size(), k.runs.size());
        for (std::size_t i = 0; i < k.runs.size(); ++i) {
            const CDynamicFieldRef& run = *field.GetItems()[i];
            ASSERT_NE(run.GetField(), nullptr);
            EXPECT_EQ(run.GetField()->GetType(), k.runs[i].first) << i;
            if (k.runs[i].first == 'C') {
                const char* shown = run.GetField()->GetDisplayText();
                // An empty constant may show a null pointer, from which a std::string must not be
                // built, so null is read as empty text.
                EXPECT_EQ(std::string(shown != nullptr ? shown : ""), k.runs[i].second) << i;
            }
            EXPECT_EQ(run.m_strAlignment, "Left");
            EXPECT_EQ(run.m_strFontName, "STAND-1L");
            EXPECT_EQ(run.m_fHeight, 2.0f);
            EXPECT_EQ(run.m_bSystemFont, 0);
        }
    }
}

// The caller keeps the edited list; the field works on its own copies. The second argument decides
// whether the template text is rebuilt, the third whether the copies get new identifiers.
TEST_F(TextField, SetElementsTakesClonesOfTheEditedList)
{
    CGraphTextFieldComponent field;
    Runs edited;
    edited.push_back(TextRun(CPrompt::MakeConstant("Lot ")));
    edited.push_back(TextRun(NamedSerial("S1")));
    // The edited field needs an identifier of its own here, otherwise "same" and "new" could not
    // be told apart in the two checks that follow.
    edited[1]->GetField()->SetUuid();
    // Without a rewrite the template text stays as it was.
    const std::string before = field.GetTemplateText();
    EXPECT_EQ(field.SetElements(edited, false, false), 1);
    EXPECT_EQ(field.GetTemplateText(), before);
    ASSERT_EQ(field.GetElements()->size(), 2u);
    EXPECT_NE((*field.GetElements())[1].get(), edited[1].get());
    EXPECT_STREQ((*field.GetElements())[1]->GetField()->GetUuid(), edited[1]->GetField()->GetUuid());
    // With a rewrite the text is built from the new list; new identifiers when asked.
    EXPECT_EQ(field.SetElements(edited, true, true), 1);
    EXPECT_NE(field.GetTemplateText().find("Lot "), std::string::npos);
    EXPECT_STRNE((*field.GetElements())[1]->GetField()->GetUuid(), edited[1]->GetField()->GetUuid());
}

// A ring remembers the last factor it was scaled by, so that the next one can be applied as a
// ratio. New text starts from fresh heights, so a factor of 2 left over would make a later factor
// of 3 count as 1.5; the memory therefore has to drop to 0.
TEST_F(TextField, SetTextForgetsTheRingScaling)
{
    CGraphTextFieldComponent field;
    field.GetTextProperties()->m_iRinged = 1;
    field.GetTextProperties()->m_fRadius = 10.0f;
    field.SetText(u"AB", 2.0f);
    field.ScaleAbout(2.0, 2.0, {0, 0});
    EXPECT_EQ(field.GetRingScaleMemory(), 2.0f);
    field.SetText(u"AB", 2.0f);
    EXPECT_EQ(field.GetRingScaleMemory(), 0.0f);
}

// Covers the path by which a parsed field takes over the state of its reader. Alignment arrives as
// a number and is kept as a word, here 3 as "CENTER"; start point and angle go to slots 0, 1 and 4
// of the position.
TEST_F(TextField, InitFromContextTakesTheReadersSettings)
{
    CParseContext context(&db);
    context.m_iAlignment = 3;
    context.m_fSpacing = 0.4f;
    context.m_fLineFeed = 2.0f;
    context.m_fHeight = 7.0f;
    context.m_fStartX = 1.0f;
    context.m_fStartY = 2.0f;
    context.m_fAngle = 0.5f;
    Runs runs;
    runs.push_back(TextRun(CPrompt::MakeConstant("X"), 7.0f));
    CGraphTextFieldComponent field;
    field.InitFromContext(context, runs);

    const CGraphTextProperties* text = field.GetTextProperties();
    EXPECT_EQ(text->m_strAlignment, "CENTER");
    EXPECT_EQ(text->m_fSpacing, 0.4f);
    EXPECT_EQ(text->m_fLineFeed, 2.0f);
    EXPECT_EQ(text->m_fHeight, 7.0f);
    EXPECT_EQ(field.m_fPosition[0], 1.0f);
    EXPECT_EQ(field.m_fPosition[1], 2.0f);
    EXPECT_EQ(field.m_fPosition[4], 0.5f);
    ASSERT_EQ(field.GetItems().size(), 1u);
    // The runs are cloned, so the reader's list stays valid and separate after the call.
    EXPECT_NE(field.GetItems()[0].get(), runs[0].get());
    // The settings must already be in place when the text is written, which shows in the spacing
    // of 0.4 and the feed of 2 turning up in it.
    EXPECT_NE(field.GetTemplateText().find("Spacing(d0.400)\nFeed(2.000)\n"), std::string::npos);
}

// Pins the complete text, including line order, the number of decimals and the blank before
// END_TEXTCOMP. Other tests look for pieces only, so a changed order or an additional line shows
// up here.
TEST_F(TextField, WholeTextOfAPlainField)
{
    CGraphTextFieldComponent field;
    ASSERT_TRUE(field.SetText(u"AB", 2.0f));
    EXPECT_TRUE(field.IsTemplateValid());
    // A left-aligned text typed in has no width it would be squeezed into (a longer text a
    // field gives later would be): it is written without one.
    EXPECT_EQ(field.GetTemplateText(), FillLine(field) +
                                           "Spacing(d0.000)\nFeed(1.500)\nBEG_TEXTCOMP(-1)\nFont(\"STAND-1L\",0)\n"
                                           "Field(0)\nAlign(Left)\nHeight(2.000)\n\"AB\"\n"
                                           " END_TEXTCOMP\n");
    EXPECT_EQ(field.GetPoints().size(), 4u);
}

// The field's own template (what the editor draws and measures) lies where its written
// text marks: a template built from that text has the same extent, to the written width's
// rounding, for each alignment, a line that changes alignment midway, several lines and a
// block placed by its middle or its right side.
TEST_F(TextField, ShowsItsRunsWhereItsWrittenTextPlacesThem)
{
    struct Case {
        const char* what;
        // Each pair becomes one run. A null text stands for a line end, so {"AB"}, {null},
        // {"ABCDE"} is a short line above a longer one, where alignment and anchor make a visible
        // difference.
        std::vector<std::pair<const char*, const char*>> runs;  // text (null: line end), alignment
        int horizontalAnchor;
    } cases[] = {
        {"left", {{"AB", "Left"}}, 0},
        {"no alignment", {{"AB", ""}}, 0},
        {"right", {{"AB", "Right"}}, 0},
        {"centre", {{"AB", "Center"}}, 0},
        {"fit", {{"AB", "Fit"}}, 0},
        {"left, then right on the same line", {{"A", "Left"}, {"B", "Right"}}, 0},
        {"left lines", {{"AB", "Left"}, {nullptr, ""}, {"ABCDE", "Left"}}, 0},
        {"block lines", {{"A B", "Block"}, {nullptr, ""}, {"ABCDE", "Block"}}, 0},
        {"left lines placed by their middle", {{"AB", "Left"}, {nullptr, ""}, {"ABCDE", "Left"}}, 2},
        {"left lines placed by their right side", {{"AB", "Left"}, {nullptr, ""}, {"ABCDE", "Left"}}, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Runs runs;
        for (const auto& [text, alignment] : k.runs) {
            // Made for every pair but moved from only when the text is null, because the
            // conditional below evaluates just one of its two branches.
            auto end = std::make_unique<CPrompt>();
            end->SetType('E');
            runs.push_back(text != nullptr ? TextRun(CPrompt::MakeConstant(text)) : TextRun(std::move(end)));
            runs.back()->m_strAlignment = alignment;
        }
        CGraphTextFieldComponent field;
        // With a uid and a name the block is written with its name, which the check on the text
        // further down requires.
        field.m_strUid = "u1";
        field.SetName("N");
        // Zero means that SetAlignment is not called at all, so those cases run with the alignment
        // a new field starts with.
        if (k.horizontalAnchor != 0)
            field.SetAlignment(k.horizontalAnchor, 1);
        ASSERT_TRUE(field.SetCharacterData(runs, true, false));
        std::int32_t shown[4] = {};
        field.GetTemplate()->CalcExtent();
        field.GetTemplate()->GetExtent(shown[0], shown[1], shown[2], shown[3]);

        // The counterpart is built from nothing but the written text and the database with the
        // font. Whatever the field knows and fails to write therefore shows as a difference in
        // extent.
        CTemplate written(&db);
        const std::string& text = field.GetTemplateText();
        ASSERT_NE(text.find("name=\"N\""), std::string::npos) << text;
        written.SetTemplateString(text.c_str(), static_cast<int>(text.size()));
        ASSERT_TRUE(written.Build());
        std::int32_t marked[4] = {};
        written.CalcExtent();
        written.GetExtent(marked[0], marked[1], marked[2], marked[3]);
        // Two empty extents would agree as well, so the written one must have some width before
        // the comparison means anything.
        EXPECT_GT(marked[2] - marked[0], 0) << text;
        // Alike to half a micrometre (units of 0.1 micrometre).
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(shown[i], marked[i], 5) << i << "\n" << text;
    }
}

TEST_F(TextField, TextParts)
{
    struct Case {
        const char* what;
        // Runs before SetText, because setting the text is what writes the template text with the
        // settings made so far.
        std::function<void(CGraphTextFieldComponent&)> set;
        // Pieces that must occur in the written text, followed by those that must not. The fixed
        // width case sets a name and still expects no "name=", so a fixed field is written with
        // its uid only. Parameter 1 is not written, while another index is set before the block
        // and put back to 1 after it; a second index of 2000 comes out as 1.
        std::vector<std::string> parts;
        std::vector<std::string> absent;
    } cases[] = {
        {"alignment", [](auto& f) { f.SetAlignment(1, 1); }, {"BEG_TEXTCOMP(HL,VB,-1)\n"}, {}},
        {"uid and name",
         [](auto& f) {
             f.m_strUid = "u1";
             f.SetName("N");
         },
         {"BEG_TEXTCOMP(uid=\"u1\",name=\"N\",-1)\n"},
         {}},
        {"quotes doubled",
         [](auto& f) {
             f.m_strUid = "u\"1";
             f.SetName("N\"");
         },
         {"BEG_TEXTCOMP(uid=\"u\"\"1\",name=\"N\"\"\",-1)\n"},
         {}},
        {"fixed width",
         [](auto& f) {
             f.m_strUid = "u1";
             f.SetName("N");
             f.SetFixedWidth(1);
             f.SetFieldWidth(12.5f, false);
         },
         {"BEG_TEXTCOMP(uid=\"u1\",-1)\nFIXED_WIDTH\nField(12.500000)\n"},
         {"name="}},
        {"index 5", [](auto& f) { f.SetParameterIndex(5, 0); }, {"Parameter(5)\nFillParam(", " END_TEXTCOMP\n\nParameter(1)"}, {}},
        {"index 1", [](auto& f) { f.SetParameterIndex(1, 0); }, {}, {"Parameter("}},
        {"index 3 with 2000",
         [](auto& f) { f.SetParameterIndex(3, 2000); },
         {"Parameter(3,1)\nFillParam(", " END_TEXTCOMP\n\nParameter(1)"},
         {}},
        {"ring",
         [](auto& f) {
             CGraphTextProperties* t = f.GetTextProperties();
             t->m_iRinged = 1;
             t->m_iRingType = 1;
             t->m_fStartAngle = 10.0f;
             t->m_fEndAngle = 170.0f;
             t->m_fRadius = 20.0f;
             f.SetOffset(25.0f, -12.0f, false);
         },
         {"Ring(out, 10.000, 170.000)\nMid(25.000, -12.000)\nRadius(20.000)\nBEG_TEXTCOMP(-1)\n"},
         {"Field(0.", "Field(1", "Field(2"}},
        {"spacing", [](auto& f) { f.GetTextProperties()->m_fSpacing = 0.5f; }, {"Spacing(d0.500)\n"}, {}},
    };
    for (const Case& k : cases) {
        CGraphTextFieldComponent field;
        k.set(field);
        field.SetText(u"AB", 2.0f);
        const std::string& text = field.GetTemplateText();
        for (const std::string& part : k.parts)
            EXPECT_NE(text.find(part), std::string::npos) << k.what << "\n" << text;
        for (const std::string& part : k.absent)
            EXPECT_EQ(text.find(part), std::string::npos) << k.what << "\n" << text;
        // The offset is given in millimetres and held in units of 0.1 micrometre, so 25 becomes
        // 250000. Only the ring case sets an offset, which is why equality has to hold for that
        // row and fail for the others.
        EXPECT_EQ(field.GetRingCentreX() == 250000.0f, std::string(k.what) == "ring") << k.what;
    }
}

// An alignment word that the template does not know makes building fail. The call returns false,
// yet the written text keeps the word, so the user's content is not lost and a later valid text
// brings the field back to a valid state.
TEST_F(TextField, ATextTheTemplateCannotReadIsKeptAndReported)
{
    CGraphTextFieldComponent field;
    field.GetTextProperties()->m_fLineFeed = 1.5f;
    Runs runs;
    auto bad = std::make_unique<CDynamicFieldRef>();
    bad->m_strFontName = "STAND-1L";
    bad->m_strAlignment = "No such alignment";
    bad->SetField(CPrompt::MakeConstant("x"));
    runs.push_back(std::move(bad));
    EXPECT_FALSE(field.SetCharacterData(runs, true, false));
    EXPECT_FALSE(field.IsTemplateValid());
    EXPECT_NE(field.GetTemplateText().find("No such alignment"), std::string::npos);
    // The same text again is no better.
    EXPECT_FALSE(field.UpdateTemplate());
    EXPECT_TRUE(field.SetText(u"AB", 2.0f));
    EXPECT_TRUE(field.IsTemplateValid());
}

TEST_F(TextField, RegistersItsSheetEntries)
{
    // The field is constructed before the list is read, so entries that are registered during
    // construction are found too.
    CGraphTextFieldComponent field;
    std::map<std::uint32_t, int> texts;
    for (const auto& item : qx::editor::GetPropertyItems())
        texts[item.id] = item.textId;
    // The map yields 0 for an id that is not there, so a missing entry fails the comparison
    // instead of ending the test.
    EXPECT_EQ(texts[CGraphTextFieldComponent::kTextProperty], 7306);
    EXPECT_EQ(texts[CGraphTemplateComponent::kFillProperty], 16119);
}

// Heights stay between 0.01 and 99.9. With runs of 10 and 0.5 the tallest limits growth, 99.9 / 10
// = 9.99, and the smallest limits shrinking, 0.01 / 0.5 = 0.02. A factor below that is raised to
// 0.02, its sign is kept, and zero becomes 0.02.
TEST_F(TextField, ClampScaleAndScaleHeightsKeepHeightsInRange)
{
    CGraphTextFieldComponent field;
    Runs runs;
    runs.push_back(TextRun(CPrompt::MakeConstant("A"), 10.0f));
    runs.push_back(TextRun(CPrompt::MakeConstant("B"), 0.5f));
    field.SetCharacterData(runs, true, false);
    struct Case {
        float in;
        float out;
    } clamps[] = {{0.01f, 0.02f}, {-0.01f, -0.02f}, {1.0f, 1.0f}, {100.0f, 9.99f}, {0.0f, 0.02f}};
    for (const Case& k : clamps) {
        float f = k.in;
        // The result is true for a factor inside the range as well, so it does not tell whether
        // the factor was changed; the value itself has to be looked at.
        EXPECT_TRUE(field.ClampScale(f));
        EXPECT_NEAR(f, k.out, 1e-6) << k.in;
    }

    // Here each height is limited on its own instead of the factor: 10 and 0.5 times 1000 both end
    // at 99.9, so the proportion between the runs is lost.
    field.ScaleHeights(1000.0f);
    EXPECT_FLOAT_EQ(field.GetItems()[0]->m_fHeight, 99.9f);
    EXPECT_FLOAT_EQ(field.GetItems()[1]->m_fHeight, 99.9f);
    Runs tall;
    tall.push_back(TextRun(CPrompt::MakeConstant("A"), 10.0f));
    field.SetCharacterData(tall, true, false);
    // 10 times 0.0001 would be 0.001, so the lower limit of 0.01 applies, and the text is written
    // again with the limited height.
    field.ScaleHeights(0.0001f);
    EXPECT_FLOAT_EQ(field.GetItems()[0]->m_fHeight, 0.01f);
    EXPECT_NE(field.GetTemplateText().find("Height(0.010)"), std::string::npos);

    // The undoable scale clamps the factor before it scales about the handle.
    field.ScaleHeights(10000.0f);
    ASSERT_FLOAT_EQ(field.GetItems()[0]->m_fHeight, 99.9f);
    // Passed as a variable because the clamped factor is handed back through it. The run already
    // has the greatest height, so 99.9 / 99.9 leaves 1 as the largest factor and the 2 comes back
    // as 1.
    float sy = 2.0f;
    field.BeginScale();
    field.ScaleClamped(2.0f, sy, 0);
    EXPECT_NEAR(sy, 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(field.GetItems()[0]->m_fHeight, 99.9f);
}

// The width of such a field is a setting of its own, so a horizontal factor contributes only its
// sign: -2 mirrors the field with m11 = -1, while the vertical 3 is taken as it is. BeginScale is
// not called, so the change lands in the transform.
TEST_F(TextField, FixedWidthFieldIsScaledWithoutStretchingItsWidth)
{
    CGraphTextFieldComponent field;
    field.SetFixedWidth(1);
    field.SetFieldWidth(12.5f, false);
    field.SetText(u"AB", 2.0f);
    field.ScaleAbout(-2.0, 3.0, {0, 0});
    ASSERT_TRUE(field.GetTransform());
    EXPECT_FLOAT_EQ(field.GetTransform()->m11, -1.0f);
    EXPECT_FLOAT_EQ(field.GetTransform()->m22, 3.0f);
}

TEST_F(TextField, ScalingAfterBeginScaleGrowsTheHeightsAndKeepsTheAnchorSide)
{
    CGraphTextFieldComponent field;
    field.SetText(u"AB", 2.0f);
    // Moves the field off the origin, so that scaling about the wrong point would shift the corner
    // and be noticed.
    field.MoveBy(100000, 50000);
    IntRect before;
    ASSERT_TRUE(field.GetTextExtent(before));
    const float width = field.GetFieldWidth();
    const IntRect previous = field.GetPreviousBounds();

    field.BeginScale();
    // The fixed point is the left and top corner of the measured text. After the heights change
    // the text is measured anew, and the field must be shifted so that this corner is back in its
    // place.
    field.ScaleAbout(2.0, 2.0, {static_cast<double>(before.left), static_cast<double>(before.top)});
    // ScaleAbout uses the flag up: one BeginScale covers one scaling, and the next one needs its
    // own call.
    EXPECT_FALSE(field.IsBeginScale());
    EXPECT_FLOAT_EQ(field.GetItems()[0]->m_fHeight, 4.0f);
    EXPECT_NE(field.GetTemplateText().find("Height(4.000)"), std::string::npos);
    // A plain field is measured again: its width is that of the taller text.
    EXPECT_NEAR(field.GetFieldWidth(), width * 2.0f, 0.001f);
    // The growth sits in the heights, so the transform must not hold the factor too; otherwise the
    // text would be drawn four times as large instead of twice.
    EXPECT_FLOAT_EQ(field.GetTransform()->m11, 1.0f);
    IntRect after;
    ASSERT_TRUE(field.GetTextExtent(after));
    EXPECT_NEAR(after.left, before.left, 1);
    EXPECT_NEAR(after.top, before.top, 1);
    EXPECT_GT(after.right - after.left, before.right - before.left);
    // The bounds kept as previous are those from before the scaling; the measuring in between must
    // not replace them.
    EXPECT_EQ(field.GetPreviousBounds(), previous);

    // Without BeginScale the kit scales the field as it scales any shape.
    field.ScaleAbout(2.0, 1.0, {0, 0});
    // The flag is gone by now, so the factor of 2 goes into the transform and the height stays at
    // the 4 reached before.
    EXPECT_FLOAT_EQ(field.GetTransform()->m11, 2.0f);
    EXPECT_FLOAT_EQ(field.GetItems()[0]->m_fHeight, 4.0f);
}

// The same as above for the opposite corner and for shrinking. A field that simply kept its left
// edge would pass the test before this one, but here its right edge would move inwards by half the
// width.
TEST_F(TextField, AnchorOnTheRightKeepsTheRightEdge)
{
    CGraphTextFieldComponent field;
    field.SetText(u"ABCD", 2.0f);
    IntRect before;
    ASSERT_TRUE(field.GetTextExtent(before));
    field.BeginScale();
    field.ScaleAbout(0.5, 0.5, {static_cast<double>(before.right), static_cast<double>(before.bottom)});
    IntRect after;
    ASSERT_TRUE(field.GetTextExtent(after));
    EXPECT_NEAR(after.right, before.right, 1);
    EXPECT_NEAR(after.bottom, before.bottom, 1);
    EXPECT_LT(after.right - after.left, before.right - before.left);
}

// A pending fit rectangle is applied at the end of a scaling that BeginScale started. The factor
// of 2 in width would carry the right edge far beyond the limit, so the text has to be pulled back
// in.
TEST_F(TextField, ScalingEndsInsideAPendingFitRectangle)
{
    CGraphTextFieldComponent field;
    field.SetText(u"ABCD", 2.0f);
    const IntRect own = field.GetBounds();
    // The model left a limit as wide as the text is now.
    field.SetFitRect(IntRect{own.left - 10, own.top - 10, own.right + 10, own.bottom + 10});
    field.BeginScale();
    field.ScaleAbout(2.0, 1.0, {static_cast<double>(own.left), static_cast<double>(own.top)});
    const IntRect fitted = field.GetBounds();
    // The limit lies 10 units outside the old bounds, and one more unit is left for rounding.
    EXPECT_GE(fitted.left, own.left - 11);
    EXPECT_LE(fitted.right, own.right + 11);
    // Guards against a field that fits only because it collapsed: at least half of the old width
    // has to remain.
    EXPECT_GT(fitted.right - fitted.left, (own.right - own.left) / 2);
}

// Without BeginScale each factor counts from the start of the gesture, not from the previous call,
// so only its ratio to the remembered one is applied. Factor 2 takes the radius from 10 to 20;
// factor 3 then applies 3 / 2 and gives 30, while the height goes 2, 4, 6.
TEST_F(TextField, RingScalingsWithoutBeginScaleApplyTheRatio)
{
    CGraphTextFieldComponent field;
    CGraphTextProperties* text = field.GetTextProperties();
    text->m_iRinged = 1;
    text->m_fRadius = 10.0f;
    field.SetText(u"AB", 2.0f);
    const IntRect previous = field.GetPreviousBounds();
    field.ScaleAbout(2.0, 2.0, {0, 0});
    EXPECT_FLOAT_EQ(field.GetTextProperties()->m_fRadius, 20.0f);
    // The vertical factor of 1 does not hold the ring back: radius and height both follow the 3,
    // since a ring can only grow evenly.
    field.ScaleAbout(3.0, 1.0, {0, 0});
    EXPECT_FLOAT_EQ(field.GetTextProperties()->m_fRadius, 30.0f);
    EXPECT_FLOAT_EQ(field.GetItems()[0]->m_fHeight, 6.0f);
    EXPECT_NE(field.GetTemplateText().find("Radius(30.000)"), std::string::npos);
    EXPECT_EQ(field.GetPreviousBounds(), previous);

    // After BeginScale the factor counts from 1 again.
    field.BeginScale();
    field.ScaleAbout(2.0, 2.0, {0, 0});
    // The factor of 2 is applied in full, 30 to 60, without dividing by the 3 from before, and
    // nothing is remembered for a later call.
    EXPECT_FLOAT_EQ(field.GetTextProperties()->m_fRadius, 60.0f);
    EXPECT_EQ(field.GetRingScaleMemory(), 0.0f);
}

TEST_F(TextField, RegionIsTheTextExtent)
{
    CGraphTextFieldComponent field;
    field.SetText(u"AB\r\nCD", 2.0f);
    // Scales first and translates afterwards, so the shift is not doubled. A template x of x0
    // lands at 2 * x0 + 30000 and a y of y0 at y0 - 20000, which is what the expected rectangle
    // spells out.
    field.SetTransform(Xform::Scaling(2.0, 1.0).Then(Xform::Translation(30000, -20000)));
    IntRect e;
    ASSERT_TRUE(field.GetTextExtent(e));
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    field.GetTemplate()->GetExtent(x0, y0, x1, y1);
    EXPECT_EQ(e, (IntRect{2 * x0 + 30000, y0 - 20000, 2 * x1 + 30000, y1 - 20000}));
    // The order of the corners is part of the check: left top, left bottom, right bottom, right
    // top.
    const std::vector<IntPoint> corners = {{e.left, e.top}, {e.left, e.bottom}, {e.right, e.bottom}, {e.right, e.top}};
    ASSERT_EQ(field.GetRegion().polygons.size(), 1u);
    EXPECT_EQ(field.GetRegion().polygons[0], corners);
    EXPECT_EQ(field.GetReferencePoints(), corners);

    // The mode is read when the region is computed, so UpdateRegion has to follow. Half the line
    // width of 0.1 mm, 500 units, is then added on each side.
    session.units.m_iBoundMode = 1;
    field.UpdateRegion();
    const std::vector<IntPoint> wide = {{e.left - 500, e.top - 500},
                                        {e.left - 500, e.bottom + 500},
                                        {e.right + 500, e.bottom + 500},
                                        {e.right + 500, e.top - 500}};
    EXPECT_EQ(field.GetRegion().polygons[0], wide);
}

// A ring text with nothing to draw still reports an extent: an empty rectangle at the field's
// translation. The call returns true, so a caller must be ready for a width of zero.
TEST_F(TextField, RingTextWithoutDrawingSitsAtItsTranslation)
{
    CGraphTextFieldComponent field;
    field.GetTextProperties()->m_iRinged = 1;
    field.GetTextProperties()->m_fRadius = 10.0f;
    field.SetText(u"", 2.0f);
    field.MoveBy(70000, 80000);
    IntRect e;
    ASSERT_TRUE(field.GetTextExtent(e));
    EXPECT_EQ(e, (IntRect{70000, 80000, 70000, 80000}));

    field.SetText(u"ABC", 2.0f);
    ASSERT_TRUE(field.GetTextExtent(e));
    EXPECT_GT(e.right, e.left);
}

// A field is replaced when the offer has the same name and the same kind. The same name with
// another kind is a conflict and changes nothing. Names are compared with regard to case, so "d1"
// is simply a different name for "D1" and no conflict.
TEST_F(TextField, AdoptDynamicFieldsBySameNameAndKind)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<PDynamic>()> offer;
        bool adopted;
        bool noConflict;
    } cases[] = {
        {"same date", [] { return NamedDate("D1"); }, true, true},
        {"serial of that name", [] { return NamedSerial("D1"); }, false, false},
        {"other case", [] { return NamedDate("d1"); }, false, true},
    };
    for (const Case& k : cases) {
        CGraphTextFieldComponent field;
        Runs runs;
        runs.push_back(TextRun(NamedDate("D1")));
        field.SetCharacterData(runs, true, false);
        const PDynamic* before = field.GetItems()[0]->GetField();
        const std::string textBefore = field.GetTemplateText();
        Runs offered;
        offered.push_back(TextRun(k.offer()));
        const PDynamic* offeredField = offered[0]->GetField();
        // Starts with the opposite of the expected value, so the check passes only if the call
        // really writes its result.
        bool noConflict = !k.noConflict;
        EXPECT_EQ(field.AdoptDynamicFields(offered, noConflict), k.adopted) << k.what;
        EXPECT_EQ(noConflict, k.noConflict) << k.what;
        // The offered list is emptied whether or not anything was adopted, so a caller cannot use
        // its runs afterwards.
        EXPECT_TRUE(offered.empty());
        const PDynamic* after = field.GetItems()[0]->GetField();
        EXPECT_EQ(after != before, k.adopted) << k.what;
        // The field in the run is a copy of the offered one, not the offered object itself. Only
        // the addresses are compared here.
        EXPECT_NE(after, offeredField);
        EXPECT_EQ(after->GetType(), 'D');
    }
}

// Duplicate makes a complete second field with its own runs, but leaves uid and component name
// empty, because two fields with the same identity could not be told apart.
TEST_F(TextField, DuplicateCopiesSettingsButNotTheIdentity)
{
    CGraphTextFieldComponent field;
    field.SetLayerId(2, false);
    field.SetName("N");
    // The qualified call sets the name held by the diagram node, which is separate from the
    // component name set above. The copy takes over the node's name and drops the component's.
    field.qx::diagram::Node::SetName("kit name");
    field.m_strUid = "u1";
    field.m_fPosition = {1, 2, 3, 4, 5};
    field.m_iMarkingOrder = 7;
    field.SetPointMarkers(1);
    field.SetMarkerScale(50.0f);
    field.SetFixedWidth(1);
    field.SetFieldWidth(12.5f, false);
    field.SetAlignment(2, 3);
    field.SetOffset(1.5f, 2.5f, false);
    field.SetParameterIndex(3, 5);
    field.GetTextProperties()->m_fSpacing = 0.25f;
    field.GetFill()->SetFloat(CGraphFillProperties::kOutlineOffset, 0.5f);
    field.SetTransform(Xform::Translation(1000, 2000));
    // Comes after the other settings, so the original's text is written with all of them in force.
    field.SetText(u"AB\r\nCD", 3.0f);

    std::unique_ptr<CGraphTemplateComponent> copy = field.Duplicate(false);
    auto* dup = dynamic_cast<CGraphTextFieldComponent*>(copy.get());
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->GetLayerId(), 2);
    EXPECT_EQ(dup->GetName(), "kit name");
    EXPECT_EQ(dup->m_fPosition, field.m_fPosition);
    EXPECT_EQ(dup->m_iMarkingOrder, 7);
    EXPECT_EQ(dup->GetPointMarkers(), 1);
    EXPECT_EQ(dup->GetMarkerScale(), 50.0f);
    EXPECT_TRUE(dup->IsFixedWidth());
    EXPECT_EQ(dup->GetFieldWidth(), 12.5f);
    EXPECT_EQ(dup->GetAlignment().GetFirst(), 2);
    EXPECT_EQ(dup->GetAlignment().GetSecond(), 3);
    // The 1.5 mm appear as 15000 units although the field has been moved by 1000: the ring centre
    // is held without the transform.
    EXPECT_FLOAT_EQ(dup->GetRingCentreX(), 15000.0f);
    EXPECT_FLOAT_EQ(dup->GetRingCentreY(), 25000.0f);
    ASSERT_EQ(dup->GetItems().size(), 3u);
    EXPECT_NE(dup->GetItems()[0].get(), field.GetItems()[0].get());
    EXPECT_EQ(dup->GetItems()[2]->m_fHeight, 3.0f);
    EXPECT_EQ(dup->GetTransform(), field.GetTransform());
    EXPECT_TRUE(dup->GetTextProperties()->Compare(*field.GetTextProperties()));
    EXPECT_TRUE(dup->GetFill()->IsEqual(*field.GetFill()));
    EXPECT_EQ(dup->GetParameterIndex(), 3);
    EXPECT_EQ(dup->GetSecondParameterIndex(), 5) << "marked with both parameters, as the original";
    EXPECT_TRUE(dup->m_strUid.empty());
    EXPECT_TRUE(dup->GetComponentName().empty());
    EXPECT_NE(dup->GetTemplateText().find("Parameter(3,5)\n"), std::string::npos);
}

// Clone, unlike Duplicate, copies only what the diagram node knows: points and transform. The text
// properties exist but belong to the clone, and runs, uid and template text stay empty, so a clone
// shows no text until it is given some.
TEST_F(TextField, KitCloneKeepsTheKitPartOnly)
{
    CGraphTextFieldComponent field;
    field.m_strUid = "u1";
    field.SetText(u"AB", 2.0f);
    field.SetTransform(Xform::Translation(5, 6));
    std::unique_ptr<qx::diagram::Node> node = field.Clone();
    auto* clone = dynamic_cast<CGraphTextFieldComponent*>(node.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetPoints(), field.GetPoints());
    EXPECT_EQ(clone->GetTransform(), field.GetTransform());
    ASSERT_NE(clone->GetTextProperties(), nullptr);
    EXPECT_NE(clone->GetTextProperties(), field.GetTextProperties());
    EXPECT_TRUE(clone->GetItems().empty());
    EXPECT_TRUE(clone->m_strUid.empty());
    EXPECT_TRUE(clone->GetTemplateText().empty());
}

TEST_F(TextField, ArchiveAppendsSevenValuesAndRereadsTheRuns)
{
    FakeTextReader reader;
    CGraphTextFieldComponent field;
    field.SetFixedWidth(1);
    field.SetFieldWidth(12.5f, false);
    field.SetOffset(2.5f, -1.25f, false);
    field.SetAlignment(3, 1);
    field.SetText(u"AB", 2.0f);

    qx::platform::BinArchive base(qx::test::EditorFactory());
    // The qualified call bypasses the override and writes the base class part only, which gives
    // the length and the bytes that the full archive has to begin with.
    field.CGraphTemplateComponent::Serialize(base);
    qx::platform::BinArchive whole(qx::test::EditorFactory());
    field.Serialize(whole);
    const std::vector<std::uint8_t>& b = base.GetBytes();
    const std::vector<std::uint8_t>& w = whole.GetBytes();
    // Seven values of four bytes each. A changed count makes archives written with the old layout
    // unreadable.
    ASSERT_EQ(w.size(), b.size() + 28);
    EXPECT_TRUE(std::equal(b.begin(), b.end(), w.begin()));
    // Reads the i-th appended word by copying its bytes, since the position in the buffer need not
    // be aligned for a 32-bit access.
    auto word = [&w, &b](int i) {
        std::uint32_t v = 0;
        std::memcpy(&v, w.data() + b.size() + 4 * i, 4);
        return v;
    };
    auto real = [&word](int i) {
        const std::uint32_t v = word(i);
        float f = 0;
        std::memcpy(&f, &v, 4);
        return f;
    };
    EXPECT_EQ(word(0), 1u);
    EXPECT_EQ(word(1), 1u);
    EXPECT_EQ(real(2), 12.5f);
    // The offset is stored in units, not millimetres: 2.5 becomes 25000 and -1.25 becomes -12500.
    EXPECT_EQ(real(3), 25000.0f);
    EXPECT_EQ(real(4), -12500.0f);
    EXPECT_EQ(word(5), 3u);
    EXPECT_EQ(word(6), 1u);

    qx::platform::BinArchive out(qx::test::EditorFactory());
    out.WriteObject(&field);
    // Must be set before the object is read, because the runs are not taken from the archive:
    // loading hands the stored template text to this reader.
    qx::editor::SetComponentTextReader(&reader);
    qx::platform::BinArchive in(out.GetBytes(), qx::test::EditorFactory());
    auto loaded = in.ReadOwned<CGraphTextFieldComponent>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsFixedWidth());
    EXPECT_EQ(loaded->GetFieldWidth(), 12.5f);
    EXPECT_EQ(loaded->GetRingCentreX(), 25000.0f);
    EXPECT_EQ(loaded->GetRingCentreY(), -12500.0f);
    EXPECT_EQ(loaded->GetAlignment().GetFirst(), 3);
    EXPECT_EQ(loaded->GetAlignment().GetSecond(), 1);
    ASSERT_EQ(reader.texts.size(), 1u);
    EXPECT_EQ(reader.texts[0], field.GetTemplateText());
    ASSERT_EQ(loaded->GetItems().size(), 1u);

    const std::vector<std::uint8_t>& bytes = out.GetBytes();
    // Every shorter piece of the archive, from no bytes to all but the last, has to end in an
    // archive error and not in a half-loaded field. The complete length is left out because it
    // loads.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        qx::platform::BinArchive partIn(part, qx::test::EditorFactory());
        EXPECT_THROW(partIn.ReadOwned<CGraphTextFieldComponent>(), qx::platform::ArchiveError) << cut;
    }
}

// A missing reader and one that refuses the text lead to the same parse error, so a field whose
// runs could not be restored never reaches the caller.
TEST_F(TextField, LoadingFailsWithTheParseErrorWhenTheTextIsNotRead)
{
    CGraphTextFieldComponent field;
    field.SetText(u"AB", 2.0f);
    qx::platform::BinArchive out(qx::test::EditorFactory());
    out.WriteObject(&field);
    for (bool withReader : {false, true}) {
        FakeTextReader reader;
        reader.accept = false;
        qx::editor::SetComponentTextReader(withReader ? &reader : nullptr);
        qx::platform::BinArchive in(out.GetBytes(), qx::test::EditorFactory());
        EXPECT_THROW(in.ReadOwned<CGraphTextFieldComponent>(), CParser::Exception) << withReader;
    }
}

// The width follows the horizontal scale, the offset follows the translation. With a scale of 2
// the width of 10 reads 20; with a shift of 10000 and 20000 units the offset of 1 and 2 mm reads 2
// and 4.
TEST_F(TextField, FieldWidthAndOffsetFollowTheTransform)
{
    CGraphTextFieldComponent field;
    field.SetFieldWidth(10.0f, false);
    field.SetOffset(1.0f, 2.0f, true);
    EXPECT_EQ(field.GetFieldWidth(), 10.0f);
    EXPECT_EQ(field.GetOffsetX(), 1.0f);
    field.SetTransform(Xform::Scaling(2.0, 1.0).Then(Xform::Translation(10000, 20000)));
    EXPECT_EQ(field.GetFieldWidth(), 20.0f);
    EXPECT_EQ(field.GetOffsetX(), 2.0f);
    EXPECT_EQ(field.GetOffsetY(), 4.0f);
    // With true the value is meant as seen through the transform, so it reads back as 10 and not
    // as 20.
    field.SetFieldWidth(10.0f, true);
    EXPECT_EQ(field.GetFieldWidth(), 10.0f);
    field.SetOffset(3.0f, 4.0f, true);
    // The 3 mm are 30000 units as seen; less the translation of 10000 this leaves 20000 for the
    // centre.
    EXPECT_EQ(field.GetRingCentreX(), 20000.0f);
    EXPECT_EQ(field.GetOffsetX(), 3.0f);
    EXPECT_EQ(field.GetOffsetY(), 4.0f);
}

// The first list is adopted as it is, so its address stays. The elements of a later list are moved
// to its end, null entries count like others, and the referenced objects are replaced instead of
// appended.
TEST(ParseObjectLists, AddAdoptsThenAppendsAndClearReleases)
{
    CGraphParseObjectLists lists;
    lists.ClearDrawingLists();
    EXPECT_TRUE(lists.IsEmpty());

    auto first = std::make_unique<qx::OwnedList<PDynamic>>();
    first->push_back(CPrompt::MakeConstant("a"));
    first->push_back(nullptr);
    const auto* firstList = first.get();
    lists.AddDynamicList(std::move(first));
    EXPECT_EQ(lists.GetDynamics(), firstList);
    auto second = std::make_unique<qx::OwnedList<PDynamic>>();
    second->push_back(CPrompt::MakeConstant("b"));
    // Noted before the list is given away, to show afterwards that the element itself was moved
    // and not copied.
    const PDynamic* b = second->front().get();
    lists.AddDynamicList(std::move(second));
    ASSERT_EQ(lists.GetDynamics()->size(), 3u);
    EXPECT_EQ((*lists.GetDynamics())[2].get(), b);

    auto refs1 = std::make_unique<std::vector<CSubject*>>(2);
    auto refs2 = std::make_unique<std::vector<CSubject*>>(1);
    const auto* kept = refs2.get();
    lists.SetReferencedObjectList(std::move(refs1));
    lists.SetReferencedObjectList(std::move(refs2));
    EXPECT_EQ(lists.GetReferencedObjects(), kept);

    lists.AddPathList(nullptr);
    EXPECT_EQ(lists.GetPaths(), nullptr);
    lists.ClearDrawingLists();
    EXPECT_TRUE(lists.IsEmpty());
}

TEST_F(TextField, DrawsInsideItsExtentOnly)
{
    CGraphTextFieldComponent field;
    field.SetText(u"Text", 5.0f);
    field.MoveBy(20000, 20000);
    IntRect e;
    ASSERT_TRUE(field.GetTextExtent(e));
    // At 1000 units a pixel this is more than 5 pixels, enough for the text to leave countable
    // ink.
    ASSERT_GT(e.right - e.left, 5000);
    // 1000 units (0.1 mm) a pixel, the origin at (50, 50).
    QImage image = qx::test::WhiteImage(300, 300);
    {
        // The inner block ends the device context before the pixels are counted, so painting is
        // finished by then.
        qx::ui::DeviceContext dc(image);
        dc.SetMapMode(qx::ui::MM_ANISOTROPIC);
        dc.SetWindowExt(100000, 100000);
        dc.SetViewportExt(100, 100);
        dc.SetViewportOrg(50, 50);
        field.Draw(dc);
    }
    // Counts every pixel in the area that is not pure white, so blended edge pixels count as ink
    // too.
    auto ink = [&image](const QRect& area) {
        return area.width() * area.height() - qx::test::CountPixels(image, area, qx::test::Rgb{255, 255, 255});
    };
    const QRect inside(QPoint(50 + e.left / 1000, 50 + e.top / 1000), QPoint(50 + e.right / 1000, 50 + e.bottom / 1000));
    // The line width (0.1 mm, one pixel) and a pixel of rounding on every side.
    const QRect widened = inside.adjusted(-2, -2, 2, 2);
    EXPECT_GT(ink(inside), 0);
    // If the slightly widened extent holds as much ink as the entire image, nothing was drawn
    // outside it. The origin at pixel 50 leaves room for stray ink to the left and above to be
    // seen.
    EXPECT_EQ(ink(widened), ink(image.rect()));
}

// The group above a field holds its bounds in its own; whether a change reaches it.
TEST_F(TextField, TellsItsGroupOnlyWhenAskedAndAllowed)
{
    struct Case {
        const char* what;
        bool notifyParent;
        std::function<void(CGraphTextFieldComponent&)> change;
        bool groupFollows;
    };
    const auto move = [](CGraphTextFieldComponent& f) { f.MoveBy(500000, 0); };
    const auto scale = [](CGraphTextFieldComponent& f) {
        f.BeginScale();
        // Scales about the origin, so the field grows well beyond the group's old bounds.
        f.ScaleAbout(3.0, 3.0, {0.0, 0.0});
    };
    // A new text recomputes the region without asking for the notice.
    const auto retext = [](CGraphTextFieldComponent& f) { f.SetText(u"ABCDEFGH", 2.0f); };
    const Case cases[] = {
        {"move, allowed", true, move, true},
        {"move, held back", false, move, false},
        {"scale, allowed", true, scale, true},
        {"scale, held back", false, scale, false},
        {"new text, allowed", true, retext, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qx::diagram::GroupNode group;
        auto owned = std::make_unique<CGraphTextFieldComponent>();
        owned->SetText(u"AB", 2.0f);
        // The group owns the field from here on; the plain pointer stays usable because the group
        // lives until the end of the loop body.
        auto* field = static_cast<CGraphTextFieldComponent*>(group.InsertChild(std::move(owned)));
        // A second child fixed at the origin makes the group's bounds differ from the field's, so
        // a group that merely copied the field's bounds would be found out.
        group.InsertChild(std::make_unique<qx::diagram::PointNode>(std::vector<IntPoint>{{0, 0}, {10, 10}}));
        group.UpdateRegion();
        const IntRect before = group.GetBounds();
        // Set only after the group has been measured, so that the flag affects nothing but the
        // change under test.
        field->SetNotifyParent(c.notifyParent);
        c.change(*field);
        ASSERT_NE(field->GetBounds(), before) << "the field's own region did not change";
        IntRect expected = before;
        // When the notice arrives, the group covers the field's new bounds joined with the second
        // child at 0 to 10. Otherwise it keeps its old bounds until someone updates its region.
        if (c.groupFollows) {
            expected = field->GetBounds();
            expected.left = std::min(expected.left, 0);
            expected.top = std::min(expected.top, 0);
            expected.right = std::max(expected.right, 10);
            expected.bottom = std::max(expected.bottom, 10);
        }
        EXPECT_EQ(group.GetBounds(), expected);
    }

    // The kit's own nodes always tell their group.
    qx::diagram::GroupNode group;
    qx::diagram::Node* point = group.InsertChild(std::make_unique<qx::diagram::PointNode>(std::vector<IntPoint>{{0, 0}, {10, 10}}));
    group.UpdateRegion();
    // No UpdateRegion follows: the move alone has to bring the group from 0, 0, 10, 10 to 100,
    // 200, 110, 210.
    point->MoveBy(100, 200);
    EXPECT_EQ(group.GetBounds(), (IntRect{100, 200, 110, 210}));
}
