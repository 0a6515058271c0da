/*
 * Drives the list by its dispatch numbers, as an automation host does. 6 appends a map and makes
 * it current, 1, 2, 9 and 10 move the cursor to the first, next, previous and last map, and 4 and
 * 5 read and write a value of the current one. 3 counts the maps, 7 empties the list and 8 hands
 * back the list itself.
 */
#include "server/dbobject/CActiveList.h"

#include "tests/server/dbobject/DbObjectFixture.h"

namespace {

using qx::Variant;

class CActiveListTest : public qx::test::DbObjectFixture {
protected:
    void SetUp() override
    {
        DbObjectFixture::SetUp();
        ASSERT_TRUE(m_list.CreateDispatch("Zentrivo.ActiveList.1"));
    }
    void TearDown() override
    {
        // Must come before the base teardown, which expects the library to have no live objects.
        m_list.ReleaseDispatch();
        DbObjectFixture::TearDown();
    }

    bool Get(const char16_t* key, std::u16string& value)
    {
        return m_list.CallBool(4, {Variant(key), Variant::Ref(&value)});
    }
    bool Set(const char16_t* key, std::u16string value)
    {
        return m_list.CallBool(5, {Variant(key), Variant::Ref(&value)});
    }

    qx::DispatchDriver m_list;
};

TEST_F(CActiveListTest, AnEmptyListRefusesTheCursorAndValues)
{
    for (qx::DispId id : {1, 2, 9, 10})
        EXPECT_FALSE(m_list.CallBool(id)) << id;
    EXPECT_EQ(m_list.CallLong(3), 0);
    EXPECT_FALSE(Set(u"name", u"x"));
    EXPECT_TRUE(m_list.CallBool(6));
    EXPECT_TRUE(Set(u"name", u"x"));
}

TEST_F(CActiveListTest, TheHostWalksEveryMapOnce)
{
    for (const char16_t* name : {u"eins", u"zwei", u"drei \u00e9"}) {
        ASSERT_TRUE(m_list.CallBool(6));
        ASSERT_TRUE(Set(u"name", name));
    }
    EXPECT_EQ(m_list.CallLong(3), 3);
    std::vector<std::u16string> seen;
    ASSERT_TRUE(m_list.CallBool(1));
    do {
        std::u16string value;
        ASSERT_TRUE(Get(u"name", value));
        seen.push_back(value);
    } while (m_list.CallBool(2));
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"eins", u"zwei", u"drei \u00e9"}));
    std::u16string value = u"old";
    ASSERT_TRUE(Get(u"name", value));
    EXPECT_EQ(value, u"drei \u00e9") << "the last map stays current";

    ASSERT_TRUE(m_list.CallBool(1));
    // Already on the first map: the step back fails and leaves the cursor on "eins".
    EXPECT_FALSE(m_list.CallBool(9));
    ASSERT_TRUE(Get(u"name", value));
    EXPECT_EQ(value, u"eins");
    // A failed read empties the caller's string, so "eins" from the read before does not linger.
    EXPECT_FALSE(Get(u"missing", value));
    EXPECT_EQ(value, u"");
    ASSERT_TRUE(m_list.CallBool(10));
    ASSERT_TRUE(Get(u"name", value));
    EXPECT_EQ(value, u"drei \u00e9");

    Variant result;
    m_list.InvokeHelper(7, {}, &result);
    EXPECT_EQ(m_list.CallLong(3), 0);
    m_list.InvokeHelper(8, {}, &result);
    EXPECT_EQ(result.GetDispatch().Get(), m_list.GetDispatch().Get());
    EXPECT_TRUE(result.GetDispatch()->QueryInterface(CActiveList::GetInterfaceId()));
}

}  // namespace
