#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading the controller's texts on the server side: numbers as "%d" reads them, frames
// "<n>:<n - 1 bytes>" with overflow-checked, capped lengths.
namespace qx::protocol {

// "%d" of the text's start: blanks, a sign, digits; none without a digit. Values past the
// int range give none.
std::optional<int> ScanInt(std::string_view text);
// The whole text is an integer (what a setting command may send).
std::optional<long> WholeInt(std::string_view text);
std::string IntText(long value);

// Fields of a reply, each closed by ':'. The next field, taken from rest with its ':';
// none (rest unchanged) when no ':' follows.
std::optional<std::string_view> NextField(std::string_view& rest);
// The same for records whose last field may lack its ':': the whole rest then (rest empty).
std::string_view NextFieldOrRest(std::string_view& rest);
// A count or length field: only decimal digits, in the int range.
std::optional<int> CountField(std::string_view field);

// The header of a block transfer, "Block:<size>:<count>[:<total>]".
struct BlockHeader {
    int size = 0;         // bytes a block
    int count = 0;        // blocks
    long long total = -1;  // bytes in all, -1 when not announced or not a number
    // At least one byte a block, no negative count, and no more than cap bytes in all.
    bool Fits(std::size_t cap) const;
};
// Size and count as "%d" reads them; none without both. The header starts with "Block:".
std::optional<BlockHeader> ReadBlockHeader(std::string_view header);

enum class FrameStatus { Complete, Incomplete, Malformed, TooLong };

// The first frame of the buffer. Malformed: no number before ':' (within 20 characters) or a
// length of 1 or less; TooLong: a length over cap (or past any integer).
FrameStatus FirstFrame(std::string_view buffer, std::size_t cap, std::string_view& message, std::size_t& used);

// Frames of a stream read piece by piece: a frame cut by a read waits for the next one.
class FrameExtractor {
public:
    explicit FrameExtractor(std::size_t cap) : m_cap(cap) {}
    struct Result {
        std::vector<std::string> messages;
        bool fatal = false;  // a length over the cap: the link must close
        bool dropped = false;  // a malformed length dropped the rest of this read
    };
    Result Feed(std::string_view bytes);
    std::size_t Pending() const { return m_pending.size(); }
    void Clear() { m_pending.clear(); }

private:
    std::size_t m_cap;
    std::string m_pending;
};

}  // namespace qx::protocol
