#include "core/persist/CDrawOptions.h"
#include "core/templatetext/CParser.h"
#include "tests/core/templatetext/TestReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using qx::test::TestReader;
using qx::test::TryParse;

namespace {

// Elements 1 to 13 of a fill statement, without the closing parenthesis.
const std::string kFill = "FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO";

struct ErrorCase {
    std::string text;
    int code;
};

void ExpectErrors(const std::vector<ErrorCase>& cases)
{
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        TestReader r(c.text);
        auto outcome = TryParse(r);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, c.code);
        // Nothing of a failed parse stays behind.
        EXPECT_EQ(r.GetFillParameterList(), nullptr);
        EXPECT_EQ(r.GetContext()->m_FillRecord.Get(), nullptr);
    }
}

const CDrawOptions& ParseFill(TestReader& r)
{
    auto outcome = TryParse(r);
    EXPECT_FALSE(outcome.error) << "code " << outcome.error->code << " column " << outcome.error->column;
    static const CDrawOptions none;
    const CDrawOptions* record = r.GetContext()->m_FillRecord.Get();
    EXPECT_NE(record, nullptr);
    return record ? *record : none;
}

TEST(FillStatementTest, ThirteenElementsScaleLengthsAndTurnAngles)
{
    TestReader r(kFill + ")");
    const CDrawOptions& d = ParseFill(r);
    EXPECT_EQ(d.m_iStyle, 1);
    EXPECT_EQ(d.m_iDithering, 0);
    EXPECT_EQ(d.m_bScalable, 1);
    EXPECT_EQ(d.m_bInverted, 0);
    EXPECT_FLOAT_EQ(d.m_fCurveStep, 1000.0f);
    EXPECT_FLOAT_EQ(d.m_fLineSpace, 10000.0f);
    EXPECT_FLOAT_EQ(d.m_fEdgeDist, 5000.0f);
    EXPECT_FLOAT_EQ(d.m_fFillDirection, 0.0f);
    EXPECT_EQ(d.m_iFillCycles, 1);
    EXPECT_NEAR(d.m_fFillAngle, 0.7853982f, 1e-6);
    EXPECT_EQ(d.m_bFillingActive, 1);
    EXPECT_EQ(d.m_bOutline, 1);
    EXPECT_EQ(d.m_bOverlappedLine, 0);
    EXPECT_EQ(r.GetFillFlag1(), 0);
    EXPECT_EQ(r.GetFillFlag2(), 0);
    ASSERT_NE(r.GetFillParameterList(), nullptr);
    EXPECT_EQ(r.GetFillParameterList()->size(), 1u);
}

TEST(FillStatementTest, LetteredElements)
{
    {
        TestReader r(kFill + ",O5)");
        const CDrawOptions& d = ParseFill(r);
        EXPECT_FLOAT_EQ(d.m_fOutlineDist, 5.0f);
        EXPECT_EQ(r.GetFillFlag1(), 1);
    }
    {
        TestReader r(kFill + ",O0,A1,A2,3,4,BNO,SYES,MYES)");
        const CDrawOptions& d = ParseFill(r);
        EXPECT_FLOAT_EQ(d.m_fOutlineDist, 0.0f);
        EXPECT_FLOAT_EQ(d.m_fOutlineExtBegin, 1.0f);
        EXPECT_FLOAT_EQ(d.m_fOutlineExtEnd, 2.0f);
        EXPECT_FLOAT_EQ(d.m_fFillExtBegin, 3.0f);
        EXPECT_FLOAT_EQ(d.m_fFillExtEnd, 4.0f);
        EXPECT_EQ(d.m_bFillBidirectional, 0);
        EXPECT_EQ(d.m_bFillSort, 1);
        EXPECT_EQ(d.m_bFillMeander, 1);
        EXPECT_EQ(r.GetFillFlag1(), 1);
    }
    {
        // One acceleration value stands for all four; later letters may be skipped.
        TestReader r(kFill + ",O0,A-7,MYES)");
        const CDrawOptions& d = ParseFill(r);
        EXPECT_FLOAT_EQ(d.m_fOutlineExtBegin, -7.0f);
        EXPECT_FLOAT_EQ(d.m_fOutlineExtEnd, -7.0f);
        EXPECT_FLOAT_EQ(d.m_fFillExtBegin, -7.0f);
        EXPECT_FLOAT_EQ(d.m_fFillExtEnd, -7.0f);
        EXPECT_EQ(d.m_bFillBidirectional, 1);
        EXPECT_EQ(d.m_bFillMeander, 1);
    }
}

