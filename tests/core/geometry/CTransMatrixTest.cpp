/*
 * Checks a 2D affine matrix that can also carry a perspective projection. A point (x, y) goes to
 * (a11·x + a12·y + tx, a21·x + a22·y + ty), and the tests pin down how the building calls compose,
 * when inversion is refused and who owns the projection. Map looks at what a matrix does to a
 * point, ExpectCoefficients at its six numbers. The projection cases use a plane at depth 1000
 * with distance 1000, so coordinates shrink by 1000 / (1000 + 1000) = 0.5.
 */
#include "core/geometry/CTransMatrix.h"

#include "core/geometry/CPlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

// The default tolerance absorbs rounding such as cos(π/2), which is not exactly 0 in floating
// point; the inversion test passes a looser one.
void ExpectCoefficients(const CTransMatrix& m, float a11, float a12, float a21, float a22, float tx,
                        float ty, float tol = 1e-6f)
{
    EXPECT_NEAR(m.a11, a11, tol);
    EXPECT_NEAR(m.a12, a12, tol);
    EXPECT_NEAR(m.a21, a21, tol);
    EXPECT_NEAR(m.a22, a22, tol);
    EXPECT_NEAR(m.tx, tx, tol);
    EXPECT_NEAR(m.ty, ty, tol);
}

CPointF Map(const CTransMatrix& m, float x, float y)
{
    CPointF p(x, y);
    m.Transform(p);
    return p;
}

}  // namespace

