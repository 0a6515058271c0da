/*
 * Forwards the order operations to one owned COrderReal and adds a lock, a repeat mode and the
 * handling of a missing real order. Many methods go through GetRealOrder, which creates the object
 * on demand; others test m_pRealOrder and do nothing, or give an empty answer, when it is null.
 * Letting the lock go is also the moment when changes of watched objects, noted while it was held,
 * are applied. Update and SubjectRemoved are the calls that arrive from those watched objects, and
 * they must cope with a real order that is just being destroyed.
 */
#include "core/orders/COrder.h"

#include "core/templatetext/CTemplate.h"
#include "core/model/CParameterSet.h"
#include "core/orders/COrderReal.h"
#include "core/orders/TemplateJobs.h"
#include "core/persist/CDeadLockFreeMutex.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/DbNames.h"

#include <new>

namespace {

std::unique_ptr<PPersistent> MakeOrder(CPerDatabase* database)
{
    return std::make_unique<COrder>(database);
}

// Set during static initialisation; the variable exists only so that the registration runs, and
// CreateRegistered can then build the class from its name.
[[maybe_unused]] const char* const kOrderRegistered = PPersistent::RegisterClass(COrder::kClassName, &MakeOrder);
// Wherever jobs can be, the template-text element reader finds them.
[[maybe_unused]] const bool kJobsRegistered = (qx::RegisterTemplateJobs(), true);

}  // namespace

COrder::COrder(CPerDatabase* database) : POrder(database)
{
    // The real order receives this proxy before m_pOrderLock exists, so its constructor must not
    // take the order lock.
    m_pRealOrder = std::make_unique<COrderReal>(database, this);
    m_pOrderLock = std::make_unique<CDeadLockFreeMutex>();
    m_pOrderLock->SetName("COrder");
}

COrder::~COrder()
{
    // Waits until another thread that holds the order lock has let it go, so the real order is not
    // destroyed under it.
    m_pOrderLock->Lock();
    // reset() clears the pointer before the real order goes, so the
    // SubjectRemoved calls its destructor causes see no real order.
    m_pRealOrder.reset();
    // Called on the mutex itself, since with the real order gone there are no noted changes left
    // to apply. It also drops holds this thread took before the destructor ran.
    m_pOrderLock->ForceUnlock();
    // Subjects may notify from other threads until this returns.
    DetachFromAll();
}

// Never returns null, but a real order created here starts from the database and this proxy alone,
// without the data of an earlier one. Const getters come here through const_cast, so even
// GetConfigName may create one. The object stays owned by the proxy, and the pointer becomes
// invalid when Assign from another order replaces it.
COrderReal* COrder::GetRealOrder()
{
    if (!m_pRealOrder)
        m_pRealOrder = std::make_unique<COrderReal>(GetDatabase(), this);
    return m_pRealOrder.get();
}

void COrder::Lock()
{
    m_pOrderLock->Lock();
}

void COrder::Unlock()
{
    // Released first, because ApplyNotedChanges does nothing while this thread still holds the
    // lock. After two nested Lock calls the first Unlock therefore applies nothing and the second
    // one does.
    m_pOrderLock->Unlock();
    ApplyNotedChanges();
}

void COrder::ForceUnlock()
{
    m_pOrderLock->ForceUnlock();
    ApplyNotedChanges();
}

void COrder::ApplyNotedChanges()
{
    // Changes of watched objects that came while the lock was held are
    // noted by the working order; whoever lets the lock go applies them.
    if (m_pRealOrder && !m_pOrderLock->IsLockedByCurrentThread())
        m_pRealOrder->ApplyPendingChangesIfFree();
}

// --- persistent slots -------------------------------------------------------------------------

void COrder::Store(COStream& os)
{
    GetRealOrder()->Store(os);
}

void COrder::Restore(CIStream& is)
{
    GetRealOrder()->Restore(is);
}

bool COrder::GetAttribute(std::string_view name, std::string& value) const
{
    return const_cast<COrder*>(this)->GetRealOrder()->GetAttribute(name, value);
}

