/*
 * Checks the 2D transform and its stack by mapping points and comparing the results with values
 * worked out by hand. Angles go in as tenths of a degree and come out of GetAngle as degrees. The
 * order in which transforms are combined matters throughout, so the tests use points for which the
 * wrong order gives another result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/diagram/Xform.h"
#include "platform/sys/BinArchive.h"

using qx::diagram::PointF;
using qx::diagram::Xform;
using qx::diagram::XformStack;

namespace {

TEST(Xform, RotationByTenthsIsExactAtRightAngles)
{
    struct Row {
        int tenths;
        PointF expected;
    };
    // The last row is 4500 tenths, a full turn and a quarter, and must equal 900.
    const Row rows[] = {{0, {10000, 0}},     {900, {0, 10000}},  {1800, {-10000, 0}},
                        {2700, {0, -10000}}, {-900, {0, -10000}}, {3600 + 900, {0, 10000}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tenths);
        Xform t;
        t.Rotate(row.tenths);
        // The comparison is exact and the coordinate large: a cosine off by only 1e-8 would show
        // up as 1e-4.
        EXPECT_EQ(t.Map(10000, 0), row.expected);
    }
}

TEST(Xform, AngleFollowsTheEditorsRule)
{
    struct Row {
        int tenths;
        double degrees;
    };
    // Negative turns come back as positive angles, so -450 tenths give 360 - 45 = 315.
    const Row rows[] = {{0, 0}, {900, 90}, {-900, 270}, {450, 45}, {1800, 180}, {1350, 135}, {-450, 315}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tenths);
        EXPECT_NEAR(Xform::Rotation(row.tenths).GetAngle(), row.degrees, 1e-4);
    }
    // A coefficient that rounding pushed past 1 gives 0, not NaN.
    Xform past;
    past.m11 = 1.0000001f;
    past.m12 = 0.0f;
    EXPECT_EQ(past.GetAngle(), 0.0);
    past.m11 = -1.0000001f;
    past.m12 = -1.0000001f;
    EXPECT_FALSE(std::isnan(past.GetAngle()));
}

TEST(Xform, ScaleAboutAPointAndInverse)
{
    Xform t;
    t.ScaleAbout(2, 3, 100, 100);
    // The offset 10,10 from the fixed point becomes 20,30, giving 120,130.
    EXPECT_EQ(t.Map(110, 110), (PointF{120, 130}));
    EXPECT_EQ(t.Map(100, 100), (PointF{100, 100}));
    EXPECT_DOUBLE_EQ(t.GetScaleX(), 2.0);
    EXPECT_DOUBLE_EQ(t.GetScaleY(), 3.0);
    Xform back = t;
    ASSERT_TRUE(back.Invert());
    PointF p = back.Map(t.Map(37, -12));
    EXPECT_NEAR(p.x, 37, 1e-4);
    EXPECT_NEAR(p.y, -12, 1e-4);
    Xform flat;
    // With both coefficients 0 the determinant is 0 and no inverse exists; Invert reports that and
    // m11 keeps its value.
    flat.m22 = 0;
    flat.m12 = 0;
    EXPECT_FALSE(flat.Invert());
    EXPECT_EQ(flat.m11, 1.0f);
}

TEST(Xform, RotationAboutACentreAndThen)
{
    Xform t = Xform::Rotation(900, 10, 10);
    // The point lies 10 to the right of the centre, and a quarter turn carries it to 10 along
    // positive y.
    EXPECT_EQ(t.Map(20, 10), (PointF{10, 20}));
    Xform moved = Xform::Translation(5, 0).Then(Xform::Rotation(900));
    // The origin goes to 5,0 and then to 0,5; turning first would give 5,0.
    EXPECT_EQ(moved.Map(0, 0), (PointF{0, 5}));  // translate first, then turn
    EXPECT_EQ(moved.a12(), moved.m21);
    EXPECT_EQ(moved.a21(), moved.m12);
}

TEST(Xform, SerializeRoundTripsBitExact)
{
    Xform t = Xform::Rotation(123, 1.5, -2.25).Then(Xform::Scaling(1.1, 0.3));
    qx::platform::ClassFactory factory;
    qx::platform::BinArchive out(factory);
    t.Serialize(out);
    ASSERT_EQ(out.GetBytes().size(), 24u);
    qx::platform::BinArchive in(out.GetBytes(), factory);
    Xform back;
    // The same Serialize writes or reads depending on the archive, and this one was built from
    // bytes.
    back.Serialize(in);
    // Comparing the memory shows even a loss in the last bit, which a tolerance would hide.
    EXPECT_EQ(std::memcmp(&back, &t, sizeof t), 0);
}

TEST(XformStack, PushPutsTheNewTransformBeforeTheTop)
{
    XformStack stack;
    stack.Push(Xform::Translation(10, 20));
    stack.Push(Xform::Rotation(900));
    // The rotation acts first: 1,0 becomes 0,1 and then 10,21. The other order would give -20,11.
    EXPECT_EQ(stack.Top().Map(1, 0), (PointF{10, 21}));
    stack.Pop();
    EXPECT_EQ(stack.Top().Map(1, 0), (PointF{11, 20}));
    stack.Pop();
    stack.Pop();  // on an empty stack: nothing
    EXPECT_TRUE(stack.Top().IsIdentity());
    EXPECT_TRUE(stack.IsEmpty());
}

}  // namespace
