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
std::unique_ptr<PPersistent> Make(CPerDatabase* database)
{
    return std::make_unique<T>(database);
}

bool RegisterAll()
{
    PPersistent::RegisterClass("CProductConf", &Make<CProductConf>);
    PPersistent::RegisterClass("CConveyor", &Make<CConveyor>);
    PPersistent::RegisterClass("CTrigger", &Make<CTrigger>);
    PPersistent::RegisterClass("CHead", &Make<CHead>);
    PPersistent::RegisterClass("CParallelHead", &Make<CParallelHead>);
    PPersistent::RegisterClass("CLens", &Make<CLens>);
    PPersistent::RegisterClass("CScanner", &Make<CScanner>);
    PPersistent::RegisterClass("CFocusShifter", &Make<CFocusShifter>);
    PPersistent::RegisterClass("CInternalTime", &Make<CInternalTime>);
    return true;
}

const bool g_registered = RegisterAll();

}  // namespace

void qx::RegisterProductClasses()
{
    static const bool registered = RegisterAll();
    (void)registered;
    (void)g_registered;
}
