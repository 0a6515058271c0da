// Bulk data over TCP/IP: to the controller in blocks of 1000000 bytes, from it in the blocks
// it announces.
#include "server/controller/CTCPIPInterface.h"
#include "server/controller/ControllerWords.h"
#include "server/controller/PConnectionEvents.h"

#include <algorithm>
#include <optional>

using namespace std::chrono_literals;
using qx::protocol::IntText;
namespace ctrl = qx::ctrl;

namespace {

constexpr int kTries = 6;
// Digits a block number may have before its ':'.
constexpr std::size_t kMaxBlockNumber = 20;
// The last block of a transfer whose total does not fit the blocks ends with this pause.
constexpr int kLastBlockQuietMs = 50;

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

CTCPIPInterface::BlockRead CTCPIPInterface::ReadBlock(std::optional<std::size_t> want, std::size_t size,
                                                     int timeoutMs, std::string& block)
{
    block.clear();
    std::string piece;
    if (!m_commandSocket.ReceiveTimed(block, timeoutMs) || block.empty())
        return BlockRead::Failed;
    // TCP may cut a block anywhere, also inside its number.
    std::size_t colon = block.find(':');
    while (colon == std::string::npos) {
        if (block.size() > kMaxBlockNumber)
            return BlockRead::NoNumber;
        if (!m_commandSocket.ReceiveTimed(piece, timeoutMs) || piece.empty())
            return BlockRead::Failed;
        block += piece;
        colon = block.find(':');
    }
    if (colon > kMaxBlockNumber)
        return BlockRead::NoNumber;
    if (want) {
        // Its length is known: the rest must come within the time-out of each wait.
        while (block.size() - colon - 1 < *want) {
            if (!m_commandSocket.ReceiveTimed(piece, timeoutMs) || piece.empty())
                return BlockRead::Failed;
            block += piece;
        }
        return BlockRead::Whole;
    }
    // The last block of a transfer without a usable total ends where nothing more comes.
    while (block.size() - colon - 1 < size && m_commandSocket.ReceiveTimed(piece, kLastBlockQuietMs) && !piece.empty())
        block += piece;
    return BlockRead::Whole;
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
    // Every block but the last holds the header's size; the last the rest of the total when
    // the total fits the blocks, else it is known only by its end.
    const bool totalFits =
        total > static_cast<long long>(size) * (count - 1) && total <= static_cast<long long>(size) * count;
    int errors = 0;
    for (int expected = 1; expected <= count;) {
        std::optional<std::size_t> want;
        if (expected < count)
            want = static_cast<std::size_t>(size);
        else if (totalFits)
            want = static_cast<std::size_t>(total - static_cast<long long>(size) * (count - 1));
        std::string block;
        const auto read = ReadBlock(want, static_cast<std::size_t>(size), timeoutMs, block);
        if (read == BlockRead::Failed) {
            // A block that stops short is a failed transfer, never data.
            data.clear();
            return false;
        }
        const std::size_t colon = block.find(':');
        const auto number = qx::protocol::ScanInt(block);
        if (read == BlockRead::Whole && number && *number == expected) {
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
