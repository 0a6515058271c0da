#pragma once
#include "core/persist/CompactUid.h"
#include "core/persist/OneOfTwo.h"

#include <cstdint>
#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CPerDatabase;
class CSysFontPool;
class COStream;
class CIStream;

// Base of every object the database stores.
//
// A record ends with the trailer "V1.1:" and six time-stamp integers, each
// followed by ':' (tm_year, tm_mon, tm_mday, tm_hour, tm_min, tm_sec), written
// by Store and read by Restore. Derived classes write their fields first and
// call PPersistent::Store / PPersistent::Restore last.
class PPersistent {
public:
    // The exception of the record readers. The text is a constant text
    // ("PPersistent", a class name, "CTemplate"); position is a parse position
    // or 0.
    struct Exception : std::exception {
        static constexpr std::int32_t kNoNameOrUnreadable = 1793;  // also out of memory
        static constexpr std::int32_t kUnrecognisedBody = 1794;
        static constexpr std::int32_t kOwnFileMissing = 2323;      // own file lost: the map reader drops the entry

        Exception(std::int32_t c, const char* t, std::int32_t p = 0) : code(c), text(t), position(p) {}
        const char* what() const noexcept override { return text ? text : "PPersistent"; }

        std::int32_t code;
        const char* text;
        std::int32_t position;
    };

    using Factory = std::unique_ptr<PPersistent> (*)(CPerDatabase* database);

    static constexpr const char* kTrailerVersion = "V1.1";
    static constexpr std::size_t kUuidLength = 37;  // "a" + 36-character GUID
    static constexpr std::size_t kMaxVersionTag = 50;

    explicit PPersistent(CPerDatabase* database = nullptr);
    PPersistent(const PPersistent&) = delete;
    PPersistent& operator=(const PPersistent&) = delete;
    virtual ~PPersistent();

    // Writes the trailer (unless trailer-in-stream is off); with write-nothing
    // set writes nothing at all. Clears the modified and write-nothing flags.
    virtual void Store(COStream& os);
    // Reads the trailer (unless trailer-in-stream is off): a tag above "V1.1"
    // sets fail; "V1.0", an untagged "124:5:12:10:5:7:" and no trailer at all
    // are accepted. Clears the own-file flag.
    virtual void Restore(CIStream& is);
    virtual const char* GetClassName() const = 0;
    virtual bool IsValid(std::string_view category, std::string_view name) const { return true; }
    virtual void SetDatabase(CPerDatabase* database) { m_pDatabase = database; }
    // Named attribute as text; the base knows none.
    virtual bool GetAttribute(std::string_view name, std::string& value) const { return false; }
    // The base takes "UUID" (first 37 characters; null or empty clears it).
    virtual bool SetAttribute(std::string_view name, const char* text);
    // Whether the object is written when stored under this entry name.
    virtual bool IsStoredUnder(std::string_view entryName) const { return true; }
    // Copies the name and the time stamp.
    virtual void Assign(const PPersistent& other);
    virtual bool IsComplete() const { return true; }

    // Trailer alone, for readers and writers that need it apart from Store/Restore.
    void WriteTrailer(COStream& os) const;
    // False (and fail set) for a newer tag or a malformed trailer.
    bool ReadTrailer(CIStream& is);
    // Takes the time stamp from a trailer at the end of a text (trailing white
    // space allowed); without one, or with a newer tag, stamps the current time.
    // True when a trailer was used.
    bool SetTimeStampFromTextEnd(std::string_view text);

    // Reads at most 37 characters up to ':' (taken) as the new UUID. Longer
    // text sets fail and leaves the UUID unchanged.
    void ReadUuid(CIStream& is);

    // Stamps the given time (null: now) and change count (-1: the database's
    // next one), sets modified and tells the database that holds the object.
    void Touch(const struct tm* time = nullptr, std::int64_t changeCount = -1);
    // Time stamp, change count, UUID and name of another object.
    void CopyHeader(const PPersistent& source);

    // The nine numbers of the stamp; the zone fields of a struct tm are not kept.
    void GetTimeStamp(struct tm& out) const { out = m_tTimeStamp.Get(); }
    struct tm GetTimeStamp() const { return m_tTimeStamp.Get(); }
    void SetTimeStamp(const struct tm& time) { m_tTimeStamp.Set(time); }

