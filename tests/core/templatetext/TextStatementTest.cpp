/*
 * Parses short template texts and checks what the reader leaves behind: its context, the glyph
 * records, the drawing paths that place them and the dynamic fields that list them. The usual
 * steps are to fill a Fonts database with synthetic stroke fonts, parse one text with TestReader
 * and TryParse, and compare the result with values worked out from the test glyph. Some tests go
 * through CTemplate instead, to clone, draw, rebuild and release what was built. The fonts have to
 * outlive the readers and templates that use them, since glyph records point at items the font
 * holds.
 */
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/paths/CCirclePath.h"
#include "core/graphics/fonts/CFontPool.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/graphics/paths/PPath.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/STLpIntVector.h"
#include "tests/core/templatetext/TestGlyph.h"
#include "tests/core/templatetext/TestReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using qx::test::TestGlyph;
using qx::test::TryParse;

// Absorbs float rounding in computed lengths and matrices. Tests that lay the same lines out twice
// compare with exact equality instead, so there not even a rounding difference is let through.
constexpr float kEps = 1e-4f;

// An in-memory stroke font with the test glyph for A..D, space and '?' as
// asked, cell height 1000.
std::unique_ptr<CCFont> TestFont(CPerDatabase* database, bool question = false)
{
    // The ink runs from 100 to 900 in an advance of 1000. At height 10 the text "AB" therefore
    // reaches from 1 in the first cell to 19 in the second and measures 18, and its ink is 7 high.
    // The widths and extents expected further down rest on these numbers.
    auto font = std::make_unique<CCFont>(database);
    font->SetLoaded(true);
    font->SetMetrics(1000, 0, 1000);
    // A code outside this set has no glyph. The tests use 'Z' for that case, which ends in error
    // 16 as long as the font has no '?' either.
    for (int code : {'A', 'B', 'C', 'D', ' '})
        font->SetElement(code, TestGlyph(), 1000);
    if (question)
        font->SetElement('?', TestGlyph(), 1000);
    // Runs after the glyphs are set. A test that adds more glyphs to the font later has to call it
    // again.
    font->UpdateCellWidth();
    return font;
}

// A database holding the given stroke fonts.
struct Fonts {
    CPerDatabase db;
    explicit Fonts(std::initializer_list<const char*> names)
    {
        // release() gives up the unique_ptr's hold, so after the insertion the database is the
        // font's keeper. The reader or template is declared after the Fonts object in each test,
        // and so is destroyed before it.
        for (const char* name : names)
            EXPECT_TRUE(db.InsertEntry(TestFont(&db).release(), "Font", name));
    }
    // The pointer is borrowed from the database. An entry that is not a CCFont comes out as null.
    CCFont* Get(const char* name) { return dynamic_cast<CCFont*>(db.GetEntry("Font", name)); }
};

// Returns -1 for a text that parses, because 0 is itself an error code: RADIUS without an argument
// gives it. With a null database the reader has no font, which is enough for statements that place
// no glyphs, while a quoted text then gives 7.
int ErrorOf(const std::string& text, CPerDatabase* db = nullptr)
{
    qx::test::TestReader reader(text, db);
    auto outcome = TryParse(reader);
    return outcome.error ? outcome.error->code : -1;
}

// Collects the straight lines in the order of the drawing path list and leaves out rings, which
// fail the cast. The pointers belong to the reader and are good only while it lives. A reader
// without a list gives an empty vector.
std::vector<CLinePath*> Lines(CParser& reader)
{
    std::vector<CLinePath*> lines;
    if (auto* list = reader.GetDrawingPathList())
        for (auto& path : *list)
            if (auto* line = dynamic_cast<CLinePath*>(path.get()))
                lines.push_back(line);
    return lines;
}

TEST(TextAttributes, ValuesAndErrors)
{
    Fonts fonts({"STAND-1L"});
    struct Case {
        const char* text;
        int error;  // -1: none
        // Names the context field to read once the parse is done. A text may stand in two rows to
        // check two fields: the single angle of RING(IN,90) ends up as half pi, 1.5707963, in both
        // the start and the end angle. Rows with a bare word check the value it puts back, such as
        // 10 for HEIGHT or 0 for a FIELD that follows FIELD(20).
        float CParseContext::*field;
        float value;
    } cases[] = {
        {"SPACING(1)", -1, &CParseContext::m_fSpacing, 0.0f},
        {"SPACING(2)", -1, &CParseContext::m_fSpacing, 0.8f},
        {"SPACING(d2)", -1, &CParseContext::m_fSpacing, 2.0f},
        {"SPACING", -1, &CParseContext::m_fSpacing, 1.0f},
        {"SPACING(", 0, nullptr, 0.0f},
        {"SPACING(2", 8, nullptr, 0.0f},
        {"HEIGHT", -1, &CParseContext::m_fHeight, 10.0f},
        {"HEIGHT(2.5)", -1, &CParseContext::m_fHeight, 2.5f},
        {"FEED", -1, &CParseContext::m_fLineFeed, 1.0f},
        {"FEED(2)", -1, &CParseContext::m_fLineFeed, 2.0f},
        {"RADIUS(5)", -1, &CParseContext::m_fRingRadius, 5.0f},
        {"RADIUS", 0, nullptr, 0.0f},
        {"RING(IN,90)", -1, &CParseContext::m_fRingEndAngle, 1.5707963f},
        {"RING(IN,90)", -1, &CParseContext::m_fRingStartAngle, 1.5707963f},
        {"RING(OUT,400)", 9, nullptr, 0.0f},
        {"RING(OUT,10,-400)", 9, nullptr, 0.0f},
        {"RING(X)", 3, nullptr, 0.0f},
        {"RING()", 4, nullptr, 0.0f},
        {"FIELD(20,-1)", 10, nullptr, 0.0f},
        {"FIELD(-1)", 10, nullptr, 0.0f},
        {"FIELD(20,5)", -1, &CParseContext::m_fFieldWidth, 20.0f},
        {"FIELD(20,5)", -1, &CParseContext::m_fHeight, 5.0f},
        {"FIELD(20) FIELD", -1, &CParseContext::m_fFieldWidth, 0.0f},
        {"FIELD(20,", 2, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qx::test::TestReader reader(c.text, &fonts.db);
        auto outcome = TryParse(reader);
        // The test is >= 0 because 0 is a real code. Rows that expect an error have a null field
        // pointer, so the loop has to go on to the next row before the context is read through it.
        if (c.error >= 0) {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->code, c.error);
            continue;
        }
        ASSERT_FALSE(outcome.error);
        EXPECT_NEAR(reader.GetContext()->*c.field, c.value, 1e-6f);
    }
}

