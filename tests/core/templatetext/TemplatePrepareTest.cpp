// A template's preparation for the controller and the forgetting of a build.
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "tests/support/TestFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Compares by address, so it answers for this very template. The tests use it to see that a build
// attaches the template to its font and that clearing the build detaches it.
bool Watches(const CSubject& subject, const CTemplate& t)
{
    const auto observers = subject.GetObservers();
    return std::find(observers.begin(), observers.end(), &t) != observers.end();
}

// Returns xMin, yMin, xMax, yMax. A record lists both x values before the y values, so
// ":-20:31000:-5:52000:" there is {-20, -5, 31000, 52000} here.
std::vector<std::int32_t> ExtentVector(const CTemplate& t)
{
    std::vector<std::int32_t> extent(4, 0);
    t.GetExtent(extent[0], extent[1], extent[2], extent[3]);
    return extent;
}

// A template of the database restored from a record that carries an extent (x from -20 to
// 31000, y from -5 to 52000), as a controller holds what the host measured.
std::unique_ptr<CTemplate> WithRecordedExtent(CPerDatabase& db, const std::string& text)
{
    // A template that was never measured stores five zeros, the valid flag and four bounds. Those
    // 11 characters are found in the record and replaced, so the text itself must not contain the
    // same run.
    CTemplate unmeasured(&db, text.c_str(), static_cast<int>(text.size()));
    COStream os;
    unmeasured.Store(os);
    std::string record = os.GetString();
    const std::size_t at = record.find(":0:0:0:0:0:");
    if (at == std::string::npos)
        return nullptr;
    record.replace(at, 11, ":1:-20:31000:-5:52000:");
    CIStream is(record);
    auto t = std::make_unique<CTemplate>(&db);
    t->Restore(is);
    // Null stands for a record without the expected zeros or one that did not restore; callers
    // have to check for it before use.
    return is.fail() ? nullptr : std::move(t);
}

TEST(TemplatePrepare, StoreCarriesTheMeasuredExtent)
{
    CPerDatabase db;
    ASSERT_NE(qx::test::AddTickFont(db), nullptr);
    const std::string text = "Prompt(3,\"ABC\")";
    CTemplate measured(&db, text.c_str(), static_cast<int>(text.size()));
    // A second template measured directly gives the expected numbers, so the test does not depend
    // on the font's exact shape.
    measured.CalcExtent();
    std::int32_t want[4], got[4];
    measured.GetExtent(want[0], want[1], want[2], want[3]);

    CTemplate t(&db, text.c_str(), static_cast<int>(text.size()));
    ASSERT_FALSE(t.IsExtentValid());
    // Nothing has been built or measured before this call; PrepareStore has to do both by itself.
    t.PrepareStore();
    ASSERT_TRUE(t.IsExtentValid());
    t.GetExtent(got[0], got[1], got[2], got[3]);
    EXPECT_EQ(std::vector<std::int32_t>(got, got + 4), std::vector<std::int32_t>(want, want + 4));
    COStream os;
    t.Store(os);
    EXPECT_NE(os.GetString().find(":1:" + std::to_string(want[0]) + ":"), std::string::npos) << os.GetString();
}

TEST(TemplatePrepare, ClearPreparedForgetsEveryBuild)
{
    CPerDatabase db;
    CCFont* font = qx::test::AddTickFont(db);
    ASSERT_NE(font, nullptr);
    const std::string text = "Prompt(3,\"ABC\")";
    CTemplate t(&db, text.c_str(), static_cast<int>(text.size()));
    ASSERT_TRUE(t.Build());
    ASSERT_TRUE(t.Assign(*t.GetContext(), false, 1));  // a second, nested build
    t.CalcExtent();
    ASSERT_EQ(t.GetBuildCount(), 2);
    ASSERT_TRUE(Watches(*font, t));

    // Drops both held builds at once, where Release would give back one at a time.
    t.ClearPrepared();
    EXPECT_FALSE(t.IsBuilt());
    EXPECT_FALSE(t.IsExtentValid());
    EXPECT_EQ(t.GetBuildCount(), 0);
    EXPECT_EQ(t.GetPathList(), nullptr);
    EXPECT_FALSE(Watches(*font, t));
    // The template no longer watches the font, so a pointer left in the context would miss any
    // later change of the font.
    EXPECT_EQ(t.GetContext()->m_pFont, nullptr);

    // Built again from the text as before.
    t.CalcExtent();
    EXPECT_TRUE(t.IsBuilt());
    EXPECT_TRUE(Watches(*font, t));
}

