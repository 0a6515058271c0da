/*
 * Stores and loads object graphs in a binary form where classes and objects share one running
 * index. Storing appends to m_out; loading moves m_pos through m_in after NeedLoading has checked
 * the bytes left. WriteObject and ReadObject run the object's Serialize, which can call back into
 * the archive for nested objects, so both sides must give out indexes in the same order: a new
 * class, then the object, then its contents. Loaded objects stay in m_owned until Adopt moves them
 * to m_taken, and Forget marks those deleted after that.
 */
#include "platform/sys/BinArchive.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/sys/Utf16.h"

namespace qx::platform {

namespace {

constexpr std::uint16_t kNullTag = 0x0000;
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kBigObjectTag = 0x7FFF;
constexpr std::uint32_t kBigClassTag = 0x80000000u;
constexpr std::uint16_t kWideMarker = 0xFFFE;

static_assert(std::endian::native == std::endian::little, "the archive is written as the machine holds numbers");

}  // namespace

BinArchive::BinArchive(const ClassFactory& factory) : m_mode(Mode::Store), m_factory(factory) {}

BinArchive::BinArchive(std::span<const std::uint8_t> bytes, const ClassFactory& factory)
    : m_mode(Mode::Load), m_factory(factory), m_in(bytes)
{
    m_loaded.push_back(Loaded{});  // index 0: null
}

BinArchive::~BinArchive()
{
    // Objects taken live on without this archive.
    for (auto& [object, index] : m_taken)
        object->m_pTakenFrom = nullptr;
}

void BinArchive::Forget(ArchiveObject* object) noexcept
{
    auto it = m_taken.find(object);
    if (it == m_taken.end())
        return;
    // The entry stays in place, since removing it would shift the later indexes; the mark lets
    // ReadObject refuse references to it.
    m_loaded[it->second].object = nullptr;
    m_loaded[it->second].gone = true;
    m_taken.erase(it);
}

void BinArchive::Fail(ArchiveError::Cause cause, const std::string& detail) const
{
    // For a bad tag or length the position lies behind the bytes at fault, as they have been read
    // by then.
    throw ArchiveError(cause, GetPosition(), detail);
}

void BinArchive::NeedStoring()
{
    if (!IsStoring())
        Fail(ArchiveError::Cause::ReadOnly);
}

void BinArchive::NeedLoading(std::size_t size)
{
    if (!IsLoading())
        Fail(ArchiveError::Cause::WriteOnly);
    // Written as a subtraction because m_pos + size could wrap for a huge size; m_pos never passes
    // the end of m_in, so the difference cannot.
    if (size > m_in.size() - m_pos)
        Fail(ArchiveError::Cause::EndOfFile);
}

void BinArchive::Write(const void* data, std::size_t size)
{
    NeedStoring();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_out.insert(m_out.end(), bytes, bytes + size);
}

void BinArchive::Read(void* data, std::size_t size)
{
    // Throws before anything is copied, so a failed read leaves data and m_pos as they were.
    NeedLoading(size);
    // An empty span can have a null pointer, which memcpy must not be given even for zero bytes.
    if (size != 0)
        std::memcpy(data, m_in.data() + m_pos, size);
    m_pos += size;
}

#define QX_ARCHIVE_NUMBER(Type)                     \
    BinArchive& BinArchive::operator<<(Type v)      \
    {                                               \
        Write(&v, sizeof v);                        \
        return *this;                               \
    }                                               \
    BinArchive& BinArchive::operator>>(Type& v)     \
    {                                               \
        Read(&v, sizeof v);                         \
        return *this;                               \
    }
QX_ARCHIVE_NUMBER(std::uint8_t)
QX_ARCHIVE_NUMBER(std::int8_t)
QX_ARCHIVE_NUMBER(char)
QX_ARCHIVE_NUMBER(std::uint16_t)
QX_ARCHIVE_NUMBER(std::int16_t)
QX_ARCHIVE_NUMBER(std::uint32_t)
QX_ARCHIVE_NUMBER(std::int32_t)
QX_ARCHIVE_NUMBER(std::uint64_t)
QX_ARCHIVE_NUMBER(std::int64_t)
QX_ARCHIVE_NUMBER(float)
QX_ARCHIVE_NUMBER(double)
#undef QX_ARCHIVE_NUMBER

BinArchive& BinArchive::operator<<(bool v)
{
    return *this << static_cast<std::uint8_t>(v ? 1 : 0);
}

BinArchive& BinArchive::operator>>(bool& v)
{
    std::uint8_t byte = 0;
    *this >> byte;
    v = byte != 0;
    return *this;
}

// Length prefixes: below 255 one byte; else FF and 16 bits below FFFE; else FF FFFF and
// 32 bits below FFFFFFFF; else FF FFFF FFFFFFFF and 64 bits. Wide text first has FF FFFE.
void BinArchive::WriteLength(std::uint64_t length)
{
    // 255 is the escape to the next form, so 254 is the longest length in one byte; 300 becomes FF
    // 2C 01.
    if (length < 0xFF) {
        *this << static_cast<std::uint8_t>(length);
        return;
    }
    *this << std::uint8_t{0xFF};
    // FFFE is left out because ReadLength takes it for the wide marker; a length of 65534
    // therefore goes into the 32-bit form.
    if (length < 0xFFFE) {
        *this << static_cast<std::uint16_t>(length);
        return;
    }
    *this << std::uint16_t{0xFFFF};
    if (length < 0xFFFFFFFFu) {
        *this << static_cast<std::uint32_t>(length);
        return;
    }
    *this << std::uint32_t{0xFFFFFFFFu} << length;
}

std::uint64_t BinArchive::ReadLength(bool& wide)
{
    wide = false;
    std::uint8_t byteLength = 0;
    *this >> byteLength;
    if (byteLength < 0xFF)
        return byteLength;
    std::uint16_t wordLength = 0;
    *this >> wordLength;
    // A complete length prefix follows the marker, so reading starts again with one byte. The
    // marker is looked for just once: a second FFFE counts as a plain length.
    if (wordLength == kWideMarker) {
        wide = true;
        *this >> byteLength;
        if (byteLength < 0xFF)
            return byteLength;
        *this >> wordLength;
    }
    if (wordLength < 0xFFFF)
        return wordLength;
    std::uint32_t dwordLength = 0;
    *this >> dwordLength;
    if (dwordLength < 0xFFFFFFFFu)
        return dwordLength;
    std::uint64_t qwordLength = 0;
    *this >> qwordLength;
    return qwordLength;
}

void BinArchive::WriteString(std::string_view text)
{
    NeedStoring();
    WriteLength(text.size());
    Write(text.data(), text.size());
}

void BinArchive::WriteWideString(std::u16string_view text)
{
    NeedStoring();
    *this << std::uint8_t{0xFF} << kWideMarker;
    WriteLength(text.size());
    for (char16_t c : text)
        *this << static_cast<std::uint16_t>(c);
}

std::string BinArchive::ReadString()
{
    bool wide = false;
    std::uint64_t length = ReadLength(wide);
    std::uint64_t bytes = wide ? length * 2 : length;
    // The doubled length can wrap: 2^63 + 1 characters would give 2 bytes. Testing the length
    // itself as well catches this before the text is allocated.
    if (length > GetRemaining() || bytes > GetRemaining())
        Fail(ArchiveError::Cause::EndOfFile, "text longer than the data left");
    if (!wide) {
        std::string text(static_cast<std::size_t>(length), '\0');
        Read(text.data(), text.size());
        return text;
    }
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    for (char16_t& c : units) {
        std::uint16_t unit = 0;
        *this >> unit;
        c = static_cast<char16_t>(unit);
    }
    return Utf16ToUtf8(units);
}

std::u16string BinArchive::ReadWideString()
{
    bool wide = false;
    std::uint64_t length = ReadLength(wide);
    std::uint64_t bytes = wide ? length * 2 : length;
    if (length > GetRemaining() || bytes > GetRemaining())
        Fail(ArchiveError::Cause::EndOfFile, "text longer than the data left");
    if (!wide) {
        std::string text(static_cast<std::size_t>(length), '\0');
        Read(text.data(), text.size());
        return Utf8ToUtf16(text);
    }
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    for (char16_t& c : units) {
        std::uint16_t unit = 0;
        *this >> unit;
        c = static_cast<char16_t>(unit);
    }
    return units;
}

void BinArchive::WriteCount(std::uint32_t count)
{
    // 65535 is the escape and takes the long form itself: FF FF, then FF FF 00 00.
    if (count < 0xFFFF) {
        *this << static_cast<std::uint16_t>(count);
        return;
    }
    *this << std::uint16_t{0xFFFF} << count;
}

std::uint32_t BinArchive::ReadCount(std::size_t minBytesEach)
{
    std::uint16_t word = 0;
    *this >> word;
    std::uint32_t count = word;
    if (word == 0xFFFF)
        *this >> count;
    // Dividing avoids an overflow of the product. With 10 bytes left and 4 for each element, a
    // count of 2 passes and 3 fails; a minBytesEach of 0 turns the check off.
    if (minBytesEach != 0 && count > GetRemaining() / minBytesEach)
        Fail(ArchiveError::Cause::EndOfFile, "count larger than the data left");
    return count;
}

// Object and class tags: a 16-bit index (with the top bit for a class) below 7FFF, else
// 7FFF and the 32-bit index (top bit for a class).
void BinArchive::WriteTag(std::uint32_t index, bool isClass)
{
    // Index 5 is written as 0005 for an object and 8005 for a class. 7FFF cannot be short: for an
    // object it is the escape, and with the class bit it would become FFFF, the tag of a new
    // class.
    if (index < kBigObjectTag) {
        *this << static_cast<std::uint16_t>(index | (isClass ? kClassTag : 0));
        return;
    }
    *this << kBigObjectTag << (index | (isClass ? kBigClassTag : 0u));
}

void BinArchive::WriteObject(const ArchiveObject* object)
{
    NeedStoring();
    if (object == nullptr) {
        *this << kNullTag;
        return;
    }
    // Objects are told apart by address, so they must stay alive while the archive stores: another
    // object at a reused address would be written as a reference to the old one.
    if (auto it = m_storedObjects.find(object); it != m_storedObjects.end()) {
        WriteTag(it->second, false);
        return;
    }
    std::string name(object->GetArchiveClassName());
    const ClassFactory::ClassInfo* cls = m_factory.Find(name);
    if (cls == nullptr)
        Fail(ArchiveError::Cause::BadClass, name);
    // One call can use up two indexes, for the class and for the object. The limit keeps both
    // below the top bit, which marks a class.
    if (m_mapCount >= 0x7FFFFFFEu)
        Fail(ArchiveError::Cause::Generic, "too many objects");
    if (auto it = m_storedClasses.find(name); it != m_storedClasses.end()) {
        WriteTag(it->second, true);
    } else {
        *this << kNewClassTag << cls->schema << static_cast<std::uint16_t>(name.size());
        Write(name.data(), name.size());
        m_storedClasses.emplace(name, m_mapCount++);
    }
    // Entered before Serialize runs, so a reference from the contents back to this object becomes
    // a tag and not an endless recursion. In a new archive the first class gets index 1 and its
    // object 2.
    m_storedObjects.emplace(object, m_mapCount++);
    // Serialize takes a non-const object: storing does not change it.
    const_cast<ArchiveObject*>(object)->Serialize(*this);
}

ArchiveObject* BinArchive::ReadObject()
{
    std::uint16_t word = 0;
    *this >> word;
    std::uint32_t tag = 0;
    // Both forms end in the 32-bit layout: 8005 becomes 80000005. FFFF becomes 80007FFF, so a new
    // class also passes the object branch below.
    if (word == kBigObjectTag)
        *this >> tag;
    else
        tag = (static_cast<std::uint32_t>(word & kClassTag) << 16) | (word & ~kClassTag);

    if ((tag & kBigClassTag) == 0) {
        // A reference to an object read before (0: null).
        if (tag < m_loaded.size() && m_loaded[tag].gone)
            Fail(ArchiveError::Cause::BadIndex, "object no longer alive");
        // A class entry holds no object, so an object tag that points at a class is refused here
        // too.
        if (tag >= m_loaded.size() || (tag != 0 && m_loaded[tag].object == nullptr))
            Fail(ArchiveError::Cause::BadIndex);
        return m_loaded[tag].object;
    }

    const ClassFactory::ClassInfo* cls = nullptr;
    std::uint16_t schema = 0;
    // Tested on word and not on tag, because a long reference to class index 7FFF gives the same
    // tag, 80007FFF.
    if (word == kNewClassTag) {
        std::uint16_t length = 0;
        *this >> schema >> length;
        if (length == 0 || length > ClassFactory::kMaxNameLength)
            Fail(ArchiveError::Cause::BadClass, "class name length");
        std::string name(length, '\0');
        Read(name.data(), name.size());
        cls = m_factory.Find(name);
        if (cls == nullptr)
            Fail(ArchiveError::Cause::BadClass, name);
        if (schema != cls->schema && !cls->versionable)
            Fail(ArchiveError::Cause::BadSchema, name);
        // Takes its index before the object does, as in WriteObject. The schema kept is the one
        // from the data, which later objects of this class get as well.
        m_loaded.push_back(Loaded{cls, schema, nullptr});
    } else {
        std::uint32_t index = tag & ~kBigClassTag;
        if (index == 0 || index >= m_loaded.size() || m_loaded[index].cls == nullptr)
            Fail(ArchiveError::Cause::BadIndex);
        cls = m_loaded[index].cls;
        schema = m_loaded[index].schema;
    }
    // m_reading has one entry for each Serialize under way, so its size is the nesting depth; the
    // limit keeps the recursion from using up the stack.
    if (m_reading.size() >= static_cast<std::size_t>(kMaxDepth))
        Fail(ArchiveError::Cause::Generic, "objects nested too deep");

    std::unique_ptr<ArchiveObject> created = cls->create();
    if (!created)
        Fail(ArchiveError::Cause::BadClass, cls->name);
    ArchiveObject* object = created.get();
    // The archive owns the object before Serialize runs, so an exception there does not leak it.
    // The index noted is that of the entry pushed next.
    m_owned.emplace(object, Owned{std::move(created), static_cast<std::uint32_t>(m_loaded.size())});
    m_loaded.push_back(Loaded{nullptr, 0, object});  // known before its contents: self-references work
    m_schemaStack.push_back(schema);
    m_reading.push_back(object);
    try {
        object->Serialize(*this);
    } catch (...) {
        // The caller may catch the error and go on using the archive, so both stacks must drop
        // this object, or the depth and GetObjectSchema would be wrong from then on.
        m_reading.pop_back();
        m_schemaStack.pop_back();
        throw;
    }
    m_reading.pop_back();
    m_schemaStack.pop_back();
    return object;
}

std::unique_ptr<ArchiveObject> BinArchive::Adopt(ArchiveObject* object)
{
    if (object == nullptr)
        return nullptr;
    // If an inner object refers back to the one that contains it, taking that one here would close
    // an ownership cycle, or let it be deleted while its Serialize still runs.
    if (std::find(m_reading.begin(), m_reading.end(), object) != m_reading.end())
        Fail(ArchiveError::Cause::BadIndex, "an object would own itself");
    auto it = m_owned.find(object);
    if (it == m_owned.end())
        Fail(ArchiveError::Cause::Generic, "object taken twice");
    m_taken.emplace(object, it->second.index);  // first: it may throw, nothing moved yet
    std::unique_ptr<ArchiveObject> owned = std::move(it->second.object);
    m_owned.erase(it);
    // Set last, when m_taken already has the index that Forget looks up; the archive's destructor
    // clears it in objects that outlive the archive.
    owned->m_pTakenFrom = this;
    return owned;
}

}  // namespace qx::platform
