#include "dexvelin/internal/ModGen.h"

#include <unistd.h>

#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "dexvelin/internal/RuntimeError.h"

namespace ModGen {

using qx::dexvelin::ErrorCode;
using qx::dexvelin::RuntimeError;

std::string sZeroPad(int16_t length, const std::string& text) {
    if (length < 0) throw RuntimeError(ErrorCode::InvalidCall);
    const auto n = static_cast<std::size_t>(length);
    if (text.size() < n) return std::string(n - text.size(), '0') + text;
    return text.substr(0, n);
}

void SplitColorBytes(int32_t value, uint8_t& b0, uint8_t& b1, uint8_t& b2, uint8_t& b3) {
    const auto v = static_cast<uint32_t>(value);
    b0 = static_cast<uint8_t>(v & 0xFFu);
    b1 = static_cast<uint8_t>((v >> 8) & 0xFFu);
    b2 = static_cast<uint8_t>((v >> 16) & 0xFFu);
    b3 = static_cast<uint8_t>((v >> 24) & 0xFFu);
}

namespace {

// Search and replace again from the start after every replacement, in one pass: the text
// before an occurrence holds no occurrence, so a new one can only end in what comes after.
// Finished characters go to the output; the replacement is pushed back in front of the
// input still to come, and an occurrence is found as soon as its last character arrives.
std::string ReplaceRescanning(const std::string& text, const std::string& search,
                              const std::string& replacement) {
    std::string done;
    done.reserve(text.size());
    std::vector<char> pending;  // the input still to come, reversed
    pending.assign(text.rbegin(), text.rend());
    const std::size_t m = search.size();
    while (!pending.empty()) {
        done.push_back(pending.back());
        pending.pop_back();
        if (done.size() >= m &&
            std::memcmp(done.data() + done.size() - m, search.data(), m) == 0) {
            done.resize(done.size() - m);
            pending.insert(pending.end(), replacement.rbegin(), replacement.rend());
        }
    }
    return done;
}

}  // namespace

void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement) {
    if (text.empty() || search.empty()) return;
    const bool searchInReplacement =
        !replacement.empty() && replacement.find(search) != std::string::npos;
    if (!searchInReplacement) {
        if (text.find(search) != std::string::npos)
            text = ReplaceRescanning(text, search, replacement);
        return;
    }
    // The search goes on behind each inserted replacement, so only the original text is searched.
    std::string result;
    std::size_t from = 0;
    for (std::size_t p = text.find(search); p != std::string::npos; p = text.find(search, from)) {
        result.append(text, from, p - from);
        result += replacement;
        from = p + search.size();
    }
    result.append(text, from, std::string::npos);
    text = std::move(result);
}

int32_t SplitText(const std::string& text, qx::dexvelin::StringArray& parts, char delimiter) {
    parts.ReDim(0, 0);
    if (text.empty()) return 0;
    int32_t n = 0;
    std::size_t from = 0;
    const std::size_t end = text.back() == delimiter ? text.size() : text.size() + 1;
    while (from < end) {
        std::size_t p = text.find(delimiter, from);
        if (p == std::string::npos) p = text.size();  // the appended delimiter
        ++n;
        parts.ReDimPreserve(n);
        parts[n] = text.substr(from, p - from);
        from = p + 1;
    }
    return n;
}

bool FileNotEmpty(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return S_ISREG(st.st_mode) && st.st_size > 0;
}

void RemoveFile(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return;
    ::unlink(path.c_str());  // unlink never removes a folder
}

}  // namespace ModGen
