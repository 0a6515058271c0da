/*
 * Keeps a table from integer index to order name and passes order operations on to whichever order
 * the current index names. The names are looked up in the database on every access, so the table
 * itself holds no order pointers. Assign with four parameters prepares the listed orders, observes
 * those that succeed and may move the current index. A change in an observed order arrives in
 * Update, which clears the shared prepared flag, notifies the list's own observers and prepares
 * again. Editing or restoring the table also clears that flag, and the config and template name
 * getters then prepare on demand.
 */
#include "core/orders/COrderMap.h"

#include "core/graphics/fields/CPromptCheckResult.h"
#include "core/orders/COrder.h"
#include "core/orders/internal/OrderText.h"
#include "core/orders/internal/VariantRecord.h"
#include "core/persist/CDbIntMap.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "core/persist/DbNames.h"
#include "core/persist/Guid.h"

#include <cstring>
#include <iostream>
#include <string>

namespace {

std::unique_ptr<PPersistent> MakeOrderMap(CPerDatabase* database)
{
    return std::make_unique<COrderMap>(database);
}

// Initialising this constant performs the registration that ties the class name to the factory.
// Only that side effect matters, hence the unused marker.
[[maybe_unused]] const char* const kOrderMapRegistered =
    PPersistent::RegisterClass(COrderMap::kClassName, &MakeOrderMap);

// Fields of the record other than the names: at most this many characters.
constexpr std::size_t kMaxField = 29;

}  // namespace

COrderMap::COrderMap(CPerDatabase* database) : POrder(database)
{
    SetUuid(NewGuidId());
}

// Assign attaches the list to orders that the database owns and that can outlive it. The links
// have to go first, or a later notification would call Update on a destroyed object.
COrderMap::~COrderMap()
{
    DetachFromAll();
}

// --- record ------------------------------------------------------------------------------------

void COrderMap::Store(COStream& os)
{
    os.WriteString("V1:");
    const std::vector<std::int32_t> keys = m_pIndexMap ? m_pIndexMap->GetKeys() : std::vector<std::int32_t>();
    std::vector<std::pair<std::int32_t, const char*>> entries;
    // Keys without a name are dropped before the count is written, so the count matches the pairs
    // that follow, as Restore relies on. With JobA under 0 and JobB under 3 the record starts
    // "V1:2:0:JobA:3:JobB:".
    for (std::int32_t key : keys)
        if (const char* name = GetJobName(key))
            entries.emplace_back(key, name);
    os.WriteInt(static_cast<std::int32_t>(entries.size()));
    os.WriteChar(':');
    for (const auto& [index, name] : entries) {
        os.WriteInt(index);
        os.WriteChar(':');
        os.WriteString(name);
        os.WriteChar(':');
    }
    os.WriteString(GetUuid());
    os.WriteChar(':');
    PPersistent::Store(os);
}

void COrderMap::Restore(CIStream& is)
{
    StopObservingAll();
    m_bAllPrepared = 0;
    m_pIndexMap = std::make_unique<CDbIntMap>(GetDatabase());
    std::string tag = "V0";
    // The tag is optional: the first character is only peeked at, so a record that starts directly
    // with its count loses nothing and is treated as "V0".
    if (is.PeekChar() == 'V' && !qx::order::ReadField(is, tag, kMaxField))
        return;
    std::int32_t count = 0;
    if (!qx::order::ReadIntField(is, count, kMaxField))
        return;
    // A count of zero or below reads no entries. If an index occurs twice, the later name replaces
    // the earlier one.
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t index = 0;
        std::string name;
        // Names run to the next ':' whatever their length: Store writes them whole.
        if (!qx::order::ReadIntField(is, index, kMaxField) ||
            !qx::order::ReadField(is, name, qx::order::kMaxNameLength))
            return;
        auto text = std::make_unique<CTextString>(GetDatabase());
        text->SetText(name);
        (*m_pIndexMap)[index] = std::move(text);
    }
    // This is a text comparison. An untagged record stays at "V0" and skips the UUID, so the
    // object keeps the one it already has.
    if (tag >= "V1") {
        ReadUuid(is);
        if (is.fail())
            return;
    }
    PPersistent::Restore(is);
}

