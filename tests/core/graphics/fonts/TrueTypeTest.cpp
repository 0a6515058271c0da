/*
 * Checks the reading of cmap tables and the conversion of native glyph outlines, first on
 * hand-built bytes and then on an installed face. The helpers write big-endian format-4 subtables,
 * which SwapCmapSubtable turns into 16-bit words; the array accessors and the glyph lookup then
 * work on those words alone. Many cases give counts, lengths or offsets that do not match the
 * data, and expect an empty array, glyph 0 or a refusal. The face tests compare lookups with those
 * of fontTools and check the glyph shapes and metrics of a logical font.
 */
#include "core/graphics/fonts/CodeTable.h"
#include "core/graphics/fonts/TrueTypeGlyphs.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphSpline.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "platform/process/Process.h"
#include "tests/core/graphics/fonts/NativeOutlineData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// Keeps the low 16 bits of v, so a negative delta may be passed as it is: -29 is written as FF E3.
void Be16(std::vector<std::uint8_t>& b, int v)
{
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

void Be32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    Be16(b, static_cast<int>(v >> 16));
    Be16(b, static_cast<int>(v & 0xFFFF));
}

// One segment of a format-4 map, with start and end both included. The delta is added to the code,
// or to the glyph found through the range offset, modulo 65536. A range offset of 0 means the
// delta alone is used; otherwise it counts bytes from its own entry to a glyph index word. The
// order of the members differs from the subtable, where the ends come first.
struct CmapSegment {
    int start, end, delta, rangeOffset;
};

// A format-4 subtable (big-endian bytes) of the segments and glyph index array.
std::vector<std::uint8_t> Format4(const std::vector<CmapSegment>& segments, const std::vector<int>& glyphs = {},
                                  int segCountX2 = -1)
{
    const int n = static_cast<int>(segments.size());
    std::vector<std::uint8_t> b;
    Be16(b, 4);
    // The length is 14 header bytes, the 2-byte pad word, four 2-byte arrays of n entries and the
    // glyph words: two segments without glyphs make 32.
    Be16(b, 16 + 8 * n + 2 * static_cast<int>(glyphs.size()));
    Be16(b, 0);
    // The field holds twice the segment count. A caller may pass another value to claim more
    // segments than are written; the length above stays true to the data.
    Be16(b, segCountX2 < 0 ? 2 * n : segCountX2);
    // The three binary search hints are left 0, so the lookups tested here must manage without
    // them.
    Be16(b, 0), Be16(b, 0), Be16(b, 0);
    for (const auto& s : segments) Be16(b, s.end);
    // The pad word between the ends and the starts; without it the three arrays behind it would
    // lie two bytes too low.
    Be16(b, 0);
    for (const auto& s : segments) Be16(b, s.start);
    for (const auto& s : segments) Be16(b, s.delta);
    for (const auto& s : segments) Be16(b, s.rangeOffset);
    // The glyph words follow the range offsets directly, which is what lets a range offset reach
    // them by counting on past the end of its own array.
    for (int g : glyphs) Be16(b, g);
    return b;
}

struct CmapRecord {
    int platform, encoding;
    std::vector<std::uint8_t> subtable;
};

std::vector<std::uint8_t> CmapTable(const std::vector<CmapRecord>& records)
{
    std::vector<std::uint8_t> b;
    Be16(b, 0);
    Be16(b, static_cast<int>(records.size()));
    // Offsets count from the start of the table. The first subtable follows the 4-byte header and
    // the 8-byte records, at 20 for two records, and the others follow in record order.
    std::uint32_t offset = 4 + 8 * static_cast<std::uint32_t>(records.size());
    for (const auto& r : records) {
        Be16(b, r.platform);
        Be16(b, r.encoding);
        Be32(b, offset);
        offset += static_cast<std::uint32_t>(r.subtable.size());
    }
    for (const auto& r : records)
        b.insert(b.end(), r.subtable.begin(), r.subtable.end());
    return b;
}

// The words of a subtable held in a block of exactly their size (ASan sees any
// read beyond it).
std::vector<std::uint16_t> Words(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint16_t> words;
    // An ASSERT would return without a value, which a function with a result does not allow, so a
    // failure is only recorded here.
    EXPECT_TRUE(SwapCmapSubtable(bytes, words));
    words.shrink_to_fit();
    return words;
}

// The closing segment of a format-4 map. Its delta of 1 takes 0xFFFF to 0 modulo 65536, the
// missing glyph.
const CmapSegment kEnd{0xFFFF, 0xFFFF, 1, 0};

}  // namespace