TEST(TextAttributes, WordsAndPairs)
{
    // One or two letters are enough for a word, and lower case is taken too: C gives 3, FI gives 0
    // and block gives 4. ALIGN without parentheses sets 1, whereas empty parentheses are error 4.
    // In rows that expect an error the alignment column is not looked at.
    struct Case {
        const char* text;
        int error;
        int alignment;
    } aligns[] = {{"ALIGN(C)", -1, 3}, {"ALIGN(FI)", -1, 0}, {"ALIGN(R)", -1, 2}, {"ALIGN(block)", -1, 4},
                  {"ALIGN", -1, 1},    {"ALIGN(X)", 3, 0},   {"ALIGN()", 4, 0},   {"ALIGN(L", 8, 0}};
    for (const Case& c : aligns) {
        SCOPED_TRACE(c.text);
        qx::test::TestReader reader(c.text);
        auto outcome = TryParse(reader);
        EXPECT_EQ(outcome.error ? outcome.error->code : -1, c.error);
        if (!outcome.error) {
            EXPECT_EQ(reader.GetContext()->m_iAlignment, c.alignment);
        }
    }
    // The order of statements matters: RING selects the circle path, and the FIELD after it turns
    // the kind back to a line path. The ring side and the centre set by MID are kept all the same.
    qx::test::TestReader ring("RING(OU) MID(1,2) FIELD(20,5)");
    ASSERT_FALSE(TryParse(ring).error);
    CParseContext& ctx = *ring.GetContext();
    EXPECT_EQ(ctx.m_iRingSide, 1);
    EXPECT_EQ(ctx.m_iDrawingPathKind, CParseContext::kLinePath);  // FIELD after RING
    EXPECT_EQ(ctx.m_RingCentre.x, 1.0f);
    EXPECT_EQ(ctx.m_RingCentre.y, 2.0f);
    // Here RING comes last, so the circle path stays selected. The bare MID in between undoes
    // MID(1,2) and puts the centre back to 0.
    qx::test::TestReader ringOnly("MID(1,2) MID RING(OUT)");
    ASSERT_FALSE(TryParse(ringOnly).error);
    EXPECT_EQ(ringOnly.GetContext()->m_iDrawingPathKind, CParseContext::kCirclePath);
    EXPECT_EQ(ringOnly.GetContext()->m_RingCentre.x, 0.0f);
    EXPECT_EQ(ErrorOf("MID(1)"), 1);
    EXPECT_EQ(ErrorOf("MID(1,)"), 2);
}

TEST(FontStatement, SelectionByDatabaseAndPool)
{
    {
        // F1 exists twice, as one font in the database and another in the pool. The second
        // argument 1 makes the pool's font win, which the comparison of pointers shows.
        Fonts fonts({"F1"});
        CSysFontPool pool;
        pool.Add("F1", TestFont(nullptr));
        qx::test::TestReader reader("FONT(\"F1\",1)", &fonts.db);
        reader.SetFontPool(&pool);
        ASSERT_FALSE(TryParse(reader).error);
        EXPECT_EQ(reader.GetContext()->m_pFont, pool.Find("F1"));
    }
    {
        // X is known to the pool alone. Without a second argument the reader still finds it there,
        // and the field made from the text is marked as using a system font.
        Fonts fonts({"F1"});
        CSysFontPool pool;
        pool.Add("X", TestFont(nullptr));
        qx::test::TestReader reader("FONT(\"X\") \"A\"", &fonts.db);
        reader.SetFontPool(&pool);
        ASSERT_FALSE(TryParse(reader).error);
        ASSERT_TRUE(reader.GetDynamicList());
        EXPECT_TRUE(reader.GetDynamicList()->front()->IsSystemFont());
        EXPECT_EQ(reader.GetContext()->m_pFont, pool.Find("X"));
    }
    {
        // Neither the database nor a pool has X, so the reader falls back to STAND-1L by name and
        // not to whichever other font the database holds. In a database with no fonts the fallback
        // fails as well, and the statement ends in error 7.
        Fonts fonts({"STAND-1L", "Other"});
        qx::test::TestReader reader("FONT(\"X\")", &fonts.db);
        ASSERT_FALSE(TryParse(reader).error);
        EXPECT_EQ(reader.GetContext()->m_pFont, fonts.Get("STAND-1L"));
    }
    {
        CPerDatabase empty;
        EXPECT_EQ(ErrorOf("FONT(\"X\")", &empty), 7);
    }
    EXPECT_EQ(ErrorOf("FONT"), 0);
    EXPECT_EQ(ErrorOf("FONT(X)"), 6);
    EXPECT_EQ(ErrorOf("FONT(\"X\" 1)"), 1);
}

