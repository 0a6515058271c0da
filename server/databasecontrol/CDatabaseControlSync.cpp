// Synchronisation of the local copy with the controller's database: the change list and
// the database's modification time.
#include "server/databasecontrol/CDatabaseControl.h"

#include "core/model/CInternalTime.h"
#include "core/persist/CDbMap.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "platform/automation/OleDate.h"
#include "server/connection/CActiveConnection.h"
#include "server/controller/ControllerWords.h"
#include "server/lists/CPropertyMapList.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <set>

namespace {

// A decimal number (sign allowed) and its ':' from pos on.
template <class T>
bool SyncNumberField(std::string_view text, std::size_t& pos, T& value)
{
    // from_chars accepts a minus sign but no plus sign, so a leading '+' is stepped over by hand.
    // The view need not end in NUL, so the end pointer bounds the reading.
    const char* first = text.data() + pos;
    const char* last = text.data() + text.size();
    if (first != last && *first == '+')
        ++first;
    // A field counts only when its ':' follows the digits directly: "12" at the end of the text,
    // "12x:" and a number too large for T are all refused.
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end == last || *end != ':')
        return false;
    // pos moves past the ':' on success alone. Reading "17:abc" from 0 gives the value 17 and pos
    // 3, where the next field or the remaining text begins.
    pos = static_cast<std::size_t>(end - text.data()) + 1;
    return true;
}

// The longest 64-bit number takes 20 characters with its sign, so to_chars cannot run out of room
// here and ec needs no test.
std::string SyncNumberText(std::int64_t value)
{
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, end);
}

}  // namespace

// --- change list ------------------------------------------------------------------------------

bool CDatabaseControl::GetChanges(CPropertyMapList& list)
{
    // The change list has two sources. A local file's database writes its own changes, and nothing
    // is applied to it afterwards; online, the controller is asked and its list is carried over
    // into the local copy by ApplyChanges.
    const Situation situation = GetSituation();
    CActiveConnection* connection = GetConnection();
    CPerDatabase* database = GetDatabase();
    if (situation == Situation::LocalFile) {
        // The ID starts as the connection's last known one. It goes back to the connection only
        // after the list could read the text, so a failed read leaves the connection's ID as it
        // was.
        std::int64_t id = connection->GetChangesId();
        COStream os;
        database->WriteChanges(id, os);
        list.Clear();
        if (!list.Read(os.GetString()))
            return false;
        connection->SetChangesId(static_cast<long>(id));
        return true;
    }
    if (situation != Situation::Online)
        return false;

    bool result = false;
    std::string answer;
    std::size_t length = 0;
    // The request is the command word, the last change ID and a ':', so ID 17 is sent as the word
    // followed by "17:".
    if (connection->SendAndWaitForAnswer(
            std::string(qx::ctrl::kGetChanges) + SyncNumberText(connection->GetChangesId()) + ":", answer, length)) {
        const std::string_view reply = std::string_view(answer).substr(0, length);
        std::size_t pos = 0;
        long next = 0;
        // An empty answer, a bare "0" or one without a leading number leaves the caller's list
        // untouched and the result false. From "18:..." next becomes 18 and the list text starts
        // at position 3.
        if (!reply.empty() && reply != "0" && SyncNumberField(reply, pos, next)) {
            list.Clear();
            // The next change ID only once the list is read and applied: otherwise the
            // changes would never be asked for again.
            if (list.Read(reply.substr(pos)) && ApplyChanges(list, *database)) {
                connection->SetChangesId(next);
                result = true;
            }
        }
    }
    // This goes out after failures too, whatever became of the answer above, and its own outcome
    // does not change the result.
    connection->Send(std::string(qx::ctrl::kInit));
    return result;
}

// Works in two passes: the first loads the objects marked as modified, the second erases local
// entries the list does not name. The list must therefore name the unchanged entries of its
// categories as well, or they would be erased.
bool CDatabaseControl::ApplyChanges(CPropertyMapList& list, CPerDatabase& database)
{
    CActiveConnection* connection = GetConnection();
    bool failed = false;
    for (bool more = list.StepFirst(); more; more = list.Next()) {
        std::string modified, category, name;
        if (!list.GetValue("Modified", modified)) {
            // A failure is noted but the loop goes on, so the remaining modified objects are still
            // loaded. Erasing starts only when the whole pass succeeded.
            failed = true;
            continue;
        }
        if (modified != "1")
            continue;
        if (!list.GetValue("Category", category) || !list.GetValue("DbName", name) ||
            !connection->LoadObject(category, name))
            failed = true;
    }
    if (failed)
        return false;

    // The second pass takes neighbouring entries of one category as a group: A, A, B gives the
    // groups {A, A} and {B}. A category's entries must stand together, since in A, B, A the second
    // A group would erase what only the first one named.
    bool more = list.StepFirst();
    while (more) {
        std::string modified, category;
        if (!list.GetValue("Modified", modified) || !list.GetValue("Category", category))
            return false;
        std::set<std::string> listed;
        std::string groupCategory, name;
        do {
            // An entry without a name adds nothing. A group of such entries leaves the set empty,
            // and then every key of the category's map is erased.
            if (list.GetValue("DbName", name))
                listed.insert(name);
            // The cursor already stands on the next group's first entry when this loop ends. An
            // entry without a category ends the group too, and the outer loop then returns false
            // on it.
            more = list.Next();
        } while (more && list.GetValue("Category", groupCategory) && groupCategory == category);
        if (CDbMap* map = database.GetCategory(category)) {
            for (const std::string& key : map->GetKeys())
                if (!listed.contains(key))
                    database.EraseEntry(category.c_str(), key.c_str(), true);
        } else if (database.GetEntry(category.c_str())) {
            // The name belongs to an entry that is not a category map. Groups handled before this
            // one keep their erasures, while GetChanges leaves the change ID unchanged, so the
            // same changes are asked for again.
            return false;
        } else {
            database.EraseEntry(category.c_str(), nullptr, true);
        }
    }
    return true;
}

