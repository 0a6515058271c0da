// Setting and reading the variables of the jobs, and the list texts.
#include "core/barcode/CBarcode.h"
#include "core/barcode/CBarcodePath.h"
#include "core/barcode/matrix/CIDMatrix.h"
#include "core/barcode/matrix/CIDMatrixPath.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CDateOffset.h"
#include "core/orders/CVarList.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/orders/internal/VarListJobs.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderMap.h"
#include "core/orders/CSequentialOrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/Utf.h"

#include <cstring>
#include <set>
#include <vector>

using namespace qx::varlist;

namespace {

// A once prompt that gets a value through the list is no longer stale.
void ClearStale(PDynamic& field)
{
    // The cast picks out prompts, so a field of another kind passes through untouched, and so does
    // a prompt with neither the flag nor a mode above 0.
    if (auto* prompt = dynamic_cast<CPrompt*>(&field))
        if (prompt->IsPromptOnce() || prompt->GetPromptOnceMode() > 0)
            prompt->SetStale(false);
}

// The names of a sequence's jobs, in order.
std::vector<std::string> SequenceNames(const CSequentialOrder& sequence)
{
    // The names are copied into strings, so callers can look up and change the jobs without
    // holding on to pointers from the sequence. An entry without a name is skipped, which can make
    // the result shorter than GetOrderCount().
    std::vector<std::string> names;
    for (int i = 0; i < sequence.GetOrderCount(); ++i)
        if (const char* name = sequence.GetOrderName(i))
            names.emplace_back(name);
    return names;
}

// The code of the field's drawing path accepts the data (a field outside a code: true).
bool CodeAccepts(PDynamic& field)
{
    // Checks what the field holds now, so the new value has to be set before the call. Update
    // hands the field to the path first; the code is tested after that. A path that has no code
    // object yet counts as accepting.
    PDrawingPath* path = field.GetDrawingPath();
    if (auto* barcodePath = dynamic_cast<CBarcodePath*>(path)) {
        barcodePath->Update(2, 0.0f, &field);
        return barcodePath->GetBarcode() == nullptr || barcodePath->GetBarcode()->CheckData(false);
    }
    if (auto* matrixPath = dynamic_cast<CIDMatrixPath*>(path)) {
        matrixPath->Update(2, 0.0f, &field);
        // Encode has to return exactly 1 here; another result, non-zero ones included, is a
        // refusal.
        return matrixPath->GetCode() == nullptr || matrixPath->GetCode()->Encode(0) == 1;
    }
    return true;
}

// The value in exactly `size` characters: cut, or padded with spaces (a zero byte counts as a space).
std::string Padded(const char* value, int size)
{
    // Starting from a string full of spaces makes the padding automatic: "AB" with size 4 gives
    // "AB" and two spaces, "ABCDEF" gives "ABCD". A negative size gives an empty text, a null
    // value only spaces.
    std::string text(static_cast<std::size_t>(std::max(size, 0)), ' ');
    if (value != nullptr)
        for (std::size_t i = 0; i < text.size() && value[i] != '\0'; ++i)
            text[i] = value[i];
    return text;
}

// The value up to its first zero byte or `size` bytes.
std::string Cut(const char* value, int size)
{
    if (value == nullptr)
        return std::string();
    // A negative size becomes 0 here; cast directly to an unsigned type it would turn into a huge
    // limit.
    const std::size_t limit = static_cast<std::size_t>(std::max(size, 0));
    std::size_t n = 0;
    // The limit is tested before the byte is read, so a value that fills all its bytes without a
    // closing zero is not read past its end.
    while (n < limit && value[n] != '\0')
        ++n;
    return std::string(value, n);
}

}  // namespace

// Null covers a missing database, a null name, an unknown name and an entry that is not a POrder.
// Callers cast the result further with dynamic_cast, which passes null on, so their one null test
// after the cast catches all of these.
POrder* CVarList::FindJob(const char* job) const
{
    if (m_pDatabase == nullptr || job == nullptr)
        return nullptr;
    return dynamic_cast<POrder*>(m_pDatabase->GetEntry(POrder::kCategory, job));
}

void CVarList::AfterChange(bool switched)
{
    // Store runs before the flag is set because Store begins by clearing m_bChanged; the other way
    // round the change would go unreported. Store also locks each job, so callers give up their
    // own job lock before they come here.
    if (switched && m_bAutoStore)
        Store(nullptr);
    m_bChanged = true;
}

