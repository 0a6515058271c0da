/*
 * Keeps persistent objects under integer keys and reads and writes them as one record. A slot may
 * be empty, because operator[] creates it before anything is assigned; counting, copying and
 * storing pass over such slots. Restore builds a separate map and swaps it in after the last
 * entry, so a bad entry leaves the current contents alone.
 */
#include "core/persist/CDbIntMap.h"

#include "core/persist/AsciiChars.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/internal/KeyCodec.h"
#include "core/persist/internal/MapRecord.h"

// Registering during static initialisation lets CreateRegistered make this class from the name
// found in a record.
const char* const CDbIntMap::kClassName = PPersistent::RegisterClass(
    "CDbIntMap", [](CPerDatabase* db) -> std::unique_ptr<PPersistent> { return std::make_unique<CDbIntMap>(db); });

CDbIntMap::CDbIntMap(CPerDatabase* database) : PPersistent(database)
{
}

CDbIntMap::~CDbIntMap()
{
    RemoveAll();
}

int CDbIntMap::Count() const
{
    int count = 0;
    for (const auto& item : m_items)
        count += item.second ? 1 : 0;
    return count;
}

PPersistent* CDbIntMap::Lookup(std::int32_t key) const
{
    auto it = m_items.find(key);
    return it == m_items.end() ? nullptr : it->second.get();
}

// An empty slot counts as present: it is removed and the result is true.
bool CDbIntMap::Erase(std::int32_t key)
{
    auto it = m_items.find(key);
    if (it == m_items.end())
        return false;
    auto object = std::move(it->second);  // out of the map before it is deleted
    m_items.erase(it);
    return true;
}

// Empty slots are included, so there can be more keys than Count() reports, and Lookup may return
// null for one of them.
std::vector<std::int32_t> CDbIntMap::GetKeys() const
{
    std::vector<std::int32_t> keys;
    keys.reserve(m_items.size());
    for (const auto& item : m_items)
        keys.push_back(item.first);
    return keys;
}

void CDbIntMap::RemoveAll()
{
    // The objects are deleted when this local goes out of scope, after the member is empty, so a
    // destructor that calls back finds no half-deleted entries.
    auto items = std::move(m_items);
    m_items.clear();
}

void CDbIntMap::SetDatabase(CPerDatabase* database)
{
    PPersistent::SetDatabase(database);
    for (const auto& item : m_items)
        if (item.second)
            item.second->SetDatabase(database);
}

void CDbIntMap::Assign(const PPersistent& other)
{
    if (&other == this)
        return;
    // The base part is copied even when the other object is not a CDbIntMap; the entries are then
    // left as they are.
    PPersistent::Assign(other);
    const auto* source = dynamic_cast<const CDbIntMap*>(&other);
    if (!source)
        return;
    RemoveAll();
    for (const auto& [key, object] : source->m_items) {
        if (!object)
            continue;
        auto copy = PPersistent::CreateRegistered(object->GetClassName(), m_pDatabase);
        if (!copy)
            continue;
        copy->Assign(*object);
        m_items[key] = std::move(copy);
    }
}

void CDbIntMap::Store(COStream& os)
{
    if (!IsWriteNothing()) {
        // The count must match the entries written below, so it leaves out empty slots: keys 1, 2
        // and 5 with nothing under 2 give a count of 2.
        qx::WriteEntryCount(os, static_cast<std::uint32_t>(Count()));
        for (const auto& [key, object] : m_items) {
            if (!object)
                continue;
            os.WriteString(object->GetClassName());
            os.WriteChar(':');
            os.WriteInt(key);
            os.WriteChar(':');
            object->Store(os);
            os.WriteChar('\n');
        }
    }
    PPersistent::Store(os);
}

void CDbIntMap::Restore(CIStream& is)
{
    qx::MapNestingGuard guard;
    std::uint32_t count = 0;
    if (!guard.Ok() || !qx::ReadEntryCount(is, count)) {
        is.setstate(qx::StreamState::failbit);
        return;
    }
    const qx::MapReadMode mode;
    std::map<std::int32_t, std::unique_ptr<PPersistent>> items;
    std::string className;
    for (std::uint32_t i = 0; i < count; ++i) {
        is.ReadToken(className, ':', qx::kMaxClassName);
        std::int32_t key = 0;
        // ReadInt is reached only when the key starts with a digit or '-', so a leading blank or
        // '+' fails the read. A stream that has already failed is treated like a missing
        // character.
        const int first = is.fail() ? -1 : is.PeekChar();
        if (first < 0 || !(qx::IsDigit(static_cast<char>(first)) || first == '-')) {
            is.setstate(qx::StreamState::failbit);
            return;
        }
        // Ascending order is not demanded here, but a key that is already in the new map fails the
        // whole read.
        if (!is.ReadInt(key) || !is.Expect(':') || items.count(key)) {
            is.setstate(qx::StreamState::failbit);
            return;
        }
        auto object = qx::MakeEntryObject(className, m_pDatabase, mode);
        bool dropped = false;
        if (!object || !qx::RestoreEntryObject(is, *object, std::to_string(key), mode, dropped, false)) {
            is.setstate(qx::StreamState::failbit);
            return;
        }
        if (!dropped)
            items[key] = std::move(object);
    }
    // From here on the old entries are gone: a failure in the trailer read last leaves the new
    // ones in place.
    RemoveAll();
    m_items = std::move(items);
    PPersistent::Restore(is);
}
