#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "core/persist/MessageSink.h"
#include "platform/sys/SyncEvent.h"
#include "uikit/IdDialog.h"
#include "uikit/MessageHub.h"
#include "uikit/ModalHost.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::ui;
using namespace std::chrono_literals;
using qx::platform::SyncEvent;
using Clock = std::chrono::steady_clock;

namespace {

// A window that answers 1291 with 3 and notes every message it handles and where.
class Window : public IdDialog {
public:
    std::vector<unsigned> handled;
    std::atomic<bool> ranOnUiThread{true};

protected:
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t, std::intptr_t) override
    {
        if (QThread::currentThread() != qApp->thread())
            ranOnUiThread = false;
        handled.push_back(msg);
        switch (msg) {
        case 1291:
            return 3;
        case 1303:
        case 1329:
            return 1;
        default:
            return 0;
        }
    }
};

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

}  // namespace

TEST(MessageHub, SendFromAWorkerRunsOnTheUiThreadAndReturnsTheResult)
{
    Window window;
    const TargetId target = window.GetTargetId();
    auto result = std::async(std::launch::async, [target] { return MessageHub::Instance().Send(target, 1291); });
    // The UI thread's event loop serves it.
    while (result.wait_for(0ms) != std::future_status::ready)
        qx::test::ProcessEvents(1);
    EXPECT_EQ(3, result.get());
    EXPECT_TRUE(window.ranOnUiThread);
    EXPECT_EQ(std::vector<unsigned>{1291}, window.handled);
    // On the UI thread itself a send runs at once.
    EXPECT_EQ(3, MessageHub::Instance().Send(target, 1291));
}

TEST(MessageHub, PostsReturnAtOnceAndRunLaterInOrder)
{
    Window window;
    EXPECT_TRUE(MessageHub::Instance().Post(window.GetTargetId(), 1303));
    EXPECT_TRUE(MessageHub::Instance().Post(window.GetTargetId(), 1329));
    EXPECT_TRUE(window.handled.empty());
    qx::test::ProcessEvents(20);
    EXPECT_EQ((std::vector<unsigned>{1303, 1329}), window.handled);
}

TEST(MessageHub, PostsFromAWorkerKeepTheirOrder)
{
    Window window;
    const TargetId target = window.GetTargetId();
    std::thread worker([target] {
        for (unsigned i = 0; i < 50; ++i)
            MessageHub::Instance().Post(target, 2000 + i);
    });
    worker.join();
    qx::test::ProcessEvents(50);
    ASSERT_EQ(50u, window.handled.size());
    for (unsigned i = 0; i < 50; ++i)
        EXPECT_EQ(2000 + i, window.handled[i]);
}

TEST(MessageHub, AnUnhandledMessageAnswersZero)
{
    Window window;
    EXPECT_EQ(0, MessageHub::Instance().Send(window.GetTargetId(), 32769));
    auto result = std::async(std::launch::async,
                             [target = window.GetTargetId()] { return MessageHub::Instance().Send(target, 32769); });
    while (result.wait_for(0ms) != std::future_status::ready)
        qx::test::ProcessEvents(1);
    EXPECT_EQ(0, result.get());
}

TEST(MessageHub, WaitServingServesAWorkersSendWhileTheUiThreadWaits)
{
    Window window;
    SyncEvent done(SyncEvent::Mode::AutoReset, false);
    std::intptr_t sent = -1;
    std::thread worker([&] {
        sent = MessageHub::Instance().Send(window.GetTargetId(), 1291);
        done.Set();
    });
    // No event loop runs here: only the wait can serve the worker's send. Unserved, the send
    // would stay blocked and the wait run out (a bound far above the send's time).
    const bool signalled = MessageHub::Instance().WaitServing(done, 30s);
    worker.join();
    EXPECT_TRUE(signalled);
    EXPECT_EQ(3, sent);
    EXPECT_TRUE(window.ranOnUiThread);
}

