#include "app/datatree/CXmlQxConnectionList.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

std::mutex& InstanceMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<CXmlQxConnectionList>& Instance()
{
    static std::unique_ptr<CXmlQxConnectionList> instance;
    return instance;
}

}  // namespace

CXmlQxConnectionList* CXmlQxConnectionList::GetInstance()
{
    std::lock_guard<std::mutex> lock(InstanceMutex());
    if (!Instance())
        Instance().reset(new CXmlQxConnectionList);
    return Instance().get();
}

void CXmlQxConnectionList::ReleaseInstance()
{
    std::unique_ptr<CXmlQxConnectionList> old;
    {
        std::lock_guard<std::mutex> lock(InstanceMutex());
        old = std::move(Instance());
    }
}

int CXmlQxConnectionList::Send(const char* text)
{
    if (!text)
        return 0;
    std::unique_lock<std::timed_mutex> lock(m_Mutex, kLockTimeout);
    if (!lock.owns_lock()) {
        std::fputs("CXmlQxConnectionList::Send: client list busy, document not sent\n", stderr);
        return 0;
    }
    for (qx::XmlNotificationClient* client : m_Connections)
        client->SendXmlNotification(text);
    return 0;
}

bool CXmlQxConnectionList::Add(qx::XmlNotificationClient* client)
{
    std::unique_lock<std::timed_mutex> lock(m_Mutex, kLockTimeout);
    if (!lock.owns_lock() || !client)
        return false;
    m_Connections.push_back(client);
    return true;
}

bool CXmlQxConnectionList::Remove(qx::XmlNotificationClient* client)
{
    std::unique_lock<std::timed_mutex> lock(m_Mutex, kLockTimeout);
    if (!lock.owns_lock())
        return false;
    auto it = std::find(m_Connections.begin(), m_Connections.end(), client);
    if (it != m_Connections.end())
        m_Connections.erase(it);
    return true;
}

int CXmlQxConnectionList::GetCount()
{
    std::unique_lock<std::timed_mutex> lock(m_Mutex, kLockTimeout);
    return lock.owns_lock() ? static_cast<int>(m_Connections.size()) : 0;
}
