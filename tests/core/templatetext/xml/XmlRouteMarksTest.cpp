// Template text through the data tree and back, judged by what it marks.
#include "tests/core/templatetext/TestLogo.h"
#include "tests/core/templatetext/xml/RoundTrip.h"
#include "tests/core/templatetext/xml/RouteTemplates.h"
#include "tests/core/templatetext/xml/XmlReaderTestSupport.h"

#include "tests/support/TestSupport.h"
#include "tests/support/marks/MarkRecords.h"
#include "tests/support/marks/MarksDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <vector>

namespace {

class XmlRouteMarksTest : public qx::test::XmlReaderFixture {
protected:
    void SetUp() override
    {
        XmlReaderFixture::SetUp();
        // The program's stroke font (glyphs of their own widths, so that a glyph moved or
        // swapped shows), the logos and the parameter levels the marks are measured with.
        ASSERT_TRUE(qx::test::AddMarksObjects(db));
    }
public:
    // What the text marks, the reader's messages kept out of the test's output. The data
    // tree keeps a date's offset of weeks and days as days (docs/datatree.md), which marks
    // the same: a field's definition names its weeks as days here.
    qx::test::Marks Marks(const std::string& text)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        qx::test::Marks marks = qx::test::BuildMarks(db, text);
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        static const std::regex offset("offset (-?[0-9]+)y(-?[0-9]+)m(-?[0-9]+)w(-?[0-9]+)d");
        for (qx::test::MarkRecord& record : marks.records) {
            std::string data;
            auto from = record.data.cbegin();
            for (std::sregex_iterator it(record.data.cbegin(), record.data.cend(), offset), end; it != end; ++it) {
                const std::smatch& m = *it;
                data.append(from, m[0].first);
                data += "offset " + m[1].str() + "y" + m[2].str() + "m0w" +
                        std::to_string(7 * std::stoi(m[3].str()) + std::stoi(m[4].str())) + "d";
                from = m[0].second;
            }
            data.append(from, record.data.cend());
            record.data = data;
        }
        return marks;
    }
    std::string Rewritten(const std::string& text)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::string rewritten = qx::test::WithUids(db, text);
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        return rewritten;
    }
    qx::test::TreeTrip Through(const std::string& text)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        qx::test::TreeTrip trip = qx::test::ThroughTree(db, text);
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        return trip;
    }
};

// A text and what each route through the data tree must do with it: carry
// it (the text after the route marks what the text marks), or refuse it for
// the reason given; either way the rewriting reader's text marks the same.
struct Case {
    const char* name;
    const char* text;
    const char* refusal = nullptr;  // null: carried
};

