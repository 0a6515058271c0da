/*
 * Fills a database with one marking job whose entries refer to each other by name: the order names
 * its template, parameter set and product configuration, and the configuration names its head.
 */
#include "tests/workflows/Fixtures.h"

#include <gtest/gtest.h>

#include "core/model/CHead.h"
#include "core/model/CProductConf.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"

namespace qx::workflow {

void FillMarkingLine(CPerDatabase& database)
{
    static const std::string kTwoRects =
        "Rect(uid=\"r1\",0.000,0.000:10.000:5.000:0,0)\nRect(uid=\"r2\",20.000,0.000:10.000:5.000:0,0)\n";
    auto* head = new CHead(&database);
    // EXPECT rather than ASSERT: a failed step is reported and the remaining entries are still
    // tried.
    EXPECT_TRUE(head->SetAttribute("UserMarkingRect", "x1=-30,x2=30,y1=-30,y2=30"));
    EXPECT_TRUE(head->SetAttribute("UseEllipticMarkingField", "false"));
    EXPECT_TRUE(database.InsertEntry(head, "Heads", "Ostvalen"));
    auto* conf = new CProductConf(&database);
    EXPECT_TRUE(conf->SetAttribute("Mode", "0"));
    EXPECT_TRUE(conf->SetHeadName("Ostvalen"));
    EXPECT_TRUE(database.InsertEntry(conf, "Product", "Ostvalen"));
    EXPECT_TRUE(database.InsertEntry(new CTemplate(&database, kTwoRects.c_str(), int(kTwoRects.size())), "Template", kJob));
    auto* order = new COrder(&database);
    // The template and configuration names must match the keys inserted above; for "Paper" this
    // function inserts no set.
    order->SetTemplateName(kJob);
    order->SetParameterName("Paper");
    order->SetConfigName("Ostvalen");
    EXPECT_TRUE(database.InsertEntry(order, "Order", kJob));
}

}  // namespace qx::workflow