// Sets every field of the job that carries the name, not just the first, and stops at the first
// one that refuses. For a sequence it calls itself once per job name.
bool CVarList::SetVariable(const char* job, const char* name, const char* value, const CTimeRecord* time)
{
    POrder* order = FindJob(job);
    if (auto* sequence = dynamic_cast<CSequentialOrder*>(order)) {
        bool any = false;
        // The call stands left of the || so that it runs for each job; with `any` first, the jobs
        // after the first success would be skipped.
        for (const std::string& element : SequenceNames(*sequence))
            any = SetVariable(element.c_str(), name, value, time) || any;
        return any;
    }
    auto* target = dynamic_cast<COrder*>(order);
    if (target == nullptr || value == nullptr)
        return false;
    Prepare(*target);
    target->AllowRebuild(false);
    JobLock lock(*target);
    // Text that cannot be converted leaves `wide` empty and is refused below, at the first
    // matching field, in the same way as a text that is too long.
    const std::optional<std::u16string> wide = Utf8ToWide(value);
    auto* fields = target->GetDynamicList();
    bool result = false;
    bool switched = false;
    if (fields != nullptr) {
        for (auto& field : *fields) {
            if (!field)
                continue;
            if (!NameIs(*field, name)) {
                // The time record goes to the other fields of the job as well, whatever their
                // name, so the whole job shares one time.
                if (time != nullptr)
                    field->SetFixedTime(*time);
                continue;
            }
            const bool wasDefault = field->UsesDefault();
            ClearStale(*field);
            // The length is counted in UTF-16 units, not in bytes of the UTF-8 input: an accented
            // letter of two bytes counts as 1, a character outside the basic plane as 2.
            if (!wide || static_cast<int>(wide->size()) > field->GetMaxLength()) {
                result = false;
                break;
            }
            // With a time record the field is given the time instead of the text; `value` then
            // serves for the conversion and length test above only.
            if (time != nullptr) {
                field->SetFixedTime(*time);
                field->Update(3);
            } else {
                // Read before the new value goes in, since the code can be tested only with the
                // new value in place and a refusal has to put this one back.
                const std::optional<std::u16string> old = field->GetValueW(0);
                if (!field->SetValueW(wide->c_str(), 0)) {
                    result = false;
                    break;
                }
                if (!CodeAccepts(*field)) {
                    if (old)
                        field->SetValueW(old->c_str(), 0);
                    CodeAccepts(*field);  // the path shows the old value again
                    result = false;
                    break;
                }
                field->Update(3);
            }
            // Collected over all matching fields: one field that moved between default and own
            // value is enough to have the block written again.
            switched = switched || wasDefault != field->UsesDefault();
            result = true;
        }
    }
    // The block is written without this job's lock: Store locks every job in turn.
    lock.Release();
    // `switched` counts on its own because a later field may refuse after an earlier one has
    // already switched; the block must still follow that earlier change although the result is
    // false.
    if (switched || result)
        AfterChange(switched);
    return result;
}

bool CVarList::SetVariableAll(const char* name, const char* value)
{
    // The names are gathered first and the values set afterwards, so no setting, and no Store it
    // triggers, runs inside the walk over the category. Sequences are entries too, so a job that
    // is also part of a sequence is set again through it.
    std::vector<std::string> jobs;
    ForEachOrder(m_pDatabase, [&](const std::string& job, POrder&) { jobs.push_back(job); });
    bool any = false;
    for (const std::string& job : jobs)
        any = SetVariable(job.c_str(), name, value) || any;
    return any;
}

bool CVarList::SetVariableAt(const char* job, int index, const char* value)
{
    // A sequence is not a COrder and ends here with false, because an index has a meaning only
    // within the fields of one job.
    auto* target = dynamic_cast<COrder*>(FindJob(job));
    if (target == nullptr || value == nullptr || index < 1)
        return false;
    Prepare(*target);
    JobLock lock(*target);
    auto* fields = target->GetDynamicList();
    if (fields == nullptr)
        return false;
    int named = 0;
    for (auto& field : *fields) {
        // The order of the tests matters: ++named is reached for named fields only. With the
        // fields unnamed, A, B, index 2 therefore finds B.
        if (!field || field->GetName() == nullptr || ++named != index)
            continue;
        ClearStale(*field);
        // The limit is the base store size in bytes, unlike SetVariable, which compares UTF-16
        // units with GetMaxLength().
        const int size = field->BaseStoreSize();
        const std::size_t length = std::strlen(value);
        if (length > static_cast<std::size_t>(size))
            return false;
        // One byte more than the size and filled with zeros, so the text is closed even at full
        // length. For size 5 and "AB" the buffer holds the two letters and four zeros.
        std::string buffer(static_cast<std::size_t>(size) + 1, '\0');
        std::memcpy(buffer.data(), value, length);
        const bool wasDefault = field->UsesDefault();
        if (!field->SetValue(buffer.c_str()))
            return false;
        const bool switched = wasDefault != field->UsesDefault();
        // The job lock is dropped before AfterChange, which may call Store and so lock this job
        // again. `field` is not touched after this point.
        lock.Release();
        AfterChange(switched);
        return true;
    }
    return false;
}

