#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "app/datatree/CXmlConnectionList.h"

namespace qx {
// A connected remote-control client as the list sees it.
class XmlNotificationClient {
public:
    virtual ~XmlNotificationClient() = default;
    // Passes one document on to the client, framed as ":XML:" + document + ":". It may
    // queue the document but must not wait on a client that does not read: broadcasts
    // go to the clients one after another.
    virtual void SendXmlNotification(const char* document) = 0;
};
}  // namespace qx

// The list of connected remote-control clients: the program makes one and hands it to
// its data trees, which send their change documents to it, and to the remote server,
// whose sessions join it while they last. The mutex guards only the array: a
// broadcast sends on a snapshot, and the clients it holds stay alive through shared
// ownership, so a client that does not read delays no Add, Remove or other broadcast
// and no removed client is reached after its end.
class CXmlQxConnectionList : public CXmlConnectionList {
public:
    CXmlQxConnectionList() = default;
    ~CXmlQxConnectionList() override = default;

    // Sends the text to every client registered when it starts, in registration
    // order; 0.
    int Send(const char* text) override;
    // As Send, skipping the sender (the client whose document is passed on); 0.
    int BroadcastExcept(const char* text, const qx::XmlNotificationClient* sender);

    // Registration of client connections; false for none.
    bool Add(std::shared_ptr<qx::XmlNotificationClient> client);
    // True also when the client was not registered.
    bool Remove(const qx::XmlNotificationClient* client);
    int GetCount();

private:
    std::vector<std::shared_ptr<qx::XmlNotificationClient>> m_Connections;
    std::mutex m_Mutex;
};
