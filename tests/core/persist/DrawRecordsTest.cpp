/*
 * Pins down two small records: the text that a pair of alignment values formats to, and the
 * defaults, assignment and equality of the draw options.
 */
#include <gtest/gtest.h>

#include "core/persist/CAlignment.h"
#include "core/persist/CDrawOptions.h"

namespace {

TEST(CAlignment, Format)
{
    struct Row {
        int h, v;
        const char* text;
    };
    // The horizontal part comes first, and a vertical part brings a comma before and after it: 1,3
    // gives "HL,VT,", while 2,0 gives "HM" with no comma. Zero and values outside 1 to 3 add no
    // text, so -1,2 still gives ",VM,".
    const Row rows[] = {
        {1, 3, "HL,VT,"}, {2, 0, "HM"}, {0, 1, ",VB,"}, {3, 2, "HR,VM,"},
        {0, 0, ""},       {4, -1, ""},  {-1, 2, ",VM,"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.h) + "," + std::to_string(r.v));
        // Format exists as a static call on two values and as a member on the stored pair, and
        // both must agree.
        EXPECT_EQ(CAlignment::Format(r.h, r.v), r.text);
        CAlignment a;
        a.Set(r.h, r.v);
        EXPECT_EQ(a.Format(), r.text);
    }
    CAlignment a;
    a.Set(1, 3);
    a.Clear();
    EXPECT_EQ(a.GetFirst(), 0);
    EXPECT_EQ(a.GetSecond(), 0);
    EXPECT_EQ(a.Format(), "");
}

TEST(CDrawOptions, NewRecordHoldsTheDefaults)
{
    const CDrawOptions o;
    EXPECT_EQ(o.m_iStyle, 1);
    EXPECT_EQ(o.m_iDithering, 0);
    EXPECT_EQ(o.m_bScalable, 0);
    EXPECT_EQ(o.m_bInverted, 0);
    EXPECT_EQ(o.m_fCurveStep, 1000.0f);
    EXPECT_EQ(o.m_fLineSpace, 10000.0f);
    EXPECT_EQ(o.m_fEdgeDist, 5000.0f);
    EXPECT_EQ(o.m_fFillDirection, 0.0f);
    EXPECT_EQ(o.m_iFillCycles, 1);
    EXPECT_EQ(o.m_fFillAngle, 0.785398f);
    EXPECT_EQ(o.m_bFillingActive, 1);
    EXPECT_EQ(o.m_bOutline, 1);
    EXPECT_EQ(o.m_bOverlappedLine, 0);
    EXPECT_EQ(o.m_fSwipeJumpDistance, 0.0f);
    EXPECT_EQ(o.m_fSwipeLineDisplacement, 0.0f);
    EXPECT_EQ(o.m_fOutlineDist, 0.0f);
    EXPECT_EQ(o.m_fOutlineExtBegin, 0.0f);
    EXPECT_EQ(o.m_fOutlineExtEnd, 0.0f);
    EXPECT_EQ(o.m_fFillExtBegin, 0.0f);
    EXPECT_EQ(o.m_fFillExtEnd, 0.0f);
    EXPECT_EQ(o.m_bFillBidirectional, 1);
    EXPECT_EQ(o.m_bFillSort, 0);
    EXPECT_EQ(o.m_bFillMeander, 0);
    EXPECT_EQ(o.m_iReserved, 1);
}

TEST(CDrawOptions, AssignmentCopiesEveryFieldAndSelfAssignmentChangesNothing)
{
    CDrawOptions a;
    // These four values differ from the defaults, so the new record b must compare unequal until
    // it is assigned.
    a.m_iStyle = 3;
    a.m_fLineSpace = 123.0f;
    a.m_bFillMeander = 1;
    a.m_iReserved = 9;
    const CDrawOptions before = a;
    CDrawOptions& self = a;
    a = self;
    EXPECT_EQ(a, before);
    CDrawOptions b;
    EXPECT_FALSE(b == a);
    b = a;
    EXPECT_EQ(b, a);
}

}  // namespace