bool CVarList::SetRepeatCount(const char* job, const char* name, int count)
{
    POrder* order = FindJob(job);
    if (auto* sequence = dynamic_cast<CSequentialOrder*>(order)) {
        bool any = false;
        for (const std::string& element : SequenceNames(*sequence))
            any = SetRepeatCount(element.c_str(), name, count) || any;
        return any;
    }
    auto* target = dynamic_cast<COrder*>(order);
    if (target == nullptr)
        return false;
    Prepare(*target);
    target->AllowRebuild(false);
    JobLock lock(*target);
    // Each matching field is tried even after a refusal. One accepted and one refused still leads
    // to AfterChange, as a field did change, but the result is false. A sequence is more lenient:
    // one successful job makes it true.
    int accepted = 0, refused = 0;
    bool switched = false;
    if (auto* fields = target->GetDynamicList()) {
        for (auto& field : *fields) {
            if (!field || !NameIs(*field, name))
                continue;
            const bool wasDefault = field->UsesDefault();
            (field->SetRepeatCount(count) ? accepted : refused)++;
            switched = switched || wasDefault != field->UsesDefault();
        }
    }
    lock.Release();
    if (accepted > 0)
        AfterChange(switched);
    return accepted > 0 && refused == 0;
}

bool CVarList::ResetToDefault(const char* job, const char* name)
{
    POrder* order = FindJob(job);
    if (auto* sequence = dynamic_cast<CSequentialOrder*>(order)) {
        // The sequence stops at the first job that has the variable, whereas SetVariable goes on
        // to all of them; later jobs keep their values.
        for (const std::string& element : SequenceNames(*sequence))
            if (ResetToDefault(element.c_str(), name))
                return true;
        return false;
    }
    auto* target = dynamic_cast<COrder*>(order);
    if (target == nullptr)
        return false;
    Prepare(*target);
    JobLock lock(*target);
    bool matched = false;
    if (auto* fields = target->GetDynamicList()) {
        for (auto& field : *fields) {
            if (!field || !NameIs(*field, name))
                continue;
            // The default is copied before SetValue so that the argument does not point into the
            // field being changed. A field without a default is set to the empty text.
            const std::string text = field->GetDefault() ? field->GetDefault() : "";
            field->SetValue(text.c_str());
            matched = true;
        }
    }
    lock.Release();
    // Here the block is stored without asking whether a field switched or even matched, so
    // AfterChange is not used. The flag again follows Store, which clears it.
    if (m_bAutoStore)
        Store(nullptr);
    m_bChanged = true;
    return matched;
}

// ------------------------------------------------------------------ texts

std::optional<std::string> CVarList::VariableText(const char* job, const char* name, bool withKind)
{
    // A sequence answers with the first of its jobs that has the variable, and within a job the
    // first field of that name answers.
    POrder* order = FindJob(job);
    if (auto* sequence = dynamic_cast<CSequentialOrder*>(order)) {
        for (const std::string& element : SequenceNames(*sequence))
            if (auto text = VariableText(element.c_str(), name, withKind))
                return text;
        return std::nullopt;
    }
    auto* target = dynamic_cast<COrder*>(order);
    if (target == nullptr)
        return std::nullopt;
    Prepare(*target);
    JobLock lock(*target);
    if (auto* fields = target->GetDynamicList()) {
        for (auto& field : *fields) {
            if (!field || !NameIs(*field, name))
                continue;
            const int size = StoredSize(*field);
            // Size 5, value "AB" and kind 'C' give "5:AB:C:", or "5:AB:" without the kind. The
            // number is the room in the block, not the length of the text after it; a field
            // without a slot gives size 0 and an empty value.
            std::string text = Decimal(size) + ":" + Cut(field->GetValue(), size) + ":";
            if (withKind)
                text += std::string(1, field->GetType()) + ":";
            return text;
        }
    }
    return std::nullopt;
}

std::optional<std::string> CVarList::GetVariableText(const char* job, const char* name)
{
    return VariableText(job, name, true);
}

std::optional<std::string> CVarList::GetVariableRaw(const char* job, const char* name)
{
    return VariableText(job, name, false);
}

