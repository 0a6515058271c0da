// Objects and lists of the controller's database, or of the open database file.
#include "server/connection/CActiveConnection.h"
#include "server/connection/internal/Timeouts.h"

#include "core/persist/CCountDevice.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/COrder.h"
#include "core/persist/CSysMessage.h"
#include "core/persist/CTextString.h"
#include "core/persist/Database.h"
#include "core/persist/CDbMap.h"
#include "server/controller/ControllerWords.h"
#include "server/controller/PPCInterface.h"
#include "server/controller/ProtocolText.h"
#include "server/lists/CPropertyMapList.h"

#include <algorithm>
#include <charconv>

using namespace qx::connection;
using qx::protocol::NextField;
using qx::protocol::NextFieldOrRest;
namespace ctrl = qx::ctrl;

// Two empty names send the bare export word, which asks for everything. "Font" alone adds "Font:",
// and "Order" with "A" adds "Order:A:". The reply is handed on as received, so callers limit their
// views to the smaller of length and size.
bool CActiveConnection::ExportFromController(const std::string& category, const std::string& name, std::string& data,
                                             std::size_t& length)
{
    if (!EndpointConnected())
        return false;
    std::string command(ctrl::kExport);
    if (!category.empty() || !name.empty()) {
        command += category + ":";
        if (!name.empty())
            command += name + ":";
    }
    data.clear();
    length = 0;
    return m_pInterface->SendAndWait(command, kTransferTimeoutMs, data, length);
}

bool CActiveConnection::ReadEntries(std::string_view text, CPropertyMapList& list)
{
    // An empty category is reported by a word of its own and not by a count, so it has to be
    // tested before the number is read.
    if (text == ctrl::kNoEntries.text)
        return true;
    std::string_view rest = text;
    const std::string_view field = NextFieldOrRest(rest);
    unsigned long count = 0;
    auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), count);
    // The number must fill the whole field; "3x" is refused and not read as 3.
    if (ec != std::errc() || end != field.data() + field.size())
        return false;
    // The count is the peer's: nothing is reserved for it, reading stops at the text's end.
    for (unsigned long i = 0; i < count; ++i) {
        // Fewer names than announced make the call fail: a count of 3 with two names adds two
        // entries and then returns false, so on false the list may be partly filled.
        const auto name = NextField(rest);
        if (!name || name->empty())
            return false;
        if (!list.AddMap() || !list.SetValue("name", *name))
            return false;
    }
    return true;
}

// Reads groups of four fields until the text is used up. Class and count are not kept but must be
// there, as a group cut short makes the whole text invalid.
bool CActiveConnection::ReadNeeded(std::string_view text, CPropertyMapList& list)
{
    std::string_view rest = text;
    while (!rest.empty()) {
        // class, category, name, count
        std::optional<std::string_view> fields[4];
        for (auto& field : fields)
            if (!(field = NextField(rest)))
                return false;
        const std::string_view category = *fields[1], name = *fields[2];
        if (category.empty() || name.empty())
            return false;
        // Callers know the category "Order" as "Job"; GetObject turns it back before it looks in
        // the database.
        if (!list.AddMap() || !list.SetValue("category", category == "Order" ? "Job" : category) ||
            !list.SetValue("name", name))
            return false;
    }
    return true;
}

// Asks the controller if one is connected, otherwise reads the open database file. The sorting
// flag has an effect on the file's jobs alone; the controller's order is taken as it comes.
bool CActiveConnection::GetEntries(const std::string& category, CPropertyMapList& list, bool sorting)
{
    list.Clear();
    if (EndpointConnected()) {
        const std::string command =
            category == "Job" ? std::string(ctrl::kGetJobs) : std::string(ctrl::kGet) + category + ":";
        std::string reply;
        std::size_t length = 0;
        if (!SendAndWaitForAnswer(command, reply, length))
            return false;
        return ReadEntries(std::string_view(reply.data(), std::min(length, reply.size())), list);
    }
    if (!IsDatabaseConnection() || !m_pDatabase)
        return false;
    const CDbMap* map = m_pDatabase->GetCategory(category == "Job" ? "Order" : category);
    // A category the file does not have is an empty list, not a failure.
    if (!map)
        return true;
    const std::vector<std::string> keys = map->GetKeys();
    auto add = [&](const std::string& key) { return list.AddMap() && list.SetValue("name", key); };
    if (sorting && category == "Job") {
        // The first pass adds the entries that are no COrder, the second the orders, each in key
        // order. With A and C as orders and B as something else, the list is B, A, C.
        for (int pass = 0; pass < 2; ++pass)
            for (const std::string& key : keys) {
                const bool isOrder = dynamic_cast<const COrder*>(map->Lookup(key)) != nullptr;
                if (isOrder == (pass == 1) && !add(key))
                    return false;
            }
        return true;
    }
    for (const std::string& key : keys)
        if (!add(key))
            return false;
    return true;
}

// Both sources deliver the same text form, the controller by command and the file through
// WriteEntryRef, so ReadNeeded serves both.
bool CActiveConnection::GetNeeded(const std::string& category, const std::string& name, CPropertyMapList& list)
{
    list.Clear();
    if (!m_pDatabase)
        return false;
    const std::string cat = category == "Job" ? "Order" : category;
    std::string text;
    if (EndpointConnected()) {
        std::size_t length = 0;
        if (!SendAndWaitForAnswer(std::string(ctrl::kGetNeeded) + cat + ":" + name + ":", text, length))
            return false;
        // Cut to the reported length, as ReadNeeded would take surplus bytes for a further group.
        text.resize(std::min(length, text.size()));
    } else if (IsDatabaseConnection()) {
        COStream os;
        m_pDatabase->WriteEntryRef(os, cat.c_str(), name.c_str());
        text = os.GetString();
    } else {
        return false;
    }
    return ReadNeeded(text, list);
}