TEST(FontStatement, AFontIsReferencedOnce)
{
    Fonts fonts({"F1", "STAND-1L"});
    // Selecting F1 a second time must not add a second reference. STAND-1L is in the database but
    // is not used by the text, so it must not show up in the list either.
    qx::test::TestReader reader("FONT(\"F1\") \"A\" FONT(\"F1\") \"B\"", &fonts.db);
    ASSERT_FALSE(TryParse(reader).error);
    ASSERT_TRUE(reader.GetReferencedObjectList());
    EXPECT_EQ(reader.GetReferencedObjectList()->size(), 1u);
    EXPECT_EQ(reader.GetReferencedObjectList()->front(), fonts.Get("F1"));
    EXPECT_EQ(reader.GetContext()->m_iFontValue, fonts.Get("F1")->GetCellWidth());
    EXPECT_EQ(Lines(reader).size(), 1u);  // FONT does not close the line
}

TEST(QuotedText, LineBreaksMakeFieldsOnLines)
{
    Fonts fonts({"STAND-1L"});
    // CR and LF together count as one break. Taken as two they would leave an empty line between
    // AB and CD, and an empty line inside a text is error 16.
    qx::test::TestReader reader("\"AB\r\nCD\"", &fonts.db);
    ASSERT_FALSE(TryParse(reader).error);
    auto* fields = reader.GetDynamicList();
    ASSERT_TRUE(fields);
    ASSERT_EQ(fields->size(), 2u);
    const char* values[] = {"AB", "CD"};
    for (int i = 0; i < 2; ++i) {
        auto* field = dynamic_cast<CPrompt*>((*fields)[static_cast<std::size_t>(i)].get());
        ASSERT_TRUE(field);
        EXPECT_EQ(field->GetType(), 'C');
        EXPECT_STREQ(field->GetValue(), values[i]);
        EXPECT_EQ(field->GetMaxLength(), 2);
        EXPECT_EQ(field->GetPaths()->Count(), 2);
    }
    auto lines = Lines(reader);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ((*fields)[0]->GetDrawingPath(), lines[0]);
    EXPECT_EQ((*fields)[1]->GetDrawingPath(), lines[1]);
    EXPECT_EQ(lines[1]->GetStart().x, lines[0]->GetStart().x);
    // The lines are 1.5 times the height apart, 15 at the default height of 10, and y falls from
    // one line to the next.
    EXPECT_NEAR(lines[0]->GetStart().y - lines[1]->GetStart().y, 15.0f, kEps);
}

// A line's fields list runs of the line's records: once the line is closed
// each list holds the line's block, and the lists still change apart (a
// record moved on the line stays in place in its field, a field pointed at
// other glyphs changes the records both list).
TEST(QuotedText, FieldsHoldTheBlockOfTheirLine)
{
    Fonts fonts({"STAND-1L"});
    qx::test::TestReader reader("\"AB\" Prompt(2,\"CD\") \"A\" EOL \"ABCD\" EOL", &fonts.db);
    ASSERT_FALSE(TryParse(reader).error);
    auto lines = Lines(reader);
    ASSERT_EQ(lines.size(), 2u);
    auto* fields = reader.GetDynamicList();
    ASSERT_TRUE(fields);
    ASSERT_EQ(fields->size(), 4u);
    struct Run {
        int line;
        int offset;
        int count;
    };
    // Each field is a run of its line's records. The first line holds A B C D A: "AB" starts at 0,
    // the prompt's "CD" at 2 and the single "A" at 4. The second line starts counting at 0 again.
    const Run runs[] = {{0, 0, 2}, {0, 2, 2}, {0, 4, 1}, {1, 0, 4}};
    // Takes down the addresses of the records, so that later comparisons ask for the same records
    // in the same order and not just for equal ones.
    auto recordsOf = [](const STLpIntVector& list) {
        std::vector<const PPath*> records;
        for (int i = 0; i < list.Count(); ++i)
            records.push_back(list.GetPtrAt<PPath>(i));
        return records;
    };
    std::vector<std::vector<const PPath*>> before;
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const STLpIntVector* own = (*fields)[i]->GetPaths();
        const STLpIntVector* all = lines[static_cast<std::size_t>(runs[i].line)]->GetPaths();
        ASSERT_TRUE(own && all);
        ASSERT_EQ(own->Count(), runs[i].count);
        EXPECT_TRUE(own->IsShared());
        EXPECT_EQ(own->GetAt(0), all->GetAt(runs[i].offset));
        before.push_back(recordsOf(*own));
    }

    // Record 4 is the "A" of the third field. Moving it to the front reorders the line's own list,
    // and the four fields must still list what they did before. The line therefore may not write
    // the new order into the block that the fields look at.
    PPath* moved = lines[0]->GetPaths()->GetPtrAt<PPath>(4);
    lines[0]->MovePath(moved, 0);
    EXPECT_EQ(lines[0]->GetPaths()->GetPtrAt<PPath>(0), moved);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(recordsOf(*(*fields)[i]->GetPaths()), before[i]) << i;

    // A new value changes what the records show, not which records the field lists. The record
    // that showed C keeps its address and points at the font's D after the update.
    PDynamic& prompt = *(*fields)[1];
    ASSERT_EQ(prompt.SetValue("DC"), 1);
    prompt.Update(1);
    EXPECT_EQ(recordsOf(*prompt.GetPaths()), before[1]);
    EXPECT_EQ(before[1][0]->GetItem(), fonts.Get("STAND-1L")->FindElement('D'));
}