std::optional<std::string> CVarList::GetVariableAt(const char* job, int index)
{
    // The index counts named fields from 1 as in SetVariableAt, including those without a slot, so
    // the same index reaches the same field in both.
    auto* target = dynamic_cast<COrder*>(FindJob(job));
    if (target == nullptr || index < 1)
        return std::nullopt;
    Prepare(*target);
    JobLock lock(*target);
    int named = 0;
    if (auto* fields = target->GetDynamicList())
        for (auto& field : *fields)
            if (field && field->GetName() != nullptr && ++named == index) {
                const int size = StoredSize(*field);
                return Decimal(size) + ":" + Cut(field->GetValue(), size) + ":" + std::string(1, field->GetType()) + ":";
            }
    return std::nullopt;
}

namespace {

// One list entry: "<name length>:<name><size>:<value><kind>:".
std::string ListEntry(const PDynamic& field, bool useValueLength)
{
    // The name needs no separator behind it because its length comes first, and the value none
    // because it is padded to the size. Name "NAME", size 5, value "AB" and kind 'C' give
    // "4:NAME5:AB", three spaces, then "C:".
    const char* name = field.GetName() ? field.GetName() : "";
    // Either the field's own length or its base store size; the number written and the padding
    // both use it, so the entry can be split again in both modes.
    const int size = useValueLength ? std::max(field.GetLength(), 0) : field.BaseStoreSize();
    return Decimal(static_cast<long long>(std::strlen(name))) + ":" + name + Decimal(size) + ":" +
           Padded(field.GetValue(), size) + std::string(1, field.GetType()) + ":";
}

}  // namespace

std::optional<std::string> CVarList::GetListText(const char* job)
{
    auto* target = dynamic_cast<COrder*>(FindJob(job));
    if (target == nullptr)
        return std::nullopt;
    Prepare(*target);
    JobLock lock(*target);
    // The entries are collected apart because the head carries their count, known only after the
    // loop.
    std::string entries;
    int count = 0;
    if (auto* fields = target->GetDynamicList())
        for (auto& field : *fields)
            if (field && field->GetName() != nullptr && field->BaseStoreSize() != 0) {
                entries += ListEntry(*field, m_bUseValueLength);
                ++count;
            }
    if (count == 0)
        return std::nullopt;
    return "VList:" + Decimal(count) + ":" + entries;
}

std::optional<std::string> CVarList::NameList(const char* job, const char* head, bool withTimes)
{
    POrder* order = FindJob(job);
    std::vector<COrder*> jobs;
    if (auto* sequence = dynamic_cast<CSequentialOrder*>(order)) {
        for (const std::string& element : SequenceNames(*sequence)) {
            auto* member = dynamic_cast<COrder*>(FindJob(element.c_str()));
            // One name that does not lead to a COrder, a nested sequence included, voids the whole
            // list rather than leaving a gap in it.
            if (member == nullptr)
                return std::nullopt;
            jobs.push_back(member);
        }
    } else if (auto* single = dynamic_cast<COrder*>(order)) {
        jobs.push_back(single);
    } else {
        return std::nullopt;
    }
    // Shared by all jobs of a sequence: a name found in two jobs is listed once, with the value
    // and time from the earlier job.
    std::set<std::string> listed;
    std::string entries;
    int count = 0;
    for (COrder* member : jobs) {
        // The jobs are prepared and locked one at a time; each lock ends with its turn of the
        // loop.
        Prepare(*member);
        JobLock lock(*member);
        auto* fields = member->GetDynamicList();
        if (fields == nullptr)
            continue;
        for (auto& field : *fields) {
            if (!field)
                continue;
            CTimeRecord time;
            const bool hasTime = withTimes && field->GetTimeRecord(time);
            if (field->GetName() == nullptr) {
                // An unnamed field of kind 'C' with a time still gets an entry, in the usual form
                // with name length 0, size 0 and no value, so that its time is passed on.
                if (hasTime && field->GetType() == 'C') {
                    entries += "0:0:C:" + time.ToText();
                    ++count;
                }
                continue;
            }
            // The size is tested before the name is inserted. A field without a slot thus does not
            // use up its name, and a later field of that name can still be listed.
            if (field->BaseStoreSize() == 0 || !listed.insert(field->GetName()).second)
                continue;
            entries += ListEntry(*field, m_bUseValueLength);
            if (hasTime)
                entries += time.ToText();
            ++count;
        }
    }
    if (count == 0)
        return std::nullopt;
    return std::string(head) + Decimal(count) + ":" + entries;
}

