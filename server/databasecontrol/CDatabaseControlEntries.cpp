// The database control's single entries: erase, insert, get, component entries, the
// entries that use one, an entry's time, and the reset of a job's variables.
#include "server/databasecontrol/CDatabaseControl.h"

#include "core/model/CInternalTime.h"
#include "core/model/CKeyValueFile.h"
#include "core/model/CLens.h"
#include "core/model/ComponentFiles.h"
#include "core/model/CScanner.h"
#include "core/orders/COrder.h"
#include "core/orders/CVarList.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CSubject.h"
#include "core/persist/PPersistent.h"
#include "core/templatetext/CTemplate.h"
#include "server/connection/CActiveConnection.h"
#include "server/controller/ControllerWords.h"
#include "server/dbobject/CDbObjectHolder.h"
#include "server/lists/CPropertyMapList.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <mutex>

namespace {

// "dd.mm.yyyy hh:mm" in the C locale's digits.
std::string EntryTimeText(const CInternalTime& time)
{
    // A day 7 in month 3 of 2024 at 9:05 comes out as "07.03.2024 09:05".
    std::string out;
    auto append = [&out](int value, int width) {
        // Sixteen characters are ample for the ten digits of a 32-bit int; the sign never goes
        // through this buffer.
        char digits[16];
        const bool negative = value < 0;
        // The value is widened before it is negated, so with a long wider than int even the
        // smallest int has a positive counterpart. The width counts digits only: -5 at width 2
        // gives "-05".
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, negative ? -static_cast<long>(value) : value);
        const std::size_t length = static_cast<std::size_t>(end - digits);
        if (negative)
            out += '-';
        for (std::size_t i = length; i < static_cast<std::size_t>(width); ++i)
            out += '0';
        out.append(digits, length);
    };
    append(time.GetDay(), 2);
    out += '.';
    append(time.GetMonth(), 2);
    out += '.';
    // Width 1 means the year is never padded, unlike the two-digit fields around it.
    append(time.GetYear(), 1);
    out += ' ';
    append(time.GetHour(), 2);
    out += ':';
    append(time.GetMinute(), 2);
    return out;
}

// The variable list of the connection's database, with the connection's lock on it.
struct LockedVarList {
    std::unique_lock<std::recursive_mutex> lock;
    // Stays null when the connection has no database, so callers test it before use. It may be
    // used only while the struct, and with it the lock, is alive.
    CVarList* list = nullptr;
};

LockedVarList VarListOf(CActiveConnection& connection)
{
    // The lock is taken before the database is looked up and moves out with the result, so there
    // is no gap between finding the list and using it.
    LockedVarList locked{connection.LockVarList(), nullptr};
    if (CPerDatabase* database = connection.GetDatabase())
        locked.list = database->GetVarList();
    return locked;
}

// Tells InsertNow whether putting this object in place calls for reading the variable list back.
// Orders and templates count, a null object does not.
bool HasVariables(const PPersistent* object)
{
    return dynamic_cast<const POrder*>(object) || dynamic_cast<const CTemplate*>(object);
}

// An entry that jobs watch (a font, logo, set or configuration they use): replacing it
// prepares those jobs again from their templates, so their variables are read back after.
bool IsWatched(const PPersistent* entry)
{
    // The cast of a null pointer is null, so an entry that does not exist yet counts as not
    // watched.
    const auto* subject = dynamic_cast<const CSubject*>(entry);
    return subject && subject->IsObserved();
}

// The template's record carries the extent the controller places it by. The copy that
// goes into the database is measured, not the object: the jobs that watch the entry then
// take the copy's build as their own instead of reading the text once more. A build they
// could not take (a code, a font from outside the database) goes, and they build their own.
void MeasureForController(CTemplate& object, CTemplate& copy, bool watched)
{
    // The font pool and owner are only lent to the copy for the measuring. Both are taken back
    // below, so the copy does not go into the database still pointing at what belongs to the
    // caller's object.
    copy.SetFontPool(object.GetFontPool());
    copy.SetOwnerObject(object.GetOwnerObject());
    copy.PrepareStore();
    // The extent goes from the copy to the object, because the object is what InsertNow sends to
    // the controller afterwards.
    object.CopyExtent(copy);
    copy.SetFontPool(nullptr);
    copy.SetOwnerObject(nullptr);
    // The build is worth keeping only when jobs are there to take it over and it is plain.
    // Otherwise it is dropped, while the measured extent stays.
    if (!watched || !copy.IsPlainBuild())
        copy.ClearPreparedKeepExtent();
}

}  // namespace

