/*
 * Exercises a drawing device that passes calls on to an optional target while recording them, and
 * later replays the recording into another device. Results are observed from outside: a call log
 * gives the calls as text lines with their objects, and an info device gives the extent drawn.
 * Parameter sets, options and parameters are copied into the recording, whereas the target
 * receives the caller's own objects. With nothing recorded, after a failure or while only passing
 * on, Replay returns false; Reset starts a fresh recording. Out-of-memory cases use the test
 * program's allocation switch, which must be turned off again before the expectations run.
 */
#include "core/devices/CCacheDC.h"

#include "core/devices/CInfoDC.h"
#include "core/model/CParameterSet.h"
#include "core/persist/CDrawOptions.h"
#include "tests/core/devices/DeviceTestKit.h"
#include "tests/support/CallLogDC.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using qx::test::CCallLogDC;

namespace {

using Extent = std::array<int32_t, 4>;

// Packs the four values into an array so that one expectation compares them all. The order is
// smallest x, smallest y, largest x, largest y: a line from 0,0 to 10,1 gives {0, 0, 10, 1}.
Extent CacheExtent(const CInfoDC& dc)
{
    Extent e{};
    dc.GetExtent(e[0], e[1], e[2], e[3]);
    return e;
}

// A cache without operations reports false from all three calls and sends nothing to the device.
TEST(CCacheDCTest, EmptyReplayIsFalse)
{
    CCacheDC cache;
    CCallLogDC log;
    EXPECT_FALSE(cache.Replay(&log));
    EXPECT_TRUE(log.Calls().empty());
    int32_t x = 0, y = 0;
    EXPECT_FALSE(cache.GetFirstPoint(x, y));
    EXPECT_FALSE(cache.Translate(1, 1, 1));
}

TEST(CCacheDCTest, ReplayGivesTheSameExtentAsDrawingDirectly)
{
    // Drawn without a cache, this is the reference for both the pass-through and the replay.
    CInfoDC direct;
    direct.MoveTo(0, 0, 2);
    direct.LineTo(10, 0);

    CInfoDC passed;
    CCacheDC cache;
    cache.SetTarget(&passed);
    cache.MoveTo(0, 0, 2);
    cache.LineTo(10, 0);
    EXPECT_EQ(CacheExtent(passed), CacheExtent(direct)) << "calls reach the target while recording";

    CInfoDC replayed;
    // A null device is refused without using up the recording, as the replay right after it still
    // succeeds.
    EXPECT_FALSE(cache.Replay(nullptr));
    ASSERT_TRUE(cache.Replay(&replayed));
    EXPECT_EQ(CacheExtent(replayed), CacheExtent(direct));
}

TEST(CCacheDCTest, EveryRecordedCallIsReplayedInOrder)
{
    auto set = qx::test::MakeParameterSet({{}, {}, {}});
    CDrawOptions options;
    options.m_iStyle = 3;
    CCallLogDC target;
    CCacheDC cache;
    // Set before the first call, so that the target's log holds the whole sequence.
    cache.SetTarget(&target);

    cache.SetParameterSet(set.get());
    cache.SetRotation(12.5f);
    cache.SetDrawOptions(&options);
    cache.SetProjectionDistance(1234.25f);
    cache.SetParameter(ParamRef::Index(3));
    cache.SetZOffset(-7);
    cache.MoveTo(1, 2, 2);
    cache.AddPoints(1);
    cache.LineTo(3, 4);
    cache.LineTo(5, 6);
    cache.JumpTo(7, 8);
    cache.JumpTo3D(9, 10, 11);
    // Passed on but not recorded.
    cache.Begin();
    cache.SetObjectSize(100, 200);
    cache.End();
    // Neither recorded nor passed on.
    cache.BeginLayer(1);
    cache.SetLayerDelay(5);
    cache.EndLayer();
    cache.SendControlByte(3);

    const std::vector<std::string> recorded = {
        "SetParameterSet set", "SetRotation 12.5", "SetDrawOptions options", "SetProjectionDistance 1234.25",
        "SetParameter 3",      "SetZOffset -7",    "MoveTo 1 2 2",           "AddPoints 1",
        "LineTo 3 4",          "LineTo 5 6",       "JumpTo 7 8",             "JumpTo3D 9 10 11",
    };
    // The target saw the twelve recorded calls and then the three that are only passed on, in the
    // order they were made. The replay below must give the twelve alone.
    std::vector<std::string> passed = recorded;
    passed.insert(passed.end(), {"Begin", "SetObjectSize 100 200", "End"});
    EXPECT_EQ(target.Lines(), passed);

    CCallLogDC replayed;
    ASSERT_TRUE(cache.Replay(&replayed));
    EXPECT_EQ(replayed.Lines(), recorded);
    // The replay hands over the cache's own copies.
    const auto calls = replayed.Calls();
    // Entries 0 and 2 are the parameter set and the options in the recorded order above. The
    // address must differ from the caller's object while the content matches.
    EXPECT_NE(calls[0].object, set.get());
    ASSERT_NE(replayed.GetParameterSet(), nullptr);
    EXPECT_EQ(replayed.GetParameterSet()->GetCount(), 3);
    EXPECT_NE(calls[2].object, &options);
    ASSERT_NE(replayed.GetDrawOptions(), nullptr);
    EXPECT_EQ(*replayed.GetDrawOptions(), options);
}

// Null is recorded as a call of its own, not skipped, so a replay also clears the set and the
// options on the receiving device.
TEST(CCacheDCTest, NullSetAndOptionsAreRecordedAsNull)
{
    CCacheDC cache;
    cache.SetParameterSet(nullptr);
    cache.SetDrawOptions(nullptr);
    CCallLogDC replayed;
    ASSERT_TRUE(cache.Replay(&replayed));
    EXPECT_EQ(replayed.Lines(), (std::vector<std::string>{"SetParameterSet null", "SetDrawOptions null"}));
}

TEST(CCacheDCTest, TranslateShiftsCoordinatesOnly)
{
    CCacheDC cache;
    cache.MoveTo(0, 0, 2);
    cache.LineTo(10, 0);
    cache.SetRotation(45.0f);
    cache.AddPoints(3);
    cache.JumpTo3D(1, 1, 1);
    cache.SetZOffset(100);
    cache.JumpTo(-5, 5);
    // The offsets lose their fractions toward zero before they are added, becoming 5, -3 and 2.
    // The last jump shows the order: 5 + (-3) gives 2, whereas cutting 5 - 3.7 = 1.3 afterwards
    // would give 1. The third value of MoveTo, the rotation and the point count stay as they are,
    // while the Z offset moves from 100 to 102.
    ASSERT_TRUE(cache.Translate(5.9f, -3.7f, 2.5f));
    CCallLogDC replayed;
    ASSERT_TRUE(cache.Replay(&replayed));
    EXPECT_EQ(replayed.Lines(),
              (std::vector<std::string>{"MoveTo 5 -3 2", "LineTo 15 -3", "SetRotation 45", "AddPoints 3",
                                        "JumpTo3D 6 -2 3", "SetZOffset 102", "JumpTo 0 2"}));
}

TEST(CCacheDCTest, ParameterCloneOutlivesTheOriginal)
{
    ParameterValues values;
    values.lineWidth = 321;
    auto original = std::make_unique<qx::test::CTestParameter>(values);
    original->SetUuid("a-parameter-uuid");
    original->SetIndex(4);
    // Taken as a string of its own, because the original is gone by the time it is compared.
    const std::string uuid = original->GetUuid();

    CCacheDC cache;
    cache.SetParameter(ParamRef::Object(original.get()));
    cache.MoveTo(0, 0, 1);
    // Kept for its address only; it must not be dereferenced once the original is released.
    const PParameter* passed = original.get();
    original.reset();

    CCallLogDC replayed;
    ASSERT_TRUE(cache.Replay(&replayed));
    const PParameter* clone = replayed.GetParameter();
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, passed);
    EXPECT_EQ(clone->GetLineWidth(), 321);
    EXPECT_EQ(clone->GetIndex(), 4);
    EXPECT_EQ(clone->GetUuid(), uuid) << "the clone carries the original's identity";
    // A second replay hands over the same clone.
    CCallLogDC again;
    // Cloning happens when the call is recorded, not at replay, so both replays give the same
    // address.
    ASSERT_TRUE(cache.Replay(&again));
    EXPECT_EQ(again.GetParameter(), clone);
}

