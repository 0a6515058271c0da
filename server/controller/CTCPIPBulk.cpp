// Bulk data over TCP/IP: to the controller in blocks of 1000000 bytes, from it in the blocks
// it announces.
#include "server/controller/CTCPIPInterface.h"
#include "server/controller/ControllerWords.h"
#include "server/controller/PConnectionEvents.h"

#include <algorithm>

using namespace std::chrono_literals;
using qx::protocol::IntText;
namespace ctrl = qx::ctrl;

namespace {

constexpr int kTries = 6;

}  // namespace

bool CTCPIPInterface::TransferBlock(const char* data, std::size_t length, bool importFlag, int timeoutMs,
                                    bool withHeader)
{
    if (!m_bConnected)
        return false;
    if (!m_commandLock.TryTakeFor(2000ms)) {
        Close();
        return false;
    }
    const auto fail = [this] {
        m_commandLock.Release();
        Close();
        return false;
    };
    const auto send = [&](const std::string& bytes, int timeout) {
        return m_commandSocket.SendTimed(bytes.data(), bytes.size(), timeout) == bytes.size();
    };
    std::string reply;
    if (withHeader) {
        // The controller reads this header with the length 9, whatever it holds.
        if (!send("9:" + std::string(ctrl::kImport) + (importFlag ? "1" : "0") + ":", timeoutMs))
            return fail();
        m_commandSocket.ReceiveTimed(reply, timeoutMs);
    }
    const std::size_t count = (length + kBlockSize - 1) / kBlockSize;
    const std::string header = std::string(ctrl::kBlock) + IntText(static_cast<long>(kBlockSize)) + ":" +
                               IntText(static_cast<long>(count)) + ":" + IntText(static_cast<long>(length)) + ":";
    for (int attempt = 1;; ++attempt) {
        if (!send(header, timeoutMs) || !m_commandSocket.ReceiveTimed(reply, timeoutMs) || reply.empty())
            return fail();
        if (reply[0] == '1')
            break;
        if (attempt == kTries)
            return fail();
    }
    for (std::size_t j = 1; j <= count; ++j) {
        const std::size_t from = (j - 1) * kBlockSize;
        const std::size_t size = std::min(kBlockSize, length - from);
        std::string block = IntText(static_cast<long>(j)) + ":";
        block.append(data + from, size);
        for (int attempt = 1;; ++attempt) {
            if (!send(block, timeoutMs) || !m_commandSocket.ReceiveTimed(reply, timeoutMs) || reply.empty())
                return fail();
            if (reply[0] == '1')
                break;
            if (attempt == kTries)
                return fail();
        }
    }
    const bool ready = send(std::string(ctrl::kReady), 100) && m_commandSocket.ReceiveTimed(reply, timeoutMs) &&
                       reply.starts_with(ctrl::kReadyReply);
    m_commandLock.Release();
    return ready;
}

bool CTCPIPInterface::ReceiveBlocks(std::string_view header, std::string& data, std::size_t& length, int timeoutMs)
{
    data.clear();
    length = 0;
    const auto announced = qx::protocol::ReadBlockHeader(header);
    if (!announced)
        return false;
    // What the controller announces is checked before anything is allocated.
    if (!announced->Fits(Settings().maxBulk)) {
        Log("bulk header " + std::string(header) + " over the limit; link closed");
        m_bCloseAfterCommand = true;
        return false;
    }
    const int size = announced->size;
    const int count = announced->count;
    const long long total = announced->total;
    if (m_commandSocket.SendTimed("1", 1, timeoutMs) != 1)
        return false;
    if (count < 1)
        return true;
    data.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(count));
    int errors = 0;
    for (int expected = 1; expected <= count;) {
        std::string block;
        if (!m_commandSocket.ReceiveTimed(block, timeoutMs) || block.empty()) {
            data.clear();
            return false;
        }
        // TCP may cut a block: read on until it holds what the header makes it (when the
        // total fits the blocks), else while more comes within a short pause.
        std::size_t want = static_cast<std::size_t>(size);
        int pause = 50;
        if (total > static_cast<long long>(size) * (count - 1) && total <= static_cast<long long>(size) * count) {
            want = static_cast<std::size_t>(
                std::min<long long>(size, total - static_cast<long long>(size) * (expected - 1)));
            pause = timeoutMs;
        }
        std::string piece;
        const std::size_t colon = block.find(':');
        while (colon != std::string::npos && block.size() - colon - 1 < want &&
               m_commandSocket.ReceiveTimed(piece, pause) && !piece.empty())
            block += piece;
        const auto number = qx::protocol::ScanInt(block);
        if (number && *number == expected && colon != std::string::npos) {
            const std::string_view bytes = std::string_view(block).substr(colon + 1);
            const std::size_t room = static_cast<std::size_t>(size) * static_cast<std::size_t>(count) - data.size();
            data.append(bytes.substr(0, room));
            if (m_commandSocket.SendTimed("1", 1, timeoutMs) != 1) {
                data.clear();
                return false;
            }
            if (Connection())
                Connection()->NotifyProgress(expected, count);
            errors = 0;
            ++expected;
        } else {
            m_commandSocket.SendTimed("0", 1, timeoutMs);
            if (++errors == kTries) {
                data.clear();
                return false;
            }
        }
    }
    length = data.size();
    return true;
}
