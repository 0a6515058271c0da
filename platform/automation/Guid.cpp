/*
 * Converts identifiers between their braced text and 16 bytes. The bytes keep the order of the
 * text, so Parse and ToString mirror each other without swapping any group.
 */
#include "platform/automation/Guid.h"

namespace qx {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

const Guid IID_IUnknown = Guid::FromText("{00000000-0000-0000-C000-000000000046}");
const Guid IID_IDispatch = Guid::FromText("{00020400-0000-0000-C000-000000000046}");

std::optional<Guid> Guid::Parse(std::string_view text)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return std::nullopt;
    Guid guid;
    std::size_t byte = 0;
    // Dashes stand at 9, 14, 19 and 24, and the groups between them have even lengths, so a digit
    // pair does not straddle one. The 32 digits fill exactly 16 bytes, and i + 1 reaches 36 at
    // most, before the closing brace.
    for (std::size_t i = 1; i < 37;) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The first digit is the high half: "C0" gives 12 * 16 + 0 = 192.
        guid.bytes[byte++] = static_cast<uint8_t>(high * 16 + low);
        i += 2;
    }
    return guid;
}

Guid Guid::FromText(std::string_view text)
{
    return Parse(text).value_or(Guid{});
}

std::string Guid::ToString() const
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "{";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Groups of 4, 2, 2, 2 and 6 bytes put the dashes before bytes 4, 6, 8 and 10.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    text += '}';
    return text;
}

bool Guid::IsNull() const
{
    for (uint8_t b : bytes)
        if (b != 0)
            return false;
    return true;
}

}  // namespace qx
