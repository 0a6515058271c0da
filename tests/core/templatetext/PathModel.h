#pragma once
// Checks of path records for the text → elements → text tests (the model
// itself is in RoundTrip.h).
#include "core/templatetext/CParser.h"
#include "tests/core/templatetext/xml/RoundTrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace qx::test {

// A parse with the reader's messages kept off the test output; false (and a
// failure naming who read what) on a parse error.
inline bool ParseQuietly(CParser& reader, const char* who, const std::string& text)
{
    testing::internal::CaptureStdout();
    bool parsed = true;
    try {
        reader.Parse();
    } catch (const CParser::Exception& e) {
        ADD_FAILURE() << who << ": error " << e.code << " line " << e.line << " in\n" << text;
        parsed = false;
    }
    testing::internal::GetCapturedStdout();
    return parsed;
}

// How far two path records must agree. Exact: every value. Loose (a whole
// template read back): a path of a text without LAYER is on no layer while the
// written text names the default layer, so the layer counts only where the
// first has one; and PARAMETER's second index is the fill's (without a fill it
// applies to nothing and the elements keep 0), so it and the fill count only
// where both have a fill record.
enum class PathMatch { Exact, Loose };

inline void ExpectSamePath(const PathModel& p, const PathModel& q, PathMatch match)
{
    const bool exact = match == PathMatch::Exact;
    EXPECT_EQ(p.uid, q.uid);
    if (exact || !p.layer.empty()) {
        EXPECT_EQ(p.layer, q.layer);
    }
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(p.m[k], q.m[k], 1e-4 * std::max(1.0f, std::abs(p.m[k]))) << "matrix " << k;
    EXPECT_EQ(p.parameter, q.parameter);
    if (exact) {
        EXPECT_EQ(p.second, q.second);
    }
    EXPECT_EQ(p.z, q.z);
    EXPECT_EQ(p.cell, q.cell);
    EXPECT_EQ(p.kind, q.kind);
    EXPECT_EQ(p.width, q.width);
    EXPECT_EQ(p.height, q.height);
    // Only filled items keep a fill: lines and matrices take whatever record
    // the reader had in force, which depends on the order.
    const bool filled =
        p.kind != static_cast<int>(qx::ItemKind::Polygroup) && p.kind != static_cast<int>(qx::ItemKind::None);
    if (!filled)
        return;
    if (exact) {
        ASSERT_EQ(p.hasFill, q.hasFill);
    } else {
        if (!p.hasFill || !q.hasFill)
            return;
        EXPECT_EQ(p.second, q.second);
    }
    const CDrawOptions &f = p.fill, &g = q.fill;
    EXPECT_EQ(f.m_iStyle, g.m_iStyle);
    EXPECT_EQ(f.m_bInverted, g.m_bInverted);
    EXPECT_NEAR(f.m_fLineSpace, g.m_fLineSpace, 1e-2);
    EXPECT_NEAR(f.m_fEdgeDist, g.m_fEdgeDist, 1e-2);
    EXPECT_NEAR(f.m_fFillDirection, g.m_fFillDirection, 1e-4);
    EXPECT_EQ(f.m_iFillCycles, g.m_iFillCycles);
    EXPECT_NEAR(f.m_fFillAngle, g.m_fFillAngle, 1e-4);
    EXPECT_EQ(f.m_bFillingActive, g.m_bFillingActive);
    EXPECT_EQ(f.m_bOutline, g.m_bOutline);
    EXPECT_EQ(f.m_bOverlappedLine, g.m_bOverlappedLine);
    EXPECT_NEAR(f.m_fOutlineDist, g.m_fOutlineDist, 1e-3);
    EXPECT_NEAR(f.m_fOutlineExtBegin, g.m_fOutlineExtBegin, 1e-3);
    EXPECT_NEAR(f.m_fOutlineExtEnd, g.m_fOutlineExtEnd, 1e-3);
    EXPECT_NEAR(f.m_fFillExtBegin, g.m_fFillExtBegin, 1e-3);
    EXPECT_NEAR(f.m_fFillExtEnd, g.m_fFillExtEnd, 1e-3);
    EXPECT_EQ(f.m_bFillBidirectional, g.m_bFillBidirectional);
    EXPECT_EQ(f.m_bFillSort, g.m_bFillSort);
    EXPECT_EQ(f.m_bFillMeander, g.m_bFillMeander);
}

}  // namespace qx::test
