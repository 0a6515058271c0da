// Template text through the data tree and back, judged by what it marks.
#include "tests/core/templatetext/TestLogo.h"
#include "tests/core/templatetext/xml/RoundTrip.h"
#include "tests/core/templatetext/xml/RouteMarks.h"
#include "tests/core/templatetext/xml/XmlReaderTestSupport.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

namespace {

class XmlRouteMarksTest : public qx::test::XmlReaderFixture {
protected:
    void SetUp() override
    {
        XmlReaderFixture::SetUp();
        qx::test::AddVectorLogo(db, "lg", 2000, 1000);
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
};

TEST_F(XmlRouteMarksTest, SmallestTextsMarkTheSameOnBothRoutes)
{
    for (const Case& c : kCases)
        for (const bool uids : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (uids ? ", uids" : ", plain"));
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            const std::string given = c.text;
            const std::string routed = uids ? qx::test::WithUids(db, given) : given;
            const qx::test::TreeTrip trip = qx::test::ThroughTree(db, routed);
            const qx::test::RouteMarks before = qx::test::BuildRouteMarks(db, given);
            const qx::test::RouteMarks rewritten = qx::test::BuildRouteMarks(db, routed);
            std::optional<qx::test::RouteMarks> after;
            if (trip.written)
                after = qx::test::BuildRouteMarks(db, *trip.written);
            testing::internal::GetCapturedStderr();
            testing::internal::GetCapturedStdout();
            ASSERT_TRUE(before.built) << given;
            EXPECT_EQ(qx::test::CompareRouteMarks(before, rewritten), "") << routed;
            if (c.refusal != nullptr) {
                EXPECT_FALSE(trip.written) << *trip.written;
                EXPECT_EQ(trip.readerRefusal + trip.writerRefusal, c.refusal);
                continue;
            }
            EXPECT_TRUE(trip.written) << trip.readerRefusal << trip.writerRefusal << "\n" << routed;
            if (after) {
                EXPECT_EQ(qx::test::CompareRouteMarks(before, *after), "") << routed << "\nwritten\n" << *trip.written;
            }
        }
}

// The rewriting reader's text marks what the text it was given marks, for
// every text of the repository's corpora that builds.
TEST_F(XmlRouteMarksTest, RewrittenCorpusMarksTheSame)
{
    int built = 0;
    for (const char* folder : {QX_TEMPLATE_CORPUS, QX_PARSER_CORPUS, QX_XMLREADER_CORPUS, QX_ROUNDTRIP_CORPUS})
        for (const auto& entry : std::filesystem::directory_iterator(qx::test::SourcePath(folder))) {
            if (!entry.is_regular_file())
                continue;
            SCOPED_TRACE(entry.path().string());
            const std::string text = qx::test::ReadAll(entry.path().string());
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            const qx::test::RouteMarks before = qx::test::BuildRouteMarks(db, text);
            const std::string rewritten = qx::test::WithUids(db, text);
            const qx::test::RouteMarks after = qx::test::BuildRouteMarks(db, rewritten);
            testing::internal::GetCapturedStderr();
            testing::internal::GetCapturedStdout();
            if (!before.built)
                continue;
            ++built;
            EXPECT_EQ(qx::test::CompareRouteMarks(before, after), "") << text << "\nrewritten\n" << rewritten;
        }
    EXPECT_GT(built, 300);
}

}  // namespace