TEST(CCacheDCTest, ResetKeepsTheCapacity)
{
    CCacheDC cache;
    // Each LineTo stores one operation and two values, so 60 calls need 60 and 120 places. That
    // exceeds the starting 50 and 100 and doubles each array once.
    for (int i = 0; i < 60; ++i)
        cache.LineTo(i, i);
    const std::size_t operations = cache.GetOperationCapacity();
    const std::size_t values = cache.GetValueCapacity();
    EXPECT_EQ(operations, 100u) << "50 doubled once";
    EXPECT_EQ(values, 200u) << "100 doubled once";
    // Only the contents go; the room stays for the next recording, which starts again from zero
    // operations.
    cache.Reset();
    EXPECT_EQ(cache.GetOperationCapacity(), operations);
    EXPECT_EQ(cache.GetValueCapacity(), values);
    EXPECT_EQ(cache.GetOperationCount(), 0u);
    CCallLogDC log;
    EXPECT_FALSE(cache.Replay(&log));
    cache.MoveTo(1, 1, 1);
    EXPECT_TRUE(cache.Replay(&log));
}

// Replaying also trims the cache's own arrays, each by its own count: 60 operations leave 69
// places, 120 values leave 129, and no objects leave 9.
TEST(CCacheDCTest, ReplayShrinksToCountPlusNine)
{
    CCacheDC cache;
    for (int i = 0; i < 60; ++i)
        cache.LineTo(i, i);
    CCallLogDC log;
    ASSERT_TRUE(cache.Replay(&log));
    EXPECT_EQ(cache.GetOperationCapacity(), 69u);
    EXPECT_EQ(cache.GetValueCapacity(), 129u);
    EXPECT_EQ(cache.GetObjectCapacity(), 9u);
    EXPECT_EQ(log.Calls().size(), 60u);
}

