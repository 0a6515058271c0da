// What is marked after a change of variable data is what a job made fresh with that value
// marks. For every symbology the template language offers, and for text lines, ring texts
// and matrix cells, a job whose prompt takes a seeded random sequence of values, shorter
// and longer in turn, draws after each change the same mark steps as a job whose template
// gave that value from the start; so does the copy the mark control makes for a marking.
#include "tests/core/orders/VariableDataKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using qx::test::CRecordingMarkDC;
using namespace qx::test::variabledata;

// The length of each value in turn: the template's own value of a length at random, the
// shortest, the longest, then shorter and longer by turns at random.
std::vector<int> Lengths(const ValueKind& kind, std::mt19937& random, int count)
{
    std::vector<int> lengths = {std::uniform_int_distribution<int>(kind.shortest, kind.longest)(random),
                                kind.shortest, kind.longest};
    while (static_cast<int>(lengths.size()) < count) {
        const int last = lengths.back();
        const bool shorter = lengths.size() % 2 == 1;
        int from = shorter ? kind.shortest : last + 1;
        int to = shorter ? last - 1 : kind.longest;
        if (from > to)
            from = to = shorter ? kind.longest : kind.shortest;
        lengths.push_back(std::uniform_int_distribution<int>(from, to)(random));
    }
    return lengths;
}

std::string RandomValue(const ValueKind& kind, int length, std::mt19937& random)
{
    std::string text;
    std::uniform_int_distribution<std::size_t> pick(0, kind.alphabet.size() - 1);
    for (int i = 0; i < length; ++i)
        text += kind.alphabet[pick(random)];
    return kind.make ? kind.make(text) : text;
}

// The job as it draws now and the copy a marking draws of it, against `want`.
void ExpectMarksAsFresh(Jobs& jobs, COrder& live, const CRecordingMarkDC& want)
{
    CRecordingMarkDC got;
    EXPECT_TRUE(Jobs::Draw(live, got));
    EXPECT_TRUE(got.Entries() == want.Entries()) << "the job: " << Difference(got, want);
    int result = 0;
    std::unique_ptr<COrder> copy = live.CreateCopy(&jobs.Database(), result, nullptr, nullptr, true);
    ASSERT_TRUE(copy);
    CRecordingMarkDC copied;
    EXPECT_TRUE(Jobs::Draw(*copy, copied));
    EXPECT_TRUE(copied.Entries() == want.Entries()) << "its marking copy: " << Difference(copied, want);
}

TEST(VariableDataTest, EveryChangeDrawsWhatAFreshJobDraws)
{
    const int kValues = 8;
    unsigned seed = 20240611;
    Jobs jobs;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
        std::mt19937 random(seed++);
        std::vector<std::string> values;
        for (int length : Lengths(c.values, random, kValues))
            values.push_back(RandomValue(c.values, length, random));
        int longest = 0;
        for (const std::string& v : values)
            longest = std::max(longest, static_cast<int>(v.size()));
        auto text = [&](const std::string& v) { return c.before + Field(longest, v) + c.after; };

        std::string name;
        COrder* live = jobs.Make(text(values.front()), &name);
        ASSERT_NE(live, nullptr);
        for (const std::string& value : values) {
            SCOPED_TRACE("value \"" + value + "\"");
            ASSERT_TRUE(jobs.Set(name, value));
            COrder* fresh = jobs.Make(text(value));
            ASSERT_NE(fresh, nullptr);
            CRecordingMarkDC want;
            EXPECT_TRUE(Jobs::Draw(*fresh, want));
            ASSERT_FALSE(want.Entries().empty());
            ExpectMarksAsFresh(jobs, *live, want);
        }
    }
}

// A serial without leading zeros that wraps gets shorter: after every marking the job,
// and the copy a marking draws, mark what a job starting at that number marks.
TEST(VariableDataTest, SerialsThatWrapDrawWhatAFreshJobDraws)
{
    const std::string places[] = {
        "ABS(5,5) \"SN \" ",
        "ABS(5,45) BC(BC128,0.3,10,10,OFF,NONE,OFF,1,2,1) ",
        "ABS(5,45) BC(BC39,0.3,10,10,OFF,DOWN,OFF,1.5,2.5,1) ",
        "ABS(5,45) IDMATRIX(ECC200) ",
    };
    auto text = [](const std::string& place, const std::string& start) {
        return place + "Serial(\"" + start + "\",\"1002\",1,1,nozero,0,9,\"sn\") \" END\"";
    };
    Jobs jobs;
    for (const std::string& place : places) {
        SCOPED_TRACE(place);
        COrder* live = jobs.Make(text(place, "998"));
        ASSERT_NE(live, nullptr);
        for (const char* shown : {"998", "999", "1000", "1001", "1002", "998", "999"}) {
            SCOPED_TRACE(shown);
            COrder* fresh = jobs.Make(text(place, shown));
            ASSERT_NE(fresh, nullptr);
            CRecordingMarkDC want;
            EXPECT_TRUE(Jobs::Draw(*fresh, want));
            ExpectMarksAsFresh(jobs, *live, want);
            live->MarkingDone(true);
        }
    }
}

// Text on a ring lays out from the glyphs it shows after a change, as a ring read with
// that text does: compressed onto the arc to the last step, centred or fitted with its
// spacing (aligned at the end and spread: the cases of the kit).
TEST(VariableDataTest, RingTextLaysOutFromTheGlyphsItShows)
{
    struct RingCase {
        const char* name;
        std::string before;
        std::string after;
        std::vector<std::string> values;
    };
    const std::vector<RingCase> cases = {
        {"compressed onto the arc", "ABS(20,20) RADIUS(10) RING(OUT,10) \"R \" ", " \" Z\"",
         {"03WZA", "395YI", "6ZCNDLV489C2E1FZ", "ZFDP", "LXS8OP7Q3S6X", "PVC"}},
        {"compressed, from the longest", "ABS(20,20) RADIUS(10) RING(OUT,10) \"R \" ", " \" Z\"",
         {"03WZY39A5", "IZ", "ZFDP", "LXS8OP6Q7S3XQPVC", "LXS8OP6Q7S3XQPV", "LXS8OP6Q7S3XQPVC"}},
        {"centred, spaced", "ABS(20,20) RADIUS(30) SPACING(d1.5) ALIGN(CENTER) RING(OUT,45,315) ", "",
         {"WWWWWWWW", "I", "WIWIWI", "MM"}},
        {"fitted", "ABS(20,20) RADIUS(12) SPACING(d0.5) ALIGN(FIT) RING(IN,90,0) ", "",
         {"ABCDEFGH", "AB", "ABCDEFGHIJ", "A", "ABCD"}},
    };
    Jobs jobs;
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.name);
        int longest = 0;
        for (const std::string& v : c.values)
            longest = std::max(longest, static_cast<int>(v.size()));
        auto text = [&](const std::string& v) { return c.before + Field(longest, v) + c.after; };
        std::string name;
        COrder* live = jobs.Make(text(c.values.front()), &name);
        ASSERT_NE(live, nullptr);
        for (const std::string& value : c.values) {
            SCOPED_TRACE("value \"" + value + "\"");
            ASSERT_TRUE(jobs.Set(name, value));
            COrder* fresh = jobs.Make(text(value));
            ASSERT_NE(fresh, nullptr);
            CRecordingMarkDC want;
            EXPECT_TRUE(Jobs::Draw(*fresh, want));
            ASSERT_FALSE(want.Entries().empty());
            ExpectMarksAsFresh(jobs, *live, want);
        }
    }
}

}  // namespace
