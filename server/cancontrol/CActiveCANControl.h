#pragma once
#include <memory>

#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/Dispatch.h"

class CCANGatewayClient;

// The CAN gateway control: direct access to a CAN bus through a gateway on the network.
//
// IActiveCANControl (every result a flag, VARIANT_BOOL 1 or 0):
//   1 Connect(BSTR ip, BSTR password)      5 Telegram(long sendLen, char* send, long* recLen, char* rec)
//   2 Disconnect()                         6 SendSDO(long node, ushort index, uchar sub, char* obj, ulong size)
//   3 SetProperty(BSTR, BSTR): no effect   7 ReceiveSDO(long node, ushort index, uchar sub, char* obj, ulong size)
//   4 GetProperty(BSTR, BSTR*): no effect  8 SendPDO(ushort id, char* obj, ulong size)
// _IActiveCANControlEvents: 1 PDOReceived(ushort id, uchar* data by reference, ulong size), 2 Disconnected().
struct IActiveCANControl {
    enum : qx::DispId {
        Connect = 1,
        Disconnect = 2,
        SetProperty = 3,
        GetProperty = 4,
        Telegram = 5,
        SendSDO = 6,
        ReceiveSDO = 7,
        SendPDO = 8,
    };
};
struct IActiveCANControlEvents {
    enum : qx::DispId { PDOReceived = 1, Disconnected = 2 };
};

class CActiveCANControl : public qx::Dispatch {
public:
    static const qx::Guid& GetInterfaceId();       // IActiveCANControl
    static const qx::Guid& GetEventInterfaceId();  // _IActiveCANControlEvents

    CActiveCANControl();
    qx::HRESULT Invoke(qx::DispId id, uint16_t flags, std::span<qx::Variant> args, qx::Variant* result) override;

    // The hosts' sinks of _IActiveCANControlEvents.
    qx::ConnectionPoint& GetEvents() { return m_events; }
    CCANGatewayClient& GetClient() { return *m_pClient; }

protected:
    ~CActiveCANControl() override;
    bool HasInterface(const qx::Guid& iid) const override;

private:
    qx::ConnectionPoint m_events;
    std::unique_ptr<CCANGatewayClient> m_pClient;
};

// Registers the control's class with the Zentrivo class table.
void RegisterCANControl();
