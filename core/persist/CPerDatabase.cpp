/*
 * Keeps persistent objects in a tree of two levels: a root map whose slots are category maps or
 * single objects, and named entries inside the category maps. Root creates the root map when first
 * needed; lookups do not, and find nothing without it. The maps own their objects, so inserting
 * and moving work by taking a unique_ptr out of one map and putting it into another. Inserting,
 * erasing and moving report to CategoryChanged, which gives category and root a new change count,
 * while EntryTouched carries the count and time of a touched object up to its holder and the root.
 */
#include "core/persist/CPerDatabase.h"

#include "core/persist/CDbIntMap.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CSubject.h"
#include "core/persist/CSysMessage.h"
#include "core/persist/CTextString.h"
#include "core/persist/Clock.h"
#include "core/persist/internal/TouchHook.h"

#include <cstdio>

namespace qx {

std::int64_t NextChangeCountOf(CPerDatabase& database)
{
    return database.NextChangeCount();
}

void EntryTouched(CPerDatabase& database, PPersistent& object)
{
    database.EntryTouched(object);
}

}  // namespace qx

namespace {

// Writes to a volatile variable may not be optimised away, so the constructor's reads of the class
// names stay in the program.
const char* volatile g_linkedClass = nullptr;

// A string_view must not be built from a null pointer, so null becomes an empty view here.
std::string_view NameOf(const char* name)
{
    return name ? std::string_view(name) : std::string_view();
}

}  // namespace

CPerDatabase::CPerDatabase()
{
    // The record classes of this library register themselves from static
    // initialisers; reading their names here keeps their object files in every
    // program that has a database.
    for (const char* name : {CDbMap::kClassName, CDbIntMap::kClassName, CTextString::kClassName,
                             CSysMessage::kClassName})
        g_linkedClass = name;
}

CPerDatabase::~CPerDatabase()
{
    // Entries go while the database is still whole: their destructors may look.
    if (m_pRoot)
        m_pRoot->RemoveAll();
}

CDbMap& CPerDatabase::Root()
{
    if (!m_pRoot) {
        m_pRoot = std::make_unique<CDbMap>(this);
        // A root created late starts with the database's present count, not with that of a fresh
        // map.
        m_pRoot->SetChangeCount(m_iChangeCount);
    }
    return *m_pRoot;
}

CDbMap* CPerDatabase::GetCategory(std::string_view category) const
{
    if (!m_pRoot)
        return nullptr;
    // Null both when the slot is missing and when it holds an object that is not a map.
    return dynamic_cast<CDbMap*>(m_pRoot->Lookup(category));
}

CDbMap& CPerDatabase::MakeCategory(std::string_view category)
{
    if (CDbMap* map = GetCategory(category))
        return *map;
    auto map = std::make_unique<CDbMap>(this);
    // Taken before the move below empties the pointer; the map itself stays at the same address
    // under its new owner.
    CDbMap& ref = *map;
    map->SetName(category);
    map->Touch(nullptr, m_iChangeCount);
    Root().Put(category, std::move(map));  // a non-map slot of that name is replaced
    return ref;
}

PPersistent* CPerDatabase::GetEntry(const char* category, const char* name) const
{
    if (!category || !m_pRoot)
        return nullptr;
    // A null name asks for the root slot itself, which can be a whole category map. An empty name
    // is not null and is looked up inside the category.
    if (!name)
        return m_pRoot->Lookup(category);
    CDbMap* map = GetCategory(category);
    return map ? map->Lookup(name) : nullptr;
}

const char* CPerDatabase::GetFirstEntryName(const char* category) const
{
    CDbMap* map = category ? GetCategory(category) : nullptr;
    return map ? map->GetFirstName() : nullptr;
}

bool CPerDatabase::FindEntryName(const PPersistent* object, std::string& category, std::string& name) const
{
    if (!object || !m_pRoot)
        return false;
    // Root slots are searched first and reported with an empty name, which InsertEntry reads as
    // "held by the root itself". Both strings are written only when the result is true.
    if (const std::string* key = m_pRoot->FindKey(object)) {
        category = *key;
        name.clear();
        return true;
    }
    for (const auto& [catName, slot] : m_pRoot->GetNameMap()) {
        auto* map = dynamic_cast<CDbMap*>(slot);
        if (!map)
            continue;
        if (const std::string* key = map->FindKey(object)) {
            category = catName;
            name = *key;
            return true;
        }
    }
    return false;
}

