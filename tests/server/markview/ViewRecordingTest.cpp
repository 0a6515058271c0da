#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"
#include "core/persist/CDrawOptions.h"
#include "core/persist/CPerDatabase.h"
#include "server/markview/CViewRecording.h"
#include "tests/support/CallLogDC.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using qx::test::CCallLogDC;

class ViewRecordingTest : public ::testing::Test {
protected:
    // The calls replayed, one line each.
    std::vector<std::string> Replayed(const CViewRecording& recording)
    {
        CCallLogDC log;
        EXPECT_TRUE(recording.Replay(&log));
        return log.Lines();
    }

    CPerDatabase db;
};

// Whatever a job gives, the replay gives back the same calls in the same order, and the
// target hears each as it is drawn: points of any size and sign (the difference from one
// extreme to the other wraps), the numbers and the objects.
TEST_F(ViewRecordingTest, AReplayGivesEveryCallBackAsItWasDrawn)
{
    CParameterSet set(&db);
    ASSERT_TRUE(set.SetParameter(set.NewParameter(), 1));
    std::unique_ptr<PParameter> parameter = set.NewParameter();
    CDrawOptions options;
    options.m_fLineSpace = 2500.0f;
    using Draw = std::function<void(PDC&)>;
    struct Case {
        const char* name;
        Draw draw;
    };
    const Case cases[] = {
        {"a glyph's strokes", [](PDC& dc) {
             dc.MoveTo(1234567, -2345678, 2);
             dc.LineTo(1244567, -2335678);
             dc.MoveTo(1244567, -2345678, 3);
             dc.LineTo(1234567, -2335678);
             dc.AddPoints(1);
             dc.LineTo(1234560, -2335670);
         }},
        {"the extremes and back", [](PDC& dc) {
             dc.MoveTo(INT32_MIN, INT32_MAX, INT32_MAX);
             dc.LineTo(INT32_MAX, INT32_MIN);
             dc.JumpTo(0, 0);
             dc.LineTo(-1, 1);
             dc.JumpTo(INT32_MAX, INT32_MAX);
         }},
        {"three dimensions", [](PDC& dc) {
             dc.JumpTo3D(-5, 7, INT32_MIN);
             dc.SetZOffset(-30000);
             dc.LineTo(-5, 8);
             dc.SetZOffset(INT32_MAX);
         }},
        {"numbers", [](PDC& dc) {
             dc.SetRotation(-12.75f);
             dc.SetProjectionDistance(123456.5f);
             dc.SetRotation(1e-30f);
             dc.MoveTo(0, 0, -4);
         }},
        {"objects and levels", [&](PDC& dc) {
             dc.SetParameterSet(&set);
             dc.SetParameter(ParamRef::Index(7));
             dc.SetDrawOptions(&options);
             dc.MoveTo(10, 10, 2);
             dc.SetParameter(ParamRef::Object(parameter.get()));
             dc.LineTo(20, 10);
             dc.SetParameter(ParamRef::Index(ParamRef::kMaxParameterIndex));
             dc.SetDrawOptions(nullptr);
             dc.SetParameterSet(nullptr);
             dc.SetParameter(ParamRef());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCallLogDC drawn, target;
        c.draw(drawn);
        CViewRecording recording;
        recording.SetTarget(&target);
        c.draw(recording);
        EXPECT_EQ(target.Lines(), drawn.Lines());
        EXPECT_EQ(Replayed(recording), drawn.Lines());
        EXPECT_EQ(recording.GetOperationCount(), drawn.Lines().size());
    }
}

// A level or options given again unchanged are heard by the target but not kept; a new set
// makes the same level another parameter, and an empty recording takes both again.
TEST_F(ViewRecordingTest, RepeatedLevelsAndOptionsAreKeptOnce)
{
    CParameterSet set(&db);
    CDrawOptions options, same, other;
    other.m_iStyle = 0;
    CCallLogDC target;
    CViewRecording recording;
    recording.SetTarget(&target);
    const auto draw = [&] {
        recording.SetParameter(ParamRef::Index(2));
        recording.SetDrawOptions(&options);
        recording.MoveTo(0, 0, 2);
        recording.SetParameter(ParamRef::Index(2));
        recording.SetDrawOptions(&same);
        recording.LineTo(5, 0);
        recording.SetParameterSet(&set);
        recording.SetParameter(ParamRef::Index(2));
        recording.SetDrawOptions(&other);
        recording.SetDrawOptions(nullptr);
        recording.SetDrawOptions(nullptr);
    };
    const std::vector<std::string> kept = {"SetParameter 2", "SetDrawOptions options", "MoveTo 0 0 2", "LineTo 5 0",
                                           "SetParameterSet set",  "SetParameter 2",          "SetDrawOptions options",
                                           "SetDrawOptions null"};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        target.Clear();
        recording.Reset();
        draw();
        EXPECT_EQ(target.Lines().size(), 11u);
        EXPECT_EQ(Replayed(recording), kept);
    }
}

TEST_F(ViewRecordingTest, AnEmptyRecordingReplaysNothing)
{
    CViewRecording recording;
    CCallLogDC log;
    EXPECT_FALSE(recording.Replay(&log));
    recording.MoveTo(1, 2, 1);
    EXPECT_FALSE(recording.Replay(nullptr));
    EXPECT_FALSE(recording.Replay(&recording));
    recording.Reset();
    EXPECT_FALSE(recording.Replay(&log));
    EXPECT_EQ(recording.GetRecordedBytes(), 0u);
    EXPECT_TRUE(log.Lines().empty());
}

// A text's picture is millions of short strokes: each point takes a few bytes, not the
// three or four numbers of four bytes a plain recording gives it, also past the first of
// the blocks it lies in.
TEST_F(ViewRecordingTest, ShortStrokesTakeAFewBytesAPoint)
{
    CViewRecording recording;
    constexpr int kGlyphs = 100000;
    for (int i = 0; i < kGlyphs; ++i) {
        // An "X" of 2 mm, 2.5 mm on from the one before, on a line far off the centre.
        const int32_t x = -2000000 + i % 160 * 25000, y = 1500000 - i / 160 * 30000;
        recording.MoveTo(x, y, 2);
        recording.LineTo(x + 20000, y + 20000);
        recording.MoveTo(x + 20000, y, 2);
        recording.LineTo(x, y + 20000);
    }
    const double bytesPerPoint = double(recording.GetRecordedBytes()) / (4.0 * kGlyphs);
    EXPECT_LT(bytesPerPoint, 8.0);
    // Every point is there.
    CCallLogDC log;
    ASSERT_TRUE(recording.Replay(&log));
    ASSERT_EQ(log.Calls().size(), 4u * kGlyphs);
    constexpr int kLast = kGlyphs - 1;
    EXPECT_EQ(log.Calls().back().text, "LineTo " + std::to_string(-2000000 + kLast % 160 * 25000) + " " +
                                           std::to_string(1500000 - kLast / 160 * 30000 + 20000));
}

}  // namespace
