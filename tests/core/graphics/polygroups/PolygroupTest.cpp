/*
 * Tests a group of contours whose points are packed as two 16-bit coordinates in one word.
 * Contours get in through BeginContour and AddPoint, the binary record read by Restore, the byte
 * records of ReadMcl or the plotter text given to ReadHpgl, and are unpacked into plain pairs for
 * comparison. BeginContour, or the last contour read, sets the current contour to which AddPoint
 * appends. A failed Restore or refused memory must leave the group as it was. The tests that swap
 * the global vector allocator have to put the old one back.
 */
#include "core/graphics/polygroups/CPolygroup.h"

#include "core/geometry/CTransMatrix.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/VectorAlloc.h"
#include "tests/support/CallLogDC.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<int, int>>;
using Contours = std::vector<Points>;

Contours ContoursOf(const CPolygroup& group)
{
    // Contours without points are kept as empty lists, so whole groups can be compared with one
    // equality.
    Contours out;
    for (int i = 0; i < group.GetContourCount(); ++i) {
        const auto contour = group.GetContour(i);
        Points points;
        for (int j = 0; j < contour->Count(); ++j)
            points.emplace_back(CPolygroup::UnpackX(*contour->GetAt(j)), CPolygroup::UnpackY(*contour->GetAt(j)));
        out.push_back(points);
    }
    return out;
}

void Fill(CPolygroup& group, const Contours& contours)
{
    // BeginContour places the first point itself, so each list passed here needs at least one
    // point. Contours are added to those the group already holds.
    for (const Points& points : contours) {
        group.BeginContour(points[0].first, points[0].second);
        for (std::size_t i = 1; i < points.size(); ++i)
            group.AddPoint(points[i].first, points[i].second);
    }
}

// Builds the string byte by byte because the records contain zero bytes, which would end a C
// string.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// Each value is cut to its low 32 bits and written highest byte first, so -1 becomes FF FF FF FF
// and negative counts can be written too.
std::string BigEndian(std::initializer_list<int64_t> words)
{
    std::string s;
    for (int64_t w : words) {
        const auto u = static_cast<uint32_t>(w);
        s += Bytes({int(u >> 24 & 0xFF), int(u >> 16 & 0xFF), int(u >> 8 & 0xFF), int(u & 0xFF)});
    }
    return s;
}

// One 5-byte MCL record.
std::string PolyMcl(int type, int x, int y)
{
    // The coordinates go low byte first, unlike those of the stored record: PolyMcl(3, -1, 5)
    // gives 03 FF FF 05 00.
    return Bytes({type, x & 0xFF, (x >> 8) & 0xFF, y & 0xFF, (y >> 8) & 0xFF});
}

TEST(Polygroup, PacksSixteenBitCoordinatesIntoOneWord)
{
    CPolygroup group;
    EXPECT_EQ(group.AddPoint(1, 1), 0);  // no contour begun
    EXPECT_TRUE(group.IsEmpty());

    group.BeginContour(0, 0);
    EXPECT_EQ(group.AddPoint(-1, 2), 1);
    const intptr_t word = *group.GetContour(0)->GetAt(1);
    // x fills the upper half and y the lower: -1 is FFFF and 2 is 0002. The cast drops the bits
    // above 32, which exist only where intptr_t is wider.
    EXPECT_EQ(static_cast<uint32_t>(word), 0xFFFF0002u);
    EXPECT_EQ(CPolygroup::UnpackX(word), -1);
    EXPECT_EQ(CPolygroup::UnpackY(word), 2);
    // Both ends of the range must survive; reading a half as unsigned would turn -32768 into
    // 32768.
    EXPECT_EQ(CPolygroup::UnpackX(CPolygroup::Pack(-32768, 32767)), -32768);
    EXPECT_EQ(CPolygroup::UnpackY(CPolygroup::Pack(-32768, 32767)), 32767);
    EXPECT_FALSE(group.IsEmpty());
}

