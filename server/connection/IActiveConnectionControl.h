#pragma once
#include "platform/automation/Guid.h"

class CActiveConnection;
namespace qx {
class Dispatch;
}

// What the connection control shows the other controls: the connection it owns. A
// control binds to it by asking the object a host passes for this interface.
class IActiveConnectionControl {
public:
    static const qx::Guid& GetInterfaceId();  // {14BA6D2E-A8DC-40FC-AC18-1F79DE20EBDB}

    // The connection; null when the control has none.
    virtual CActiveConnection* GetActiveConnection() = 0;

protected:
    ~IActiveConnectionControl() = default;
};
