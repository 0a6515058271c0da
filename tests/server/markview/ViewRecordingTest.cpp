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

// A text's picture is millions of short strokes: each point takes about a byte (a plain
// recording gives it three or four numbers of four bytes), also past the first of the blocks
// it lies in. Points anywhere on the field, which hardly compress, come back as well.
TEST_F(ViewRecordingTest, AJobOfManyBlocksIsKeptSmallAndComesBackWhole)
{
    constexpr int kGlyphs = 30000;
    // An "X" of 2 mm, 2.5 mm on from the one before, lines of 160 far off the centre.
    const auto text = [](PDC& dc) {
        for (int i = 0; i < kGlyphs; ++i) {
            const int32_t x = -2000000 + i % 160 * 25000, y = 1500000 - i / 160 * 30000;
            dc.MoveTo(x, y, 2);
            dc.LineTo(x + 20000, y + 20000);
            dc.MoveTo(x + 20000, y, 2);
            dc.LineTo(x, y + 20000);
        }
    };
    const auto scattered = [](PDC& dc) {
        uint32_t seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<int32_t>(seed % 5000001u) - 2500000;
        };
        for (int i = 0; i < kGlyphs; ++i) {
            dc.MoveTo(next(), next(), 3);
            dc.LineTo(next(), next());
            if (i % 1000 == 0)
                dc.SetParameter(ParamRef::Index(1 + i / 1000 % 12));
            dc.LineTo(next(), next());
        }
    };
    struct Case {
        const char* name;
        std::function<void(PDC&)> draw;
        std::size_t points;
        double bytesPerPoint;  // at most
    };
    const Case cases[] = {{"a text", text, 4u * kGlyphs, 1.0}, {"scattered points", scattered, 3u * kGlyphs, 8.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CViewRecording recording;
        c.draw(recording);
        EXPECT_LE(double(recording.GetRecordedBytes()) / double(c.points), c.bytesPerPoint);
        CCallLogDC drawn;
        c.draw(drawn);
        CCallLogDC replayed;
        ASSERT_TRUE(recording.Replay(&replayed));
        ASSERT_EQ(replayed.Calls().size(), drawn.Calls().size());
        EXPECT_TRUE(replayed.Lines() == drawn.Lines());
    }
}

}  // namespace
