/*
 * Supplies the class registry with one factory per parameter class, each an instantiation of the
 * same template, so that objects of these classes can be created by name on a given database.
 */
#include "core/model/ParameterClasses.h"

#include "core/model/CCO2Parameter.h"
#include "core/model/CNdYAGParameter.h"
#include "core/model/CParameterSet.h"
#include "core/model/CSimpleParameter.h"

#include <memory>

namespace {

// T must be constructible from the database pointer and derive from PPersistent, because the new
// object is handed over as an owning base pointer.
template <class T>
std::unique_ptr<PPersistent> MakeParameterClass(CPerDatabase* database)
{
    return std::make_unique<T>(database);
}

}  // namespace

void qx::RegisterParameterClasses()
{
    // The first registration of a name wins; these are the same factories.
    PPersistent::RegisterClass(CParameterSet::kClassName, &MakeParameterClass<CParameterSet>);
    PPersistent::RegisterClass(CNdYAGParameter::kClassName, &MakeParameterClass<CNdYAGParameter>);
    PPersistent::RegisterClass(CCO2Parameter::kClassName, &MakeParameterClass<CCO2Parameter>);
    PPersistent::RegisterClass(CSimpleParameter::kClassName, &MakeParameterClass<CSimpleParameter>);
}
