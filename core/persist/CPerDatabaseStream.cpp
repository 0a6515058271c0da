// The database stream (docs/formats.md, "Database stream" and "Restore").
#include "core/persist/CPerDatabase.h"

#include "core/persist/AsciiChars.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/DbNames.h"
#include "core/persist/OwnFiles.h"
#include "core/persist/internal/MapRecord.h"
#include "core/persist/internal/RecordText.h"

namespace {

constexpr std::size_t kMaxVersionText = 4096;
// Half of the positive 64-bit range, so a count read from a stream still leaves room for 2^62
// increments before the counter overflows.
constexpr std::int64_t kMaxChangeCount = std::int64_t{1} << 62;

// Accepts "V33:" and a line end, as Store writes it. ReadPlainUInt has to consume the colon, since
// the line end is expected right after it. version is set only on success.
bool ReadHeader(CIStream& is, int& version)
{
    if (is.ReadChar() != 'V')
        return false;
    std::uint64_t number = 0;
    // The bound makes the cast to int below lossless.
    if (!qx::ReadPlainUInt(is, number) || number > 0x7fffffff)
        return false;
    if (is.ReadChar() != '\n')
        return false;
    version = static_cast<int>(number);
    return true;
}

struct DatabaseLine {
    std::string versionText;
    std::uint64_t flag = 0;
    std::uint64_t split = 0;
    std::uint64_t changeCount = 0;
};

// Takes the fields in the order Store writes them, and the chain stops at the first bad one. After
// the version text, "1:0:17:" means flag 1, split 0 and change count 17.
bool ReadDatabaseLine(CIStream& is, DatabaseLine& line)
{
    std::string word;
    // 8 is the length of "Database".
    is.ReadToken(word, ':', 8);
    if (is.fail() || word != "Database")
        return false;
    return qx::ReadLengthText(is, line.versionText, kMaxVersionText) && qx::ReadPlainUInt(is, line.flag) &&
           line.flag <= 1 && qx::ReadPlainUInt(is, line.split) && line.split <= 1 &&
           qx::ReadPlainUInt(is, line.changeCount) &&
           line.changeCount < static_cast<std::uint64_t>(kMaxChangeCount) && is.ReadChar() == '\n';
}

// Only white space may follow the root map.
bool OnlySpaceLeft(CIStream& is)
{
    for (int c = is.PeekChar(); c >= 0; c = is.PeekChar()) {
        if (!qx::IsSpace(static_cast<char>(c)))
            return false;
        is.ReadChar();
    }
    return true;
}

}  // namespace

bool CPerDatabase::Store(COStream& os, bool flag)
{
    return Store(os, flag, false);
}

// On false the stream may already hold part of the text, so the caller has to discard it.
bool CPerDatabase::Store(COStream& os, bool flag, bool fontsAndLogosApart)
{
    try {
        os.WriteChar('V');
        os.WriteInt(kFileVersion);
        os.WriteString(":\nDatabase:");
        qx::WriteLengthText(os, m_versionText);
        os.WriteInt(flag ? 1 : 0);
        os.WriteChar(':');
        os.WriteInt(fontsAndLogosApart ? 1 : 0);
        os.WriteChar(':');
        os.WriteInt64(m_iChangeCount);
        os.WriteString(":\n");
        qx::MapWriteMode mode;
        mode.splitCategories = fontsAndLogosApart;
        Root().StoreEntries(os, mode);
        os.Flush();
    } catch (const std::exception&) {
        // Marks the stream itself as failed, so code that looks at os later sees the failure even
        // without the return value.
        os.setstate(qx::StreamState::failbit | qx::StreamState::badbit);
        return false;
    }
    return !os.fail();
}

