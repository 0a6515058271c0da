/*
 * Checks operations on sets of lines held in parallel 1-based arrays: searching a window, chaining
 * lines by touching ends, finding their border and the line nearest to a point. Index i in each
 * array belongs to the same line, and Lines builds such sets from readable rows. Line numbers
 * start at 1, which leaves 0 free to mean "none" or "start from the beginning". The last test
 * covers in-place matrix inversion, including the demand that a failed inversion leaves the matrix
 * unchanged.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dexvelin/internal/RuntimeError.h"
#include "dexvelin/internal/cTvMath.h"
#include "tests/dexvelin/cTvMathPrivateAccess.h"
#include "tests/dexvelin/cTvMathTestArrays.h"

using qx::dexvelin::FloatArray;
using qx::dexvelin::FloatMatrix;

namespace {

struct Lines {
    FloatArray x1, y1, z1, x2, y2, z2;

    explicit Lines(const std::vector<std::vector<float>>& lines) {
        for (FloatArray* a : {&x1, &y1, &z1, &x2, &y2, &z2})
            a->ReDim(0, static_cast<int32_t>(lines.size()));
        for (size_t k = 0; k < lines.size(); ++k) {
            const int32_t i = static_cast<int32_t>(k) + 1;
            x1[i] = lines[k][0];
            y1[i] = lines[k][1];
            x2[i] = lines[k][2];
            y2[i] = lines[k][3];
            z1[i] = static_cast<float>(i);  // z travels with its end point
            z2[i] = static_cast<float>(-i);
        }
    }
    std::vector<float> Line(int32_t i) const { return {x1[i], y1[i], x2[i], y2[i]}; }
};

}  // namespace

TEST(cTvMathLineArraysTest, ClipArrayLinesWalksTheWindow) {
    // Window (0,0)-(10,10); lines 1 and 3 meet it, 2 and 4 do not.
    const Lines lines({{-5, 5, 5, 5}, {20, 20, 30, 30}, {5, -5, 5, 15}, {-5, -5, -1, -1}});
    // found is both input and output: the search begins at found + 1 and stores the index of the
    // hit. Passing the same variable again walks 0, 1, 3, and the final false leaves it at 3. The
    // window corners are given in reverse here to show that their order does not matter.
    int32_t found = 0;
    EXPECT_TRUE(cTvMath::ClipArrayLines(10, 10, 0, 0, lines.x1, lines.y1, lines.x2, lines.y2,
                                        found, false));
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(cTvMath::ClipArrayLines(10, 10, 0, 0, lines.x1, lines.y1, lines.x2, lines.y2,
                                        found, false));
    EXPECT_EQ(found, 3);
    EXPECT_FALSE(cTvMath::ClipArrayLines(10, 10, 0, 0, lines.x1, lines.y1, lines.x2, lines.y2,
                                         found, false));
    EXPECT_EQ(found, 3);
    EXPECT_EQ(lines.Line(1), (std::vector<float>{-5, 5, 5, 5}));  // copies were clipped

    found = -5;
    EXPECT_TRUE(cTvMath::ClipArrayLines(0, 0, 10, 10, lines.x1, lines.y1, lines.x2, lines.y2,
                                        found, false));
    EXPECT_EQ(found, 1);
    found = 4;
    EXPECT_FALSE(cTvMath::ClipArrayLines(0, 0, 10, 10, lines.x1, lines.y1, lines.x2, lines.y2,
                                         found, false));
    EXPECT_EQ(found, 4);

    // With the last argument true the question becomes whether every line lies wholly inside.
    // Touching the border counts as inside, and found returns the number of lines. One end at x =
    // 11 is enough to fail, and found then stays 0.
    const Lines inside({{1, 1, 2, 2}, {3, 3, 9, 9}, {0, 0, 10, 10}});
    found = 0;
    EXPECT_TRUE(cTvMath::ClipArrayLines(0, 0, 10, 10, inside.x1, inside.y1, inside.x2, inside.y2,
                                        found, true));
    EXPECT_EQ(found, 3);
    const Lines poking({{1, 1, 2, 2}, {3, 3, 11, 9}, {0, 0, 10, 10}});
    found = 0;
    EXPECT_FALSE(cTvMath::ClipArrayLines(0, 0, 10, 10, poking.x1, poking.y1, poking.x2,
                                         poking.y2, found, true));
    EXPECT_EQ(found, 0);
    FloatArray none;
    found = 0;
    // An empty set answers false here too, although no line lies outside.
    EXPECT_FALSE(cTvMath::ClipArrayLines(0, 0, 10, 10, none, none, none, none, found, true));
}

TEST(cTvMathLineArraysTest, SortArrayLinesChains) {
    Lines abc({{0, 0, 1, 0}, {2, 0, 2, 1}, {2, 0, 1, 0}});
    EXPECT_TRUE(cTvMath::SortArrayLines(abc.x1, abc.y1, abc.z1, abc.x2, abc.y2, abc.z2));
    EXPECT_EQ(abc.Line(1), (std::vector<float>{0, 0, 1, 0}));
    EXPECT_EQ(abc.Line(2), (std::vector<float>{1, 0, 2, 0}));  // C reversed
    EXPECT_EQ(abc.Line(3), (std::vector<float>{2, 1, 2, 0}));  // B reversed
    EXPECT_EQ((std::vector<float>{abc.z1[2], abc.z2[2], abc.z1[3], abc.z2[3]}),
              (std::vector<float>{-3, 3, -2, 2}));

    // Start touching start: moved position by position, direction kept.
    Lines starts({{0, 0, 1, 0}, {5, 5, 6, 6}, {0, 0, 0, 3}});
    EXPECT_TRUE(cTvMath::SortArrayLines(starts.x1, starts.y1, starts.z1, starts.x2, starts.y2,
                                        starts.z2));
    EXPECT_EQ(starts.Line(2), (std::vector<float>{0, 0, 0, 3}));
    EXPECT_EQ(starts.Line(3), (std::vector<float>{5, 5, 6, 6}));

    Lines ab({{0, 0, 1, 0}, {2, 0, 1, 0}});  // already next: not reversed
    EXPECT_TRUE(cTvMath::SortArrayLines(ab.x1, ab.y1, ab.z1, ab.x2, ab.y2, ab.z2));
    EXPECT_EQ(ab.Line(2), (std::vector<float>{2, 0, 1, 0}));

    Lines one({{0, 0, 1, 0}});
    EXPECT_TRUE(cTvMath::SortArrayLines(one.x1, one.y1, one.z1, one.x2, one.y2, one.z2));
    FloatArray e1, e2, e3, e4, e5, e6;
    EXPECT_FALSE(cTvMath::SortArrayLines(e1, e2, e3, e4, e5, e6));

    // A y1 array shorter than x1: the library's error reaches the caller.
    Lines broken({{0, 0, 1, 0}, {2, 0, 2, 1}, {2, 0, 1, 0}});
    // x1 still announces three lines while y1 holds one, so the sort reads past the end of y1.
    broken.y1.ReDimPreserve(1);
    EXPECT_THROW(cTvMath::SortArrayLines(broken.x1, broken.y1, broken.z1, broken.x2, broken.y2,
                                         broken.z2),
                 qx::dexvelin::RuntimeError);

    // The first four numbers are the line, the last four two points to touch. The result is 1 if
    // the line's first end meets either point, 2 if its second end does, 0 otherwise. A gap of
    // 0.00009 still counts as touching.
    EXPECT_EQ(Tv::LineTouchingEnd(0, 0, 5, 5, 0, 0.00009f, 9, 9), 1);
    EXPECT_EQ(Tv::LineTouchingEnd(5, 5, 0, 0, 0, 0, 9, 9), 2);
    EXPECT_EQ(Tv::LineTouchingEnd(9, 9, 5, 5, 0, 0, 9, 9), 1);
    EXPECT_EQ(Tv::LineTouchingEnd(5, 5, 9, 9, 0, 0, 9, 9), 2);
    EXPECT_EQ(Tv::LineTouchingEnd(5, 5, 6, 6, 0, 0, 9, 9), 0);
}

TEST(cTvMathLineArraysTest, BorderAndNearestLine) {
    const Lines one({{3, 1, -2, 5}});
    // The z limits start at 99 to show that they are not computed: the line's z values are 1 and
    // -1, yet zMin keeps its preset. The x and y limits have to consider both ends, as x runs from
    // 3 down to -2.
    float xMin = 0, yMin = 0, zMin = 99, xMax = 0, yMax = 0, zMax = 99;
    EXPECT_TRUE(cTvMath::GetArrayLinesBorder(one.x1, one.y1, one.z1, one.x2, one.y2, one.z2, xMin,
                                             yMin, zMin, xMax, yMax, zMax));
    EXPECT_EQ((std::vector<float>{xMin, xMax, yMin, yMax}), (std::vector<float>{-2, 3, 1, 5}));
    EXPECT_EQ(zMin, 99.0f);
    FloatArray none;
    EXPECT_FALSE(cTvMath::GetArrayLinesBorder(none, none, none, none, none, none, xMin, yMin,
                                              zMin, xMax, yMax, zMax));

    // Line 1's end (4,0) is the closest point to (5,1), but its foot lies beyond it.
    const Lines lines({{0, 0, 4, 0}, {0, 3, 10, 3}, {5, 5, 5, 9}});
    EXPECT_EQ(cTvMath::GetNearestArrayLineFromPoint(lines.x1, lines.y1, lines.x2, lines.y2, 5, 1),
              2);
    EXPECT_EQ(cTvMath::GetNearestArrayLineFromPoint(lines.x1, lines.y1, lines.x2, lines.y2, 2, 1),
              1);
    EXPECT_EQ(cTvMath::GetNearestArrayLineFromPoint(lines.x1, lines.y1, lines.x2, lines.y2, 20, 20),
              0);
    const Lines tie({{0, 0, 10, 0}, {0, 2, 10, 2}});  // equal distances: the lower index
    EXPECT_EQ(cTvMath::GetNearestArrayLineFromPoint(tie.x1, tie.y1, tie.x2, tie.y2, 5, 1), 1);
}

TEST(cTvMathLineArraysTest, InvertMatrix) {
    FloatMatrix m(3, 3);
    m(1, 1) = 2;
    m(2, 2) = 4;
    m(3, 3) = 1;
    ASSERT_TRUE(cTvMath::InvertMatrix(m));
    // Inverting a diagonal matrix takes reciprocals: 1/2 and 1/4 are exact in binary, which allows
    // an exact comparison.
    const float expected[3][3] = {{0.5f, 0, 0}, {0, 0.25f, 0}, {0, 0, 1}};
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) EXPECT_EQ(m(i, j), expected[i - 1][j - 1]) << i << j;

    FloatMatrix full(3, 3);  // a general matrix: M x inverse = identity
    const float values[3][3] = {{4, 7, 2}, {3, 6, 1}, {2, 5, 3}};
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) full(i, j) = values[i - 1][j - 1];
    // The inversion overwrites its argument, so it runs on a copy and the original stays available
    // for the product. Its determinant is 9, so an inverse exists.
    FloatMatrix inverse = full;
    ASSERT_TRUE(cTvMath::InvertMatrix(inverse));
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            double sum = 0;
            for (int32_t k = 1; k <= 3; ++k) sum += full(i, k) * inverse(k, j);
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-5) << i << j;
        }

    struct Bad {
        const char* name;
        FloatMatrix m;
    };
    // Entries not assigned below remain 0. In swap the first pivot is therefore 0; in ones the
    // first step reduces the second pivot to 1 - 1 * 1 = 0; wide is not square.
    FloatMatrix swap(2, 2), ones(2, 2), wide(2, 3);
    swap(1, 2) = swap(2, 1) = 1;  // invertible, but no pivot search
    ones(1, 1) = ones(1, 2) = ones(2, 1) = ones(2, 2) = 1;  // zero pivot at step 2
    wide(1, 1) = wide(2, 2) = 1;
    for (Bad bad : std::vector<Bad>{{"swap", swap}, {"ones", ones}, {"2 x 3", wide}}) {
        SCOPED_TRACE(bad.name);
        const FloatMatrix before = bad.m;
        EXPECT_FALSE(cTvMath::InvertMatrix(bad.m));
        // Starts at 0 so that the unused row and column 0 are compared as well: a failed inversion
        // must not leave intermediate values anywhere.
        for (int32_t i = 0; i <= before.UBound(1); ++i)
            for (int32_t j = 0; j <= before.UBound(2); ++j) EXPECT_EQ(bad.m(i, j), before(i, j));
    }
    // A matrix that was not given dimensions is refused with false instead of raising an error.
    FloatMatrix never;
    EXPECT_FALSE(cTvMath::InvertMatrix(never));
}
