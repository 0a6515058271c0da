/*
 * Reads and writes record fields that end in a colon. ReadField takes the raw text before the
 * colon, and ReadIntField and ReadName build on it; WriteName produces the form that ReadName
 * takes. The readers collect into locals and assign the result as their last step.
 */
#include "core/orders/internal/VariantRecord.h"

#include "core/orders/internal/OrderText.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"

namespace qx::order {

void WriteName(COStream& os, std::string_view text)
{
    // The length counts the bytes between the colons, so "ab:c" is written as "4:ab:c:".
    os.WriteUInt64(text.size());
    os.WriteChar(':');
    os.WriteBytes(text.data(), text.size());
    os.WriteChar(':');
}

bool ReadField(CIStream& is, std::string& out, std::size_t maxLen)
{
    std::string field;
    is.ReadToken(field, ':', maxLen);
    if (is.fail())
        return false;
    out = std::move(field);
    return true;
}

bool ReadIntField(CIStream& is, std::int32_t& value, std::size_t maxLen)
{
    std::string field;
    std::int32_t v = 0;
    if (!ReadField(is, field, maxLen))
        return false;
    if (!ParseInt(field, v)) {
        is.setstate(CIStream::failbit);
        return false;
    }
    value = v;
    return true;
}

bool ReadName(CIStream& is, std::string& out, std::size_t maxDigits)
{
    std::string field;
    if (!ReadField(is, field, maxDigits))
        return false;
    std::uint64_t length = 0;
    bool digits = !field.empty();
    // Signs are refused here, unlike in ReadIntField. With the default of 7 digits the length
    // stays at or below 9999999, so the sum cannot overflow.
    for (char c : field) {
        if (c < '0' || c > '9') {
            digits = false;
            break;
        }
        length = length * 10 + static_cast<unsigned>(c - '0');
    }
    if (!digits) {
        is.setstate(CIStream::failbit);
        return false;
    }
    std::string bytes;
    is.ReadBytes(bytes, static_cast<std::size_t>(length));  // memory grows only with what arrives
    if (is.fail())
        return false;
    // The closing colon also proves that the length matched the bytes.
    is.Expect(':');
    if (is.fail())
        return false;
    out = std::move(bytes);
    return true;
}

}  // namespace qx::order
