// What the proxy does as an observer: removed subjects leave no pointer in the
// list of several parameter sets, a destroyed order watches nothing, and the
// parameter sets learn the highest level the jobs watching them use.
#include "core/templatetext/CTemplate.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderReal.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/Database.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One set is detached while it lives on, the other is destroyed while still watched. Both entries
// become null instead of being taken out, so the remaining sets keep their positions, and code
// that walks the list must expect null.
TEST(OrderObserverTest, RemovedOrDestroyedSetLeavesAnEmptyEntry)
{
    Database db;
    COrder order(&db);
    CParameterSet kept(&db);
    auto removed = std::make_unique<CParameterSet>(&db);
    auto destroyed = std::make_unique<CParameterSet>(&db);
    order.SetMultiParameterSetMode(true);
    ASSERT_TRUE(order.AddParameterSet(&kept, 1, true));
    ASSERT_TRUE(order.AddParameterSet(removed.get(), 2, true));
    ASSERT_TRUE(order.AddParameterSet(destroyed.get(), 3, true));

    removed->Detach(&order);
    destroyed.reset();
    EXPECT_EQ(order.GetParameterSetAt(0), &kept);
    EXPECT_EQ(order.GetParameterSetAt(1), nullptr);
    EXPECT_EQ(order.GetParameterSetAt(2), nullptr);
    EXPECT_EQ(order.GetSubjects().size(), 1u);
}

TEST(OrderObserverTest, DestroyedOrderWatchesNothing)
{
    Database db;
    auto* set = new CParameterSet(&db);
    ASSERT_TRUE(db.InsertEntry(set, "PSet", "P"));
    CParameterSet loose(&db);
    {
        // The inner block destroys the order while the database and both sets still exist, so its
        // destructor has to do the detaching.
        COrder order(&db);
        order.SetParameterName("P");
        order.SetMultiParameterSetMode(true);
        ASSERT_TRUE(order.AddParameterSet(set, 1, true));
        ASSERT_TRUE(order.AddParameterSet(&loose, 2, true));
        set->Attach(&order);
        // The order refers to this set by name, through the list and by a direct Attach, yet
        // counts as one observer. A double entry would leave one behind after a single Detach.
        EXPECT_EQ(set->GetObserverCount(), 1u);
    }
    EXPECT_EQ(set->GetObserverCount(), 0u);
    EXPECT_EQ(loose.GetObserverCount(), 0u);
    EXPECT_EQ(db.EraseEntry("PSet", "P"), 1);  // no longer held by an observer
}

// The orders stay alive and keep watching, so each step asks for the highest level over all orders
// added so far: 0 without template or preparation, 1 for a prepared order without a template, 3
// once a template uses PARAMETER(3).
TEST(OrderObserverTest, HighestUsedLevelOfTheWatchingJobs)
{
    qx::RegisterOrderClasses();
    Database db;
    auto* tpl = new CTemplate(&db, "PARAMETER(3) LINE(0,0:1,0)", 26);
    ASSERT_TRUE(db.InsertEntry(tpl, "Template", "T3"));
    // The highest parameter index is read from the built template, so Build comes before the check
    // and before an order names it.
    ASSERT_TRUE(tpl->Build());
    ASSERT_EQ(tpl->GetMaxParameterIndex(), 3);
    CParameterSet set(&db);
    EXPECT_EQ(set.GetHighestUsedLevel(), 0);  // nobody watches it

    COrder noTemplate(&db);
    noTemplate.SetMultiParameterSetMode(true);
    ASSERT_TRUE(noTemplate.AddParameterSet(&set, 1, true));
    EXPECT_EQ(set.GetHighestUsedLevel(), 0);

    COrder prepared(&db);
    prepared.SetMultiParameterSetMode(true);
    ASSERT_TRUE(prepared.AddParameterSet(&set, 1, true));
    // Sets the state directly, without Assign, as this order has no template to prepare from.
    prepared.GetRealOrder()->SetPrepared(true);
    EXPECT_EQ(set.GetHighestUsedLevel(), 1);

    COrder usesThree(&db);
    usesThree.SetTemplateName("T3");
    usesThree.SetMultiParameterSetMode(true);
    ASSERT_TRUE(usesThree.AddParameterSet(&set, 1, true));
    EXPECT_EQ(set.GetHighestUsedLevel(), 3);
}

TEST(OrderObserverTest, DatabaseHooksPrepareAndListNeeds)
{
    Database db;
    // The last argument is the length of the text, 13 characters here, and has to change with it.
    auto* tpl = new CTemplate(&db, "LINE(0,0:1,0)", 13);
    ASSERT_TRUE(db.InsertEntry(tpl, "Template", "T"));
    auto* set = new CParameterSet(&db);
    ASSERT_TRUE(db.InsertEntry(set, "PSet", "P"));
    auto* conf = new CProductConf(&db);
    ASSERT_TRUE(db.InsertEntry(conf, "Product", "C"));

    auto* order = new COrder(&db);
    order->SetTemplateName("T");
    order->SetParameterName("P");
    order->SetConfigName("C");
    ASSERT_TRUE(db.InsertEntry(order, "Order", "Job"));
    // The names are resolved to the very objects in the database, listed as template, parameter
    // set, configuration; the comparison depends on that order.
    EXPECT_EQ(order->GetNeededObjects(), (std::vector<PPersistent*>{tpl, set, conf}));
    order->SetConfigName("none");  // missing entries are left out
    EXPECT_EQ(order->GetNeededObjects(), (std::vector<PPersistent*>{tpl, set}));

    // Nothing to resolve without a parameter-set name: prepared at once.
    auto* plain = new COrder(&db);
    ASSERT_TRUE(db.InsertEntry(plain, "Order", "Plain"));
    db.PrepareOrders();
    EXPECT_TRUE(plain->IsPrepared());
    EXPECT_FALSE(db.UsesProgressiveFilling());
    EXPECT_FALSE(db.UsesProgressiveIDMatrix());
}

}  // namespace