// A job's copy keeps the same arrangement: each copied field's list is a view of its copied
// line's block at the template's place, listing the copied records (the clones hold no list
// of their own before), and the copy's lines and fields still change apart from each other
// and from the template.
TEST(QuotedText, CopiedFieldsHoldTheBlockOfTheirCopiedLine)
{
    Fonts fonts({"STAND-1L"});
    const std::string text = "\"AB\" Prompt(2,\"CD\") \"A\" EOL \"ABCD\" EOL";
    CTemplate t(&fonts.db, text.c_str(), static_cast<int>(text.size()));
    ASSERT_TRUE(t.Build());
    PPath::Copies items;
    auto paths = t.ClonePaths(items);
    auto lines = t.CloneDrawingPaths();
    auto fields = t.CloneDynamics();
    ASSERT_TRUE(paths && lines && fields);
    // Until the relink the clones list no records, neither the template's nor a copy of its lists.
    for (const auto& field : *fields)
        EXPECT_EQ(field->GetPaths(), nullptr);
    for (const auto& line : *lines)
        EXPECT_EQ(line->GetPaths(), nullptr);
    // The lines are relinked before the fields, because each field's list is expected to be a view
    // of the block that its copied line holds.
    t.RelinkDrawingPaths(paths.get(), lines.get());
    t.RelinkDynamics(paths.get(), fields.get(), lines.get());
    ASSERT_EQ(fields->size(), 4u);
    // Copied records have addresses of their own, so template and copy are compared by position in
    // their path lists. A copied field that still pointed at a template record would give -1 here
    // and fail against the real position.
    auto positionOf = [](const qx::OwnedList<PPath>& list, const PPath* record) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == record)
                return static_cast<int>(i);
        return -1;
    };
    const struct {
        int line, offset, count;
    } runs[] = {{0, 0, 2}, {0, 2, 2}, {0, 4, 1}, {1, 0, 4}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const STLpIntVector* own = (*fields)[i]->GetPaths();
        const STLpIntVector* template_ = (*t.GetDynamicList())[i]->GetPaths();
        const STLpIntVector* all = (*lines)[static_cast<std::size_t>(runs[i].line)]->GetPaths();
        ASSERT_TRUE(own && template_ && all);
        ASSERT_EQ(own->Count(), runs[i].count);
        EXPECT_TRUE(own->IsShared());
        EXPECT_EQ(own->GetAt(0), all->GetAt(runs[i].offset));
        EXPECT_EQ((*fields)[i]->GetDrawingPath(), (*lines)[static_cast<std::size_t>(runs[i].line)].get());
        for (int k = 0; k < own->Count(); ++k)
            EXPECT_EQ(positionOf(*paths, own->GetPtrAt<PPath>(k)),
                      positionOf(*t.GetPathList(), template_->GetPtrAt<PPath>(k)));
    }

    auto* line = dynamic_cast<CLinePath*>((*lines)[0].get());
    ASSERT_NE(line, nullptr);
    // After the move the copied line starts with the "A" of its third field, while the first field
    // still starts with its old record and the third still lists the moved one. The template's
    // first field must go on pointing at position 0 of the template's own path list.
    PPath* first = line->GetPaths()->GetPtrAt<PPath>(0);
    PPath* moved = line->GetPaths()->GetPtrAt<PPath>(4);
    line->MovePath(moved, 0);
    EXPECT_EQ(line->GetPaths()->GetPtrAt<PPath>(0), moved);
    EXPECT_EQ((*fields)[0]->GetPaths()->GetPtrAt<PPath>(0), first);
    EXPECT_EQ((*fields)[2]->GetPaths()->GetPtrAt<PPath>(0), moved);
    EXPECT_EQ(positionOf(*t.GetPathList(), (*t.GetDynamicList())[0]->GetPaths()->GetPtrAt<PPath>(0)), 0);
    // Fields point at lines, and both list records that paths owns. They are dropped in this order
    // so that nothing outlives what it points at.
    fields.reset();
    lines.reset();
    paths.reset();
}

TEST(QuotedText, EmptyLinesBadBytesAndMissingFonts)
{
    Fonts fonts({"STAND-1L"});
    // A break at the end of the text leaves an empty last line, which is refused just like an
    // empty line in the middle.
    EXPECT_EQ(ErrorOf("\"AB\n\"", &fonts.db), 16);
    EXPECT_EQ(ErrorOf("\"A\n\nB\"", &fonts.db), 16);
    EXPECT_EQ(ErrorOf("\"Z\"", &fonts.db), 16);  // no glyph and no '?'
    EXPECT_EQ(ErrorOf("\"A\""), 7);
    // A text that is empty as a whole is no error, unlike an empty line. The second text is broken
    // UTF-8: the byte C3 needs a continuation byte and 28 is not one. Both parse without error and
    // leave neither fields nor records.
    for (const char* text : {"\"\"", "\"\xC3\x28\""}) {
        qx::test::TestReader reader(text, &fonts.db);
        ASSERT_FALSE(TryParse(reader).error);
        EXPECT_FALSE(reader.GetDynamicList());
        EXPECT_FALSE(reader.GetPathList());
    }
}

// A reader whose glyph operations tests call directly.
struct GlyphReader : qx::test::TestReader {
    using qx::test::TestReader::TestReader;
    int Records(CParser& r) { return r.GetPathList() ? static_cast<int>(r.GetPathList()->size()) : 0; }
};

