#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/automation/Variant.h"

namespace qx {

// Runs a function later on the host's own thread, in the order posted. A windowed
// host supplies one (its message loop), since its widgets may only be touched there.
using EventExecutor = std::function<void(std::function<void()>)>;

// One outgoing event interface of an object: the hosts' sinks in slots, and the
// firing of an event to each of them.
//
// Delivery is direct by default: the firing thread calls the sinks. With an
// executor the event is queued onto it instead, with copies of its arguments
// (by-reference values included), so the sinks run on the host's thread, in
// firing order, even when the firing thread has moved on.
class ConnectionPoint {
public:
    ConnectionPoint();
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    // Puts the sink into a slot: its cookie (1, 2, ...), or 0 for no sink.
    uint32_t Advise(DispatchPtr sink);
    // Empties the cookie's slot; CONNECT_E_NOCONNECTION for an unknown or empty one.
    HRESULT Unadvise(uint32_t cookie);
    // Empties every slot.
    void UnadviseAll();
    std::size_t GetSinkCount() const;

    // Empty: direct delivery.
    void SetExecutor(EventExecutor executor);

    // Calls Invoke(id, DISPATCH_METHOD, args) on each sink, slot by slot, skipping
    // empty slots. A sink unadvised by an earlier one's call is not called; each
    // sink is held by a reference while it runs. Sinks' results are ignored.
    void Fire(DispId id, std::vector<Variant> args = {});

private:
    struct Slots;
    static void Deliver(Slots& slots, DispId id, std::vector<Variant>& args);

    std::shared_ptr<Slots> m_pSlots;
};

}  // namespace qx