TEST(CTransMatrixTest, OperationsMapPoints)
{
    struct Case {
        const char* name;
        std::function<CTransMatrix()> make;
        CPointF in;
        CPointF out;
    };
    // Scale acts before what the matrix already holds and Translate after it, so both call orders
    // take (1, 1) to (2, 3) and then to (7, 3). If Scale acted last, "translate then scale" would
    // give x = (1 + 5) · 2 = 12. In t.Multiply(s) the argument s acts first: (1, 1), (2, 2), (7,
    // 2).
    const Case cases[] = {
        {"rotate quarter", [] { CTransMatrix m; m.Rotate(std::numbers::pi / 2); return m; }, {1, 0}, {0, 1}},
        {"scale then translate", [] { CTransMatrix m; m.Scale(2, 3); m.Translate(5, 0); return m; }, {1, 1}, {7, 3}},
        {"translate then scale", [] { CTransMatrix m; m.Translate(5, 0); m.Scale(2, 3); return m; }, {1, 1}, {7, 3}},
        {"product this after b",
         [] {
             CTransMatrix t, s;
             t.Translate(5, 0);
             s.Scale(2, 2);
             return t.Multiply(s);
         },
         {1, 1}, {7, 2}},
        {"translate by point", [] { CTransMatrix m; m.TranslateBy(CPointF(-1, 4)); return m; }, {1, 1}, {0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CPointF p = Map(c.make(), c.in.x, c.in.y);
        EXPECT_NEAR(p.x, c.out.x, 1e-6f);
        EXPECT_NEAR(p.y, c.out.y, 1e-6f);
    }
    CTransMatrix r;
    r.Rotate(std::numbers::pi / 2);
    ExpectCoefficients(r, 0, -1, 1, 0, 0, 0);
}

TEST(CTransMatrixTest, IdentityIsNeutralInProducts)
{
    // These values are exact in float and stay so when multiplied by 1 or added to 0, which is why
    // plain equality works here.
    CTransMatrix m(1.5f, -2, 0.25f, 3, 7, -9);
    const CTransMatrix id;
    EXPECT_EQ(m.Multiply(id), m);
    EXPECT_EQ(id.Multiply(m), m);
}

TEST(CTransMatrixTest, ScaleFactorsKeepSigns)
{
    CTransMatrix m;
    // A factor computed as a plain column length would be 2 here, so the expected -2 shows that
    // the sign is recovered as well.
    m.Scale(-2, 3);
    float sx = 0, sy = 0;
    m.GetScaleFactors(sx, sy);
    EXPECT_FLOAT_EQ(sx, -2);
    EXPECT_FLOAT_EQ(sy, 3);
}

TEST(CTransMatrixTest, InvertRefusesNearSingular)
{
    struct Case {
        CTransMatrix m;
        bool inverts;
    };
    // A small a11 alone does not block inversion: in the first row a21 is -1 and the determinant
    // is 0.005 · 0.005 + 1 = 1.000025.
    const Case cases[] = {
        {{0.005f, 1, -1, 0.005f, 0, 0}, true},
        {{0.005f, 10, 0.005f, -10, 0, 0}, false},  // det -0.1 but a11, a21 tiny
        {{0.09f, 0, 0, 0.1f, 3, 4}, false},        // det 0.009
        {{2, 1, -1, 3, 5, -7}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m.a11 << " " << c.m.a12 << " " << c.m.a21 << " " << c.m.a22);
        CTransMatrix inv(c.m);
        inv.Invert();
        if (!c.inverts) {
            // A refused inversion leaves the matrix as it was, so callers cannot tell from the
            // coefficients alone that a usable inverse is missing.
            EXPECT_EQ(inv, c.m);
            continue;
        }
        const CTransMatrix p = c.m.Multiply(inv);
        ExpectCoefficients(p, 1, 0, 0, 1, 0, 0, 1e-5f);
    }
}

TEST(CTransMatrixTest, AssignmentKeepsTargetProjection)
{
    CPlane plane;
    plane.Set(CPoint3F(0, 0, 1000), CPoint3F(0, 0, 0));
    plane.SetDistance(1000);
    CTransMatrix target;
    target.SetProjection(&plane);
    const CTransMatrix plain(2, 0, 0, 2, 1, 1);
    // The source has no projection, so the assignment copies the coefficients and leaves the
    // target's projection in place. The equality below also shows that comparison does not take
    // the projection into account.
    target = plain;
    ASSERT_NE(target.GetProjection(), nullptr);
    EXPECT_EQ(target, plain);
    // A source with a projection replaces the target's by a clone.
    CTransMatrix other;
    other = target;
    ASSERT_NE(other.GetProjection(), nullptr);
    EXPECT_NE(other.GetProjection(), target.GetProjection());
    EXPECT_FLOAT_EQ(Map(other, 1, 1).x, Map(target, 1, 1).x);
}

TEST(CTransMatrixTest, DetachAndReattachProjection)
{
    CPlane plane;
    plane.Set(CPoint3F(0, 0, 1000), CPoint3F(0, 0, 0));
    plane.SetDistance(1000);
    CTransMatrix m;
    m.SetProjection(&plane);
    // Fetched before the detach, because GetProjection returns null afterwards and the pointer
    // would be lost. SetProjection(nullptr) lets go of the object without deleting it.
    PProjection* saved = m.GetProjection();
    m.SetProjection(nullptr);
    EXPECT_EQ(m.GetProjection(), nullptr);
    std::unique_ptr<PProjection> owned(saved);  // detached: now the caller's
    // SetProjection stores a clone, so the matrix and the owning pointer above do not delete the
    // same object.
    m.SetProjection(saved);
    ASSERT_NE(m.GetProjection(), nullptr);
    EXPECT_NE(m.GetProjection(), saved);
    // 100 · 1000 / (1000 + 1000) = 50.
    EXPECT_FLOAT_EQ(Map(m, 100, 0).x, 50);
    // Copies clone.
    const CTransMatrix copy(m);
    EXPECT_NE(copy.GetProjection(), m.GetProjection());
    EXPECT_FLOAT_EQ(Map(copy, 100, 0).x, 50);
    // Unlike SetProjection(nullptr), this hands ownership over in the return value and leaves the
    // matrix without a projection.
    std::unique_ptr<PProjection> taken = m.TakeProjection();
    EXPECT_NE(taken, nullptr);
    EXPECT_EQ(m.GetProjection(), nullptr);
}

TEST(CTransMatrixTest, VectorsAndDirections)
{
    CTransMatrix m(2, 0, 0, 2, 100, 100);
    CPointF v(3, 4);
    // The shift of 100 is left out for vectors: (3, 4) becomes (6, 8), not (106, 108).
    m.TransformVector(v);
    EXPECT_FLOAT_EQ(v.x, 6);
    EXPECT_FLOAT_EQ(v.y, 8);
    CTransMatrix r;
    r.Rotate(std::numbers::pi / 2);
    r.Scale(5, 5);
    CPointF d(3, 4);
    // The full map would give (-20, 15) with length 25; the direction comes out as (-4, 3), with
    // the length 5 of the input.
    r.TransformDirection(d);
    EXPECT_NEAR(d.Length(), 5, 1e-5);
    EXPECT_NEAR(d.x, -4, 1e-5);
    CPointF zero(0, 0);
    // A zero vector has no length to divide by, so it must come back as zero and not as NaN.
    r.TransformDirection(zero);
    EXPECT_EQ(zero, CPointF(0, 0));
    zero.Normalize();
    EXPECT_EQ(zero, CPointF(0, 0));
    CPoint3F z3;
    z3.Normalize();
    EXPECT_EQ(z3, CPoint3F());

    // A projection also bends vectors.
    CPlane plane;
    plane.Set(CPoint3F(0, 0, 1000), CPoint3F(0, 0, 0));
    plane.SetDistance(1000);
    CTransMatrix p;
    p.SetProjection(&plane);
    CPointF w(10, 20);
    p.TransformVector(w);
    EXPECT_FLOAT_EQ(w.x, 5);
    EXPECT_FLOAT_EQ(w.y, 10);
}

TEST(CPointFTest, Arithmetic)
{
    CPointF a(1, 2), b(3, 4);
    EXPECT_EQ(a + b, CPointF(4, 6));
    EXPECT_EQ(b - a, CPointF(2, 2));
    EXPECT_EQ(-a, CPointF(-1, -2));
    EXPECT_EQ(a * 2.0f, CPointF(2, 4));
    EXPECT_EQ(a * b, CPointF(3, 8));
    EXPECT_EQ(b / a, CPointF(3, 2));
    a += b;
    a -= CPointF(1, 1);
    EXPECT_EQ(a, CPointF(3, 5));
    EXPECT_FLOAT_EQ(CPointF(3, 4).Length(), 5);
    EXPECT_FLOAT_EQ(CPoint3F(2, 3, 6).Length(), 7);
    EXPECT_EQ(CPoint3F(2, 3, 6) * CPoint3F(1, 2, 3), CPoint3F(2, 6, 18));
}
