#pragma once
#include "core/model/CParameterSet.h"
#include "core/model/CSimpleParameter.h"

#include <memory>
#include <vector>

namespace qx::test {

// A simple parameter whose values a test sets directly, beyond the ranges that
// attribute text allows (speed 0, maximum vector 0).
class CTestParameter : public CSimpleParameter {
public:
    explicit CTestParameter(const ParameterValues& values = {}) { m_values = values; }
    ParameterValues& Values() { return m_values; }
};

// A set of simple parameters, levels 1..n with the given values.
std::unique_ptr<CParameterSet> MakeParameterSet(const std::vector<ParameterValues>& levels);

// A set whose parameters are of a class outside the simple-parameter family.
std::unique_ptr<CParameterSet> MakePlainParameterSet(int levels);

// Allocation counting and failure for the current thread (operator new of the
// test program).
long AllocationCount();
// From now on the next `allowed` allocations succeed and later ones throw
// std::bad_alloc; a negative value ends the failing.
void FailAllocationsAfter(long allowed);

}  // namespace qx::test
