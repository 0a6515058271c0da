/*
 * Fills the class registry with factories for the product classes. The list is run from a static
 * initialiser when the program starts and again from the public function, so names are known
 * whichever comes first. Both routes pass the same factories, so the order between them does not
 * change what a name creates.
 */
#include "core/model/ProductClasses.h"

#include "core/model/CConveyor.h"
#include "core/model/CFocusShifter.h"
#include "core/model/CHead.h"
#include "core/model/CInternalTime.h"
#include "core/model/CLens.h"
#include "core/model/CProductConf.h"
#include "core/model/CScanner.h"
#include "core/model/CTrigger.h"

#include <memory>

namespace {

template <class T>
std::unique_ptr<PPersistent> MakeProductClass(CPerDatabase* database)
{
    return std::make_unique<T>(database);
}

// The result carries no information; it exists so that a static variable can be initialised by the
// call.
bool RegisterAll()
{
    PPersistent::RegisterClass("CProductConf", &MakeProductClass<CProductConf>);
    PPersistent::RegisterClass("CConveyor", &MakeProductClass<CConveyor>);
    PPersistent::RegisterClass("CTrigger", &MakeProductClass<CTrigger>);
    PPersistent::RegisterClass("CHead", &MakeProductClass<CHead>);
    PPersistent::RegisterClass("CParallelHead", &MakeProductClass<CParallelHead>);
    PPersistent::RegisterClass("CLens", &MakeProductClass<CLens>);
    PPersistent::RegisterClass("CScanner", &MakeProductClass<CScanner>);
    PPersistent::RegisterClass("CFocusShifter", &MakeProductClass<CFocusShifter>);
    PPersistent::RegisterClass("CInternalTime", &MakeProductClass<CInternalTime>);
    return true;
}

const bool g_productClassesRegistered = RegisterAll();

}  // namespace

void qx::RegisterProductClasses()
{
    // A function-local static is initialised on the first call only, so further calls do not run
    // the list again.
    static const bool registered = RegisterAll();
    (void)registered;
    (void)g_productClassesRegistered;
}
