// Bulk data on the serial line: to the controller in blocks of 200 bytes, from it in the
// blocks it announces; each block answered with one byte, 0x05 taken or 0x06 send again.
#include "server/controller/CSerialInterface.h"
#include "server/controller/ControllerWords.h"
#include "server/controller/PConnectionEvents.h"
#include "server/controller/ProtocolText.h"

#include <algorithm>

using qx::protocol::IntText;
namespace ctrl = qx::ctrl;

namespace {

constexpr int kSerialTries = 6;
constexpr char kBlockTaken = 0x05;
constexpr char kBlockRefused = 0x06;

}  // namespace

// Sends the data as one exchange on the protocol thread: the import header if wanted, the block
// header, then the numbered blocks. Each message waits for its answer before the next goes out,
// and the first failure skips the rest.
bool CSerialInterface::TransferBlock(const char* data, std::size_t length, bool importFlag, int timeoutMs,
                                     bool withHeader)
{
    if (!IsOpen())
        return false;
    bool first = true;
    bool ok = true;
    std::string reply;
    if (withHeader) {
        ok = Exchange(std::string(ctrl::kImport) + (importFlag ? "1:" : "0:"), true, timeoutMs, reply);
        first = false;
    }
    // Rounds up: 450 bytes give (450 + 199) / 200 = 3 blocks. A length of 0 gives no blocks, and
    // only the headers are sent.
    const std::size_t count = (length + kBlockSize - 1) / kBlockSize;
    const int blocks = static_cast<int>(count);
    // The controller reads the third field as the block size, not as the length.
    const std::string header =
        std::string(ctrl::kBlock) + IntText(kBlockSize) + ":" + IntText(blocks) + ":" + IntText(kBlockSize) + ":";
    const auto deliver = [&](std::string_view message) {
        for (int attempt = 0; attempt < kSerialTries; ++attempt) {
            if (!Exchange(message, first, timeoutMs, reply))
                return false;
            first = false;
            // An answer other than 0x05, an empty one included, sends the same message again, up
            // to six tries in all.
            if (!reply.empty() && reply[0] == kBlockTaken)
                return true;
        }
        return false;
    };
    ok = ok && deliver(header);
    for (std::size_t j = 1; ok && j <= count; ++j) {
        // Blocks count from 1, offsets from 0: of 450 bytes, block 3 starts at 400 and carries the
        // remaining 50 after its "3:".
        const std::size_t from = (j - 1) * kBlockSize;
        std::string block = IntText(static_cast<long>(j)) + ":";
        block.append(data + from, std::min(kBlockSize, length - from));
        ok = deliver(block);
        if (ok && Connection())
            Connection()->NotifyProgress(static_cast<int>(j) + 1, blocks);
    }
    if (!first || withHeader)
        m_pThread->EndExchange(timeoutMs);
    return ok;
}

// Works inside an exchange the caller has opened and must end, as SendAndWait does, so its answers
// are queued as continuations. On failure data is empty and length 0; no partial transfer is
// handed out.
bool CSerialInterface::ReceiveBlocks(std::string_view header, std::string& data, std::size_t& length, int timeoutMs)
{
    data.clear();
    length = 0;
    const auto announced = qx::protocol::ReadBlockHeader(header);
    // What the controller announces is checked before anything is allocated.
    if (!announced || !announced->Fits(Settings().maxBulk)) {
        Log("bulk header " + std::string(header) + " refused");
        return false;
    }
    const int size = announced->size;
    const int count = announced->count;
    // Both factors are widened before the multiplication, so the product is not formed in int.
    // Three blocks of 200 allow 600 bytes in total.
    const std::size_t cap = static_cast<std::size_t>(size) * static_cast<std::size_t>(count);
    // Accepts the header; the first block is then awaited as the reply to this byte.
    if (!m_pThread->QueueSend(std::string_view(&kBlockTaken, 1), timeoutMs, true, true))
        return false;
    int errors = 0;
    for (int expected = 1; expected <= count;) {
        std::string block;
        if (!m_pThread->TakeReply(timeoutMs, block)) {
            data.clear();
            return false;
        }
        const std::size_t colon = block.find(':');
        const auto number = qx::protocol::ScanInt(block);
        // The colon is tested first because the sizes after it are reckoned from its position.
        // With "2:" and 200 bytes, colon is 1 and the payload 202 - 1 - 1 = 200. The number must
        // be the expected one, so a repeated block is refused and not appended twice.
        const bool good = colon != std::string::npos && number && *number == expected &&
                          block.size() - colon - 1 <= static_cast<std::size_t>(size) &&
                          data.size() + block.size() - colon - 1 <= cap;
        if (good) {
            data.append(block, colon + 1, std::string::npos);
            ++expected;
        } else if (++errors >= kSerialTries) {
            data.clear();
            return false;
        }
        // A refused block leaves expected unchanged, so the same number is awaited again.
        if (!m_pThread->QueueSend(std::string_view(good ? &kBlockTaken : &kBlockRefused, 1), timeoutMs, true, true)) {
            data.clear();
            return false;
        }
        if (good && Connection())
            Connection()->NotifyProgress(expected, count);
    }
    length = data.size();
    return true;
}