// --- erase -----------------------------------------------------------------------------------

bool CDatabaseControl::EraseEntry(const std::string& category, const std::string& name)
{
    // Ruling out None here is what allows GetDatabase() to be used below without a null test.
    const Situation situation = GetSituation();
    if (situation == Situation::None)
        return false;
    const std::string mapped = MapCategory(category);
    // The local entry goes first. If it cannot be erased, the controller is not asked at all.
    if (GetDatabase()->EraseEntry(mapped.c_str(), name.c_str(), true) != 1)
        return false;
    // An offline connection ends here like a local file: the local erasure alone decides the
    // result.
    if (situation != Situation::Online)
        return true;
    std::string answer;
    std::size_t length = 0;
    // For category "Job" and name "A" the command word is followed by "Order:A:".
    if (!GetConnection()->SendAndWaitForAnswer(std::string(qx::ctrl::kErase) + mapped + ":" + name + ":", answer,
                                               length))
        return false;
    // Only the first length characters belong to the answer, and exactly "1" counts as success. On
    // any other answer the result is false although the local entry is already gone.
    return std::string_view(answer).substr(0, length) == "1";
}

// --- insert ----------------------------------------------------------------------------------

bool CDatabaseControl::InsertNow(CDbObjectHolder& holder, const std::string& category, const std::string& name,
                                 bool overwrite, bool localOnly)
{
    CActiveConnection* connection = GetConnection();
    PPersistent* object = holder.GetObject();
    if (!connection || !object)
        return false;
    // Category and name are filled in only where the holder has none, and before the checks below,
    // so they remain set even when the insertion is refused.
    if (holder.GetCategory().empty())
        holder.SetCategory(category);
    if (holder.GetName().empty())
        holder.SetName(name);
    CPerDatabase* database = connection->GetDatabase();
    if (!database)
        return false;
    const std::string mapped = MapCategory(category);
    // Without overwrite an existing entry is left as it is and the call still succeeds. Neither
    // the controller nor the variable list is touched then.
    if (!overwrite && !name.empty() && database->GetEntry(mapped.c_str(), name.c_str()))
        return true;
    // A null name addresses the category as a whole instead of one entry in it, as the import does
    // when it puts complete category maps in place.
    const char* entryName = name.empty() ? nullptr : name.c_str();

    const Situation situation = GetSituation();
    if (situation != Situation::Online && situation != Situation::LocalFile)
        return false;
    // Built for another database, a template still holds that database's fonts and logos;
    // it is measured for the controller and built again with this database's.
    if (object->GetDatabase() != database)
        if (auto* templ = dynamic_cast<CTemplate*>(object))
            templ->ClearPrepared();
    if (situation == Situation::Online) {
        object->SetDatabase(database);
        // The database receives a clone and the holder keeps its own object, so the caller's later
        // changes to that object do not reach the stored entry through this pointer.
        std::unique_ptr<PPersistent> copy = database->CloneEntry(object);
        if (!copy)
            return false;
        copy->SetDatabase(database);
        // This must be asked before InsertEntry, which puts the copy in the place of the entry
        // being examined.
        const bool watched = IsWatched(database->GetEntry(mapped.c_str(), entryName));
        if (!localOnly) {
            auto* templ = dynamic_cast<CTemplate*>(object);
            auto* measured = dynamic_cast<CTemplate*>(copy.get());
            // A template that is already built passes its extent to the copy. One that is not
            // built has the copy measured instead and takes the extent from there. Either way both
            // carry it before the object is sent.
            if (templ && measured && templ->IsBuilt()) {
                // Measured on the build it has.
                templ->PrepareStore();
                measured->CopyExtent(*templ);
            } else if (templ && measured) {
                MeasureForController(*templ, *measured, watched);
            }
            // The controller stores the object before the local database changes, so a refusal
            // leaves the local entry as it was.
            if (!connection->StoreObject(object, mapped, name))
                return false;
        }
        // The lock is taken only after the controller has answered, so nobody waits for the
        // variable list during that exchange. It is then held until the return, covering both the
        // insertion and the re-reading of the variables.
        LockedVarList vars = VarListOf(*connection);
        if (!vars.list)
            return false;
        const bool variables = HasVariables(copy.get()) || watched;
        if (!database->InsertEntry(copy.get(), mapped.c_str(), entryName, true))
            return false;
        // The database owns the copy once the insertion succeeded. On the failure path above, the
        // unique_ptr still owns it and deletes it.
        copy.release();
        if (variables) {
            vars.list->Restore();
            vars.list->Store(nullptr);
        }
        return true;
    }
    object->SetDatabase(database);
    std::unique_ptr<PPersistent> copy = database->CloneEntry(object);
    if (!copy)
        return false;
    copy->SetDatabase(database);
    // The pool has to be set before IsValid, so that the check runs with this connection's fonts.
    copy->SetFontPool(connection->GetFontPool(false));
    // The check gets the category as the caller wrote it, for instance "Job", while the database
    // calls around it use the mapped "Order".
    if (!copy->IsValid(category, name))
        return false;
    LockedVarList vars = VarListOf(*connection);
    if (!vars.list)
        return false;
    // Both questions are settled before the insertion, while the old entry is still in place and
    // the copy is still owned here.
    const bool variables = HasVariables(copy.get()) || IsWatched(database->GetEntry(mapped.c_str(), entryName));
    if (!database->InsertEntry(copy.get(), mapped.c_str(), entryName, true))
        return false;
    copy.release();
    if (variables)
        vars.list->Restore();
    return true;
}