TEST(Polygroup, RecordIsBigEndianAndRoundTrips)
{
    CPolygroup group;
    Fill(group, {{{1, 2}, {3, 4}}});
    COStream out;
    group.Store(out);
    // One contour, two points, then the packed words for (1, 2) and (3, 4), four bytes each.
    EXPECT_EQ(out.GetString(), Bytes({0, 0, 0, 1, 0, 0, 0, 2, 0, 1, 0, 2, 0, 3, 0, 4}));

    CPolygroup back;
    CIStream in(out.GetText());
    back.Restore(in);
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(ContoursOf(back), ContoursOf(group));
    // The last contour read is the current one.
    EXPECT_EQ(back.AddPoint(5, 6), 1);

    CPolygroup several;
    Fill(several, {{{-1, -2}}, {{32767, -32768}, {0, 0}, {7, 7}}});
    COStream out2;
    several.Store(out2);
    CPolygroup back2;
    CIStream in2(out2.GetText());
    back2.Restore(in2);
    EXPECT_EQ(ContoursOf(back2), ContoursOf(several));
}

// The record written for contours of every shape: one short contour, many of
// unequal length (the list grows many times), contours without points read
// back; what is read stores the same bytes and centres to the same points.
TEST(Polygroup, ContoursOfEveryShapeStoreAndReadBackAlike)
{
    Contours many;
    // The lengths follow 1 + (c * 7) % 23, so the first five contours have 1, 8, 15, 22 and 6
    // points.
    for (int c = 0; c < 40; ++c) {
        Points points;
        for (int j = 0; j <= (c * 7) % 23; ++j)
            points.emplace_back(c * 100 - j, j * 3 - c);
        many.push_back(points);
    }
    const std::vector<Contours> table = {
        {{{0, 0}, {65535 - 32768, 100}, {-32768, 32767}}},
        {{{5, 5}}},
        many,
    };
    for (const Contours& contours : table) {
        SCOPED_TRACE(contours.size());
        // A capacity of 1 makes the contour list grow from the second contour on.
        CPolygroup group(nullptr, 1);
        for (const Points& points : contours) {
            // The third argument gives the room for points, here the exact number that the contour
            // will hold.
            group.BeginContour(points[0].first, points[0].second, static_cast<int>(points.size()));
            for (std::size_t i = 1; i < points.size(); ++i)
                ASSERT_EQ(group.AddPoint(points[i].first, points[i].second), 1);
        }
        EXPECT_EQ(ContoursOf(group), contours);

        std::string expected = BigEndian({static_cast<int64_t>(contours.size())});
        for (const Points& points : contours) {
            expected += BigEndian({static_cast<int64_t>(points.size())});
            for (const auto& [x, y] : points)
                expected += BigEndian({CPolygroup::Pack(x, y)});
        }
        COStream out;
        group.Store(out);
        EXPECT_EQ(out.GetString(), expected);

        CPolygroup back;
        CIStream in(out.GetText());
        back.Restore(in);
        ASSERT_FALSE(in.fail());
        EXPECT_EQ(ContoursOf(back), contours);
        EXPECT_EQ(back.AddPoint(1, 2), 1);  // the last contour read is the current one
        EXPECT_EQ(ContoursOf(back).back().back(), std::make_pair(1, 2));
    }

    // Contours without points between others: kept when read, dropped by
    // Centre, and the last one kept stays the current one.
    CPolygroup gaps;
    const std::string record = BigEndian({4, 0, 2, 0x00010001, 0x00030003, 0, 1, 0x00050005});
    CIStream in(record);
    gaps.Restore(in);
    ASSERT_FALSE(in.fail());
    EXPECT_EQ(ContoursOf(gaps), (Contours{{}, {{1, 1}, {3, 3}}, {}, {{5, 5}}}));
    uint16_t w = 0, h = 0;
    gaps.Centre(w, h);
    EXPECT_EQ(w, 4);
    // x and y run from 1 to 5, so the size is 4 and each coordinate moves by -3: 1 becomes -2, 3
    // becomes 0 and 5 becomes 2.
    EXPECT_EQ(ContoursOf(gaps), (Contours{{{-2, -2}, {0, 0}}, {{2, 2}}}));
    EXPECT_EQ(gaps.AddPoint(0, 0), 1);
    EXPECT_EQ(ContoursOf(gaps).back(), (Points{{2, 2}, {0, 0}}));
}

