#include "client/engine/Unicode.h"

#include <limits>

namespace qx::client::Unicode {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `i`, or 0 when the bytes there are malformed; `skip`
// then receives how many bytes the one replacement character stands for (the maximal
// subpart of a sequence, at least 1).
std::size_t SequenceAt(std::string_view s, std::size_t i, std::size_t& skip) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    skip = 1;
    if (b0 < 0x80) return 1;
    std::size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;  // no encoded surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        if (i + k >= s.size()) return 0;
        const unsigned char b = byte(i + k);
        const unsigned char l = k == 1 ? lo : 0x80;
        const unsigned char h = k == 1 ? hi : 0xBF;
        if (b < l || b > h) return 0;
        skip = k + 1;
    }
    return need + 1;
}

// Calls f(run) for each longest run of well-formed sequences and f(replacement) for each
// malformed sequence, in order.
template <typename F>
void ForEachRun(std::string_view s, F&& f) {
    std::size_t runStart = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t skip = 1;
        const std::size_t n = SequenceAt(s, i, skip);
        if (n != 0) {
            i += n;
            continue;
        }
        if (i > runStart) f(s.substr(runStart, i - runStart));
        f(std::string_view(kReplacement, 3));
        i += skip;
        runStart = i;
    }
    if (i > runStart) f(s.substr(runStart, i - runStart));
}

int32_t Clamp(std::size_t n) {
    return n > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())
               ? std::numeric_limits<int32_t>::max()
               : static_cast<int32_t>(n);
}

}  // namespace

std::string Sanitize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    ForEachRun(text, [&](std::string_view run) { out.append(run); });
    return out;
}

bool Utf8ToString(std::string_view bytes, int32_t count, std::string& text) {
    if (count <= 0 || static_cast<std::size_t>(count) > bytes.size()) return false;
    text = Sanitize(bytes.substr(0, static_cast<std::size_t>(count)));
    return true;
}

std::vector<uint8_t> StringToUtf8(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size());
    ForEachRun(text, [&](std::string_view run) { out.insert(out.end(), run.begin(), run.end()); });
    return out;
}

int32_t Utf8ByteLength(std::string_view value) {
    std::size_t n = 0;
    ForEachRun(value, [&](std::string_view run) { n += run.size(); });
    return Clamp(n);
}

int32_t Utf16Length(std::string_view text) {
    std::size_t n = 0;
    // Every byte but a continuation byte starts a character; four-byte ones take two units.
    ForEachRun(text, [&](std::string_view run) {
        for (const char c : run) {
            const auto b = static_cast<unsigned char>(c);
            n += (b & 0xC0) != 0x80 ? 1 : 0;
            n += b >= 0xF0 ? 1 : 0;
        }
    });
    return Clamp(n);
}

}  // namespace qx::client::Unicode
