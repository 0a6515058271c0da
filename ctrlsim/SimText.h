#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The simulator's own reading and writing of the controller's texts: frames with a decimal
// length, ":"-closed fields, numbers in the C locale. Written apart from the product's
// protocol code on purpose, so that a misreading shared by both sides cannot hide.
namespace qx::sim {

struct FrameCut {
    enum class Kind { Frame, Incomplete, Error };
    Kind kind = Kind::Incomplete;
    std::string_view message;  // into the buffer given
    std::size_t used = 0;      // bytes the frame took, length field included
    std::string error;
};

// How a peer counts the length field of its frames.
enum class LengthRule {
    MessagePlusOne,  // n = message length + 1 (commands, and everything the controller sends)
    Message,         // n = message length (the host's messages on the event socket)
};

// Cuts the first frame from the buffer: up to 20 digits, ":", the message. A length that is
// not a plain decimal number, one of 1 or less, or one whose message would pass cap is an error.
FrameCut CutFrame(std::string_view buffer, std::size_t cap, LengthRule rule);

// Cuts the first frame of the CAN gateway's stream. As FrameCut, and also a whole SDO read
// "<N>:4:node:index:sub:size", whose N counts the size although those bytes never come.
FrameCut CutCanFrame(std::string_view buffer, std::size_t cap);

// The controller's frame: "<len + 1>:" + message.
std::string MakeFrame(std::string_view message);

// Plain unsigned decimal, whole text, no sign and no spaces.
std::optional<std::uint64_t> ReadUnsigned(std::string_view text);
// Optional leading '-', then as ReadUnsigned.
std::optional<std::int64_t> ReadSigned(std::string_view text);
std::string NumberText(std::int64_t value);
// "%.6f" in the C locale.
std::string FixedText(double value, int decimals);
std::optional<double> ReadDouble(std::string_view text);

// Reads ":"-closed fields one by one from a text.
class FieldReader {
public:
    explicit FieldReader(std::string_view text) : m_rest(text) {}
    // The next field up to its ':' (taken); none when no ':' follows.
    std::optional<std::string_view> Next();
    // Exactly n bytes followed by ':' (both taken).
    std::optional<std::string_view> Bytes(std::size_t n);
    std::optional<std::int64_t> NextNumber();
    std::string_view Rest() const { return m_rest; }
    bool AtEnd() const { return m_rest.empty(); }

private:
    std::string_view m_rest;
};

// The bytes of a file as they are on disk; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Bytes as printable text for logs and the record file: \xNN for the others.
std::string Printable(std::string_view bytes, std::size_t max = 200);

}  // namespace qx::sim
