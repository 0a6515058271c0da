#pragma once
#include <memory>
#include <string>

#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/Dispatch.h"

class CVariableControl;

// IActiveVariableControl: every member gives its outcome as a VARIANT_BOOL.
struct IActiveVariableControl {
    enum : qx::DispId {
        SetConnection = 1,       // (IDispatch* connection control)
        GetListW = 2,            // (BSTR* job, IDispatch** ActiveList)
        GetValueW = 3,           // (BSTR* job, BSTR* name, BSTR* value out)
        SetValueW = 4,           // (BSTR* job, BSTR* name, BSTR* value)
        SetValueListW = 5,       // (BSTR* job, IDispatch* ActiveList)
        SetGlobalValueList = 6,  // (IDispatch* ActiveList)
        SetGlobalValueW = 7,     // (BSTR* name, BSTR value)
        SetToDefaultValueW = 8,  // (BSTR* job, BSTR* name)
        GetPropertyW = 9,        // (BSTR name, BSTR* value out)
        SetPropertyW = 10,       // (BSTR name, BSTR* value)
    };
};

// _IActiveVariableControlEvents.
struct IActiveVariableControlEvents {
    enum : qx::DispId {
        VariableChanged = 1,  // (BSTR report)
        Error = 2,            // (BSTR message)
    };
};

// The variable control object hosts create ("Zentrivo.ActiveVariableControl.1"). It owns
// one CVariableControl and fires its events on the sinks of its connection point.
class CActiveVariableControl : public qx::Dispatch {
public:
    static const qx::Guid& GetInterfaceId();       // IActiveVariableControl
    static const qx::Guid& GetEventInterfaceId();  // _IActiveVariableControlEvents

    CActiveVariableControl();
    ~CActiveVariableControl() override;

    qx::HRESULT Invoke(qx::DispId id, uint16_t flags, std::span<qx::Variant> args, qx::Variant* result) override;

    CVariableControl& GetControl() { return *m_pControl; }
    qx::ConnectionPoint& GetEvents() { return m_events; }

    void FireVariableChanged(const std::string& report);
    void FireError(const std::string& message);

protected:
    bool HasInterface(const qx::Guid& iid) const override;

private:
    qx::ConnectionPoint m_events;
    std::unique_ptr<CVariableControl> m_pControl;
};

// Makes the class creatable from the library's class table.
void RegisterVariableControl();
