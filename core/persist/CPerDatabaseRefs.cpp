// Change lists, reference texts and order preparation (docs/formats.md).
#include "core/persist/CPerDatabase.h"

#include "core/persist/CDbMap.h"
#include "core/persist/COStream.h"
#include "core/persist/CSubject.h"
#include "core/persist/DbHooks.h"
#include "core/persist/DbNames.h"
#include "core/persist/internal/KeyCodec.h"

#include <algorithm>

namespace {

// Deep enough for every real chain (order → template → font); bounds long
// chains in damaged data (cycles are cut by the path check).
constexpr std::size_t kMaxRefDepth = 64;

// What the object depends on, for the downward walk of WriteRef. IEntryNeeds wins when an object
// implements both interfaces; its null pointers are dropped, and an object with neither interface
// gives an empty list.
std::vector<const PPersistent*> NeededObjects(const PPersistent& object)
{
    std::vector<const PPersistent*> needed;
    if (auto* needs = dynamic_cast<const qx::IEntryNeeds*>(&object)) {
        for (PPersistent* p : needs->GetNeededObjects())
            if (p)
                needed.push_back(p);
    } else if (auto* observer = dynamic_cast<const PObserver*>(&object)) {
        for (CSubject* subject : observer->GetSubjects())
            needed.push_back(subject);
    }
    return needed;
}

// The upward counterpart of NeededObjects. An observer that is no PPersistent stays in the list as
// null, so the count WriteRef puts out still includes it.
std::vector<const PPersistent*> ObserversOf(const PPersistent& object)
{
    std::vector<const PPersistent*> observers;
    if (auto* subject = dynamic_cast<const CSubject*>(&object))
        for (PObserver* observer : subject->GetObservers())
            observers.push_back(dynamic_cast<const PPersistent*>(observer));  // null when not persistent
    return observers;
}

}  // namespace

// The category's own change count is the filter, so a change to an entry must also raise the count
// of its category (EntryTouched). A listed category gives all its names, which lets a removed
// entry show by its absence. With changeId 5, a category at 7 and entries at 7 and 3, the lines
// say Modified 1 and 0.
void CPerDatabase::WriteChanges(std::int64_t& changeId, COStream& os) const
{
    bool any = false;
    std::string line;
    if (m_pRoot) {
        for (const auto& [category, slot] : m_pRoot->GetNameMap()) {
            auto* map = dynamic_cast<CDbMap*>(slot);
            if (!map || map->GetChangeCount() <= changeId)
                continue;
            for (const auto& [name, object] : map->GetNameMap()) {
                line.assign("Category\t");
                qx::AppendEncodedKey(line, category);
                line += "\tDbName\t";
                qx::AppendEncodedKey(line, name);
                line += "\tModified\t";
                line += object->GetChangeCount() > changeId ? '1' : '0';
                line += "\t\n";
                os.WriteString(line);
                any = true;
            }
        }
    }
    // Also reached when a changed category has become empty, so the caller gets at least one line
    // end.
    if (!any)
        os.WriteChar('\n');
    os.Flush();
    changeId = m_iChangeCount;
}

// Writes one record, "class:category:name:count:", and then count records of the same form, depth
// first. path holds the ancestors of the object. If A needs B and B needs A, the output is A with
// count 1, B with count 1, A with count 0.
void CPerDatabase::WriteRef(COStream& os, const PPersistent* object, std::vector<const PPersistent*>& path,
                            bool observers) const
{
    std::string head;
    std::string category, name;
    if (object) {
        head = object->GetClassName();
        // An object not held in the database leaves both strings empty, and its record then
        // carries just the class name.
        FindEntryName(object, category, name);
    }
    head += ':';
    qx::AppendEncodedKey(head, category);
    head += ':';
    qx::AppendEncodedKey(head, name);
    head += ':';
    os.WriteString(head);

    // Only an ancestor stops the expansion; an object reached through two branches is written out
    // in full in both. With 64 ancestors the record is still written, with count 0.
    const bool expand = object && path.size() < kMaxRefDepth &&
                        std::find(path.begin(), path.end(), object) == path.end();
    std::vector<const PPersistent*> next;
    if (expand)
        next = observers ? ObserversOf(*object) : NeededObjects(*object);
    os.WriteUInt(static_cast<std::uint32_t>(next.size()));
    os.WriteChar(':');
    if (next.empty())
        return;
    path.push_back(object);
    for (const PPersistent* p : next)
        WriteRef(os, p, path, observers);
    // Keeps path limited to ancestors, so the next sibling is not mistaken for part of a cycle.
    path.pop_back();
}

void CPerDatabase::WriteEntryRef(COStream& os, const char* category, const char* name) const
{
    const PPersistent* object = name ? GetEntry(category, name) : nullptr;
    std::vector<const PPersistent*> path;
    if (!object) {
        os.WriteString(":::0:");
        return;
    }
    WriteRef(os, object, path, false);
}

void CPerDatabase::WriteSubjectRef(COStream& os, const char* category, const char* name) const
{
    const PPersistent* object = GetEntry(category, name);
    std::string text;
    if (!object) {
        text = "::";
        qx::AppendEncodedKey(text, category ? category : "");
        text += ':';
        qx::AppendEncodedKey(text, name ? name : "");
        text += ":0:";
        os.WriteString(text);
        return;
    }
    // A category slot gets a short record without a count, and its observers are not followed.
    if (!name) {
        text = object->GetClassName();
        text += ':';
        qx::AppendEncodedKey(text, category);
        text += "::";
        os.WriteString(text);
        return;
    }
    std::vector<const PPersistent*> path;
    WriteRef(os, object, path, true);
}

// The flags are the OR over the orders that could be prepared. The copied list holds bare
// pointers, so preparing one order must not delete another. Exceptions of other types leave the
// loop early, with the flags as gathered so far.
void CPerDatabase::PrepareOrders(PDC* device)
{
    m_bProgressiveFilling = false;
    m_bProgressiveIDMatrix = false;
    CDbMap* orders = GetCategory(qx::db::kOrder);
    if (!orders)
        return;
    // A copy: preparing may touch the database.
    std::vector<qx::IPreparable*> preparable;
    for (const auto& entry : orders->GetNameMap())
        if (auto* order = dynamic_cast<qx::IPreparable*>(entry.second))
            preparable.push_back(order);
    for (qx::IPreparable* order : preparable) {
        try {
            const qx::PrepareResult result = order->PrepareForDatabase(device);
            m_bProgressiveFilling = m_bProgressiveFilling || result.usesProgressiveFilling;
            m_bProgressiveIDMatrix = m_bProgressiveIDMatrix || result.usesProgressiveIDMatrix;
        } catch (const PPersistent::Exception&) {
            // An order that cannot be prepared stays unprepared; the others go on.
        }
    }
}
