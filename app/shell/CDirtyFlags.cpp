#include "app/shell/CDirtyFlags.h"

#include <algorithm>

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
    auto it = std::find(m_words.begin(), m_words.end(), word);
    if (it != m_words.end())
        m_words.erase(it);
}

void CDirtyFlagRegistry::MarkAll(std::int32_t mask)
{
    for (CDirtyFlags* word : m_words)
        word->Set(mask);
}