bool COrderMap::GetAttribute(std::string_view name, std::string& value) const
{
    const char* (POrder::*getter)() const = nullptr;
    if (name == "Template")
        getter = &POrder::GetTemplateName;
    else if (name == "Config")
        getter = &POrder::GetConfigName;
    else if (name == "Parameter")
        getter = &POrder::GetParameterName;
    else
        return false;
    // Reads the current order directly and does not prepare the list first, unlike GetConfigName
    // and GetTemplateName. A known attribute returns true even when there is no order to ask.
    POrder* order = GetCurrentOrder();
    const char* text = order ? (order->*getter)() : nullptr;
    value = text ? text : "";
    return true;
}

bool COrderMap::SetAttribute(std::string_view name, const char* text)
{
    if (name != "Insert")
        return POrder::SetAttribute(name, text);
    if (text == nullptr)
        return false;
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr)
        return false;
    std::int32_t index = 0;
    if (!qx::order::ParseInt(std::string_view(text, static_cast<std::size_t>(colon - text)), index))
        return false;
    // The split is at the first ':', so "3:JobA" stores JobA under 3, while "3:Job:A" leaves
    // "Job:A" as the name and SetJobName refuses it. "3:" stores an empty name, which Assign later
    // counts as a failed job.
    return SetJobName(index, colon + 1);
}

void COrderMap::Assign(const PPersistent& other)
{
    if (&other == this)
        return;
    POrder::Assign(other);
    if (const auto* map = dynamic_cast<const COrderMap*>(&other)) {
        if (map->m_pIndexMap) {
            auto copy = std::make_unique<CDbIntMap>(GetDatabase());
            copy->Assign(*map->m_pIndexMap);
            m_pIndexMap = std::move(copy);
        }
        SetUuid(map->GetUuid());
    }
    // The current index is not taken over from the other list. The next preparation checks it
    // against the copied names.
    m_bAllPrepared = 0;
}

// --- jobs --------------------------------------------------------------------------------------

int COrderMap::GetJobCount() const
{
    return m_pIndexMap ? m_pIndexMap->Count() : 0;
}

const char* COrderMap::GetJobName(std::int32_t index) const
{
    if (!m_pIndexMap)
        return nullptr;
    const auto* text = dynamic_cast<const CTextString*>(m_pIndexMap->Lookup(index));
    return text ? text->GetText() : nullptr;
}

// Neither the index range nor the existence of the order is checked here. A name under 300 is
// stored and listed, but Assign does not reach it.
bool COrderMap::SetJobName(std::int32_t index, const char* name)
{
    // A ':' would end the name early when the record is read back.
    if (name == nullptr || std::strchr(name, ':') != nullptr)
        return false;
    if (!m_pIndexMap)
        m_pIndexMap = std::make_unique<CDbIntMap>(GetDatabase());
    auto text = std::make_unique<CTextString>(GetDatabase());
    text->SetText(name);
    (*m_pIndexMap)[index] = std::move(text);
    Touch();
    m_bAllPrepared = 0;
    return true;
}

std::vector<std::int32_t> COrderMap::GetIndexList() const
{
    return m_pIndexMap ? m_pIndexMap->GetKeys() : std::vector<std::int32_t>();
}

// Takes a position, not an index: with names under 2 and 5, position 1 gives 5 and position 2
// gives -1.
std::int32_t COrderMap::GetIndexAt(int pos) const
{
    const std::vector<std::int32_t> keys = GetIndexList();
    if (pos < 0 || pos >= static_cast<int>(keys.size()))
        return -1;
    const std::int32_t index = keys[static_cast<std::size_t>(pos)];
    return GetJobName(index) ? index : -1;
}

