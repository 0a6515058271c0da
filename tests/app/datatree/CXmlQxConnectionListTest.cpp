#include "app/datatree/CXmlQxConnectionList.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/datatree/CXmlDomTreeHolder.h"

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

TEST(CXmlQxConnectionList, SingletonLifeCycle)
{
    // The trees keep the list's address: release them first, as the exit path does.
    CXmlDomTreeHolder::ReleaseInstance();
    CXmlQxConnectionList* list = CXmlQxConnectionList::GetInstance();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(CXmlQxConnectionList::GetInstance(), list);
    EXPECT_EQ(list->Send("<a/>"), 0);  // no clients: nothing to do
    CXmlQxConnectionList::ReleaseInstance();
    CXmlQxConnectionList::ReleaseInstance();
    CXmlQxConnectionList* again = CXmlQxConnectionList::GetInstance();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetCount(), 0);
    static_cast<CXmlConnectionList*>(again)->Release();
    EXPECT_NE(CXmlQxConnectionList::GetInstance(), nullptr);
}

TEST(CXmlQxConnectionList, SendsToEveryClientInOrder)
{
    CXmlQxConnectionList* list = CXmlQxConnectionList::GetInstance();
    std::vector<std::string> order;
    Client first, second;
    first.onSend = [&] { order.push_back("first"); };
    second.onSend = [&] { order.push_back("second"); };
    ASSERT_TRUE(list->Add(&first));
    ASSERT_TRUE(list->Add(&second));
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

TEST(CXmlQxConnectionList, WaitsAtMostTheTimeOutForItsMutex)
{
    CXmlQxConnectionList* list = CXmlQxConnectionList::GetInstance();
    std::atomic<bool> inside{false};
    std::atomic<bool> leave{false};
    Client slow;
    slow.onSend = [&] {
        inside = true;
        while (!leave)
            std::this_thread::sleep_for(1ms);
    };
    ASSERT_TRUE(list->Add(&slow));
    std::thread sender([&] { list->Send("<slow/>"); });
    while (!inside)
        std::this_thread::sleep_for(1ms);
    Client other;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(list->Add(&other));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 90ms);
    testing::internal::CaptureStderr();
    EXPECT_EQ(list->Send("<lost/>"), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not sent"), std::string::npos);
    leave = true;
    sender.join();
    EXPECT_TRUE(list->Remove(&slow));
    EXPECT_EQ(slow.received, std::vector<std::string>{"<slow/>"});
}

}  // namespace
