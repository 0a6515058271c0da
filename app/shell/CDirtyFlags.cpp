#include "app/shell/CDirtyFlags.h"

#include <algorithm>
#include <iterator>

#include "app/shell/CLaserStatus.h"

namespace {
CDirtyFlagRegistry* g_pRegistry = nullptr;
}

CDirtyFlagRegistry* CDirtyFlagRegistry::Instance()
{
    if (!g_pRegistry)
        g_pRegistry = new CDirtyFlagRegistry;
    return g_pRegistry;
}

void CDirtyFlagRegistry::ReleaseInstance()
{
    // The program's laser status is listed in the program's registry.
    CLaserStatus::ReleaseInstance();
    delete g_pRegistry;
    g_pRegistry = nullptr;
}

void CDirtyFlagRegistry::Register(CDirtyFlags* word)
{
    m_words.push_back(word);
}

void CDirtyFlagRegistry::Unregister(CDirtyFlags* word)
{
    // From the back: owners go last first (an editor dropping its components), so the
    // search ends at once.
    auto it = std::find(m_words.rbegin(), m_words.rend(), word);
    if (it != m_words.rend())
        m_words.erase(std::next(it).base());
}

void CDirtyFlagRegistry::MarkAll(std::int32_t mask)
{
    for (CDirtyFlags* word : m_words)
        word->Set(mask);
}
