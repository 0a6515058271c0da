#include "tests/e2e/E2eSuite.h"

namespace qx::test {

std::unique_ptr<E2eStack> E2eSuite::s_stack;
std::string E2eSuite::s_error;

void E2eSuite::SetUpTestSuite()
{
    s_stack = std::make_unique<E2eStack>();
    s_error.clear();
    if (!s_stack->Prepare(s_error) || !s_stack->StartMain(s_error))
        s_error = "the stack did not start: " + s_error;
}

void E2eSuite::TearDownTestSuite()
{
    s_stack.reset();
}

void E2eSuite::SetUp()
{
    ASSERT_TRUE(s_error.empty()) << s_error;
    // A scenario that stopped the main program leaves it to be started again.
    std::string error;
    ASSERT_TRUE(s_stack->StartMain(error)) << error;
    m_mark = s_stack->StderrMark();
}

void E2eSuite::TearDown()
{
    if (!s_stack)
        return;
    for (const std::string& line : s_stack->UnexpectedUnattended(m_mark, expectedUnattended))
        ADD_FAILURE() << "the main program answered a question by itself: " << line;
    if (HasFailure()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::cerr << "artefacts kept in "
                  << s_stack->KeepArtefacts(std::string(info->test_suite_name()) + "." + info->name()) << "\n";
    }
}

}  // namespace qx::test