TEST(FillStatementTest, AdvancedFillMark)
{
    struct Case {
        std::string text;
        int mark;
    };
    const std::vector<Case> cases = {
        {kFill + ",O0)", 0},
        {kFill + ",O0,BYES,SNO,MNO)", 0},
        {kFill + ",O0,SYES)", 1},
        // Fill-line options only count while filling is on.
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,NO,YES,NO,O0,A0,A0,3,4,BNO,SYES,MYES)", 0},
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,NO,YES,NO,O0,A0,A1,0,0)", 1},
        {"PARAMETER(1,2) " + kFill + ")", 1},
        {"PARAMETER(2,2) " + kFill + ")", 0},
        {"PARAMETER(1,2) FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,NO,YES,NO)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestReader r(c.text);
        ParseFill(r);
        EXPECT_EQ(r.GetFillFlag1(), c.mark);
    }
}

TEST(FillStatementTest, StylesAndNewFeatureMark)
{
    {
        TestReader r("FILLPARAM(MEANDER,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO)");
        EXPECT_EQ(ParseFill(r).m_iStyle, 2);
        EXPECT_EQ(r.GetFillFlag2(), 1);
    }
    {
        TestReader r("FILLPARAM(swipe,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO,2.5,-1,O3)");
        const CDrawOptions& d = ParseFill(r);
        EXPECT_EQ(d.m_iStyle, 3);
        EXPECT_FLOAT_EQ(d.m_fSwipeJumpDistance, 2.5f);
        EXPECT_FLOAT_EQ(d.m_fSwipeLineDisplacement, -1.0f);
        EXPECT_FLOAT_EQ(d.m_fOutlineDist, 3.0f);
        EXPECT_EQ(r.GetFillFlag2(), 1);
    }
}

TEST(FillStatementTest, Errors)
{
    ExpectErrors({
        {"FILLPARAM", 0},
        {kFill, 8},
        {kFill + ",A5)", 0},
        {kFill + ",O)", 0},
        {kFill + ",O10001)", 11},
        {kFill + ",O0,A-10001)", 10},
        {kFill + ",O0,A1,A2,3)", 1},
        {kFill + ",O0,A1,A2,3,)", 0},
        {kFill + ",O0,BMAYBE)", 4},
        {kFill + ",O0,SYES,BNO)", 8},  // out of order
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,0,1000,500,0,1,45,YES,YES,NO)", 10},
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,500001,1000,500,0,1,45,YES,YES,NO)", 11},
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,100,0.05,500,0,1,45,YES,YES,NO)", 10},
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,-1,0,1,45,YES,YES,NO)", 10},
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,361,1,45,YES,YES,NO)", 11},
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,11,45,YES,YES,NO)", 11},
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,-361,YES,YES,NO)", 10},
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES)", 1},
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,)", 0},
        {"FILLPARAM(SQUARE NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO)", 1},
        {"FILLPARAM(ROUND,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO)", 4},
        {"FILLPARAM(SQUARE,NORMAL,ON,NO,100,1000,500,0,1,45,YES,YES,NO)", 4},
        {"FILLPARAM(SQUARE,NORMAL,YES,NO,x,1000,500,0,1,45,YES,YES,NO)", 0},
        {"FILLPARAM(SWIPE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO)", 1},
        {"FILLPARAM(SWIPE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO,-1,0)", 10},
        {"FILLPARAM(SWIPE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO,1)", 1},
        {"BMPPARAM(MEANDER,NORMAL,NO,NO)", 4},
        {"BMPPARAM(DOT,NORMAL,NO)", 1},
        {"BMPPARAM(DOT,NORMAL,NO,NO", 8},
        {"BMPPARAM", 0},
    });
}

TEST(FillStatementTest, BitmapParameters)
{
    TestReader r("BMPPARAM(DOT,FLOYD,NO,YES)");
    const CDrawOptions& d = ParseFill(r);
    EXPECT_EQ(d.m_iStyle, 0);
    EXPECT_EQ(d.m_iDithering, 1);
    EXPECT_EQ(d.m_bScalable, 0);
    EXPECT_EQ(d.m_bInverted, 1);
    // The rest keeps the defaults.
    CDrawOptions defaults;
    defaults.m_iStyle = 0;
    defaults.m_iDithering = 1;
    defaults.m_bScalable = 0;
    defaults.m_bInverted = 1;
    EXPECT_TRUE(d == defaults);
}

TEST(FillStatementTest, LaterItemsCarryTheRecordInForce)
{
    TestReader r("LINE() " + kFill + ") LINE() BMPPARAM(SQUARE,NORMAL,YES,NO) LINE()");
    auto outcome = TryParse(r);
    ASSERT_FALSE(outcome.error);
    auto* fills = r.GetFillParameterList();
    ASSERT_NE(fills, nullptr);
    ASSERT_EQ(fills->size(), 2u);
    auto* paths = r.GetPathList();
    ASSERT_NE(paths, nullptr);
    ASSERT_EQ(paths->size(), 3u);
    EXPECT_EQ((*paths)[0]->GetDrawOptions(), nullptr);
    EXPECT_EQ((*paths)[1]->GetDrawOptions(), (*fills)[0].get());
    EXPECT_EQ((*paths)[2]->GetDrawOptions(), (*fills)[1].get());
}

}  // namespace