// --- modification time ------------------------------------------------------------------------------

bool CDatabaseControl::ReadModificationTime(std::string_view reply, std::tm& time)
{
    // The reply begins with the command word itself, which is skipped by its length alone. Six
    // numbers must follow, each closed by ':', the last one included.
    constexpr std::size_t kEcho = qx::ctrl::kGetModificationTime.text.size();
    if (reply.size() < kEcho)
        return false;
    int fields[6];
    std::size_t pos = kEcho;
    for (int& field : fields)
        if (!SyncNumberField(reply, pos, field))
            return false;
    // time is written only once all six fields are read. They are taken over as std::tm counts
    // them, years from 1900 and months from 0: "124:0:31:8:5:0:" is 31 January 2024, 08:05:00. The
    // -1 leaves daylight saving undetermined.
    time = std::tm{};
    time.tm_year = fields[0];
    time.tm_mon = fields[1];
    time.tm_mday = fields[2];
    time.tm_hour = fields[3];
    time.tm_min = fields[4];
    time.tm_sec = fields[5];
    time.tm_isdst = -1;
    return true;
}

// Both situations bring the time into one std::tm, which is then converted to an automation date.
// date is assigned only at the end, so on false the caller keeps its old value.
bool CDatabaseControl::GetModificationTime(qx::DATE& date)
{
    const Situation situation = GetSituation();
    std::tm stamp{};
    if (situation == Situation::Online) {
        std::string answer;
        std::size_t length = 0;
        if (!GetConnection()->SendAndWaitForAnswer(std::string(qx::ctrl::kGetModificationTime), answer, length))
            return false;
        const std::string_view reply = std::string_view(answer).substr(0, length);
        if (reply.empty() || reply == "0" || !ReadModificationTime(reply, stamp))
            return false;
    } else if (situation == Situation::LocalFile) {
        if (!GetDatabase()->GetTimeStamp(stamp))
            return false;
    } else {
        return false;
    }
    const CInternalTime time(stamp);
    // The target fields are unsigned 16-bit, so a value outside 0 to 65535 becomes 0 instead of
    // wrapping; -1 would otherwise turn into 65535.
    auto field = [](int value) -> std::uint16_t {
        return value < 0 || value > std::numeric_limits<std::uint16_t>::max() ? 0 : static_cast<std::uint16_t>(value);
    };
    qx::SYSTEMTIME system;
    system.wYear = field(time.GetYear());
    system.wMonth = field(time.GetMonth());
    system.wDay = field(time.GetDay());
    system.wHour = field(time.GetHour());
    system.wMinute = field(time.GetMinute());
    system.wSecond = field(time.GetSecond());
    qx::DATE converted = 0;
    if (!qx::SystemTimeToVariantTime(system, &converted))
        return false;
    date = converted;
    return true;
}

// The local entries are stamped before the controller is asked, so a false result online can still
// leave the local copy with the new time.
bool CDatabaseControl::SetModificationTime(qx::DATE date)
{
    const Situation situation = GetSituation();
    if (situation == Situation::None)
        return false;
    qx::SYSTEMTIME system;
    // A date without a calendar day would stamp every entry with nonsense.
    if (!qx::VariantTimeToSystemTime(date, &system))
        return false;
    std::tm stamp{};
    // std::tm counts years from 1900 and months from 0: January 2024 becomes 124 and 0.
    // ReadModificationTime takes the fields back in this same form.
    stamp.tm_year = system.wYear - 1900;
    stamp.tm_mon = system.wMonth - 1;
    stamp.tm_mday = system.wDay;
    stamp.tm_hour = system.wHour;
    stamp.tm_min = system.wMinute;
    stamp.tm_sec = system.wSecond;
    stamp.tm_isdst = -1;
    GetDatabase()->SetTimeStampAll(stamp);
    // Without a controller the stamping above is the whole job, and only a local file counts as
    // success.
    if (situation != Situation::Online)
        return situation == Situation::LocalFile;
    std::string command(qx::ctrl::kSetModificationTime);
    // For 31 January 2024, 08:05:00 the command word is followed by "124:0:31:8:5:0:".
    for (int value : {stamp.tm_year, stamp.tm_mon, stamp.tm_mday, stamp.tm_hour, stamp.tm_min, stamp.tm_sec})
        command += SyncNumberText(value) + ":";
    std::string answer;
    std::size_t length = 0;
    if (!GetConnection()->SendAndWaitForAnswer(command, answer, length))
        return false;
    // The controller confirms with the command word followed by "1"; any other answer counts as
    // refused.
    return std::string_view(answer).substr(0, length) == std::string(qx::ctrl::kSetModificationTime) + "1";
}
