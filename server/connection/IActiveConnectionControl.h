#pragma once
#include "platform/automation/AutomationTypes.h"
#include "platform/automation/Guid.h"

class CActiveConnection;
namespace qx {
class Dispatch;
}

// What the connection control shows the other controls: the connection it owns. A
// control binds to it by asking the object a host passes for this interface.
class IActiveConnectionControl {
public:
    // Its members by dispatch identifier.
    enum : qx::DispId {
        ConnectW = 1,
        Disconnect = 2,
        AddConnectionW = 3,
        RemoveConnectionW = 4,
        GetAllConnections = 5,
        GetConnectionInfoW = 6,
        IsConnectedToLaser = 7,
        SetPropertyW = 8,
        GetPropertyW = 9,
        Send = 10,
        SendAndWaitForAnswerW = 11,
        GetDispatch = 12,
        GetCurrentDBVer = 13,
        ConnectExW = 14,
    };

    static const qx::Guid& GetInterfaceId();  // {14BA6D2E-A8DC-40FC-AC18-1F79DE20EBDB}

    // The connection; null when the control has none.
    virtual CActiveConnection* GetActiveConnection() = 0;

protected:
    ~IActiveConnectionControl() = default;
};
