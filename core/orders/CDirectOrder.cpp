/*
 * Implements an order that resolves two names and builds nothing from them, and offers its record
 * and name handling as free functions. The four-argument Assign is the preparing step: it resolves
 * the parameter set, then the configuration, and marks the real order prepared. Restore and Update
 * clear that mark, so the next Assign resolves the names again.
 */
#include "core/orders/CDirectOrder.h"

#include "core/orders/COrderReal.h"
#include "core/orders/internal/VariantRecord.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"

#include <iostream>
#include <string>

namespace {

std::unique_ptr<PPersistent> MakeDirectOrder(CPerDatabase* database)
{
    return std::make_unique<CDirectOrder>(database);
}

[[maybe_unused]] const char* const kDirectOrderRegistered =
    PPersistent::RegisterClass(CDirectOrder::kClassName, &MakeDirectOrder);

}  // namespace

void qx::order::StoreNamesRecord(COrder& order, COStream& os)
{
    const char* parameterName = order.GetParameterName();
    const char* configName = order.GetConfigName();
    // Both pointers are tested before the first write, so a missing name never leaves half a pair
    // in the stream.
    if (parameterName && configName) {
        WriteName(os, parameterName);
        WriteName(os, configName);
    } else {
        os.setstate(COStream::failbit);
    }
    order.PPersistent::Store(os);
}

void qx::order::RestoreNamesRecord(COrder& order, CIStream& is)
{
    // Cleared before anything is read, so an order whose record breaks off part-way does not pass
    // as prepared.
    order.GetRealOrder()->SetPrepared(false);
    order.SetPrepared(false);
    std::string parameterName;
    std::string configName;
    if (!ReadName(is, parameterName))
        return;
    order.SetParameterName(parameterName.c_str());
    if (!ReadName(is, configName))
        return;
    order.SetConfigName(configName.c_str());
    order.PPersistent::Restore(is);
}

void qx::order::AssignNames(COrder& order, const PPersistent& other)
{
    if (&other == &order)
        return;
    // Goes past COrder::Assign, which would replace the real order with a full copy of the
    // other's; here only base data and the two names are wanted.
    order.POrder::Assign(other);
    if (const auto* source = dynamic_cast<const POrder*>(&other)) {
        order.SetParameterName(source->GetParameterName());
        order.SetConfigName(source->GetConfigName());
    }
}

bool qx::order::ResolveNames(COrder& order, const char* className)
{
    bool changed = false;
    if (!order.AssignParameter(changed)) {
        std::cout << className << " AssignParameter FAIL" << std::endl;
        return false;
    }
    if (!order.AssignConfig(changed)) {
        std::cout << className << " AssignConfig FAIL" << std::endl;
        return false;
    }
    return true;
}

CDirectOrder::CDirectOrder(CPerDatabase* database) : COrder(database)
{
    SetTemplateName(kTemplateName);
}

CDirectOrder::~CDirectOrder() = default;

void CDirectOrder::Store(COStream& os)
{
    qx::order::StoreNamesRecord(*this, os);
}

void CDirectOrder::Restore(CIStream& is)
{
    qx::order::RestoreNamesRecord(*this, is);
}

void CDirectOrder::Assign(const PPersistent& other)
{
    qx::order::AssignNames(*this, other);
}

int CDirectOrder::Assign(bool, bool, int, bool)
{
    COrderReal* real = GetRealOrder();
    // A prepared order returns without resolving its names again.
    if (real->IsPrepared())
        return kPrepared;
    real->ClearLastError();
    if (!qx::order::ResolveNames(*this, "CDirectOrder"))
        return kFailed;
    real->SetPrepared(true);
    return kPrepared;
}

bool CDirectOrder::GetTimeAndSize(std::int32_t& time, std::int32_t&, std::int32_t&, PDC*)
{
    time = kMarkingTime;
    return true;
}

bool CDirectOrder::IsRenderComplete() const
{
    // The lines are printed on each call while the flag is 0, so a caller that polls repeats them.
    if (!m_bRenderComplete) {
        std::cout << "CDirectOrder::IsRenderComplete " << std::to_string(m_iCharactersRead) << " Zeichen gelesen"
                  << std::endl;
        std::cout << "CDirectOrder::IsRenderComplete " << std::to_string(m_iIntegersSent) << " Ints gesendet"
                  << std::endl;
    }
    return m_bRenderComplete != 0;
}

void CDirectOrder::Update(CSubject*)
{
    // Without this, the Assign below would return at its prepared test and resolve nothing.
    GetRealOrder()->SetPrepared(false);
    Notify();
    Assign(false, false, 0, true);
}
