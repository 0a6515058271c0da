// Composite component (CC-A / CC-B): rows against libzint's DBAR_STK_CC
// (2 columns) and DBAR_LTD_CC (3 columns), methods, sizes and failures.
#include "core/barcode/databar/RssEncoders.h"
#include "core/barcode/databar/internal/RssCompositeData.h"
#include "tests/support/barcode/ZintOracle.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// One composite as our text ("#" = FNC1) and as libzint's "[AI]" text.
struct Composite {
    std::string text;
    std::string zint;
};

// Counts the widths in front of the first zero. A real element is at least one module wide, so
// zero marks the unused tail; the bound covers a row without such a tail.
int ElementCount(const CompositeRow& row)
{
    int n = 0;
    while (n < kCompositeRowBytes && row[static_cast<std::size_t>(n)] != 0)
        ++n;
    return n;
}

// Picks the encoder by column count; any value other than 2 means three columns. The result is the
// number of rows, and 0 means the text was refused.
int Encode(int columns, std::string_view text, CompositeRows& rows)
{
    return columns == 2 ? EncodeComposite2(text, rows) : EncodeComposite3(text, rows);
}

// Compares our rows with libzint's: CC-A unless our size is CC-B, which is
// then forced alike. The composite rows come first in libzint's symbol; its
// runs span the first bar to the stop bar, ours add a light module at each
// end.
void ExpectRowsLikeZint(int columns, const Composite& c)
{
    SCOPED_TRACE(std::to_string(columns) + " columns: " + c.zint);
    CompositeRows rows{};
    const int n = Encode(columns, c.text, rows);
    // The largest CC-A has 12 rows in 2 columns and 8 in 3, while the smallest CC-B has 17 and 15,
    // so the row count alone tells the two apart. A refused text (n = 0) is tried as CC-A.
    const bool ccb = n > (columns == 2 ? 12 : 8);
    const int symbology = columns == 2 ? BARCODE_DBAR_STK_CC : BARCODE_DBAR_LTD_CC;
    // The last argument is the data of the linear symbol that libzint needs beneath the composite;
    // its rows are not compared.
    const qx::test::ZintSymbol z = qx::test::ZintEncode(symbology, c.zint, true, ccb ? 2 : 1, 0, 0, "0123456789012");
    // Codes below ZINT_ERROR are warnings and still come with a symbol. The one failure accepted
    // here is a text that is too long, and then our encoder must have refused it too.
    if (z.error >= ZINT_ERROR) {
        EXPECT_EQ(ZINT_ERROR_TOO_LONG, z.error) << z.errorText;
        EXPECT_EQ(0, n) << z.errorText;
        return;
    }
    const int linearRows = columns == 2 ? 4 : 2;  // separator band and linear rows
    // This also catches a text that we refuse and libzint accepts, since n would be 0.
    ASSERT_EQ(static_cast<int>(z.rows.size()) - linearRows, n);
    // Two columns: two codewords of 8 elements, two row address patterns of 6, the stop bar and
    // the two light modules make 31. The third codeword adds 8, which gives 39 for CC-A, and CC-B
    // has one more address pattern of 6, which gives 45.
    const int elements = columns == 2 ? 31 : ccb ? 45 : 39;
    for (int r = 0; r < n; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const CompositeRow& row = rows[static_cast<std::size_t>(r)];
        ASSERT_EQ(elements, ElementCount(row));
        EXPECT_EQ(1, row[0]);
        EXPECT_EQ(1, row[static_cast<std::size_t>(elements - 1)]);
        // Cuts off the light module at each end, so 31 elements become the 29 runs that libzint's
        // row has.
        const std::vector<int> ours(row.begin() + 1, row.begin() + elements - 1);
        EXPECT_EQ(qx::test::ZintRowRuns(z, r), ours);
    }
    // Rows after the last one must stay empty, because a reader of the array finds the end of a
    // row by its zeros.
    for (int r = n; r < kCompositeMaxRows; ++r)
        EXPECT_EQ(0, ElementCount(rows[static_cast<std::size_t>(r)]));
}

// Runs the data stage alone, without building rows, to see which encodation method the text leads
// to.
int Method(std::string_view text)
{
    qx::rss::CompositeData data;
    EXPECT_TRUE(qx::rss::EncodeCompositeData(text, data));
    return data.method;
}

