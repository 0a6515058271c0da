/*
 * Passes change documents to the registered clients. Broadcasts copy the list under the mutex and
 * call the clients after releasing it.
 */
#include "app/datatree/CXmlQxConnectionList.h"

#include <algorithm>
#include <memory>

int CXmlQxConnectionList::Send(const char* text) { return BroadcastExcept(text, nullptr); }

int CXmlQxConnectionList::BroadcastExcept(const char* text, const qx::XmlNotificationClient* sender)
{
    if (!text)
        return 0;
    std::vector<std::shared_ptr<qx::XmlNotificationClient>> snapshot;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Once copied, the snapshot no longer follows the list: a client removed during the loop
        // can still get this text, one added then does not.
        snapshot = m_Connections;
    }
    for (const auto& client : snapshot)
        if (client.get() != sender)
            client->SendXmlNotification(text);
    return 0;
}

bool CXmlQxConnectionList::Add(std::shared_ptr<qx::XmlNotificationClient> client)
{
    if (!client)
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // No check for duplicates: a client added twice gets each text twice, and one Remove erases
    // only its first entry.
    m_Connections.push_back(std::move(client));
    return true;
}

bool CXmlQxConnectionList::Remove(const qx::XmlNotificationClient* client)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = std::find_if(m_Connections.begin(), m_Connections.end(),
                           [client](const auto& entry) { return entry.get() == client; });
    if (it != m_Connections.end())
        m_Connections.erase(it);
    return true;
}

int CXmlQxConnectionList::GetCount()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return static_cast<int>(m_Connections.size());
}
