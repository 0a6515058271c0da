// The main of every test program (in place of GoogleTest's): served by a fork server when the
// test launcher asks for one (ForkServer.h), the ordinary GoogleTest run otherwise.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <iostream>

#include "tests/support/server/ForkServer.h"

int main(int argc, char** argv)
{
    qx::test::ServeForksWhenAsked(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (qx::test::EndsWithoutDestructors()) {
        // A served case ends once its result and output are written: the libraries'
        // destructors at exit would only free memory of a process that goes. The sanitizer
        // builds, whose leak check runs at exit, serve no case.
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        _exit(result);
    }
    return result;
}
