// A template's preparation for the controller and the forgetting of a build.
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "tests/support/TestFonts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool Watches(const CSubject& subject, const CTemplate& t)
{
    const auto observers = subject.GetObservers();
    return std::find(observers.begin(), observers.end(), &t) != observers.end();
}

TEST(TemplatePrepare, StoreCarriesTheMeasuredExtent)
{
    CPerDatabase db;
    ASSERT_NE(qx::test::AddTickFont(db), nullptr);
    const std::string text = "Prompt(3,\"ABC\")";
    CTemplate measured(&db, text.c_str(), static_cast<int>(text.size()));
    measured.CalcExtent();
    std::int32_t want[4], got[4];
    measured.GetExtent(want[0], want[1], want[2], want[3]);

    CTemplate t(&db, text.c_str(), static_cast<int>(text.size()));
    ASSERT_FALSE(t.IsExtentValid());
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

    t.ClearPrepared();
    EXPECT_FALSE(t.IsBuilt());
    EXPECT_FALSE(t.IsExtentValid());
    EXPECT_EQ(t.GetBuildCount(), 0);
    EXPECT_EQ(t.GetPathList(), nullptr);
    EXPECT_FALSE(Watches(*font, t));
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
    ASSERT_GT(want[2], want[0]);

    t.ClearPreparedKeepExtent();
    EXPECT_FALSE(t.IsBuilt());
    EXPECT_EQ(t.GetPathList(), nullptr);
    EXPECT_FALSE(Watches(*font, t));
    ASSERT_TRUE(t.IsExtentValid());
    t.GetExtent(got[0], got[1], got[2], got[3]);
    EXPECT_EQ(std::vector<std::int32_t>(got, got + 4), std::vector<std::int32_t>(want, want + 4));

    CTemplate other(&db, text.c_str(), static_cast<int>(text.size()));
    other.CopyExtent(t);
    EXPECT_TRUE(other.IsExtentValid());
    other.GetExtent(got[0], got[1], got[2], got[3]);
    EXPECT_EQ(std::vector<std::int32_t>(got, got + 4), std::vector<std::int32_t>(want, want + 4));
}

}  // namespace
