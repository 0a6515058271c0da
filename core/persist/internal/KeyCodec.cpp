/*
 * Makes keys fit between ':' and TAB separators and turns them back. Encoding appends byte by byte
 * to a string the caller may have begun; decoding takes a '%' pair for any byte value, not just
 * those the encoder escapes.
 */
#include "core/persist/internal/KeyCodec.h"

#include "core/persist/AsciiChars.h"

namespace qx {

namespace {
bool NeedsEscape(char c)
{
    // '%' itself must be escaped, or a key that reads "%3A" would decode to ":"; it is written
    // "%253A".
    return c == '%' || c == ':' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}
}  // namespace

void AppendEncodedKey(std::string& out, std::string_view key)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : key) {
        if (NeedsEscape(c)) {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
}

std::string EncodeKey(std::string_view key)
{
    std::string out;
    out.reserve(key.size());
    AppendEncodedKey(out, key);
    return out;
}

bool DecodeKey(std::string_view encoded, std::string& out)
{
    // Most keys have nothing escaped: the text itself, into the caller's string.
    if (encoded.find('%') == std::string_view::npos) {
        out.assign(encoded);
        return true;
    }
    // Built apart so that a bad escape further on leaves out unchanged.
    std::string result;
    result.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            result += encoded[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" fails here, "%41" gives 4 * 16 + 1 = 65, 'A'.
        if (i + 2 >= encoded.size())
            return false;
        const int hi = HexDigitValue(encoded[i + 1]);
        const int lo = HexDigitValue(encoded[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        result += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    out = std::move(result);
    return true;
}

}  // namespace qx
