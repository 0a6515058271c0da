/*
 * Converts drawing text in two iconv steps: raw bytes to UTF-8, then UTF-8 to UTF-16 in the
 * machine's own byte order. The constructor picks the source charset and opens the handles; a null
 * m_toUtf8 means the bytes pass the first step unchanged. Both steps run through Convert, which
 * goes on behind bytes it cannot decode. The handles carry conversion state, so two threads must
 * not use one decoder at the same time.
 */
#include "dexvelin/internal/DxfTextDecoder.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "dexvelin/internal/RuntimeError.h"

namespace qx::dexvelin {
namespace {

// The byte order is named because plain "UTF-16" can make iconv put a byte order mark in front of
// the text.
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

iconv_t Handle(void* h) { return static_cast<iconv_t>(h); }

// Converts with iconv; an undecodable byte becomes the replacement (in the target form) and
// decoding goes on behind it.
void Convert(void* handle, std::string_view in, std::string& out, std::string_view replacement) {
    // Returns the handle to its initial state, so nothing left by an earlier text affects this
    // one.
    iconv(Handle(handle), nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[1024];
    while (srcLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t r = iconv(Handle(handle), &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (r != static_cast<std::size_t>(-1)) break;
        // A full buffer is no fault: src and srcLeft already stand at the first unconverted byte,
        // so the next round carries on there.
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (a sequence cut off at the end): skip one byte.
        out.append(replacement);
        // Skipping a single byte lets decoding resume as early as possible: the UTF-8 bytes E2 82
        // 41 give two replacements and then "A".
        ++src;
        --srcLeft;
        iconv(Handle(handle), nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    // A null input makes iconv write whatever it still holds back, such as the closing sequence of
    // a stateful charset.
    iconv(Handle(handle), nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
}

bool IsDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::string DxfTextDecoder::CharsetOfCodePage(const std::string& codePage) {
    std::string upper = codePage;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const std::string_view page = upper;
    for (std::string_view prefix : {"ANSI_", "DOS"}) {
        // "ansi_1252" gives "CP1252" and "DOS850" gives "CP850"; a bare "ANSI_" fails IsDigits and
        // ends as an empty result.
        if (page.substr(0, prefix.size()) == prefix && IsDigits(page.substr(prefix.size())))
            return "CP" + std::string(page.substr(prefix.size()));
    }
    if (page.substr(0, 8) == "ISO8859-" && IsDigits(page.substr(8)))
        return "ISO-8859-" + std::string(page.substr(8));
    return {};
}

DxfTextDecoder::DxfTextDecoder(const std::string& acadVersion, const std::string& codePage) {
    const iconv_t none = reinterpret_cast<iconv_t>(-1);
    m_toUtf16 = iconv_open(kUtf16, "UTF-8");
    if (m_toUtf16 == none) throw RuntimeError(ErrorCode::InvalidCall, "No UTF-16 conversion available");
    // Comparing as text works because the version names have equal length: "AC1015" sorts below
    // "AC1021".
    if (acadVersion >= "AC1021") return;  // UTF-8 drawing
    std::string charset = CharsetOfCodePage(codePage);
    if (!charset.empty()) m_toUtf8 = iconv_open("UTF-8", charset.c_str());
    if (charset.empty() || m_toUtf8 == none) m_toUtf8 = iconv_open("UTF-8", "CP1252");
    if (m_toUtf8 == none) {
        m_toUtf8 = nullptr;
        // The destructor does not run when a constructor throws, so the handle opened first is
        // closed here.
        iconv_close(Handle(m_toUtf16));
        throw RuntimeError(ErrorCode::InvalidCall, "No code page conversion available");
    }
}

DxfTextDecoder::~DxfTextDecoder() {
    if (m_toUtf8) iconv_close(Handle(m_toUtf8));
    iconv_close(Handle(m_toUtf16));
}

std::string DxfTextDecoder::ToUtf8(std::string_view bytes) {
    std::string out;
    if (m_toUtf8 == nullptr) {
        // Already UTF-8: put through the UTF-16 step's validation later; kept as is here.
        out.assign(bytes);
        return out;
    }
    out.reserve(bytes.size() + 8);
    Convert(m_toUtf8, bytes, out, kReplacementUtf8);
    return out;
}

std::u16string DxfTextDecoder::Utf8ToUtf16(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size() * 2);
    // Handed to Convert as raw bytes, already in the byte order that kUtf16 names.
    const char16_t replacement = u'\xFFFD';
    Convert(m_toUtf16, utf8, bytes,
            std::string_view(reinterpret_cast<const char*>(&replacement), sizeof replacement));
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t unit;
        std::memcpy(&unit, bytes.data() + 2 * i, 2);
        text[i] = unit;
    }
    return text;
}

std::size_t CharacterCount(const std::u16string& text) {
    std::size_t n = 0;
    // "A" followed by U+1F600 is three units but counts as 2.
    for (char16_t unit : text)
        if (unit < 0xDC00 || unit > 0xDFFF) ++n;  // a low surrogate ends a counted pair
    return n;
}

}  // namespace qx::dexvelin
