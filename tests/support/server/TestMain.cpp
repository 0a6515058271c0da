// The main of every test program (in place of GoogleTest's): served by a fork server when the
// test launcher asks for one (ForkServer.h), the ordinary GoogleTest run otherwise.
#include <gtest/gtest.h>

#include "tests/support/server/ForkServer.h"

int main(int argc, char** argv)
{
    qx::test::ServeForksWhenAsked(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
