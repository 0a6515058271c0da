#include "core/persist/PPersistent.h"

#include "core/persist/AsciiChars.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/Clock.h"
#include "core/persist/Guid.h"
#include "core/persist/internal/TouchHook.h"

#include <charconv>
#include <cstring>
#include <optional>

namespace {

// The six stored fields of a time stamp, in record order.
int* StampField(struct tm& t, int i)
{
    int* fields[6] = {&t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec};
    return fields[i];
}

// A stamp made of the six stored fields; the other three are not stored.
struct tm StampOf(const int (&values)[6])
{
    struct tm t {};
    for (int i = 0; i < 6; ++i)
        *StampField(t, i) = values[i];
    t.tm_isdst = -1;
    return t;
}

// Byte-wise, as the tags have always been compared: "V1.10" and "V2" are newer.
bool IsNewerThanOurs(std::string_view tag)
{
    return tag.compare(PPersistent::kTrailerVersion) > 0;
}

// A packed stamp's fields, lowest first: each keeps value - low in its bits.
// The ranges hold every stamp of the clock (a leap second included) with room
// to spare; the year takes the rest of the 63 bits.
struct PackedField {
    int tm::*field;
    int bits;
    int low;
};
constexpr PackedField kPackedFields[] = {
    {&tm::tm_sec, 6, 0},  {&tm::tm_min, 6, 0},    {&tm::tm_hour, 5, 0},
    {&tm::tm_mday, 5, 0}, {&tm::tm_mon, 4, 0},    {&tm::tm_wday, 3, 0},
    {&tm::tm_yday, 9, 0}, {&tm::tm_isdst, 2, -1}, {&tm::tm_year, 23, -(1 << 22)},
};

constexpr int PackedBits()
{
    int bits = 0;
    for (const PackedField& f : kPackedFields)
        bits += f.bits;
    return bits;
}
static_assert(PackedBits() == 63);

// The packed numbers of a stamp, or none when a field lies outside its range.
constexpr std::optional<std::uint64_t> PackStamp(const struct tm& t)
{
    std::uint64_t packed = 0;
    int shift = 0;
    for (const PackedField& f : kPackedFields) {
        const std::int64_t value = std::int64_t{t.*f.field} - f.low;
        if (value < 0 || value >= (std::int64_t{1} << f.bits))
            return std::nullopt;
        packed |= static_cast<std::uint64_t>(value) << shift;
        shift += f.bits;
    }
    return packed;
}

constexpr struct tm NoStamp()
{
    struct tm t {};
    t.tm_isdst = -1;
    return t;
}

constexpr struct tm UnpackStamp(std::uint64_t packed)
{
    struct tm t {};
    int shift = 0;
    for (const PackedField& f : kPackedFields) {
        t.*f.field = static_cast<int>((packed >> shift) & ((std::uint64_t{1} << f.bits) - 1)) + f.low;
        shift += f.bits;
    }
    return t;
}

template <class Stamp>
void StampNow(Stamp& stamp)
{
    struct tm now {};
    if (GetCurrentLocalTime(now) != kNoTime)
        stamp.Set(now);
}

}  // namespace

struct tm PPersistent::Stamp::Get() const
{
    static_assert(PackStamp(NoStamp()) == kDefault);
    const struct tm* block = m_Word.GetFirst();
    return block != nullptr ? *block : UnpackStamp(m_Word.GetSecond());
}

void PPersistent::Stamp::Set(const struct tm& t)
{
    if (const std::optional<std::uint64_t> packed = PackStamp(t))
        m_Word.SetSecond(*packed);
    else
        m_Word.SetFirst(Own(t));
}

struct tm* PPersistent::Stamp::Own(const struct tm& t)
{
    // Only the nine numbers: a stamp keeps no zone.
    auto* block = new tm();
    block->tm_sec = t.tm_sec;
    block->tm_min = t.tm_min;
    block->tm_hour = t.tm_hour;
    block->tm_mday = t.tm_mday;
    block->tm_mon = t.tm_mon;
    block->tm_year = t.tm_year;
    block->tm_wday = t.tm_wday;
    block->tm_yday = t.tm_yday;
    block->tm_isdst = t.tm_isdst;
    return block;
}