bool CPerDatabase::IsObserved(const PPersistent* object) const
{
    // The cast gives null for a null object and for one that is no CSubject; neither counts as
    // observed.
    auto* subject = dynamic_cast<const CSubject*>(object);
    return subject && subject->IsObserved();
}

void CPerDatabase::CategoryChanged(CDbMap* category)
{
    // One count serves both, so the root is as new as the category changed. A null category means
    // that the change concerns the root alone.
    const std::int64_t count = NextChangeCount();
    if (category)
        category->SetChangeCount(count);
    Root().SetChangeCount(count);
    m_bChanged = true;
}

void CPerDatabase::StampRootNow()
{
    struct tm now {};
    // When the clock gives no time, the old stamp stays.
    if (GetCurrentLocalTime(now) != kNoTime)
        Root().SetTimeStamp(now);
}

void CPerDatabase::EntryTouched(const PPersistent& object)
{
    m_bChanged = true;
    if (!m_pRoot)
        return;
    // The count only rises: a map at 9 stays at 9 when an object at 7 is touched. The time stamp
    // is taken over in any case.
    auto raise = [&](CDbMap& map) {
        if (map.GetChangeCount() < object.GetChangeCount())
            map.SetChangeCount(object.GetChangeCount());
        map.SetTimeStamp(object.GetTimeStamp());
    };
    if (&object == m_pRoot.get())
        return;
    // An object in a root slot, a category map included, has no holder but the root. For others
    // the categories are searched and the first one holding the object is raised as well.
    if (!m_pRoot->Holds(&object)) {
        for (const auto& entry : m_pRoot->GetNameMap()) {
            auto* map = dynamic_cast<CDbMap*>(entry.second);
            if (map && map->Holds(&object)) {
                raise(*map);
                break;
            }
        }
    }
    raise(*m_pRoot);
}

// On success the database owns the object; a false result comes before anything is taken or
// changed, so ownership stays where it was. An empty name means the same as null: the object goes
// into the root slot of the category.
bool CPerDatabase::InsertEntry(PPersistent* object, const char* category, const char* name, bool touch)
{
    if (!object || !category || object == m_pRoot.get())
        return false;
    const std::string_view cat(category);
    const std::string_view entryName = NameOf(name);
    if (GetEntry(category, entryName.empty() ? nullptr : name) == object)
        return true;  // already there: nothing changes
    if (!object->IsValid(cat, entryName))
        return false;

    // An object held elsewhere in this database moves; any other one is taken over.
    std::unique_ptr<PPersistent> owned;
    std::string holderCat, holderName;
    if (FindEntryName(object, holderCat, holderName)) {
        // An empty holderName means that the object sits in the root, where the category name is
        // its key; otherwise the entry name is the key in the category map.
        CDbMap* holder = holderName.empty() ? m_pRoot.get() : GetCategory(holderCat);
        owned = holder->Take(holderName.empty() ? holderCat : holderName);
        CategoryChanged(holder == m_pRoot.get() ? nullptr : holder);
    } else {
        owned.reset(object);
    }

    // Keeps a replaced entry alive until its observers have moved to the new object.
    std::unique_ptr<PPersistent> old;
    CDbMap* changed = nullptr;
    if (entryName.empty()) {
        object->SetName(cat);
        old = Root().Put(cat, std::move(owned));
        // Null unless the object is a category map itself; then CategoryChanged stamps only the
        // root.
        changed = dynamic_cast<CDbMap*>(object);
    } else {
        CDbMap& map = MakeCategory(cat);
        object->SetName(entryName);
        old = map.Put(entryName, std::move(owned));
        changed = &map;
    }
    object->SetDatabase(this);
    if (old) {
        auto* oldSubject = dynamic_cast<CSubject*>(old.get());
        auto* newSubject = dynamic_cast<CSubject*>(object);
        if (oldSubject && newSubject && oldSubject->IsObserved()) {
            oldSubject->MoveObserversTo(*newSubject);
            // The observers still hold what they built from the old entry (a job's fields
            // point into the old font); they rebuild from the new one while the old one
            // still exists.
            newSubject->Notify();
        }
        old.reset();  // observers left behind are told by the subject's destructor
    }
    CategoryChanged(changed);
    // Comes last, when the object has its name, its database and its place in a map.
    if (touch)
        object->Touch();
    return true;
}