// Without a time-out (milliseconds::max(), as SyncEvent takes it) the wait lasts until the
// event and serves meanwhile, in both forms: its deadline lies beyond the clock's range.
TEST(MessageHub, WaitServingWithoutTimeOutWaitsForTheEventAndServesMeanwhile)
{
    for (const bool sliced : {false, true}) {
        SCOPED_TRACE(sliced ? "wait in slices" : "wait for the event");
        Window window;
        SyncEvent done(SyncEvent::Mode::AutoReset, false);
        std::intptr_t sent = -1;
        std::thread worker([&] {
            std::this_thread::sleep_for(50ms);
            sent = MessageHub::Instance().Send(window.GetTargetId(), 1291);
            done.Set();
        });
        const auto forever = std::chrono::milliseconds::max();
        const bool signalled =
            sliced ? MessageHub::Instance().WaitServing([&](std::chrono::milliseconds slice) { return done.Wait(slice); },
                                                        forever)
                   : MessageHub::Instance().WaitServing(done, forever);
        if (!signalled)
            MessageHub::Instance().WaitServing(done, 2000ms);  // lets the worker's send finish
        worker.join();
        EXPECT_TRUE(signalled);
        EXPECT_EQ(3, sent);
    }
}

TEST(MessageHub, WaitServingTimesOutWhenTheEventStaysClear)
{
    SyncEvent never(SyncEvent::Mode::ManualReset, false);
    const auto start = Clock::now();
    EXPECT_FALSE(MessageHub::Instance().WaitServing(never, 50ms));
    EXPECT_GE(MsSince(start), 45);
}

TEST(MessageHub, AGoneTargetAnswersZeroAtOnce)
{
    TargetId target = 0;
    {
        Window window;
        target = window.GetTargetId();
    }
    // A send to it waits for nobody: one that waited would never return (no one serves it).
    EXPECT_EQ(0, MessageHub::Instance().Send(target, 1291));
    EXPECT_FALSE(MessageHub::Instance().Post(target, 1303));
    auto fromWorker = std::async(std::launch::async, [target] { return MessageHub::Instance().Send(target, 1291); });
    ASSERT_EQ(std::future_status::ready, fromWorker.wait_for(30s));
    EXPECT_EQ(0, fromWorker.get());
    EXPECT_EQ(0, MessageHub::Instance().Send(0, 1291));
}

TEST(MessageHub, ASendWaitingForATargetThatGoesReturnsZero)
{
    auto window = std::make_unique<Window>();
    const TargetId target = window->GetTargetId();
    std::atomic<bool> started{false};
    auto result = std::async(std::launch::async, [&] {
        started = true;
        return MessageHub::Instance().Send(target, 1291);
    });
    while (!started)
        std::this_thread::yield();
    std::this_thread::sleep_for(20ms);  // the send is queued; no event loop has run
    window.reset();
    ASSERT_EQ(std::future_status::ready, result.wait_for(30s));
    EXPECT_EQ(0, result.get());
    qx::test::ProcessEvents(10);  // the wake-up call finds nothing to do
}

TEST(MessageHub, PostedMessagesForATargetThatWentAreDropped)
{
    auto window = std::make_unique<Window>();
    EXPECT_TRUE(MessageHub::Instance().Post(window->GetTargetId(), 1303));
    window.reset();
    qx::test::ProcessEvents(10);  // must not reach the destroyed window
}

TEST(MessageHub, AWorkersMessageBoxIsShownByTheWaitingUiThread)
{
    ModalHost::Expect(qx::kMsgIdCancel);
    SyncEvent done(SyncEvent::Mode::ManualReset, false);
    int answer = 0;
    std::thread worker([&] {
        answer = qx::ShowMessage("Verbindung unterbrochen", qx::kMsgOkCancel | qx::kMsgIconWarning);
        done.Set();
    });
    EXPECT_TRUE(MessageHub::Instance().WaitServing(done, 30s));
    worker.join();
    EXPECT_EQ(qx::kMsgIdCancel, answer);
    ASSERT_EQ(1u, ModalHost::Log().size());
    EXPECT_EQ("Verbindung unterbrochen", ModalHost::Log()[0].text);
}
