// The laser commands through the server: each runs on the user-interface thread, checks
// database and controller link first, and waits for the laser's first state after a start.
#include <gtest/gtest.h>

#include "app/shell/ShellMessages.h"
#include "tests/app/remote/executor/UICommandsTestSupport.h"

using namespace qx::test;
using namespace std::chrono_literals;

TEST_F(UICommandsServer, LaserStatusComesFromTheOperatorPanel)
{
    Start();
    EXPECT_EQ(Ask(":GetLaserStatus:"), "0000000016:LaserStatus:-1:");
    operatorPanel.answers[1289] = 3;
    EXPECT_EQ(Ask(":GetLaserStatus:"), "0000000015:LaserStatus:3:");
    EXPECT_EQ(operatorPanel.Log(), (std::vector<std::string>{"1289(0)", "1289(0)"}));
    EXPECT_EQ(executor.check.offUiThread, 0);
}