    // Empty when the object has none.
    std::string GetUuidCopy() const { return m_Uuid.Get(); }
    std::string GetUuid() const { return m_Uuid.Get(); }
    bool HasUuid() const { return static_cast<bool>(m_Uuid); }
    // First 37 characters; null or empty clears.
    void SetUuid(const char* text);
    void SetUuid(std::string_view text);
    // A fresh "a" + GUID uid, as SetUuid(NewGuidId()) without the text.
    void SetNewUuid();

    CPerDatabase* GetDatabase() const { return m_pDatabase; }
    CSysFontPool* GetFontPool() const { return Rare().fontPool; }
    void SetFontPool(CSysFontPool* pool) { SetRare(&Extra::fontPool, pool); }

    // Entry name (also names the object's own file); empty when none.
    const std::string& GetName() const { return Rare().name; }
    void SetName(std::string_view name);

    bool IsModified() const { return Rare().modified; }
    void SetModified(bool modified) { SetRare(&Extra::modified, modified); }
    std::int64_t GetChangeCount() const { return Rare().changeCount; }
    void SetChangeCount(std::int64_t count) { SetRare(&Extra::changeCount, count); }

    // Flags the database sets before it stores or restores an object.
    bool IsWriteNothing() const { return Rare().writeNothing; }
    void SetWriteNothing(bool on) { SetRare(&Extra::writeNothing, on); }
    bool IsOwnFile() const { return Rare().ownFile; }
    void SetOwnFile(bool on) { SetRare(&Extra::ownFile, on); }
    bool IsTrailerInStream() const { return Rare().trailerInStream; }
    void SetTrailerInStream(bool on) { SetRare(&Extra::trailerInStream, on); }

    // Class registry (program-wide, filled from static initialisers, never
    // emptied). Returns the stored name, valid for the life of the program;
    // a second registration of a name keeps the first factory.
    static const char* RegisterClass(const char* name, Factory factory);
    // The factory of a class name, or null.
    static Factory FindClass(std::string_view name);
    // A new object of that class bound to the database, or null.
    static std::unique_ptr<PPersistent> CreateRegistered(std::string_view name, CPerDatabase* database);
    static std::vector<std::string> GetRegisteredClasses();

protected:
    // A time stamp in 8 bytes: every template object is persistent and
    // stamped. The nine numbers of a struct tm are packed into 63 bits when
    // each lies in the range its bits hold, which a stamp of the clock always
    // does; stamps read from files may hold any numbers, and those are kept
    // in a block of their own. The zone fields of a struct tm are not kept.
    class Stamp {
    public:
        Stamp() { m_Word.SetSecond(kDefault); }
        Stamp(const Stamp& other)
        {
            if (const struct tm* block = other.m_Word.GetFirst())
                m_Word.SetFirst(Own(*block));
            else
                m_Word.SetSecond(other.m_Word.GetSecond());
        }
        Stamp& operator=(const Stamp& other)
        {
            if (this != &other)
                Set(other.Get());
            return *this;
        }

        struct tm Get() const;
        void Set(const struct tm& t);
        // Whether the numbers fit the word (no block of their own).
        bool IsPacked() const { return m_Word.HoldsSecond(); }

    private:
        // Zero fields and DST unknown (-1): the year's bias sets the top bit.
        static constexpr std::uint64_t kDefault = std::uint64_t{1} << 62;
        static struct tm* Own(const struct tm& t);

        qx::OneOfTwo<qx::Owned<struct tm>, qx::Bits63> m_Word;
    };

    CPerDatabase* m_pDatabase = nullptr;
    // Every template object has one: a generated one kept as its 16 bytes.
    qx::CompactUid m_Uuid;
    Stamp m_tTimeStamp;

private:
    // What the objects of a database have and the geometry of a template
    // never sets: entry name, font pool (orders, templates), change count and
    // the database's flags. Made when one is first set to other than its
    // default.
    struct Extra {
        std::string name;
        CSysFontPool* fontPool = nullptr;
        std::int64_t changeCount = 0;
        bool modified = false;
        bool writeNothing = false;
        bool ownFile = false;
        bool trailerInStream = true;
    };
    static const Extra& NoExtra();
    const Extra& Rare() const { return m_pExtra ? *m_pExtra : NoExtra(); }
    Extra& MakeRare();
    template <class T>
    void SetRare(T Extra::*member, T value)
    {
        if (m_pExtra)
            m_pExtra.get()->*member = value;
        else if (value != NoExtra().*member)
            MakeRare().*member = value;
    }

    std::unique_ptr<Extra> m_pExtra;
};
