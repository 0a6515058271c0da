/*
 * Checks the text, array, colour, file and swap helpers of ModGen, mostly with tables of inputs
 * and expected results. Replacement is tested twice: with chosen cases, and on random words
 * against a slow reference loop that serves as the definition. The file helpers work on a
 * temporary folder, where a name that is missing, empty or a folder must be taken without an
 * error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dexvelin/internal/ModGen.h"
#include "dexvelin/internal/RuntimeError.h"
#include "tests/support/TestSupport.h"

using qx::dexvelin::StringArray;

namespace {

// The replacement loop exactly as described, one occurrence at a time with 1-based positions;
// gives false when it runs too long to be an answer.
bool ReplaceAllByTheBook(std::string& text, const std::string& search,
                         const std::string& replacement) {
    // An empty search text would be found at the current position for ever, so the text stays as
    // it is.
    if (text.empty() || search.empty()) return true;
    // A replacement that contains the search text would be found again without end, so the search
    // then goes on behind it. "aXa" with "a" to "aa" becomes "aaXa", goes on at position 3 and
    // ends as "aaXaa". In other cases the next round starts at position 1 again.
    const bool flag = !replacement.empty() && replacement.find(search) != std::string::npos;
    std::size_t position = 1;
    // Starting over can run long, as a replacement may form new matches with its neighbours: "ab"
    // to "bba" turns "aab" into "abba", "bbaba" and "bbbbaa". The limits on rounds and size end
    // such a case as unanswered.
    for (int rounds = 0; rounds < 200; ++rounds) {
        const std::size_t found = text.find(search, position - 1);
        if (found == std::string::npos) return true;
        const std::size_t p = found + 1;
        text = text.substr(0, p - 1) + replacement + text.substr(p - 1 + search.size());
        if (flag) position = p + replacement.size();
        if (text.size() > 400) return false;
    }
    return false;
}

}  // namespace

TEST(ModGenTest, ZeroPad) {
    struct Row {
        int16_t length;
        std::string text;
        std::string expected;
    };
    // Padding goes on the left, but a text that is too long loses its right end: "12345" at length
    // 4 gives "1234".
    const std::vector<Row> rows = {
        {3, "7", "007"}, {4, "12", "0012"}, {4, "12345", "1234"}, {4, "abcd", "abcd"},
        {0, "x", ""},    {2, "", "00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ModGen::sZeroPad(row.length, row.text), row.expected);
    }
    try {
        ModGen::sZeroPad(-1, "12");
        FAIL() << "negative length accepted";
    } catch (const qx::dexvelin::RuntimeError& e) {
        EXPECT_EQ(e.Code(), qx::dexvelin::ErrorCode::InvalidCall);
    }
}

TEST(ModGenTest, ReplaceAll) {
    struct Row {
        std::string text, search, replacement, expected;
    };
    // The result must hold no match that a replacement has just formed. "abab" with "ab" to "ba"
    // goes through "baab" and "baba" to "bbaa", where a single pass would stop at "baba".
    const std::vector<Row> rows = {
        {"a%%%b", "%%%", "%", "a%b"},
        {"aXa", "a", "aa", "aaXaa"},  // goes on behind each inserted pair
        {"aabb", "ab", "", ""},       // "ab" formed across the seam is removed too
        {"", "a", "b", ""},
        {"abc", "", "x", "abc"},
        {"abc", "x", "y", "abc"},
        {"aaa", "a", "b", "bbb"},
        {"abab", "ab", "ba", "bbaa"},  // rescanning from the start
        {"x%%%%%%y", "%%%", "%", "x%%y"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text + " / " + row.search + " / " + row.replacement);
        std::string text = row.text;
        ModGen::ReplaceAll(text, row.search, row.replacement);
        EXPECT_EQ(text, row.expected);
    }
}

TEST(ModGenTest, ReplaceAllMatchesTheStepByStepLoop) {
    std::mt19937 random(26);
    // Words of only two letters make matches, overlaps and seams frequent. The fixed seed gives
    // the same words in each run.
    auto word = [&](std::size_t maxLength) {
        std::string s(random() % (maxLength + 1), 'a');
        for (char& c : s) c = "ab"[random() % 2];
        return s;
    };
    int compared = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = word(12);
        std::string search = word(3);
        if (search.empty()) search = "a";
        const std::string replacement = word(4);
        std::string expected = text;
        // Cases the reference gave up on are left out before ModGen sees them, as its own loop
        // could run just as long.
        if (!ReplaceAllByTheBook(expected, search, replacement)) continue;
        std::string actual = text;
        ModGen::ReplaceAll(actual, search, replacement);
        ASSERT_EQ(actual, expected) << text << " / " << search << " / " << replacement;
        ++compared;
    }
    // Keeps the skipping above from emptying the test: more than 15000 of the 20000 cases must
    // really be compared.
    EXPECT_GT(compared, 15000);
}

TEST(ModGenTest, SplitText) {
    struct Row {
        std::string text;
        std::vector<std::string> parts;
    };
    // A separator at the end adds no empty part, one at the start or in the middle does: "a,"
    // gives one part, ",a" gives two, and "," gives one empty part.
    const std::vector<Row> rows = {
        {"1,2,3", {"1", "2", "3"}}, {"a,,b", {"a", "", "b"}}, {",a", {"", "a"}},
        {"a,", {"a"}},              {"", {}},                 {",", {""}},
        {"abc", {"abc"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The array comes in with other bounds and an old value, to show that the call sets its
        // size anew and clears it. Parts are stored from index 1; element 0 stays empty.
        StringArray parts;
        parts.ReDim(0, 9);
        parts[0] = "old";
        const int32_t n = ModGen::SplitText(row.text, parts, ',');
        ASSERT_EQ(n, static_cast<int32_t>(row.parts.size()));
        EXPECT_EQ(ModGen::ArrayUBound(parts), n);
        EXPECT_EQ(parts[0], "");
        for (int32_t i = 1; i <= n; ++i) EXPECT_EQ(parts[i], row.parts[i - 1]);
    }
}

TEST(ModGenTest, SplitColorBytesTakesMemoryOrder) {
    uint8_t b0 = 1, b1 = 1, b2 = 1, b3 = 1;
    // The lowest byte comes first: 0x7F0A141E gives 1E, 14, 0A, 7F.
    ModGen::SplitColorBytes(0x7F0A141E, b0, b1, b2, b3);
    EXPECT_EQ(b0, 0x1E);
    EXPECT_EQ(b1, 0x14);
    EXPECT_EQ(b2, 0x0A);
    EXPECT_EQ(b3, 0x7F);
    ModGen::SplitColorBytes(-1, b0, b1, b2, b3);
    // The AND is 0xFF only if all four bytes are.
    EXPECT_EQ(b0 & b1 & b2 & b3, 0xFF);
}

TEST(ModGenTest, ArrayUBound) {
    qx::dexvelin::FloatArray a;
    // An array without dimensions, before ReDim or after Erase, gives 0 and not an error. A result
    // of 0 therefore does not tell it from an array whose upper bound is 0.
    EXPECT_EQ(ModGen::ArrayUBound(a), 0);
    a.ReDim(1, 5);
    EXPECT_EQ(ModGen::ArrayUBound(a), 5);
    a.Erase();
    EXPECT_EQ(ModGen::ArrayUBound(a), 0);
}

TEST(ModGenTest, FileNotEmptyAndRemoveFile) {
    qx::test::TempDir dir;
    const std::string empty = dir.file("empty.svg");
    const std::string one = dir.file("one.svg");
    const std::string folder = dir.file("folder");
    qx::test::WriteAll(empty, "");
    qx::test::WriteAll(one, "x");
    std::filesystem::create_directory(folder);

    EXPECT_FALSE(ModGen::FileNotEmpty(empty));
    EXPECT_FALSE(ModGen::FileNotEmpty(folder));
    EXPECT_FALSE(ModGen::FileNotEmpty(dir.file("missing.svg")));
    EXPECT_FALSE(ModGen::FileNotEmpty(""));
    EXPECT_TRUE(ModGen::FileNotEmpty(one));

    ModGen::RemoveFile(dir.file("missing.svg"));
    ModGen::RemoveFile("");
    ModGen::RemoveFile(dir.file("*.svg"));  // a name, not a pattern
    EXPECT_TRUE(std::filesystem::exists(one));
    // A folder is left in place, and the call must not throw.
    ModGen::RemoveFile(folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    ModGen::RemoveFile(one);
    EXPECT_FALSE(std::filesystem::exists(one));
}

TEST(ModGenTest, SwapValues) {
    float a = 1.5f, b = -2.0f;
    ModGen::SwapValues(a, b);
    EXPECT_EQ(a, -2.0f);
    EXPECT_EQ(b, 1.5f);
    std::string s = "left", t = "right";
    ModGen::SwapValues(s, t);
    EXPECT_EQ(s, "right");
    EXPECT_EQ(t, "left");
}