const Case kCases[] = {
    // Free lines aligned as one run, however the run ends.
    {"D1 centred free lines", "FONT(\"STAND-1L\") HEIGHT(2.5) ALIGN(CENTER) ABS(5,15) \"P\" EOL \"50 HZ\""},
    {"D1 ended by a code", "FONT(\"STAND-1L\") HEIGHT(2.5) ALIGN(CENTER) ABS(5,15) \"P\" EOL \"50 HZ\" "
                           "BC(BC128,0.25,8,10,OFF,NONE,ON,1,2,1) \"AB12\""},
    {"D1 ended by a 2-D code", "FONT(\"STAND-1L\") HEIGHT(2.5) ALIGN(RIGHT) ABS(5,15) \"P\" EOL \"50 HZ\" "
                               "ABS(40,5) IDMATRIX(ECC200) \"AB12\""},
    {"D1 ended by a line", "FONT(\"STAND-1L\") HEIGHT(2.5) ALIGN(CENTER) ABS(5,15) \"P\" EOL \"50 HZ\" LINE(0,0:5,5) \"Q\""},
    // The lines after the block start where its ABS left the pen, the first
    // one where its text ended: no text object of the tree starts so.
    {"D1 with a block between",
     "FONT(\"STAND-1L\") HEIGHT(2.5) ALIGN(CENTER) ABS(5,15) \"P\" EOL BEG_TEXTCOMP(HL,VT,0) ABS(30,30) \"X\" "
     "END_TEXTCOMP \"50 HZ\" EOL \"Z\"",
     CXmlTemplateTextParser::kRefuseTextPlace},
    {"D2 serial behind a text", "FONT(\"STAND-1L\") HEIGHT(4) ABS(0,14) \"N \" SERIAL(\"1\",\"500\",1,1,nozero,0,9,\"b\")"},
    // A line feed inside quotes ends a line as EOL does.
    {"D3 line feed in a block", "FONT(\"STAND-1L\") HEIGHT(2) ABS(5,20) BEG_TEXTCOMP(HL,VT,0) \"A\nB\" EOL \"DONE\" END_TEXTCOMP"},
    {"D3 line feed in free text", "FONT(\"STAND-1L\") HEIGHT(2) ALIGN(CENTER) ABS(5,20) \"A\nBCD\" EOL \"DONE\""},
    {"D3 line feed in a ring", "FONT(\"STAND-1L\") HEIGHT(2) MID(30,30) RADIUS(14) RING(OUT,90) \"AB\nCD\" EOL \"E\""},
    {"D3 line feed in 2-D code data", "FONT(\"STAND-1L\") HEIGHT(2) ABS(5,5) IDMATRIX(ECC200) \"AB\nCD\" \"E\""},
    {"D3 line feed in barcode data",
     "FONT(\"STAND-1L\") HEIGHT(2) ABS(5,5) BC(BC128,0.25,8,10,OFF,DOWN,ON,1,2,1) \"AB\nCD\" EOL \"E\""},
    {"D5 ring with shift",
     "FONT(\"STAND-1L\") HEIGHT(2) MID(30,30) RADIUS(14) RING(IN,270) \"CREW \" SHIFT(\"A\",6:00,\"B\",18:00,\"A\")"},
    {"D4 one date in two formats",
     "FONT(\"STAND-1L\") HEIGHT(2) ABS(5,5) IDMATRIX(ECC200) DATE(yyyy|mm|dd,\"p\") ABS(5,20) DATE(dd.mm.yyyy,\"p\")"},
    // Forms the data tree's vocabulary holds: RLINE as the polyline it draws, ELLIPSE as a
    // closed arc of 360 degrees, ALIGN(FIT) as its line's "Align".
    {"RLINE", "ABS(5,5) RLINE(10,0:0,5:-10,0) LINE(0,0:1,1) RLINE(2.5,2.5,0)"},
    {"ELLIPSE", "ABS(20,20) ELLIPSE(10,5) ELLIPSE(3,4,40,40,0) RECT(0,0:5:5)"},
    {"ALIGN(FIT)", "FONT(\"STAND-1L\") HEIGHT(2) ABS(5,5) BEG_TEXTCOMP ALIGN(FIT) FIELD(30) \"ABC\" EOL \"D\" END_TEXTCOMP"},
    // A block's field width places it by its anchor (and squeezes a longer line) whatever
    // its alignment: written as 0 for a left-aligned block, the text came back placed by
    // its own width.
    {"field width of a left-aligned block",
     "FONT(\"STAND-1L\") HEIGHT(2) BEG_TEXTCOMP(HM,VT,0) FIELD(42) ABS(15,38) \"230 V\" EOL \"LOT\" END_TEXTCOMP"},
    {"field width squeezing a left-aligned line",
     "FONT(\"STAND-1L\") HEIGHT(4) BEG_TEXTCOMP FIELD(10) ABS(5,5) \"A LONG LINE\" END_TEXTCOMP"},
    // A matrix under a transform: the reader composes each TransMatrix inside it with the
    // matrix's, so an object's transform is written relative to it (it came back applied
    // twice).
    {"matrix under a transform",
     "FONT(\"STAND-1L\") HEIGHT(2) TRANSMATRIX(0.8,0.6,-0.6,0.8,-11000,-7000) "
     "MATRIX(2,2,10,10,1,1,2,2,0,0,0,0,0,0,0,0,0,0,0) MATRIXCELL ABS(22.9,32.8) LINE(0,0:4.3,0) "
     "MATRIXCELL TRANSMATRIX(2,0,0,1,300,0) ABS(4.9,29.8) RECT(0,0:3:4) \"AB\" MATRIX() TRANSMATRIX()"},
    // Forms it has no element for are refused, never moved.
    {"DOT", "ABS(5,5) DOT(2)", CXmlTemplateTextParser::kRefuseStatement},
    {"BBSPLINE", "BBSPLINE(0,0:1,1:2,1:3,0)", CXmlTemplateTextParser::kRefuseStatement},
    {"PROJECT", "PROJECT(PLANE,0,0,0,30,0,0) RECT(0,0:40:20) PROJECT", CXmlTemplateTextParser::kRefuseStatement},
    {"YAG parameters", "YAGSPEED(800) LINE(0,0:50,0)", CXmlTemplateTextParser::kRefuseStatement},
    {"LOGOMCL", "ABS(0,30) LOGOMCL(\"lg\")", CXmlTemplateTextParser::kRefuseStatement},
    {"a logo in a line", "FONT(\"STAND-1L\") HEIGHT(2) ABS(5,5) \"A\" LOGO(\"lg\") \"B\"",
     CXmlTemplateTextParser::kRefuseLogoInLine},
    {"a date of seven words",
     "FONT(\"STAND-1L\") HEIGHT(2) ABS(5,5) DATE(dd|mm|yy|dd|mm|yy|dd,\"d7\")", CXmlTemplateTextParser::kRefuseDateFormat},
};

