/*
 * Checks which IndexLevel and IndexParameterSetID a GraphObject gets for a PARAMETER number,
 * depending on the order stored in db under the template's name. Each test calls AddOrder first
 * and then converts a short text. A prepared order spreads the number over its sets, an unprepared
 * one keeps it with its own set, and without a matching order the set stays empty.
 */
#include "core/model/CParameterSet.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderReal.h"
#include "tests/core/templatetext/XmlReaderTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A template "T", its order "T" with the parameter sets A (4 slots) and B (3).
class XmlReaderOrderTest : public qx::test::XmlReaderFixture {
protected:
    // release() empties the unique_ptr, so the raw pointer to return is taken before it.
    CParameterSet* AddSet(const char* name, int slots, const char* uuid)
    {
        auto set = std::make_unique<CParameterSet>(&db);
        EXPECT_TRUE(set->SetParameter(set->NewParameter(), slots));
        set->SetUuid(uuid);
        CParameterSet* kept = set.get();
        EXPECT_TRUE(db.InsertEntry(set.release(), "PSet", name));
        return kept;
    }
    // A is added before B, so numbers 1 to 4 fall into A and 5 to 7 into B.
    COrder* AddOrder(bool prepared)
    {
        CParameterSet* a = AddSet("A", 4, "aSetA");
        CParameterSet* b = AddSet("B", 3, "aSetB");
        auto order = std::make_unique<COrder>(&db);
        COrder* kept = order.get();
        EXPECT_TRUE(db.InsertEntry(order.release(), "Order", "T"));
        kept->SetTemplateName("T");
        kept->SetParameterName("A");
        kept->SetMultiParameterSetMode(true);
        EXPECT_TRUE(kept->AddParameterSet(a, 1, false));
        EXPECT_TRUE(kept->AddParameterSet(b, 2, false));
        kept->GetRealOrder()->SetPrepared(prepared);
        return kept;
    }
    std::pair<std::string, std::string> IndexOf(const std::string& text)
    {
        EXPECT_EQ(Convert(text), -1) << output;
        xmlNodePtr object = One(Objects(), "GraphObject");
        return {TextAt(object, "IndexLevel"), TextAt(object, "IndexParameterSetID")};
    }
};

TEST_F(XmlReaderOrderTest, PreparedOrderCountsThroughItsSets)
{
    AddOrder(true);
    struct Case {
        const char* text;
        const char* level;
        const char* set;
    };
    // With A's 4 slots used up, 6 becomes level 2 of B and 7 level 3. 8 exceeds all 7 slots, so it
    // stays as it is and names no set.
    const Case cases[] = {
        {"PARAMETER(6) LINE(0,0:1,1)", "2", "aSetB"},
        {"PARAMETER(4) LINE(0,0:1,1)", "4", "aSetA"},
        {"LINE(0,0:1,1)", "1", "aSetA"},
        {"PARAMETER(7) LINE(0,0:1,1)", "3", "aSetB"},
        {"PARAMETER(8) LINE(0,0:1,1)", "8", ""},  // beyond all sets
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IndexOf(c.text), std::make_pair(std::string(c.level), std::string(c.set)));
    }
}

TEST_F(XmlReaderOrderTest, UnpreparedOrderGivesItsOwnSet)
{
    AddOrder(false);
    // The 6 is kept although A has just 4 slots.
    EXPECT_EQ(IndexOf("PARAMETER(6) LINE(0,0:1,1)"), std::make_pair(std::string("6"), std::string("aSetA")));
}

TEST_F(XmlReaderOrderTest, NoOrderOfTheTemplatesName)
{
    AddOrder(true);
    EXPECT_EQ(Convert("PARAMETER(6) LINE(0,0:1,1)", nullptr, "Other"), -1);
    xmlNodePtr object = One(Objects(), "GraphObject");
    EXPECT_EQ(TextAt(object, "IndexLevel"), "6");
    EXPECT_EQ(TextAt(object, "IndexParameterSetID"), "");
}

}  // namespace
