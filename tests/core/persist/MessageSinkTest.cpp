/*
 * Exercises the message sink behind qx::ShowMessage: the default one that prints to stderr, one
 * set by a caller, and one that swaps itself out while running. The threads of a process share the
 * sink, so the fixture puts the default back after each test. Otherwise a lambda holding
 * references to a finished test's locals could still be called.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/persist/MessageSink.h"

namespace {

class MessageSinkTest : public ::testing::Test {
protected:
    void TearDown() override { qx::SetMessageSink(nullptr); }
};

TEST_F(MessageSinkTest, DefaultWritesALineToStderrAndAnswersCautiously)
{
    // Cancel is the answer where it is offered, else No, and OK when it is the one button; the
    // icon bits change nothing.
    const std::pair<unsigned, int> rows[] = {
        {qx::kMsgOk, qx::kMsgIdOk},
        {qx::kMsgOk | qx::kMsgIconWarning, qx::kMsgIdOk},
        {qx::kMsgOkCancel, qx::kMsgIdCancel},
        {qx::kMsgYesNo | qx::kMsgIconQuestion, qx::kMsgIdNo},
        {qx::kMsgYesNoCancel, qx::kMsgIdCancel},
    };
    for (const auto& [type, answer] : rows) {
        SCOPED_TRACE(type);
        testing::internal::CaptureStderr();
        EXPECT_EQ(qx::ShowMessage("Disk full", type), answer);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Disk full\n");
    }
}

TEST_F(MessageSinkTest, SetSinkReceivesTextAndTypeUntilReset)
{
    std::string seen;
    unsigned seenType = 0;
    qx::SetMessageSink([&](std::string_view text, unsigned type) {
        seen = text;
        seenType = type;
        return qx::kMsgIdYes;
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(qx::ShowMessage("Save?", qx::kMsgYesNo), qx::kMsgIdYes);
    EXPECT_EQ(seen, "Save?");
    EXPECT_EQ(seenType, unsigned(qx::kMsgYesNo));
    qx::SetMessageSink(nullptr);
    EXPECT_EQ(qx::ShowMessage("back"), qx::kMsgIdOk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "back\n");
}

TEST_F(MessageSinkTest, SinkMayReplaceItselfAndThreadsMayShowAtOnce)
{
    std::atomic<int> count{0};
    qx::SetMessageSink([&](std::string_view, unsigned) {
        // The swap happens inside a running call, so ShowMessage must not hold a plain lock across
        // it. Several threads may enter the outer sink first; both sinks add one, so 4 * 250 calls
        // give 1000.
        qx::SetMessageSink([&](std::string_view, unsigned) { return ++count, qx::kMsgIdOk; });
        return ++count, qx::kMsgIdOk;
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 250; ++i)
                qx::ShowMessage("m");
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(count.load(), 1000);
}

}  // namespace