bool COrder::SetAttribute(std::string_view name, const char* text)
{
    return GetRealOrder()->SetAttribute(name, text);
}

void COrder::SetDatabase(CPerDatabase* database)
{
    PPersistent::SetDatabase(database);
    // A missing real order is not created for this; GetRealOrder passes the current database when
    // it builds one later.
    if (m_pRealOrder)
        m_pRealOrder->SetDatabase(database);
}

void COrder::Assign(const PPersistent& other)
{
    if (&other == this)
        return;
    PPersistent::Assign(other);
    const auto* source = dynamic_cast<const COrder*>(&other);
    // A source without a real order gives only its base data, and this order keeps the real order
    // it has.
    if (!source || !source->m_pRealOrder)
        return;
    // Dropped before the copy, so the values go into a fresh real order tied to this proxy and its
    // database, with nothing left over from the old one. As in the destructor, SubjectRemoved
    // calls made meanwhile find a null pointer.
    m_pRealOrder.reset();
    GetRealOrder()->Assign(*source->m_pRealOrder);
}

// --- order slots --------------------------------------------------------------------------------

int COrder::Assign(bool force, bool keepValues, int buildMode, bool resetPlacement)
{
    COrderReal* real = GetRealOrder();
    // Both values are kept by the proxy and handed over each time, so a real order that was
    // created or replaced since the last preparation gets them too.
    real->SetFontPool(GetFontPool());
    real->SetRepeatMode(m_bRepeatMode);
    return real->Assign(force, keepValues, buildMode, resetPlacement);
}

void COrder::SetupDevice(PDC* device)
{
    GetRealOrder()->SetupDevice(device);
}

bool COrder::Draw(PDC* device)
{
    return Draw(device, CTransMatrix());
}

bool COrder::Draw(PDC* device, const CTransMatrix& transform)
{
    COrderReal* real = GetRealOrder();
    m_pOrderLock->Lock();
    real->SetRepeatMode(m_bRepeatMode);
    // No Unlock follows, because the real order's Draw releases the hold. As the lock is
    // recursive, another Unlock here could drop a hold that the caller took itself.
    return real->Draw(device, transform, true);
}

bool COrder::GetTimeAndSize(std::int32_t& time, std::int32_t& width, std::int32_t& height, PDC* device)
{
    return GetRealOrder()->GetTimeAndSize(time, width, height, device);
}

void COrder::MarkingDone(bool)
{
    GetRealOrder()->MarkingDone(true);
}

void COrder::PrimeDevice(PDC* device)
{
    GetRealOrder()->PrimeDevice(device);
}

void COrder::CheckConfig()
{
    GetRealOrder()->CheckConfig();
}

void COrder::RecalculateHead()
{
    GetRealOrder()->RecalculateHead();
}

const char* COrder::GetConfigName() const
{
    return const_cast<COrder*>(this)->GetRealOrder()->GetConfigName();
}

void COrder::NotifyHead()
{
    GetRealOrder()->NotifyHead();
}

int COrder::GetCount() const
{
    return const_cast<COrder*>(this)->GetRealOrder()->GetCount();
}

bool COrder::GetReferencePoint(std::int32_t& x, std::int32_t& y) const
{
    return const_cast<COrder*>(this)->GetRealOrder()->GetReferencePoint(x, y);
}

void COrder::SetRunOption(int value)
{
    GetRealOrder()->SetRunOption(value);
}

PHead* COrder::GetHead() const
{
    return const_cast<COrder*>(this)->GetRealOrder()->GetHead();
}

const char* COrder::GetParameterName() const
{
    return const_cast<COrder*>(this)->GetRealOrder()->GetParameterName();
}

const char* COrder::GetTemplateName() const
{
    return const_cast<COrder*>(this)->GetRealOrder()->GetTemplateName();
}

bool COrder::IsStopRequested() const
{
    return const_cast<COrder*>(this)->GetRealOrder()->IsStopRequested();
}

CParameterSet* COrder::GetParameterSet()
{
    return GetRealOrder()->GetParameterSet();
}

CProductConf* COrder::GetProductConf() const
{
    return const_cast<COrder*>(this)->GetRealOrder()->GetProductConf();
}