// --- get entry -------------------------------------------------------------------------------

bool CDatabaseControl::HandOut(PPersistent* entry, CPerDatabase& database, const std::string& category,
                               const std::string& name, CDbObjectHolder& holder)
{
    if (!entry)
        return false;
    // A borrowing holder points at the database's own entry, so changes through it reach the
    // database directly. Its category and name are not set here.
    if (holder.IsDbPointer()) {
        holder.Borrow(entry);
        return true;
    }
    std::unique_ptr<PPersistent> copy = database.CloneEntry(entry);
    if (!copy)
        return false;
    holder.Hold(std::move(copy));
    // The copy carries the names the caller asked with, so an entry requested as "Job" is not
    // handed back as "Order".
    holder.SetCategory(category);
    holder.SetName(name);
    return true;
}

bool CDatabaseControl::GetEntryNow(const std::string& category, const std::string& name, CDbObjectHolder& holder)
{
    CActiveConnection* connection = GetConnection();
    if (!connection)
        return false;
    // These three are not looked up as database entries. They come from the controller's export or
    // from component files, so they branch off before any category mapping.
    if (category == "CLens" || category == "CScanner" || category == "CDbMap")
        return GetComponentEntry(category, name, holder);
    CPerDatabase* database = connection->GetDatabase();
    if (!database)
        return false;
    const std::string mapped = MapCategory(category);
    const char* entryName = name.empty() ? nullptr : name.c_str();
    const Situation situation = GetSituation();
    // An entry present locally is handed out without asking the controller, online or offline. For
    // a local file the lookup is final: a missing entry goes to HandOut as null and gives false.
    if (situation == Situation::LocalFile || database->GetEntry(mapped.c_str(), entryName))
        return HandOut(database->GetEntry(mapped.c_str(), entryName), *database, category, name, holder);
    if (situation != Situation::Online)
        return false;
    // Fetching what the entry needs is no change of the host's database.
    const bool changed = database->IsChanged();
    // The changed flag is saved before this call and put back after it whether or not an entry was
    // found.
    PPersistent* entry = connection->GetObject(mapped, name);
    database->SetChanged(changed);
    return HandOut(entry, *database, category, name, holder);
}

