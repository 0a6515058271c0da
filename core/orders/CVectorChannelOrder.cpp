/*
 * Prepares an order from its names alone, without building a template. Storing, restoring and
 * copying go through the shared name helpers, while the prepared flag and error text used by the
 * preparation live on the working order from GetRealOrder. A static initialiser registers the
 * factory, so the class can be created by name.
 */
#include "core/orders/CVectorChannelOrder.h"

#include "core/model/CProductConf.h"
#include "core/model/PHead.h"
#include "core/orders/CDirectOrder.h"
#include "core/orders/COrderReal.h"

namespace {

std::unique_ptr<PPersistent> MakeVectorChannelOrder(CPerDatabase* database)
{
    return std::make_unique<CVectorChannelOrder>(database, CVectorChannelOrder::kTemplateName);
}

[[maybe_unused]] const char* const kVectorChannelOrderRegistered =
    PPersistent::RegisterClass(CVectorChannelOrder::kClassName, &MakeVectorChannelOrder);

}  // namespace

CVectorChannelOrderAbstract::CVectorChannelOrderAbstract(CPerDatabase* database, const char* templateName)
    : COrder(database)
{
    SetTemplateName(templateName);
}

CVectorChannelOrderAbstract::~CVectorChannelOrderAbstract()
{
    Lock();
    m_pBuffer.reset();
    Unlock();
}

void CVectorChannelOrderAbstract::SetBuffer(std::unique_ptr<std::vector<std::uint8_t>> buffer)
{
    // Replacing frees the previous buffer, so a pointer taken earlier with GetBuffer is dead
    // afterwards; null just empties it.
    Lock();
    m_pBuffer = std::move(buffer);
    Unlock();
}

void CVectorChannelOrderAbstract::Store(COStream& os)
{
    qx::order::StoreNamesRecord(*this, os);
}

void CVectorChannelOrderAbstract::Restore(CIStream& is)
{
    qx::order::RestoreNamesRecord(*this, is);
}

void CVectorChannelOrderAbstract::Assign(const PPersistent& other)
{
    qx::order::AssignNames(*this, other);
}

int CVectorChannelOrderAbstract::Assign(bool, bool, int, bool)
{
    COrderReal* real = GetRealOrder();
    // A prepared order returns at once, whatever the arguments. The flag is set last, so after
    // names fail to resolve the next call tries again.
    if (real->IsPrepared())
        return kPrepared;
    real->ClearLastError();
    if (!qx::order::ResolveNames(*this, "CVectorChannelOrderAbstract"))
        return kFailed;
    if (CProductConf* conf = GetProductConf())
        if (PHead* head = conf->GetHead())
            head->Validate();
    real->SetPrepared(true);
    return kPrepared;
}

bool CVectorChannelOrderAbstract::GetTimeAndSize(std::int32_t&, std::int32_t&, std::int32_t&, PDC*)
{
    m_ChannelValues[kPendingValue] = 0;
    return true;
}