TEST(Cmap, EncodingIsThatOfTheFirstMicrosoftRecord)
{
    const auto sub = Format4({kEnd});
    struct Case {
        std::vector<CmapRecord> records;
        int encoding;
    } cases[] = {
        {{{3, 1, sub}, {3, 0, sub}}, 1},
        {{{3, 0, sub}, {3, 1, sub}}, 0},
        {{{0, 3, sub}, {3, 4, sub}, {3, 1, sub}}, 4},
        {{{0, 3, sub}, {1, 0, sub}, {3, 10, sub}}, -1},
        {{}, -1},
    };
    // Records of other platforms are passed over, and the order of the records decides between
    // several of platform 3. With encoding 10 as the only Microsoft record the answer is -1, as
    // for a table without records.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        EXPECT_EQ(GetFontCmapEncoding(CmapTable(c.records)), c.encoding);
    }
    auto cut = CmapTable({{3, 1, sub}});
    cut[3] = 9;  // nine records announced, one there
    // Twelve bytes are the header and one full record, without its subtable.
    cut.resize(12);
    // Ten bytes end inside the record's offset. Platform and encoding could still be read, yet the
    // incomplete record does not count.
    EXPECT_EQ(GetFontCmapEncoding(std::span(cut).first(10)), -1);
    EXPECT_EQ(GetFontCmapEncoding(std::span<const std::uint8_t>()), -1);
}

TEST(Cmap, LookupsUseTheLastUnicodeOrSymbolSubtable)
{
    // The two subtables differ in the delta alone: 0x41 gives glyph 0x42 through the first and
    // 0x43 through the second. Getting 0x43 in both orders shows that position decides and not the
    // encoding.
    const auto first = Format4({{0x41, 0x41, 1, 0}, kEnd});
    const auto second = Format4({{0x41, 0x41, 2, 0}, kEnd});
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order);
        const auto table = order == 0 ? CmapTable({{3, 1, first}, {3, 0, second}})
                                      : CmapTable({{3, 0, first}, {3, 1, second}});
        std::vector<std::uint16_t> words;
        ASSERT_TRUE(qx::ReadCmapFormat4(table, words));
        EXPECT_EQ(GetCmapGlyphIndex(words, 0x41), 0x43);
    }
    std::vector<std::uint16_t> words;
    auto format6 = Format4({kEnd});
    // Byte 1 is the low byte of the format word, so the subtable now calls itself format 6.
    format6[1] = 6;
    EXPECT_FALSE(qx::ReadCmapFormat4(CmapTable({{3, 1, format6}}), words));
    // A good format-4 subtable is not taken from a record of another platform.
    EXPECT_FALSE(qx::ReadCmapFormat4(CmapTable({{1, 0, Format4({kEnd})}}), words));
}

TEST(Cmap, GlyphIndexLookup)
{
    // Segment 0x20-0x7E by delta; 0xA0-0xA2 through the glyph index array
    // (range offset: from its own entry past the one after it to the array).
    const auto words = Words(Format4({{0x20, 0x7E, -29 & 0xFFFF, 0}, {0xA0, 0xA2, 10, 4}, kEnd}, {5, 0, 0xFFFF}));
    // 0x41 - 29 is 36. For 0xA0 the range offset of 4 steps over its own entry and that of the
    // closing segment to the glyph word 5, and the delta makes it 15. The word for 0xA1 is 0,
    // which means no glyph, and the delta is not added. For 0xA2, 0xFFFF + 10 wraps to 9. Codes
    // above 0xFFFF have no place in the map and give 0.
    struct Case {
        std::uint32_t code;
        int glyph;
    } cases[] = {
        {0x41, 36},  {0x20, 3},     {0x7E, 97},   {0x1F, 0},  {0x7F, 0},   {0x9F, 0},
        {0xA0, 15},  {0xA1, 0},     {0xA2, 9},    {0xA3, 0},  {0xFFFF, 0}, {0x10000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GetCmapGlyphIndex(words, c.code), c.glyph);
    }
}