TEST_F(XmlRouteMarksTest, SmallestTextsMarkTheSameOnBothRoutes)
{
    for (const Case& c : kCases)
        for (const bool uids : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (uids ? ", uids" : ", plain"));
            const std::string given = c.text;
            const std::string routed = uids ? Rewritten(given) : given;
            const qx::test::TreeTrip trip = Through(routed);
            const qx::test::Marks before = Marks(given);
            ASSERT_TRUE(before.built) << before.error << "\n" << given;
            EXPECT_EQ(qx::test::CompareMarks(before, Marks(routed)), "") << routed;
            if (c.refusal != nullptr) {
                EXPECT_FALSE(trip.written) << *trip.written;
                EXPECT_EQ(trip.readerRefusal + trip.writerRefusal, c.refusal);
                continue;
            }
            ASSERT_TRUE(trip.written) << trip.readerRefusal << trip.writerRefusal << "\n" << routed;
            EXPECT_EQ(qx::test::CompareMarks(before, Marks(*trip.written)), "")
                << routed << "\nwritten\n" << *trip.written;
        }
}

// What the texts of a test did on the routes: how many built, how many trips were carried,
// and each refusal's reason with how often it came and the first text that gave it.
struct Tally {
    int built = 0;
    int carried = 0;
    std::map<std::string, std::pair<int, std::string>> refusals;

    void Print(const char* what) const
    {
        std::cout << built << " " << what << " that build, each on both routes: carried " << carried << ";";
        for (const auto& [reason, seen] : refusals)
            std::cout << "\n  refused " << seen.first << "x (first " << seen.second << "): " << reason;
        std::cout << "\n";
    }
};

// A text that builds through both routes: written back marking what it marks, or refused
// for a reason docs/datatree.md lists (for a form the data tree has no element for); the
// rewriting reader's text marks the same in either case.
void RouteBoth(XmlRouteMarksTest& test, const std::string& name, const std::string& text,
               const qx::test::Marks& before, Tally& tally)
{
    static const std::string doc = qx::test::ReadAll(qx::test::SourcePath("docs/datatree.md"));
    ++tally.built;
    for (const bool uids : {false, true}) {
        SCOPED_TRACE(name + (uids ? ", uids" : ", plain"));
        const std::string routed = uids ? test.Rewritten(text) : text;
        if (uids) {
            EXPECT_EQ(qx::test::CompareMarks(before, test.Marks(routed)), "") << text << "\nrewritten\n" << routed;
        }
        const qx::test::TreeTrip trip = test.Through(routed);
        if (!trip.written) {
            const std::string reason = trip.readerRefusal + trip.writerRefusal;
            auto& seen = tally.refusals[reason];
            if (seen.first++ == 0)
                seen.second = name;
            EXPECT_FALSE(reason.empty()) << "refused without a reason\n" << text;
            EXPECT_NE(doc.find("| " + reason + " |"), std::string::npos)
                << "docs/datatree.md does not list the reason \"" << reason << "\"\n" << text;
            continue;
        }
        ++tally.carried;
        EXPECT_EQ(qx::test::CompareMarks(before, test.Marks(*trip.written)), "")
            << text << "\nwritten\n" << *trip.written;
    }
}

// The texts of the repository's corpora (each that builds).
TEST_F(XmlRouteMarksTest, CorpusMarksTheSameOnBothRoutesOrIsRefusedForAListedReason)
{
    std::vector<std::filesystem::path> files;
    for (const char* folder : {QX_TEMPLATE_CORPUS, QX_PARSER_CORPUS, QX_XMLREADER_CORPUS, QX_ROUNDTRIP_CORPUS})
        for (const auto& entry : std::filesystem::directory_iterator(qx::test::SourcePath(folder)))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::set<std::string> seen;
    Tally tally;
    for (const auto& file : files) {
        const std::string text = qx::test::ReadAll(file.string());
        if (!seen.insert(text).second)
            continue;
        const qx::test::Marks before = Marks(text);
        if (before.built)
            RouteBoth(*this, file.parent_path().filename().string() + "/" + file.filename().string(), text, before,
                      tally);
    }
    tally.Print("texts");
    EXPECT_GT(tally.carried, 500);
}

// Random valid templates of the forms a plant writes (RouteTemplates.h): each builds, and
// goes through both routes as a corpus text does. Most are carried: the refused ones are
// those with a form the generator now and then puts in that has no element.
TEST_F(XmlRouteMarksTest, GeneratedTemplatesMarkTheSameOnBothRoutesOrAreRefusedForAListedReason)
{
    Tally tally;
    constexpr int kTemplates = 400;
    for (int seed = 1; seed <= kTemplates; ++seed) {
        const std::string text = qx::test::GenerateRouteTemplate(static_cast<std::uint64_t>(seed));
        const qx::test::Marks before = Marks(text);
        // A text that does not build is the generator's fault: counted as a failure.
        EXPECT_TRUE(before.built) << "seed " << seed << ": " << before.error << "\n" << text;
        if (before.built)
            RouteBoth(*this, "seed " + std::to_string(seed), text, before, tally);
    }
    tally.Print("generated templates");
    EXPECT_GT(tally.carried, kTemplates);
}

}  // namespace