// Where memory runs out the group stays as it was and says so.
TEST(Polygroup, RefusedBlocksLeaveTheGroupAsItWas)
{
    struct Refused {
        // The replacement allocator refuses each request, and the destructor puts the old one back
        // however the block is left.
        qx::ReallocFunction previous = qx::SetVectorRealloc([](void*, std::size_t) -> void* { return nullptr; });
        ~Refused() { qx::SetVectorRealloc(previous); }
    };
    CPolygroup fresh;
    {
        Refused refused;
        fresh.BeginContour(1, 1);
        EXPECT_EQ(fresh.AddPoint(2, 2), 0);
    }
    EXPECT_TRUE(fresh.IsEmpty());

    CPolygroup full(nullptr, 1);
    full.BeginContour(1, 1, 1);  // exactly one point's room
    const std::string record = BigEndian({1, 2, 0x00010001, 0x00020002});
    {
        Refused refused;
        // List and contour are both full, so this AddPoint and the BeginContour and Restore after
        // it need memory and must fail.
        EXPECT_EQ(full.AddPoint(2, 2), 0);
        full.BeginContour(3, 3);
        CIStream in(record);
        full.Restore(in);
        EXPECT_TRUE(in.fail());
    }
    EXPECT_EQ(ContoursOf(full), (Contours{{{1, 1}}}));
    // The refused contour (3, 3) never became the current one, so the point joins the first
    // contour.
    EXPECT_EQ(full.AddPoint(2, 2), 1);
    EXPECT_EQ(ContoursOf(full), (Contours{{{1, 1}, {2, 2}}}));
}

TEST(Polygroup, CountZeroRestoresAnEmptyObject)
{
    CPolygroup group;
    Fill(group, {{{1, 1}, {2, 2}}});
    const std::string record = BigEndian({0});
    CIStream in(record);
    group.Restore(in);
    EXPECT_FALSE(in.fail());
    EXPECT_TRUE(group.IsEmpty());
    // A count of 0 removes the list itself, and a group without a list stores as a count of 0
    // again.
    EXPECT_FALSE(group.HasContourList());
    COStream out;
    group.Store(out);
    EXPECT_EQ(out.GetString(), BigEndian({0}));
}

TEST(Polygroup, RegistryMakesCPWithCapacityFive)
{
    qx::RegisterPolygroupClass();
    auto object = PPersistent::CreateRegistered("CP", nullptr);
    ASSERT_NE(object, nullptr);
    auto* group = dynamic_cast<CPolygroup*>(object.get());
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->GetClassName(), "CP");
    EXPECT_EQ(group->GetCapacity(), 5);
    EXPECT_FALSE(group->HasUuid());
}

// Largest block asked of the vector allocator while a hostile record is read.
std::size_t g_largestRequest = 0;
// Notes the largest request and passes it on to realloc, so reading works as usual while it is
// measured.
void* Recording(void* block, std::size_t bytes)
{
    g_largestRequest = std::max(g_largestRequest, bytes);
    return std::realloc(block, bytes);
}

