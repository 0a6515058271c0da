// The controller's database commands.
#include "core/model/CKeyValueFile.h"
#include "core/model/CLens.h"
#include "core/model/ComponentFiles.h"
#include "core/orders/CWinVarList.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CDbMap.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "ctrlsim/SimController.h"
#include "ctrlsim/SimText.h"

#include <algorithm>
#include <filesystem>

namespace qx::sim {

namespace {

// One refusal covers a missing field, an unknown category and an unknown entry, so a client cannot
// tell from the reply which of them it was.
constexpr const char* kNoEntries = "0 E10103";

// Puts the class name and a colon ahead of what the object's own Store writes, so the record says
// what type its fields belong to. Export uses it for a lens, a single entry and a whole category.
std::string Record(PPersistent& object)
{
    COStream os;
    os.WriteString(object.GetClassName());
    os.WriteChar(':');
    object.Store(os);
    return os.GetString();
}

// Copies a field into a string of its own, because the database calls take null-terminated text.
// In a call such as Text(*name).c_str() the copy lives only until the end of that full expression,
// so the pointer must not be kept.
std::string Text(std::string_view field)
{
    return std::string(field);
}

}  // namespace

SimReply SimController::AlivePeriod(FieldReader&, int)
{
    return {"CTextString:1:" + NumberText(m_settings.alivePeriod)};
}

// Sends the count first and then each key, every part closed by a colon: a category holding A and
// B gives "2:A:B:". An empty category is refused like an unknown one, so a count of 0 is never
// sent.
SimReply SimController::Entries(FieldReader& f, int)
{
    const auto category = f.Next();
    if (!category)
        return {kNoEntries};
    CDbMap* map = m_pDatabase->GetCategory(*category);
    if (!map || map->IsEmpty())
        return {kNoEntries};
    std::string out = NumberText(map->Count()) + ":";
    for (const std::string& key : map->GetKeys())
        out += key + ":";
    return {out};
}

SimReply SimController::Needed(FieldReader& f, int)
{
    const auto category = f.Next();
    const auto name = f.Next();
    // The entry is looked up before anything is written, so an unknown name gets the refusal and
    // not an empty list.
    if (!category || !name || !m_pDatabase->GetEntry(Text(*category).c_str(), Text(*name).c_str()))
        return {kNoEntries};
    COStream os;
    m_pDatabase->WriteEntryRef(os, Text(*category).c_str(), Text(*name).c_str());
    return {os.GetString()};
}

SimReply SimController::UsingObjects(FieldReader& f, int)
{
    const auto category = f.Next();
    const auto name = f.Next();
    if (!category || !name || !m_pDatabase->GetEntry(Text(*category).c_str(), Text(*name).c_str()))
        return {kNoEntries};
    COStream os;
    m_pDatabase->WriteSubjectRef(os, Text(*category).c_str(), Text(*name).c_str());
    return {os.GetString()};
}

SimReply SimController::ChangesId(FieldReader&, int)
{
    return {"GetChangesID:" + NumberText(ChangeId())};
}

SimReply SimController::Changes(FieldReader& f, int)
{
    const auto since = f.NextNumber();
    if (!since)
        return {"0 E10105 bad change id"};
    // A local copy, because the reply is built from id only after WriteChanges has run and so
    // carries whatever value that call leaves in it.
    std::int64_t id = *since;
    COStream os;
    m_pDatabase->WriteChanges(id, os);
    return {NumberText(id) + ":" + os.GetString()};
}

SimReply SimController::GetModificationTime(FieldReader&, int)
{
    std::tm t{};
    if (!m_pDatabase->GetTimeStamp(t))
        return {"0 E10106 no time stamp"};
    // The numbers go out as std::tm holds them: years count from 1900 and months from 0, so March
    // 2024 begins "124:2:".
    std::string out = "GetModificationTime:";
    for (int v : {t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec})
        out += NumberText(v) + ":";
    return {out};
}

SimReply SimController::SetModificationTime(FieldReader& f, int)
{
    // Takes six numbers in the order GetModificationTime sends them. The database is touched only
    // after all six have arrived and passed the range check, so a refused command leaves the old
    // stamp in place.
    int v[6];
    for (int& value : v) {
        const auto n = f.NextNumber();
        if (!n)
            return {"SetModificationTime:0"};
        value = static_cast<int>(*n);
    }
    std::tm t{};
    t.tm_year = v[0];
    t.tm_mon = v[1];
    t.tm_mday = v[2];
    t.tm_hour = v[3];
    t.tm_min = v[4];
    t.tm_sec = v[5];
    // Months run from 0 to 11 but days from 1, and second 60 is let through because std::tm allows
    // a leap second.
    if (t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday < 1 || t.tm_mday > 31 || t.tm_hour > 23 || t.tm_min > 59 ||
        t.tm_sec > 60 || t.tm_hour < 0 || t.tm_min < 0 || t.tm_sec < 0)
        return {"SetModificationTime:0"};
    m_pDatabase->SetTimeStampAll(t);
    return {"SetModificationTime:1"};
}

SimReply SimController::Erase(FieldReader& f, int client)
{
    const auto category = f.Next();
    const auto name = f.Next();
    if (!category || !name)
        return {"0 E10107 no entry named"};
    // Any result other than 1 is answered as "in use", and then neither the variable list nor the
    // other clients hear of a change.
    if (m_pDatabase->EraseEntry(Text(*category).c_str(), Text(*name).c_str(), true) != 1)
        return {"0 E10104 entry in use"};
    DatabaseChanged();
    // The asking client is left out of the message, since the "1" below already tells it that the
    // entry is gone.
    Post("DbModified", 0, client);
    return {"1"};
}

SimReply SimController::SaveCommand(FieldReader&, int)
{
    std::string error;
    if (!Save(error))
        return {"0 " + error};
    return {"1"};
}

// The number of fields picks the scope: none exports the whole database, a category alone its map,
// a category and a name one entry. Data goes out as bulk, refusals as plain text.
SimReply SimController::Export(FieldReader& f, int)
{
    const auto category = f.Next();
    if (!category) {
        COStream os;
        if (!m_pDatabase->Store(os))
            return {"0 E10109 database not written"};
        return {os.GetString(), true};
    }
    const auto name = f.Next();
    if (*category == "CLens") {
        // Asked by the lens file's name ("EEPROM"/"LENS_OBJECTIV" and ".obj") or by the
        // NAME inside, found as the program finds a lens in its own "comps".
        if (!name)
            return {kNoEntries};
        // Starts as the refusal and is replaced only when the callback manages to build a lens, so
        // a search without a match needs no further check.
        SimReply reply{kNoEntries};
        qx::model::FindComponentFile(m_root + "/comps", ".obj", Text(*name), [&](const CKeyValueFile& file) {
            // This lens is never inserted in the database and ends with the callback, so its
            // record has to be taken before returning.
            CLens lens(m_pDatabase.get());
            if (!CLens::CreateLens(&lens, file, false))
                return false;
            reply = {Record(lens), true};
            return true;
        }, qx::model::ComponentPaths::FolderOnly);
        return reply;
    }
    PPersistent* object = name ? m_pDatabase->GetEntry(Text(*category).c_str(), Text(*name).c_str())
                               : m_pDatabase->GetCategory(*category);
    if (!object)
        return {kNoEntries};
    return {Record(*object), true};
}

SimReply SimController::MorphMatrix(FieldReader&, int)
{
    std::string bytes;
    constexpr std::size_t kTableBytes = std::size_t{524288} * 4;
    // The table must be exactly 524288 * 4 = 2097152 bytes long; a file that is unreadable,
    // shorter or longer gives "0". The bytes are returned as text, without the bulk mark.
    if (!ReadWholeFile(m_root + "/Vornalis/lens.tab", bytes) || bytes.size() != kTableBytes)
        return {"0"};
    return {std::move(bytes)};
}

SimReply SimController::VarRestore(FieldReader&, int)
{
    auto* text = dynamic_cast<CTextString*>(m_pDatabase->GetEntry(CWinVarList::kCategory, CWinVarList::kEntry));
    // The cast gives null both when the entry is absent and when it is of another class. Storing
    // the variable list should then create the entry, and the second lookup decides whether it
    // did.
    if (!text) {
        m_pVarList->Store();
        text = dynamic_cast<CTextString*>(m_pDatabase->GetEntry(CWinVarList::kCategory, CWinVarList::kEntry));
    }
    if (!text)
        return {"0 E10108"};
    COStream os;
    // Written without Record, so no class name stands in front of the text here.
    text->Store(os);
    return {os.GetString()};
}

}  // namespace qx::sim
