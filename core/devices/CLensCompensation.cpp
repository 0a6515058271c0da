/*
 * Holds the current correction table and its identity flag, both guarded by one mutex. Tables are
 * immutable once published: a load or reset swaps the shared pointer, and holders of the old one
 * keep it alive. The identity table is built lazily by the first GetTable that finds none.
 */
#include "core/devices/CLensCompensation.h"

#include <algorithm>

CLensCompensation& CLensCompensation::Instance()
{
    // Never destroyed: devices may still hold the table while statics go away.
    static CLensCompensation* instance = new CLensCompensation;
    return *instance;
}

void CLensCompensation::ReleaseInstance()
{
    CLensCompensation& instance = Instance();
    // Declared before the lock and so destroyed after it: if this was the last reference, the
    // table is freed with the mutex already released.
    TablePtr released;
    std::lock_guard lock(instance.m_mutex);
    released.swap(instance.m_pTable);
    instance.m_bIdentity = false;
}

CLensCompensation::TablePtr CLensCompensation::GetTable()
{
    bool identity = false;
    return GetTable(identity);
}

CLensCompensation::TablePtr CLensCompensation::GetTable(bool& identity)
{
    std::lock_guard lock(m_mutex);
    if (!m_pTable)
        CreateIdentityLocked();
    identity = m_bIdentity;
    return m_pTable;
}

bool CLensCompensation::IsValid() const
{
    std::lock_guard lock(m_mutex);
    return m_bIdentity;
}

CLensCompensation::TablePtr CLensCompensation::CreateIdentity()
{
    std::lock_guard lock(m_mutex);
    return CreateIdentityLocked();
}

// The caller must hold m_mutex. Table and flag are cleared first, so a failed allocation leaves
// the consistent empty state.
CLensCompensation::TablePtr CLensCompensation::CreateIdentityLocked()
{
    m_pTable.reset();
    m_bIdentity = false;
    m_pTable = std::make_shared<const Table>(kEntryCount, kIdentityValue);
    m_bIdentity = true;
    return m_pTable;
}

bool CLensCompensation::LoadTable(Table entries)
{
    if (entries.size() != static_cast<std::size_t>(kEntryCount))
        return false;
    const bool identity = std::all_of(entries.begin(), entries.end(),
                                      [](int32_t entry) { return entry == kIdentityValue; });
    auto table = std::make_shared<const Table>(std::move(entries));
    std::lock_guard lock(m_mutex);
    m_pTable = std::move(table);
    m_bIdentity = identity;
    return true;
}
