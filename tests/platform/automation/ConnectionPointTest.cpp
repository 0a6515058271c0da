/*
 * Checks how a connection point keeps its sinks and delivers events to them. Advise puts a sink
 * into a slot and returns the cookie with which Unadvise empties it, and Fire goes through the
 * slots. The first tests set no executor and see the calls made during Fire, including sinks that
 * are removed meanwhile. The last two set one, so that an event becomes a function run later or on
 * another thread, with arguments kept as they were when fired.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/automation/ConnectionPoint.h"
#include "tests/platform/automation/TestObjects.h"

namespace qx {
namespace {

using test::RecordingSink;

TEST(ConnectionPointTest, FireCallsTheAdvisedSinksInSlotOrderAsMethods)
{
    std::vector<std::string> order;
    auto a = MakeRef<RecordingSink>("A", &order);
    auto b = MakeRef<RecordingSink>("B", &order);
    auto c = MakeRef<RecordingSink>("C", &order);
    ConnectionPoint point;
    const uint32_t cookieA = point.Advise(a);
    const uint32_t cookieB = point.Advise(b);
    point.Advise(c);
    // An empty sink gets 0, which is never a valid cookie: Unadvise refuses it below.
    EXPECT_EQ(point.Advise({}), 0u);
    EXPECT_EQ(point.Unadvise(cookieB), S_OK);
    EXPECT_EQ(point.Unadvise(cookieB), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point.Unadvise(0), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(b->GetRefCount(), 1u) << "the slot let go of B";

    point.Fire(DISPID_CLICK, {Variant(int32_t{7})});
    EXPECT_EQ(order, (std::vector<std::string>{"A", "C"}));
    ASSERT_EQ(a->m_calls.size(), 1u);
    // The number is written out because it is what a sink receives for DISPID_CLICK.
    EXPECT_EQ(a->m_calls[0].id, -600);
    EXPECT_EQ(a->m_calls[0].flags, DISPATCH_METHOD);
    EXPECT_EQ(a->m_calls[0].args[0].GetLong(), 7);
    EXPECT_EQ(point.GetSinkCount(), 2u);

    // An emptied slot is taken again by the next sink.
    EXPECT_EQ(point.Advise(b), cookieB);
    EXPECT_NE(cookieA, cookieB);
}

TEST(ConnectionPointTest, ASinkUnadvisedDuringAnEarlierSinksCallIsNotCalled)
{
    ConnectionPoint point;
    std::vector<std::string> order;
    auto a = MakeRef<RecordingSink>("A", &order);
    uint32_t cookieC = 0;
    {
        auto c = MakeRef<RecordingSink>("C", &order);
        point.Advise(a);
        cookieC = point.Advise(c);
    }  // the slot holds C's only reference
    // This removes and destroys C while Fire is still on its way through the slots. Fire therefore
    // has to look at a slot again when it reaches it and cannot rely on what was there at the
    // start.
    a->m_onCall = [&](std::span<Variant>) { point.Unadvise(cookieC); };
    point.Fire(1);
    EXPECT_EQ(order, std::vector<std::string>{"A"});
}

TEST(ConnectionPointTest, ASinkMayUnadviseItselfDuringItsCall)
{
    ConnectionPoint point;
    std::vector<std::string> order;
    uint32_t cookie = 0;
    {
        auto a = MakeRef<RecordingSink>("A", &order);
        // The cookie is captured by reference because Advise assigns it only on the next line.
        a->m_onCall = [&](std::span<Variant>) { point.Unadvise(cookie); };
        cookie = point.Advise(a);
    }
    point.Fire(1);  // the call's own reference keeps A alive to the end of its call
    // The slot is empty by now, so the second event adds nothing to the order.
    point.Fire(1);
    EXPECT_EQ(order, std::vector<std::string>{"A"});
}

// A host's message loop: runs posted functions on its own thread, in order.
class HostLoop {
public:
    HostLoop() : m_thread([this] { Run(); }) {}
    ~HostLoop()
    {
        // An empty function marks the end. It queues up behind everything posted before, so the
        // destructor waits until all of that has run.
        Post({});
        m_thread.join();
    }
    void Post(std::function<void()> fn)
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(fn));
        m_wake.notify_one();
    }
    std::thread::id GetId() const { return m_thread.get_id(); }

private:
    void Run()
    {
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock lock(m_mutex);
                // The condition covers wake-ups without cause as well as a function posted before
                // the wait began.
                m_wake.wait(lock, [&] { return !m_queue.empty(); });
                fn = std::move(m_queue.front());
                m_queue.pop_front();
            }
            if (!fn)
                return;
            // Called after the lock is released, so a posted function may itself post another
            // without blocking on the mutex.
            fn();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    // Declared last because the thread starts in the constructor and uses the mutex, the condition
    // and the queue at once.
    std::thread m_thread;
};

TEST(ConnectionPointTest, QueuedEventsReachTheHostThreadInFiringOrder)
{
    auto sink = MakeRef<RecordingSink>("S");
    std::vector<int32_t> seen;
    std::vector<std::thread::id> threads;
    // The two vectors need no lock: the host thread alone writes them, and the test reads them
    // after the host's destructor has joined that thread.
    sink->m_onCall = [&](std::span<Variant> args) {
        seen.push_back(args[0].GetLong());
        threads.push_back(std::this_thread::get_id());
    };
    std::thread::id hostId;
    ConnectionPoint point;
    {
        HostLoop host;  // ends after running everything posted
        hostId = host.GetId();
        // The executor refers to the host, which ends before the connection point does, so nothing
        // may be fired after this block.
        point.SetExecutor([&host](std::function<void()> fn) { host.Post(std::move(fn)); });
        point.Advise(sink);
        std::thread worker([&] {
            for (int32_t i = 0; i < 1000; ++i)
                point.Fire(5, {Variant(i)});
        });
        // All 1000 events are posted once the worker has ended, and so they stand ahead of the
        // host's end mark.
        worker.join();
    }
    ASSERT_EQ(seen.size(), 1000u);
    for (int32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(seen[i], i);
    for (const auto& id : threads)
        ASSERT_EQ(id, hostId);
}

TEST(ConnectionPointTest, AQueuedSinkSeesTheArgumentsAsTheyWereWhenFired)
{
    std::vector<std::function<void()>> queue;
    ConnectionPoint point;
    // Here the executor only collects the functions, and the test decides when they run.
    point.SetExecutor([&](std::function<void()> fn) { queue.push_back(std::move(fn)); });
    auto sink = MakeRef<RecordingSink>("S");
    std::string bytesSeen;
    std::u16string textSeen;
    sink->m_onCall = [&](std::span<Variant> args) {
        ByteBuffer buffer = args[0].GetBytes();
        bytesSeen.assign(buffer.data, buffer.capacity);
        textSeen = *args[1].RefTarget<std::u16string>();
    };
    point.Advise(sink);

    char bytes[3] = {'a', 'b', 'c'};
    std::u16string text = u"fired";
    // Both arguments refer to the caller's variables, which change before the queued call runs.
    // The sink sees "abc" and "fired" only if Fire took copies for the queue.
    point.Fire(9, {Variant(ByteBuffer{bytes, sizeof bytes}), Variant::Ref(&text)});
    bytes[1] = 'X';
    text = u"changed";
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_TRUE(sink->m_calls.empty()) << "nothing runs on the firing thread";
    queue[0]();
    EXPECT_EQ(bytesSeen, "abc");
    EXPECT_EQ(textSeen, u"fired");
}

}  // namespace
}  // namespace qx