// Works in three stages: the two header lines are checked before the database is touched, the
// content is read into a fresh root, and then the result is either kept or rolled back. For a
// split stream the folder must be set beforehand.
int CPerDatabase::Restore(CIStream& is, bool ownFiles, bool trailers)
{
    m_restoreError.clear();
    int version = 0;
    if (!ReadHeader(is, version)) {
        m_restoreError = "not a database stream (no file-version header)";
        return 0;
    }
    if (version > kFileVersion) {
        m_restoreError = "file version " + std::to_string(version) + " is newer than " +
                         std::to_string(kFileVersion);
        return 0;
    }
    DatabaseLine line;
    if (!ReadDatabaseLine(is, line)) {
        m_restoreError = "bad \"Database:\" line";
        return 0;
    }
    if (line.split && !ownFiles) {
        m_restoreError = "fonts and logos are kept in own files, which this read does not take";
        return 0;
    }

    // The new content becomes the root while it is read, so record readers find
    // what was read before them; on any failure the old content comes back.
    std::unique_ptr<CDbMap> oldRoot = std::move(m_pRoot);
    // Saved because record readers run against this database and may raise the counter or set the
    // changed flag.
    const std::int64_t oldCount = m_iChangeCount;
    const bool oldChanged = m_bChanged;
    // Version number and version text need no restoring here, as they are assigned only after the
    // read has succeeded.
    auto rollback = [&] {
        if (m_pRoot)
            m_pRoot->RemoveAll();
        m_pRoot = std::move(oldRoot);
        m_iChangeCount = oldCount;
        m_bChanged = oldChanged;
    };
    m_pRoot = std::make_unique<CDbMap>(this);
    m_pRoot->SetTrailerInStream(trailers);
    // Must come before RestoreEntries, which gets the address of this counter as the count for the
    // categories it reads.
    m_iChangeCount = static_cast<std::int64_t>(line.changeCount);

    qx::MapReadMode mode;
    mode.trailers = trailers;
    mode.splitCategories = line.split != 0;
    mode.error = &m_restoreError;
    mode.categoryChangeCount = &m_iChangeCount;
    // Compared again after the read, so a failure counted on the way is noticed even if fail() is
    // false by then.
    const auto failuresBefore = is.GetFailures();
    try {
        m_pRoot->RestoreEntries(is, mode);
    } catch (...) {
        rollback();
        throw;
    }
    // OnlySpaceLeft consumes input and therefore comes last, when the stream is known to be good.
    if (is.fail() || is.GetFailures() != failuresBefore || !OnlySpaceLeft(is)) {
        // The map reader may have written a more exact reason through mode.error; the general text
        // only fills the gap.
        if (m_restoreError.empty())
            m_restoreError = "malformed database stream";
        rollback();
        return 0;
    }
    m_restoreError.clear();
    // The old content is given up only here, so both contents are in memory during the read.
    if (oldRoot)
        oldRoot->RemoveAll();
    oldRoot.reset();
    m_iFileVersion = version;
    m_versionText = line.versionText;
    // Having no version text and having an empty one are stored alike, and both come back as none
    // (GetVersionText gives null).
    m_bHasVersionText = !line.versionText.empty();
    // The content was replaced: every entry counts as changed since before the
    // stored count, and storing again writes the same stream.
    m_iChangeCount = std::max(m_iChangeCount, static_cast<std::int64_t>(line.changeCount));
    // The maps gave their entries the stored count as they read them; only when a
    // record reader touched something meanwhile is the count a newer one.
    if (m_iChangeCount == static_cast<std::int64_t>(line.changeCount)) {
        Root().SetChangeCount(m_iChangeCount);
        for (const auto& slot : m_pRoot->GetNameMap())
            slot.second->SetChangeCount(m_iChangeCount);
    } else {
        // Example: with a stored count of 17 and two touches during the read the counter is 19,
        // and 19 is the count handed to everything.
        SetChangeCountAll(m_iChangeCount);
    }
    // Comes last, because the steps above may have set the flag.
    m_bChanged = false;
    return 1;
}

bool CPerDatabase::ExportFontsAndLogos(const std::string& folder)
{
    return StoreFontsAndLogos(
        [&](const std::string& name, qx::OwnFileKind kind, std::string_view record) {
            return qx::WriteOwnFile(folder, name, kind, record);
        },
        true);
}

// Walks the fonts and then the logos, each in key order. The record passed to sink is a view of a
// stream that lives for one entry, so a sink that keeps the text must copy it.
bool CPerDatabase::StoreFontsAndLogos(const OwnFileSink& sink, bool keepGoing)
{
    bool ok = true;
    const std::pair<const char*, qx::OwnFileKind> kinds[] = {{qx::db::kFont, qx::OwnFileKind::Font},
                                                              {qx::db::kLogo, qx::OwnFileKind::Logo}};
    for (const auto& [category, kind] : kinds) {
        CDbMap* map = GetCategory(category);
        if (!map)
            continue;
        for (const auto& [name, object] : map->GetNameMap()) {
            bool stored = qx::IsSafeOwnFileName(name);
            // A new stream for each entry, so the failed state of one does not spoil the next.
            COStream os;
            if (stored) {
                try {
                    object->Store(os);
                } catch (const std::exception&) {
                    stored = false;
                }
            }
            // Evaluated left to right: sink sees only records with an accepted name that were
            // stored without error.
            if (!stored || os.fail() || !sink(name, kind, os.GetText())) {
                ok = false;
                if (!keepGoing)
                    return false;
            }
        }
    }
    return ok;
}
