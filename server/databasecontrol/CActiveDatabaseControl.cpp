#include "server/databasecontrol/CActiveDatabaseControl.h"

#include "server/databasecontrol/CDatabaseControl.h"
#include "server/zentrivo/ZentrivoModule.h"

const qx::Guid& CActiveDatabaseControl::GetInterfaceId()
{
    static const qx::Guid iid = qx::Guid::FromText("{EF14077A-2655-48FE-8277-147D7A9C23AC}");
    return iid;
}

const qx::Guid& CActiveDatabaseControl::GetEventInterfaceId()
{
    static const qx::Guid iid = qx::Guid::FromText("{758D1544-4F81-4FA3-AF18-B4EBD5E293DD}");
    return iid;
}

CActiveDatabaseControl::CActiveDatabaseControl()
    : Dispatch(&ZentrivoModule()), m_pControl(std::make_unique<CDatabaseControl>(this))
{
}

CActiveDatabaseControl::~CActiveDatabaseControl() { m_pControl.reset(); }

qx::HRESULT CActiveDatabaseControl::Invoke(qx::DispId, uint16_t, std::span<qx::Variant>, qx::Variant*)
{
    return qx::DISP_E_MEMBERNOTFOUND;
}

bool CActiveDatabaseControl::HasInterface(const qx::Guid& iid) const { return iid == GetInterfaceId(); }

void CActiveDatabaseControl::FireComplete() { m_events.Fire(IActiveDatabaseControlEvents::Complete); }

void CActiveDatabaseControl::FireProgressStep(long iActStep, long iMaxSteps)
{
    m_events.Fire(IActiveDatabaseControlEvents::ProgressStep,
                  {qx::Variant(static_cast<int32_t>(iActStep)), qx::Variant(static_cast<int32_t>(iMaxSteps))});
}

void CActiveDatabaseControl::FireExternalDbModification()
{
    m_events.Fire(IActiveDatabaseControlEvents::ExternalDbModification);
}

void RegisterDatabaseControl()
{
    SetZentrivoFactory("ActiveDatabaseControl", [] { return qx::DispatchPtr(new CActiveDatabaseControl); });
}
