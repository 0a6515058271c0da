/*
 * Holds named persistent objects as raw owning pointers in a sorted table, with a reverse index
 * from object to key. Objects enter through PutNew and leave through Take or RemoveAll, which keep
 * table and index in step. Store and Restore run StoreEntries and RestoreEntries with a default
 * mode. A database passes its own mode, whose settings are handed down from the root to the
 * categories and on to their entries.
 */
#include "core/persist/CDbMap.h"

#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/DbNames.h"
#include "core/persist/internal/KeyCodec.h"
#include "core/persist/internal/MapRecord.h"

#include <algorithm>
#include <cstring>

const char* const CDbMap::kClassName = PPersistent::RegisterClass(
    "CDbMap", [](CPerDatabase* db) -> std::unique_ptr<PPersistent> { return std::make_unique<CDbMap>(db); });

namespace {

// Categories whose bodies go to own files when the database is written split.
bool IsApartCategory(std::string_view key)
{
    return key == qx::db::kFont || key == qx::db::kLogo;
}

}  // namespace

CDbMap::CDbMap(CPerDatabase* database) : PPersistent(database)
{
}

CDbMap::~CDbMap()
{
    RemoveAll();
}

// The index holds addresses of the keys inside m_names, so a result is good only while its entry
// stays in the map. The first call after a read fills the index although the method is const, and
// so counts as a write where threads share the map.
const std::string* CDbMap::FindKey(const PPersistent* object) const
{
    if (!m_bKeyIndexMade) {
        m_keyOf.Reserve(static_cast<std::size_t>(m_names.Count()));
        for (const auto& entry : m_names)
            m_keyOf.Set(entry.second, &entry.first);
        m_bKeyIndexMade = true;
    }
    const std::string* const* key = m_keyOf.Find(object);
    return key ? *key : nullptr;
}

bool CDbMap::PutNew(std::string_view name, std::unique_ptr<PPersistent>& object, bool last)
{
    const std::string* key = m_names.Insert(name, object.get(), last);
    if (!key)
        return false;
    // An index not made yet needs no update, since FindKey will build it from m_names with this
    // entry included.
    if (m_bKeyIndexMade)
        m_keyOf.Set(object.get(), key);
    // Given up only after the insert has succeeded; until then a refused name leaves the object
    // with the caller.
    object.release();
    return true;
}

std::unique_ptr<PPersistent> CDbMap::Put(std::string_view name, std::unique_ptr<PPersistent> object)
{
    // Taking the old entry out first frees the name, so PutNew has nothing to collide with. A null
    // object makes this a plain removal.
    std::unique_ptr<PPersistent> old = Take(name);
    if (object)
        PutNew(name, object, false);
    return old;
}

std::unique_ptr<PPersistent> CDbMap::Take(std::string_view name)
{
    PPersistent* object = nullptr;
    if (!m_names.Lookup(name, object))
        return nullptr;
    m_names.Erase(name);
    if (m_bKeyIndexMade)
        m_keyOf.Erase(object);
    return std::unique_ptr<PPersistent>(object);
}

bool CDbMap::Erase(std::string_view name)
{
    // Out of the map first: the object's destructor may call back into the database.
    return Take(name) != nullptr;
}

void CDbMap::RemoveAll()
{
    // The pointers move into owners first and are deleted last, when both table and index are
    // empty, so a destructor that calls back meets an empty map. The index flag can stay as it is,
    // because an empty index matches an empty table.
    std::vector<std::unique_ptr<PPersistent>> objects;
    objects.reserve(static_cast<std::size_t>(m_names.Count()));
    for (const auto& entry : m_names)
        objects.emplace_back(entry.second);
    m_names.RemoveAll();
    m_keyOf.Clear();
    objects.clear();
}

std::vector<const char*> CDbMap::GetNames() const
{
    std::vector<const char*> names;
    names.reserve(static_cast<std::size_t>(m_names.Count()));
    for (const auto& entry : m_names)
        names.push_back(entry.first.c_str());
    return names;
}

const char* CDbMap::GetFirstName() const
{
    return m_names.begin() == m_names.end() ? nullptr : m_names.begin()->first.c_str();
}

void CDbMap::SetDatabase(CPerDatabase* database)
{
    PPersistent::SetDatabase(database);
    for (const auto& entry : m_names)
        entry.second->SetDatabase(database);
}

void CDbMap::Assign(const PPersistent& other)
{
    if (&other == this)
        return;
    PPersistent::Assign(other);
    const auto* source = dynamic_cast<const CDbMap*>(&other);
    if (!source)
        return;
    RemoveAll();
    for (const auto& entry : source->m_names) {
        auto copy = PPersistent::CreateRegistered(entry.second->GetClassName(), m_pDatabase);
        if (!copy)
            continue;
        copy->Assign(*entry.second);
        // The copy is named after its key, even if the source object carried another name.
        copy->SetName(entry.first);
        Put(entry.first, std::move(copy));
    }
}

