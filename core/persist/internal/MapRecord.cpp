/*
 * Reads and writes the parts of a map's text form: the entry count, then for each entry a head
 * with class and key, an object made from the class name, and its body up to the line end. Readers
 * report failure through the stream's fail state and their result, and put a text into the mode's
 * error slot in most cases.
 */
#include "core/persist/internal/MapRecord.h"

#include "core/persist/AsciiChars.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/PPersistent.h"
#include "core/persist/internal/KeyCodec.h"

namespace qx {

namespace {
// Counted per thread, so maps read at the same time on different threads don't use up each other's
// depth.
thread_local int t_mapDepth = 0;
}

// The count goes up even when the limit is passed, which keeps the destructor's decrement
// balanced. The 32nd nested guard is still Ok, the 33rd is not.
MapNestingGuard::MapNestingGuard() : m_bOk(++t_mapDepth <= kMaxDepth)
{
}

MapNestingGuard::~MapNestingGuard()
{
    --t_mapDepth;
}

void SetReadError(const MapReadMode& mode, const std::string& text)
{
    // The innermost failure reports first, so its text stays when the enclosing records fail in
    // turn.
    if (mode.error && mode.error->empty())
        *mode.error = text;
}

void WriteEntryCount(COStream& os, std::uint32_t count)
{
    os.WriteUInt(count);
    os.WriteString(":\n");
}

bool ReadEntryCount(CIStream& is, std::uint32_t& count)
{
    // Digits right away: the number reader would skip white space.
    const int first = is.PeekChar();
    if (first < 0 || !IsDigit(static_cast<char>(first))) {
        is.setstate(StreamState::failbit);
        return false;
    }
    std::uint32_t value = 0;
    if (!is.ReadUInt(value) || !is.Expect(':') || !is.Expect('\n'))
        return false;
    count = value;
    return true;
}

bool ReadEntryHead(CIStream& is, std::string& className, std::string& keyToken, const MapReadMode& mode)
{
    is.ReadToken(className, ':', kMaxClassName);
    // Checked before the key is read, as a later read may clear this failure. An empty name does
    // not fail by itself, so fail is set here; an empty key is accepted.
    if (is.fail() || className.empty()) {
        is.setstate(StreamState::failbit);
        SetReadError(mode, "bad class name in a map record");
        return false;
    }
    is.ReadToken(keyToken, ':', kMaxEncodedKey);
    if (is.fail()) {
        SetReadError(mode, "bad key in a map record of class \"" + className + "\"");
        return false;
    }
    return true;
}

std::unique_ptr<PPersistent> MakeEntryObject(const std::string& className, CPerDatabase* database,
                                             const MapReadMode& mode)
{
    auto object = PPersistent::CreateRegistered(className, database);
    if (!object)
        SetReadError(mode, "unknown class \"" + className + "\"");
    return object;
}

std::unique_ptr<PPersistent> EntryFactory::Make(const std::string& className, CPerDatabase* database,
                                                const MapReadMode& mode)
{
    // A null factory is looked up again even for the same name, so a class registered after a
    // failed lookup is found.
    if (!m_factory || className != m_className) {
        // A registered class keeps its factory: registering a name again changes nothing.
        m_factory = PPersistent::FindClass(className);
        m_className = className;
    }
    if (!m_factory) {
        SetReadError(mode, "unknown class \"" + className + "\"");
        return nullptr;
    }
    std::unique_ptr<PPersistent> object = m_factory(database);
    if (object)
        object->SetDatabase(database);
    else
        SetReadError(mode, "unknown class \"" + className + "\"");
    return object;
}

bool RestoreEntryObject(CIStream& is, PPersistent& object, const std::string& name, const MapReadMode& mode,
                        bool& dropped, bool setName)
{
    dropped = false;
    if (setName)
        object.SetName(name);
    // A later read can clear the fail flag, so the failure count is compared as well to catch an
    // error in the middle of the body.
    const auto failuresBefore = is.GetFailures();
    try {
        if (CDbMap* map = CDbMap::AsMap(&object)) {
            map->SetTrailerInStream(mode.trailers);
            map->RestoreEntries(is, mode);
        } else {
            object.SetOwnFile(mode.ownFileEntries);
            object.SetTrailerInStream(mode.ownFileEntries ? false : mode.trailers);
            object.Restore(is);
            // The own file held the trailer; from now on the object is stored like
            // any other, trailer included, or the next save would drop its stamp.
            object.SetTrailerInStream(mode.trailers);
        }
    } catch (const PPersistent::Exception& e) {
        if (e.code != PPersistent::Exception::kOwnFileMissing)
            throw;
        // Not a failure: the line end is still taken below and the result can be true, so callers
        // must look at dropped too.
        dropped = true;
    }
    if (is.GetFailures() != failuresBefore || is.fail()) {
        is.setstate(StreamState::failbit);
        SetReadError(mode, "malformed record of \"" + name + "\" (class \"" + object.GetClassName() + "\")");
        return false;
    }
    is.Expect('\n');
    if (is.fail()) {
        SetReadError(mode, "no line end after the record of \"" + name + "\"");
        return false;
    }
    return true;
}

}  // namespace qx
