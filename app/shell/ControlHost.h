#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/dbclient/ServerDrivers.h"
#include "platform/automation/ConnectionPoint.h"

// Hosting of the automation server's controls in the windowed program: a control is made
// by ProgID or "{CLSID}", a sink is advised on its events, and each event reaches the
// user-interface thread as a queued call of the MessageHub, which both the event loop and
// a WaitServing run (a plain Qt-queued call would miss a thread that waits for a worker).
// The hub is the one of the services of whoever advises the sink.
namespace qx::ui {
class MessageHub;
}

namespace qx::shell {

// What a hosted control's events do: dispatch id and arguments, on the UI thread.
using ControlEventHandler = std::function<void(qx::DispId id, const std::vector<qx::Variant>& args)>;

// The executor that queues a control's events onto the user-interface thread through the
// hub (which outlives every control).
qx::EventExecutor UiEventExecutor(qx::ui::MessageHub& hub);

// One advised sink; unadvised when it goes (or on Unadvise).
class ControlSink {
public:
    ControlSink() = default;
    ~ControlSink() { Unadvise(); }
    ControlSink(const ControlSink&) = delete;
    ControlSink& operator=(const ControlSink&) = delete;

    // Puts a sink calling handler into the events' slots and queues their delivery onto
    // the user-interface thread through the hub. False when the sink cannot be advised.
    bool Advise(qx::ui::MessageHub& hub, qx::ConnectionPoint& events, ControlEventHandler handler);
    void Unadvise();
    bool IsAdvised() const { return m_pEvents != nullptr; }

private:
    qx::ConnectionPoint* m_pEvents = nullptr;
    std::uint32_t m_nCookie = 0;
    qx::DispatchPtr m_pObject;  // keeps the control (and its events) alive while advised
};

// Creates the control into the driver by ProgID or "{CLSID}"; false when no library
// knows the name or the library refuses.
bool CreateControl(qx::DispatchDriver& driver, std::string_view name);

// The program's wrapper of the connection control (ActiveConnectionControl): its methods
// by dispatch id, texts UTF-8 on this side. Calls the control refuses report false.
class CActiveConnectionControl : public qx::dbclient::ConnectionControlDriver {
public:
    static constexpr std::string_view kClassId = "{8CF906E9-66F8-4DD2-83B0-701071199DEA}";
    static constexpr qx::DispId kDisconnected = 1;
    static constexpr qx::DispId kConnected = 2;

    CActiveConnectionControl() = default;
    virtual ~CActiveConnectionControl();
    CActiveConnectionControl(const CActiveConnectionControl&) = delete;
    CActiveConnectionControl& operator=(const CActiveConnectionControl&) = delete;

    // Makes the control by its class id; id is the control's number in its window.
    bool Create(int id, std::string_view classId = kClassId);
    int GetControlId() const { return m_nId; }
    // Gives the control's events to handler on the user-interface thread, through the hub.
    bool AdviseEvents(qx::ui::MessageHub& hub, ControlEventHandler handler);

    virtual bool SetPropertyW(std::string_view property, const std::string& value);
    virtual bool GetPropertyW(std::string_view property, std::string& value);
    virtual bool ConnectW(std::string_view type, const std::string& name);
    virtual bool Disconnect();
    virtual bool IsConnectedToLaser();
    virtual bool SendAndWaitForAnswer(std::string_view command, std::string& answer);
    // The version of the database the connection holds; a refused call throws.
    int16_t GetCurrentDBVer();
    // Connects with the two code-type switches, which the control may change; a refused
    // call throws.
    bool ConnectExW(std::string_view type, const std::string& name, bool& filling, bool& idMatrix);
    // Ends the control: the sink goes, then the object.
    void Destroy();

private:
    bool Guarded(const std::function<bool()>& call);
    int m_nId = 0;
    ControlSink m_Sink;
};

}  // namespace qx::shell