TEST(Cmap, ArraysBeyondTheSubtableGiveZero)
{
    // A range offset pointing past the end, and segment counts too large for the
    // subtable: nothing is read beyond it.
    const auto farOffset = Words(Format4({{0x41, 0x45, 0, 200}, kEnd}, {7}));
    EXPECT_EQ(GetCmapGlyphIndex(farOffset, 0x41), 0);
    // The offset of 4 leads from the first of two entries to the one glyph word. With a delta of 0
    // that word, 7, is the result.
    const auto lastWord = Words(Format4({{0x41, 0x45, 0, 4}, kEnd}, {7}));
    EXPECT_EQ(GetCmapGlyphIndex(lastWord, 0x41), 7);
    EXPECT_EQ(GetCmapGlyphIndex(lastWord, 0x42), 0);  // one word past the array

    // The true value is 4. Already 6, three segments, needs 40 bytes where 32 exist, and then even
    // the arrays that would fit in part are given up.
    for (int segCountX2 : {6, 100, 0xFFFE}) {
        SCOPED_TRACE(segCountX2);
        const auto words = Words(Format4({{0x41, 0x45, 1, 0}, kEnd}, {}, segCountX2));
        EXPECT_EQ(GetCmapGlyphIndex(words, 0x41), 0);
        EXPECT_TRUE(GetCmapRangeOffsets(words).empty());
    }
    // The length field bounds the words as well as the bytes given.
    auto bytes = Format4({{0x41, 0x45, 1, 0}, kEnd});
    // Byte 3 is the low byte of the length. Twenty bytes make 10 words, ending behind the pad
    // word, so the starts, deltas and range offsets are outside although their bytes are in the
    // buffer.
    bytes[3] = 20;
    std::vector<std::uint16_t> words;
    ASSERT_TRUE(SwapCmapSubtable(bytes, words));
    EXPECT_EQ(words.size(), 10u);
    EXPECT_EQ(GetCmapGlyphIndex(words, 0x41), 0);
    // Twelve bytes do not hold the 14-byte header.
    EXPECT_FALSE(SwapCmapSubtable(std::span(bytes).first(12), words));
}

TEST(Cmap, AccessorsLocateTheFourArrays)
{
    // The eight values all differ, so a result tells both the array and the entry it came from.
    const auto words = Words(Format4({{1, 2, 3, 4}, {5, 6, 7, 8}}));
    EXPECT_EQ(GetCmapSegmentCount(words), 2);
    EXPECT_EQ(std::vector<int>(GetCmapSegmentEnds(words).begin(), GetCmapSegmentEnds(words).end()), (std::vector<int>{2, 6}));
    EXPECT_EQ(GetCmapSegmentStarts(words)[1], 5);
    EXPECT_EQ(GetCmapDeltas(words)[0], 3);
    EXPECT_EQ(GetCmapRangeOffsets(words)[1], 8);
}

// With two segments the ends take bytes 14 to 17, the pad word 18 and 19, the starts 20 to 23, the
// deltas 24 to 27 and the range offsets 28 to 31.
TEST(Cmap, TwoSegmentArraysLieAtTheirByteOffsetsAroundThePadWord)
{
    // Every array value differs from the pad word (0), so a misplaced array shows.
    const auto words = Words(Format4({{1, 2, 3, 4}, {5, 6, 7, 8}}));
    // Turns an array's place among the words into a byte offset, or -1 for an empty array, whose
    // data pointer need not point into the words.
    const auto offset = [&words](std::span<const std::uint16_t> array) {
        return array.empty() ? -1 : static_cast<int>(array.data() - words.data()) * 2;
    };
    EXPECT_EQ(offset(GetCmapSegmentEnds(words)), 14);
    EXPECT_EQ(offset(GetCmapSegmentStarts(words)), 20);
    EXPECT_EQ(offset(GetCmapDeltas(words)), 24);
    EXPECT_EQ(offset(GetCmapRangeOffsets(words)), 28);
    EXPECT_EQ(words[9], 0);  // the pad word at byte 18 belongs to no array
    for (auto array : {GetCmapSegmentEnds(words), GetCmapSegmentStarts(words), GetCmapDeltas(words),
                       GetCmapRangeOffsets(words)})
        EXPECT_EQ(array.size(), 2u);
}

