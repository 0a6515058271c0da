/*
 * Turns the calls an endpoint makes on its connection into lines of text that a test can compare
 * or wait for. The notifications go through Add, which appends to one list under the mutex and
 * wakes a waiting test, so they may come from another thread. The last error is kept apart:
 * setting it adds no line and wakes nobody.
 */
#pragma once
#include "server/controller/PConnectionEvents.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// A connection that writes down every call as text ("NotifyState(Ready)").
class RecordingConnection : public PConnectionEvents {
public:
    void NotifyState(const std::string& s) override { Add("NotifyState(" + s + ")"); }
    void NotifyLaserProperty(const std::string& n, const std::string& v) override { Add("NotifyLaserProperty(" + n + "," + v + ")"); }
    void NotifyJob(const std::string& j) override { Add("NotifyJob(" + j + ")"); }
    void NotifyVariables(const std::string& t) override { Add("NotifyVariables(" + t + ")"); }
    void NotifyCounters(long a, long b, long c, long d, long e) override
    {
        Add("NotifyCounters(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," +
            std::to_string(d) + "," + std::to_string(e) + ")");
    }
    void NotifyMessage(const std::string& t) override { Add("NotifyMessage(" + t + ")"); }
    void NotifyDbModified() override { Add("NotifyDbModified"); }
    void UpdateChangesId(long id) override { Add("UpdateChangesId(" + std::to_string(id) + ")"); }
    void NotifyProgress(int block, int count) override { Add("NotifyProgress(" + std::to_string(block) + "," + std::to_string(count) + ")"); }
    void SetLastError(const std::string& t) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastError = t;
    }
    std::string GetLastError() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastError;
    }
    void OnLinkLost() override { Add("OnLinkLost"); }

    // The result is a copy, so a test can walk through it while further calls come in.
    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    std::vector<std::string> TakeCalls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> out;
        // Reading and emptying happen under one lock, so no call is lost between them.
        out.swap(m_calls);
        return out;
    }
    // Waits until at least n calls were made.
    bool WaitForCalls(std::size_t n, std::chrono::milliseconds timeout = std::chrono::milliseconds(3000))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The count starts again after TakeCalls. Calls already made satisfy the wait at once; a
        // time-out gives false.
        return m_changed.wait_for(lock, timeout, [&] { return m_calls.size() >= n; });
    }

private:
    void Add(std::string call)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back(std::move(call));
        }
        // The lock is released first, so a woken thread can take it straight away.
        m_changed.notify_all();
    }
    // Mutable because the const getters lock it too.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_calls;
    std::string m_lastError;
};