TEST(GlyphItems, TabsFormattingPaddingAndMissingGlyphs)
{
    Fonts fonts({"STAND-1L"});
    {
        // A and B take one record each, so the tab accounts for the other five of the seven. The
        // field's length still counts the tab as one character, which makes 3.
        qx::test::TestReader reader("\"A\tB\"", &fonts.db);
        ASSERT_FALSE(TryParse(reader).error);
        ASSERT_TRUE(reader.GetPathList());
        EXPECT_EQ(reader.GetPathList()->size(), 7u);
        EXPECT_EQ(reader.GetDynamicList()->front()->GetMaxLength(), 3);
    }
    {
        // The literal is split because B is a hex digit and would otherwise be read as part of the
        // escape before it. The formatting character yields no record, so just those of A and B
        // remain.
        qx::test::TestReader reader("\"A\xE2\x80\xAE" "B\"", &fonts.db);  // U+202E
        ASSERT_FALSE(TryParse(reader).error);
        EXPECT_EQ(reader.GetPathList()->size(), 2u);
    }
    qx::test::TestReader reader("", &fonts.db);
    // Asking for 4 glyphs from a text of 2 fills up with records for code 0. They have no item,
    // since the font lacks that code, but they count on the line like the others.
    auto padded = reader.MakeGlyphItems(u"AB", 4);
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->Count(), 4);
    EXPECT_EQ(padded->GetPtrAt<PPath>(3)->GetItem(), nullptr);  // the font has no code 0
    auto line = dynamic_cast<CLinePath*>(reader.GetContext()->m_DrawingPath.Get());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->GetRecordCount(), 4);
    // Failure returns null without undoing the work done so far: the line goes from 4 to 5
    // records. A null text or a count of 0 returns null as well.
    EXPECT_FALSE(reader.MakeGlyphItems(u"AZ", 2));
    EXPECT_EQ(line->GetRecordCount(), 5);  // the A before the missing Z stays
    EXPECT_FALSE(reader.MakeGlyphItems(nullptr, 2));
    EXPECT_FALSE(reader.MakeGlyphItems(u"A", 0));

    qx::test::TestReader fontless("");
    ::testing::internal::CaptureStdout();
    // The call is made directly, not through TryParse, so the test catches the exception and
    // captures the output itself. The capture has to be ended whether or not the error is thrown,
    // because gtest allows one capture of standard output at a time.
    try {
        fontless.MakeGlyphItem('A');
        ADD_FAILURE() << "no error";
    } catch (const CParser::Exception& e) {
        EXPECT_EQ(e.code, 7);
    }
    ::testing::internal::GetCapturedStdout();
}

TEST(TextBlocks, BeginSetsAnchorLayerAndName)
{
    Fonts fonts({"STAND-1L"});
    // The layer named by the third argument must exist before the parse, hence the MakeLayer call
    // below. The block is left open on purpose of the checks, since END_TEXTCOMP would put the
    // anchor back to 0,0.
    qx::test::TestReader reader("BEG_TEXTCOMP(uid=\"b1\",HR,VT,2) \"A\"", &fonts.db);
    reader.MakeLayer(2);
    ASSERT_FALSE(TryParse(reader).error);
    EXPECT_EQ(reader.GetContext()->m_Anchor, (CIntPair{3, 3}));
    EXPECT_EQ(reader.CurrentLayer()->m_iNumber, 2);
    ASSERT_TRUE(reader.GetComponentName());
    EXPECT_STREQ(reader.GetComponentName(), "b1");
    EXPECT_STREQ(reader.GetPathList()->front()->GetComponentName(), "b1");

    qx::test::TestReader bare("BEG_TEXTCOMP", &fonts.db);
    ASSERT_FALSE(TryParse(bare).error);
    ASSERT_TRUE(bare.GetComponentName());
    // Without a uid the reader makes up a name, which starts with 'a'.
    EXPECT_EQ(bare.GetComponentName()[0], 'a');
    // No item has been placed yet, so GetExtent hands back the placeholder 9.9e9 and not a box at
    // the origin.
    float l, r, t, b;
    bare.GetExtent(l, r, t, b);
    EXPECT_EQ(l, 9.9e9f);
    EXPECT_EQ(b, 9.9e9f);
    EXPECT_EQ(ErrorOf("BEG_TEXTCOMP(HX)"), 3);
    EXPECT_EQ(ErrorOf("BEG_TEXTCOMP(HL"), 8);
}

TEST(TextBlocks, EndMovesTheExtentToTheAnchor)
{
    Fonts fonts({"STAND-1L"});
    // "AB" is 18 wide and its ink is 7 high. HR puts the right edge on the anchor, so x runs from
    // -18 to 0, and VT puts the top there, so y runs from 0 down to -7.
    qx::test::TestReader reader("BEG_TEXTCOMP(HR,VT) FIXED_WIDTH \"AB\" END_TEXTCOMP", &fonts.db);
    ASSERT_FALSE(TryParse(reader).error);
    float l, r, t, b;
    reader.GetExtent(l, r, t, b);
    EXPECT_NEAR(l, -18.0f, kEps);
    EXPECT_NEAR(r, 0.0f, kEps);
    EXPECT_NEAR(t, 0.0f, kEps);
    EXPECT_NEAR(b, -7.0f, kEps);
    // The end of the block also clears its state. An anchor, a fixed width or a line pointer left
    // over would carry into the text that follows.
    CParseContext& ctx = *reader.GetContext();
    EXPECT_EQ(ctx.m_Anchor, (CIntPair{0, 0}));
    EXPECT_EQ(ctx.m_bFixedWidth, 0);
    EXPECT_EQ(ctx.m_pFirstLinePath, nullptr);
    EXPECT_EQ(ctx.m_pLastLinePath, nullptr);
}

