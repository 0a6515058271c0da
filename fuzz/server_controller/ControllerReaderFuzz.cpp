// What the controller sends on the event channel, read by the server: frames cut at any
// point (pending bytes stay bounded), then every message through the dispatch rules
// ("Init:" records, counters, states, the generic handler).
#include "server/controller/PPCInterface.h"
#include "server/controller/ProtocolText.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

class QuietEndpoint : public PPCInterface {
public:
    QuietEndpoint() : PPCInterface(nullptr, "fuzz", 2233) { SetLog([](const std::string&) {}); }
    void Close() override {}
    bool IsOpen() override { return true; }
    bool Open() override { return true; }
    bool Send(std::string_view, int) override { return true; }
    bool SendAndWait(std::string_view, int, std::string&, std::size_t&) override { return false; }
    bool TransferBlock(const char*, std::size_t, bool, int, bool) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::size_t kCap = 4096;
    qx::protocol::FrameExtractor extractor(kCap);
    QuietEndpoint endpoint;
    // The first byte decides where the reads are cut.
    const std::size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
    for (std::size_t at = 1; at < size; at += piece) {
        const auto result = extractor.Feed(input.substr(at, piece));
        if (extractor.Pending() > kCap + 32)
            std::abort();
        for (const auto& message : result.messages) {
            if (message.size() > kCap)
                std::abort();
            endpoint.DispatchEvent(message, piece);
        }
        if (result.fatal)
            break;
    }
    endpoint.ReadInit(input);
    return 0;
}
