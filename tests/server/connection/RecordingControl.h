/*
 * Test doubles that turn callbacks into strings a test can compare. Each override hands one text
 * to Add, which stores it under a lock and then runs an optional hook after releasing the lock.
 * Events returns a copy, so a test can poll while another thread is still delivering.
 */
#pragma once
// A control that records what its connection tells it, and an owner that counts events.
#include "server/connection/PConnectionOwner.h"
#include "server/connection/PControl.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qx::test {

class RecordingControl : public PControl {
public:
    // The vector behind shared must outlive the control. It receives each event with the id in
    // front, such as "1:DbModified". The lock belongs to a single control, so controls that share
    // a vector have to be notified from one thread.
    explicit RecordingControl(std::string id = {}, std::vector<std::string>* shared = nullptr)
        : m_id(std::move(id)), m_pShared(shared) {}

    void OnStateChanged(const std::string& s) override { Add("State " + s); }
    void OnJobChanged(const std::string& s) override { Add("Job " + s); }
    void OnMessage(const std::string& s) override { Add("Message " + s); }
    void OnLaserPropertyChanged(const std::string& n, const std::string& v) override { Add("Prop " + n + "=" + v); }
    void OnCounterChanged(long a, long b, long c, long d, long e) override
    {
        Add("Counters " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
            std::to_string(d) + " " + std::to_string(e));
    }
    void OnProgressStep(int step, int count) override
    {
        Add("Progress " + std::to_string(step) + "/" + std::to_string(count));
    }
    void OnExternalDbModification() override { Add("DbModified"); }
    void OnVariableChanged(const std::string& s) override { Add("Vars " + s); }

    std::vector<std::string> Events()
    {
        std::lock_guard lock(m_lock);
        return m_events;
    }
    // Runs on the notifying thread, after the event is stored. It is read without the lock, so
    // assign it before notifications can arrive.
    std::function<void()> onEvent;

private:
    void Add(const std::string& event)
    {
        {
            // Released before onEvent runs: the mutex is not recursive, and a handler that calls
            // Events would otherwise deadlock.
            std::lock_guard lock(m_lock);
            m_events.push_back(event);
            if (m_pShared)
                m_pShared->push_back(m_id + ":" + event);
        }
        if (onEvent)
            onEvent();
    }
    std::string m_id;
    std::vector<std::string>* m_pShared;
    std::mutex m_lock;
    std::vector<std::string> m_events;
};

class RecordingOwner : public PConnectionOwner {
public:
    void Fire_Connected() override { Add("Connected"); }
    void Fire_Disconnected() override { Add("Disconnected"); }
    std::vector<std::string> Events()
    {
        std::lock_guard lock(m_lock);
        return m_events;
    }
    // Counts exact matches in the copy from Events. It takes no lock itself, because Events locks
    // the same mutex.
    int Count(const std::string& e)
    {
        int n = 0;
        for (const auto& x : Events())
            n += x == e;
        return n;
    }
    // Called on the firing thread after each event is recorded; set under the lock, since the
    // reader thread may fire at any time (a socket's close orders nothing for the sanitizer).
    void SetOnEvent(std::function<void(const std::string&)> onEvent)
    {
        std::lock_guard lock(m_lock);
        m_onEvent = std::move(onEvent);
    }

private:
    void Add(const std::string& e)
    {
        // A copy taken under the lock is called after its release, so SetOnEvent may swap the
        // handler meanwhile, and the handler may itself call Events, Count or SetOnEvent.
        std::function<void(const std::string&)> onEvent;
        {
            std::lock_guard lock(m_lock);
            m_events.push_back(e);
            onEvent = m_onEvent;
        }
        if (onEvent)
            onEvent(e);
    }
    std::mutex m_lock;
    std::vector<std::string> m_events;
    std::function<void(const std::string&)> m_onEvent;
};

}  // namespace qx::test