// The reader lays out each new line of an anchored block alone and the block
// once more at the end: every line takes the widest line's width and hangs on
// the anchor by it, and laying the block out again moves no glyph.
TEST(TextBlocks, AnchoredBlockLinesShareTheWidestLinesWidth)
{
    Fonts fonts({"STAND-1L"});
    const struct {
        const char* anchor;
        float share;  // of the width left of the anchor
    } rows[] = {{"HR,VT", 1.0f}, {"HR,VB", 1.0f}, {"HM,VM", 0.5f}, {"HM,VT", 0.5f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.anchor);
        // The widest line, "ABCD", is the second of four. The line before it is laid out when that
        // width is not yet known, and the lines after it are narrower, so the common width cannot
        // come from the first or the last line.
        qx::test::TestReader reader(std::string("ABS(40,50) BEG_TEXTCOMP(") + row.anchor +
                                        ") \"A\" EOL \"ABCD\" EOL \"AB\" EOL \"ABC\" END_TEXTCOMP",
                                    &fonts.db);
        ASSERT_FALSE(TryParse(reader).error);
        const std::vector<CLinePath*> lines = Lines(reader);
        ASSERT_EQ(lines.size(), 4u);
        float widest = 0.0f;  // each line keeps its own measure
        for (CLinePath* line : lines)
            widest = std::max(widest, line->GetMeasuredWidth());
        EXPECT_EQ(widest, lines[1]->GetMeasuredWidth());
        std::vector<std::pair<CTransMatrix, CPointF>> placed;
        for (CLinePath* line : lines) {
            // The short lines take the widest line's limit and offset too. With HM the share is
            // 0.5, so a widest line of 38 would give each of the four lines an offset of -19.
            EXPECT_NEAR(line->GetWidthLimit(), widest, kEps);
            EXPECT_NEAR(line->GetBlockOffset().x, -widest * row.share, kEps);
            for (int i = 0; i < line->GetRecordCount(); ++i) {
                const PPath* record = line->GetPaths()->GetPtrAt<PPath>(i);
                placed.emplace_back(*record->GetMatrix(), record->GetOffset());
                // Every record of the block is moved alike.
                EXPECT_EQ(record->GetOffset(), placed.front().second);
            }
        }
        // The call is made on the first line alone, yet the records of all four lines are compared
        // afterwards.
        lines[0]->Update(1, 0.0f, nullptr);
        std::size_t k = 0;
        for (CLinePath* line : lines)
            for (int i = 0; i < line->GetRecordCount(); ++i, ++k) {
                const PPath* record = line->GetPaths()->GetPtrAt<PPath>(i);
                EXPECT_EQ(*record->GetMatrix(), placed[k].first);
                EXPECT_EQ(record->GetOffset(), placed[k].second);
            }
    }
}

// The end of a block takes the layout its last line was just given (it is not laid out
// once more): each record stays where laying out every line again puts it, whatever the
// anchor, the number of lines, a taller last line, a fixed width or a field in the line.
TEST(TextBlocks, ABlockEndKeepsTheLayoutItsLinesWereGiven)
{
    Fonts fonts({"STAND-1L"});
    const char* const texts[] = {
        "ABS(40,50) BEG_TEXTCOMP(HL,VB) \"ABCD\" END_TEXTCOMP",
        "ABS(40,50) BEG_TEXTCOMP(HR,VT) \"AB\" END_TEXTCOMP RECT(1,1:2:2:0)",
        "ABS(40,50) BEG_TEXTCOMP(HM,VM) \"A\" EOL \"ABCD\" EOL \"AB\" END_TEXTCOMP",
        "HEIGHT(2) BEG_TEXTCOMP(HR,VB) \"A\" EOL HEIGHT(5) \"ABC\" END_TEXTCOMP",
        "HEIGHT(2) \"A\" BEG_TEXTCOMP(HM,VT) \"B\" EOL \"CD\" END_TEXTCOMP \"D\"",
        "BEG_TEXTCOMP(HR,VT) FIXED_WIDTH \"AB\" EOL \"ABCD\" END_TEXTCOMP",
        "BEG_TEXTCOMP(HM,VB) \"AB\" Serial(\"1\",\"99\",1,1,zero,0,9) END_TEXTCOMP",
        "BEG_TEXTCOMP(HL,VT) \"AB\" END_TEXTCOMP BEG_TEXTCOMP(HR,VM) \"C\" EOL \"D\" END_TEXTCOMP",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        qx::test::TestReader reader(text, &fonts.db);
        ASSERT_FALSE(TryParse(reader).error);
        const std::vector<CLinePath*> lines = Lines(reader);
        ASSERT_FALSE(lines.empty());
        // Keeps the positions of all records in one flat list, line after line, and the measures
        // one per line. The comparison below walks the lines in the same order with a single
        // running index k.
        std::vector<std::pair<CTransMatrix, CPointF>> placed;
        std::vector<std::array<float, 3>> measures;
        for (CLinePath* line : lines) {
            measures.push_back({line->GetWidth(), line->GetTop(), line->GetBottom()});
            for (int i = 0; i < line->GetRecordCount(); ++i) {
                const PPath* record = line->GetPaths()->GetPtrAt<PPath>(i);
                placed.emplace_back(*record->GetMatrix(), record->GetOffset());
            }
        }
        // Lays out every line again, so that a position left stale by the end of the block would
        // now move and show up as a difference.
        for (CLinePath* line : lines)
            line->Update(1, 0.0f, nullptr);
        std::size_t k = 0;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            EXPECT_EQ(lines[l]->GetWidth(), measures[l][0]);
            EXPECT_EQ(lines[l]->GetTop(), measures[l][1]);
            EXPECT_EQ(lines[l]->GetBottom(), measures[l][2]);
            for (int i = 0; i < lines[l]->GetRecordCount(); ++i, ++k) {
                const PPath* record = lines[l]->GetPaths()->GetPtrAt<PPath>(i);
                // Stops the test before reading past the snapshot, should the second layout give a
                // line more records than the first.
                ASSERT_LT(k, placed.size());
                EXPECT_EQ(*record->GetMatrix(), placed[k].first);
                EXPECT_EQ(record->GetOffset(), placed[k].second);
            }
        }
    }
}

