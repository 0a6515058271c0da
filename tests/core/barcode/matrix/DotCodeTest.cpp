/*
 * Tests a DotCode encoder with GoogleTest, from the choice of codewords to the finished dots.
 * Encode runs a sizing call, allocates the buffer, then runs a rendering call and keeps its
 * printed diagnostics, from which NumbersAfter extracts codeword lists. ReadSequence goes the
 * other way, from dots back to codewords, and SyndromesZero checks their error correction, so the
 * printed sequence and the drawn symbol vouch for each other. Two tests compare dots with libzint,
 * and one runs the encoder on two threads at once, calling it directly because stdout capture is
 * process-wide.
 */
#include "core/barcode/matrix/DotCodeEncode.h"
#include "core/barcode/matrix/internal/DotCodeSymbol.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <algorithm>
#include <bitset>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// After a refusal size is -1 and bits stays empty, so Dot must not be called; width and height
// still hold what the encoder reported.
struct Encoded {
    int32_t size = 0;  // the sizing pass's result
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bits;
    std::string diagnostics;

    // Rows start on whole bytes, leftmost dot in the top bit. With width 10 a row takes 2 bytes,
    // so Dot(9, 1) reads byte 1 * 2 + 1 = 3 and shifts it right by 7 - 1 = 6.
    bool Dot(int x, int y) const { return (bits[y * ((width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1; }
};

// The tests fill this by position, as in {0, 0, false, true} for rawFnc1, so the field order
// matters. For "A", {-9, -14} gives exactly 9 x 14, while the positive pair {1, 1} without
// fixedSize ends as 12 x 11.
struct Settings {
    int rows = 0;
    int columns = 0;
    bool fixedSize = false;
    bool rawFnc1 = false;
    // -1 leaves the choice to the encoder; the tests force a mask with 0 to 3.
    int mask = -1;
};

Encoded Encode(const std::string& text, const Settings& settings = {})
{
    // The input points into text and carries its length, so NUL bytes and bytes above 127 get
    // through.
    DotCodeInput input{reinterpret_cast<const unsigned char*>(text.data()),
                       static_cast<int32_t>(text.size()), settings.rows, settings.columns};
    DotCodeOutput output;
    Encoded result;
    result.size = DotCodeEncode(input, output, settings.fixedSize, settings.rawFnc1, settings.mask, 0, false);
    result.width = output.width;
    result.height = output.height;
    // The dimensions are copied before this return, which lets a test check the size reported
    // along with a refusal.
    if (result.size <= 0)
        return result;
    result.bits.assign(static_cast<size_t>(result.size), 0xA5);  // render must clear it
    output.bits = result.bits.data();
    // GoogleTest allows one stdout capture at a time, so it is opened just for the rendering call
    // and closed before anything else can start another.
    testing::internal::CaptureStdout();
    int32_t second = DotCodeEncode(input, output, settings.fixedSize, settings.rawFnc1, settings.mask, 1, true);
    result.diagnostics = testing::internal::GetCapturedStdout();
    EXPECT_EQ(second, result.size);
    return result;
}

// Uses the first occurrence of the label. A missing label and a label without numbers both give an
// empty list; a word that is neither "|" nor a number makes stoi throw.
std::vector<int> NumbersAfter(const std::string& text, const std::string& label)
{
    std::vector<int> numbers;
    size_t at = text.find(label);
    if (at == std::string::npos)
        return numbers;
    // Without a newline after the label, find returns npos and the count becomes huge; substr cuts
    // it to the end of the text. The read-back test relies on this when it passes a truncated
    // line.
    std::istringstream line(text.substr(at + label.size(), text.find('\n', at) - at - label.size()));
    std::string word;
    while (line >> word)
        if (word != "|")
            numbers.push_back(std::stoi(word));
    return numbers;
}

// An independent reader: walks the dot positions in placement order and
// turns the 2 mask bits and the 9-dot patterns back into codewords.
std::vector<int> ReadSequence(const Encoded& symbol)
{
    const int h = symbol.height, w = symbol.width;
    std::vector<std::pair<int, int>> corners;
    // These six dots are filled last, in exactly this order. For 7 x 10 they are (8,0), (8,6),
    // (9,1), (9,5), (0,0), (0,6), all with x + y even like the other dot positions.
    if (h % 2)
        corners = {{w - 2, 0}, {w - 2, h - 1}, {w - 1, 1}, {w - 1, h - 2}, {0, 0}, {0, h - 1}};
    else
        corners = {{w - 1, h - 2}, {0, h - 2}, {w - 2, h - 1}, {1, h - 1}, {w - 1, 0}, {0, 0}};
    auto corner = [&](int x, int y) {
        return std::find(corners.begin(), corners.end(), std::make_pair(x, y)) != corners.end();
    };
    std::vector<int> stream;
    // Odd heights are walked row by row from the bottom, even heights column by column from the
    // left. Starting at the parity of the row or column and stepping by 2 keeps x + y even.
    if (h % 2) {
        for (int y = h - 1; y >= 0; --y)
            for (int x = y % 2; x < w; x += 2)
                if (!corner(x, y))
                    stream.push_back(symbol.Dot(x, y));
    } else {
        for (int x = 0; x < w; ++x)
            for (int y = x % 2; y < h; y += 2)
                if (!corner(x, y))
                    stream.push_back(symbol.Dot(x, y));
    }
    for (auto [x, y] : corners)
        stream.push_back(symbol.Dot(x, y));

    // Codewords that fit after the 2 mask dots. With d data words and 3 + d / 2 checks the total
    // never leaves remainder 2 modulo 3, so such a count drops by one: 10 x 21 gives (105 - 2) / 9
    // = 11, hence 10. For 7 x 10 it is 33 / 9 = 3, and the last 6 dots carry no codeword.
    const int f = [&] {
        int v = (h * w / 2 - 2) / 9;
        return v % 3 == 2 ? v - 1 : v;
    }();
    std::vector<int> sequence{stream[0] * 2 + stream[1]};
    for (int i = 0; i < f; ++i) {
        int pattern = 0;
        for (int b = 0; b < 9; ++b)
            pattern = pattern * 2 + stream[2 + 9 * i + b];
        const uint16_t* end = qx::dotcode::kDotPatterns + 113;
        const uint16_t* found = std::find(qx::dotcode::kDotPatterns, end, pattern);
        // An unknown pattern becomes -1, which no codeword from 0 to 112 can equal, so the
        // comparison with the printed sequence fails.
        sequence.push_back(found == end ? -1 : static_cast<int>(found - qx::dotcode::kDotPatterns));
    }
    return sequence;
}

// The syndromes of every interleaved block at 3^1..3^k, k its check count.
bool SyndromesZero(const std::vector<int>& sequence, int dataCount)
{
    // The sequence starts with the mask, so dataCount has to include the mask and any padding. The
    // powers of 3 modulo 113 repeat after 112 steps, which limits a block to 112 words: 121 words
    // need (121 + 111) / 112 = 2 blocks.
    const int total = static_cast<int>(sequence.size());
    const int blocks = (total + 111) / 112;
    for (int block = 0; block < blocks; ++block) {
        std::vector<int> words;
        for (int i = block; i < total; i += blocks)
            words.push_back(sequence[static_cast<size_t>(i)]);
        // Subtracts the block's share of the data, rounded up. With 121 words and dataCount 79,
        // block 0 has 61 words and 40 data, block 1 has 60 and 39, so both have 21 checks.
        const int checks = static_cast<int>(words.size()) - (dataCount - block + blocks - 1) / blocks;
        int root = 1;
        for (int j = 1; j <= checks; ++j) {
            root = root * 3 % 113;
            int value = 0;
            // Horner's rule, first word at the highest power; reducing at each step keeps value
            // below 113.
            for (int word : words)
                value = (value * root + word) % 113;
            if (value != 0)
                return false;
        }
    }
    return true;
}

// ReadSequence takes the first matching table entry, so a duplicate would make it return the wrong
// codeword. As an example of five in nine, 341 is 101010101 in binary.
TEST(DotCodeEncodeTest, PatternTableHoldsDistinctFiveOfNineWords)
{
    std::vector<uint16_t> table(qx::dotcode::kDotPatterns, qx::dotcode::kDotPatterns + 113);
    EXPECT_EQ(table[0], 341);
    EXPECT_EQ(table[1], 171);
    EXPECT_EQ(table[112], 460);
    for (uint16_t pattern : table)
        EXPECT_EQ(std::bitset<9>(pattern).count(), 5u) << pattern;
    std::sort(table.begin(), table.end());
    EXPECT_EQ(std::adjacent_find(table.begin(), table.end()), table.end());
}

TEST(DotCodeEncodeTest, SizesAndRejectedSettings)
{
    // '#' opens an escape: alone or before an unknown character it is refused, unless rawFnc1
    // makes it ordinary text. Height plus width must be odd, so 10 x 20 fails and 10 x 21 passes,
    // with 3 bytes per row. Negative sizes work only as a pair and without fixedSize.
    struct Row {
        std::string text;
        Settings settings;
        int32_t result;  // height * bytes per row, or -1
        int height, width;
    } rows[] = {
        {"", {}, 7 * 2, 7, 10},
        {"A", {}, 9 * 2, 9, 14},
        {"#", {}, -1, 0, 0},
        {"AB#", {}, -1, 0, 0},
        {"#x", {}, -1, 0, 0},
        {"##", {}, 9 * 2, 9, 14},
        {"#0", {}, 9 * 2, 9, 14},
        {"#1", {}, 8 * 2, 8, 11},
        {"#3", {}, 8 * 2, 8, 11},
        {"#2000003", {}, 9 * 2, 9, 14},
        {"#", {0, 0, false, true}, 9 * 2, 9, 14},
        {"#x", {0, 0, false, true}, 10 * 2, 10, 13},
        {"", {10, 20, true}, -1, 0, 0},
        {"", {10, 21, true}, 10 * 3, 10, 21},
        {"", {-10, 20, true}, -1, 0, 0},
        {"A", {-9, -14}, 9 * 2, 9, 14},
        {"A", {-9, -13}, -1, 0, 0},
        {"A", {9, -13}, -1, 0, 0},
        {"A", {-9, 0}, -1, 0, 0},
        {"A", {0, -14}, -1, 0, 0},
        {"A", {9, 0}, 9 * 2, 9, 14},
        {"A", {0, 14}, 9 * 2, 9, 14},
        {"A", {1, 1}, 12 * 2, 12, 11},
        // a size the data do not fit: refused, but the size is reported
        {"HELLO WORLD", {-7, -10}, -1, 7, 10},
        // more dots than the 5,120-codeword table holds
        {"A", {-301, -310}, -1, 301, 310},
        {"A", {-300, -301, true}, -1, 0, 0},
        {"A", {304, 305, true}, -1, 304, 305},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("'" + row.text + "' " + std::to_string(row.settings.rows) + "," +
                     std::to_string(row.settings.columns));
        // A 0 x 0 result means the refusal came before a size was settled. "HELLO WORLD" fails
        // later: 7 x 10 holds 3 codewords, and even empty data needs 3 checks.
        Encoded symbol = Encode(row.text, row.settings);
        EXPECT_EQ(symbol.size, row.result);
        EXPECT_EQ(symbol.height, row.height);
        EXPECT_EQ(symbol.width, row.width);
    }
}

TEST(DotCodeEncodeTest, LargestSymbolStillFits)
{
    // F = 5119 exactly is the last size the sequence table takes.
    Encoded symbol = Encode("A", {-281, -328});
    // 281 * 328 / 2 = 46084 dots, and (46084 - 2) / 9 = 5120 leaves remainder 2 modulo 3, so 5119
    // codewords remain. The mask in front makes the sequence 5120 long.
    EXPECT_GT(symbol.size, 0);
    EXPECT_EQ(ReadSequence(symbol).size(), 5120u);
}

TEST(DotCodeEncodeTest, MessageCodewords)
{
    // 'A' is 65 - 32 = 33 and a digit pair is its own value. Byte 0xC8 loses 128 and 32 to become
    // 40 after 111; 0x90 becomes 16 + 64 = 80 after 110. ECI 100 is 60 above 40, written as 40, 0,
    // 60. Literals are split because a hex escape swallows following hex digits: "\xC812" would be
    // one escape.
    struct Row {
        std::string text;
        bool rawFnc1;
        std::vector<int> codewords;
    } rows[] = {
        {"1234567890", false, {107, 12, 34, 56, 78, 90}},
        {"1712345610", false, {107, 100, 12, 34, 56}},
        {"12", false, {107, 12}},
        {"1A", false, {103, 17, 33}},
        {"#3" "12", false, {109, 12}},
        {"#1" "12", false, {12}},
        {"#1" "1A", false, {107, 103, 17, 33}},
        {"A1234567", false, {103, 33, 17, 23, 45, 67}},
        {"abc", false, {104, 65, 66, 67}},
        {"HELLO WORLD", false, {106, 40, 37, 44, 44, 47, 0, 55, 47, 50, 44, 36}},
        {"\xC8" "12", false, {111, 40, 12}},
        {"\x90" "12", false, {110, 80, 12}},
        {"#1" "0112", false, {1, 12}},
        {"#2000003AB", false, {108, 3, 103, 33, 34}},
        {"#2000100" "12", false, {108, 40, 0, 60, 12}},
        {"#", true, {106, 3}},
        {"[)>\x1e" "05\x1d" "AB\x1e\x04", false, {106, 97, 33, 34}},
        {"[)>\x1e" "07AB\x04", false, {106, 100, 7, 33, 34}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Encoded symbol = Encode(row.text, {0, 0, false, row.rawFnc1});
        ASSERT_GT(symbol.size, 0);
        EXPECT_EQ(NumbersAfter(symbol.diagnostics, "Message Chars: "), row.codewords);
    }
    // Here only the opening codeword is compared; the check for an empty list protects the [0]
    // below.
    Encoded binary = Encode("\xC8" "AB");
    ASSERT_FALSE(NumbersAfter(binary.diagnostics, "Message Chars: ").empty());
    EXPECT_EQ(NumbersAfter(binary.diagnostics, "Message Chars: ")[0], 112);
}

TEST(DotCodeEncodeTest, DiagnosticsOfTheEmptyText)
{
    // 29 is 2 mask dots plus 3 * 9, and 35 is half of 7 * 10.
    Encoded symbol = Encode("");
    const std::string head = "Message Chars: \n  0 data + 3 checks => Minimum # dots = 29\n"
                             "Symbol Size (HxW): 7 x 10 => Total # dots = 35\nFull Char Sequence: ";
    ASSERT_EQ(symbol.diagnostics.substr(0, head.size()), head);
    std::string rest = symbol.diagnostics.substr(head.size());
    size_t eol = rest.find('\n');
    ASSERT_NE(eol, std::string::npos);
    int mask = -1, score = 0;
    ASSERT_EQ(std::sscanf(rest.c_str() + eol + 1, "Selected Mask: %d  =>  Score = %d\n", &mask, &score), 2);
    // sscanf is lenient about spaces and ignores trailing text, so the line is rebuilt from the
    // parsed numbers and compared exactly.
    EXPECT_EQ(rest.substr(eol + 1), "Selected Mask: " + std::to_string(mask) + "  =>  Score = " +
                                        std::to_string(score) + "\n");
    EXPECT_EQ(NumbersAfter(symbol.diagnostics, "Full Char Sequence: ").front(), mask);
}

TEST(DotCodeEncodeTest, ForcedMaskStepsTheDataCodewords)
{
    for (const std::string text : {"HELLO WORLD", "1234567890", "\xC8" "AB"}) {
        SCOPED_TRACE(text);
        Encoded symbol = Encode(text, {0, 0, false, false, 2});
        std::vector<int> message = NumbersAfter(symbol.diagnostics, "Message Chars: ");
        std::vector<int> sequence = NumbersAfter(symbol.diagnostics, "Full Char Sequence: ");
        ASSERT_GT(sequence.size(), message.size());
        EXPECT_EQ(sequence[0], 2);
        // Mask 2 adds 7 more at each position, starting from 0, and leaves sequence[0], the mask
        // itself, alone. The last codeword of "HELLO WORLD" shows the wrap: 36 + 7 * 11 = 113
        // becomes 0.
        for (size_t j = 1; j <= message.size(); ++j)
            EXPECT_EQ(sequence[j], (message[j - 1] + 7 * static_cast<int>(j - 1)) % 113) << j;
    }
}

TEST(DotCodeEncodeTest, FreeChoiceTakesTheBestScoreAndTheLowerMaskOnTies)
{
    int ties = 0;
    for (int n = 0; n < 60; ++n) {
        std::string text = "T" + std::to_string(n * 7919);
        int scores[4];
        for (int m = 0; m < 4; ++m) {
            std::string diagnostics = Encode(text, {0, 0, false, false, m}).diagnostics;
            // %*d reads the mask without storing or counting it, so one conversion is the full
            // success.
            ASSERT_EQ(std::sscanf(diagnostics.c_str() + diagnostics.find("Selected Mask"),
                                  "Selected Mask: %*d  =>  Score = %d", &scores[m]), 1);
        }
        // max_element returns the first of several equal maxima, which is the lower mask.
        int best = static_cast<int>(std::max_element(scores, scores + 4) - scores);
        ties += std::count(scores, scores + 4, scores[best]) > 1;
        Encoded chosen = Encode(text);
        EXPECT_EQ(NumbersAfter(chosen.diagnostics, "Full Char Sequence: ").front(), best) << text;
    }
    // Without at least one tie the loop would pass without ever testing the tie rule.
    EXPECT_GT(ties, 0) << "no input with two equal best scores";
}

// Inputs for the read-back: digits, text, bytes >= 128, ECI, FNC1, FNC3, the
// envelope, raw FNC1, odd and even heights, fixed sizes.
struct ReadBackCase {
    std::string text;
    Settings settings;
};

// Shared by the read-back, libzint and thread tests. A case added here must encode successfully:
// the thread test uses the returned size as a vector length, and -1 would turn into an enormous
// one.
std::vector<ReadBackCase> ReadBackCases()
{
    std::vector<ReadBackCase> cases = {
        {"", {}}, {"A", {}}, {"abc", {}}, {"HELLO WORLD", {}}, {"Hello World 2024!", {}},
        {"A1234567", {}}, {"1234567890", {}}, {"1712345610", {}},
        {"012345678901234567890123456789", {}}, {"\xC8" "AB", {}}, {"\xC8" "12", {}},
        {"x\xE9t\xE9 \xFC\xF6\xE4\xDF", {}}, {std::string("\x80\x81\x82\x83\x84\x85\x86\x87\xFF", 9), {}},
        {"#2000026" "\xC3\xA9", {}}, {"#2000003ABC", {}}, {"AB#2123456CD", {}}, {"#1" "0112345678901231", {}},
        {"#10112345678901231#110ABC", {}}, {"#3ABC", {}}, {"A#3" "12", {}}, {"#0#0#0", {}},
        {"[)>\x1e" "05\x1d" "0112345678901231\x1e\x04", {}}, {"[)>\x1e" "99AB\x04", {}},
        {"#01#AB", {0, 0, false, true}}, {"ABC", {0, 0, false, true}},
        {"a\tb\x1d" "c", {}}, {"test\r\nline", {}}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", {}},
        {"lower and UPPER mixed 123 ~{}|", {}}, {"A", {10, 21, true}}, {"HELLO", {-16, -21}},
        {"HELLO", {5, 0}}, {"HELLO", {0, 40}}, {"HELLO", {1, 5}}, {std::string(200, 'x'), {}},
        {std::string(60, '\xAB'), {}},
    };
    std::string bytes;
    // Steps through 0, 7, ... 252, NUL included. '#' is 35 = 5 * 7 and would open an escape, so
    // '!' takes its place.
    for (int i = 0; i < 256; i += 7)
        bytes += static_cast<char>(i == '#' ? '!' : i);
    cases.push_back({bytes, {}});
    return cases;
}

TEST(DotCodeEncodeTest, ReadBackGivesTheSequenceWithCleanChecks)
{
    // Counted so that the test fails unless both placement walks of ReadSequence were exercised.
    int odd = 0, even = 0;
    for (const ReadBackCase& c : ReadBackCases()) {
        SCOPED_TRACE("'" + c.text + "'");
        Encoded symbol = Encode(c.text, c.settings);
        ASSERT_GT(symbol.size, 0);
        (symbol.height % 2 ? odd : even)++;
        std::vector<int> expected = NumbersAfter(symbol.diagnostics, "Full Char Sequence: ");
        std::vector<int> read = ReadSequence(symbol);
        EXPECT_EQ(read, expected);
        const int dataCount = static_cast<int>(NumbersAfter(symbol.diagnostics, "Message Chars: ").size());
        // The first bar separates mask, data and padding from the check words. Cutting there gives
        // the count SyndromesZero expects; padding can make it exceed the message length plus one.
        size_t bar = symbol.diagnostics.find(" |");
        const int withMask = static_cast<int>(
            NumbersAfter(symbol.diagnostics.substr(0, bar), "Full Char Sequence: ").size());
        EXPECT_GE(withMask - 1, dataCount);
        EXPECT_TRUE(SyndromesZero(read, withMask));
        // ReadSequence never looks at positions with x + y odd, so a stray dot there would
        // otherwise go unnoticed.
        for (int y = 0; y < symbol.height; ++y)
            for (int x = 0; x < symbol.width; ++x)
                if ((x + y) % 2) {
                    EXPECT_FALSE(symbol.Dot(x, y)) << x << "," << y;
                }
        for (size_t i = symbol.height * ((symbol.width + 7) / 8); i < symbol.bits.size(); ++i)
            EXPECT_EQ(symbol.bits[i], 0);
    }
    EXPECT_GT(odd, 0);
    EXPECT_GT(even, 0);
}

// libzint's DotCode: the same size, and with the same mask the same dots.
// Left out: the envelope with a number other than 05, 06, 12, whose two digits
// libzint writes as two code set B characters where this encoder writes the
// number as one codeword; and plain data of exactly two digits, which libzint
// 2.11 leaves without the leading FNC1 (and so readable as GS1).
TEST(DotCodeEncodeTest, MatchesLibzintDots)
{
    int compared = 0;
    for (const ReadBackCase& c : ReadBackCases()) {
        // Sizes and rawFnc1 are not passed on to libzint, and it would take '#' as ordinary text,
        // so such cases cannot be compared.
        if (c.settings.rows || c.settings.columns || c.settings.rawFnc1 || c.text.find('#') != std::string::npos ||
            (c.text.size() == 2 && c.text[0] >= '0' && c.text[0] <= '9' && c.text[1] >= '0' && c.text[1] <= '9') ||
            c.text.empty() || c.text.rfind("[)>\x1e" "99", 0) == 0)
            continue;
        SCOPED_TRACE("'" + c.text + "'");
        // Forcing the mask on both sides keeps differences in mask scoring out of the comparison.
        for (int mask = 0; mask < 4; ++mask) {
            Encoded mine = Encode(c.text, {0, 0, false, false, mask});
            zint_symbol* z = ZBarcode_Create();
            z->symbology = BARCODE_DOTCODE;
            z->input_mode = DATA_MODE;
            // libzint expects the mask plus one in this byte, since zero means it chooses for
            // itself.
            z->option_3 = (mask + 1) << 8;
            // Warning codes lie below ZINT_ERROR and are accepted.
            ASSERT_LT(ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(c.text.data()),
                                      static_cast<int>(c.text.size())), ZINT_ERROR);
            EXPECT_EQ(mine.height, z->rows);
            EXPECT_EQ(mine.width, z->width);
            int differ = 0;
            // Equal dimensions come first, or the loop would index outside one of the symbols.
            // libzint keeps the leftmost dot in the low bit of a byte, Dot in the high bit, hence
            // the different shifts.
            if (mine.height == z->rows && mine.width == z->width)
                for (int y = 0; y < mine.height; ++y)
                    for (int x = 0; x < mine.width; ++x)
                        differ += mine.Dot(x, y) != (((z->encoded_data[y][x >> 3]) >> (x & 7)) & 1);
            EXPECT_EQ(differ, 0) << "mask " << mask;
            ZBarcode_Delete(z);
        }
        ++compared;
    }
    // Keeps the filter above from quietly skipping nearly all cases.
    EXPECT_GE(compared, 15);
}

// Data that opens with a digit pair is GS1 data to a reader: plain data that
// begins with two digits starts with an FNC1, and GS1 data (FNC1 first, "#1")
// leaves that FNC1 implied. Both equal libzint's symbol in the matching input
// mode, dot for dot, whatever the mask.
TEST(DotCodeEncodeTest, PlainAndGs1DataMatchLibzint)
{
    struct Case {
        std::string text;  // ours
        std::string zint;  // libzint's input
        bool gs1;
    };
    // In the GS1 rows "#1" also closes a variable-length field such as 10 when another follows; 01
    // and 17 have fixed lengths and need no separator. libzint gets the same fields with bracketed
    // identifiers.
    const Case cases[] = {
        {"103456", "103456", false},
        {"1234567890", "1234567890", false},
        {"1712345610", "1712345610", false},
        {"123", "123", false},
        {"12A", "12A", false},
        {"99abc def", "99abc def", false},
        {"00000000000000000000", "00000000000000000000", false},
        {"42\x1d" "42", "42\x1d" "42", false},
        {"#1" "103456", "[10]3456", true},
        {"#1" "211234", "[21]1234", true},
        {"#1" "90A", "[90]A", true},
        {"#1" "1012#1" "2134", "[10]12[21]34", true},
        {"#1" "101234#1" "21ABCDEFGH", "[10]1234[21]ABCDEFGH", true},
        {"#1" "90ABCDEFGH#1" "91XYZ", "[90]ABCDEFGH[91]XYZ", true},
        {"#1" "10ABCDEFG#1" "211234567", "[10]ABCDEFG[21]1234567", true},
        {"#1" "01095011015300031720123110ABC", "[01]09501101530003[17]201231[10]ABC", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        for (int mask = 0; mask < 4; ++mask) {
            const Encoded mine = Encode(c.text, {0, 0, false, false, mask});
            zint_symbol* z = ZBarcode_Create();
            z->symbology = BARCODE_DOTCODE;
            // GS1_MODE makes libzint parse the brackets instead of encoding them.
            z->input_mode = c.gs1 ? GS1_MODE : DATA_MODE;
            z->option_3 = (mask + 1) << 8;
            ASSERT_LT(ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(c.zint.data()),
                                      static_cast<int>(c.zint.size())), ZINT_ERROR) << z->errtxt;
            EXPECT_EQ(mine.height, z->rows);
            EXPECT_EQ(mine.width, z->width);
            int differ = 0;
            if (mine.height == z->rows && mine.width == z->width)
                for (int y = 0; y < mine.height; ++y)
                    for (int x = 0; x < mine.width; ++x)
                        differ += mine.Dot(x, y) != (((z->encoded_data[y][x >> 3]) >> (x & 7)) & 1);
            EXPECT_EQ(differ, 0) << "mask " << mask;
            ZBarcode_Delete(z);
        }
    }
}

TEST(DotCodeEncodeTest, CallsOnSeveralThreadsDoNotMix)
{
    const std::vector<ReadBackCase> cases = ReadBackCases();
    // Reference results, made on one thread before the others start.
    std::vector<std::vector<unsigned char>> alone;
    for (const ReadBackCase& c : cases)
        alone.push_back(Encode(c.text, c.settings).bits);
    auto encodeAll = [&](std::vector<std::vector<unsigned char>>& out) {
        for (int round = 0; round < 5; ++round)
            for (const ReadBackCase& c : cases) {
                // Input, output and buffer are local to each iteration; the threads share just the
                // read-only cases. Diagnostics stay off, as nothing captures stdout here.
                DotCodeInput input{reinterpret_cast<const unsigned char*>(c.text.data()),
                                   static_cast<int32_t>(c.text.size()), c.settings.rows, c.settings.columns};
                DotCodeOutput output;
                int32_t n = DotCodeEncode(input, output, c.settings.fixedSize, c.settings.rawFnc1, -1, 0, false);
                std::vector<unsigned char> bits(static_cast<size_t>(n));
                output.bits = bits.data();
                DotCodeEncode(input, output, c.settings.fixedSize, c.settings.rawFnc1, -1, 1, false);
                out.push_back(std::move(bits));
            }
    };
    std::vector<std::vector<unsigned char>> a, b;
    // std::ref is needed because std::thread copies its arguments. Both joins must come before a
    // and b are read.
    std::thread first(encodeAll, std::ref(a)), second(encodeAll, std::ref(b));
    first.join();
    second.join();
    for (size_t i = 0; i < a.size(); ++i) {
        // The rounds are appended in case order, so i modulo the number of cases finds the
        // matching reference.
        EXPECT_EQ(a[i], alone[i % cases.size()]) << i;
        EXPECT_EQ(b[i], alone[i % cases.size()]) << i;
    }
}

TEST(DotCodeEncodeTest, RenderWithoutBufferAndBadInputAreRefused)
{
    DotCodeInput input{reinterpret_cast<const unsigned char*>("A"), 1, 0, 0};
    DotCodeOutput output;
    // Asks for rendering although output.bits was never pointed at a buffer.
    EXPECT_EQ(DotCodeEncode(input, output, false, false, -1, 1, false), -1);
    DotCodeInput negative{reinterpret_cast<const unsigned char*>("A"), -1, 0, 0};
    EXPECT_EQ(DotCodeEncode(negative, output, false, false, -1, 0, false), -1);
    // An ECI number beyond what the codewords can carry.
    DotCodeInput eci{reinterpret_cast<const unsigned char*>("#2999999"), 8, 0, 0};
    // In the three-codeword form the first would be 40 + 999959 / 12769 = 118, above the highest
    // codeword, 112.
    EXPECT_EQ(DotCodeEncode(eci, output, false, false, -1, 0, false), -1);
}

}  // namespace
