#pragma once
// One stack for the scenarios of a test program: started before the first scenario, stopped
// after the last. A scenario that fails keeps the stack's artefacts; each scenario fails on an
// "unattended:" line of the main program it does not expect.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/E2eStack.h"

namespace qx::test {

class E2eSuite : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;
    void TearDown() override;
    static E2eStack& Stack() { return *s_stack; }
    // Texts of "unattended:" lines this scenario expects.
    std::vector<std::string> expectedUnattended;

private:
    static std::unique_ptr<E2eStack> s_stack;
    static std::string s_error;
    std::size_t m_mark = 0;
};

}  // namespace qx::test