// A build is plain when whoever builds it gets the same: a job may then take the build
// made to measure the template for the controller.
TEST(TemplatePrepare, ABuildIsPlainWithoutCodesAndFontsFromOutside)
{
    CPerDatabase db;
    ASSERT_NE(qx::test::AddTickFont(db), nullptr);
    const struct {
        const char* text;
        bool plain;
    } rows[] = {
        {"Prompt(3,\"ABC\")", true},
        {"FONT(\"STAND-1L\") \"AB\"", true},
        {"FONT(\"Elsewhere\") \"AB\"", false},  // not in the database: a font pool's
        {"FONT(\"STAND-1L\",1) \"AB\"", false},  // a system font
        {"BC(EAN13,0.33,20,10,OFF,NONE,ON,1.5) \"590123412345\"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        CTemplate t(&db, row.text, static_cast<int>(std::string(row.text).size()));
        // Before a build there is nothing to call plain, so the answer is false even for the rows
        // that turn out plain. The same holds again after ClearPrepared.
        EXPECT_FALSE(t.IsPlainBuild());
        ASSERT_TRUE(t.Build());
        EXPECT_EQ(t.IsPlainBuild(), row.plain);
        t.ClearPrepared();
        EXPECT_FALSE(t.IsPlainBuild());
    }
}

TEST(TemplatePrepare, ClearPreparedKeepExtentLetsOnlyTheBuildGo)
{
    CPerDatabase db;
    CCFont* font = qx::test::AddTickFont(db);
    ASSERT_NE(font, nullptr);
    const std::string text = "Prompt(3,\"ABC\")";
    CTemplate t(&db, text.c_str(), static_cast<int>(text.size()));
    t.PrepareStore();
    std::int32_t want[4], got[4];
    t.GetExtent(want[0], want[1], want[2], want[3]);
    // Guards the comparisons below: an extent without width could match by accident.
    ASSERT_GT(want[2], want[0]);

    t.ClearPreparedKeepExtent();
    EXPECT_FALSE(t.IsBuilt());
    EXPECT_EQ(t.GetPathList(), nullptr);
    EXPECT_FALSE(Watches(*font, t));
    ASSERT_TRUE(t.IsExtentValid());
    t.GetExtent(got[0], got[1], got[2], got[3]);
    EXPECT_EQ(std::vector<std::int32_t>(got, got + 4), std::vector<std::int32_t>(want, want + 4));

    CTemplate other(&db, text.c_str(), static_cast<int>(text.size()));
    // The second template is not built here, so its valid extent can only come from the first one.
    other.CopyExtent(t);
    EXPECT_TRUE(other.IsExtentValid());
    other.GetExtent(got[0], got[1], got[2], got[3]);
    EXPECT_EQ(std::vector<std::int32_t>(got, got + 4), std::vector<std::int32_t>(want, want + 4));
}

// The extent a record came with is the one a controller places the template by: the builds
// of the jobs that use the template keep it; the store measures its own, which then stays;
// what changes the drawing forgets it.
TEST(TemplatePrepare, AnExtentStaysUntilMeasuredAgainOrItsDrawingChanges)
{
    CPerDatabase db;
    CCFont* font = qx::test::AddTickFont(db);
    ASSERT_NE(font, nullptr);
    const std::string text = "Prompt(3,\"ABC\")";
    CTemplate fresh(&db, text.c_str(), static_cast<int>(text.size()));
    fresh.CalcExtent();
    const std::vector<std::int32_t> recorded{-20, -5, 31000, 52000};
    const std::vector<std::int32_t> measured = ExtentVector(fresh);
    // If the measured extent equalled the recorded one, the Recorded and Measured rows could not
    // be told apart.
    ASSERT_NE(measured, recorded);

    // Says which extent the template has after the action: the record's, its own measurement, or
    // no valid one.
    enum class Kept { Recorded, Measured, None };
    // Each row acts on a template freshly restored with the recorded extent. The font row has to
    // build first, because the template starts to watch its font with a build and would not hear
    // Notify otherwise.
    const struct {
        const char* what;
        std::function<void(CTemplate&)> act;
        Kept kept;
    } rows[] = {
        {"built and released", [](CTemplate& t) { ASSERT_TRUE(t.Build()); t.Release(); }, Kept::Recorded},
        {"built by a job, then forced to build again",
         [&](CTemplate& t) {
             // A job hands in its own context. The first Assign builds, the second is forced to
             // parse again, and neither may touch the extent that came with the record.
             CParseContext context(&db);
             ASSERT_TRUE(t.Assign(context, false, 1));
             ASSERT_TRUE(t.Assign(context, true, 1));
             EXPECT_TRUE(t.IsBuilt());
         },
         Kept::Recorded},
        {"asked for its extent", [](CTemplate& t) { t.CalcExtent(); }, Kept::Recorded},
        {"stored", [](CTemplate& t) { t.PrepareStore(); }, Kept::Measured},
        {"built, then stored", [](CTemplate& t) { ASSERT_TRUE(t.Build()); t.PrepareStore(); }, Kept::Measured},
        {"stored, released and built again",
         [](CTemplate& t) { t.PrepareStore(); t.Release(); ASSERT_TRUE(t.Build()); }, Kept::Measured},
        {"given another text",
         [](CTemplate& t) { ASSERT_EQ(t.SetTemplateString("Prompt(3,\"ABD\")", 15), 1); }, Kept::None},
        {"built, then its font changed", [&](CTemplate& t) { ASSERT_TRUE(t.Build()); font->Notify(); }, Kept::None},
        {"cleared for another database", [](CTemplate& t) { t.ClearPrepared(); }, Kept::None},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<CTemplate> t = WithRecordedExtent(db, text);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->IsExtentValid());
        row.act(*t);
        EXPECT_EQ(t->IsExtentValid(), row.kept != Kept::None);
        // Rows that keep none need no further check, since the valid flag was compared above. For
        // a recorded extent the stored record must also carry the same numbers again.
        if (row.kept == Kept::Recorded) {
            EXPECT_EQ(ExtentVector(*t), recorded);
            COStream os;
            t->Store(os);
            EXPECT_NE(os.GetString().find(":1:-20:31000:-5:52000:"), std::string::npos) << os.GetString();
        } else if (row.kept == Kept::Measured) {
            EXPECT_EQ(ExtentVector(*t), measured);
        }
    }
}

// A job's failed build keeps the record's extent; measuring what does not build gives the
// least extent, not valid.
TEST(TemplatePrepare, AFailedBuildKeepsTheRecordedExtentAndMeasuringItDoesNot)
{
    CPerDatabase db;
    // "XYZ(1)" is stored and restored like other text, since a record is not parsed when it is
    // read. The error comes with the build.
    std::unique_ptr<CTemplate> t = WithRecordedExtent(db, "XYZ(1)");
    ASSERT_NE(t, nullptr);
    // The failing build and the measuring both report on stderr, so the capture spans the two.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(t->Build());
    EXPECT_TRUE(t->IsExtentValid());
    EXPECT_EQ(ExtentVector(*t), (std::vector<std::int32_t>{-20, -5, 31000, 52000}));
    // Measuring has to build first. When that fails, the recorded extent is given up for the
    // square from 0 to kFailedExtentSize, and the valid flag goes off.
    t->CalcExtent();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(t->IsExtentValid());
    EXPECT_EQ(ExtentVector(*t), (std::vector<std::int32_t>{0, 0, CTemplate::kFailedExtentSize, CTemplate::kFailedExtentSize}));
}

}  // namespace
