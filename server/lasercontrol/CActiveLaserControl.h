#pragma once
#include <memory>
#include <string>

#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/Dispatch.h"

class CLaserControl;

// IActiveLaserControl: every member gives its success as a VARIANT_BOOL.
struct IActiveLaserControl {
    enum : qx::DispId {
        SetConnection = 1,   // (IDispatch* connection control)
        Start = 2,
        Stop = 3,
        Pause = 4,
        Resume = 5,
        GetMessageLog = 6,   // (IDispatch** ActiveList, in and out)
        ClearMessageLog = 7,
        GetPropertyW = 8,    // (BSTR name, BSTR* value out)
        SetPropertyW = 9,    // (BSTR name, BSTR* value in)
    };
};

// _IActiveLaserControlEvents.
struct IActiveLaserControlEvents {
    enum : qx::DispId {
        StateChanged = 1,          // (BSTR state)
        JobChanged = 2,            // (BSTR job)
        Message = 3,               // (BSTR message)
        LaserPropertyChanged = 4,  // (BSTR name, BSTR value)
        CounterChanged = 5,        // (long globalPrint, print, product, lot, lotSize)
    };
};

// The laser control object hosts create ("Zentrivo.ActiveLaserControl.1"). It owns one
// CLaserControl and fires its events on the sinks of its connection point.
class CActiveLaserControl : public qx::Dispatch {
public:
    static const qx::Guid& GetInterfaceId();       // IActiveLaserControl
    static const qx::Guid& GetEventInterfaceId();  // _IActiveLaserControlEvents

    CActiveLaserControl();
    ~CActiveLaserControl() override;

    qx::HRESULT Invoke(qx::DispId id, uint16_t flags, std::span<qx::Variant> args, qx::Variant* result) override;

    CLaserControl& GetControl() { return *m_pControl; }
    qx::ConnectionPoint& GetEvents() { return m_events; }

    void FireStateChanged(const std::string& state);
    void FireJobChanged(const std::string& job);
    void FireMessage(const std::string& message);
    void FireLaserPropertyChanged(const std::string& name, const std::string& value);
    void FireCounterChanged(long globalPrint, long print, long product, long lot, long lotSize);

protected:
    bool HasInterface(const qx::Guid& iid) const override;

private:
    qx::ConnectionPoint m_events;
    std::unique_ptr<CLaserControl> m_pControl;
};

// Makes the class creatable from the library's class table.
void RegisterLaserControl();
