#pragma once
// Controls bound to a connection to a fresh simulator, and sinks that record their events.
#include "platform/automation/Dispatch.h"
#include "platform/automation/Variant.h"
#include "server/connection/IActiveConnectionControl.h"
#include "tests/server/connection/ConnectionFixture.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace qx::test {

// A connection control as far as the other controls see it.
class StandInConnectionControl : public qx::Dispatch, public IActiveConnectionControl {
public:
    explicit StandInConnectionControl(CActiveConnection* connection) : m_pConnection(connection) {}
    qx::HRESULT Invoke(qx::DispId, uint16_t, std::span<qx::Variant>, qx::Variant*) override
    {
        return qx::DISP_E_MEMBERNOTFOUND;
    }
    CActiveConnection* GetActiveConnection() override { return m_pConnection; }

protected:
    bool HasInterface(const qx::Guid& iid) const override { return iid == IActiveConnectionControl::GetInterfaceId(); }

private:
    CActiveConnection* m_pConnection;
};

// An object that is no connection control.
class PlainObject : public qx::Dispatch {
public:
    qx::HRESULT Invoke(qx::DispId, uint16_t, std::span<qx::Variant>, qx::Variant*) override
    {
        return qx::DISP_E_MEMBERNOTFOUND;
    }
};

// Records each event as "<id> <arg> <arg> ..." (texts as UTF-8, numbers in decimal).
class EventSink : public qx::Dispatch {
public:
    qx::HRESULT Invoke(qx::DispId id, uint16_t, std::span<qx::Variant> args, qx::Variant*) override;
    std::vector<std::string> Events() const;
    // Waits until at least count events came (a liveness bound: at most 30 s).
    bool WaitForCount(std::size_t count) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_events;
};

// The host's frame of a command as the simulator records it.
std::string Framed(const std::string& text);

}  // namespace qx::test