bool CDatabaseControl::GetComponentEntry(const std::string& category, const std::string& name,
                                         CDbObjectHolder& holder)
{
    CActiveConnection* connection = GetConnection();
    CPerDatabase* database = connection ? connection->GetDatabase() : nullptr;
    if (!database)
        return false;
    std::unique_ptr<PPersistent> made;
    if (GetSituation() == Situation::Online) {
        std::string data;
        std::size_t length = 0;
        if (!connection->ExportFromController(category, name, data, length))
            return false;
        // The record is the class name, a ':' and then the object's data. The view is cut to the
        // reported length, so anything beyond it in the buffer is not parsed.
        const std::string_view record = std::string_view(data).substr(0, length);
        CIStream is(record);
        std::string className;
        if (is.ReadToken(className, ':', 80).fail() || className.empty())
            return false;
        // The class name comes from the reply, so a name for which no object can be made ends the
        // call here.
        made = database->CreateObject(className);
        if (!made)
            return false;
        try {
            // Reading continues in the same stream right after the class name. Bad data may show
            // as an exception or only as a failed stream, which is why both are tested.
            made->Restore(is);
        } catch (const PPersistent::Exception&) {
            return false;
        }
        if (is.fail())
            return false;
    } else {
        const char* extension = category == "CLens" ? ".obj" : category == "CScanner" ? ".hd" : ".las";
        // A working directory "/a" and one written "/a/" both give "/a/comps"; an empty one gives
        // the relative "comps".
        std::string folder = connection->GetWorkingDirectory();
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        folder += "comps";
        // The callback answers true once an object was made from the file. If none yields one,
        // made stays null and the call fails below.
        qx::model::FindComponentFile(folder, extension, name, [&](const CKeyValueFile& file) {
            if (category == "CLens") {
                auto lens = std::make_unique<CLens>(database);
                if (CLens::CreateLens(lens.get(), file, true))
                    made = std::move(lens);
            } else if (category == "CScanner") {
                auto scanner = std::make_unique<CScanner>(database);
                if (CLens::CreateScanner(scanner.get(), file, true))
                    made = std::move(scanner);
            } else {
                auto map = std::make_unique<CDbMap>(database);
                if (file.FillMap(*map))
                    made = std::move(map);
            }
            return made != nullptr;
        });
        if (!made)
            return false;
    }
    holder.Hold(std::move(made));
    holder.SetName(name);
    // The holder gets the category names "Lenses" and "Scanner" instead of the class names asked
    // for. For "CDbMap" no category is set here.
    if (category == "CLens")
        holder.SetCategory("Lenses");
    else if (category == "CScanner")
        holder.SetCategory("Scanner");
    return true;
}

// --- dependent objects -------------------------------------------------------------------------

bool CDatabaseControl::GetObjectsDependOn(const std::string& category, const std::string& name,
                                          CPropertyMapList& list)
{
    const Situation situation = GetSituation();
    if (situation == Situation::None)
        return false;
    // With no connection or database the caller's list stays untouched. From here on its old
    // content is gone, even if the call fails later.
    list.Clear();
    CPerDatabase* database = GetDatabase();
    database->PrepareOrders(nullptr);
    const std::string mapped = MapCategory(category);
    std::string text;
    if (situation == Situation::Online) {
        std::size_t length = 0;
        if (!GetConnection()->SendAndWaitForAnswer(std::string(qx::ctrl::kGetUsingObjects) + mapped + ":" + name + ":",
                                                   text, length))
            return false;
        // The smaller of the two sizes is used because resizing to a greater length would pad the
        // text with null characters, which the parser would then read.
        text.resize(std::min(length, text.size()));
    } else if (situation == Situation::LocalFile) {
        // The local database writes the same record form the controller replies with, so one
        // parser serves both cases.
        COStream os;
        database->WriteSubjectRef(os, mapped.c_str(), name.c_str());
        text = os.GetString();
    } else {
        return false;
    }
    return ReadDependents(text, list);
}

namespace {

// The next ':'-terminated field from pos; false without its ':'.
bool DependentField(std::string_view text, std::size_t& pos, std::string_view& field)
{
    // pos moves only when a ':' was found, and the field is a view into text, valid as long as
    // text is.
    const std::size_t colon = text.find(':', pos);
    if (colon == std::string_view::npos)
        return false;
    field = text.substr(pos, colon - pos);
    pos = colon + 1;
    return true;
}

}  // namespace

// A record is "class:category:name:count:"; the first one's class field is searched from
// position 1, which a missing entry's "::category:name:0:" needs.
bool CDatabaseControl::ReadDependents(std::string_view text, CPropertyMapList& list)
{
    // Trace of "::Font:Arial:0:", 15 characters long: from position 1 the class is empty, then
    // come "Font", "Arial" and "0", and pos ends at 15, which stops the loop. The class is never
    // used, so losing its first character in an ordinary record does no harm.
    std::size_t pos = 1;
    // At least two characters must remain for another record. A text of two characters or fewer
    // therefore gives an empty list and true.
    while (pos + 1 < text.size()) {
        std::string_view className, category, name, count;
        if (!DependentField(text, pos, className) || !DependentField(text, pos, category) ||
            !DependentField(text, pos, name) || !DependentField(text, pos, count))
            return false;
        // An observer that is no entry of the database has neither: it is no entry to list.
        if (category.empty() || name.empty())
            continue;
        // Records are listed flat in the order they arrive; the count, which describes the
        // nesting, is read only to step over it. After a false return the list keeps the records
        // added before.
        if (!list.AddMap() || !list.SetValue("category", UnmapCategory(category)) || !list.SetValue("name", name))
            return false;
    }
    return true;
}