POrder* COrderMap::GetOrderAt(std::int32_t index) const
{
    const char* name = GetJobName(index);
    if (name == nullptr || GetDatabase() == nullptr)
        return nullptr;
    return dynamic_cast<POrder*>(GetDatabase()->GetEntry(qx::db::kOrder, name));
}

POrder* COrderMap::GetCurrentOrder() const
{
    return GetOrderAt(m_iCurrentIndex);
}

// Another job list under the current index is a POrder but not a COrder, so this gives null and
// the operations that go through here do nothing or return their fallback value.
COrder* COrderMap::CurrentCOrder() const
{
    return dynamic_cast<COrder*>(GetCurrentOrder());
}

void COrderMap::StopObservingAll()
{
    for (CSubject* subject : GetSubjects())
        subject->Detach(this);
}

// Called from const getters, yet it can change the current index and the observed orders. After a
// failed preparation the flag stays 0, so every further call tries again.
void COrderMap::PrepareIfNeeded() const
{
    if (!m_bAllPrepared)
        const_cast<COrderMap*>(this)->Assign(false, false, 0, true);
}

// --- preparation -------------------------------------------------------------------------------

int COrderMap::Assign(bool force, bool keepValues, int buildMode, bool)
{
    m_bAllPrepared = 0;
    // Links from the previous run are dropped first, so orders that have left the table or now
    // fail are no longer observed.
    StopObservingAll();
    if (!m_pIndexMap || m_pIndexMap->Count() == 0)
        return kFailed;
    std::int32_t first = -1;
    bool currentStored = false;
    bool lastSucceeded = false;
    // Walks the index range in ascending order instead of the stored keys, so the last name met is
    // the highest one within range. A failure does not end the loop; later orders are still
    // prepared.
    for (std::int32_t index = 0; index <= kMaxPreparedIndex; ++index) {
        const char* name = GetJobName(index);
        if (name == nullptr)
            continue;
        if (first < 0)
            first = index;
        // Being named is enough here. A current order that fails to prepare still keeps its place
        // as the current one.
        if (index == m_iCurrentIndex)
            currentStored = true;
        auto* order = *name ? dynamic_cast<COrder*>(GetOrderAt(index)) : nullptr;
        if (order && order->Assign(force, keepValues, buildMode, true) == kPrepared) {
            order->Attach(this);
            lastSucceeded = true;
        } else {
            std::cout << "COrderMap::Assign failed with pStrActJobName" << std::endl;
            std::cout << "COrderMap::Assign failed with index " << std::to_string(index) << std::endl;
            lastSucceeded = false;
        }
    }
    // With names under 2 and 5 and the current index at 0, the index moves to 2 and the reset is
    // flagged. When no index in range holds a name, first is still -1 and the current index stays
    // as it was.
    if (!currentStored && first >= 0) {
        m_iCurrentIndex = first;
        m_bIndexReset = true;
    }
    // Only the last job tried decides: if 2 fails and 5 succeeds the list counts as prepared, and
    // the other way round it does not, though order 2 stays observed.
    if (!lastSucceeded)
        return kFailed;
    m_bAllPrepared = 1;
    return kPrepared;
}

void COrderMap::Update(CSubject*)
{
    // Cleared before Notify, so an observer asking for the config or template name during the
    // notification triggers a fresh preparation rather than reading stale data. The result of the
    // Assign below is dropped; IsPrepared shows it.
    m_bAllPrepared = 0;
    Notify();
    Assign(false, false, 0, true);
}

// --- forwarding --------------------------------------------------------------------------------

void COrderMap::SetupDevice(PDC* device)
{
    if (COrder* order = CurrentCOrder())
        order->SetupDevice(device);
}

bool COrderMap::Draw(PDC* device)
{
    COrder* order = CurrentCOrder();
    return order ? order->Draw(device) : false;
}

bool COrderMap::GetTimeAndSize(std::int32_t& time, std::int32_t& width, std::int32_t& height, PDC* device)
{
    COrder* order = CurrentCOrder();
    return order ? order->GetTimeAndSize(time, width, height, device) : false;
}