// Returns 0 only when an observed entry stops the removal; an entry that is not there counts as
// done and gives 1, without a new change count or stamp.
int CPerDatabase::EraseEntry(const char* category, const char* name, bool stamp)
{
    if (!category || !m_pRoot)
        return 1;
    const std::string_view entryName = NameOf(name);
    if (!name) {
        PPersistent* slot = m_pRoot->Lookup(category);
        if (!slot)
            return 1;
        // The slot and every entry in it are checked before anything goes, so a category is erased
        // whole or not at all.
        bool observed = IsObserved(slot);
        if (auto* map = dynamic_cast<CDbMap*>(slot))
            for (const auto& entry : map->GetNameMap())
                observed = observed || IsObserved(entry.second);
        if (observed) {
            std::fprintf(stderr, "EraseEntry refused: category %s holds observed entries\n", category);
            return 0;
        }
        m_pRoot->Erase(category);
        // The category no longer exists, so there is just the root to stamp.
        CategoryChanged(nullptr);
    } else {
        CDbMap* map = GetCategory(category);
        PPersistent* object = map ? map->Lookup(entryName) : nullptr;
        if (!object)
            return 1;
        if (IsObserved(object)) {
            std::fprintf(stderr, "EraseEntry refused: %s %s is still observed\n", category, name);
            return 0;
        }
        map->Erase(entryName);
        CategoryChanged(map);
    }
    if (stamp)
        StampRootNow();
    return 1;
}

// Never replaces an entry, unlike InsertEntry: a name already used in the target gives 0. All
// checks come before Take, so a refused move leaves both maps unchanged. The object keeps its
// address, and pointers to it stay valid.
int CPerDatabase::MoveEntry(const char* category, const char* oldName, const char* newName,
                            const char* targetCategory, const PPersistent* allowedObserver)
{
    if (!category || !oldName || !newName || !*newName)
        return 0;
    CDbMap* from = GetCategory(category);
    PPersistent* object = from ? from->Lookup(oldName) : nullptr;
    if (!object)
        return 0;
    if (auto* subject = dynamic_cast<CSubject*>(object)) {
        // An observer is known by another base class than PPersistent, so it is cast across before
        // the comparison. One that is no PPersistent becomes null and never matches
        // allowedObserver.
        for (PObserver* observer : subject->GetObservers())
            if (!allowedObserver || dynamic_cast<const PPersistent*>(observer) != allowedObserver)
                return 0;
    }
    const std::string_view target = targetCategory ? std::string_view(targetCategory) : std::string_view(category);
    // Moving an entry onto itself succeeds without a new change count. Without this test the
    // lookup below would find the entry itself and refuse.
    if (target == category && std::string_view(oldName) == newName)
        return 1;
    CDbMap* to = GetCategory(target);
    if ((to && to->Lookup(newName)) || !object->IsValid(target, newName))
        return 0;
    if (!to)
        to = &MakeCategory(target);
    auto owned = from->Take(oldName);
    owned->SetName(newName);
    to->Put(newName, std::move(owned));
    CategoryChanged(from);
    // A move between categories draws two counts, the target getting the later one; within one
    // category a single count is enough.
    if (to != from)
        CategoryChanged(to);
    return 1;
}

int CPerDatabase::RenameEntry(const char* category, const char* oldName, const char* newName,
                              const char* targetCategory)
{
    return MoveEntry(category, oldName, newName, targetCategory, nullptr);
}

// Renames the entries in both categories or neither. For "A" to "B" the order moves first; if the
// template then cannot move, say because a template "B" exists, the order goes back to "A". The
// change counts drawn on the way are not taken back.
bool CPerDatabase::RenameJob(const char* oldName, const char* newName)
{
    static constexpr const char* kOrder = "Order";
    static constexpr const char* kTemplate = "Template";
    PPersistent* order = GetEntry(kOrder, oldName);
    if (!order || IsObserved(order))
        return false;
    if (!MoveEntry(kOrder, oldName, newName, nullptr, nullptr))
        return false;
    // The job's own order may watch its template; other observers keep it in place.
    if (!MoveEntry(kTemplate, oldName, newName, nullptr, order)) {
        MoveEntry(kOrder, newName, oldName, nullptr, nullptr);
        return false;
    }
    // The pointer from before the moves still holds, since moving hands over ownership and not a
    // copy. The attribute must follow the template's new name.
    order->SetAttribute("Template", newName);
    return true;
}