TEST(Polygroup, BadRecordsSetTheStreamBadAndChangeNothing)
{
    const struct {
        const char* what;
        std::string record;
    } cases[] = {
        {"huge contour count, 8 bytes", BigEndian({0x7FFFFFFF, 1})},
        {"huge point count", BigEndian({1, 0x7FFFFFFF, 0x00010002})},
        {"negative contour count", BigEndian({-1})},
        {"negative point count", BigEndian({1, -5})},
        {"point cut short", BigEndian({1, 2, 0x00010002}) + Bytes({0, 3})},
        {"count cut short", Bytes({0, 0})},
        {"nothing", std::string()},
        {"second contour missing", BigEndian({2, 1, 0x00010001})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPolygroup group;
        Fill(group, {{{9, 9}, {8, 8}}});
        g_largestRequest = 0;
        const auto previous = qx::SetVectorRealloc(&Recording);
        CIStream in(c.record);
        group.Restore(in);
        // The old allocator is put back before the checks, so no later test runs with the
        // recording one.
        qx::SetVectorRealloc(previous);
        EXPECT_TRUE(in.bad());
        EXPECT_EQ(ContoursOf(group), (Contours{{{9, 9}, {8, 8}}}));
        // The announced count must not decide the block size: 0x7FFFFFFF entries would ask for
        // gigabytes, while the bytes present fill only a few words.
        EXPECT_LE(g_largestRequest, 1024 * sizeof(intptr_t));
    }
}

TEST(Polygroup, CopiesAreDeepAndCarryTheBox)
{
    CPolygroup source(nullptr, 7);
    Fill(source, {{{1, 2}, {3, 4}}, {{5, 6}}});
    source.SetRefPoint(-3, -4);
    source.SetWidth(30);
    source.SetHeight(40);
    source.SetCombiningMark(true);
    source.SetName("glyph");

    CPolygroup constructed(source);
    CPolygroup assigned;
    assigned = source;
    CPolygroup viaAssign;
    viaAssign.Assign(source);
    auto byKind = source.CopyByKind();
    ASSERT_EQ(byKind->GetKind(), qx::ItemKind::Polygroup);
    const auto* kindCopy = dynamic_cast<const CPolygroup*>(byKind.get());
    ASSERT_NE(kindCopy, nullptr);

    // Each way of copying must carry contours, box and combining mark alike; name and capacity are
    // compared separately below for some of the copies.
    for (const CPolygroup* copy : std::vector<const CPolygroup*>{&constructed, &assigned, &viaAssign, kindCopy}) {
        EXPECT_EQ(ContoursOf(*copy), ContoursOf(source));
        EXPECT_EQ(copy->GetRefX(), -3);
        EXPECT_EQ(copy->GetRefY(), -4);
        EXPECT_EQ(copy->GetWidth(), 30);
        EXPECT_EQ(copy->GetHeight(), 40);
        EXPECT_TRUE(copy->IsCombiningMark());
        EXPECT_NE(copy->GetContour(0)->GetAt(0), source.GetContour(0)->GetAt(0));  // points of its own
    }
    EXPECT_EQ(assigned.GetName(), "glyph");
    EXPECT_EQ(viaAssign.GetName(), "glyph");
    EXPECT_EQ(assigned.GetCapacity(), 7);

    // Changing the copy leaves the source alone; self-assignment changes nothing.
    assigned.AddPoint(100, 100);
    EXPECT_EQ(ContoursOf(source), (Contours{{{1, 2}, {3, 4}}, {{5, 6}}}));
    assigned = *&assigned;
    EXPECT_EQ(ContoursOf(assigned).back().back(), std::make_pair(100, 100));

    // A source without contours empties the target.
    CPolygroup empty;
    assigned = empty;
    EXPECT_FALSE(assigned.HasContourList());
    EXPECT_EQ(source.NewOfKind()->GetKind(), qx::ItemKind::Polygroup);
}

TEST(Polygroup, DrawsOpenContoursAndSaturatesDevicePoints)
{
    CPolygroup group;
    Fill(group, {{{0, 0}, {10, 0}, {10, 10}}, {{-5, 5}, {5, -5}}});
    qx::test::CCallLogDC dc;
    const CTransMatrix t(2, 0, 0, 2, 100, 200);
    group.Draw(&dc, &t, 0, {}, {});
    // (10, 0) maps to (2 * 10 + 100, 200) = (120, 200). No line leads back to the first point, and
    // the count given to MoveTo includes the MoveTo point itself.
    EXPECT_EQ(dc.Lines(), (std::vector<std::string>{"MoveTo 100 200 3", "LineTo 120 200", "LineTo 120 220",
                                                    "MoveTo 90 210 2", "LineTo 110 190"}));

    dc.Clear();
    const CTransMatrix huge(1e9f, 0, 0, -1e9f, 0, 0);
    group.Draw(&dc, &huge, 0, {}, {});
    const auto& calls = dc.Calls();
    ASSERT_EQ(calls.size(), 5u);
    // 10 * 1e9 = 1e10 is beyond 32 bits, so it is held at the largest value; converting such a
    // float directly would be undefined behaviour.
    EXPECT_EQ(calls[1].values[0], std::numeric_limits<int32_t>::max());
    EXPECT_EQ(calls[3].values[0], std::numeric_limits<int32_t>::min());
    EXPECT_EQ(calls[3].values[1], std::numeric_limits<int32_t>::min());

    dc.Clear();
    group.Draw(&dc, nullptr, 0, {}, {});
    EXPECT_EQ(dc.Lines().front(), "MoveTo 0 0 3");
}

TEST(Polygroup, BoundingBoxCoversEveryPoint)
{
    CPolygroup group;
    int32_t a = 99, b = 99, c = 99, d = 99;
    group.GetBoundingBox(a, b, c, d, true, true);
    EXPECT_EQ(a, 99);  // no contour list: untouched

    Fill(group, {{{5, -7}, {12, 3}}, {{-4, 20}}});
    group.GetBoundingBox(a, b, c, d, true, true);
    // The order is lowest x, highest x, lowest y, highest y.
    EXPECT_EQ((std::vector<int32_t>{a, b, c, d}), (std::vector<int32_t>{-4, 12, -7, 20}));
    int32_t ya = 99, yb = 99;
    group.GetYExtent(ya, yb);
    EXPECT_EQ(ya, -7);
    EXPECT_EQ(yb, 20);
    a = b = 99;
    group.GetBoundingBox(a, b, c, d, false, false);
    EXPECT_EQ(a, 99);
}

TEST(Polygroup, ReadMclResults)
{
    // Types 1 and 2 move, 3 and 4 draw, and the even ones are relative to the current point. A
    // move alone makes no contour; the draw after it begins one at the current point. The result
    // is the last x reached, or -1 where the input ends after a single move or the first draw.
    // Since -1 can also be a real last x, it does not prove a failure. In the relative row x adds
    // up to 5 + 10 + 0 + 1 + 0 = 16.
    const struct {
        const char* what;
        std::string data;
        int result;
        Contours contours;
    } cases[] = {
        {"move, draw, draw", PolyMcl(1, 10, 10) + PolyMcl(3, 20, 10) + PolyMcl(3, 20, 20), 20, {{{10, 10}, {20, 10}, {20, 20}}}},
        {"draw, then a move and a stop byte", PolyMcl(1, 10, 10) + PolyMcl(3, 20, 10) + PolyMcl(1, 30, 0) + Bytes({0}), 30,
         {{{10, 10}, {20, 10}}}},
        {"moves only, then a stop byte", PolyMcl(1, 10, 10) + PolyMcl(1, 20, 10) + PolyMcl(1, 30, 0) + Bytes({0}), 30, {}},
        {"a single move", PolyMcl(1, 10, 10), -1, {}},
        {"ends right after the first draw", PolyMcl(1, 10, 10) + PolyMcl(3, 20, 10), -1, {{{10, 10}, {20, 10}}}},
        {"final x is -1", PolyMcl(1, 0, 0) + PolyMcl(3, -1, 5) + PolyMcl(5, 0, 0), -1, {{{0, 0}, {-1, 5}}}},
        {"empty input", std::string(), 0, {}},
        {"a byte outside 1..5 first", Bytes({7}) + PolyMcl(1, 1, 1), 0, {}},
        {"record cut short", PolyMcl(1, 10, 10) + PolyMcl(3, 20, 10) + Bytes({3, 1}), -1, {{{10, 10}, {20, 10}}}},
        {"relative records, repeated point dropped",
         PolyMcl(2, 5, 5) + PolyMcl(4, 10, 0) + PolyMcl(4, 0, 0) + PolyMcl(2, 1, 1) + PolyMcl(4, 0, -6) + Bytes({0}), 16,
         {{{5, 5}, {15, 5}}, {{16, 6}, {16, 0}}}},
        {"draw before any move starts at the origin", PolyMcl(3, 4, 4) + PolyMcl(3, 8, 0) + Bytes({0}), 8,
         {{{0, 0}, {4, 4}, {8, 0}}}},
        {"coordinates wrap at 16 bits", PolyMcl(1, 32767, 0) + PolyMcl(4, 1, 0) + Bytes({0}), -32768,
         {{{32767, 0}, {-32768, 0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPolygroup group;
        Fill(group, {{{1, 1}}});  // old contours are dropped
        CIStream in(c.data);
        EXPECT_EQ(group.ReadMcl(in), c.result);
        EXPECT_EQ(ContoursOf(group), c.contours);
    }
}

TEST(Polygroup, CentreMovesThePointsAroundTheOrigin)
{
    CPolygroup group;
    const std::string data = PolyMcl(1, 10, 10) + PolyMcl(3, 20, 10) + PolyMcl(3, 20, 20);
    CIStream in(data);
    group.ReadMcl(in);
    uint16_t w = 0, h = 0;
    group.Centre(w, h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 10);
    // x and y run from 10 to 20. The lower bound and half the size are taken off, so 10 becomes 10
    // - 10 - 5 = -5 and 20 becomes 5.
    EXPECT_EQ(ContoursOf(group), (Contours{{{-5, -5}, {5, -5}, {5, 5}}}));
    EXPECT_EQ(group.GetRefX(), -5);
    EXPECT_EQ(group.GetRefY(), -5);
    EXPECT_EQ(group.GetWidth(), 10);
    EXPECT_EQ(group.GetHeight(), 10);

    // Odd sizes: integer halves; contours without points are dropped.
    CPolygroup odd;
    Fill(odd, {{{0, 0}, {7, 3}}});
    // This record replaces the contour filled in above with an empty one and one from (0, 0) to
    // (7, 3).
    auto restoredEmpty = BigEndian({2, 0, 2, 0, 0x00070003});
    CIStream in2(restoredEmpty);
    odd.Restore(in2);
    ASSERT_EQ(odd.GetContourCount(), 2);
    odd.Centre(w, h);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 3);
    // 7 / 2 is 3 and 3 / 2 is 1, so the points lie unevenly around the origin: -3 to 4 and -1 to
    // 2.
    EXPECT_EQ(ContoursOf(odd), (Contours{{{-3, -1}, {4, 2}}}));
    EXPECT_EQ(odd.GetRefX(), -3);
    EXPECT_EQ(odd.GetRefY(), -1);

    // The full 16-bit range stays in range.
    CPolygroup wide;
    Fill(wide, {{{-32768, 0}, {32767, 0}}});
    wide.Centre(w, h);
    EXPECT_EQ(w, 65535);
    // Half of 65535 is 32767. The left point becomes 0 - 32767, but the right one would be 65535 -
    // 32767 = 32768 and is held at 32767.
    EXPECT_EQ(ContoursOf(wide), (Contours{{{-32767, 0}, {32767, 0}}}));
}

TEST(Polygroup, CentreOfNothing)
{
    uint16_t w = 77, h = 77;
    CPolygroup none;
    none.Centre(w, h);
    EXPECT_EQ(w, 77);  // no list: outputs untouched

    CPolygroup emptyList;
    // A move without a draw creates the list but puts nothing in it. Centre tells this from having
    // no list: it writes zeros and drops the list.
    const std::string data = PolyMcl(1, 5, 5) + Bytes({0});  // a list without contours
    CIStream in(data);
    emptyList.ReadMcl(in);
    ASSERT_TRUE(emptyList.HasContourList());
    emptyList.Centre(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_FALSE(emptyList.HasContourList());
}

Contours Hpgl(std::string_view text)
{
    // The return value is expected to be 0 even for text that draws nothing, so only the contours
    // tell the results apart.
    CPolygroup group;
    EXPECT_EQ(group.ReadHpgl(text), 0);
    return ContoursOf(group);
}

TEST(Polygroup, ReadHpglScalesToSixteenBits)
{
    // The largest absolute coordinate becomes 32767 and the rest follows in proportion, with
    // fractions cut off: 50 of 100 gives 16383.5, stored as 16383. The origin stays where it is.
    // In the relative row PD10,0 from (10, 10) reaches (20, 10), and 20 is the largest value.
    const struct {
        const char* text;
        Contours contours;
    } cases[] = {
        {"IN;PU0,0;PD100,0,100,100;", {{{0, 0}, {32767, 0}, {32767, 32767}}}},
        {"in;pu0,0;pd100,0,100,100;", {{{0, 0}, {32767, 0}, {32767, 32767}}}},
        {"IN;PU 0 , 0;PD 100,0 ,, 100,100", {{{0, 0}, {32767, 0}, {32767, 32767}}}},
        // unknown commands and stray characters are skipped
        {"IN;SP1;XX;PU0,0;LT;PD100,0;VS10;PD100,100;", {{{0, 0}, {32767, 0}, {32767, 32767}}}},
        // a bad number ends the pairs; the rest of the text is read as commands
        {"IN;PU0,0;PD100,0,abc,100;PD100,100;", {{{0, 0}, {32767, 0}, {32767, 32767}}}},
        {"IN;PU0,0;PD50,0,1e999,100;PD100,100;", {{{0, 0}, {16383, 0}, {32767, 32767}}}},
        // decimals in the C locale's form whatever the process locale
        {"PU0,0;PD0.5,0,1,1;", {{{0, 0}, {16383, 0}, {32767, 32767}}}},
        // relative pairs, pen up starts a new contour, repeated points are dropped
        {"PU10,10;PR;PD10,0,0,0,0,10;PU;PA0,0;PD0,-20;",
         {{{16383, 16383}, {32767, 16383}, {32767, 32767}}, {{0, 0}, {0, -32767}}}},
        // nothing drawn: no scale, no contours
        {"IN;PU100,100;", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Hpgl(c.text), c.contours);
    }
}

TEST(Polygroup, ReadHpglArcsAndCircles)
{
    // A quarter arc of radius 100 in 90/15 = 6 chords, then on along the pen.
    const Contours arc = Hpgl("PU100,0;PD;AA0,0,90,15;PD0,0;");
    // The start point, six chord ends and the final line make eight points. The end of the arc is
    // calculated and then cut to whole numbers, so its check allows a difference of 1.
    ASSERT_EQ(arc.size(), 1u);
    ASSERT_EQ(arc[0].size(), 8u);
    EXPECT_EQ(arc[0].front(), std::make_pair(32767, 0));
    EXPECT_NEAR(arc[0][6].first, 0, 1);
    EXPECT_NEAR(arc[0][6].second, 32767, 1);
    EXPECT_EQ(arc[0][7], std::make_pair(0, 0));

    // The same arc given relative to the current point.
    EXPECT_EQ(Hpgl("PU100,0;PD;AR-100,0,90,15;PD0,0;"), arc);

    // A circle: 360/5 = 72 chords starting at the centre + (r, 0); afterwards the
    // current point is the centre again and a new contour starts there.
    const Contours circle = Hpgl("PU0,0;PD;CI50;PD0,10;");
    ASSERT_EQ(circle.size(), 2u);
    EXPECT_EQ(circle[0].size(), 73u);
    EXPECT_EQ(circle[0].front(), std::make_pair(32767, 0));
    EXPECT_NEAR(circle[0].back().first, 32767, 1);
    // The radius of 50 is the largest extent, so 10 becomes 10 / 50 * 32767 = 6553.4, cut to 6553.
    EXPECT_EQ(circle[1], (Points{{0, 0}, {0, 6553}}));

    // With the pen up an arc only moves the current point; an arc without its
    // numbers is ignored.
    EXPECT_EQ(Hpgl("PU100,0;AA0,0,180;PD0,0;"), (Contours{{{-32767, 0}, {0, 0}}}));
    EXPECT_EQ(Hpgl("PU100,0;PD;AA0,0;PD0,0;"), (Contours{{{32767, 0}, {0, 0}}}));
}

TEST(Polygroup, ReadHpglFromTheStreamPosition)
{
    const std::string text = "HEADER|PU0,0;PD100,0;";
    CIStream in(text);
    char header[7];
    in.ReadBytes(header, 7);
    CPolygroup group;
    // Parsing starts behind the seven header bytes already read, so the header is not taken for
    // commands.
    group.ReadHpgl(in);
    EXPECT_EQ(ContoursOf(group), (Contours{{{0, 0}, {32767, 0}}}));
    EXPECT_FALSE(in.fail());
}

TEST(Polygroup, HostileHpglEndsQuicklyWithFinitePoints)
{
    const char* texts[] = {
        "PA10,0;PD;AA0,0,1e30;",
        "PA1e40,5;",
        "PA10,0;PD;AA0,0,-1e300,1e-300;CI1e300,1e-9;",
        "PD1e308,1e308;PR;PD1e308,1e308,1e308,1e308;",
        "PD;AA1e308,-1e308,360;AR1e-300,0,360;CI0;",
        "PA1e999,5;PD-nan,3;",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const auto start = std::chrono::steady_clock::now();
        CPolygroup group;
        group.ReadHpgl(text);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        int points = 0;
        for (int i = 0; i < group.GetContourCount(); ++i)
            points += group.GetContour(i)->Count();
        // The bound allows 7200 chords, so 7201 points, for each arc, and no text here has more
        // than three arcs or circles.
        EXPECT_LE(points, 3 * 7201);
    }
}

TEST(Polygroup, HpglArcPointsHaveABudget)
{
    // Each arc is 7200 chords; a few kilobytes of such arcs stop at the budget.
    std::string text = "PU1,0;PD;";
    for (int i = 0; i < 700; ++i)
        text += "AA0,0,3600,0.5;";
    CPolygroup group;
    group.ReadHpgl(text);
    long points = 0;
    for (int i = 0; i < group.GetContourCount(); ++i)
        points += group.GetContour(i)->Count();
    // 700 arcs of 3600 / 0.5 = 7200 chords would give 5,040,000 points. The limit is 1 << 22 =
    // 4,194,304, so the arcs stop before the text ends, and the points drawn until then are kept.
    EXPECT_GT(points, 4'000'000);
    EXPECT_LE(points, 1L << 22);
}

}  // namespace
