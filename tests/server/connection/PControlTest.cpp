/*
 * Checks the bond between controls and a connection without any controller: the tests call the
 * Notify methods themselves and read from RecordingControl what arrived. SetConnection makes or
 * moves the bond. Either side may be destroyed first, since a dying control leaves its connection
 * and a dying connection clears the pointer in its controls.
 */
#include "server/connection/CActiveConnection.h"
#include "server/connection/PControl.h"
#include "tests/server/connection/RecordingControl.h"

#include <gtest/gtest.h>

#include <memory>

using qx::test::RecordingControl;
using qx::test::RecordingOwner;

TEST(PControlTest, BindingRegistersOnceAndRebindingMoves)
{
    RecordingOwner owner;
    CActiveConnection a(&owner), b(&owner);
    RecordingControl control;
    EXPECT_FALSE(control.SetConnection(nullptr));
    EXPECT_EQ(control.GetConnection(), nullptr);
    ASSERT_TRUE(control.SetConnection(&a));
    ASSERT_TRUE(control.SetConnection(&a));  // no second registration
    a.NotifyJob("J1");
    // A second registration would show here as "Job J1" twice.
    EXPECT_EQ(control.Events(), (std::vector<std::string>{"Job J1"}));
    ASSERT_TRUE(control.SetConnection(&b));
    EXPECT_EQ(control.GetConnection(), &b);
    // Sent by the connection the control has left, so J2 must be missing below.
    a.NotifyJob("J2");
    b.NotifyJob("J3");
    EXPECT_EQ(control.Events(), (std::vector<std::string>{"Job J1", "Job J3"}));
}

TEST(PControlTest, DestroyedControlUnregistersAndDestroyedConnectionIsForgotten)
{
    RecordingOwner owner;
    RecordingControl survivor;
    {
        CActiveConnection connection(&owner);
        {
            RecordingControl gone;
            gone.SetConnection(&connection);
            survivor.SetConnection(&connection);
        }
        connection.NotifyState("Ready");  // must not reach the destroyed control
        EXPECT_EQ(survivor.Events(), (std::vector<std::string>{"State Ready"}));
    }
    // The survivor is destroyed after the connection, so a pointer left in place would make it
    // unregister from a dead object.
    EXPECT_EQ(survivor.GetConnection(), nullptr);
}

TEST(PControlTest, FanOutVisitsControlsInOrderAndToleratesRemovalFromAHandler)
{
    RecordingOwner owner;
    CActiveConnection connection(&owner);
    std::vector<std::string> order;
    // The shared vector shows the sequence across the controls, which their separate event lists
    // could not.
    RecordingControl first("1", &order), second("2", &order), third("3", &order);
    first.SetConnection(&connection);
    second.SetConnection(&connection);
    third.SetConnection(&connection);
    // The first control unregisters the second one while being notified.
    first.onEvent = [&] { connection.RemoveControl(&second); };
    // The second control is removed before its turn in this same round, so no "2:" entry appears,
    // yet the third is still reached. In later rounds the handler removes it again, which must do
    // no harm.
    connection.NotifyCounters(1, 2, 3, 4, 5);
    connection.NotifyLaserProperty("Power", "80");
    connection.NotifyProgress(2, 7);
    connection.NotifyDbModified();
    EXPECT_EQ(order, (std::vector<std::string>{"1:Counters 1 2 3 4 5", "3:Counters 1 2 3 4 5",
                                               "1:Prop Power=80", "3:Prop Power=80", "1:Progress 2/7",
                                               "3:Progress 2/7", "1:DbModified", "3:DbModified"}));
}

TEST(PControlTest, VariablesWithoutAListArePassedOnUnchanged)
{
    RecordingOwner owner;
    CActiveConnection connection(&owner);
    RecordingControl control;
    control.SetConnection(&connection);
    // Neither the "--" text nor the assignment to v may be altered on the way to the control.
    connection.NotifyVariables("--x");
    connection.NotifyVariables("C:x\nP:v:42\n");
    EXPECT_EQ(control.Events(), (std::vector<std::string>{"Vars --x", "Vars C:x\nP:v:42\n"}));
}