// The search passes over settings to the first positioning call. A 3-D jump ends it without a
// result, even when a plain MoveTo follows.
TEST(CCacheDCTest, FirstPoint)
{
    struct Case {
        const char* name;
        void (*record)(CCacheDC&);
        bool found;
        int32_t x, y;
    } cases[] = {
        {"after SetParameter",
         [](CCacheDC& c) {
             c.SetParameter(ParamRef::Index(2));
             c.MoveTo(7, 8, 2);
         },
         true, 7, 8},
        {"after settings",
         [](CCacheDC& c) {
             c.SetRotation(1.0f);
             c.AddPoints(2);
             c.SetParameterSet(nullptr);
             c.JumpTo(-1, -2);
         },
         true, -1, -2},
        {"a 3-D jump first", [](CCacheDC& c) {
             c.JumpTo3D(1, 2, 3);
             c.MoveTo(7, 8, 2);
         },
         false, 0, 0},
        {"no point", [](CCacheDC& c) { c.SetRotation(2.0f); }, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCacheDC cache;
        c.record(cache);
        int32_t x = 0, y = 0;
        EXPECT_EQ(cache.GetFirstPoint(x, y), c.found);
        // The coordinates are checked only when a point was found; otherwise just the return value
        // counts.
        if (c.found) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
    }
}

// State is read from the current target, so the answers change with it. Without one there are
// fixed replies: null objects and a projection distance of 200000.
TEST(CCacheDCTest, GettersAskTheTarget)
{
    auto set = qx::test::MakeParameterSet({{}});
    CCacheDC cache;
    EXPECT_EQ(cache.GetProjectionDistance(), 200000.0f);
    EXPECT_EQ(cache.GetParameter(), nullptr);
    EXPECT_EQ(cache.GetParameterSet(), nullptr);
    CCallLogDC target;
    target.m_fMinResolution = 3.0f;
    target.m_fMinCurveResolution = 4.0f;
    cache.SetTarget(&target);
    EXPECT_EQ(cache.GetTarget(), &target);
    cache.SetParameterSet(set.get());
    cache.SetRotation(90.0f);
    EXPECT_EQ(cache.GetParameterSet(), set.get());
    // Setting a parameter set also selects its first parameter; indices start at 1.
    EXPECT_EQ(cache.GetParameter(), set->GetParameter(1));
    EXPECT_EQ(cache.GetRotation(), 90.0f);
    EXPECT_EQ(cache.GetMinResolution(), 3.0f);
    EXPECT_EQ(cache.GetMinCurveResolution(), 4.0f);
    CInfoDC info;
    cache.SetTarget(&info);
    // The answer now comes from the info device, which has its own default of 2000000.
    EXPECT_EQ(cache.GetProjectionDistance(), 2000000.0f);
}

// A copy shares the target but none of the recorded operations, and the source can still replay
// afterwards.
TEST(CCacheDCTest, CopyStartsWithAnEmptyRecordingOfItsOwn)
{
    CCallLogDC target;
    CCacheDC cache;
    cache.SetTarget(&target);
    cache.SetParameter(ParamRef::Index(1));
    cache.MoveTo(1, 2, 1);
    CCacheDC copy(cache);
    EXPECT_EQ(copy.GetTarget(), &target);
    EXPECT_EQ(copy.GetOperationCount(), 0u);
    CCallLogDC log;
    EXPECT_FALSE(copy.Replay(&log));
    EXPECT_TRUE(cache.Replay(&log));
}

TEST(CCacheDCTest, OutOfMemoryDiscardsTheRecordingButNotTheDrawing)
{
    auto set = qx::test::MakeParameterSet({{}});
    CInfoDC target;
    CCacheDC cache;
    cache.SetTarget(&target);
    cache.SetParameterSet(set.get());
    // Recorded while memory is still available, so there is something to discard when the growth
    // fails.
    cache.MoveTo(0, 0, 200);

    // From here the next allocation on this thread throws. The set and the devices had to be built
    // before this.
    qx::test::FailAllocationsAfter(0);
    for (int i = 1; i < 200; ++i)
        cache.LineTo(i * 10, i);  // the values array must grow on the way
    cache.SetParameter(ParamRef::Object(set->GetParameter(1)));  // a clone cannot be made
    // Turned off before the expectations, since they and the call log need memory themselves.
    qx::test::FailAllocationsAfter(-1);

    EXPECT_TRUE(cache.IsFailed());
    EXPECT_EQ(cache.GetOperationCount(), 0u);
    Extent e = CacheExtent(target);
    // The last call was LineTo(1990, 199), from i = 199, so drawing went on after the recording
    // had failed.
    EXPECT_EQ(e, (Extent{0, 0, 1990, 199})) << "every call reached the target";
    CCallLogDC log;
    EXPECT_FALSE(cache.Replay(&log));
    EXPECT_FALSE(cache.Translate(1, 1, 1));

    // The failed state lasts until this call; afterwards the cache records normally.
    cache.Reset();
    EXPECT_FALSE(cache.IsFailed());
    cache.MoveTo(5, 5, 1);
    EXPECT_TRUE(cache.Replay(&log));
}

// Passing on only: every call (parameters and options too) reaches the target, nothing is
// copied or kept (the recording takes no room); after a reset it records again.
TEST(CCacheDCTest, PassingOnOnlyKeepsNothingUntilReset)
{
    auto set = qx::test::MakeParameterSet({{}});
    CDrawOptions options;
    CInfoDC target;
    CCacheDC cache;
    cache.SetTarget(&target);
    // Must come before the calls it is meant to keep out of the recording.
    cache.PassOnOnly();
    cache.SetParameterSet(set.get());
    cache.SetParameter(ParamRef::Object(set->GetParameter(1)));
    cache.SetDrawOptions(&options);
    cache.MoveTo(0, 0, 2);
    cache.LineTo(10, 1);

    // The target holds the caller's own addresses, which shows that no clone was put in between.
    EXPECT_EQ(target.GetParameterSet(), set.get());
    EXPECT_EQ(target.GetParameter(), set->GetParameter(1));
    EXPECT_EQ(target.GetDrawOptions(), &options);
    EXPECT_EQ(CacheExtent(target), (Extent{0, 0, 10, 1}));
    EXPECT_EQ(cache.GetOperationCount(), 0u);
    // Zero capacity, not just a zero count: the arrays were never allocated in this mode.
    EXPECT_EQ(cache.GetOperationCapacity(), 0u);
    EXPECT_EQ(cache.GetObjectCapacity(), 0u);
    CCallLogDC replayed;
    EXPECT_FALSE(cache.Replay(&replayed));
    EXPECT_TRUE(replayed.Calls().empty());

    // Reset ends the passing-on mode, so the MoveTo below is recorded and can be replayed.
    cache.Reset();
    cache.MoveTo(5, 5, 1);
    EXPECT_TRUE(cache.Replay(&replayed));
}

// Failing to copy a parameter set marks the recording as failed, just as failing to grow an array
// does, and it needs no target for that.
TEST(CCacheDCTest, CloneFailureAlsoFails)
{
    auto set = qx::test::MakeParameterSet({{}});
    CCacheDC cache;
    qx::test::FailAllocationsAfter(0);
    cache.SetParameterSet(set.get());
    qx::test::FailAllocationsAfter(-1);
    EXPECT_TRUE(cache.IsFailed());
}

}  // namespace
