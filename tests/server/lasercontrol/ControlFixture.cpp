/*
 * Turns each event into one line of text and stores it under a mutex, so that a test can wait on
 * its own thread for events delivered on another and then compare a copy.
 */
#include "tests/server/lasercontrol/ControlFixture.h"

#include "core/persist/TextHelpers.h"

#include <chrono>

namespace qx::test {

qx::HRESULT EventSink::Invoke(qx::DispId id, uint16_t, std::span<qx::Variant> args, qx::Variant*)
{
    std::string line = std::to_string(id);
    for (const qx::Variant& arg : args) {
        line += ' ';
        if (arg.GetKind() == qx::VarKind::BStr)
            line += CStringWToUtf8(arg.GetBStr());
        else
            line += std::to_string(arg.GetLong());
    }
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(line));
    }
    m_changed.notify_all();
    return qx::S_OK;
}

std::vector<std::string> EventSink::Events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

bool EventSink::WaitForCount(std::size_t count) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_events.size() >= count; });
}

// The length counts one more than the text: "Init:" has 5 bytes and becomes "6:Init:".
std::string Framed(const std::string& text) { return std::to_string(text.size() + 1) + ":" + text; }

}  // namespace qx::test
