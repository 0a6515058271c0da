// The keep-alive thread: "Alive:" once per period while the controller link is up.
#include "server/connection/CActiveConnection.h"
#include "server/controller/ControllerWords.h"

#include <chrono>

void CActiveConnection::StartKeepAlive()
{
    std::lock_guard join(m_keepAliveJoin);
    if (m_pKeepAlive->thread.joinable()) {
        std::lock_guard lock(m_pKeepAlive->mutex);
        if (m_pKeepAlive->running)
            return;
    }
    if (m_pKeepAlive->thread.joinable())
        m_pKeepAlive->thread.join();  // ended on its own after a failed "Alive:"
    m_pKeepAlive->periodMs = m_iKeepAlivePeriod;
    m_pKeepAlive->connection = this;
    m_pKeepAlive->running = true;
    m_pKeepAlive->thread = std::thread(&CActiveConnection::KeepAliveThread, m_pKeepAlive.get());
}

void CActiveConnection::KeepAliveThread(KeepAliveParams* params)
{
    params->threadId = std::this_thread::get_id();
    std::unique_lock lock(params->mutex);
    while (params->running) {
        // Waits on the condition so that a stop ends the wait at once.
        params->wake.wait_for(lock, std::chrono::milliseconds(params->periodMs),
                              [params] { return !params->running; });
        if (!params->running)
            break;
        lock.unlock();
        std::string answer;
        std::size_t length = 0;
        const bool alive = params->connection->SendAndWaitForAnswer(std::string(qx::ctrl::kAlive), answer, length);
        lock.lock();
        if (!alive)
            params->running = false;
    }
}

void CActiveConnection::RequestKeepAliveStop()
{
    KeepAliveParams* params = m_pKeepAlive.get();
    if (!params)
        return;
    {
        std::lock_guard lock(params->mutex);
        params->running = false;
    }
    params->wake.notify_all();
}

void CActiveConnection::StopKeepAlive()
{
    KeepAliveParams* params = m_pKeepAlive.get();
    if (!params)
        return;
    if (params->threadId.load() == std::this_thread::get_id()) {
        // Called from the thread itself (a failed "Alive:" that lost the link): it ends on
        // its own and is joined by the next start or stop.
        std::lock_guard lock(params->mutex);
        params->running = false;
        return;
    }
    std::lock_guard join(m_keepAliveJoin);
    if (!params->thread.joinable())
        return;
    {
        std::lock_guard lock(params->mutex);
        params->running = false;
    }
    params->wake.notify_all();
    params->thread.join();
}

bool CActiveConnection::IsKeepAliveRunning() const
{
    if (!m_pKeepAlive || !m_pKeepAlive->thread.joinable())
        return false;
    std::lock_guard lock(m_pKeepAlive->mutex);
    return m_pKeepAlive->running;
}