TEST(RssCompositeTest, MethodsAndRowsMatchLibzint)
{
    struct Case {
        Composite c;
        int method;
    };
    // Method 10 is chosen for a text that starts with a date under (11) or (17), method 11 for
    // (90) with up to three digits and a capital letter, and 0 for the rest. A date always has six
    // digits, so no "#" follows it: "1199123110ABC" splits into 11, 991231, 10 and ABC.
    const Case cases[] = {
        {{"1199123110ABC", "[11]991231[10]ABC"}, 10},       // lot number follows: no FNC1
        {{"1199123121XYZ", "[11]991231[21]XYZ"}, 10},       // FNC1 implied before (21)
        {{"17050228", "[17]050228"}, 10},                   // FNC1 even with nothing after the date
        {{"1711033110A1#21X", "[17]110331[10]A1[21]X"}, 10},
        {{"9012BXYZ", "[90]12BXYZ"}, 11},                   // short form, alpha mode
        {{"9031B1234", "[90]31B1234"}, 11},                 // number above 30: long form, numeric mode
        {{"90123Z8a-b#21ABC", "[90]123Z8a-b[21]ABC"}, 11},  // long form, (21) implied
        {{"90D#8004123", "[90]D[8004]123"}, 11},            // (8004) implied
        {{"9012B9", "[90]12B9"}, 11},
        {{"99abc def!", "[99]abc def!"}, 0},
        {{"9912345", "[99]12345"}, 0},                      // last digit in 4 or 7 bits
        {{"21A1B2C3D4#99x%y&z(1)", "[21]A1B2C3D4[99]x%y&z(1)"}, 0},
        {{"2401234567890123456789#91XYZ", "[240]1234567890123456789[91]XYZ"}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.c.text);
        EXPECT_EQ(k.method, Method(k.c.text));
        ExpectRowsLikeZint(2, k.c);
        ExpectRowsLikeZint(3, k.c);
    }
}

TEST(RssCompositeTest, MethodChoiceEdges)
{
    // Near misses of methods 10 and 11, each of which must fall back to 0, next to the shortest
    // texts that still qualify.
    const std::pair<const char*, int> cases[] = {
        {"11991231", 10}, {"1199123", 0},     // a whole date is needed
        {"11991331ABC", 0}, {"11990031", 0},  // no month 13 or 0
        {"9001A", 0},                         // a leading zero would be lost
        {"90A", 11},      {"901234A", 0},     // up to three digits before the letter
        {"90#", 0},       {"9012", 0},
        {"10ABC123", 0},                      // a leading lot number alone stays general purpose
    };
    for (const auto& [text, method] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(method, Method(text));
        CompositeRows rows{};
        // Falling back to method 0 is no refusal: even "90#" and the impossible dates still give
        // rows.
        EXPECT_GT(EncodeComposite2(text, rows), 0);
    }
}

TEST(RssCompositeTest, SizesGrowThroughTheTableAndStopAtTheLargest)
{
    // The row counts that exist for each column count. The CC-A and CC-B sets do not overlap.
    const std::set<int> ccA2 = {5, 6, 7, 8, 9, 10, 12}, ccB2 = {17, 20, 23, 26};
    const std::set<int> ccA3 = {4, 5, 6, 7, 8}, ccB3 = {15, 20, 26, 32, 38, 44};
    for (const int columns : {2, 3}) {
        std::set<int> seen;
        // Lengths rise by one character at a time, so the row count may never drop, and after the
        // first refusal no longer text may fit again.
        int previous = 0;
        bool refused = false;
        for (int length = 1; length <= 130; ++length) {
            // ISO/IEC 646 text: about 8 bits a character.
            std::string text = "99";
            for (int i = 0; i < length; ++i)
                text += static_cast<char>('a' + i % 26);
            SCOPED_TRACE(std::to_string(columns) + " columns, " + text);
            CompositeRows rows{};
            const int n = Encode(columns, text, rows);
            if (n == 0) {
                refused = true;
                continue;
            }
            EXPECT_FALSE(refused) << "a longer text fits again";
            EXPECT_GE(n, previous);
            previous = n;
            seen.insert(n);
            qx::rss::CompositeData data;
            ASSERT_TRUE(qx::rss::EncodeCompositeData(text, data));
            // A single digit left over at the end is kept apart from the bit stream; it is counted
            // with the 4 bits of its short form.
            const int bits = data.bits.size + (data.lastDigit >= 0 ? 4 : 0);
            const bool ccA = columns == 2 ? ccA2.count(n) > 0 : ccA3.count(n) > 0;
            // The limit is the same for both column counts: 167 bits still fit the largest CC-A,
            // and 168 need a CC-B.
            EXPECT_EQ(bits <= 167, ccA) << bits << " bits";
            EXPECT_TRUE(ccA || (columns == 2 ? ccB2.count(n) : ccB3.count(n))) << n;
            // Every ninth length is enough for the costlier comparison. Refused lengths never get
            // here because of the continue above.
            if (length % 9 == 0 && length <= 90)  // libzint's limit for (99)
                ExpectRowsLikeZint(columns, {text, "[99]" + text.substr(2)});
        }
        EXPECT_TRUE(refused);
        // The set is sorted, so its ends are the smallest and the largest size met; both must be
        // the true ends of the table.
        EXPECT_EQ(columns == 2 ? 26 : 44, *seen.rbegin());
        EXPECT_EQ(columns == 2 ? 5 : 4, *seen.begin());
    }
    // More than 42 bytes in 2 columns: 45 bytes of ISO/IEC 646 text.
    CompositeRows rows{};
    EXPECT_EQ(0, EncodeComposite2("99" + std::string(48, 'x'), rows));
    // The same text fits three columns, so the refusal above comes from its size and not from its
    // characters.
    EXPECT_GT(EncodeComposite3("99" + std::string(48, 'x'), rows), 0);
}