CInfoDC* COrder::GetInfoDevice()
{
    return GetRealOrder()->GetInfoDevice();
}

std::unique_ptr<std::vector<CPromptCheckResult>> COrder::GetPromptResults() const
{
    return const_cast<COrder*>(this)->GetRealOrder()->GetPromptResults();
}

void COrder::MeasureBounds()
{
    GetRealOrder()->MeasureBounds();
}

bool COrder::GetTemplateFlag1() const
{
    return m_pRealOrder && m_pRealOrder->GetTemplateFlag1();
}

bool COrder::GetTemplateFlag2() const
{
    return m_pRealOrder && m_pRealOrder->GetTemplateFlag2();
}

void COrder::MeasureReferencePoint()
{
    GetRealOrder()->MeasureReferencePoint();
}

bool COrder::CheckDynamics(int mode)
{
    return GetRealOrder()->CheckDynamics(mode);
}

void COrder::UpdatePaths(int mode, float value, void* data)
{
    GetRealOrder()->UpdatePaths(mode, value, data);
}

// A missing real order counts as not prepared, and asking does not create one.
bool COrder::IsPrepared() const
{
    return m_pRealOrder && m_pRealOrder->IsPrepared();
}

// --- database hooks -------------------------------------------------------------------------------

qx::PrepareResult COrder::PrepareForDatabase(PDC*)
{
    // Assign is virtual, so a CDirectOrder runs its own preparation here. The flags are read
    // afterwards because they describe the template held once the order is prepared.
    Assign(false, false, 0, true);
    qx::PrepareResult result;
    result.usesProgressiveFilling = GetTemplateFlag1();
    result.usesProgressiveIDMatrix = GetTemplateFlag2();
    return result;
}

std::vector<PPersistent*> COrder::GetNeededObjects() const
{
    std::vector<PPersistent*> needed;
    CPerDatabase* db = GetDatabase();
    const COrderReal* real = m_pRealOrder.get();
    if (!db || !real)
        return needed;
    // Null or empty names and names the database does not know are skipped, so the result holds no
    // null entries. Nothing removes duplicates: a name listed twice is looked up and added twice.
    auto add = [&](const char* category, const char* name) {
        if (name && *name)
            if (PPersistent* entry = db->GetEntry(category, name))
                needed.push_back(entry);
    };
    add(qx::db::kTemplate, real->GetTemplateName());
    // The list takes the place of the single name: with the names A and B both sets are added and
    // GetParameterName is not asked. When the mode is on but there is no list, the single name is
    // used.
    if (real->IsMultiParameterSetMode() && real->GetParameterSetNames()) {
        for (const std::string& name : *real->GetParameterSetNames())
            add(qx::db::kPSet, name.c_str());
    } else {
        add(qx::db::kPSet, real->GetParameterName());
    }
    add(qx::db::kProduct, real->GetConfigName());
    return needed;
}

// --- observer side ---------------------------------------------------------------------------------

void COrder::Update(CSubject* subject)
{
    // Runs on the notifying thread without the order lock: hand nothing over
    // here (the working order reads the proxy's font pool when it rebuilds).
    if (m_pRealOrder)
        m_pRealOrder->Update(subject);
}

void COrder::SubjectRemoved(CSubject* subject)
{
    // The real order lets go of the subject first, then the base class does its own part. While
    // the real order is being destroyed the pointer is already null, and only the base part runs.
    if (m_pRealOrder)
        m_pRealOrder->ClearParameterSet(subject);
    PObserver::SubjectRemoved(subject);
}

// --- non-virtual forwarders -------------------------------------------------------------------------

void COrder::SetTemplateName(const char* text)
{
    GetRealOrder()->SetTemplateName(text);
}

void COrder::SetParameterName(const char* text)
{
    GetRealOrder()->SetParameterName(text);
}

void COrder::SetConfigName(const char* text)
{
    GetRealOrder()->SetConfigName(text);
}

// Resolves the parameter set without the rest of a preparation. ResolveNames pairs it with
// AssignConfig for orders that need only their names resolved.
bool COrder::AssignParameter(bool& changed)
{
    return GetRealOrder()->AssignParameter(changed);
}

