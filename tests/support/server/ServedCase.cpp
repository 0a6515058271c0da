// Whether this process is a case a fork server forked: apart from the server so that the
// window tests' support, which the benchmarks link without the test programs' main, has it.
#include <cstdlib>

#include "tests/support/server/ForkServer.h"

namespace qx::test {
namespace {

bool g_served = false;

}  // namespace

void MarkServedCase() { g_served = true; }

bool EndsWithoutDestructors() { return g_served && !std::getenv("QX_TEST_FULL_EXIT"); }

}  // namespace qx::test
