#pragma once
#include <chrono>
#include <mutex>
#include <vector>

#include "app/datatree/CXmlConnectionList.h"

namespace qx {
// A connected remote-control client as the list sees it.
class XmlNotificationClient {
public:
    virtual ~XmlNotificationClient() = default;
    // Sends one document to the client, framed as ":XML:" + document + ":".
    virtual void SendXmlNotification(const char* document) = 0;
};
}  // namespace qx

// The process-wide list of connected remote-control clients. Every operation waits
// at most 100 ms for the list's mutex.
class CXmlQxConnectionList : public CXmlConnectionList {
public:
    static constexpr std::chrono::milliseconds kLockTimeout{100};

    // The list, created on first use.
    static CXmlQxConnectionList* GetInstance();
    // Deletes the list; the next GetInstance makes a new one.
    static void ReleaseInstance();

    void Release() override { ReleaseInstance(); }
    // Sends the text to every registered client in registration order; 0. When the
    // mutex cannot be had in time nothing is sent (a line on stderr) and 0 answered.
    int Send(const char* text) override;

    // Registration of client connections (not owned); false when the mutex could not
    // be had in time.
    bool Add(qx::XmlNotificationClient* client);
    bool Remove(qx::XmlNotificationClient* client);
    int GetCount();

    ~CXmlQxConnectionList() override = default;

private:
    CXmlQxConnectionList() = default;

    std::vector<qx::XmlNotificationClient*> m_Connections;
    std::timed_mutex m_Mutex;
};
