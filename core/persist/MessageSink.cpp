/*
 * Keeps one process-wide message sink behind a mutex and passes each message to it, or to the
 * standard error output when none is set. The sink is held by shared pointer: a caller copies the
 * pointer under the lock, so a sink replaced during a call lives until that call returns.
 */
#include "core/persist/MessageSink.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace qx {

namespace {

std::mutex& SinkMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<const MessageSink>& SinkSlot()
{
    static std::shared_ptr<const MessageSink> sink;
    return sink;
}

int WriteToStderr(std::string_view text, unsigned type)
{
    std::string line(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    // The low four bits hold the buttons, the icon lies above them: kMsgYesNo with kMsgIconWarning
    // is 0x34, which leaves 4 and answers No.
    switch (type & 0x0F) {
    case kMsgOkCancel:
    case kMsgYesNoCancel:
        return kMsgIdCancel;
    case kMsgYesNo:
        return kMsgIdNo;
    default:
        return kMsgIdOk;
    }
}

}  // namespace

void SetMessageSink(MessageSink sink)
{
    auto next = sink ? std::make_shared<const MessageSink>(std::move(sink)) : nullptr;
    std::lock_guard<std::mutex> lock(SinkMutex());
    SinkSlot() = std::move(next);
}

int ShowMessage(std::string_view text, unsigned type)
{
    std::shared_ptr<const MessageSink> sink;
    {
        std::lock_guard<std::mutex> lock(SinkMutex());
        sink = SinkSlot();
    }
    // Called outside the lock: a sink may show a dialog for a long time, or set
    // another sink.
    return sink ? (*sink)(text, type) : WriteToStderr(text, type);
}

}  // namespace qx