// Every geometry object of a template carries this base: its size decides
// the heap step of each of them.
static_assert(sizeof(void*) != 8 || sizeof(PPersistent) == 48);

PPersistent::PPersistent(CPerDatabase* database) : m_pDatabase(database) {}

PPersistent::~PPersistent() = default;

const PPersistent::Extra& PPersistent::NoExtra()
{
    static const Extra none;
    return none;
}

PPersistent::Extra& PPersistent::MakeRare()
{
    if (!m_pExtra)
        m_pExtra = std::make_unique<Extra>();
    return *m_pExtra;
}

void PPersistent::SetName(std::string_view name)
{
    if (m_pExtra || !name.empty())
        MakeRare().name.assign(name);
}

void PPersistent::WriteTrailer(COStream& os) const
{
    os.WriteString(kTrailerVersion).WriteChar(':');
    struct tm stamp = m_tTimeStamp.Get();
    for (int i = 0; i < 6; ++i)
        os.WriteInt(*StampField(stamp, i)).WriteChar(':');
}

void PPersistent::Store(COStream& os)
{
    if (!IsWriteNothing() && IsTrailerInStream())
        WriteTrailer(os);
    SetWriteNothing(false);
    // A record cut short by its device was not stored.
    if (!os.fail())
        SetModified(false);
}

namespace {

// A trailer in the form Store writes it: a tag no newer than ours (or none) and six
// integers of at most nine digits, each followed by ':'.
struct PlainTrailer {
    int values[6];
    std::size_t length;
};

// The trailer at the start of ahead when it has that form; none for anything else
// (cut off, white space, signs, other separators, longer numbers, a newer tag), which
// the general reader then takes as it comes.
std::optional<PlainTrailer> ParsePlainTrailer(std::string_view ahead)
{
    constexpr std::string_view ours = "V1.1:";
    static_assert(ours.substr(0, 4) == PPersistent::kTrailerVersion);
    std::size_t at = 0;
    if (ahead.starts_with(ours)) {
        at = ours.size();
    } else if (!ahead.empty() && ahead[0] == 'V') {
        const std::string_view tag = ahead.substr(0, PPersistent::kMaxVersionTag + 1);
        const std::size_t colon = tag.find(':');
        if (colon == std::string_view::npos || tag.substr(0, colon).find('\0') != std::string_view::npos ||
            IsNewerThanOurs(tag.substr(0, colon)))
            return std::nullopt;
        at = colon + 1;
    }
    PlainTrailer trailer{};
    for (int& value : trailer.values) {
        const bool negative = at < ahead.size() && ahead[at] == '-';
        if (negative)
            ++at;
        const std::size_t digits = at;
        int magnitude = 0;
        while (at < ahead.size() && qx::IsDigit(ahead[at]) && at - digits < 9)
            magnitude = magnitude * 10 + (ahead[at++] - '0');
        if (at == digits || at >= ahead.size() || ahead[at] != ':')
            return std::nullopt;
        value = negative ? -magnitude : magnitude;
        ++at;
    }
    trailer.length = at;
    return trailer;
}

}  // namespace

bool PPersistent::ReadTrailer(CIStream& is)
{
    // Nearly every trailer is one Store wrote, and at hand: taken in one step.
    if (const std::optional<PlainTrailer> plain = ParsePlainTrailer(is.Buffered())) {
        m_tTimeStamp.Set(StampOf(plain->values));
        is.Skip(plain->length);
        return true;
    }
    int next = is.PeekChar();
    if (next == 'V') {
        char tag[kMaxVersionTag + 1];
        if (!is.ReadToken(tag, sizeof tag, ':'))
            return false;
        if (IsNewerThanOurs(tag)) {
            is.setstate(CIStream::failbit);
            return false;
        }
    } else if (next < 0 || !(qx::IsDigit(static_cast<char>(next)) || next == '-' || next == '+')) {
        return true;  // a record without a trailer keeps its stamp
    }
    int values[6];
    for (int& value : values) {
        std::int32_t v = 0;
        if (!is.ReadInt(v))
            return false;
        value = v;
        if (is.ReadChar() < 0)
            return false;
    }
    m_tTimeStamp.Set(StampOf(values));
    return true;
}

