#pragma once
#include <memory>

#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/Dispatch.h"
#include "server/connection/IActiveConnectionControl.h"
#include "server/connection/PConnectionOwner.h"

class CActiveConnection;

// The connection control: one connection to a controller or a database file, which the
// host hands to the other controls, and the connection file of named connections.
//
// IActiveConnectionControl (results VARIANT_BOOL 1 or 0 unless said otherwise):
//   1 ConnectW(BSTR type, BSTR* name)           8 SetPropertyW(BSTR, BSTR*)
//   2 Disconnect()                              9 GetPropertyW(BSTR, BSTR*)
//   3 AddConnectionW(BSTR* name, BSTR type, BSTR ip, long port)   10 Send(BSTR)
//   4 RemoveConnectionW(BSTR* name)            11 SendAndWaitForAnswerW(BSTR, BSTR*, long*)
//   5 GetAllConnections(IDispatch** list)      12 GetDispatch() -> IDispatch
//   6 GetConnectionInfoW(BSTR*, BSTR*, BSTR*, long*)   13 GetCurrentDBVer() -> short
//   7 IsConnectedToLaser()                     14 ConnectExW(BSTR, BSTR*, VARIANT_BOOL*, VARIANT_BOOL*)
// _IActiveConnectionControlEvents: 1 Disconnected(), 2 Connected().
struct IActiveConnectionControlEvents {
    enum : qx::DispId { Disconnected = 1, Connected = 2 };
};

class CActiveConnectionControl : public qx::Dispatch, public IActiveConnectionControl, public PConnectionOwner {
public:
    static const qx::Guid& GetInterfaceId();       // IActiveConnectionControl
    static const qx::Guid& GetEventInterfaceId();  // _IActiveConnectionControlEvents

    CActiveConnectionControl();
    qx::HRESULT Invoke(qx::DispId id, uint16_t flags, std::span<qx::Variant> args, qx::Variant* result) override;

    qx::ConnectionPoint& GetEvents() { return m_events; }
    // The connection the other controls share; null only if it could not be made.
    CActiveConnection* GetConnection() const { return m_pConnection.get(); }
    CActiveConnection* GetActiveConnection() override { return m_pConnection.get(); }

    void Fire_Connected() override;
    void Fire_Disconnected() override;

protected:
    // The process-wide database is not cleared here: other controls and held objects
    // still use it; the library's end releases it when nothing is alive.
    ~CActiveConnectionControl() override;
    bool HasInterface(const qx::Guid& iid) const override;

private:
    qx::ConnectionPoint m_events;
    std::unique_ptr<CActiveConnection> m_pConnection;
};

// Registers the control's class with the Zentrivo class table.
void RegisterConnectionControl();