// A block after a line of free text is a block of its own: its lines are laid out in the
// height in force and hang on the block's anchor, whether the line before was ended or is
// still open (the block's first text then joins that line).
TEST(TextBlocks, ABlockAfterALineHangsOnItsOwnAnchor)
{
    Fonts fonts({"STAND-1L"});
    const struct {
        const char* text;
        std::size_t first;  // the block's first line among the lines
        float share;        // of the block's width left of the anchor
    } rows[] = {
        {"HEIGHT(2) BEG_TEXTCOMP(HM,VM) \"B\" END_TEXTCOMP", 0, 0.5f},
        {"HEIGHT(2) \"A\" EOL BEG_TEXTCOMP(HM,VM) \"B\" END_TEXTCOMP", 1, 0.5f},
        {"HEIGHT(2) \"A\" EOL BEG_TEXTCOMP(HR,VT) \"B\" EOL \"CD\" END_TEXTCOMP", 1, 1.0f},
        {"HEIGHT(2) \"A\" BEG_TEXTCOMP(HM,VM) \"B\" EOL \"C\" END_TEXTCOMP", 1, 0.5f},
    };
    constexpr float kScale = 20.0f;  // 2 mm over the em of 1000, in units of 0.1 um
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        qx::test::TestReader reader(row.text, &fonts.db);
        ASSERT_FALSE(TryParse(reader).error);
        const std::vector<CLinePath*> lines = Lines(reader);
        ASSERT_GT(lines.size(), row.first);
        float widest = 0.0f;
        // The width is measured over the block's lines alone. Free text before the block must not
        // widen it, or the offset would hang on the wrong width.
        for (std::size_t k = row.first; k < lines.size(); ++k)
            widest = std::max(widest, lines[k]->GetMeasuredWidth());
        for (std::size_t k = 0; k < lines.size(); ++k) {
            SCOPED_TRACE(k);
            const bool inBlock = k >= row.first;
            // The block's first line has no first line of its own, and the lines after it point
            // back to it. A line of free text before the block must stay outside that chain.
            EXPECT_EQ(lines[k]->GetFirst(), inBlock && k > row.first ? lines[row.first] : nullptr);
            if (inBlock) {
                EXPECT_NEAR(lines[k]->GetBlockOffset().x, -widest * row.share, kEps);
            }
            for (int i = 0; i < lines[k]->GetRecordCount(); ++i) {
                const PPath* record = lines[k]->GetPaths()->GetPtrAt<PPath>(i);
                EXPECT_NEAR(record->GetMatrix()->a11, kScale, kEps);
                EXPECT_NEAR(record->GetMatrix()->a22, kScale, kEps);
                if (!inBlock) {
                    EXPECT_EQ(record->GetOffset(), CPointF(0.0f, 0.0f));
                }
            }
        }
    }
}

TEST(LineFeeds, HeightCorrectionAndRings)
{
    Fonts fonts({"STAND-1L"});
    {
        // The height changes after EOL has already moved to the new line. The distance has to
        // follow the new height, 1.5 times 20 or 30, and not the 15 that the old height of 10
        // would give.
        qx::test::TestReader reader("\"A\" EOL HEIGHT(20) \"B\"", &fonts.db);
        ASSERT_FALSE(TryParse(reader).error);
        auto lines = Lines(reader);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NEAR(lines[0]->GetStart().y - lines[1]->GetStart().y, 30.0f, kEps);
        EXPECT_EQ(lines[1]->GetStart().x, lines[0]->GetStart().x);
        EXPECT_EQ(lines[1]->GetFirst(), lines[0]);
        EXPECT_EQ(lines[0]->GetNext(), lines[1]);
    }
    // EOL ends a ring by changing the radius for the next one. Outward it grows by the line
    // distance, 10 + 15 = 25. Inward the expected radius stays at 10, where taking off the same 15
    // would give -5.
    for (auto [side, radius] : {std::pair{"OUT", 25.0f}, std::pair{"IN", 10.0f}}) {
        SCOPED_TRACE(side);
        const std::string text = std::string("RADIUS(10) RING(") + side + ") \"AB\" EOL";
        qx::test::TestReader reader(text, &fonts.db);
        ASSERT_FALSE(TryParse(reader).error);
        ASSERT_TRUE(reader.GetDrawingPathList());
        ASSERT_EQ(reader.GetDrawingPathList()->size(), 1u);
        auto* ring = dynamic_cast<CCirclePath*>(reader.GetDrawingPathList()->front().get());
        ASSERT_TRUE(ring);
        EXPECT_EQ(ring->GetRecordCount(), 2);
        EXPECT_NEAR(reader.GetContext()->m_fRingRadius, radius, kEps);
        // The finished ring is in the path list, and the context no longer holds a current path.
        EXPECT_EQ(reader.GetContext()->m_DrawingPath.Get(), nullptr);
    }
}

}  // namespace

#include "core/templatetext/CTemplate.h"
#include "tests/support/CallLogDC.h"