TEST(Cmap, WithoutSegmentsOnlyTheGlyphWordsUpToTheLengthAreConverted)
{
    // Glyph index words from byte 16 to the length; two more words behind the length
    // stay outside the subtable.
    auto bytes = Format4({}, {0x0102, 0xA0B0, 0x7FFF});
    // 16 bytes of header and pad word plus three glyph words of 2 bytes.
    EXPECT_EQ((bytes[2] << 8) | bytes[3], 22);
    // Appended after the length was written, so the length still ends the subtable at byte 22,
    // which is 11 words.
    Be16(bytes, 0x1111), Be16(bytes, 0x2222);
    const auto words = Words(bytes);
    ASSERT_EQ(words.size(), 11u);
    EXPECT_EQ(GetCmapSegmentCount(words), 0);
    EXPECT_EQ(std::vector<int>(words.begin() + 8, words.end()), (std::vector<int>{0x0102, 0xA0B0, 0x7FFF}));
    for (auto array : {GetCmapSegmentEnds(words), GetCmapSegmentStarts(words), GetCmapDeltas(words),
                       GetCmapRangeOffsets(words)})
        EXPECT_TRUE(array.empty());
}

TEST(Cmap, AHeaderWhoseArraysDoNotFitIsRefused)
{
    // The header's segment count or length claims more than the subtable or the buffer
    // holds: the arrays come back empty and nothing outside the words is read (ASan
    // watches the exact-size blocks); a buffer shorter than the header is refused.
    struct Case {
        // A row sets the claimed segment count, the claimed length and the real buffer size
        // separately; arrays says whether all four arrays are expected or none.
        int segCountX2;  // -1: as built
        int length;      // -1: as built
        std::size_t bufferBytes;
        bool arrays;
    } cases[] = {
        {-1, -1, 32, true},         // two segments, exactly fitting
        {6, -1, 32, false},         // three segments claimed
        {0xFFFE, -1, 32, false},    // the largest count
        {-1, 30, 32, false},        // the length ends inside the range offsets
        {-1, 0xFFFF, 31, false},    // the buffer ends inside them
        {-1, 0xFFFF, 0xFFFF, true}, // a long buffer, the length bounds it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.segCountX2 << " " << c.length << " " << c.bufferBytes);
        auto bytes = Format4({{1, 2, 3, 4}, {5, 6, 7, 8}}, {}, c.segCountX2);
        if (c.length >= 0)
            bytes[2] = static_cast<std::uint8_t>(c.length >> 8), bytes[3] = static_cast<std::uint8_t>(c.length);
        // Cuts the 32 built bytes or fills up behind them with a non-zero byte. At 31 bytes only
        // 15 whole words remain where the four arrays need 16.
        bytes.resize(c.bufferBytes, 0x55);
        // Gives back spare capacity so that the block ends with the data; a read behind it would
        // otherwise stay within the allocation.
        bytes.shrink_to_fit();
        std::vector<std::uint16_t> words;
        ASSERT_TRUE(SwapCmapSubtable(bytes, words));
        words.shrink_to_fit();
        // The smaller of buffer and length field sets the limit, whichever of the two is cut
        // short.
        EXPECT_LE(words.size() * 2, std::min<std::size_t>(bytes.size(), static_cast<std::size_t>((bytes[2] << 8) | bytes[3])));
        for (auto array : {GetCmapSegmentEnds(words), GetCmapSegmentStarts(words), GetCmapDeltas(words),
                           GetCmapRangeOffsets(words)}) {
            EXPECT_EQ(!array.empty(), c.arrays);
            if (!array.empty()) {
                EXPECT_LE(array.data() + array.size(), words.data() + words.size());
            }
        }
    }
    // Filled beforehand, so that the empty vector at the end shows that a refusal clears the
    // output.
    std::vector<std::uint16_t> words{1, 2, 3};
    // One byte short of the 14-byte header.
    const std::vector<std::uint8_t> header(13, 0);
    EXPECT_FALSE(SwapCmapSubtable(header, words));
    EXPECT_TRUE(words.empty());
}

// ---------------------------------------------------------------- outlines

namespace {

using namespace qx::test;

std::unique_ptr<CGraphShape> Convert(const std::vector<std::uint8_t>& data)
{
    return ConvertNativeOutline(data.size(), data.data());
}

}  // namespace