// Writes the object twice with the same function: first into a counter to learn the size, then
// into a buffer of exactly that size. The object must not change in between, or the second pass
// would no longer fit.
bool CActiveConnection::StoreObject(PPersistent* object, const std::string& category, const std::string& name)
{
    if (!object)
        return false;
    auto write = [&](COStream& os) {
        os.WriteString(object->GetClassName());
        os.WriteChar(':');
        object->Store(os);
        os.WriteString(category);
        os.WriteChar(':');
        // The colon behind the name is written even for an empty name, so the number of fields
        // stays the same.
        if (!name.empty())
            os.WriteString(name);
        os.WriteChar(':');
    };
    std::string buffer;
    try {
        CCountDevice counter;
        COStream counting(counter);
        write(counting);
        counting.Flush();
        if (counting.fail())
            return false;
        buffer.resize(static_cast<std::size_t>(counter.GetCount()));
        COStream os(buffer.data(), buffer.size());
        write(os);
        os.Flush();
        if (os.fail())
            return false;
    } catch (const PPersistent::Exception&) {
        return false;
    }
    return TransferBlock(buffer.data(), buffer.size(), true, true);
}

// The reply starts with the class name and a colon, followed by the object's data. The object is
// created by that name, restored, and put into the database, which then owns it. The returned
// pointer is therefore not the caller's to delete.
PPersistent* CActiveConnection::LoadObject(const std::string& category, const std::string& name)
{
    std::string data;
    std::size_t length = 0;
    if (!m_pDatabase || !ExportFromController(category, name, data, length))
        return nullptr;
    const std::string_view reply(data.data(), std::min(length, data.size()));
    // The class name must end within the first 80 characters; object data further on may hold
    // colons of its own. A colon at the very start means there is no class name.
    const std::size_t colon = reply.substr(0, 80).find(':');
    if (colon == std::string_view::npos || colon == 0)
        return nullptr;
    std::unique_ptr<PPersistent> object = m_pDatabase->CreateObject(reply.substr(0, colon));
    if (!object)
        return nullptr;
    try {
        CIStream is(reply.substr(colon + 1));
        object->Restore(is);
        if (is.fail())
            return nullptr;
    } catch (const PPersistent::Exception&) {
        return nullptr;
    }
    PPersistent* result = object.get();
    // Ownership passes with a successful insert; until the release below, each early return
    // deletes the object.
    if (!m_pDatabase->InsertEntry(result, category.c_str(), name.c_str()))
        return nullptr;
    object.release();
    return result;
}

// Looks in the local database first, so an object already there costs no exchange with the
// controller. Otherwise the object and those it needs are loaded and kept for later calls.
PPersistent* CActiveConnection::GetObject(const std::string& category, const std::string& name)
{
    if (!m_pDatabase)
        return nullptr;
    if (PPersistent* local = m_pDatabase->GetEntry(category.c_str(), name.c_str()))
        return local;
    if (!m_pInterface)
        return nullptr;
    CPropertyMapList needed;
    if (!GetNeeded(category, name, needed) || needed.GetCount() == 0)
        return nullptr;
    // Needed objects first (last entry first), so the object itself comes last.
    PPersistent* first = nullptr;
    // For a list of job A and font F, F is loaded first and A last, so A finds its font in place.
    // The pointer left after the loop belongs to the first list entry, the requested object. A
    // needed object that fails to load does not stop the loop.
    for (bool more = needed.StepLast(); more; more = needed.Previous()) {
        std::string cat, entry;
        needed.GetValue("category", cat);
        needed.GetValue("name", entry);
        if (cat == "Job")
            cat = "Order";
        PPersistent* object = m_pDatabase->GetEntry(cat.c_str(), entry.c_str());
        if (!object)
            object = LoadObject(cat, entry);
        first = object;
    }
    return first;
}

// The language comes from the connected database, the message texts from the program's default
// database. With a controller the language entry may have to be fetched first, so the call can
// wait for an answer. Without a catalogue or a matching text the result is empty.
std::string CActiveConnection::GetMessageText(long code, const std::string& group, const std::string& argument)
{
    // The language of the controller's (or the file's) database; "EN" when it names none.
    std::string language = "EN";
    const CTextString* text = nullptr;
    if (IsDatabaseConnection() && m_pDatabase)
        text = dynamic_cast<const CTextString*>(m_pDatabase->GetEntry("Config", "Language"));
    else if (EndpointConnected())
        text = dynamic_cast<const CTextString*>(GetObject("Config", "Language"));
    if (text && text->GetText() && *text->GetText()) {
        std::string_view value = text->GetView();
        // Blanks around the name would keep it from matching a language in the catalogue; a name
        // of nothing but blanks leaves "EN" in place.
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        if (!value.empty())
            language = std::string(value);
    }
    const auto* catalogue = dynamic_cast<const CSysMessage*>(Database::GetDefault().GetEntry("Message", "Error"));
    if (!catalogue)
        return {};
    return qx::FormatSysMessage(*catalogue, language, group, static_cast<std::int32_t>(code), argument.c_str())
        .value_or(std::string());
}