void COrderMap::MarkingDone(bool countJob)
{
    if (COrder* order = CurrentCOrder())
        order->MarkingDone(countJob);
}

void COrderMap::PrimeDevice(PDC* device)
{
    if (COrder* order = CurrentCOrder())
        order->PrimeDevice(device);
}

void COrderMap::CheckConfig()
{
    if (COrder* order = CurrentCOrder())
        order->CheckConfig();
}

void COrderMap::RecalculateHead()
{
    if (COrder* order = CurrentCOrder())
        order->RecalculateHead();
}

const char* COrderMap::GetConfigName() const
{
    PrepareIfNeeded();
    const POrder* order = GetCurrentOrder();
    return order ? order->GetConfigName() : nullptr;
}

const char* COrderMap::GetTemplateName() const
{
    PrepareIfNeeded();
    const POrder* order = GetCurrentOrder();
    return order ? order->GetTemplateName() : nullptr;
}

// Does not prepare the list, and gives an empty string where the config and template getters give
// null.
const char* COrderMap::GetParameterName() const
{
    const POrder* order = GetCurrentOrder();
    const char* name = order ? order->GetParameterName() : nullptr;
    return name ? name : "";
}

void COrderMap::NotifyHead()
{
    if (COrder* order = CurrentCOrder())
        order->NotifyHead();
}

int COrderMap::GetCount() const
{
    const COrder* order = CurrentCOrder();
    return order ? order->GetCount() : 0;
}

bool COrderMap::GetReferencePoint(std::int32_t& x, std::int32_t& y) const
{
    const COrder* order = CurrentCOrder();
    return order ? order->GetReferencePoint(x, y) : false;
}

void COrderMap::SetRunOption(int value)
{
    if (COrder* order = CurrentCOrder())
        order->SetRunOption(value);
}

PHead* COrderMap::GetHead() const
{
    const COrder* order = CurrentCOrder();
    return order ? order->GetHead() : nullptr;
}

bool COrderMap::IsStopRequested() const
{
    const COrder* order = CurrentCOrder();
    return order ? order->IsStopRequested() : false;
}

CParameterSet* COrderMap::GetParameterSet()
{
    COrder* order = CurrentCOrder();
    return order ? order->GetParameterSet() : nullptr;
}

CProductConf* COrderMap::GetProductConf() const
{
    const COrder* order = CurrentCOrder();
    return order ? order->GetProductConf() : nullptr;
}

CInfoDC* COrderMap::GetInfoDevice()
{
    COrder* order = CurrentCOrder();
    return order ? order->GetInfoDevice() : nullptr;
}

void COrderMap::ForceUnlock()
{
    if (POrder* order = GetCurrentOrder())
        order->ForceUnlock();
}

std::unique_ptr<std::vector<CPromptCheckResult>> COrderMap::GetPromptResults() const
{
    const COrder* order = CurrentCOrder();
    return order ? order->GetPromptResults() : nullptr;
}

void COrderMap::MeasureReferencePoint()
{
    if (COrder* order = CurrentCOrder())
        order->MeasureReferencePoint();
}

// Works on any POrder, not just a COrder. Without a current order the check passes, whereas the
// other forwarded bool calls give false.
bool COrderMap::CheckDynamics(int mode)
{
    POrder* order = GetCurrentOrder();
    return order ? order->CheckDynamics(mode) : true;
}

void COrderMap::UpdatePaths(int mode, float value, void* data)
{
    if (COrder* order = CurrentCOrder())
        order->UpdatePaths(mode, value, data);
}

// --- members nothing calls ---------------------------------------------------------------------

void COrderMap::SelectIndex(std::int32_t index)
{
    if (index != m_iCurrentIndex)
        m_bSelectionChanged = true;
    m_iCurrentIndex = index;
}

bool COrderMap::SetCurrentOrderAttribute(std::string_view name, const char* text)
{
    POrder* order = GetCurrentOrder();
    return order ? order->SetAttribute(name, text) : false;
}
