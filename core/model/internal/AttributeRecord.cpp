/*
 * Writes and reads the block of named values at the start of a model record. Reading checks the
 * version tag, then the number of entries, then takes each entry as name, length and exactly that
 * many bytes. Each limit is checked before the data it governs is read, and the first mismatch
 * marks the stream as failed and ends the reading.
 */
#include "core/model/internal/AttributeRecord.h"

#include "core/model/internal/ValueText.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"

namespace qx::model {

namespace {

bool Fail(CIStream& is)
{
    is.setstate(CIStream::failbit);
    return false;
}

}  // namespace

// The entry "a" with the value "x:y" alone gives "V1:1:a:3:x:y:". The length tells the reader that
// the inner colon belongs to the value.
void WriteAttributeBlock(COStream& os, const AttributeList& list)
{
    os.WriteString(kRecordVersion).WriteChar(':');
    os.WriteUInt(static_cast<std::uint32_t>(list.size())).WriteChar(':');
    for (const auto& [name, value] : list) {
        os.WriteString(name).WriteChar(':');
        os.WriteUInt(static_cast<std::uint32_t>(value.size())).WriteChar(':');
        os.WriteBytes(value.data(), value.size()).WriteChar(':');
    }
}

// Ten characters are enough for the largest 32-bit value, 4294967295. out is written only on
// success.
bool ReadCount(CIStream& is, std::size_t maxValue, std::size_t& out)
{
    std::string text;
    if (!is.ReadToken(text, ':', 10))
        return Fail(is);
    uint32_t value = 0;
    if (!ParseUInt(text, value) || value > maxValue)
        return Fail(is);
    out = value;
    return true;
}

bool ReadAttributeBlock(CIStream& is, AttributeList& out, std::size_t maxCount, std::size_t maxValueLength)
{
    out.clear();
    std::string tag;
    if (!is.ReadToken(tag, ':', 50) || tag != kRecordVersion)
        return Fail(is);
    std::size_t count = 0;
    if (!ReadCount(is, maxCount, count))
        return false;
    // The count has already been held to maxCount, so a damaged record cannot ask for more room
    // than the caller allows.
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string name;
        if (!is.ReadToken(name, ':', kMaxAttributeName) || name.empty())
            return Fail(is);
        std::size_t length = 0;
        if (!ReadCount(is, maxValueLength, length))
            return false;
        std::string value;
        // The closing colon is checked after the counted bytes, so a length that does not fit the
        // value is noticed here and not in the next entry.
        if (!is.ReadBytes(value, length) || !is.Expect(':'))
            return Fail(is);
        out.emplace_back(std::move(name), std::move(value));
    }
    return true;
}

}  // namespace qx::model
