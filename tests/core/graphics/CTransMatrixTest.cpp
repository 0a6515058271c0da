/*
 * Checks a plain affine matrix whose coefficients are public and whose TransformXY maps a
 * coordinate pair in place. The tests cover the identity, the order in which Scale combines with
 * an existing map, and inversion in place, including the matrices it declines to invert.
 */
#include "core/graphics/CTransMatrix.h"

#include <gtest/gtest.h>

namespace {

CTransMatrix Make(float a11, float a12, float a21, float a22, float tx, float ty)
{
    CTransMatrix m;
    m.a11 = a11;
    m.a12 = a12;
    m.a21 = a21;
    m.a22 = a22;
    m.tx = tx;
    m.ty = ty;
    return m;
}

TEST(CTransMatrixTest, NewTransformIsTheIdentity)
{
    const CTransMatrix m;
    EXPECT_EQ(m, Make(1, 0, 0, 1, 0, 0));
    float x = 3.5f, y = -2.0f;
    m.TransformXY(x, y);
    EXPECT_EQ(x, 3.5f);
    EXPECT_EQ(y, -2.0f);
    CTransMatrix changed = Make(2, 3, 4, 5, 6, 7);
    changed.SetIdentity();
    EXPECT_EQ(changed, m);
}

TEST(CTransMatrixTest, ScaleActsBeforeTheExistingMap)
{
    CTransMatrix m;
    m.Scale(2.0f, 3.0f);
    m.tx = 5.0f;  // a shift after the scaling is not scaled
    float x = 1.0f, y = 1.0f;
    m.TransformXY(x, y);
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(y, 3.0f);

    // Scale multiplies the first column by 2 and the second by -1 and leaves the shift alone,
    // which is the same as scaling the point before the old map.
    CTransMatrix general = Make(1, 2, 3, 4, 10, 20);
    general.Scale(2.0f, -1.0f);
    EXPECT_EQ(general, Make(2, -2, 6, -4, 10, 20));
}

TEST(CTransMatrixTest, InvertCases)
{
    struct Case {
        const char* name;
        CTransMatrix m;
        // Inversion needs more than a nonzero determinant: -0.1 is refused when a11 and a21 are
        // both 0.005, and 0.09 · 0.1 = 0.009 is refused as too small. The general row has 1 · 4 -
        // 2 · 3 = -2 and inverts.
        bool inverts;
    } cases[] = {
        {"scale and shift", Make(4, 0, 0, 0.25f, 100, -50), true},
        {"rotation-like with tiny a11", Make(0.005f, 1, -1, 0.005f, 3, 4), true},
        {"general", Make(1, 2, 3, 4, 5, 6), true},
        {"a11 and a21 both tiny", Make(0.005f, 10, 0.005f, -10, 0, 0), false},
        {"determinant 0.009", Make(0.09f, 0, 0, 0.1f, 1, 1), false},
        {"singular", Make(1, 2, 2, 4, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTransMatrix inverse = c.m;
        // Invert works in place and returns the object itself, also when it refuses and leaves the
        // coefficients unchanged.
        EXPECT_EQ(&inverse.Invert(), &inverse);
        if (!c.inverts) {
            EXPECT_EQ(inverse, c.m);
            continue;
        }
        for (const auto& p : {std::pair{0.0f, 0.0f}, std::pair{12.5f, -7.0f}, std::pair{-300.0f, 42.0f}}) {
            float x = p.first, y = p.second;
            c.m.TransformXY(x, y);
            inverse.TransformXY(x, y);
            EXPECT_NEAR(x, p.first, 1e-3);
            EXPECT_NEAR(y, p.second, 1e-3);
        }
    }
}

TEST(CTransMatrixTest, UniformScalingAndItsInverse)
{
    // What the lens sampling sets up: a scaling into table space and back.
    CTransMatrix to;
    to.Scale(16.0f, 16.0f);
    CTransMatrix from = to;
    from.Invert();
    // 16 and 1/16 are powers of two, so the inverse is exact and needs no tolerance.
    EXPECT_EQ(from, Make(0.0625f, 0, 0, 0.0625f, 0, 0));
}

}  // namespace
