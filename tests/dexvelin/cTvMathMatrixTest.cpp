/*
 * Checks the matrix builders, the multiply-and-store pair and the transforms that apply a matrix
 * to points, radii and angles. Points are row vectors multiplied from the left, so moves sit in
 * the last row. MATmul leaves its product in a buffer owned by the cTvMath object and MATputRes
 * copies it out and empties it, with a done flag handed along to stop a chain after a mismatch.
 * The accessor shows whether that buffer was left empty.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dexvelin/internal/RuntimeError.h"
#include "dexvelin/internal/cTvMath.h"
#include "tests/dexvelin/cTvMathPrivateAccess.h"

using qx::dexvelin::FloatMatrix;

namespace {

// The cosine of 90 degrees does not come out as an exact zero in floating point, so rotated
// coordinates need a tolerance.
constexpr float kMatrixNear = 1e-5f;

// The arguments are upper bounds and indices start at 0. The geometry uses 1 to 3, and row and
// column 0 are spare.
FloatMatrix Plane() { return FloatMatrix(3, 3); }
FloatMatrix Space() { return FloatMatrix(4, 4); }

}  // namespace

TEST(cTvMathMatrixTest, BuildersMapPoints) {
    cTvMath math;
    int16_t done = 0;
    struct Row {
        const char* name;
        FloatMatrix m;
        float x, y, ex, ey;
    };
    FloatMatrix rot0 = Plane(), rot1 = Plane(), scale = Plane(), move = Plane();
    EXPECT_TRUE(cTvMath::Rot2dMat(90, 0, 0, done, rot0));
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(cTvMath::Rot2dMat(90, 1, 1, done, rot1));
    EXPECT_TRUE(cTvMath::Scale2dMat(2, 3, 1, 1, done, scale));
    EXPECT_TRUE(cTvMath::Move2dMat(5, -2, done, move));
    // Traced by hand: (2,1) is (1,0) from the centre (1,1), turns to (0,1) and lands on (1,2).
    // Scaling (2,2) by 2 and 3 about (1,1) gives 1 + 1*2 = 3 and 1 + 1*3 = 4.
    const std::vector<Row> rows = {
        {"rotate", rot0, 1, 0, 0, 1},
        {"rotate about (1,1)", rot1, 2, 1, 1, 2},
        {"scale about (1,1)", scale, 2, 2, 3, 4},
        {"move", move, 1, 1, 6, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        float x = row.x, y = row.y;
        math.Transform2xy(x, y, row.m);
        EXPECT_NEAR(x, row.ex, kMatrixNear);
        EXPECT_NEAR(y, row.ey, kMatrixNear);
        // The transform uses the object's buffer for its product and must leave it empty for the
        // next user.
        EXPECT_FALSE(Tv::ResultMatrixHasStorage(math));
    }
}

TEST(cTvMathMatrixTest, CompositionAppliesLeftFactorFirst) {
    cTvMath math;
    int16_t done = 0;
    FloatMatrix m = Plane(), rot = Plane(), move = Plane();
    cTvMath::MATidn(m);
    cTvMath::Rot2dMat(90, 0, 0, done, rot);
    cTvMath::Move2dMat(10, 0, done, move);
    // Each product has to be stored back into m before the next MATmul, which takes m as its left
    // factor. Rotating first sends (1,0) to (0,1) and then to (10,1); moving first would give
    // (0,11).
    math.MATmul(m, rot, done);
    math.MATputRes(m, done);
    math.MATmul(m, move, done);
    math.MATputRes(m, done);
    EXPECT_EQ(done, 1);
    float x = 1, y = 0;
    math.Transform2xy(x, y, m);
    EXPECT_NEAR(x, 10.0f, kMatrixNear);
    EXPECT_NEAR(y, 1.0f, kMatrixNear);
}

TEST(cTvMathMatrixTest, MismatchStopsTheChain) {
    cTvMath math;
    FloatMatrix plane = Plane(), space = Space(), target = Plane();
    cTvMath::MATidn(plane);
    cTvMath::MATidn(space);
    target(2, 2) = 42;
    target(0, 0) = 7;
    // Starting at 1 shows that a mismatch overwrites an earlier success with -1.
    int16_t done = 1;
    math.MATmul(plane, space, done);
    EXPECT_EQ(done, -1);
    math.MATmul(plane, plane, done);  // matching, but the chain is broken
    EXPECT_EQ(done, -1);
    EXPECT_FALSE(Tv::ResultMatrixHasStorage(math));
    math.MATputRes(target, done);
    EXPECT_EQ(target(2, 2), 42.0f);
    // A stored identity would have put 1 here, so the 0 proves the refused store wrote nothing.
    EXPECT_EQ(target(1, 1), 0.0f);

    // The flag stays at -1 until the caller resets it, so a new chain has to begin with this.
    done = 0;
    math.MATmul(plane, plane, done);
    EXPECT_TRUE(Tv::ResultMatrixHasStorage(math));
    math.MATputRes(target, -1);  // not stored, but the buffer is emptied all the same
    EXPECT_FALSE(Tv::ResultMatrixHasStorage(math));
    EXPECT_EQ(target(2, 2), 42.0f);

    math.MATmul(plane, plane, done);
    math.MATputRes(target, done);
    EXPECT_EQ(target(2, 2), 1.0f);
    EXPECT_EQ(target(0, 0), 7.0f);  // row and column 0 are never touched
    // A product stored once is gone: storing again is a subscript fault, not a stale copy.
    try {
        math.MATputRes(target, 1);
        // Without this line the test would pass silently if no error were thrown.
        FAIL() << "no error";
    } catch (const qx::dexvelin::RuntimeError& e) {
        EXPECT_EQ(e.Code(), qx::dexvelin::ErrorCode::SubscriptOutOfRange);
    }
}

TEST(cTvMathMatrixTest, TooSmallMatricesRaiseTheRunTimeError) {
    cTvMath math;
    int16_t done = 0;
    FloatMatrix small(2, 2);
    EXPECT_THROW(cTvMath::Rot2dMat(30, 0, 0, done, small), qx::dexvelin::RuntimeError);
    // A matrix declared without bounds has no elements, so the first access raises the error.
    FloatMatrix never;
    EXPECT_THROW(cTvMath::MATidn(never), qx::dexvelin::RuntimeError);
    float x = 1, y = 2;
    EXPECT_THROW(math.Transform2xy(x, y, never), qx::dexvelin::RuntimeError);
    FloatMatrix threeByFour(3, 4);  // product 1 x 4 does not fit the work row
    EXPECT_THROW(math.Transform2xy(x, y, threeByFour), qx::dexvelin::RuntimeError);
    // Even after a throw the buffer is empty, so a failed transform leaves nothing behind for
    // later calls.
    EXPECT_FALSE(Tv::ResultMatrixHasStorage(math));
}

TEST(cTvMathMatrixTest, SpaceMatrixLeavesPlanePointsAlone) {
    cTvMath math;
    FloatMatrix space = Space();
    cTvMath::MATidn(space);
    float x = 3, y = 4;
    // A three-element point row cannot be multiplied by a 4 x 4 matrix. This mismatch leaves the
    // point alone without an error, whereas the 3 x 4 matrix above does yield a product and
    // throws.
    math.Transform2xy(x, y, space);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, 4.0f);
}

TEST(cTvMathMatrixTest, RadiiAndAngles) {
    cTvMath math;
    int16_t done = 0;
    FloatMatrix scale = Plane(), rot = Plane();
    cTvMath::Scale2dMat(3, 5, 0, 0, done, scale);
    // Under unequal scaling the radius follows the x factor: 2 * 3 = 6, not 10.
    EXPECT_EQ(math.TransformR(2, scale), 6.0f);
    cTvMath::Rot2dMat(37, 4, -2, done, rot);
    EXPECT_NEAR(math.TransformR(2, rot), 2.0f, kMatrixNear);
    cTvMath::Rot2dMat(90, 0, 0, done, rot);
    EXPECT_NEAR(math.TransformAngle(30, rot), 120.0f, 1e-4f);
    cTvMath::Rot2dMat(-45, 3, 3, done, rot);
    // 10 - 45 = -35 is brought back into the full circle as 325.
    EXPECT_NEAR(math.TransformAngle(10, rot), 325.0f, 1e-4f);
}

TEST(cTvMathMatrixTest, SpaceBuilders) {
    cTvMath math;
    FloatMatrix m = Space();
    m(2, 2) = 5;
    int16_t done = 9;
    // A zero last argument is refused: done drops from 9 to 0 and the matrix keeps its previous
    // contents.
    EXPECT_FALSE(math.Perspective3dMat(1, 2, 3, 0, 0, 0, done, m));
    EXPECT_EQ(done, 0);
    EXPECT_EQ(m(2, 2), 5.0f);
    EXPECT_EQ(m(1, 1), 0.0f);

    // With both angles zero, row 4 holds the move (1,2,3) and column 4 the division by depth. The
    // moved z of 3 gives 1 - 3/10 = 0.7 in (4,4), and (3,4) is -1/10.
    EXPECT_TRUE(math.Perspective3dMat(1, 2, 3, 0, 0, 10, done, m));
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(m(4, 1), 1.0f, kMatrixNear);
    EXPECT_NEAR(m(4, 2), 2.0f, kMatrixNear);
    EXPECT_NEAR(m(4, 3), 3.0f, kMatrixNear);
    EXPECT_NEAR(m(4, 4), 0.7f, kMatrixNear);
    EXPECT_FLOAT_EQ(m(3, 4), -0.1f);

    FloatMatrix axo = Space();
    axo(0, 0) = 3;
    EXPECT_TRUE(math.Axonometric3dMat(0, 0, done, axo));
    for (int32_t i = 1; i <= 4; ++i)
        for (int32_t j = 1; j <= 4; ++j) EXPECT_EQ(axo(i, j), i == j ? 1.0f : 0.0f) << i << j;
    EXPECT_EQ(axo(0, 0), 3.0f);
    // Rotating about x by 90 turns y into z.
    EXPECT_TRUE(math.Axonometric3dMat(90, 0, done, axo));
    EXPECT_NEAR(axo(2, 3), 1.0f, kMatrixNear);
    EXPECT_NEAR(axo(3, 2), -1.0f, kMatrixNear);

    FloatMatrix oblique = Space();
    // Depth is drawn along the given angle: row 3 receives -0.5*cos(90) and -0.5*sin(90), so one
    // unit of z shifts y by -0.5 and leaves x alone.
    EXPECT_TRUE(cTvMath::Oblique3dMat(90, 0.5f, done, oblique));
    EXPECT_NEAR(oblique(3, 1), 0.0f, kMatrixNear);
    EXPECT_FLOAT_EQ(oblique(3, 2), -0.5f);
    EXPECT_EQ(oblique(3, 3), 1.0f);
    EXPECT_EQ(oblique(4, 4), 1.0f);
    EXPECT_FALSE(Tv::ResultMatrixHasStorage(math));
}
