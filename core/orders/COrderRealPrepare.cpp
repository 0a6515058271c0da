// Preparing an order: resolving its parameter set(s), building its template
// into the order's own copies and resolving its product configuration; the
// reactions to changes of those objects; the dynamic fields of the job.
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "core/templatetext/CTemplate.h"
#include "core/graphics/paths/PDrawingPath.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderReal.h"
#include "core/persist/CDeadLockFreeMutex.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/DbNames.h"

#include <chrono>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kOwner = "COrder";
// Codes handed to SetError together with kOwner. An entry that exists under the name but has the
// wrong type counts as not found, because the lookups go through dynamic_cast.
constexpr int kTemplateNotFound = 37377;
constexpr int kTemplateBuildFailed = 37378;
constexpr int kParameterSetNotFound = 37379;
constexpr int kConfigNotFound = 37380;
constexpr int kParameterMissing = 37381;

// What a dynamic field showed before a rebuild, restored by position.
struct SavedField {
    // Stays empty when the field uses its default or returned a null value; RestoreFields then
    // leaves the value of the new field alone.
    std::optional<std::string> value;
    int repeat = 1;
    bool usesDefault = true;
};

// Takes one entry per field, null fields included, so that entry i still belongs to field i when
// the list is rebuilt.
std::vector<SavedField> SaveFields(const qx::OwnedList<PDynamic>& fields)
{
    std::vector<SavedField> saved;
    saved.reserve(fields.size());
    for (const auto& field : fields) {
        SavedField s;
        if (field) {
            s.usesDefault = field->UsesDefault();
            if (!s.usesDefault && field->GetValue() != nullptr)
                s.value = field->GetValue();
            // Only fields of type 'S' carry a repeat; the others store 1, which RestoreFields
            // never reads.
            s.repeat = field->GetType() == 'S' ? field->GetRepeat() : 1;
        }
        saved.push_back(std::move(s));
    }
    return saved;
}

// Matches old and new fields by position only and stops at the shorter list: with three saved
// entries and two new fields, the third entry is dropped. A rebuild that reorders the fields would
// therefore hand a value to whichever field now has that position.
void RestoreFields(qx::OwnedList<PDynamic>& fields, const std::vector<SavedField>& saved)
{
    for (std::size_t i = 0; i < fields.size() && i < saved.size(); ++i) {
        PDynamic* field = fields[i].get();
        if (!field)
            continue;
        field->SetStale(saved[i].usesDefault);
        if (saved[i].value)
            field->SetValue(saved[i].value->c_str());
        if (field->GetType() == 'S')
            field->SetRepeat(saved[i].repeat);
        // Comes last, so the field updates with its flag, value and repeat already in place.
        field->Update(0);
    }
}

}  // namespace

// --- locking and observation ---------------------------------------------------------------------

void COrderReal::Observe(CSubject* subject)
{
    // The owner is attached, not this object, so notifications arrive through it. Copies are never
    // registered, which is why Update treats a call on a copy as unexpected.
    if (subject && m_pOwner && !m_bIsCopy)
        subject->Attach(m_pOwner);
}

void COrderReal::StopObserving(CSubject* subject)
{
    // Same condition as in Observe, so only what could have been attached is detached.
    if (subject && m_pOwner && !m_bIsCopy)
        subject->Detach(m_pOwner);
}

// Lets one hold go and, if it was the last one of this thread, applies the changes that Update
// could only note in the meantime.
void COrderReal::ReleaseOrderLock()
{
    UnlockOrder();
    // The lock nests: CheckDynamics, for example, takes and releases it inside AssignLocked.
    // Applying changes at that inner release would rebuild the lists the outer caller is still
    // walking.
    if (m_pOwner && m_pOwner->GetOrderLock().IsLockedByCurrentThread())
        return;  // an outer hold applies them when it lets go
    ApplyPendingChangesIfFree();
}

void COrderReal::ApplyPendingChangesIfFree()
{
    CDeadLockFreeMutex* lock = m_pOwner ? &m_pOwner->GetOrderLock() : nullptr;
    // Observers are told once, after the loop and after this function's own hold is gone, however
    // many rounds were needed.
    bool applied = false;
    // Whoever notes a change tries the lock after noting it, and whoever lets
    // the lock go looks for notes afterwards, so no note is left behind.
    while (m_PendingChanges.load() != 0) {
        // Another thread holds the lock. It looks for notes itself when it lets go, so nothing is
        // lost by leaving here.
        if (lock && !lock->TryLock())
            return;
        ApplyPendingChanges();
        applied = true;
        if (lock)
            lock->Unlock();
    }
    if (applied && m_pOwner)
        m_pOwner->Notify();
}

