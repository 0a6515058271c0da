#include "app/datatree/CXmlQxConnectionList.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

struct Client : qx::XmlNotificationClient {
    void SendXmlNotification(const char* document) override
    {
        if (onSend)
            onSend();
        received.emplace_back(document);
    }
    std::vector<std::string> received;
    std::function<void()> onSend;
};

// Each list has clients of its own: a document sent to one never reaches another's, and
// a fresh list has none.
TEST(CXmlQxConnectionList, ListsShareNoClients)
{
    CXmlQxConnectionList one;
    CXmlQxConnectionList other;
    EXPECT_EQ(one.Send("<a/>"), 0);  // no clients: nothing to do
    auto client = std::make_shared<Client>();
    ASSERT_TRUE(one.Add(client));
    EXPECT_EQ(other.GetCount(), 0);
    EXPECT_EQ(other.Send("<b/>"), 0);
    EXPECT_TRUE(other.Remove(client.get()));  // not registered there: nothing happens
    EXPECT_EQ(one.Send("<c/>"), 0);
    EXPECT_EQ(client->received, std::vector<std::string>{"<c/>"});
    EXPECT_EQ(one.GetCount(), 1);
}

TEST(CXmlQxConnectionList, SendsToEveryClientInOrder)
{
    CXmlQxConnectionList own;
    CXmlQxConnectionList* list = &own;
    std::vector<std::string> order;
    auto firstOwned = std::make_shared<Client>();
    auto secondOwned = std::make_shared<Client>();
    Client& first = *firstOwned;
    Client& second = *secondOwned;
    first.onSend = [&] { order.push_back("first"); };
    second.onSend = [&] { order.push_back("second"); };
    ASSERT_TRUE(list->Add(firstOwned));
    ASSERT_TRUE(list->Add(secondOwned));
    EXPECT_FALSE(list->Add(nullptr));
    EXPECT_EQ(list->Send("<doc/>"), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(second.received, std::vector<std::string>{"<doc/>"});
    EXPECT_TRUE(list->Remove(&first));
    EXPECT_TRUE(list->Remove(&first));  // not registered: nothing happens
    EXPECT_EQ(list->Send("<two/>"), 0);
    EXPECT_EQ(first.received.size(), 1u);
    EXPECT_EQ(second.received.size(), 2u);
    EXPECT_TRUE(list->Remove(&second));
    EXPECT_EQ(list->GetCount(), 0);
}

TEST(CXmlQxConnectionList, ABroadcastStuckOnOneClientBlocksNothingElse)
{
    CXmlQxConnectionList own;
    CXmlQxConnectionList* list = &own;
    std::atomic<bool> inside{false};
    std::atomic<bool> leave{false};
    auto slow = std::make_shared<Client>();
    std::weak_ptr<Client> watch = slow;
    slow->onSend = [&] {
        // Only the first document is held up.
        if (inside.exchange(true))
            return;
        while (!leave)
            std::this_thread::sleep_for(1ms);
    };
    ASSERT_TRUE(list->Add(slow));
    slow.reset();
    std::thread sender([&] { list->Send("<slow/>"); });
    while (!inside)
        std::this_thread::sleep_for(1ms);
    // Add, another broadcast and Remove complete while the first broadcast waits.
    auto other = std::make_shared<Client>();
    EXPECT_TRUE(list->Add(other));
    EXPECT_EQ(list->Send("<next/>"), 0);
    EXPECT_EQ(other->received, std::vector<std::string>{"<next/>"});
    EXPECT_TRUE(list->Remove(watch.lock().get()));
    EXPECT_TRUE(list->Remove(other.get()));
    EXPECT_EQ(list->GetCount(), 0);
    // The removed client lives on until the broadcast that holds it is done.
    EXPECT_FALSE(watch.expired());
    leave = true;
    sender.join();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
