#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The gateway's frames: a decimal length N, ':', then N - 1 payload bytes (N counts
// the ':'); every payload starts with a decimal type and ':'.
namespace qx::can {

// Longest frame taken from a gateway; longer ones are malformed (no allocation from the
// length field: the payload grows only with bytes that really arrived).
inline constexpr std::size_t kMaxFrameLength = 1 << 20;
// Bytes of the length field, the ':' included.
inline constexpr int kMaxLengthBytes = 30;
// Once a frame has begun, the rest of it must arrive within this time, over as many
// TCP segments as it takes.
inline constexpr int kFrameCompletionMs = 1000;

// Where frames come from: the socket, or memory for the fuzzer.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // True when a byte can be read within ms milliseconds (0: now).
    virtual bool WaitReadable(int ms) = 0;
    // Up to n bytes: their count, 0 at the end of the stream, -1 on an error.
    virtual long Receive(char* data, std::size_t n) = 0;
};

enum class FrameResult { Ok, TimedOut, Malformed, Closed };

// One frame within timeoutMs (for its first byte); payload receives its bytes.
FrameResult ReadFrame(ByteSource& source, int timeoutMs, std::string& payload);

// A frame around a payload: "<N>:" and the payload.
std::string MakeFrame(std::string_view payload);

// Reads a decimal number and its ':' from the front of text ("%d:"); advances text.
std::optional<int64_t> TakeNumber(std::string_view& text);

// A PDO report (type 102): identifier and bytes; null for another type or a
// malformed one (a length beyond the bytes that follow included).
struct PdoFrame {
    uint16_t id = 0;
    std::string_view data;
};
std::optional<PdoFrame> ParsePdo(std::string_view payload);

}  // namespace qx::can
