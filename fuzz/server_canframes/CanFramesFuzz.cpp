// Gateway frames come from the network. Reading them may fail but never crash, allocate
// from a length field, or report a PDO with more bytes than its frame carried.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "server/cancontrol/CANFraming.h"
#include "server/cancontrol/CCANGatewayClient.h"

namespace {

class Bytes : public qx::can::ByteSource {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool WaitReadable(int) override { return true; }
    long Receive(char* out, std::size_t n) override
    {
        // Small pieces, as TCP segments would bring them.
        const std::size_t count = std::min({n, m_size - m_pos, std::size_t{7}});
        std::memcpy(out, m_data + m_pos, count);
        m_pos += count;
        return static_cast<long>(count);
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static std::size_t frameSize = 0;
    static CCANGatewayClient client({[](uint16_t, const uint8_t* bytes, uint32_t count) {
                                         if (!bytes || count > frameSize)
                                             std::abort();
                                     },
                                     {}});
    Bytes source(data, size);
    std::string payload;
    while (qx::can::ReadFrame(source, 0, payload) == qx::can::FrameResult::Ok) {
        if (payload.size() >= qx::can::kMaxFrameLength)
            std::abort();
        frameSize = payload.size();
        client.DispatchUnsolicited(payload);
    }
    return 0;
}
