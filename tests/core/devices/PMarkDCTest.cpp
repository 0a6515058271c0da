/*
 * Checks which command words a marking device queues for drawing calls and parameter selections.
 * Most tests use a recording device, run a few calls on it and compare its text with the text of
 * the expected entries. Points pass through the length limits of the selected parameter, which
 * drop short steps and split long ones, and then through the lens correction. A selection sends
 * its own word and a flush, so tests that look only at the drawing clear the record first. A
 * counting device checks that drawing allocates no memory.
 */
#include "core/devices/PMarkDC.h"

#include "core/model/CParameterSet.h"
#include "tests/core/devices/DeviceTestKit.h"
#include "tests/support/RecordingMarkDC.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using qx::test::CRecordingMarkDC;
using Entry = CRecordingMarkDC::Entry;

namespace {

// Sent by MoveTo for the start of a polyline and by JumpTo.
constexpr uint32_t kJump = 0x420000;
// A point after which the polyline goes on, including the intermediate points of a split vector.
constexpr uint32_t kMark = 0x460000;
// The last announced point, which ends the polyline.
constexpr uint32_t kLast = 0x470000;

Entry Cmd(uint32_t word, int32_t x, int32_t y) { return CRecordingMarkDC::Command(word, x, y); }
Entry Word(uint32_t word) { return CRecordingMarkDC::Word(word); }
Entry Flush() { return CRecordingMarkDC::FlushMark(); }

// Both limits are in µm while points are in units of 0.1 µm, so a maximum of 100 splits vectors
// longer than 1000 units.
ParameterValues Limits(uint32_t minVector, uint32_t maxVector)
{
    ParameterValues values;
    values.minVector = minVector;
    values.maxVector = maxVector;
    return values;
}

// Replays the expected entries into a second recorder, so both sides of a comparison are formatted
// by the same code and a failure shows two readable lists.
std::string Describe(const std::vector<Entry>& entries)
{
    CRecordingMarkDC dc;
    for (const Entry& e : entries) {
        if (e.kind == Entry::kFlush)
            dc.Flush();
        else if (e.kind == Entry::kWord)
            dc.PushWord(e.word);
        else
            dc.PushCommand(e.word, e.x, e.y);
    }
    return dc.Text();
}

// Draws with the limits of a parameter (none: no parameter selected) and compares
// everything sent after the selection.
struct WordCase {
    const char* name;
    // When false, no set is attached and the limits field is not used.
    bool withLimits;
    ParameterValues limits;
    std::function<void(PMarkDC&)> draw;
    std::vector<Entry> expected;
};

TEST(PMarkDCTest, CommandWords)
{
    const WordCase cases[] = {
        {"three points, a fourth ignored", false, {},
         [](PMarkDC& dc) {
             dc.MoveTo(0, 0, 3);
             dc.LineTo(10, 0);
             dc.LineTo(20, 0);
             dc.LineTo(30, 0);
         },
         {Cmd(kJump, 0, 0), Cmd(kMark, 10, 0), Cmd(kLast, 20, 0)}},
        {"total 1 waits for AddPoints", false, {},
         [](PMarkDC& dc) {
             // The start already fills a total of 1, so (5, 0) is ignored. AddPoints raises the
             // total to 2, which makes (7, 0) the last point and (9, 0) one too many.
             dc.MoveTo(0, 0, 1);
             dc.LineTo(5, 0);
             dc.AddPoints(1);
             dc.LineTo(7, 0);
             dc.LineTo(9, 0);
         },
         {Cmd(kJump, 0, 0), Cmd(kLast, 7, 0)}},
        {"short step dropped, measured from the last point sent", true, Limits(5, 999999),
         [](PMarkDC& dc) {
             dc.MoveTo(0, 0, 4);
             dc.LineTo(20, 0);  // 2 µm: dropped
             dc.LineTo(45, 0);  // 4 µm from (0, 0), 2 µm from the dropped point
             dc.LineTo(47, 0);  // too short, but the last announced point
         },
         {Cmd(kJump, 0, 0), Cmd(kMark, 45, 0), Cmd(kLast, 47, 0)}},
        {"short step kept as the last point", true, Limits(5, 999999),
         [](PMarkDC& dc) {
             // 2 µm is below the minimum of 5, but the last announced point is sent regardless;
             // otherwise the polyline would never be ended.
             dc.MoveTo(0, 0, 2);
             dc.LineTo(20, 0);
         },
         {Cmd(kJump, 0, 0), Cmd(kLast, 20, 0)}},
        {"short steps counted: the last announced point ends the polyline", true, Limits(5, 999999),
         [](PMarkDC& dc) {
             // The dropped (20, 0) still uses up one of the three announced points, so (1000, 0)
             // is the last and (2000, 0) is ignored.
             dc.MoveTo(0, 0, 3);
             dc.LineTo(20, 0);
             dc.LineTo(1000, 0);
             dc.LineTo(2000, 0);
         },
         {Cmd(kJump, 0, 0), Cmd(kLast, 1000, 0)}},
        {"horizontal split at 1000 and 2000", true, Limits(0, 100),
         [](PMarkDC& dc) {
             dc.MoveTo(0, 0, 2);
             dc.LineTo(2500, 0);
         },
         {Cmd(kJump, 0, 0), Cmd(kMark, 1000, 0), Cmd(kMark, 2000, 0), Cmd(kLast, 2500, 0)}},
        {"vertical split downwards, exact multiple", true, Limits(0, 100),
         [](PMarkDC& dc) {
             // 3000 is exactly three steps. The third one is the end point itself, so no extra
             // piece of zero length follows it.
             dc.MoveTo(0, 0, 2);
             dc.LineTo(0, -3000);
         },
         {Cmd(kJump, 0, 0), Cmd(kMark, 0, -1000), Cmd(kMark, 0, -2000), Cmd(kLast, 0, -3000)}},
        {"45 degrees: steps of trunc(1000 / 1.2)", true, Limits(0, 100),
         [](PMarkDC& dc) {
             // Off the axes the step along the longer axis is the limit divided by 1.2: 1000 / 1.2
             // = 833.3, cut to 833. Three steps reach 2499, and the last piece covers the
             // remaining unit.
             dc.MoveTo(0, 0, 2);
             dc.LineTo(2500, 2500);
         },
         {Cmd(kJump, 0, 0), Cmd(kMark, 833, 833), Cmd(kMark, 1666, 1666), Cmd(kMark, 2499, 2499),
          Cmd(kLast, 2500, 2500)}},
        {"steep: y is the major axis", true, Limits(0, 100),
         [](PMarkDC& dc) {
             // The step in x is 833 * 1000 / 3000 = 277.7, cut to 277 and then added up, giving
             // 277, 554 and 831. The last piece goes to the exact end point, so the rounding does
             // not carry over into the next vector.
             dc.MoveTo(0, 0, 2);
             dc.LineTo(-1000, 3000);
         },
         {Cmd(kJump, 0, 0), Cmd(kMark, -277, 833), Cmd(kMark, -554, 1666), Cmd(kMark, -831, 2499),
          Cmd(kLast, -1000, 3000)}},
        {"L = 6000 steps 4999, not 5000", true, Limits(0, 600),
         [](PMarkDC& dc) {
             // The quotient 6000 / 1.2 comes out just under 5000 and is cut to 4999. In y, half of
             // that is cut to 2499 and doubled to 4998 for the second step.
             dc.MoveTo(0, 0, 2);
             dc.LineTo(10000, 5000);
         },
         {Cmd(kJump, 0, 0), Cmd(kMark, 4999, 2499), Cmd(kMark, 9998, 4998), Cmd(kLast, 10000, 5000)}},
        {"split pieces inside a polyline stay 0x460000", true, Limits(0, 100),
         [](PMarkDC& dc) {
             // The end of the first vector, (1500, 0), is not the end of the polyline, so it
             // carries the same word as the split point before it.
             dc.MoveTo(0, 0, 3);
             dc.LineTo(1500, 0);
             dc.LineTo(1500, 500);
         },
         {Cmd(kJump, 0, 0), Cmd(kMark, 1000, 0), Cmd(kMark, 1500, 0), Cmd(kLast, 1500, 500)}},
        {"jump", false, {}, [](PMarkDC& dc) { dc.JumpTo(-5, 6); }, {Cmd(kJump, -5, 6)}},
        {"layers", false, {},
         [](PMarkDC& dc) {
             // Only the low byte of the layer goes into the word. The flush comes with EndLayer,
             // not with BeginLayer.
             dc.BeginLayer(0x1FF);
             dc.EndLayer();
         },
         {Word(0x5400FF), Word(0x520000), Flush()}},
        {"control byte", false, {}, [](PMarkDC& dc) { dc.SendControlByte(0x1234); },
         {Word(0x1C0034), Flush()}},
        {"end", false, {}, [](PMarkDC& dc) { dc.End(); }, {Word(0x410000)}},
        {"block command", false, {}, [](PMarkDC& dc) { dc.SendBlockCommand(1, 2, 3, 4, 5); },
         {Word(0x490000), Word(1), Word(2), Word(3), Word(4), Word(5)}},
        {"silent calls", false, {},
         [](PMarkDC& dc) {
             // None of these calls may queue a word or a flush.
             dc.Begin();
             dc.JumpTo3D(1, 2, 3);
             dc.SetZOffset(4);
             dc.SetLayerDelay(5);
             dc.WaitForLayer();
             dc.Reserved();
             dc.IgnoreValue(6);
         },
         {}},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingMarkDC dc;
        auto set = qx::test::MakeParameterSet({c.limits});
        if (c.withLimits) {
            dc.SetParameterSet(set.get());
            dc.SetParameter(ParamRef::Index(1));
            // Removes the word and the flush that the selection itself has sent, so that only the
            // drawing is compared.
            dc.Clear();
        }
        c.draw(dc);
        EXPECT_EQ(dc.Text(), Describe(c.expected));
    }
}

TEST(PMarkDCTest, WordsInQueueOrder)
{
    CRecordingMarkDC dc;
    dc.MoveTo(0, 0, 2);
    dc.LineTo(10, -1);
    // A command takes three words: the command, x and y. Negative coordinates are stored in two's
    // complement, so -1 becomes 0xFFFFFFFF.
    EXPECT_EQ(dc.Words(), (std::vector<uint32_t>{0x420000, 0, 0, 0x470000, 10, 0xFFFFFFFF}));
    EXPECT_FALSE(dc.IsSimulation());
}

TEST(PMarkDCTest, PointsAreCompensatedButStepsUseTheDrawnPoints)
{
    CLensCompensation::Table table(CLensCompensation::kEntryCount, 32768);
    // The index is that of the x entry of grid node (256, 256), which lies at table point (0, 0).
    // Nodes are 16384 units apart, so the end point at -19990 is out of its reach and is sent
    // unchanged.
    table[2 * (512 * 256 + 256)] = 32769;  // +128 in x at (0, 0)
    CRecordingMarkDC dc;
    dc.SetLensTable(std::make_shared<const CLensCompensation::Table>(std::move(table)), false);
    auto set = qx::test::MakeParameterSet({Limits(0, 2000)});
    dc.SetParameterSet(set.get());
    dc.SetParameter(ParamRef::Index(1));
    dc.Clear();
    dc.MoveTo(0, 0, 2);
    // 1999 µm from the drawn (0, 0): whole; from the sent (128, 0) it would be split.
    dc.LineTo(-19990, 0);
    EXPECT_EQ(dc.Text(), Describe({Cmd(kJump, 128, 0), Cmd(kLast, -19990, 0)}));
}

struct SelectionCase {
    const char* name;
    // The set is handed over instead of attached beforehand, because several cases depend on when,
    // or whether, it is attached.
    std::function<void(PMarkDC&, const CParameterSet*)> run;
    std::vector<Entry> expected;
};

TEST(PMarkDCTest, ParameterSelection)
{
    const SelectionCase cases[] = {
        {"same parameter twice after Begin: one word and one Flush",
         [](PMarkDC& dc, const CParameterSet* set) {
             // Attaching the set makes index 1 current. The word carries the index less one, so
             // index 2 is sent as 0x450001, and the repeat is recognised and dropped.
             dc.SetParameterSet(set);
             dc.Begin();
             dc.SetParameter(ParamRef::Index(2));
             dc.SetParameter(ParamRef::Index(2));
         },
         {Word(0x450001), Flush()}},
        {"Begin arms the command again",
         [](PMarkDC& dc, const CParameterSet* set) {
             dc.SetParameterSet(set);
             dc.Begin();
             dc.SetParameter(ParamRef::Index(2));
             dc.Begin();
             dc.SetParameter(ParamRef::Index(2));
         },
         {Word(0x450001), Flush(), Word(0x450001), Flush()}},
        {"a change sends",
         [](PMarkDC& dc, const CParameterSet* set) {
             // The change from 2 to 1 sends again without a new Begin; the third call repeats the
             // selection and stays silent.
             dc.SetParameterSet(set);
             dc.SetParameter(ParamRef::Index(2));
             dc.SetParameter(ParamRef::Index(1));
             dc.SetParameter(ParamRef::Index(1));
         },
         {Word(0x450001), Flush(), Word(0x450000), Flush()}},
        {"without a set: index 1 only while armed, any other always",
         [](PMarkDC& dc, const CParameterSet*) {
             // A fresh device is already armed, so index 1 is sent once even without Begin. Index
             // 3 is sent on both calls.
             dc.SetParameter(ParamRef::Index(1));
             dc.SetParameter(ParamRef::Index(1));
             dc.SetParameter(ParamRef::Index(3));
             dc.SetParameter(ParamRef::Index(3));
         },
         {Word(0x450000), Flush(), Word(0x450002), Flush(), Word(0x450002), Flush()}},
        {"index beyond the set sends like one without a set",
         [](PMarkDC& dc, const CParameterSet* set) {
             // The set has two parameters, so index 9 finds none and its repeat is not recognised
             // as one: 0x450008 goes out twice.
             dc.SetParameterSet(set);
             dc.Begin();
             dc.SetParameter(ParamRef::Index(9));
             dc.SetParameter(ParamRef::Index(9));
         },
         {Word(0x450008), Flush(), Word(0x450008), Flush()}},
        {"after the forced command: a new set's parameter 1 counts as selected",
         [](PMarkDC& dc, const CParameterSet* set) {
             // The first selection uses up the armed state. Attaching the set then makes index 1
             // current, so selecting it is no change.
             dc.SetParameter(ParamRef::Index(2));
             dc.SetParameterSet(set);
             dc.SetParameter(ParamRef::Index(1));
         },
         {Word(0x450001), Flush()}},
        {"an object reference sends nothing",
         [](PMarkDC& dc, const CParameterSet* set) {
             // Nothing is sent although the device is still armed.
             dc.SetParameterSet(set);
             dc.SetParameter(ParamRef::Object(set->GetParameter(2)));
         },
         {}},
        {"index 0 (none) sends nothing and keeps the selection",
         [](PMarkDC& dc, const CParameterSet* set) {
             dc.SetParameterSet(set);
             dc.SetParameter(ParamRef::Index(2));
             // Index 2 stays selected through this call, so selecting it again is silent and only
             // the change to index 1 sends.
             dc.SetParameter(ParamRef());
             dc.SetParameter(ParamRef::Index(2));
             dc.SetParameter(ParamRef::Index(1));
         },
         {Word(0x450001), Flush(), Word(0x450000), Flush()}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto set = qx::test::MakeParameterSet({{}, {}});
        // Whether the next selection is forced is state of the device, so each case needs a fresh
        // one.
        CRecordingMarkDC dc;
        c.run(dc, set.get());
        EXPECT_EQ(dc.Text(), Describe(c.expected));
    }
}

TEST(PMarkDCTest, ParameterOutsideTheSimpleFamilySelectsNothing)
{
    auto set = qx::test::MakePlainParameterSet(2);
    CRecordingMarkDC dc;
    dc.SetParameterSet(set.get());
    dc.SetParameter(ParamRef::Index(2));
    EXPECT_EQ(dc.Text(), "");
    // Index 1 became current when the set was attached, and the rejected selection leaves it so.
    EXPECT_EQ(dc.GetCurrentParameter(), ParamRef::Index(1)) << "current parameter unchanged";
}

TEST(PMarkDCTest, VectorLimitsFollowTheSelection)
{
    auto set = qx::test::MakeParameterSet({Limits(5, 100), Limits(7, 0)});
    CRecordingMarkDC dc;
    dc.SetParameterSet(set.get());
    dc.SetParameter(ParamRef::Index(1));
    EXPECT_EQ(dc.GetMinVector(), 5);
    EXPECT_EQ(dc.GetMaxVector(), 100);

    // An object reference resets the limits and keeps the current parameter.
    dc.SetParameter(ParamRef::Object(set->GetParameter(1)));
    // 0 and 999999 are the limits that apply without a usable parameter: no step is too short, and
    // only vectors beyond 999999 µm are split.
    EXPECT_EQ(dc.GetMinVector(), 0);
    EXPECT_EQ(dc.GetMaxVector(), 999999);
    EXPECT_EQ(dc.GetCurrentParameter(), ParamRef::Index(1));

    // A maximum of 0 means no limit: a long vector is sent whole and the split
    // cannot run without end.
    dc.SetParameter(ParamRef::Index(2));
    EXPECT_EQ(dc.GetMinVector(), 7);
    EXPECT_EQ(dc.GetMaxVector(), 999999);
    dc.Clear();
    dc.MoveTo(0, 0, 2);
    // 5000000 units are 500000 µm, which is below the substituted limit of 999999, so one command
    // carries the whole vector.
    dc.LineTo(5000000, 0);
    EXPECT_EQ(dc.Text(), Describe({Cmd(kJump, 0, 0), Cmd(kLast, 5000000, 0)}));
}

TEST(PMarkDCTest, ReleaseLocksUnlocksBoth)
{
    CRecordingMarkDC dc;
    dc.m_WaitForLayer.Lock();
    dc.m_LockQueue.Lock();
    dc.ReleaseLocks();
    // An owner of -1 means that no thread holds the lock.
    EXPECT_EQ(dc.m_WaitForLayer.GetOwner(), -1);
    EXPECT_EQ(dc.m_LockQueue.GetOwner(), -1);
    dc.ReleaseLocks();  // releasing free locks is harmless
    EXPECT_EQ(dc.m_LockQueue.GetOwner(), -1);
}

TEST(PMarkDCTest, LayerByteIsRemembered)
{
    CRecordingMarkDC dc;
    dc.BeginLayer(0x1FF);
    EXPECT_EQ(dc.GetLayer(), 0xFF);
    dc.SetScriptActive(true);
    dc.SetScriptActive(false);
    // The single entry is the layer word; switching the script state on and off queues nothing.
    EXPECT_EQ(dc.Entries().size(), 1u);
}

// A queue that only counts, as a controller connection would hand the words on.
class CCountingMarkDC : public PMarkDC {
public:
    // The overrides only count and store nothing in a container, so an allocation seen by the test
    // comes from the device under test.
    void Flush() override { ++flushes; }
    void PushWord(uint32_t) override { ++words; }
    void PushCommand(uint32_t, int32_t x, int32_t) override { words += 3; last = x; }
    long words = 0;
    long flushes = 0;
    int32_t last = 0;
};

TEST(PMarkDCTest, DrawingAllocatesNothing)
{
    auto set = qx::test::MakeParameterSet({Limits(5, 100)});
    for (const bool bilinear : {false, true}) {
        SCOPED_TRACE(bilinear ? "bilinear table" : "identity table");
        CCountingMarkDC dc;
        if (bilinear)
            dc.SetLensTable(std::make_shared<const CLensCompensation::Table>(CLensCompensation::kEntryCount, 32768),
                            false);
        dc.SetParameterSet(set.get());
        // Read after the set and the table have been created, so that their allocations are not
        // counted.
        const long before = qx::test::AllocationCount();
        dc.Begin();
        dc.SetParameter(ParamRef::Index(1));
        // The total is the start point plus the 100000 lines below. Each line advances 1500 units
        // against a limit of 1000, so the splitting code runs as well.
        dc.MoveTo(0, 0, 100001);
        for (int i = 1; i <= 100000; ++i)
            dc.LineTo(i * 1500, (i % 2) * 700);
        dc.End();
        EXPECT_EQ(qx::test::AllocationCount(), before);
        // Each line sends at least one command of three words, which makes 300000, and the start
        // adds more. This guards against passing because nothing was drawn.
        EXPECT_GT(dc.words, 300000);
    }
}

}  // namespace