std::unique_ptr<PPersistent> CPerDatabase::CreateObject(std::string_view className)
{
    return PPersistent::CreateRegistered(className, this);
}

// The copy is made by the source's class name, so it has the same registered class. It belongs to
// the caller and is not put into any map.
std::unique_ptr<PPersistent> CPerDatabase::CloneEntry(const PPersistent* object)
{
    if (!object)
        return nullptr;
    auto copy = CreateObject(object->GetClassName());
    if (copy)
        copy->Assign(*object);
    return copy;
}

void CPerDatabase::Clear(bool deleteRoot)
{
    if (!m_pRoot)
        return;
    // The root stays in place while its entries go, as in the destructor. CategoryChanged is not
    // used here because its call of Root would create the map again.
    if (deleteRoot) {
        m_pRoot->RemoveAll();
        m_pRoot.reset();
        m_bChanged = true;
        return;
    }
    // Names are collected first, since erasing slots inside the loop would change the map being
    // walked.
    std::vector<std::string> nonMaps;
    for (const auto& [name, slot] : m_pRoot->GetNameMap()) {
        if (auto* map = dynamic_cast<CDbMap*>(slot))
            map->RemoveAll();
        else
            nonMaps.push_back(name);
    }
    for (const auto& name : nonMaps)
        m_pRoot->Erase(name);
    CategoryChanged(nullptr);
    // The slots left are the emptied category maps; they get the database's count too, so they
    // also show as changed.
    for (const auto& entry : m_pRoot->GetNameMap())
        entry.second->SetChangeCount(m_iChangeCount);
}

bool CPerDatabase::GetTimeStamp(struct tm& out) const
{
    if (!m_pRoot)
        return false;
    // Reached only with a root; otherwise out is left untouched and the result is false.
    m_pRoot->GetTimeStamp(out);
    return true;
}

void CPerDatabase::SetTimeStamp(const struct tm& time)
{
    // Does nothing without a root, whereas SetTimeStampAll creates one.
    if (m_pRoot)
        m_pRoot->SetTimeStamp(time);
}

void CPerDatabase::SetTimeStampAll(const struct tm& time)
{
    Root().SetTimeStamp(time);
    // The call of Root above makes sure that m_pRoot is set. The walk covers the root slots and,
    // for category maps, the entries one level below.
    for (const auto& slot : m_pRoot->GetNameMap()) {
        slot.second->SetTimeStamp(time);
        if (auto* map = dynamic_cast<CDbMap*>(slot.second))
            for (const auto& entry : map->GetNameMap())
                entry.second->SetTimeStamp(time);
    }
}

void CPerDatabase::SetChangeCountAll(std::int64_t count)
{
    // Sets the count as given, even below the present one, where EntryTouched only raises it. The
    // database's own m_iChangeCount is not written here.
    Root().SetChangeCount(count);
    for (const auto& slot : m_pRoot->GetNameMap()) {
        slot.second->SetChangeCount(count);
        if (auto* map = dynamic_cast<CDbMap*>(slot.second))
            for (const auto& entry : map->GetNameMap())
                entry.second->SetChangeCount(count);
    }
}

void CPerDatabase::SetVersionText(const char* text)
{
    // The flag tells a null text from an empty one: after "" the text is empty but counts as
    // present.
    m_bHasVersionText = text != nullptr;
    m_versionText = text ? text : "";
}

void CPerDatabase::ResetAll()
{
    // Entries go while the root still exists, then the root itself. Unlike Clear(true), which
    // marks the database changed and keeps its counter, this leaves it unchanged and counting from
    // 0 again.
    if (m_pRoot)
        m_pRoot->RemoveAll();
    m_pRoot.reset();
    m_bChanged = false;
    m_iChangeCount = 0;
    m_iFileVersion = kFileVersion;
    m_versionText.clear();
    m_bHasVersionText = false;
    m_bProgressiveFilling = false;
    m_bProgressiveIDMatrix = false;
    m_folder.clear();
    m_restoreError.clear();
    m_pVarList = nullptr;
    m_pFontPool = nullptr;
}
