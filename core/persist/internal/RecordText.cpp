#include "core/persist/internal/RecordText.h"

#include "core/persist/AsciiChars.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"

namespace qx {

namespace {

// A copied text up to this length gets its block before its bytes are read.
constexpr std::size_t kMaxUpfrontBlock = std::size_t{64} << 10;

}  // namespace

void WriteLengthText(COStream& os, std::string_view text)
{
    os.WriteUInt64(text.size());
    os.WriteChar(':');
    os.WriteBytes(text.data(), text.size());
    os.WriteChar(':');
}

bool ReadPlainUInt(CIStream& is, std::uint64_t& value)
{
    const int first = is.PeekChar();
    if (first < 0 || !IsDigit(static_cast<char>(first))) {
        is.setstate(StreamState::failbit);
        return false;
    }
    // Each read clears the failure of the one before: a number past 64 bits must
    // fail here, not vanish behind the ':' that follows it.
    std::uint64_t v = 0;
    if (!is.ReadUInt64(v) || !is.Expect(':'))
        return false;
    value = v;
    return true;
}

bool ReadLengthText(CIStream& is, std::string& out, std::size_t maxLen)
{
    std::uint64_t len = 0;
    if (!ReadPlainUInt(is, len))
        return false;
    if (len > maxLen) {
        is.setstate(StreamState::failbit);
        return false;
    }
    std::string bytes;
    if (!is.ReadBytes(bytes, static_cast<std::size_t>(len)) || !is.Expect(':'))
        return false;
    out = std::move(bytes);
    return true;
}

bool ReadLengthText(CIStream& is, LengthText& out, std::size_t maxLen)
{
    std::uint64_t len = 0;
    if (!ReadPlainUInt(is, len))
        return false;
    if (len > maxLen) {
        is.setstate(StreamState::failbit);
        return false;
    }
    const auto n = static_cast<std::size_t>(len);
    if (n >= kMinSharedText) {
        if (auto shared = is.TakeShared(n, ':')) {
            out = {std::move(shared), n};
            return true;
        }
    }
    if (n <= kMaxUpfrontBlock) {
        // Short enough to be made before the bytes are seen.
        auto block = std::make_shared_for_overwrite<char[]>(n + 1);
        if (!is.ReadBytes(block.get(), n) || !is.Expect(':'))
            return false;
        block[n] = '\0';
        out = {std::move(block), n};
        return true;
    }
    // Grows with what arrives: a damaged length costs no more than the data behind it.
    auto text = std::make_shared<std::string>();
    if (!is.ReadBytes(*text, n) || !is.Expect(':'))
        return false;
    out = {std::shared_ptr<char[]>(text, text->data()), n};
    return true;
}

}  // namespace qx