TEST(NativeOutline, QuadraticRecordOfThreePointsGivesTwoCubics)
{
    // In a quadratic record the last point is the end point and those before it are control
    // points. Between two neighbouring controls, here (10,0) and (20,10), an implied curve point
    // lies halfway, so three points make two curves.
    const auto shape = Convert(Polygon(0, 0, {{2, {{10, 0}, {20, 10}, {20, 20}}}}));
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->GetPolygonCount(), 1);
    const CGraphPolygon* polygon = shape->GetPolygon(0);
    EXPECT_TRUE(polygon->m_bClosed);
    ASSERT_EQ(polygon->GetPrimitiveCount(), 2);
    auto* first = dynamic_cast<CGraphSpline*>(polygon->GetPrimitive(0));
    auto* second = dynamic_cast<CGraphSpline*>(polygon->GetPrimitive(1));
    ASSERT_TRUE(first && second);
    // First: from (0,0) with control (10,0) to the midpoint (15,5), raised to cubic.
    EXPECT_FLOAT_EQ(first->GetPoint(0).x, 0.0f);
    // Two thirds of the way from each end to the control (10,0): 0 + 20/3 at the start, 15 - 10/3
    // = 35/3 at the end.
    EXPECT_FLOAT_EQ(first->GetPoint(1).x, 20.0f / 3);
    EXPECT_FLOAT_EQ(first->GetPoint(2).x, 35.0f / 3);
    EXPECT_FLOAT_EQ(first->GetPoint(2).y, 5.0f / 3);
    EXPECT_FLOAT_EQ(first->GetPoint(3).x, 15.0f);
    EXPECT_FLOAT_EQ(first->GetPoint(3).y, 5.0f);
    // The second curve starts at the midpoint where the first one ended, so the outline has no
    // gap.
    EXPECT_FLOAT_EQ(second->GetPoint(0).x, 15.0f);
    EXPECT_FLOAT_EQ(second->GetPoint(3).x, 20.0f);
    EXPECT_FLOAT_EQ(second->GetPoint(3).y, 20.0f);
}

TEST(NativeOutline, LinesPolygonsAndRefusals)
{
    auto two = Polygon(0, 0, {{1, {{10, 0}, {10, 10}}}});
    const auto other = Polygon(5, 5, {{1, {{6, 5}}}, {2, {{7, 7}, {5, 5}}}});
    // Polygons lie back to back in the data, and the size in each header leads to the next one.
    two.insert(two.end(), other.begin(), other.end());
    const auto shape = Convert(two);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->GetPolygonCount(), 2);
    EXPECT_EQ(shape->GetPolygon(0)->GetPrimitiveCount(), 2);  // no closing segment
    auto* line = dynamic_cast<CGraphVector*>(shape->GetPolygon(0)->GetPrimitive(1));
    ASSERT_NE(line, nullptr);
    EXPECT_FLOAT_EQ(line->X0(), 10.0f);
    EXPECT_FLOAT_EQ(line->Y1(), 10.0f);
    // One line to (6,5) and one curve with the control (7,7) back to (5,5).
    EXPECT_EQ(shape->GetPolygon(1)->GetPrimitiveCount(), 2);

    // No data is a valid outline without contours and differs from a refusal, which gives null.
    auto empty = Convert({});
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetPolygonCount(), 0);

    auto cut = Polygon(0, 0, {{1, {{10, 0}, {10, 10}}}});
    cut.resize(cut.size() - 4);  // the polygon claims more than there is
    // One bad record refuses the whole outline: in the second entry a valid line comes before the
    // unknown type 7, and no partial shape is returned.
    const std::vector<std::vector<std::uint8_t>> refused = {
        Polygon(0, 0, {{3, {{1, 1}, {2, 2}, {3, 3}}}}),
        Polygon(0, 0, {{1, {{1, 1}}}, {7, {{1, 1}}}}),
        cut,
    };
    for (const auto& data : refused)
        EXPECT_EQ(Convert(data), nullptr);
}

// ---------------------------------------------------------------- system faces

namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The process id keeps test processes that run at the same time from sharing a file.
std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()))).string();
}

}  // namespace