namespace {

TEST(TextTemplate, GlyphRecordsDrawRebuildAndStayWithTheFont)
{
    Fonts fonts({"F1"});
    const std::string text = "FONT(\"F1\") \"AB\"";
    CTemplate tpl(&fonts.db, text.c_str(), static_cast<int>(text.size()));
    ASSERT_TRUE(tpl.Build());
    ASSERT_TRUE(tpl.GetPathList());
    ASSERT_EQ(tpl.GetPathList()->size(), 2u);
    EXPECT_EQ(tpl.GetPathList()->front()->GetItem(), fonts.Get("F1")->FindElement('A'));

    qx::test::CCallLogDC device;
    tpl.Draw(&device, CTransMatrix(), false, false);
    // The test glyph is one contour of two points, so each of the two letters gives one MoveTo and
    // one LineTo.
    EXPECT_EQ(device.CallsNamed("MoveTo").size(), 2u);
    EXPECT_EQ(device.CallsNamed("LineTo").size(), 2u);

    // A mark on the old products: rebuilt ones do not carry it.
    tpl.GetPathList()->front()->SetCellIndex(99);
    // Telling the font's users about a change makes the template build its records anew. The path
    // list is fetched again afterwards, as pointers to the old records would no longer be good.
    fonts.Get("F1")->Notify();
    ASSERT_TRUE(tpl.GetPathList());
    EXPECT_EQ(tpl.GetPathList()->size(), 2u);
    EXPECT_NE(tpl.GetPathList()->front()->GetCellIndex(), 99);

    // Releasing the template drops its records but not the glyphs they pointed at, which belong to
    // the font and must still be there with their width.
    tpl.Release();
    EXPECT_FALSE(tpl.GetPathList());
    ASSERT_NE(fonts.Get("F1")->FindElement('A'), nullptr);
    EXPECT_EQ(fonts.Get("F1")->FindElement('A')->GetWidth(), 1000);
}

}  // namespace

namespace {

// A retail code's bars and printed digits are drawn with the template: one
// stroke per digit glyph on top of the bars, none when the text is off.
TEST(TextTemplate, BarcodeDigitsAreDrawn)
{
    CPerDatabase db;
    auto font = TestFont(&db);
    // TestFont has no digits, so they are added here before the cell width is brought up to date.
    // Without them the code's printed text would have no glyphs to draw.
    for (int code = '0'; code <= '9'; ++code)
        font->SetElement(code, TestGlyph(), 1000);
    font->UpdateCellWidth();
    ASSERT_TRUE(db.InsertEntry(font.release(), "Font", "F1"));

    auto strokes = [&](const char* textPlace) {
        const std::string text =
            std::string("FONT(\"F1\") BC(EAN13,0.33,20,10,OFF,") + textPlace + ",ON,1.5) \"590123412345\"";
        CTemplate tpl(&db, text.c_str(), static_cast<int>(text.size()));
        EXPECT_TRUE(tpl.Build());
        qx::test::CCallLogDC device;
        tpl.Draw(&device, CTransMatrix(), false, false);
        return device.CallsNamed("MoveTo").size();
    };
    const std::size_t bare = strokes("NONE");
    EXPECT_GT(bare, 0u);
    // The text gives twelve digits, and EAN-13 adds a check digit, here 7, so thirteen are
    // printed. Each is a single stroke and adds one MoveTo to those of the bare code.
    EXPECT_EQ(strokes("DOWN"), bare + 13u);
}

}  // namespace

// Vector glyphs measure without the outline offset of the fill record (in
// micrometres, on each side); stroke glyphs have no outline and keep their box.
TEST(OutlineOffset, VectorGlyphBoxesShrinkByTheFillsOutlineDistance)
{
    // A vector glyph with the test glyph's ink box: x 100..900, y 0..700.
    auto vectorGlyph = [] {
        // The three edges run end to start, from 100,0 to 900,0 to 900,700 and back, which closes
        // the triangle. Its box is that of the stroke glyph, so both fonts measure the same
        // without an offset.
        auto polygon = new CGraphPolygon();
        polygon->AddPrimitive(new CGraphVector(100, 0, 900, 0));
        polygon->AddPrimitive(new CGraphVector(900, 0, 900, 700));
        polygon->AddPrimitive(new CGraphVector(900, 700, 100, 0));
        polygon->UpdateClosed();
        auto shape = new CGraphShape();
        shape->AddPolygon(polygon);
        auto glyph = std::make_unique<CGraphObject>();
        glyph->AddShape(shape);
        glyph->SetWidth(1000);
        glyph->SetHeight(1000);
        return glyph;
    };
    CPerDatabase db;
    auto vector = std::make_unique<CCFont>(&db);
    vector->SetLoaded(true);
    vector->SetMetrics(1000, 0, 1000);
    for (int code : {'A', 'B'})
        vector->SetElement(code, vectorGlyph(), 1000);
    vector->UpdateCellWidth();
    ASSERT_TRUE(db.InsertEntry(vector.release(), "Font", "V"));
    ASSERT_TRUE(db.InsertEntry(TestFont(&db).release(), "Font", "S"));

    // Left without its closing parenthesis, so that each case can append the outline argument and
    // close the statement.
    const std::string fill = "FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO";
    // An offset of 500 µm is 0.5 mm and comes off both ends of the line: 18 - 2 × 0.5 = 17. A
    // negative offset widens the line to 19 in the same way. The stroke font stays at 18 although
    // its line holds the 500 too.
    const struct {
        std::string text;
        float offset;  // µm, as the line path holds it
        float width;   // mm: "AB" at height 10 measures 18 without an offset
    } cases[] = {
        {"FONT(\"V\") \"AB\"", 0.0f, 18.0f},
        {"FONT(\"V\") " + fill + ",O500) \"AB\"", 500.0f, 17.0f},
        {"FONT(\"V\") " + fill + ",O-500) \"AB\"", -500.0f, 19.0f},
        {"FONT(\"V\") " + fill + ",O0) \"AB\"", 0.0f, 18.0f},
        {"FONT(\"S\") " + fill + ",O500) \"AB\"", 500.0f, 18.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        qx::test::TestReader reader(c.text, &db);
        auto outcome = TryParse(reader);
        // The code is streamed only when the assertion fails, which is exactly when an error is
        // present to read it from.
        ASSERT_FALSE(outcome.error) << outcome.error->code;
        const std::vector<CLinePath*> lines = Lines(reader);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_FLOAT_EQ(lines[0]->GetOutlineOffset(), c.offset);
        EXPECT_NEAR(lines[0]->GetWidth(), c.width, 1e-3f);
    }
}