// Yields the bit under which a change is noted. A null subject fails each cast and ends as
// kPendingOther.
std::uint32_t COrderReal::ChangeKindOf(CSubject* subject) const
{
    if (dynamic_cast<CTemplate*>(subject))
        return kPendingTemplate;
    if (dynamic_cast<CParameterSet*>(subject))
        return kPendingParameterSet;
    if (dynamic_cast<CProductConf*>(subject))
        return kPendingConfig;
    return kPendingOther;
}

// Turns a change into dropped flags and does not prepare by itself; the caller holds the order
// lock and runs AssignLocked if m_bPrepared ends up 0. The subject is null when a noted change is
// replayed, since only its kind was kept. No place is then refilled by name here, but
// AssignParameter looks up empty places in the database anyway.
void COrderReal::ApplyChange(CSubject* subject, std::uint32_t kind)
{
    if (kind == kPendingTemplate) {
        m_bTemplateChanged = 1;
        m_bConfigResolved = 0;
        m_bPrepared = 0;
    } else if (kind == kPendingParameterSet) {
        if (m_bMultiParameterSetMode && !m_ParameterSets.empty()) {
            std::string category, name;
            CPerDatabase* db = GetDatabase();
            auto* set = dynamic_cast<CParameterSet*>(subject);
            // A set that came back under a name of the list fills its place
            // again; a set of another name does not.
            if (set && db && db->FindEntryName(set, category, name))
                for (std::size_t i = 0; i < m_ParameterSets.size(); ++i)
                    if (!m_ParameterSets[i] && m_pParameterSetNames && i < m_pParameterSetNames->size() &&
                        (*m_pParameterSetNames)[i] == name)
                        m_ParameterSets[i] = set;
            if (m_pCombinedSet)
                for (std::size_t i = 0; i < m_ParameterSets.size(); ++i) {
                    CParameterSet* entry = m_ParameterSets[i];
                    if (!entry)
                        continue;
                    PParameter* first = entry->GetParameter(1);
                    if (!first) {
                        std::puts("First index of ParameterSet is missing");
                        continue;
                    }
                    // The first parameter of each set goes to the index stored for its position,
                    // so a set stored with index 3 supplies parameter 3. The clone belongs to the
                    // combined set, and the source set keeps its own.
                    m_pCombinedSet->SetParameter(first->Clone(), m_ParameterSetIndices[i]);
                }
        }
        m_bPrepared = 0;
    } else if (kind == kPendingConfig) {
        bool changed = false;
        // Read before SetupDevice so that the old and new rotation can be compared. A
        // configuration change that leaves the rotation alone keeps the measured bounds, and this
        // branch never drops m_bPrepared.
        const float before = m_InfoDevice.GetRotation();
        AssignConfig(changed);
        if (changed) {
            SetupDevice(&m_InfoDevice);
            if (m_InfoDevice.GetRotation() != before)
                m_bBoundsMeasured = 0;
        }
    } else {
        m_bConfigResolved = 0;
        m_bPrepared = 0;
    }
    // While values are pinned, AssignLocked ignores force for callers that do not keep values. A
    // change of an underlying object ends that.
    m_bValuesPinned = 0;
}

void COrderReal::ApplyPendingChanges()
{
    if (m_bBuildingTemplate)
        return;  // after the build
    // Reads and clears the notes in one atomic step. A bit set after this line survives for the
    // next round of the loop in ApplyPendingChangesIfFree.
    const std::uint32_t bits = m_PendingChanges.exchange(0);
    if (bits == 0)
        return;
    // Each kind is applied once however often it was noted: two template changes and one
    // configuration change give two calls.
    for (std::uint32_t kind : {kPendingTemplate, kPendingParameterSet, kPendingConfig, kPendingOther})
        if (bits & kind)
            ApplyChange(nullptr, kind);
    if (!m_bPrepared)
        AssignLocked(false, false, 0, true);
}

