#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sys/ArchiveError.h"
#include "platform/sys/ClassFactory.h"

// The class library's binary archive, byte for byte: numbers little-endian, texts with
// their length prefixes, objects by class name and schema (written once per archive)
// and back-references to what was written before. Data read can come from any program
// (the clipboard), so every length and count is checked against the bytes left before
// anything is allocated, only registered classes are created, and every fault raises
// ArchiveError (docs/platform-sys.md has the format).
//
// Objects read belong to the archive until taken with Adopt (ReadOwned does both);
// whatever is not taken is deleted with the archive, so a failed load leaks nothing.
// A back-reference yields the same object again, not a second copy, while it lives: one
// taken and since deleted by its owner is a bad index.

namespace qx::platform {

class BinArchive {
public:
    enum class Mode { Store, Load };
    static constexpr int kMaxDepth = 256;

    // An archive that stores into its own buffer.
    explicit BinArchive(const ClassFactory& factory = ClassFactory::Global());
    // An archive that loads from bytes the caller keeps alive meanwhile.
    explicit BinArchive(std::span<const std::uint8_t> bytes, const ClassFactory& factory = ClassFactory::Global());
    BinArchive(ClassFactory&&) = delete;  // the factory must outlive the archive
    BinArchive(std::span<const std::uint8_t>, ClassFactory&&) = delete;
    ~BinArchive();
    BinArchive(const BinArchive&) = delete;
    BinArchive& operator=(const BinArchive&) = delete;

    bool IsLoading() const { return m_mode == Mode::Load; }
    bool IsStoring() const { return m_mode == Mode::Store; }

    const std::vector<std::uint8_t>& GetBytes() const { return m_out; }
    std::size_t GetPosition() const { return IsLoading() ? m_pos : m_out.size(); }
    std::size_t GetRemaining() const { return IsLoading() ? m_in.size() - m_pos : 0; }

    // Raw bytes.
    void Write(const void* data, std::size_t size);
    void Read(void* data, std::size_t size);

    BinArchive& operator<<(std::uint8_t v);
    BinArchive& operator<<(std::int8_t v);
    BinArchive& operator<<(char v);
    BinArchive& operator<<(bool v);  // one byte, 0 or 1
    BinArchive& operator<<(std::uint16_t v);
    BinArchive& operator<<(std::int16_t v);
    BinArchive& operator<<(std::uint32_t v);
    BinArchive& operator<<(std::int32_t v);
    BinArchive& operator<<(std::uint64_t v);
    BinArchive& operator<<(std::int64_t v);
    BinArchive& operator<<(float v);
    BinArchive& operator<<(double v);
    BinArchive& operator>>(std::uint8_t& v);
    BinArchive& operator>>(std::int8_t& v);
    BinArchive& operator>>(char& v);
    BinArchive& operator>>(bool& v);  // any byte but 0 is true
    BinArchive& operator>>(std::uint16_t& v);
    BinArchive& operator>>(std::int16_t& v);
    BinArchive& operator>>(std::uint32_t& v);
    BinArchive& operator>>(std::int32_t& v);
    BinArchive& operator>>(std::uint64_t& v);
    BinArchive& operator>>(std::int64_t& v);
    BinArchive& operator>>(float& v);
    BinArchive& operator>>(double& v);

    // 8-bit text (UTF-8 here): its length prefix, then the bytes.
    void WriteString(std::string_view text);
    // Wide text: the wide marker (FF FE FF), the length prefix in characters, UTF-16LE.
    void WriteWideString(std::u16string_view text);
    // Either form; wide text comes back as UTF-8.
    std::string ReadString();
    // Either form; 8-bit text is taken as UTF-8 (broken bytes become U+FFFD).
    std::u16string ReadWideString();

    // Element counts: 16 bits, or FFFF and 32 bits.
    void WriteCount(std::uint32_t count);
    // Checks count * minBytesEach against the bytes left before returning it.
    std::uint32_t ReadCount(std::size_t minBytesEach = 1);

    // Writes the object (null too): its class on first use, the object itself on first
    // use, a back-reference later. The class must be registered with the factory.
    void WriteObject(const ArchiveObject* object);
    // The next object (null for a null reference), still owned by the archive. Objects
    // nest at most kMaxDepth deep.
    ArchiveObject* ReadObject();
    // The same, of class T (or derived); BadClass otherwise.
    template <class T>
    T* ReadObjectAs()
    {
        ArchiveObject* object = ReadObject();
        if (object == nullptr)
            return nullptr;
        T* typed = dynamic_cast<T*>(object);
        if (typed == nullptr)
            Fail(ArchiveError::Cause::BadClass, std::string(object->GetArchiveClassName()));
        return typed;
    }
    // Takes an object read by this archive out of its keeping; null stays null. An
    // object taken already, or not from this archive, raises Generic; one still being
    // read (data that makes an object own itself or its container) raises BadIndex.
    // Back-references reach the object taken until its owner deletes it.
    std::unique_ptr<ArchiveObject> Adopt(ArchiveObject* object);
    template <class T>
    std::unique_ptr<T> ReadOwned()
    {
        T* typed = ReadObjectAs<T>();
        std::unique_ptr<ArchiveObject> owned = Adopt(typed);
        owned.release();
        return std::unique_ptr<T>(typed);
    }

    // While an object of a versionable class is read: the schema in the data.
    std::uint16_t GetObjectSchema() const { return m_schemaStack.empty() ? 0 : m_schemaStack.back(); }

    [[noreturn]] void Fail(ArchiveError::Cause cause, const std::string& detail = {}) const;

private:
    friend class ArchiveObject;
    // An object taken from this archive is being deleted.
    void Forget(ArchiveObject* object) noexcept;

    void NeedStoring();
    void NeedLoading(std::size_t size);
    std::uint64_t ReadLength(bool& wide);
    void WriteLength(std::uint64_t length);
    void WriteTag(std::uint32_t index, bool isClass);

    struct Loaded {
        const ClassFactory::ClassInfo* cls = nullptr;  // a class entry
        std::uint16_t schema = 0;
        ArchiveObject* object = nullptr;  // an object entry
        bool gone = false;                // an object entry whose object was deleted
    };
    struct Owned {
        std::unique_ptr<ArchiveObject> object;
        std::uint32_t index = 0;  // in m_loaded
    };

    const Mode m_mode;
    const ClassFactory& m_factory;
    std::vector<std::uint8_t> m_out;
    std::span<const std::uint8_t> m_in;
    std::size_t m_pos = 0;
    std::uint32_t m_mapCount = 1;  // index 0 is the null reference
    std::unordered_map<const ArchiveObject*, std::uint32_t> m_storedObjects;
    std::unordered_map<std::string, std::uint32_t> m_storedClasses;
    std::vector<Loaded> m_loaded;  // by index
    std::unordered_map<ArchiveObject*, Owned> m_owned;          // read, not taken
    std::unordered_map<ArchiveObject*, std::uint32_t> m_taken;  // taken and alive: their index
    std::vector<std::uint16_t> m_schemaStack;
    std::vector<ArchiveObject*> m_reading;  // objects whose Serialize runs, outermost first
};

}  // namespace qx::platform
