// The test program's operator new: counts allocations per thread and can be told
// to fail, for the no-allocation and out-of-memory checks. Kept in a file of its
// own so that no inlined new/delete pair of other code meets it.
#include "tests/core/devices/DeviceTestKit.h"

#include <cstdlib>
#include <new>

namespace {

thread_local long t_allocations = 0;
thread_local long t_failAfter = -1;

}  // namespace

void* operator new(std::size_t size)
{
    if (t_failAfter == 0)
        throw std::bad_alloc();
    if (t_failAfter > 0)
        --t_failAfter;
    ++t_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace qx::test {

long AllocationCount() { return t_allocations; }

void FailAllocationsAfter(long allowed) { t_failAfter = allowed < 0 ? -1 : allowed; }

}  // namespace qx::test