std::optional<std::string> CVarList::GetNameListText(const char* job) { return NameList(job, "VNameList:", false); }

std::optional<std::string> CVarList::GetNameListTimeText(const char* job)
{
    return NameList(job, "VNameListT:", true);
}

std::optional<std::string> CVarList::GetLineList(const char* job)
{
    auto* target = dynamic_cast<COrder*>(FindJob(job));
    if (target == nullptr)
        return std::nullopt;
    Prepare(*target);
    JobLock lock(*target);
    std::string text;
    bool any = false;
    // Unlike the other lists, unnamed fields are included, with nothing between the two colons.
    // The value goes in whole, neither cut nor padded to the slot size.
    if (auto* fields = target->GetDynamicList())
        for (auto& field : *fields)
            if (field && field->BaseStoreSize() != 0) {
                const char* value = field->GetValue();
                text += std::string(1, field->GetType()) + ":" + (field->GetName() ? field->GetName() : "") + ":" +
                        (value ? value : "") + "\n";
                any = true;
            }
    if (!any)
        return std::nullopt;
    return text;
}

std::u16string CVarList::GetValuesW(const char* job)
{
    POrder* order = FindJob(job);
    std::u16string text;
    if (auto* sequence = dynamic_cast<CSequentialOrder*>(order)) {
        for (const std::string& element : SequenceNames(*sequence))
            text += GetValuesW(element.c_str());
        return text;
    }
    // An order map stands for its current order. That order is turned back into its entry name and
    // the method called again with it, so the current order may itself be a sequence. With no
    // current order or no entry for it the text is empty.
    if (auto* map = dynamic_cast<COrderMap*>(order)) {
        std::string designated;
        std::string category;
        if (POrder* current = map->GetCurrentOrder(); current && m_pDatabase &&
                                                      m_pDatabase->FindEntryName(current, category, designated))
            return GetValuesW(designated.c_str());
        return text;
    }
    auto* target = dynamic_cast<COrder*>(order);
    if (target == nullptr)
        return text;
    JobLock lock(*target);
    if (auto* fields = target->GetDynamicList())
        for (auto& field : *fields)
            if (field && field->BaseStoreSize() != 0) {
                // A field without a display text still adds its comma, so the place of each value
                // in the list is kept: "AB,,12," has an empty second one.
                text += field->GetDisplayTextW(0).value_or(std::u16string());
                text += u',';
            }
    return text;
}

int CVarList::CountVariables(const char* job)
{
    POrder* order = FindJob(job);
    if (auto* sequence = dynamic_cast<CSequentialOrder*>(order)) {
        int sum = 0;
        // A job named twice in the sequence is counted twice.
        for (const std::string& element : SequenceNames(*sequence))
            sum += CountVariables(element.c_str());
        return sum;
    }
    // Resolved as in GetValuesW, through the entry name of the current order; 0 when there is
    // none.
    if (auto* map = dynamic_cast<COrderMap*>(order)) {
        std::string category, designated;
        if (POrder* current = map->GetCurrentOrder(); current && m_pDatabase &&
                                                      m_pDatabase->FindEntryName(current, category, designated))
            return CountVariables(designated.c_str());
        return 0;
    }
    auto* target = dynamic_cast<COrder*>(order);
    if (target == nullptr)
        return 0;
    JobLock lock(*target);
    int count = 0;
    if (auto* fields = target->GetDynamicList())
        for (auto& field : *fields)
            if (field && field->BaseStoreSize() != 0 && field->IsVariable())
                ++count;
    return count;
}

CVarList::FieldLock CVarList::FindFieldByUuid(const char* uuid)
{
    FieldLock found;
    if (uuid == nullptr)
        return found;
    ForEachOrder(m_pDatabase, [&](const std::string&, POrder& order) {
        auto* job = dynamic_cast<COrder*>(&order);
        // ForEachOrder cannot be stopped early, so once a field is found the remaining orders are
        // passed over here without being locked.
        if (found || job == nullptr)
            return;
        // Locked by hand rather than with JobLock, because on a match the lock has to outlive this
        // visit.
        job->Lock();
        if (auto* fields = job->GetDynamicList())
            for (auto& field : *fields)
                if (field && field->GetUuid() != nullptr && std::strcmp(field->GetUuid(), uuid) == 0) {
                    // The move empties the temporary guard, so its destructor does not unlock the
                    // job; `found` alone holds the lock now. The return skips the Unlock below,
                    // which is for jobs without a match.
                    found = FieldLock(job, field.get());  // the lock goes to the caller
                    return;
                }
        job->Unlock();
    });
    return found;
}