void PPersistent::Restore(CIStream& is)
{
    if (IsTrailerInStream())
        ReadTrailer(is);
    SetOwnFile(false);
}

bool PPersistent::SetTimeStampFromTextEnd(std::string_view text)
{
    std::size_t end = text.size();
    while (end > 0 && qx::IsSpace(text[end - 1]))
        --end;
    auto parse = [&]() -> bool {
        if (end == 0 || text[end - 1] != ':')
            return false;
        std::size_t colon = end - 1;  // the ':' behind the current field
        int values[6];
        for (int k = 5; k >= 0; --k) {
            std::size_t start = colon;
            while (start > 0 && qx::IsDigit(text[start - 1]) && colon - start < 11)
                --start;
            if (start == colon)
                return false;
            if (start > 0 && text[start - 1] == '-')
                --start;
            auto r = std::from_chars(text.data() + start, text.data() + colon, values[k]);
            if (r.ec != std::errc{} || r.ptr != text.data() + colon)
                return false;
            if (start == 0 || text[start - 1] != ':')
                return false;
            colon = start - 1;
        }
        // The tag runs from its 'V' to the ':' before the first integer.
        std::size_t v = colon;
        while (v > 0 && colon - v < kMaxVersionTag && text[v - 1] != 'V' && text[v - 1] != ':')
            --v;
        if (v == 0 || text[v - 1] != 'V')
            return false;
        if (IsNewerThanOurs(text.substr(v - 1, colon - (v - 1))))
            return false;
        m_tTimeStamp.Set(StampOf(values));
        return true;
    };
    if (parse())
        return true;
    StampNow(m_tTimeStamp);
    return false;
}

void PPersistent::ReadUuid(CIStream& is)
{
    char uuid[kUuidLength + 1];
    if (is.ReadToken(uuid, sizeof uuid, ':'))
        SetUuid(uuid);
}

void PPersistent::SetUuid(const char* text)
{
    if (!text)
        m_Uuid.reset();
    else
        SetUuid(std::string_view(text, strnlen(text, kUuidLength)));
}

void PPersistent::SetUuid(std::string_view text)
{
    if (text.empty())
        m_Uuid.reset();
    else
        m_Uuid = text.substr(0, kUuidLength);
}

void PPersistent::SetNewUuid()
{
    unsigned char bytes[16];
    if (NewGuidBytes(bytes))
        m_Uuid.SetGuid(bytes);
    else
        m_Uuid.reset();
}

bool PPersistent::SetAttribute(std::string_view name, const char* text)
{
    if (name != "UUID")
        return false;
    SetUuid(text);
    return true;
}

void PPersistent::Assign(const PPersistent& other)
{
    if (&other == this)
        return;
    SetName(other.GetName());
    m_tTimeStamp = other.m_tTimeStamp;
}

void PPersistent::CopyHeader(const PPersistent& source)
{
    if (&source == this)
        return;
    m_tTimeStamp = source.m_tTimeStamp;
    SetChangeCount(source.GetChangeCount());
    m_Uuid = source.m_Uuid;
    SetName(source.GetName());
}

void PPersistent::Touch(const struct tm* time, std::int64_t changeCount)
{
    if (time)
        m_tTimeStamp.Set(*time);
    else
        StampNow(m_tTimeStamp);
    if (changeCount >= 0)
        SetChangeCount(changeCount);
    else if (m_pDatabase)
        SetChangeCount(qx::NextChangeCountOf(*m_pDatabase));
    SetModified(true);
    if (m_pDatabase)
        qx::EntryTouched(*m_pDatabase, *this);
}
