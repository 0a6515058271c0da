/*
 * Checks single properties, the list that holds them and the table that describes the entries of a
 * property set. The list looks properties up by id or claimed range and copies chosen values
 * between sets of the same id. The table is static and shared by the sets of one class;
 * constructing a set builds it from the loaded language texts, so the tests load or reset these
 * before they construct one.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/diagram/PropertyList.h"
#include "tests/platform/diagram/DiagramTestClasses.h"

using namespace qx::diagram;
using qx::test::TestSet;

namespace {

TEST(Property, ContainerHasNoSingleValue)
{
    // A set holds several values, so the conversions without a sub-id throw instead of picking
    // one.
    TestSet set;
    EXPECT_THROW(set.GetInt(), PropertyConversionError);
    EXPECT_THROW(set.GetString(), PropertyConversionError);
    EXPECT_THROW(set.SetBool(true), PropertyConversionError);
    IntProperty i(5, 7);
    EXPECT_EQ(i.GetInt(), 7);
    EXPECT_THROW(i.GetString(), PropertyConversionError);
    StringProperty s(340, "Group");
    EXPECT_EQ(s.GetString(), "Group");
    BoolProperty b(380, true);
    EXPECT_TRUE(b.GetBool());
}

TEST(PropertyList, ExactIdBeforeARangeClaim)
{
    PropertyList list;
    // The two extra numbers are the first and last id the set claims. That range includes 65600,
    // and this set is added first, so a search that took the first claim would return the wrong
    // property.
    auto barcodeSet = std::make_shared<TestSet>(65584, 65584, 81968);
    auto projection = std::make_shared<TestSet>(65600);
    list.Add(barcodeSet);
    list.Add(projection);
    EXPECT_EQ(list.Find(65600), projection.get());
    // No property has the id 70000 itself, so the claim from 65584 to 81968 decides.
    EXPECT_EQ(list.Find(70000), barcodeSet.get());
    EXPECT_EQ(list.Find(65584), barcodeSet.get());
    // One past the end of the range, which shows that the last id is inclusive.
    EXPECT_EQ(list.Find(81969), nullptr);
    EXPECT_FALSE(list.Add(std::make_shared<TestSet>(65600)));  // only when absent
    auto replacement = std::make_shared<TestSet>(65600);
    list.Set(replacement);
    EXPECT_EQ(list.Find(65600), replacement.get());
    // Set replaced the entry with the same id, so the count stays at 2.
    EXPECT_EQ(list.GetAll().size(), 2u);
}

TEST(PropertyList, ChangeCopiesMaskedValuesAndCallsTheHook)
{
    PropertyList list;
    auto target = std::make_shared<TestSet>(65600);
    list.Add(target);
    int changed = 0;
    // The comparison adds 1 or 0, so only changes to this id are counted.
    list.SetChangedHook([&](const Property& p) { changed += p.GetId() == 65600; });
    TestSet source(65600);
    source.m_int = 4;
    source.m_float = 2.5f;
    source.m_text = "t";
    // Mask 2 selects the float alone: the target's int stays 0 although the source holds 4.
    EXPECT_TRUE(list.Change(source, 2));
    EXPECT_EQ(target->m_int, 0);
    EXPECT_EQ(target->m_float, 2.5f);
    EXPECT_EQ(changed, 1);
    // No property in the list answers to 1234, so nothing is changed.
    EXPECT_FALSE(list.Change(TestSet(1234), 7));
    PropertyList copy = list.Copy();
    EXPECT_TRUE(copy.IsEqual(list));
    // The copy holds its own property objects; equal content must not mean shared pointers.
    EXPECT_NE(copy.Find(65600), target.get());
}

class PropertyTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each line is a text id, a tab and the text. This must run before a test constructs a
        // TestSet, since the constructor looks the names up.
        TestSet::Texts().LoadLanguageText("9001\tGanzzahl\n9002\tKommazahl\n9003\tText\n");
    }
};

TEST_F(PropertyTableTest, IdsAscendingWhateverTheRegistrationOrder)
{
    // 17 and 18 come before 9 here, so the ascending ids below can only come from sorting.
    static const int order[] = {1, 2, 3, 4, 5, 6, 7, 8, 17, 18, 9, 10, 11, 12, 13, 14, 15, 16, 19};
    std::vector<PropertyEntrySpec> specs;
    for (int id : order)
        specs.push_back({static_cast<std::uint32_t>(id), 9001, 9001, ValueKind::Int});
    PropertyTable table;
    table.Build(specs, TestSet::Texts());
    ASSERT_EQ(table.GetCount(), 19u);
    for (std::size_t i = 0; i < 19; ++i)
        EXPECT_EQ(table.GetIdAt(i), i + 1);
    // The valid positions are 0 to 18; beyond them the result is empty.
    EXPECT_FALSE(table.GetIdAt(19));
}

TEST(PropertyTable, MissingTextEmptiesTheTableUntilALaterConstruction)
{
    PropertyTable& table = TestSet::Table();
    table = PropertyTable{};  // an earlier test in this program may have built it
    // Text 9002 is absent, and one missing name is enough to leave the whole table empty.
    TestSet::Texts().LoadLanguageText("9001\tGanzzahl\n9003\tText\n");
    TestSet first;
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_FALSE(table.IsBuilt());
    first.m_int = 3;  // the by-id interface works without the table
    std::int32_t v = 0;
    EXPECT_TRUE(first.GetInt(1, v));
    EXPECT_EQ(v, 3);
    TestSet::Texts().LoadLanguageText("9001\tGanzzahl\n9002\tKommazahl\n9003\tText\n");
    // Constructing another set tries the build again, now with all three texts.
    TestSet second;
    EXPECT_EQ(table.GetCount(), 3u);
    EXPECT_EQ(table.FindByName("Kommazahl")->subId, 2u);
    EXPECT_EQ(table.FindByName("Nichts"), nullptr);
}

TEST_F(PropertyTableTest, VariantsAndTextsByEntryKind)
{
    TestSet set;
    PropertyTable& table = TestSet::Table();
    ASSERT_TRUE(table.IsBuilt());
    EXPECT_TRUE(table.SetValue(set, 1, std::int32_t{42}));
    EXPECT_FALSE(table.SetValue(set, 1, 2.5f));  // a float on an int entry changes nothing
    EXPECT_EQ(set.m_int, 42);
    // The table has entries 1 to 3, so sub-id 9 is refused.
    EXPECT_FALSE(table.SetValue(set, 9, std::int32_t{1}));
    EXPECT_EQ(std::get<std::int32_t>(table.GetValue(set, 1)), 42);
    EXPECT_TRUE(table.SetValueText(set, 2, "1.25"));
    EXPECT_EQ(set.m_float, 1.25f);
    // Only a point separates decimals; the next line shows that the whole text must be a number.
    EXPECT_FALSE(table.SetValueText(set, 2, "1,25"));
    EXPECT_FALSE(table.SetValueText(set, 1, "12abc"));
    EXPECT_EQ(table.GetValueText(set, 2), "1.25");
    EXPECT_TRUE(table.SetValueText(set, 3, "frei"));
    EXPECT_EQ(table.GetValueText(set, 3), "frei");
    EXPECT_EQ(table.FindByName("Text")->subId, 3u);
}

}  // namespace
