// The variable block: computing its size, writing it and reading it back.
#include "core/orders/CVarList.h"

#include "core/graphics/fields/PDynamic.h"
#include "core/orders/internal/VarListJobs.h"
#include "core/orders/COrder.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/PPersistent.h"

#include <cstdio>
#include <cstring>

namespace qx::varlist {

void Prepare(COrder& job, CSysFontPool* pool)
{
    if (pool != nullptr)
        job.SetFontPool(pool);
    try {
        job.Assign(false, false, 0, true);
    } catch (const PPersistent::Exception&) {
        // A job that does not prepare keeps the fields it has.
    }
}

void ForEachOrder(CPerDatabase* database, const std::function<void(const std::string&, POrder&)>& visit)
{
    if (database == nullptr)
        return;
    CDbMap* category = database->GetCategory(POrder::kCategory);
    if (category == nullptr)
        return;
    for (const std::string& name : category->GetKeys())
        if (auto* order = dynamic_cast<POrder*>(category->Lookup(name)))
            visit(name, *order);
}

bool NameIs(const PDynamic& field, const char* name)
{
    return name != nullptr && field.GetName() != nullptr && std::strcmp(field.GetName(), name) == 0;
}

}  // namespace qx::varlist

using namespace qx::varlist;

namespace {

// Writes into [pos, end); after the first part that does not fit nothing more.
struct BlockWriter {
    char* pos;
    char* end;
    bool ok = true;

    bool Room(std::size_t n) const { return ok && static_cast<std::size_t>(end - pos) >= n; }
    bool Put(std::string_view text)
    {
        if (!Room(text.size())) {
            ok = false;
            return false;
        }
        std::memcpy(pos, text.data(), text.size());
        pos += text.size();
        return true;
    }
};

// Reads inside [pos, end) only.
struct BlockReader {
    const char* pos;
    const char* end;

    // The text up to the next ':' (which is passed); false when the block ends
    // first, `out` then holding what was there.
    bool Field(std::string& out)
    {
        out.clear();
        const void* colon = std::memchr(pos, ':', static_cast<std::size_t>(end - pos));
        const char* stop = colon != nullptr ? static_cast<const char*>(colon) : end;
        out.assign(pos, stop);
        pos = stop;
        if (colon == nullptr)
            return false;
        ++pos;
        return true;
    }
    bool Number(long long& value)
    {
        std::string text;
        return Field(text) && ParseDecimal(text, value);
    }
};

// One job's slots as the list wrote them: for each, where its bytes lie.
struct Slot {
    const char* at = nullptr;
    int size = 0;
};

// Reads a job's slot sizes and passes its slots; false when the block is cut short or
// garbled, or a size is not the one written.
bool ReadSlots(BlockReader& in, const std::vector<std::pair<std::string, int>>& written, std::vector<Slot>& slots)
{
    slots.clear();
    for (const auto& [key, stored] : written) {
        long long size = 0;
        if (!in.Number(size) || size != stored || size > in.end - in.pos)
            return false;
        slots.push_back({in.pos, static_cast<int>(size)});
        if (size == 0)
            continue;
        in.pos += size;
        if (in.pos >= in.end || *in.pos != ':')
            return false;
        ++in.pos;
    }
    return true;
}

// Reads a job's slots as the list wrote them into the fields that are the same variables:
// the slot at the field's place among the named fields when its key is the field's, else
// the first slot of that key. A field without one keeps its template value. False when
// the block is cut short or garbled.
bool RestoreByKey(COrder& job, const std::vector<std::pair<std::string, int>>& written, BlockReader& in, bool& result)
{
    std::vector<Slot> slots;
    if (!ReadSlots(in, written, slots))
        return false;
    auto* fields = job.GetDynamicList();
    if (fields == nullptr)
        return true;
    std::size_t at = 0;  // the place among the named fields
    for (auto& field : *fields) {
        if (!field || field->GetName() == nullptr)
            continue;
        const std::string key = field->GetVariableKey();
        std::size_t found = at < slots.size() && written[at].first == key ? at : slots.size();
        for (std::size_t i = 0; found == slots.size() && i < slots.size(); ++i)
            if (written[i].first == key)
                found = i;
        ++at;
        if (found == slots.size() || slots[found].size <= 0 || slots[found].size != field->GetStoreSize())
            continue;  // a new variable
        field->SetLength(slots[found].size);
        field->RestoreValue(const_cast<char*>(slots[found].at));
        if (!field->Relayout())
            result = false;
    }
    return true;
}

}  // namespace

CVarList::~CVarList() = default;

CVarList::FieldLock& CVarList::FieldLock::operator=(FieldLock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_pJob = other.m_pJob;
        m_pField = other.m_pField;
        other.m_pJob = nullptr;
        other.m_pField = nullptr;
    }
    return *this;
}

void CVarList::FieldLock::Release()
{
    if (m_pJob != nullptr)
        m_pJob->Unlock();
    m_pJob = nullptr;
    m_pField = nullptr;
}

void CVarList::SetBlock(char* start, int size)
{
    m_pBlock = start;
    m_iBlockSize = start != nullptr ? std::max(size, 0) : 0;
}

int CVarList::StoredSize(const PDynamic& field)
{
    if (field.BaseStoreSize() == 0)
        return 0;
    return std::max(field.GetStoreSize(), 0);
}