TEST(SystemFace, CmapLookupsMatchFontTools)
{
    qx::FontLibrary library;
    auto face = library.OpenFile(kDejaVuSans);
    ASSERT_NE(face, nullptr);
    const std::string out = TempPath("qx-cmap-");
    // Writes one line with code and glyph index for each entry of the (3, 1) subtable, the kind of
    // record the encoding check below expects in the face.
    const char* script =
        "import sys\n"
        "from fontTools.ttLib import TTFont\n"
        "f = TTFont(sys.argv[1])\n"
        "t = f['cmap'].getcmap(3, 1)\n"
        "with open(sys.argv[2], 'w') as o:\n"
        "    for c, n in sorted(t.cmap.items()):\n"
        "        o.write('%d %d\\n' % (c, f.getGlyphID(n)))\n";
    const auto run = qx::platform::RunAndWait({"/usr/bin/python3", "-c", script, kDejaVuSans, out}, std::chrono::seconds(60));
    // A missing interpreter or module skips the test, since there is then nothing to compare with.
    if (!run.started || run.exitCode != 0)
        GTEST_SKIP() << "python3-fonttools is not usable";
    std::map<std::uint32_t, int> expected;
    std::ifstream in(out);
    std::uint32_t code = 0;
    int glyph = 0;
    while (in >> code >> glyph)
        expected[code] = glyph;
    // Removed before the next assertion, which would leave the function on failure.
    std::remove(out.c_str());
    ASSERT_GT(expected.size(), 3000u);

    EXPECT_EQ(GetFontCmapEncoding(face.get()), 1);
    std::vector<std::uint8_t> table;
    std::vector<std::uint16_t> words;
    ASSERT_TRUE(face->GetTable(qx::kCmapTag, table));
    ASSERT_TRUE(qx::ReadCmapFormat4(table, words));
    int mismatches = 0;
    // 0xFFFF is left out; it belongs to the closing segment and is no character.
    for (std::uint32_t c = 0; c < 0xFFFF; ++c) {
        auto it = expected.find(c);
        const int want = it == expected.end() ? 0 : it->second;
        // The counter goes up for each mismatch, but only the first four are printed, so a broken
        // lookup does not flood the log.
        if (GetCmapGlyphIndex(words, c) != want && ++mismatches < 5)
            ADD_FAILURE() << "code " << c << ": " << GetCmapGlyphIndex(words, c) << " != " << want;
    }
    EXPECT_EQ(mismatches, 0);

    // The code table keeps exactly the codes with a glyph; the Unicode ranges
    // mark the same BMP codes.
    std::vector<std::int32_t> all(qx::kCodeTableSize, 1), marked(qx::kCodeTableSize, 0);
    // The two calls work in opposite directions: this one clears entries from a table full of
    // ones, MarkGlyphSetCodes sets entries in a table of zeros. Both must end with the same set of
    // codes.
    ASSERT_TRUE(ClearCodesWithoutGlyph(face.get(), all.data()));
    const auto ranges = face->GetUnicodeRanges();
    ASSERT_TRUE(MarkGlyphSetCodes(&ranges, marked.data()));
    for (std::uint32_t c = 0; c < 0xFFFF; ++c) {
        const int has = expected.count(c) ? 1 : 0;
        ASSERT_EQ(all[c], has) << c;
        ASSERT_EQ(marked[c], has) << c;
    }
    EXPECT_FALSE(ClearCodesWithoutGlyph(nullptr, all.data()));
    EXPECT_FALSE(MarkGlyphSetCodes(nullptr, all.data()));
}

TEST(SystemFace, LogicalFontOfAFaceName)
{
    const auto font = MakeSystemLogFont("DejaVu Sans");
    EXPECT_EQ(font->faceName, u"DejaVu Sans");
    EXPECT_EQ(font->height, 10000);
    EXPECT_EQ(font->weight, 400);
    EXPECT_EQ(font->quality, 2);
    EXPECT_EQ(font->charSet, 1);
    // A logical font's face name has room for 32 units with the terminator, so a longer name is
    // cut to 31.
    EXPECT_EQ(MakeSystemLogFont(std::string(40, 'x'))->faceName.size(), 31u);
}

TEST(SystemFace, GlyphShapesOfTrueTypeFaces)
{
    qx::FontLibrary library;
    const auto font = MakeSystemLogFont("DejaVu Sans");
    qx::GlyphMetrics metrics;
    auto shape = GetGlyphShape(font.get(), 'O', metrics, library);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetPolygonCount(), 2);  // outer and inner contour
    EXPECT_EQ(metrics.blackBoxY, 8591u);      // em height at the 10000 cell
    EXPECT_GT(metrics.blackBoxX, 0u);
    // blackBoxX is unsigned and cellIncX signed; the cast keeps the comparison signed.
    EXPECT_GT(metrics.cellIncX, static_cast<std::int16_t>(metrics.blackBoxX));

    // A code without glyph, and a control character, give nothing.
    EXPECT_EQ(GetGlyphShape(font.get(), 0x4E00, metrics, library), nullptr);
    EXPECT_EQ(GetGlyphShape(nullptr, 'A', metrics, library), nullptr);
    // The space has an outline without contours.
    auto space = GetGlyphShape(font.get(), ' ', metrics, library);
    // Unlike a code without a glyph, which gives null, the space gives a shape that merely has no
    // polygons.
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->GetPolygonCount(), 0);
    // The width reported for an outline without contours is 1 and not 0.
    EXPECT_EQ(metrics.blackBoxX, 1u);
}
