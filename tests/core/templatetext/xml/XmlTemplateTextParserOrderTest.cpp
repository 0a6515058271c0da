/*
 * Checks what a converted object takes from the order that belongs to its template: the parameter
 * index, the id of the parameter set and the variable of a dynamic field. The database has to be
 * filled with sets, order and, for the fields, template and configuration before Convert runs,
 * because the order is looked up during the conversion by the template's name. The first three
 * tests share one order and vary its prepared state or the name. The last one assigns a real order
 * and compares field names.
 */
#include "core/templatetext/CTemplate.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderReal.h"
#include "tests/core/templatetext/xml/XmlReaderTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A template "T", its order "T" with the parameter sets A (4 slots) and B (3).
class XmlReaderOrderTest : public qx::test::XmlReaderFixture {
protected:
    // Fills the levels 1 to slots with new parameters, so slots is the number of indices the set
    // takes up when an order counts through its sets. The database takes the set over; the pointer
    // is kept before release() empties the unique_ptr.
    CParameterSet* AddSet(const char* name, int slots, const char* uuid)
    {
        auto set = std::make_unique<CParameterSet>(&db);
        for (int level = 1; level <= slots; ++level)
            EXPECT_TRUE(set->SetParameter(set->NewParameter(), level));
        set->SetUuid(uuid);
        CParameterSet* kept = set.get();
        EXPECT_TRUE(db.InsertEntry(set.release(), "PSet", name));
        return kept;
    }
    // A is at position 1 with 4 slots and B at position 2 with 3, so a count through both gives 1
    // to 4 to A and 5 to 7 to B. A is also the order's own set by name.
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
    // Uses EXPECT_EQ because the ASSERT macros of GoogleTest return without a value and do not
    // compile in a function that returns one.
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
    // Index 6 lies past the 4 slots of A, so it is 6 - 4 = 2 in B; 7 gives 3, the last slot of B.
    // Index 8 is more than 4 + 3 = 7 and stays as written, with no set.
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
    // An order that is not prepared does not count: 6 stays 6 and is given with set A, although A
    // has 4 slots.
    EXPECT_EQ(IndexOf("PARAMETER(6) LINE(0,0:1,1)"), std::make_pair(std::string("6"), std::string("aSetA")));
}

TEST_F(XmlReaderOrderTest, NoOrderOfTheTemplatesName)
{
    AddOrder(true);
    // The prepared order is for T, so a template named Other must not find it and keeps its index
    // without a set.
    EXPECT_EQ(Convert("PARAMETER(6) LINE(0,0:1,1)", nullptr, "Other"), -1);
    xmlNodePtr object = One(Objects(), "GraphObject");
    EXPECT_EQ(TextAt(object, "IndexLevel"), "6");
    EXPECT_EQ(TextAt(object, "IndexParameterSetID"), "");
}

TEST_F(XmlReaderOrderTest, FieldsTakeTheVariableOfTheOrdersFieldOfTheSameName)
{
    ASSERT_TRUE(qx::InstallMessageCatalogue());
    AddSet("PS", 2, "aSetPS");
    auto* conf = new CProductConf(&db);
    ASSERT_TRUE(conf->SetAttribute("Mode", "0"));
    ASSERT_TRUE(conf->SetAttribute("Angle", "0"));
    ASSERT_TRUE(db.InsertEntry(conf, "Product", "C"));
    // The uid here differs from the dtext of the converted texts, so the result shows which side a
    // variable came from.
    const std::string templateText = "BEG_TEXTCOMP DATE(ddmmyy,\"when\",uid=\"dorder\") END_TEXTCOMP";
    ASSERT_TRUE(db.InsertEntry(new CTemplate(&db, templateText.c_str(), static_cast<int>(templateText.size())),
                               "Template", "T"));
    auto* order = new COrder(&db);
    order->SetTemplateName("T");
    order->SetParameterName("PS");
    order->SetConfigName("C");
    ASSERT_TRUE(db.InsertEntry(order, "Order", "T"));
    ASSERT_EQ(order->Assign(false, false, 0, true), 1) << (order->GetLastError() ? order->GetLastError() : "");
    std::string orderVariable;
    // GetName() may be null, and a std::string made from null is undefined behaviour, so the null
    // test must come first.
    for (const auto& field : *order->GetDynamicList())
        if (field->GetName() != nullptr && std::string(field->GetName()) == "when")
            orderVariable = field->GetUuid();
    ASSERT_FALSE(orderVariable.empty());

    struct Case {
        const char* text;
        std::string variable;
    };
    // Sharing the name "when" is what makes the field take the order's variable. With another
    // name, or with none, it keeps its own uid.
    const Case cases[] = {
        {"BEG_TEXTCOMP DATE(ddmmyy,\"when\",uid=\"dtext\") END_TEXTCOMP", orderVariable},
        {"BEG_TEXTCOMP DATE(ddmmyy,\"other\",uid=\"dtext\") END_TEXTCOMP", "dtext"},
        {"BEG_TEXTCOMP DATE(ddmmyy,uid=\"dtext\") END_TEXTCOMP", "dtext"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Convert(c.text), -1) << output;
        EXPECT_EQ(TextAt(Objects(), "GraphObject/TextField/TextFieldText/TextLine/TextFragment/Token/VariableID"),
                  c.variable);
    }
}

}  // namespace
