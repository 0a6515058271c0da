/*
 * Checks the bounds-checked arrays: one dimension and two, with caller-chosen inclusive bounds,
 * and the run-time error they throw on misuse. Tests run the faulty call through CodeOf and
 * compare the error code, so a wrong kind of error fails as well as a missing one.
 */
#include <gtest/gtest.h>

#include <string>

#include "dexvelin/internal/Array.h"
#include "dexvelin/internal/RuntimeError.h"

using qx::dexvelin::Array;
using qx::dexvelin::Array2;
using qx::dexvelin::ErrorCode;
using qx::dexvelin::FloatMatrix;
using qx::dexvelin::RuntimeError;

namespace {

template <class F>
ErrorCode CodeOf(F&& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.Code();
    }
    // No exception is a failure in itself; the code returned after it is one that no test here
    // expects. Exceptions of other types pass through to the test framework.
    ADD_FAILURE() << "no run-time error";
    return ErrorCode::InvalidCall;
}

}  // namespace

TEST(ArrayTest, WithoutStorageEverySubscriptAndBoundIsAnError) {
    Array<float> a;
    EXPECT_FALSE(a.HasStorage());
    EXPECT_EQ(CodeOf([&] { a.UBound(); }), ErrorCode::SubscriptOutOfRange);
    EXPECT_EQ(CodeOf([&] { a[0] = 1; }), ErrorCode::SubscriptOutOfRange);
    a.ReDim(1, 3);
    a.Erase();
    EXPECT_FALSE(a.HasStorage());
    // Subscript 1 was valid until Erase, so the error shows that the storage is gone.
    EXPECT_EQ(CodeOf([&] { a[1]; }), ErrorCode::SubscriptOutOfRange);
}

TEST(ArrayTest, BoundsAreCheckedOnBothSides) {
    Array<int> a;
    a.ReDim(1, 5);
    EXPECT_EQ(a.LBound(), 1);
    EXPECT_EQ(a.UBound(), 5);
    a[1] = 10;
    a[5] = 50;
    EXPECT_EQ(CodeOf([&] { a[0]; }), ErrorCode::SubscriptOutOfRange);
    EXPECT_EQ(CodeOf([&] { a[6]; }), ErrorCode::SubscriptOutOfRange);
    // An upper bound below the lower one is refused, not taken as an empty array.
    EXPECT_EQ(CodeOf([&] { a.ReDim(3, 2); }), ErrorCode::SubscriptOutOfRange);
}

TEST(ArrayTest, GrowingKeepsContentsAndReDimResets) {
    Array<std::string> a;
    a.ReDimPreserve(0);
    a[0] = "zero";
    a.ReDimPreserve(2);
    a[2] = "two";
    EXPECT_EQ(a[0], "zero");
    EXPECT_EQ(a[1], "");
    a.ReDimPreserve(1);  // shrinking drops what lies beyond
    EXPECT_EQ(a.UBound(), 1);
    EXPECT_EQ(a[0], "zero");
    // The bounds stay 0 to 1, so only the reset can have emptied the element.
    a.ReDim(0, 1);
    EXPECT_EQ(a[0], "");
}

TEST(ArrayTest, HugeSizesAreAnOutOfMemoryErrorNotACrash) {
    Array<double> a;
    // This asks for 2^32 elements, a count that 32-bit arithmetic would wrap to 0. The matrix
    // below needs 100001 * 100001 floats, about 40 GB.
    EXPECT_EQ(CodeOf([&] { a.ReDim(INT32_MIN, INT32_MAX); }), ErrorCode::OutOfMemory);
    FloatMatrix m;
    EXPECT_EQ(CodeOf([&] { m.ReDim(0, 100000, 0, 100000); }), ErrorCode::OutOfMemory);
}

TEST(ArrayTest, MatrixBoundsPerDimensionAndCheckedAccess) {
    FloatMatrix m(3, 4);
    EXPECT_EQ(m.LBound(1), 0);
    EXPECT_EQ(m.UBound(1), 3);
    EXPECT_EQ(m.UBound(2), 4);
    EXPECT_EQ(CodeOf([&] { m.UBound(3); }), ErrorCode::SubscriptOutOfRange);
    m(3, 4) = 7.0f;
    EXPECT_EQ(m(3, 4), 7.0f);
    EXPECT_EQ(m(0, 0), 0.0f);
    // The matrix has 4 by 5 elements, so (4, 0) or (0, 5) could still land inside the storage as a
    // flat offset. Each subscript has to be checked against its own dimension.
    EXPECT_EQ(CodeOf([&] { m(4, 0); }), ErrorCode::SubscriptOutOfRange);
    EXPECT_EQ(CodeOf([&] { m(0, 5); }), ErrorCode::SubscriptOutOfRange);
    EXPECT_EQ(CodeOf([&] { m(-1, 0); }), ErrorCode::SubscriptOutOfRange);
    m.Erase();
    EXPECT_EQ(CodeOf([&] { m.UBound(1); }), ErrorCode::SubscriptOutOfRange);
}

TEST(ArrayTest, LargeMatricesWorkAndCopiesAreIndependent) {
    Array2<float, 4> m;
    // Nine elements do not fit the four inline ones; the later ReDim to 2 by 2 fits exactly.
    m.ReDim(1, 3, 1, 3);  // beyond the inline room
    m(3, 3) = 9.0f;
    Array2<float, 4> copy = m;
    copy(3, 3) = 1.0f;
    EXPECT_EQ(m(3, 3), 9.0f);
    m.ReDim(0, 1, 0, 1);  // back inside, zeroed
    EXPECT_EQ(m(1, 1), 0.0f);
    EXPECT_EQ(copy(3, 3), 1.0f);
}

TEST(RuntimeErrorTest, CarriesNumberAndDescription) {
    const RuntimeError overflow(ErrorCode::Overflow);
    EXPECT_EQ(overflow.Number(), 6);
    EXPECT_EQ(overflow.Description(), "Overflow");
    // A given text replaces the standard description, while the number still follows from the
    // code.
    const RuntimeError custom(ErrorCode::FileNotFound, "File not found: a.dxf");
    EXPECT_EQ(custom.Number(), 53);
    EXPECT_STREQ(custom.what(), "File not found: a.dxf");
}