int CVarList::ComputeBlockSize(CSysFontPool* pool)
{
    long long size = 3 + 21;
    ForEachOrder(m_pDatabase, [&](const std::string& name, POrder& order) {
        auto* job = dynamic_cast<COrder*>(&order);
        if (job == nullptr)
            return;
        Prepare(*job, pool);
        JobLock lock(*job);
        const auto* fields = job->GetDynamicList();
        const long long count = fields ? static_cast<long long>(fields->size()) : 0;
        size += static_cast<long long>(name.size()) + static_cast<long long>(Decimal(count).size()) + 2;
        if (fields == nullptr)
            return;
        for (const auto& field : *fields) {
            if (!field || field->GetName() == nullptr)
                continue;
            const int stored = StoredSize(*field);
            size += static_cast<long long>(Decimal(stored).size()) + 1;
            if (stored > 0)
                size += stored + 1;
        }
    });
    return size > 0x7fffffff ? 0x7fffffff : static_cast<int>(size);
}

bool CVarList::Store(CSysFontPool* pool)
{
    m_bChanged = false;
    m_Written.clear();
    m_pWrittenBlock = nullptr;
    m_iWrittenSize = 0;
    BlockWriter out{m_pBlock, m_pBlock != nullptr ? m_pBlock + m_iBlockSize : nullptr};
    out.ok = m_pBlock != nullptr;
    out.Put("V3:");
    ForEachOrder(m_pDatabase, [&](const std::string& name, POrder& order) {
        auto* job = dynamic_cast<COrder*>(&order);
        if (job == nullptr || !out.ok)
            return;
        Prepare(*job, pool);
        JobLock lock(*job);
        auto* fields = job->GetDynamicList();
        const long long count = fields ? static_cast<long long>(fields->size()) : 0;
        out.Put(name);
        out.Put(":");
        out.Put(Decimal(count));
        out.Put(":");
        WrittenJob& written = m_Written[name];
        written.count = count;
        if (fields == nullptr)
            return;
        for (auto& field : *fields) {
            if (!field || field->GetName() == nullptr)
                continue;
            const int stored = StoredSize(*field);
            written.slots.emplace_back(field->GetVariableKey(), stored);
            out.Put(Decimal(stored));
            out.Put(":");
            if (stored <= 0)
                continue;
            if (!out.Room(static_cast<std::size_t>(stored) + 1)) {
                out.ok = false;  // stop: the slots after it would not line up
                return;
            }
            // The slot is exactly `stored` bytes whatever the field writes, so
            // that the layout matches what Restore and ComputeBlockSize expect.
            std::memset(out.pos, 0, static_cast<std::size_t>(stored));
            field->StoreValue(out.pos);
            out.pos += stored;
            out.Put(":");
        }
    });
    out.Put(kEndMarker);
    if (out.ok) {
        if (out.pos < out.end)
            *out.pos++ = '\0';
        if (out.pos < out.end)
            *out.pos++ = ':';
        m_pWrittenBlock = m_pBlock;
        m_iWrittenSize = m_iBlockSize;
        return true;
    }
    m_Written.clear();
    if (m_pBlock != nullptr) {
        std::fputs(kNoFitMessage, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    return false;
}

bool CVarList::Restore()
{
    BlockReader in{m_pBlock, m_pBlock != nullptr ? m_pBlock + m_iBlockSize : nullptr};
    std::string text;
    if (m_pBlock == nullptr || !in.Field(text) || text != kVersion) {
        std::fputs(kIncompatibleMessage, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        return false;
    }
    bool result = true;
    const bool ownBlock = m_pWrittenBlock != nullptr && m_pBlock == m_pWrittenBlock && m_iBlockSize == m_iWrittenSize;
    for (;;) {
        const bool read = in.Field(text);
        // A name ends at a zero byte (the one behind the end marker).
        text.resize(std::strlen(text.c_str()));
        if (!read)
            return result && text == kEndMarker;  // a block that ends with the marker
        if (text == kEndMarker)
            return result;
        auto* order = dynamic_cast<POrder*>(m_pDatabase ? m_pDatabase->GetEntry(POrder::kCategory, text.c_str()) : nullptr);
        if (order == nullptr)
            return false;
        auto* job = dynamic_cast<COrder*>(order);
        if (job == nullptr)
            continue;  // only COrders are written
        Prepare(*job);
        JobLock lock(*job);
        long long count = 0;
        if (!in.Number(count))
            return false;
        // This list wrote the block: the slots go to the fields that are the same variables.
        const auto written = ownBlock ? m_Written.find(text) : m_Written.end();
        if (written != m_Written.end() && written->second.count == count) {
            if (!RestoreByKey(*job, written->second.slots, in, result))
                return false;
            continue;
        }
        auto* fields = job->GetDynamicList();
        const long long have = fields ? static_cast<long long>(fields->size()) : 0;
        if (count != have)
            return false;  // the slots that follow belong to other fields: stop
        if (fields == nullptr)
            continue;
        for (auto& field : *fields) {
            if (!field || field->GetName() == nullptr)
                continue;
            long long size = 0;
            if (!in.Number(size) || size < 0 || size > in.end - in.pos)
                return false;  // cut short or garbled
            if (size == 0)
                continue;
            if (size == StoredSize(*field)) {
                field->SetLength(static_cast<int>(size));
                field->RestoreValue(const_cast<char*>(in.pos));
                if (!field->Relayout())
                    result = false;
            }
            in.pos += size;
            if (in.pos >= in.end || *in.pos != ':')
                return false;
            ++in.pos;
        }
    }
}
