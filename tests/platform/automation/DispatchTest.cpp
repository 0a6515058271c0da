/*
 * Checks calls through a dispatch table, made on the object itself or through a driver that holds
 * it. Arguments are first fitted to the kinds a member declares: small integers widen, references
 * must point to a variable of the right kind, and the rest is refused. A driver with an object
 * turns a failed call into an exception, while a driver without one returns quiet defaults. The
 * last test covers detached variants, which carry their own copy of the data.
 */
#include <gtest/gtest.h>

#include "platform/automation/ClassRegistry.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/DispatchTable.h"
#include "tests/platform/automation/TestObjects.h"

namespace qx {
namespace {

using test::TestObject;

TEST(DispatchTest, ByReferenceArgumentsReceiveTheMembersValues)
{
    DispatchDriver driver;
    driver.AttachDispatch(MakeRef<TestObject>());

    std::u16string text = u"text";
    EXPECT_TRUE(driver.CallBool(1, {Variant::Ref(&text)}));
    EXPECT_EQ(text, u"new text");

    VARIANT_BOOL flag = 0;
    EXPECT_TRUE(driver.CallBool(2, {Variant::BoolRef(&flag)}));
    // The member stores 1 here, not the -1 that is the usual true of VARIANT_BOOL, so a reader
    // must test for non-zero and not for one certain value.
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(Variant::BoolRef(&flag).GetBool());
    VARIANT_BOOL minusOne = -1;
    EXPECT_TRUE(Variant::BoolRef(&minusOne).GetBool()) << "any non-zero reads as true";
}

TEST(DispatchTest, AMissingVariableReachesOnlyAMemberThatAllowsIt)
{
    std::u16string* none = nullptr;
    std::u16string text = u"x";
    Variant out;
    // The second field of the description asks for a reference and the third permits a null one.
    // Left out, the third is false and the null pointer is refused.
    EXPECT_EQ(E_POINTER, CoerceArgument(Variant::Ref(none), {VarKind::BStr, true}, out));
    EXPECT_EQ(S_OK, CoerceArgument(Variant::Ref(none), {VarKind::BStr, true, true}, out));
    EXPECT_EQ(nullptr, out.RefTarget<std::u16string>());
    EXPECT_EQ(S_OK, CoerceArgument(Variant::Ref(&text), {VarKind::BStr, true, true}, out));
    // The very address of the caller's variable is passed on, so that a member can write to it.
    EXPECT_EQ(&text, out.RefTarget<std::u16string>());
    // A string by value is refused even here: the permission covers a null reference, not a
    // missing one.
    EXPECT_EQ(DISP_E_TYPEMISMATCH, CoerceArgument(Variant(u"x"), {VarKind::BStr, true, true}, out));
}

TEST(DispatchTest, IntegersWidenAndNothingElseConverts)
{
    auto object = MakeRef<TestObject>();
    struct Row {
        Variant arg;
        HRESULT expected;
    };
    int32_t target = 5;
    // The kind decides, not the value: a uint32_t of 7 would fit into a Long and is still refused,
    // as are a reference to an int32_t and an empty variant.
    const Row rows[] = {
        {Variant(int32_t{-7}), S_OK},
        {Variant(int16_t{-7}), S_OK},
        {Variant(uint8_t{200}), S_OK},
        {Variant(uint16_t{60000}), S_OK},
        {Variant(uint32_t{7}), DISP_E_TYPEMISMATCH},
        {Variant(7.0), DISP_E_TYPEMISMATCH},
        {Variant(u"7"), DISP_E_TYPEMISMATCH},
        {Variant::FromBool(true), DISP_E_TYPEMISMATCH},
        {Variant(), DISP_E_TYPEMISMATCH},
        {Variant::Ref(&target), DISP_E_TYPEMISMATCH},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        std::vector<Variant> args{rows[i].arg, Variant(u"ab")};
        Variant result;
        EXPECT_EQ(object->Invoke(3, DISPATCH_METHOD, args, &result), rows[i].expected);
        if (rows[i].expected == S_OK) {
            EXPECT_EQ(result.GetKind(), VarKind::Long);
            // With "ab" as second argument the result is the first plus 2. So 60000 must give
            // 60002, which fails if the 16 bits are read as signed, where they mean -5536.
            EXPECT_EQ(result.GetLong(), rows[i].arg.GetLong() + 2);
        }
    }
}

TEST(DispatchTest, AFailedCallThroughTheDriverThrowsInsteadOfReportingFalse)
{
    DispatchDriver driver;
    driver.AttachDispatch(MakeRef<TestObject>());
    struct Row {
        DispId id;
        std::vector<Variant> args;
        HRESULT expected;
    };
    // In turn: a wrong kind, one argument where the member takes two, an unknown member, and a
    // member that fails by itself.
    const Row rows[] = {
        {3, {Variant(u"1"), Variant(u"")}, DISP_E_TYPEMISMATCH},
        {3, {Variant(int32_t{1})}, DISP_E_BADPARAMCOUNT},
        {99, {}, DISP_E_MEMBERNOTFOUND},
        {5, {}, DISP_E_EXCEPTION},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        try {
            driver.InvokeHelper(row.id, row.args);
            // Reached only when the call returns, which would hide the failure from a caller who
            // ignores the result.
            ADD_FAILURE() << "no exception";
        } catch (const DispatchException& e) {
            EXPECT_EQ(e.GetResult(), row.expected);
            EXPECT_EQ(e.GetDispId(), row.id);
        }
    }
}

TEST(DispatchTest, AnArgumentLackingTheInterfaceGivesFalseAndKeepsItsCount)
{
    auto object = MakeRef<TestObject>();
    auto argument = MakeRef<TestObject>();
    const uint32_t before = argument->GetRefCount();

    DispatchDriver driver;
    driver.AttachDispatch(object);
    // The temporary variant holds a reference during the call and gives it up at the end of this
    // statement. The count is back at its old value only if the refused argument was not kept.
    EXPECT_FALSE(driver.CallBool(4, {Variant(DispatchPtr(argument))}));
    EXPECT_EQ(argument->GetRefCount(), before);

    EXPECT_FALSE(argument->QueryInterface(TestObject::OtherInterface()));
    DispatchPtr same = argument->QueryInterface(TestObject::Interface());
    EXPECT_EQ(same.Get(), argument.Get());
    // The one extra reference is the one held by the pointer just obtained; the failed query
    // before it added none.
    EXPECT_EQ(argument->GetRefCount(), before + 1);
    EXPECT_TRUE(argument->QueryInterface(IID_IDispatch));
}

TEST(DispatchTest, ADriverWithoutObjectFailsEveryCallQuietly)
{
    for (const char* name : {"Nowhere.Nope.1", "{00000000-0000-0000-0000-000000000000}", ""}) {
        SCOPED_TRACE(name);
        DispatchDriver driver(name);
        EXPECT_FALSE(driver.IsValid());
        Variant result;
        // The same member number throws in the test above, where the driver has an object. Without
        // one the call returns false and leaves the result empty.
        EXPECT_NO_THROW(EXPECT_FALSE(driver.InvokeHelper(99, {Variant(u"x")}, &result)));
        EXPECT_FALSE(driver.CallBool(1));
        // The last argument is the value returned when the call cannot be made.
        EXPECT_EQ(driver.CallLong(1, {}, -1), -1);
        EXPECT_TRUE(result.IsEmpty());
    }
}

TEST(DispatchTest, DetachedCopiesOwnWhatTheyReferTo)
{
    char bytes[4] = {'a', 'b', 'c', 'd'};
    std::u16string text = u"before";
    int32_t number = 1;
    // Each variant first refers to the test's own variable. Detached is called before these
    // change, so the old values must still be readable afterwards.
    Variant buffer = Variant(ByteBuffer{bytes, sizeof bytes}).Detached();
    Variant textRef = Variant::Ref(&text).Detached();
    Variant numberRef = Variant::Ref(&number).Detached();
    bytes[0] = 'X';
    text = u"after";
    number = 2;
    EXPECT_EQ(buffer.GetBytes().capacity, 4u);
    EXPECT_EQ(std::string(buffer.GetBytes().data, 4), "abcd");
    // The copy remains a reference in kind, now to a string of its own, so it still suits a member
    // that asks for a reference.
    EXPECT_TRUE(textRef.IsByRef());
    EXPECT_EQ(textRef.GetBStr(), u"before");
    EXPECT_EQ(numberRef.GetLong(), 1);
}

}  // namespace
}  // namespace qx
