#include "tests/e2e/E2eSuite.h"

namespace qx::test {

std::unique_ptr<E2eStack> E2eSuite::s_stack;
std::string E2eSuite::s_error;

void E2eSuite::SetUpTestSuite()
{
    s_stack = std::make_unique<E2eStack>();
    s_error.clear();
    // A start that succeeds may leave the text of an attempt that did not.
    std::string error;
    if (!s_stack->Prepare(error) || !s_stack->StartMain(error))
        s_error = "the stack did not start: " + error;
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
    // The first start without a database asks for a database file once, whenever the
    // start-up gets there.
    std::vector<std::string> expected = expectedUnattended;
    expected.push_back("file chooser \"\": \"name \\\"\\\", default extension \\\"\\\", filters \\\"Database Files");
    for (const std::string& line : s_stack->UnexpectedUnattended(m_mark, expected))
        ADD_FAILURE() << "the main program answered a question by itself: " << line;
    if (HasFailure()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::cerr << "artefacts kept in "
                  << s_stack->KeepArtefacts(std::string(info->test_suite_name()) + "." + info->name()) << "\n";
    }
}

}  // namespace qx::test