TEST(RssCompositeTest, RandomElementStringsMatchLibzint)
{
    // A fixed seed, so a failing string turns up again on the next run.
    std::mt19937 random(20261213);
    const char* const ais[] = {"10", "11", "17", "21", "90", "91", "99", "240", "8004"};
    const std::string charset = "0123456789012345678901234567890123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                "abcdefghijklmnopqrstuvwxyz!\"%&'()*+,-./:;<=>?_ ";
    for (int i = 0; i < 150; ++i) {
        Composite c;
        const int count = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < count; ++k) {
            const std::string ai = ais[random() % std::size(ais)];
            std::string value;
            if (ai == "11" || ai == "17") {
                // Year 0 to 99, month 1 to 12 and day 0 to 28, a range that exists in every month;
                // day 00 stands for a date without a day. Both digits are written, so 7 becomes
                // "07".
                for (const auto v : {random() % 100, 1 + random() % 12, random() % 29}) {
                    value += static_cast<char>('0' + v / 10);
                    value += static_cast<char>('0' + v % 10);
                }
            } else {
                // Half of the (90) values start with a number from 1 to 999 and a capital letter,
                // the form that can lead to method 11; plain random text would seldom have it.
                if (ai == "90" && random() % 2)
                    value = std::to_string(1 + random() % 999) + static_cast<char>('A' + random() % 26);
                const int length = 1 + static_cast<int>(random() % 14);
                const std::size_t span = random() % 3 == 0 ? 10 : random() % 2 ? 36 : charset.size();
                for (int j = 0; j < length; ++j)
                    value += charset[random() % span];
            }
            c.zint += "[" + ai + "]" + value;
            c.text += ai + value;
            // A value of variable length needs FNC1 behind it unless it is the last one. The six
            // digits of a date end by themselves.
            if (ai != "11" && ai != "17" && k + 1 < count)
                c.text += '#';
        }
        if (c.text.rfind("10", 0) == 0)
            continue;  // libzint also compresses a leading (10); we keep method 0 there
        ExpectRowsLikeZint(2, c);
        ExpectRowsLikeZint(3, c);
    }
}

// The general-purpose encodation shared with RSS Expanded leaves ISO/IEC 646
// mode only when none of the next ten characters needs it.
TEST(RssCompositeTest, Iso646ModeLatchesBackOnlyBeforeTenPlainCharacters)
{
    // In "91a0YW336D:8#92x" the ':' is the eighth character after 'a' and needs ISO/IEC 646, so
    // the mode has to hold. In "91!ABCDEFGHIJK" the ten characters after '!' are A to J, which are
    // all plain.
    const Composite cases[] = {
        {"91a0YW336D:8#92x", "[91]a0YW336D:8[92]x"},
        {"91=X1#99e-8fd", "[91]=X1[99]e-8fd"},
        {"91!1234ABCDEFGHIJ", "[91]!1234ABCDEFGHIJ"},  // ten plain characters: back to numeric
        {"91!1234ABCDEFGHIj", "[91]!1234ABCDEFGHIj"},
        {"91!ABCDEFGHIJK", "[91]!ABCDEFGHIJK"},
    };
    for (const Composite& c : cases) {
        SCOPED_TRACE(c.text);
        RssExpandedWidths widths{};
        const int chars = EncodeRssExpanded(c.text, widths, false);
        ASSERT_GE(chars, 4);
        const qx::test::ZintSymbol z = qx::test::ZintEncode(BARCODE_DBAR_EXP, c.zint, true);
        ASSERT_LT(z.error, ZINT_ERROR) << z.errorText;
        const std::vector<int> runs = qx::test::ZintRowRuns(z, 0);
        // A full pair is two characters of 8 elements and a finder of 5, so 21; an odd last
        // character has just its finder, so 13. With 5 characters there are 3 pairs and 2 × 21 +
        // 13 = 55 elements.
        const int pairs = (chars + 1) / 2;
        const std::size_t count = static_cast<std::size_t>(chars % 2 ? (pairs - 1) * 21 + 13 : pairs * 21);
        // Keeps the ranges below inside the run list.
        ASSERT_GE(runs.size(), count + 1);
        // The first run is the bar of the left guard, which our widths leave out, so the
        // comparison starts one run later.
        EXPECT_EQ(std::vector<int>(runs.begin() + 1, runs.begin() + 1 + static_cast<std::ptrdiff_t>(count)),
                  std::vector<int>(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(count)));
        ExpectRowsLikeZint(2, c);
        ExpectRowsLikeZint(3, c);
    }
}

