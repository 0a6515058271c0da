/*
 * Checks that template text drawn to a device context ends up as recorded calls, using a context
 * that logs instead of painting. Points picks the move and line targets out of that log, and the
 * tests compare them between two drawings or just require some. One test runs with an editor
 * session and its job, the other with no editor database.
 */
#include <gtest/gtest.h>

#include "app/editorbase/TemplateDrawing.h"
#include "core/geometry/CTransMatrix.h"
#include "tests/app/editorbase/EditorBaseFixtures.h"
#include "tests/support/CallLogDC.h"

namespace {

using qx::test::CCallLogDC;

// Keeps the order of the calls, so two drawings of one text can be compared index by index.
std::vector<std::vector<int64_t>> Points(const CCallLogDC& dc)
{
    std::vector<std::vector<int64_t>> points;
    for (const auto& call : dc.Calls())
        if (call.name == "MoveTo" || call.name == "LineTo")
            points.push_back({call.values[0], call.values[1]});
    return points;
}

// Drawn for the editor, whose session gives the database and its actual job.
class TemplateDrawing : public qx::test::EditorSessionDatabase {};

TEST_F(TemplateDrawing, TranslationMovesEveryPointAndTheJobsSetIsUsed)
{
    CParameterSet* set = AddParameterSet(2, nullptr);
    const std::string text = "Line(0,0:10,0:10,5)\n";
    CCallLogDC plain;
    ASSERT_TRUE(DrawTemplateToStream(&plain, CTransMatrix(), text.c_str(), int(text.size()), nullptr, 1, 0, nullptr));
    CCallLogDC moved;
    ASSERT_TRUE(DrawTemplateToStream(&moved, CTransMatrix(1, 0, 0, 1, 1000, 0), text.c_str(), int(text.size()), nullptr,
                                     1, 0, nullptr));
    const auto a = Points(plain), b = Points(moved);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(b[i][0], a[i][0] + 1000) << i;
        EXPECT_EQ(b[i][1], a[i][1]) << i;
    }
    EXPECT_EQ(moved.GetParameterSet(), set);
    // The nine characters end inside the bracket, so the text cannot be built and the call returns
    // false.
    EXPECT_FALSE(DrawTemplateToStream(&moved, CTransMatrix(), "Line(0,0:", 9, nullptr, 1, 0, nullptr));
}

TEST(TemplateDrawingWithoutDatabase, BuildsOnTheDefaultDatabase)
{
    ASSERT_EQ(qx::editor::GetEditorDatabase(), nullptr);
    const std::string text = "Line(0,0:10,0)\n";
    CCallLogDC dc;
    EXPECT_TRUE(DrawTemplateToDevice(&dc, text.c_str(), int(text.size()), 1, nullptr));
    EXPECT_FALSE(Points(dc).empty());
}

}  // namespace
