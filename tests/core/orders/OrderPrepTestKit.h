/*
 * Fills a database with a font, a parameter set and a product configuration before each test, and
 * offers helpers that add more entries. Orders refer to the other entries by name, so a test adds
 * those first, then the order, and prepares it itself. GoogleTest builds a new fixture for each
 * test, so no entry carries over.
 */
#pragma once
// A small database for preparing and drawing orders: a stroke font, parameter
// sets, a product configuration and templates from template text.
#include "core/templatetext/CTemplate.h"
#include "core/graphics/paths/PPath.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderReal.h"
#include "core/persist/CPerDatabase.h"
#include "tests/support/TestFonts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qx::test {

class OrderPrepFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qx::InstallMessageCatalogue());
        ASSERT_NE(qx::test::AddTickFont(db), nullptr);
        // These two names are the defaults of AddOrder, so an order given only a name and a
        // template finds both.
        AddParameterSet("PS", 2);
        AddConfig("C", 0, 0.0f);
    }

    CParameterSet* AddParameterSet(const char* name, int count)
    {
        auto* set = new CParameterSet(&db);
        // Parameters are numbered from 1: a count of 2 fills places 1 and 2, enough for
        // PARAMETER(2) in a template.
        for (int i = 1; i <= count; ++i) {
            auto parameter = set->NewParameter();
            EXPECT_TRUE(set->SetParameter(std::move(parameter), i));
        }
        EXPECT_TRUE(db.InsertEntry(set, "PSet", name));
        return set;
    }

    CProductConf* AddConfig(const char* name, int mode, float angle)
    {
        auto* conf = new CProductConf(&db);
        EXPECT_TRUE(conf->SetAttribute("Mode", std::to_string(mode).c_str()));
        EXPECT_TRUE(conf->SetAttribute("Angle", std::to_string(angle).c_str()));
        EXPECT_TRUE(db.InsertEntry(conf, "Product", name));
        return conf;
    }

    // Takes the length from the string, so callers need not count. The template is not built here.
    CTemplate* AddTemplate(const char* name, const std::string& text)
    {
        auto* t = new CTemplate(&db, text.c_str(), static_cast<int>(text.size()));
        EXPECT_TRUE(db.InsertEntry(t, "Template", name));
        return t;
    }

    // An order in the database naming template, set and configuration.
    COrder* AddOrder(const char* name, const char* templ, const char* set = "PS", const char* config = "C")
    {
        auto* order = new COrder(&db);
        order->SetTemplateName(templ);
        order->SetParameterName(set);
        order->SetConfigName(config);
        EXPECT_TRUE(db.InsertEntry(order, "Order", name));
        return order;
    }

    // A failed read marks the test as failed and returns an empty string, so the call can stand in
    // an assertion's message.
    static std::string Attribute(const PPersistent& object, const char* name)
    {
        std::string value;
        EXPECT_TRUE(object.GetAttribute(name, value)) << name;
        return value;
    }

    // The pointers belong to the order's list and hold only as long as its records do; without a
    // list the result is empty.
    static std::vector<PPath*> Records(COrder& order)
    {
        std::vector<PPath*> out;
        if (auto* list = order.GetPathList())
            for (auto& r : *list)
                out.push_back(r.get());
        return out;
    }

    CPerDatabase db;
};

}  // namespace qx::test