TEST(RssCompositeTest, SymbolSeparatorOnlyInCompositeData)
{
    std::string printed;
    RssExpandedWidths widths{};
    // The refusal is reported on standard output, so the capture must start before the call and
    // end before the text is compared.
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, EncodeRssExpanded("10AB^10CD", widths, false));
    printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ("\nillegal character in RSS Expanded data = '^'", printed);

    CompositeRows rows{};
    for (const char* text : {"10AB^10CD", "^", "^^", "12^", "9012B^99x", "1199123110A^21B"}) {
        SCOPED_TRACE(text);
        // 5 and 4 rows are the smallest sizes in 2 and 3 columns, so this asks that '^' is
        // accepted anywhere, even alone.
        EXPECT_GE(EncodeComposite2(text, rows), 5);
        EXPECT_GE(EncodeComposite3(text, rows), 4);
    }
    // Positions count from 0 and -1 means not found. FindIllegalCharacter lets '^' pass, so a
    // caller that must refuse it has to ask FindSymbolSeparator as well.
    EXPECT_EQ(4, FindSymbolSeparator("10AB^10CD"));
    EXPECT_EQ(-1, FindIllegalCharacter("10AB^10CD"));
}

TEST(RssCompositeTest, BadTextsGiveNoRows)
{
    // Characters outside the permitted set, then texts that are too long for the largest size. The
    // length 5 keeps the zero byte inside its string; without it the text would end at "10A" and
    // be valid.
    const std::string cases[] = {"10AB$", "$", "10A@B", "10A[B]", "10A\\B", "10a~b", std::string("10A\0B", 5),
                                 "10A\x80", "10\tX", std::string(5000, '1'), std::string(5000, 'a')};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 12));
        // Filled with a nonzero width first, so that rows left untouched by a refusal would count
        // as full instead of empty.
        CompositeRows rows;
        for (auto& row : rows)
            row.fill(7);
        EXPECT_EQ(0, EncodeComposite2(text, rows));
        EXPECT_EQ(0, ElementCount(rows[0])) << "stale rows are cleared";
        EXPECT_EQ(0, EncodeComposite3(text, rows));
    }
}

TEST(RssCompositeTest, CallsOnSeveralThreadsAgree)
{
    const std::vector<std::string> texts = {"1199123110ABC", "9012BXYZ", "99" + std::string(40, 'q'), "21A1B2C3D4"};
    // The reference rows are made on this thread before any other one starts.
    std::vector<std::array<CompositeRows, 2>> expected(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EncodeComposite2(texts[i], expected[i][0]);
        EncodeComposite3(texts[i], expected[i][1]);
    }
    std::vector<std::thread> threads;
    // One counter per thread, so no two threads write to the same element and no lock is needed.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Every thread calls this again, possibly at the same moment, so repeated and
            // concurrent calls must leave the tables intact.
            InitCompositeTables();
            for (int round = 0; round < 50; ++round)
                for (std::size_t i = 0; i < texts.size(); ++i) {
                    CompositeRows rows{};
                    // The shift by t lets the threads work on different texts at the same step:
                    // thread 0 starts with the first and thread 1 with the second. The 3-column
                    // call below is not shifted, so there they start on the same text.
                    EncodeComposite2(texts[(i + static_cast<std::size_t>(t)) % texts.size()], rows);
                    failures[static_cast<std::size_t>(t)] += rows != expected[(i + static_cast<std::size_t>(t)) % texts.size()][0];
                    EncodeComposite3(texts[i], rows);
                    failures[static_cast<std::size_t>(t)] += rows != expected[i][1];
                }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Read after all joins, when no thread can still change a counter.
    EXPECT_EQ(std::vector<int>(4, 0), failures);
}

}  // namespace
