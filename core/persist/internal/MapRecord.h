#pragma once
#include <cstdint>
#include <memory>
#include <string>

class CIStream;
class COStream;
class CPerDatabase;
class PPersistent;

namespace qx {

// How a map reads its entries (docs/formats.md, "Map records", "Own files").
struct MapReadMode {
    bool trailers = true;          // trailer-in-stream for every object made
    bool ownFileEntries = false;   // the entries' bodies are in their own files
    bool splitCategories = false;  // root map: "Font"/"Logo" categories are own-file maps
    std::string* error = nullptr;  // first error text, when the caller wants it
    // The database's root: the change count its categories give their entries.
    const std::int64_t* categoryChangeCount = nullptr;
    // A category: the change count each entry gets once read.
    const std::int64_t* entryChangeCount = nullptr;
};

// How a map writes its entries.
struct MapWriteMode {
    bool bodies = true;            // false: class and key only
    bool splitCategories = false;  // root map: "Font"/"Logo" categories without bodies
};

// Records the first error of a read (no effect without an error slot).
void SetReadError(const MapReadMode& mode, const std::string& text);

// "<count>:\n" and its reader (false with fail set when malformed).
void WriteEntryCount(COStream& os, std::uint32_t count);
bool ReadEntryCount(CIStream& is, std::uint32_t& count);

// "<class>:<token>:" - the token is a key in its written form.
bool ReadEntryHead(CIStream& is, std::string& className, std::string& keyToken, const MapReadMode& mode);

// A new object of a registered class bound to the database; null (error recorded)
// for an unknown class.
std::unique_ptr<PPersistent> MakeEntryObject(const std::string& className, CPerDatabase* database,
                                             const MapReadMode& mode);

// MakeEntryObject for the entries of one map, which mostly share a class: the last
// class's factory is kept.
class EntryFactory {
public:
    std::unique_ptr<PPersistent> Make(const std::string& className, CPerDatabase* database, const MapReadMode& mode);

private:
    std::string m_className;
    std::unique_ptr<PPersistent> (*m_factory)(CPerDatabase*) = nullptr;
};

// Restores an object made by MakeEntryObject and takes the line end behind it.
// The object gets the entry name (setName) and, for own-file entries, the own-file
// flag and no stream trailer first.
// Returns false when the record failed (fail set on the stream); throws what the
// record reader throws, except 2323 which sets dropped.
bool RestoreEntryObject(CIStream& is, PPersistent& object, const std::string& name,
                        const MapReadMode& mode, bool& dropped, bool setName = true);

// Guards against maps nested without end in damaged input.
class MapNestingGuard {
public:
    MapNestingGuard();
    ~MapNestingGuard();
    MapNestingGuard(const MapNestingGuard&) = delete;
    MapNestingGuard& operator=(const MapNestingGuard&) = delete;
    bool Ok() const { return m_bOk; }

    static constexpr int kMaxDepth = 32;

private:
    bool m_bOk;
};

}  // namespace qx
