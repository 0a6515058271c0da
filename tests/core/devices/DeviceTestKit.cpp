/*
 * Builds parameter sets for the device tests, either from given values or from a parameter class
 * that is not part of the simple family. The second kind lets a test check how a device treats a
 * parameter it cannot read limits from.
 */
#include "tests/core/devices/DeviceTestKit.h"

#include "core/persist/PPersistent.h"

namespace {

// A laser parameter of no simple-parameter class.
class CPlainParameter : public PParameter {
public:
    static constexpr const char* kClassName = "CTestPlainParameter";
    explicit CPlainParameter(CPerDatabase* database = nullptr) : PParameter(database) {}
    const char* GetClassName() const override { return kClassName; }

protected:
    std::unique_ptr<PParameter> NewOfSameClass() const override
    {
        return std::make_unique<CPlainParameter>(GetDatabase());
    }
};

std::unique_ptr<PPersistent> MakePlain(CPerDatabase* database)
{
    return std::make_unique<CPlainParameter>(database);
}

// Initialising this constant registers the factory under the class name as a side effect; the
// value itself is not needed.
const char* const g_plainRegistered = PPersistent::RegisterClass(CPlainParameter::kClassName, &MakePlain);

}  // namespace

namespace qx::test {

std::unique_ptr<CParameterSet> MakeParameterSet(const std::vector<ParameterValues>& levels)
{
    auto set = std::make_unique<CParameterSet>();
    set->SetParameterClass(CSimpleParameter::kClassName);
    // Levels count from 1, so the first entry of the list is the one that ParamRef::Index(1)
    // selects.
    int level = 1;
    for (const ParameterValues& values : levels)
        set->SetParameter(std::make_unique<CTestParameter>(values), level++);
    return set;
}

std::unique_ptr<CParameterSet> MakePlainParameterSet(int levels)
{
    (void)g_plainRegistered;
    auto set = std::make_unique<CParameterSet>();
    set->SetParameterClass(CPlainParameter::kClassName);
    for (int level = 1; level <= levels; ++level)
        set->SetParameter(std::make_unique<CPlainParameter>(), level);
    return set;
}

}  // namespace qx::test