// --- entry time ------------------------------------------------------------------------------------

bool CDatabaseControl::GetItemModificationTime(const std::string& category, const std::string& name,
                                               std::string& value)
{
    CActiveConnection* connection = GetConnection();
    CPerDatabase* database = GetDatabase();
    if (!connection || !database)
        return false;
    const std::string mapped = MapCategory(category);
    // A local file is read directly; in other situations the connection is asked for the object.
    const PPersistent* entry = GetSituation() == Situation::LocalFile
                                   ? database->GetEntry(mapped.c_str(), name.c_str())
                                   : connection->GetObject(mapped, name);
    if (!entry)
        return false;
    const CInternalTime time(entry->GetTimeStamp());
    // A day outside 1 to 31 means the stamp holds no usable date, and value is left as it was.
    if (time.GetDay() < 1 || time.GetDay() > 31)
        return false;
    value = EntryTimeText(time);
    return true;
}

// --- a template's build ------------------------------------------------------------------------------

bool CDatabaseControl::IsTemplateBuiltAs(const std::string& name, std::string_view text)
{
    CActiveConnection* connection = GetConnection();
    CPerDatabase* database = GetDatabase();
    if (!connection || !database)
        return false;
    // The variable list prepares the jobs, which build their templates, under this lock.
    const auto lock = connection->LockVarList();
    const auto* layout = dynamic_cast<const CTemplate*>(database->GetEntry("Template", name.c_str()));
    // A build of the rewriting reader is another reader's verdict than the copy's build.
    if (!layout || !layout->IsPlainBuild() || layout->IsRewritingReader() || layout->GetPathList()->empty())
        return false;
    // The comparison goes by the stored length and not up to a null character, so the whole text
    // has to match.
    const char* own = layout->GetTemplateString();
    return own && std::string_view(own, static_cast<std::size_t>(layout->GetTemplateLength())) == text;
}

// --- variables of a job ------------------------------------------------------------------------------

void CDatabaseControl::ResetTemplateVariables(const std::string& order)
{
    CActiveConnection* connection = GetConnection();
    CPerDatabase* database = GetDatabase();
    if (!connection || !database)
        return;
    // A sequence or map stored under "Order" is not a COrder itself, so the cast gives null and
    // nothing is reset.
    auto* job = dynamic_cast<COrder*>(database->GetEntry("Order", order.c_str()));
    if (!job)
        return;
    try {
        // This runs before the fields are collected. If it throws, the reset ends with no message
        // sent and no field set to its default.
        job->Assign(false, false, 0, true);
    } catch (const PPersistent::Exception&) {
        return;
    }
    // The names are collected under the order's lock, which is not held while the
    // controller answers.
    std::vector<std::string> names;
    // Only names are kept from this pass, not field pointers, because the list may change once the
    // lock is released.
    job->Lock();
    if (qx::OwnedList<PDynamic>* fields = job->GetDynamicList())
        for (const auto& field : *fields)
            if (field && field->GetName() && *field->GetName() && !field->UsesDefault())
                names.emplace_back(field->GetName());
    job->Unlock();
    if (names.empty())
        return;
    // Each field gets its own message, the command word followed by "field:order:". The answers
    // are not examined, so the local fields are reset below whatever the controller says.
    if (GetSituation() == Situation::Online) {
        for (const std::string& field : names) {
            std::string answer;
            std::size_t length = 0;
            connection->SendAndWaitForAnswer(std::string(qx::ctrl::kVNameDefault) + field + ":" + order + ":", answer,
                                             length);
        }
    }
    // The list is fetched anew under the lock and matched by name. A field that vanished meanwhile
    // is simply not met, and one that has come to use its default in between is skipped.
    job->Lock();
    if (qx::OwnedList<PDynamic>* fields = job->GetDynamicList())
        for (const auto& field : *fields)
            if (field && field->GetName() && std::find(names.begin(), names.end(), field->GetName()) != names.end() &&
                !field->UsesDefault())
                field->SetValue(field->GetDefault());
    job->Unlock();
}
