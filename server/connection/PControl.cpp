#include "server/connection/PControl.h"

#include "platform/automation/Dispatch.h"
#include "server/connection/CActiveConnection.h"
#include "server/connection/IActiveConnectionControl.h"

const qx::Guid& IActiveConnectionControl::GetInterfaceId()
{
    static const qx::Guid iid = qx::Guid::FromText("{14BA6D2E-A8DC-40FC-AC18-1F79DE20EBDB}");
    return iid;
}

PControl::~PControl() { Unbind(); }

void PControl::Unbind()
{
    if (CActiveConnection* connection = m_pConnection.exchange(nullptr))
        connection->RemoveControl(this);
}

bool PControl::SetConnection(CActiveConnection* connection)
{
    if (!connection)
        return false;
    CActiveConnection* old = m_pConnection.exchange(connection);
    if (old && old != connection)
        old->RemoveControl(this);
    connection->AddControl(this);
    return true;
}

bool PControl::SetConnection(qx::Dispatch* connectionControl)
{
    if (!connectionControl)
        return false;
    const qx::DispatchPtr object = connectionControl->QueryInterface(IActiveConnectionControl::GetInterfaceId());
    auto* control = dynamic_cast<IActiveConnectionControl*>(object.Get());
    return control && SetConnection(control->GetActiveConnection());
}
