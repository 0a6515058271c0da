// The 3964R block receiver on arbitrary line bytes, through the fake port: it never reads
// past what arrived, keeps at most 8191 bytes, and answers every block with DLE or NAK.
#include "platform/serial/CFakeSerialPort.h"
#include "server/controller/C3964ProtocolThread.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 16384)
        return 0;
    auto fake = std::make_unique<CFakeSerialPort>();
    CFakeSerialPort* port = fake.get();
    C3964ProtocolThread thread(std::move(fake), {});
    thread.Configure(true, true, 1, 1, 0, 0);
    port->Open("fuzz");
    port->Arrive(std::string(reinterpret_cast<const char*>(data), size));
    for (int round = 0; round < 64; ++round) {
        const auto result = thread.ReceiveBlock();
        const std::string written = port->TakeWritten();
        if (result == C3964ProtocolThread::Received::Block) {
            if (written != "\x10\x10" || thread.ReceivedCount() > C3964ProtocolThread::kReceiveMax)
                std::abort();
            char buffer[C3964ProtocolThread::kReceiveMax + 1];
            thread.ReadReceived(buffer, sizeof buffer);
        } else if (written.empty()) {
            break;  // nothing left to read
        } else if (written != "\x15" && written != "\x10\x15") {
            std::abort();
        }
    }
    return 0;
}
