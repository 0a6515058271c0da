/*
 * Registers the simple laser parameter class under its name with a factory function, and creates
 * further objects of the class on the same database.
 */
#include "core/model/CSimpleParameter.h"

namespace {

std::unique_ptr<PPersistent> MakeSimpleParameter(CPerDatabase* database)
{
    return std::make_unique<CSimpleParameter>(database);
}

// Registration happens as a side effect of initialising this constant.
const char* const g_simpleParameterRegistered =
    PPersistent::RegisterClass(CSimpleParameter::kClassName, &MakeSimpleParameter);

}  // namespace

CSimpleParameter::CSimpleParameter(CPerDatabase* database) : PParameter(database)
{
    (void)g_simpleParameterRegistered;
}

std::unique_ptr<PParameter> CSimpleParameter::NewOfSameClass() const
{
    return std::make_unique<CSimpleParameter>(GetDatabase());
}
