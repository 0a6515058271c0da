// The generator of template texts (tests/support/templategen): every text it writes builds,
// a seed gives the same text everywhere, and every statement of the language occurs, in
// each of its forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "core/templatetext/CParser.h"
#include "core/templatetext/TemplateTextClasses.h"
#include "tests/support/marks/MarkRecords.h"
#include "tests/support/marks/MarksDatabase.h"
#include "tests/support/templategen/TemplateGenerator.h"

namespace qx::test {
namespace {

class TemplateGeneratorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterTemplateTextClasses(); }
};

// The statements of a text without its quoted texts (a label may say "EOL").
std::string Statements(const std::string& text)
{
    std::string out;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted)
            out += c;
    }
    return out;
}

// A text that does not build is the generator's fault: each seed that fails is named with
// its text and the reader's error.
TEST_F(TemplateGeneratorTest, EveryTextBuilds)
{
    constexpr std::uint64_t kSeeds = 5000;
    int refused = 0;
    for (std::uint64_t seed = 0; seed < kSeeds; ++seed) {
        const std::string text = GenerateTemplate(seed);
        const Marks marks = BuildMarks(MarksDatabase(), text);
        if (!marks.built) {
            ++refused;
            ADD_FAILURE() << "seed " << seed << ": " << marks.error << "\n" << text;
        }
    }
    std::cout << refused << " of " << kSeeds << " seeds do not build\n";
}

// The texts of the seeds are pinned: another compiler, library or machine gives the same
// ones. A change of the generator changes them, and the list of known changes of the
// generated templates (tests/data/editor/store-known-changes.txt) is then made anew.
TEST_F(TemplateGeneratorTest, ASeedGivesTheSameTextEverywhere)
{
    EXPECT_EQ(GenerateTemplate(7), GenerateTemplate(7));
    EXPECT_NE(GenerateTemplate(7), GenerateTemplate(8));
    std::uint64_t hash = 14695981039346656037ull;
    for (std::uint64_t seed = 0; seed < 200; ++seed)
        for (unsigned char c : GenerateTemplate(seed))
            hash = (hash ^ c) * 1099511628211ull;
    EXPECT_EQ(hash, 16015938016819567708ull) << "the texts of seeds 0 to 199 changed";
}

// Every keyword of the reader's table occurs, and each statement in the forms the reader
// takes: bare resets, lists left short, the editor's uid attributes.
TEST_F(TemplateGeneratorTest, EveryStatementOccursInEachOfItsForms)
{
    constexpr std::uint64_t kSeeds = 2000;
    std::vector<std::string> texts;
    for (std::uint64_t seed = 0; seed < kSeeds; ++seed)
        texts.push_back(Statements(GenerateTemplate(seed)));
    auto seedsWith = [&texts](const std::regex& form) {
        int count = 0;
        for (const std::string& text : texts)
            count += std::regex_search(text, form) ? 1 : 0;
        return count;
    };
    std::map<std::string, int> counts;
    for (const CParser::Keyword& keyword : CParser::GetKeywordTable()) {
        const std::string name = keyword.name;
        counts[name] = seedsWith(std::regex("(^|[\\s)])" + name + "([\\s(]|$)"));
        EXPECT_GT(counts[name], 0) << name << " never occurs";
    }
    const char* forms[] = {
        // resets and bare forms
        "ROTATE(\\s|$)",
        "SCALE(\\s|$)",
        "TRANSLATE(\\s|$)",
        "TRANSMATRIX\\(\\)",
        "ZOFFSET(\\s|$)",
        "PROJECT(\\s|$)",
        "(^|\\s)ABS(\\s|$)",
        "HEIGHT(\\s|$)",
        "FEED(\\s|$)",
        "SPACING(\\s|$)",
        "ALIGN(\\s|$)",
        "FIELD(\\s|$)",
        "MID(\\s|$)",
        "MATRIXCELL(\\s|$)",
        "MATRIXCELL\\(\\)",
        "MATRIXCELL\\([01]\\)",
        "MATRIXCELL\\([01],\\d+\\)",
        "TEMPLATEPARAM(\\s|$)",
        "LAYER\\(\\)",
        "LAYER\\(\\d\\)",
        "IDMATRIX(\\s|$)",
        "BC(\\s|$)",
        "DOT\\(\\)",
        // lists
        "PARAMETER\\(\\d,\\d\\)",
        "FIELD\\(\\d+,\\d+\\)",
        "RING\\((IN|OUT)\\)",
        "RING\\((IN|OUT),\\d+,\\d+\\)",
        "SPACING\\(d",
        "LOGO\\([^)]*,[^)]*,[^)]*,[^)]*,[^)]*\\)",
        "LOGO\\(,\\)",
        "BEG_TEXTCOMP\\(H",
        "BEG_TEXTCOMP(\\s|$)",
        "RECT\\([^)]*:[^)]*:[^)]*:[^)]*\\)",
        "ARC_MID_CLOSE",
        "BBSPLINE\\(C:",
        "MATRIX\\(uid=",
        "PROJECT\\(PLANE",
        "PROJECT\\(SPHERE",
        "FILLPARAM\\(SWIPE",
        "FILLPARAM\\([^)]*,M(YES|NO)\\)",
        ",O-?\\d",
        "offset=",
        "daychange=",
        "uid=",
        "name=",
        ",L\\d\\)",
        "QR,",
        "microQR",
        "DotCode",
        "Aztec",
        "PDF417",
        "ECCplain",
        "RSSEXP",
        "RSSLIM,0.33,20,10,OFF,DOWN,ON,ON",
        "EAN128",
        "UPC_E",
        "POSTNET",
        "SCC14",
        "BC25I",
        "PZN",
        "BC39E",
        "BC93",
    };
    for (const char* form : forms)
        EXPECT_GT(seedsWith(std::regex(form)), 0) << form << " never occurs";
    // Realistic labels dominate: texts, codes and shapes in most templates.
    EXPECT_GT(counts["ABS"], static_cast<int>(kSeeds * 8 / 10));
    EXPECT_GT(counts["BC"] + counts["IDMATRIX"], static_cast<int>(kSeeds / 2));
    for (const auto& [name, count] : counts)
        std::cout << name << " " << count << "\n";
}

// A fuzzer's bytes make the choices: each input gives a text that builds, other bytes
// another text.
TEST_F(TemplateGeneratorTest, BytesMakeTheChoices)
{
    std::uint64_t state = 1;
    std::string previous;
    for (int input = 0; input < 500; ++input) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(input % 64));
        for (std::uint8_t& b : bytes) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            b = static_cast<std::uint8_t>(state >> 56);
        }
        const std::string text = GenerateTemplate(bytes.data(), bytes.size());
        const Marks marks = BuildMarks(MarksDatabase(), text);
        EXPECT_TRUE(marks.built) << marks.error << "\n" << text;
        EXPECT_EQ(GenerateTemplate(bytes.data(), bytes.size()), text);
        if (input > 0) {
            EXPECT_NE(text, previous);
        }
        previous = text;
    }
}

}  // namespace
}  // namespace qx::test