void CDbMap::Store(COStream& os)
{
    StoreEntries(os, qx::MapWriteMode{});
}

void CDbMap::Restore(CIStream& is)
{
    RestoreEntries(is, qx::MapReadMode{});
}

void CDbMap::StoreEntries(COStream& os, const qx::MapWriteMode& mode)
{
    // Collected before anything is written because the entry count comes first in the record and
    // must leave out objects that are not stored under their key.
    std::vector<std::pair<const std::string*, PPersistent*>> stored;
    stored.reserve(static_cast<std::size_t>(m_names.Count()));
    for (const auto& entry : m_names)
        if (entry.second->IsStoredUnder(entry.first))
            stored.emplace_back(&entry.first, entry.second);

    qx::WriteEntryCount(os, static_cast<std::uint32_t>(stored.size()));
    std::string head;
    for (const auto& [key, object] : stored) {
        head.assign(object->GetClassName());
        head += ':';
        qx::AppendEncodedKey(head, *key);
        head += ':';
        os.WriteString(head);
        qx::MapWriteMode entryMode;
        // With bodies and splitCategories on, the font category gets bodies off and other
        // categories keep them on. Once off, bodies stay off for every map further down.
        entryMode.bodies = mode.bodies && !(mode.splitCategories && IsApartCategory(*key));
        // A map is written even with bodies off, so its entries' classes and keys remain in the
        // stream; other objects then leave just their head and the line end.
        if (auto* map = dynamic_cast<CDbMap*>(object))
            map->StoreEntries(os, entryMode);
        else if (entryMode.bodies)
            object->Store(os);
        os.WriteChar('\n');
        if (os.fail())
            return;
    }
    PPersistent::Store(os);
}

// A bad entry count leaves the map as it was. After that the old entries are gone, and a failure
// at a later entry keeps the ones read before it.
void CDbMap::RestoreEntries(CIStream& is, const qx::MapReadMode& mode)
{
    qx::MapNestingGuard guard;
    if (!guard.Ok()) {
        is.setstate(qx::StreamState::failbit);
        qx::SetReadError(mode, "maps nested too deep");
        return;
    }
    std::uint32_t count = 0;
    if (!qx::ReadEntryCount(is, count)) {
        qx::SetReadError(mode, "bad entry count in a map record");
        return;
    }
    RemoveAll();
    m_bKeyIndexMade = false;  // the map is empty: FindKey makes it from what was read
    // Stored maps are in key order: a key above every key so far is new and goes to
    // the end without a search.
    std::string className, token, key, highest;
    qx::EntryFactory factory;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!qx::ReadEntryHead(is, className, token, mode))
            return;
        if (!qx::DecodeKey(token, key)) {
            is.setstate(qx::StreamState::failbit);
            qx::SetReadError(mode, "bad '%' escape in the key \"" + token + "\"");
            return;
        }
        // For the keys "a", "c", "b" the first two go straight to the end; "b" is below the
        // highest, "c", so it is searched for and put in its sorted place.
        const bool last = i == 0 || highest < key;
        const auto twice = [&] {
            is.setstate(qx::StreamState::failbit);
            qx::SetReadError(mode, "key \"" + key + "\" twice in one map");
        };
        if (!last && m_names.Contains(key)) {
            twice();
            return;
        }
        auto object = factory.Make(className, m_pDatabase, mode);
        if (!object) {
            is.setstate(qx::StreamState::failbit);
            return;
        }
        qx::MapReadMode entryMode = mode;
        // Settings move down one level. The root's categoryChangeCount becomes entryChangeCount
        // for a category, whose entries then receive the count; below those entries both pointers
        // are null.
        entryMode.splitCategories = false;
        entryMode.categoryChangeCount = nullptr;
        entryMode.entryChangeCount = mode.categoryChangeCount;
        if (mode.splitCategories)
            entryMode.ownFileEntries = IsApartCategory(key);
        // In the map before its record is read, so that a reader's lookups and
        // Touch see it where it will be.
        PPersistent* raw = object.get();
        if (!PutNew(key, object, last)) {
            twice();  // put there meanwhile by a record reader
            return;
        }
        if (last)
            highest = key;
        bool dropped = false;
        bool ok = false;
        // The entry is already in the map, so an exception must take the half-read object out
        // before it travels on.
        try {
            ok = qx::RestoreEntryObject(is, *raw, key, entryMode, dropped);
        } catch (...) {
            Erase(key);
            throw;
        }
        // A dropped entry is removed and reading goes on; a failed one is removed and ends the
        // read.
        if (!ok || dropped)
            Erase(key);
        if (!ok)
            return;
        // The dropped check also guards the pointer, since Erase has deleted that object. The
        // count is fetched through the pointer after the record was read, so it is the value
        // current at that moment.
        if (mode.entryChangeCount != nullptr && !dropped)
            raw->SetChangeCount(*mode.entryChangeCount);
    }
    PPersistent::Restore(is);
}
