/*
 * Checks the Latin-1 conversion, the sending of commands and the lock that go with the tree.
 * Commands pass through a RecordingConnectionList, which keeps each text and answers with a chosen
 * result.
 */
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "TreeTestSupport.h"
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "core/templatetext/Latin1ToUtf8.h"

namespace {

using namespace std::chrono_literals;

TEST(TreeServices, Latin1ToUtf8Table)
{
    struct Row {
        std::string in;
        std::string out;  // without the NUL
    };
    // Bytes up to 7F stay as they are and higher ones become two: E9 turns into C3 (C0 plus its
    // top two bits) and A9 (80 plus its low six bits).
    const Row rows[] = {
        {"", ""},
        {"\xE9", "\xC3\xA9"},
        {"B\xFC" "ro", "B\xC3\xBCro"},
        {"\x7F\x80\xFF", "\x7F\xC2\x80\xC3\xBF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.out);
        auto out = Latin1ToUtf8(row.in.c_str());
        ASSERT_NE(out, nullptr);
        // the converted NUL ends the text exactly after the expected bytes
        EXPECT_EQ(std::memcmp(out.get(), row.out.c_str(), row.out.size() + 1), 0);
    }
    EXPECT_EQ(Latin1ToUtf8(nullptr), nullptr);
}

TEST(TreeServices, SendCommandTable)
{
    qx::test::RecordingConnectionList list;
    const std::string text = "<?xml version=\"1.0\"?><Command action=\"modify\">\xC3\xA9</Command>";
    for (int result : {0, 3, 40012}) {
        SCOPED_TRACE(result);
        list.result = result;
        CXmlDomTreeCtrl tree(&list);
        EXPECT_EQ(tree.SendCommand(text.c_str()), result);
        EXPECT_EQ(list.sent.back(), text);
    }
    const std::size_t sent = list.sent.size();
    CXmlDomTreeCtrl unattached(nullptr);
    // The same code was also a list's answer above, so the unchanged count is compared as well.
    EXPECT_EQ(unattached.SendCommand(text.c_str()), 40012);
    EXPECT_EQ(list.sent.size(), sent);
}

TEST(TreeServices, LockIsRecursiveAndASecondThreadWaits)
{
    CXmlDomTreeCtrl tree(nullptr);
    tree.Lock();
    tree.Lock();
    std::atomic<int> stage{0};
    std::thread other([&] {
        stage = 1;
        tree.Lock();
        stage = 2;
        tree.Unlock();
    });
    // Waits until the other thread is running, so that the pause afterwards is spent on its
    // attempt to lock and not on its start.
    while (stage == 0)
        std::this_thread::yield();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(stage, 1);
    // Two Lock calls need two Unlock calls; after this first one the other thread must still be
    // waiting.
    tree.Unlock();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(stage, 1);  // one level still held
    tree.Unlock();
    other.join();
    EXPECT_EQ(stage, 2);
}

}  // namespace
