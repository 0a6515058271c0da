/*
 * Owns the single COrderSettings of the process; one mutex covers its creation, test and release,
 * but not the use of the returned reference.
 */
#include "core/orders/COrderSettings.h"

#include <memory>
#include <mutex>

namespace {

std::mutex g_mutex;
std::unique_ptr<COrderSettings> g_pSettings;

}  // namespace

COrderSettings& COrderSettings::Instance()
{
    std::lock_guard lock(g_mutex);
    if (!g_pSettings)
        g_pSettings = std::make_unique<COrderSettings>();
    return *g_pSettings;
}

bool COrderSettings::HasInstance()
{
    std::lock_guard lock(g_mutex);
    return g_pSettings != nullptr;
}

void COrderSettings::ReleaseInstance()
{
    // Declared before the lock, so the object is deleted after the mutex is free again.
    std::unique_ptr<COrderSettings> released;
    std::lock_guard lock(g_mutex);
    released.swap(g_pSettings);
}
