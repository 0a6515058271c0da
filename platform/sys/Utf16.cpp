/*
 * Converts between UTF-8 and UTF-16 and checks UTF-8. DecodeUtf8 is the one strict decoder behind
 * the conversion, the prefix length and the check, so they agree on what a character is and what
 * is broken. The conversions put U+FFFD for broken input and go on, while IsValidUtf8 stops at the
 * first error.
 */
#include "platform/sys/Utf16.h"

#include <cstdint>
#include <cstring>

namespace qx::platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character at text[i]; i moves past it. Overlong forms, surrogates and
// values above U+10FFFF count as broken (one byte, U+FFFD).
char32_t DecodeUtf8(std::string_view text, std::size_t& i, bool& ok)
{
    // Plain char may be signed, which would spoil the comparisons and shifts.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    ok = true;
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    // extra is the number of bytes after the lead. C0 and C1 could only begin overlong forms, F5
    // and above only values past U+10FFFF, and 80 to BF cannot lead; they give -1.
    int extra = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 && lead <= 0xEF ? 2 : lead >= 0xC2 && lead <= 0xDF ? 1 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
        ok = false;
        ++i;
        return kReplacement;
    }
    // Keeps the lead's value bits: five, four or three for one, two or three further bytes. E2 82
    // AC starts with 2, becomes 0x82, then 0x20AC.
    char32_t cp = lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char next = byte(i + static_cast<std::size_t>(k));
        if ((next & 0xC0) != 0x80) {
            ok = false;
            // Skips only the lead, as the unexpected byte may start a character itself: C3 41
            // gives U+FFFD and then "A".
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // The smallest value that needs each length; anything lower is an overlong form, such as E0 80
    // 80 for 0.
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ok = false;
        ++i;
        return kReplacement;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUtf8(out, unit);  // a lone surrogate becomes U+FFFD there
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool ok = true;
        // ok is not needed, since a broken byte already comes back as U+FFFD. Each call moves i by
        // at least one, so the loop ends.
        char32_t cp = DecodeUtf8(text, i, ok);
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            // DecodeUtf8 never returns a surrogate, so a single unit is a whole character.
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// A broken byte counts as one character.
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t characters)
{
    std::size_t i = 0;
    for (std::size_t n = 0; n < characters && i < text.size(); ++n) {
        bool ok = true;
        DecodeUtf8(text, i, ok);
    }
    return i;
}

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        // Runs of ASCII, most of any text, eight bytes at a time.
        std::uint64_t eight = 0;
        // One high bit among the eight bytes ends the run, whatever the byte order. memcpy allows
        // the read at unaligned positions.
        while (i + sizeof eight <= text.size() &&
               (std::memcpy(&eight, text.data() + i, sizeof eight), (eight & 0x8080808080808080u) == 0))
            i += sizeof eight;
        // DecodeUtf8 reads its first byte unchecked, so it must not be called at the end.
        if (i == text.size())
            break;
        bool ok = true;
        DecodeUtf8(text, i, ok);
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace qx::platform