void COrderReal::Update(CSubject* subject)
{
    if (m_bIsCopy) {
        std::puts("COrderReal::Update m_bIsCopy");
        return;
    }
    const std::uint32_t kind = ChangeKindOf(subject);
    CDeadLockFreeMutex* lock = m_pOwner ? &m_pOwner->GetOrderLock() : nullptr;
    // The subject's lock is held here. A thread that draws or reads the job
    // never reaches for a subject's lock, so the change waits for it and is
    // applied on this thread, beside the change of the object itself. A
    // preparing thread may reach for this very subject: then the change is
    // only noted, and that thread applies it when it is done.
    if (lock) {
        // Polls instead of blocking, so that m_iPreparing is read again each round. A blocking
        // wait could deadlock with a preparing thread that wants the subject held here.
        while (!lock->TryLock()) {
            if (m_iPreparing.load() > 0) {
                m_PendingChanges.fetch_or(kind);
                // The preparing thread may have let the lock go between the failed try and the
                // note. Trying once more covers that gap.
                ApplyPendingChangesIfFree();
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    if (m_bBuildingTemplate && kind == kPendingTemplate) {
        // The order's own build of its template reporting.
        if (lock)
            lock->Unlock();
        return;
    }
    ApplyChange(subject, kind);
    if (!m_bPrepared)
        AssignLocked(false, false, 0, true);
    ReleaseOrderLock();
    if (m_pOwner)
        m_pOwner->Notify();
}

// --- preparation ------------------------------------------------------------------------------------

int COrderReal::Assign(bool force, bool keepValues, int buildMode, bool resetPlacement)
{
    if (m_bIsCopy)
        return kPrepared;
    // Takes the order lock around AssignLocked; the release afterwards also applies changes noted
    // while the preparation ran.
    LockOrder();
    const int result = AssignLocked(force, keepValues, buildMode, resetPlacement);
    ReleaseOrderLock();
    return result;
}

// Does the preparation; the caller must hold the order lock. The parameter set is resolved first
// because the template and drawing paths receive a pointer to it, then the template is built and
// copied, then the configuration is resolved. force rebuilds an order that is already prepared,
// keepValues carries the field contents across the rebuild, and resetPlacement clears the
// placement matrix.
int COrderReal::AssignLocked(bool force, bool keepValues, int buildMode, bool resetPlacement)
{
    if (m_bIsCopy)
        return kPrepared;
    // Counts running preparations and counts down on every way out, including the early returns.
    // Update reads the count to decide whether to wait for the lock or only note its change. It is
    // a count and not a flag because preparations can nest.
    struct Preparing {
        std::atomic<int>& depth;
        explicit Preparing(std::atomic<int>& d) : depth(d) { ++depth; }
        ~Preparing() { --depth; }
    } preparing(m_iPreparing);
    if (!m_pParameterName)
        m_pParameterName.emplace();
    // Without a parameter set name there is nothing to resolve in single set mode, so the order
    // counts as prepared with no template built. In multi set mode the names come from the list
    // instead.
    if (m_pParameterName->empty() && !m_bMultiParameterSetMode) {
        m_bPrepared = 1;
        return kPrepared;
    }
    if (!keepValues && m_bValuesPinned)
        force = false;
    if (m_bPrepared && !force)
        return kPrepared;
    ClearLastError();

    // Has to be read before the template is rebuilt and DeletePreparedLists runs, while the old
    // fields still exist.
    std::optional<std::vector<SavedField>> saved;
    if (keepValues && m_pDynamicList && !m_pDynamicList->empty())
        saved = SaveFields(*m_pDynamicList);

    bool changed = false;
    // A failure is held back until the template part is done, so the order still gets its paths
    // and fields; the return follows further down.
    const bool parameterOk = AssignParameter(changed);

    CPerDatabase* db = GetDatabase();
    const char* templateName = m_pTemplateName ? m_pTemplateName->c_str() : "";
    PPersistent* entry = db ? db->GetEntry(qx::db::kTemplate, templateName) : nullptr;
    if (!entry) {
        // Leaves m_bPrepared as it is, so an unprepared order looks the name up again on the next
        // call.
        if (db && db->GetEntry(qx::db::kOrder, templateName))
            return kPrepared;  // the name is a job list's or sequence's
        SetError(kOwner, kTemplateNotFound, templateName);
        return kFailed;
    }
    // With keepValues the held template is rebuilt; an order that never held
    // one takes the database's.
    CTemplate* found = dynamic_cast<CTemplate*>(entry);
    CTemplate* use = keepValues && m_pTemplate ? m_pTemplate : found;
    if (!use) {
        SetError(kOwner, kTemplateNotFound, templateName);
        return kFailed;
    }

    // An unchanged template that is not forced keeps its copied lists, and with them the field
    // contents.
    if (use != m_pTemplate || m_bTemplateChanged || force) {
        m_bTemplateChanged = 0;
        CTemplate* old = m_pTemplate;
        if (old) {
            old->DetachBarcodeItems();
            if (old != use)
                StopObserving(old);
        }
        m_pTemplate = use;
        CParseContext context(db);
        // The proxy's pool: its copy in this object is rewritten by every
        // notification, on the notifying thread, without the order lock.
        use->SetFontPool(m_pOwner ? m_pOwner->GetFontPool() : GetFontPool());
        use->SetOwnerObject(m_pParameterSet);
        // What the template reports about its own build is no change of it.
        m_bBuildingTemplate = 1;
        bool built = false;
        // The exception ends here so that the build flag is lowered again and the caller gets an
        // error code.
        try {
            built = use->Assign(context, force, static_cast<std::uint8_t>(buildMode));
        } catch (const PPersistent::Exception&) {
            built = false;
        }
        m_bBuildingTemplate = 0;
        Observe(use);
        // Forgetting the template makes the next call see a different one and build again,
        // although m_bTemplateChanged has already been cleared.
        if (!built) {
            // A text that does not parse is an error, not an empty job.
            m_pTemplate = nullptr;
            SetError(kOwner, kTemplateBuildFailed);
            return kFailed;
        }
        SetCellMap(use->CopyComponentMap());
        ReapplyMarkableCells();
        // The order works on its own copies, so the old ones go before new ones are made from the
        // template.
        DeletePreparedLists();
        m_pPathItems = std::make_unique<PPath::Copies>();
        m_pPathList = use->ClonePaths(*m_pPathItems);
        m_iTemplateAngle = use->GetTemplateParamExtra1();
        m_iConveyorOff = use->GetTemplateParamExtra2();
        // With no paths, neither drawing paths nor dynamic fields are copied, so later code has to
        // test both lists for null.
        if (m_pPathList && !m_pPathList->empty()) {
            m_pDrawingPathList = use->CloneDrawingPaths();
            m_pDynamicList = use->CloneDynamics();
            // The copies are tied to the copied paths of this order. The dynamic fields come
            // second because they are linked against the paths and the drawing paths, so all three
            // lists must exist by then.
            use->RelinkDrawingPaths(m_pPathList.get(), m_pDrawingPathList.get());
            use->RelinkDynamics(m_pPathList.get(), m_pDynamicList.get(), m_pDrawingPathList.get());
        }
        // Runs after relinking, since restoring updates each field.
        if (saved && m_pDynamicList)
            RestoreFields(*m_pDynamicList, *saved);
    } else {
        // The template is kept, but AssignParameter may have put another set in place, so the
        // pointer is renewed.
        use->SetOwnerObject(m_pParameterSet);
    }

    if (!parameterOk)
        return kFailed;
    // Only the highest index is looked up: a template that uses parameters up to 4 needs a set in
    // which parameter 4 exists. A template without parameters gives 0 and skips the check.
    const int highest = m_pTemplate ? m_pTemplate->GetMaxParameterIndex() : 0;
    if (highest > 0 && (!m_pParameterSet || !m_pParameterSet->GetParameter(highest))) {
        SetError(kOwner, kParameterMissing);
        return kFailed;
    }
    if (!AssignConfig(changed))
        return kFailed;

    if (resetPlacement)
        m_Placement.SetIdentity();
    // Set before the updates below, so that code reached from them that tests the flag, such as
    // GetParameterSet in multi set mode, does not start another preparation.
    m_bPrepared = 1;
    if (m_pDrawingPathList)
        for (auto& path : *m_pDrawingPathList)
            if (path) {
                path->SetOwnerObject(m_pParameterSet);
                path->Update(1, 0.0f, nullptr);
            }
    int result = kPrepared;
    if (keepValues) {
        // Prompt states change only the returned result. The order stays prepared even when a
        // prompt reports an error.
        if (!CheckDynamics(1) && m_pPromptResults)
            for (const CPromptCheckResult& check : *m_pPromptResults) {
                if (check.GetState() == CPromptCheckResult::kError)
                    result = kPromptOnceError;
                else if (check.GetState() == CPromptCheckResult::kWarning)
                    result = kPromptOnceWarning;
            }
        // The fields were updated just above, so the drawing paths are updated again, this time in
        // mode 2.
        if (m_pDrawingPathList)
            for (auto& path : *m_pDrawingPathList)
                if (path) {
                    path->SetOwnerObject(m_pParameterSet);
                    path->Update(2, 0.0f, nullptr);
                }
        AdoptCodeRecords();
        MeasureBounds();
    }
    AdoptCodeRecords();
    m_bBoundsMeasured = 0;
    return result;
}

// Sets m_pParameterSet from the database, or in multi set mode to a combined set that this order
// owns. changed is only ever raised here, never lowered, so a caller can pass the same variable on
// to AssignConfig.
bool COrderReal::AssignParameter(bool& changed)
{
    CPerDatabase* db = GetDatabase();
    if (m_bMultiParameterSetMode) {
        changed = true;
        // The pointer is cleared before the object it refers to is destroyed, so it does not
        // dangle if the allocation below fails.
        if (m_pParameterSet == m_pCombinedSet.get())
            m_pParameterSet = nullptr;
        m_pCombinedSet.reset();
        try {
            m_pCombinedSet = std::make_unique<CParameterSet>(db);
        } catch (const std::bad_alloc&) {
            std::puts("not enough memory for AssignParameter");
            return false;
        }
        m_pParameterSet = m_pCombinedSet.get();
        // An empty list is filled from the names; after that, places that are still null get
        // another lookup by name.
        if (m_ParameterSets.empty())
            ResolveParameterSets();
        for (std::size_t pos = 0; pos < m_ParameterSets.size(); ++pos)
            if (!m_ParameterSets[pos])
                ResolveParameterSet(static_cast<int>(pos));
        // Numbers the parameters through across all sets: a set of three followed by a set of two
        // fills 1 to 3 and 4 to 5. Clones are stored, so the source sets stay untouched.
        int next = 1;
        for (CParameterSet* set : m_ParameterSets) {
            if (!set)
                return false;  // a set of the list that the database no longer holds
            // The class comes from the first set that has parameters. An empty set leaves next at
            // 1, so the set after it overwrites the class.
            if (next == 1)
                m_pCombinedSet->SetParameterClass(set->GetParameterClass());
            for (int i = 1; i <= set->GetCount(); ++i) {
                PParameter* parameter = set->GetParameter(i);
                if (!parameter || !m_pCombinedSet->SetParameter(parameter->Clone(), next))
                    return false;
                ++next;
            }
        }
        if (m_pCombinedSet->IsChanged())
            changed = true;
        return true;
    }
    const char* name = m_pParameterName ? m_pParameterName->c_str() : "";
    auto* set = db ? dynamic_cast<CParameterSet*>(db->GetEntry(qx::db::kPSet, name)) : nullptr;
    if (!set) {
        SetError(kOwner, kParameterSetNotFound, name);
        return false;
    }
    // The old set is detached before its pointer is overwritten. The combined set is left out
    // because it is owned here and never observed.
    if (set != m_pParameterSet) {
        changed = true;
        if (m_pParameterSet && m_pParameterSet != m_pCombinedSet.get())
            StopObserving(m_pParameterSet);
    }
    Observe(set);
    m_pParameterSet = set;
    // Drawing paths from an earlier build would otherwise keep pointing to the previous set.
    if (m_pDrawingPathList)
        for (auto& path : *m_pDrawingPathList)
            if (path)
                path->SetOwnerObject(set);
    if (set->IsChanged())
        changed = true;
    return true;
}

// Resolves the configuration by name and swaps the observation when another object is found. A
// copy never swaps: it goes on with the configuration it holds even if the name is not found,
// whereas an original then fails although it may still hold an old pointer.
bool COrderReal::AssignConfig(bool& changed)
{
    CPerDatabase* db = GetDatabase();
    const char* name = m_pConfigName ? m_pConfigName->c_str() : "";
    auto* conf = db ? dynamic_cast<CProductConf*>(db->GetEntry(qx::db::kProduct, name)) : nullptr;
    if (conf && !m_bIsCopy && conf != m_pProductConf) {
        changed = true;
        StopObserving(m_pProductConf);
        Observe(conf);
        m_pProductConf = conf;
    }
    if (m_pProductConf && (conf || m_bIsCopy)) {
        if (m_pProductConf->IsChanged())
            changed = true;
        m_bConfigResolved = 1;
        return true;
    }
    SetError(kOwner, kConfigNotFound, name);
    return false;
}

CParameterSet* COrderReal::GetParameterSet()
{
    // In multi set mode the combined set is filled only by a preparation, so one is run first if
    // needed. The next preparation replaces that object, so callers should not hold on to the
    // pointer.
    if (m_bMultiParameterSetMode && !m_bPrepared)
        Assign(false, false, 0, true);
    return m_pParameterSet;
}

// --- several parameter sets ------------------------------------------------------------------------

void COrderReal::SetMultiParameterSetMode(bool on)
{
    LockOrder();
    // Also runs when the mode is switched on a second time, so the order then starts over with
    // empty lists.
    if (m_bMultiParameterSetMode)
        DropParameterSets();
    if (on) {
        m_pCombinedSet = std::make_unique<CParameterSet>(GetDatabase());
        m_ParameterSets.clear();
        m_ParameterSetIndices.clear();
        m_pParameterSetNames = std::make_unique<std::vector<std::string>>();
        m_bPrepared = 0;
    }
    m_bMultiParameterSetMode = on ? 1 : 0;
    ReleaseOrderLock();
}

bool COrderReal::AddParameterSet(CParameterSet* set, int index, bool observe)
{
    // Parameter indices start at 1, so 0 is refused just like a null set or a call outside multi
    // set mode.
    if (!set || !m_bMultiParameterSetMode || index < 1 || index > kMaxParameterIndex)
        return false;
    LockOrder();
    // Set and index are appended together; entry i of one vector belongs to entry i of the other.
    m_ParameterSets.push_back(set);
    m_ParameterSetIndices.push_back(index);
    if (observe)
        Observe(set);
    m_bPrepared = 0;
    ReleaseOrderLock();
    return true;
}

bool COrderReal::ReplaceParameterSet(int pos, CParameterSet* set, int index, bool observe)
{
    // The position is checked against both vectors, since both are written below.
    if (!set || !m_bMultiParameterSetMode || index < 1 || index > kMaxParameterIndex || pos < 0 ||
        pos >= static_cast<int>(m_ParameterSets.size()) || pos >= static_cast<int>(m_ParameterSetIndices.size()))
        return false;
    LockOrder();
    m_ParameterSets[static_cast<std::size_t>(pos)] = set;
    m_ParameterSetIndices[static_cast<std::size_t>(pos)] = index;
    if (observe)
        Observe(set);
    m_bPrepared = 0;
    ReleaseOrderLock();
    return true;
}

CParameterSet* COrderReal::GetParameterSetAt(int pos) const
{
    if (pos < 0 || pos >= static_cast<int>(m_ParameterSets.size()))
        return nullptr;
    return m_ParameterSets[static_cast<std::size_t>(pos)];
}

void COrderReal::ResolveParameterSets()
{
    CPerDatabase* db = GetDatabase();
    if (!m_bMultiParameterSetMode || !m_pParameterSetNames)
        return;
    for (std::size_t i = 0; i < m_pParameterSetNames->size(); ++i) {
        const std::string& name = (*m_pParameterSetNames)[i];
        auto* set = db ? dynamic_cast<CParameterSet*>(db->GetEntry(qx::db::kPSet, name.c_str())) : nullptr;
        // Positions count from 0 and indices from 1, so the third name gets index 3.
        const int index = static_cast<int>(i) + 1;
        if (set) {
            AddParameterSet(set, index, true);
        } else {
            // The place stays, so later names keep their positions.
            m_ParameterSets.push_back(nullptr);
            m_ParameterSetIndices.push_back(index);
        }
    }
}

void COrderReal::ResolveParameterSet(int pos)
{
    CPerDatabase* db = GetDatabase();
    const char* name = GetParameterSetNameAt(pos);
    // On failure the place stays null, and AssignParameter then reports that the set is missing.
    if (!db || !name)
        return;
    if (auto* set = dynamic_cast<CParameterSet*>(db->GetEntry(qx::db::kPSet, name)))
        ReplaceParameterSet(pos, set, pos + 1, true);
}

// --- dynamic fields ------------------------------------------------------------------------------------

bool COrderReal::CheckDynamics(int mode)
{
    LockOrder();
    // Starts afresh on every call, but only mode 1 collects results. After a call in another mode
    // the list exists and is empty.
    m_pPromptResults = std::make_unique<std::vector<CPromptCheckResult>>();
    bool ok = true;
    if (m_pDynamicList)
        for (const auto& field : *m_pDynamicList) {
            if (!field)
                continue;
            // A failing field does not end the loop, so the remaining fields are still updated.
            if (!field->Update(mode))
                ok = false;
            if (mode != 1)
                continue;
            if (auto* prompt = dynamic_cast<CPrompt*>(field.get()))
                if (const CPromptCheckResult* check = prompt->GetCheckResult()) {
                    // Stores a copy, so the list does not depend on the prompt's own object.
                    m_pPromptResults->push_back(*check);
                    if (check->GetState() == CPromptCheckResult::kError)
                        ok = false;
                }
        }
    ReleaseOrderLock();
    return ok;
}

std::unique_ptr<std::vector<CPromptCheckResult>> COrderReal::GetPromptResults() const
{
    LockOrder();
    // The caller owns the returned copy. It is null if no list of results exists, which differs
    // from an empty list.
    std::unique_ptr<std::vector<CPromptCheckResult>> copies;
    if (m_pPromptResults)
        copies = std::make_unique<std::vector<CPromptCheckResult>>(*m_pPromptResults);
    UnlockOrder();
    return copies;
}

void COrderReal::MarkingDone(bool countJob)
{
    LockOrder();
    // The fields are updated whether or not the job counts; countJob decides only about the job
    // counter.
    if (m_pDynamicList)
        for (const auto& field : *m_pDynamicList)
            if (field)
                field->Update(2);
    if (countJob && m_pJobCounter)
        m_pJobCounter->Increment();
    ReleaseOrderLock();
}

// Polled while a marking holds the order lock, so neither waits for it.
bool COrderReal::IsStopRequested() const
{
    // One field that has reached its end is enough to ask for a stop.
    if (m_pDynamicList)
        for (const auto& field : *m_pDynamicList)
            if (field && field->IsEndReached())
                return true;
    return false;
}

void COrderReal::SetStopFlags(int value)
{
    // Any nonzero value raises the end flag of every field, which makes IsStopRequested return
    // true; 0 clears them all.
    if (m_pDynamicList)
        for (const auto& field : *m_pDynamicList)
            if (field)
                field->SetEndReached(value != 0);
}

void COrderReal::ApplySerialValues(const std::vector<std::string>& values)
{
    LockOrder();
    // Advances only at serial fields: with the fields prompt, serial, serial and the values 7 and
    // 8, the serials get 7 and 8 and the prompt is skipped. Surplus values are ignored, and
    // surplus serials keep what they have.
    std::size_t k = 0;
    if (m_pDynamicList)
        for (const auto& field : *m_pDynamicList) {
            if (k >= values.size())
                break;
            if (field && dynamic_cast<CSerial*>(field.get()))
                field->SetValue(values[k++].c_str());
        }
    ReleaseOrderLock();
}

void COrderReal::ClearParameterSet(CSubject* subject)
{
    LockOrder();
    // The place is emptied, not removed, so later sets keep their positions and a later
    // preparation can look this one up by name again.
    if (m_bMultiParameterSetMode)
        for (CParameterSet*& set : m_ParameterSets)
            if (set == subject)
                set = nullptr;
    // An object that is no longer watched may go away: no pointer to it stays.
    if (subject != nullptr && subject == m_pParameterSet && m_pParameterSet != m_pCombinedSet.get()) {
        m_pParameterSet = nullptr;
        m_bPrepared = 0;
    }
    // Handles a template or configuration as well as a parameter set. Dropping m_bPrepared makes
    // the next preparation look the object up by name.
    if (subject != nullptr && subject == m_pTemplate) {
        m_pTemplate = nullptr;
        m_bPrepared = 0;
    }
    // A copy keeps its configuration pointer, since AssignConfig would not fetch a new one for it.
    if (subject != nullptr && subject == m_pProductConf && !m_bIsCopy) {
        m_pProductConf = nullptr;
        m_bConfigResolved = 0;
        m_bPrepared = 0;
    }
    ReleaseOrderLock();
}