bool COrder::AssignConfig(bool& changed)
{
    return GetRealOrder()->AssignConfig(changed);
}

qx::OwnedList<PDynamic>* COrder::GetDynamicList()
{
    return GetRealOrder()->GetDynamicList();
}

bool COrder::IsMultiParameterSetMode() const
{
    return const_cast<COrder*>(this)->GetRealOrder()->IsMultiParameterSetMode();
}

// Callers test the result before use, as GetNeededObjects does with the real order's list.
const std::vector<std::string>* COrder::GetParameterSetNames() const
{
    return m_pRealOrder ? m_pRealOrder->GetParameterSetNames() : nullptr;
}

void COrder::SetMultiParameterSetMode(bool on)
{
    GetRealOrder()->SetMultiParameterSetMode(on);
}

bool COrder::AddParameterSet(CParameterSet* set, int index, bool observe)
{
    return GetRealOrder()->AddParameterSet(set, index, observe);
}

CParameterSet* COrder::GetParameterSetAt(int pos)
{
    return GetRealOrder()->GetParameterSetAt(pos);
}

const char* COrder::GetParameterSetNameAt(int pos)
{
    return GetRealOrder()->GetParameterSetNameAt(pos);
}

void COrder::AllowRebuild(bool allow)
{
    // The proxy does not remember the setting, unlike the repeat mode, so a real order created
    // later does not learn of it.
    if (m_pRealOrder)
        m_pRealOrder->AllowRebuild(allow);
}

void COrder::SetStopFlags(int value)
{
    GetRealOrder()->SetStopFlags(value);
}

void COrder::ApplySerialValues(const std::vector<std::string>& values)
{
    GetRealOrder()->ApplySerialValues(values);
}

void COrder::SetMarkableCells(const std::int32_t* flags, int count)
{
    if (m_pRealOrder)
        m_pRealOrder->SetMarkableCells(flags, count);
}

CJobCounter* COrder::GetJobCounter()
{
    return GetRealOrder()->GetJobCounter();
}

void COrder::GetJobPosition(std::int32_t& x, std::int32_t& y, float& rotation, float& scaleX, float& scaleY)
{
    GetRealOrder()->GetJobPosition(x, y, rotation, scaleX, scaleY);
}

std::int32_t COrder::GetWidth()
{
    return GetRealOrder()->GetWidth();
}

std::int32_t COrder::GetHeight()
{
    return GetRealOrder()->GetHeight();
}

float COrder::GetRotation()
{
    return GetRealOrder()->GetRotation();
}

// The placement goes to the real order and is not kept here, so it is lost with that object when
// Assign copies another order.
void COrder::SetPosition(std::int32_t x, std::int32_t y)
{
    GetRealOrder()->SetPosition(x, y);
}

void COrder::SetRotation(float rotation)
{
    GetRealOrder()->SetRotation(rotation);
}

void COrder::SetJobPosition(std::int32_t x, std::int32_t y, float rotation, float scaleX, float scaleY)
{
    GetRealOrder()->SetJobPosition(x, y, rotation, scaleX, scaleY);
}

std::int32_t COrder::GetExtraMarkingTime()
{
    return GetRealOrder()->GetExtraMarkingTime();
}

std::int32_t COrder::GetMarkingTime()
{
    return GetRealOrder()->GetMarkingTime();
}

// Takes no order lock in this forwarder, unlike Draw.
void COrder::SortPaths(std::int32_t dx, std::int32_t dy)
{
    GetRealOrder()->SortPaths(dx, dy);
}

// Handed out without taking the order lock. A caller that walks the list while other threads may
// draw or prepare holds Lock() meanwhile, and ends with Unlock() so that changes noted in between
// are applied.
qx::OwnedList<PPath>* COrder::GetPathList()
{
    return GetRealOrder()->GetPathList();
}

// Kept by the real order alone, so the setting does not outlast a replacement of that object by
// itself.
void COrder::SetSnapshot(bool on)
{
    GetRealOrder()->SetSnapshot(on);
}
