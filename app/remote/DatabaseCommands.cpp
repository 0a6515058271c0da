// The handlers of the database, template and database-object commands: each reads its
// arguments, tests names and files on the server thread, calls one operation of the
// session's executor and sends one reply. Paths a peer sends are kept under the
// configured roots; a refused path gets the code of a missing file.
#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "app/remote/CQuorvantixCommands.h"
#include "app/remote/CommandV1.h"
#include "app/remote/IDatabaseCommands.h"
#include "app/remote/InterfaceProtocolV1.h"
#include "app/remote/RemotePathPolicy.h"
#include "app/remote/internal/HandlerReplies.h"
#include "core/model/CKeyValueFile.h"
#include "platform/sys/BoundedFile.h"
#include "platform/sys/Utf16.h"

using namespace qx::remote::handlers;
using qx::remote::RemotePathPolicy;

namespace {

using Executor = CQuorvantixCommands;
using qx::remote::IDatabaseCommands;

// Guards the folder below. The getter returns a copy, so callers use the path after the lock is
// released and must not expect it to follow later changes.
std::mutex g_WorkingDirectoryMutex;
std::string g_WorkingDirectory;

RemotePathPolicy Policy(const InterfaceProtocolV1& connection) { return RemotePathPolicy(connection.GetSettings()); }

// The session's executor's database and template topic.
IDatabaseCommands& Database(InterfaceProtocolV1& connection)
{
    return connection.GetExecutor()->Database();
}

// The next field as an object name passing the lenient (or strict) check.
bool NextName(CommandV1& command, std::string& name, bool strict = false)
{
    // A missing field and a bad name both give false. Handlers that answer a bad name with a code
    // of its own call NextField and CheckObjectName separately instead.
    return command.NextField(name) && CommandV1::CheckObjectName(name, strict);
}

// Whether a component file of that extension in comps/ names the component.
bool FindComponent(const std::filesystem::path& folder, const char* extension, const std::string& name)
{
    std::error_code error;
    std::vector<std::filesystem::path> files;
    // The error_code overloads keep a missing folder from throwing: the iterator then equals the
    // end and no file is collected. An error on the way ends the loop, and the files found so far
    // are still examined. The extension is compared with regard to case.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == extension)
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        CKeyValueFile values;
        // A file that cannot be read is passed over, so one bad component file does not hide the
        // others.
        if (!values.Read(file.c_str()))
            continue;
        auto value = values.GetValue("NAME");
        // Files written on the controller end their lines with CR LF.
        if (value && !value->empty() && value->back() == '\r')
            value->pop_back();
        // The name must match exactly, including case and blanks; only one trailing CR was taken
        // off.
        if (value && *value == name)
            return true;
    }
    return false;
}

// --- databases ----------------------------------------------------------------------------------

bool ConnectOnlineDB(CommandV1& command, InterfaceProtocolV1& connection)
{
    // RawTail(0) takes the whole argument text less its final ':', so colons inside it reach the
    // operation; NextField would cut the text at the first one.
    return SendResult(connection, Database(connection).ConnectOnlineDB(std::string(command.RawTail(0))));
}

bool ConnectOfflineDB(CommandV1& command, InterfaceProtocolV1& connection)
{
    // The empty argument text is answered here because RawTail returns an empty view both for it
    // and for a lone ':', which goes on to the path policy.
    if (command.GetArguments().empty())
        return SendRefusal(connection, Executor::qxcCommandError);
    const auto path = Policy(connection).Readable(command.RawTail(0));
    if (!path)
        return SendRefusal(connection, Executor::qxcDatabaseNotFound);
    return SendResult(connection, Database(connection).ConnectOfflineDB(*path));
}

// A side field: "online", "offline" and, when allowed, "actual".
template <int (IDatabaseCommands::*Operation)(const std::string&), bool AllowActual>
bool SideCommand(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string side;
    CommandV1::Side value{};
    // The converted value only proves the word valid; the operation gets the word itself.
    // SaveDatabase is registered with AllowActual and so takes "actual", while SelectDatabase
    // refuses it.
    if (!command.NextField(side) || !CommandV1::ToSide(side, AllowActual, value))
        return SendRefusal(connection, Executor::qxcCommandError);
    return SendResult(connection, (Database(connection).*Operation)(side));
}

// Ends in "ydb" or "gz" (case-sensitive, no dot required).
bool HasDatabaseEnding(const std::string& path)
{
    // "a.ydb", "dataydb" and "x.tar.gz" pass, "a.YDB" does not. The size tests come first because
    // compare would throw when size() - 3 wraps around on a shorter text.
    return (path.size() >= 3 && path.compare(path.size() - 3, 3, "ydb") == 0) ||
           (path.size() >= 2 && path.compare(path.size() - 2, 2, "gz") == 0);
}

bool CreateDatabase(CommandV1& command, InterfaceProtocolV1& connection)
{
    // The fields are read in the order overwrite flag, laser, head, lens, and the file is the raw
    // tail after them. The component names are tested before the file name, so a request wrong in
    // both gets the component's code.
    bool overwrite = false;
    if (!ReadFlag(command, overwrite))
        return SendRefusal(connection, Executor::qxcCommandError);
    std::string names[3];
    for (std::string& name : names) {
        if (!command.NextField(name))
            return SendRefusal(connection, Executor::qxcCommandError);
    }
    // NextField skips empty fields, so a peer cannot send an empty name; a single blank in all
    // three places stands for no components. A blank in only one or two of them is looked up like
    // any other name.
    if (names[0] == " " && names[1] == " " && names[2] == " ") {
        for (std::string& name : names)
            name.clear();
    } else if (const int result = CommandV1::CheckComponentNames(names[0], names[1], names[2]); result != 0) {
        return SendRefusal(connection, result);
    }
    const std::string file(command.RawTail());
    if (file.empty())
        return SendRefusal(connection, Executor::qxcCommandError);
    // A bare file name is refused: without a slash or backslash the policy is not asked, and the
    // empty path leads to qxcWrongFileName below.
    const bool hasFolder = file.find_first_of("\\/") != std::string::npos;
    const auto path = hasFolder ? Policy(connection).Writable(file) : std::nullopt;
    // Length and ending are tested on the text the peer sent, not on the path the policy returns.
    // Five characters is the length of "a.ydb".
    if (file.size() < 5 || !HasDatabaseEnding(file) || !path)
        return SendRefusal(connection, Executor::qxcWrongFileName);
    // The existence test uses the policy's path, the one the operation gets. The flag is passed on
    // as well, so the operation also knows whether it may replace a file.
    if (!overwrite && CommandV1::FileExists(path->c_str()))
        return SendRefusal(connection, Executor::qxcDatabaseExistsError);
    return SendResult(connection, Database(connection).CreateDatabase(*path, overwrite ? 1 : 0, names[0], names[1],
                                                                      names[2]));
}

bool GetDBName(CommandV1&, InterfaceProtocolV1& connection)
{
    std::string text;
    const int result = Database(connection).GetDBName(text);
    // The queries that return text share this pattern: a code other than qxcOk goes out as a
    // refusal and the text is dropped; otherwise the typed reply carries the text. Either way the
    // peer gets one reply.
    if (result != Executor::qxcOk)
        return SendRefusal(connection, result);
    connection.SendDBName(text);
    return true;
}

// --- templates ------------------------------------------------------------------------------------

bool CreateTemplate(CommandV1& command, InterfaceProtocolV1& connection)
{
    CommandV1::CreateTemplateArgs args;
    // ParseCreateTemplate returns 0 or the code to send, and the arguments are complete only when
    // it returns 0.
    if (const int result = command.ParseCreateTemplate(args); result != 0)
        return SendRefusal(connection, result);
    return SendResult(connection, Database(connection).CreateTemplate(args.name, args.parameterSet,
                                                                      args.configuration, args.overwrite));
}

// One lenient template name.
template <int (IDatabaseCommands::*Operation)(const std::string&)>
bool NamedCommand(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name;
    // The lenient check applies, so characters that are invalid in file names are let through
    // here; an empty, overlong or non-UTF-8 name is not.
    if (!NextName(command, name))
        return SendRefusal(connection, Executor::qxcCommandError);
    return SendResult(connection, (Database(connection).*Operation)(name));
}

bool GetActualTemplateName(CommandV1&, InterfaceProtocolV1& connection)
{
    std::string text;
    const int result = Database(connection).GetActualTemplateName(text);
    if (result != Executor::qxcOk)
        return SendRefusal(connection, result);
    connection.SendActualTemplateName(text);
    return true;
}

bool ImportTemplateText(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name;
    if (!command.NextField(name))
        return SendRefusal(connection, Executor::qxcCommandError);
    const std::string file(command.RawTail());
    // The policy is asked only when the name passes, so a bad name and a refused path end in the
    // same command error.
    const auto path = CommandV1::CheckObjectName(name, false) ? Policy(connection).Readable(file) : std::nullopt;
    if (!path)
        return SendRefusal(connection, Executor::qxcCommandError);
    // Bounded by the size a template text may have: a larger file is refused before it
    // is read.
    const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(1, connection.GetSettings().maxTemplateTextSize));
    std::string text;
    if (!CommandV1::ReadTextFile(*path, text, limit))
        return SendRefusal(connection, Executor::qxcFileOpenError);
    // ReadTextFile works on bytes and does not look at the encoding, so this test is made on its
    // result before anything is stored.
    if (!qx::platform::IsValidUtf8(text))
        return SendRefusal(connection, Executor::qxcTemplateTextError);
    // The 0 replaces the text rather than appending to it, the same value SetTemplateText's
    // handler passes on.
    return SendResult(connection, Database(connection).SetTemplateText(name, text, 0, 1));
}

bool GetTemplateText(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, text;
    if (!command.NextField(name))
        return SendRefusal(connection, Executor::qxcCommandError);
    const int result = Database(connection).GetTemplateText(name, text);
    if (result != Executor::qxcOk)
        return SendRefusal(connection, result);
    connection.SendTemplateText(text);
    return true;
}

// --- database objects -----------------------------------------------------------------------------

struct TypeWord {
    const char* word;
    const char* category;
};

// The object commands and GetObjectNames map "template" to "Job", whereas the import and export
// tables map it to "Template". The tables are therefore not interchangeable, though they accept
// the same five words.
constexpr TypeWord kListTypes[] = {
    {"template", "Job"}, {"logo", "Logo"}, {"font", "Font"}, {"parameter", "PSet"}, {"configuration", "Product"}};
// Fonts and logos travel as the file manager imports and exports them (a font in its own
// format, a logo as a logo file).
constexpr TypeWord kImportTypes[] = {{"parameter", "PSet"},   {"template", "Template"}, {"configuration", "Product"},
                                     {"logo", "Logo"},        {"font", "Font"}};
constexpr TypeWord kExportTypes[] = {{"parameter", "PSet"}, {"template", "Template"}, {"configuration", "Product"},
                                     {"logo", "Logo"},      {"font", "Font"}};

template <std::size_t N>
const char* CategoryOf(const TypeWord (&table)[N], const std::string& word)
{
    // The table is taken by reference so that its length is deduced. The comparison is exact,
    // "Logo" is not "logo", and null means an unknown word. The result points to a string literal
    // and stays valid for the whole run.
    for (const TypeWord& entry : table) {
        if (word == entry.word)
            return entry.category;
    }
    return nullptr;
}

bool GetObjectNames(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string side, type;
    CommandV1::Side value{};
    // "actual" is not a side here, unlike in the commands that go through ReadSideAndType. The
    // side is passed on as the peer's word and the type as the table's category.
    if (!command.NextField(side) || !CommandV1::ToSide(side, false, value) || !command.NextField(type))
        return SendRefusal(connection, Executor::qxcCommandError);
    const char* category = CategoryOf(kListTypes, type);
    if (!category)
        return SendRefusal(connection, Executor::qxcCommandError);
    std::string text;
    const int result = Database(connection).GetObjectNames(side, category, text);
    if (result != Executor::qxcOk)
        return SendRefusal(connection, result);
    connection.SendObjectNames(text);
    return true;
}

// Name, type and flag of ImportDBObject and ExportDBObject; 0 or the reply's code.
template <std::size_t N>
int ReadObjectTransfer(CommandV1& command, const TypeWord (&types)[N], bool strict, std::string& name,
                       const char*& category, bool& overwrite, std::string& file)
{
    // The fields come in the order name, type, overwrite flag, and the rest is the file, which may
    // contain colons. The outputs are filled step by step, so callers may use them only when the
    // result is 0.
    if (!command.NextField(name))
        return Executor::qxcCommandError;
    if (!CommandV1::CheckObjectName(name, strict))
        return strict ? Executor::qxcInvalidName : Executor::qxcCommandError;
    std::string type;
    // The category is assigned within the condition; an unknown type leaves it null and stops the
    // evaluation before the flag is read.
    if (!command.NextField(type) || !(category = CategoryOf(types, type)) || !ReadFlag(command, overwrite))
        return Executor::qxcCommandError;
    file = command.RawTail();
    return file.empty() ? Executor::qxcCommandError : 0;
}

bool ImportDBObject(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, file;
    const char* category = nullptr;
    bool overwrite = false;
    // Import uses the strict name check because the name comes into the database with this
    // command; a bad one gets qxcInvalidName. Export is lenient and answers a bad name with the
    // command error.
    if (const int result = ReadObjectTransfer(command, kImportTypes, true, name, category, overwrite, file))
        return SendRefusal(connection, result);
    const auto path = Policy(connection).Readable(file);
    if (!path)
        return SendRefusal(connection, Executor::qxcFileOpenError);
    return SendResult(connection, Database(connection).ImportDBObject(name, category, overwrite ? 1 : 0, *path));
}

bool ExportDBObject(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, file;
    const char* category = nullptr;
    bool overwrite = false;
    if (const int result = ReadObjectTransfer(command, kExportTypes, false, name, category, overwrite, file))
        return SendRefusal(connection, result);
    const auto path = Policy(connection).Writable(file);
    // A refused path and an existing file without the overwrite flag get the same code. The test
    // for a missing path comes first, as the second half dereferences it.
    if (!path || (!overwrite && CommandV1::FileExists(path->c_str())))
        return SendRefusal(connection, Executor::qxcFileOpenError);
    return SendResult(connection, Database(connection).ExportDBObject(name, category, overwrite ? 1 : 0, *path));
}

// Side ("online", "offline", "actual") and object type of the object commands, the type as
// GetObjectNames names it; false when either is missing or unknown.
bool ReadSideAndType(CommandV1& command, std::string& side, const char*& category)
{
    std::string type;
    CommandV1::Side value{};
    if (!command.NextField(side) || !CommandV1::ToSide(side, true, value) || !command.NextField(type))
        return false;
    // On success the category is not null and points into the static table; the handlers use it
    // only after a true result.
    category = CategoryOf(kListTypes, type);
    return category != nullptr;
}

bool RenameObject(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string side, oldName, newName;
    const char* category = nullptr;
    if (!ReadSideAndType(command, side, category) || !NextName(command, oldName) || !command.NextField(newName))
        return SendRefusal(connection, Executor::qxcCommandError);
    // Only the new name must pass the strict check. The old one was read leniently, so an object
    // whose name would no longer be accepted can still be renamed.
    if (!CommandV1::CheckObjectName(newName, true))
        return SendRefusal(connection, Executor::qxcInvalidName);
    return SendResult(connection, Database(connection).RenameObject(side, category, oldName, newName));
}

bool CopyObject(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string side, name;
    const char* category = nullptr;
    bool overwrite = false;
    // The conditions run left to right and each takes fields from the command's cursor, so their
    // order is the order of the fields: side, type, name, flag.
    if (!ReadSideAndType(command, side, category) || !NextName(command, name) || !ReadFlag(command, overwrite))
        return SendRefusal(connection, Executor::qxcCommandError);
    return SendResult(connection, Database(connection).CopyObject(side, category, name, overwrite ? 1 : 0));
}

bool GetObjectDependency(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string side, name, text;
    const char* category = nullptr;
    // The arguments are read as for CopyObject but without a flag; fields that follow the name are
    // not looked at.
    if (!ReadSideAndType(command, side, category) || !NextName(command, name))
        return SendRefusal(connection, Executor::qxcCommandError);
    const int result = Database(connection).GetObjectDependency(side, category, name, text);
    if (result != Executor::qxcOk)
        return SendRefusal(connection, result);
    connection.SendObjectDependency(text);
    return true;
}

bool GetTemplateList(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, text;
    if (!NextName(command, name))
        return SendRefusal(connection, Executor::qxcCommandError);
    const int result = Database(connection).GetTemplateList(name, text);
    if (result != Executor::qxcOk)
        return SendRefusal(connection, result);
    connection.SendTemplateList(text);
    return true;
}

// The list name, then select code and template pairs ("0:T1:1:T2"), at least one.
bool SetTemplateList(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name;
    if (!command.NextField(name))
        return SendRefusal(connection, Executor::qxcCommandError);
    if (!CommandV1::CheckObjectName(name, true))
        return SendRefusal(connection, Executor::qxcInvalidName);
    // The pairs are handed over unsplit: for "L:0:T1:1:T2:" the name is "L" and the entries are
    // "0:T1:1:T2". Only their presence is tested here; their form is left to the operation.
    const std::string entries(command.RawTail());
    if (entries.empty())
        return SendRefusal(connection, Executor::qxcCommandError);
    return SendResult(connection, Database(connection).SetTemplateList(name, entries));
}

bool ImportTemplate(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name;
    if (!command.NextField(name))
        return SendRefusal(connection, Executor::qxcCommandError);
    if (!CommandV1::CheckObjectName(name, true))
        return SendRefusal(connection, Executor::qxcInvalidName);
    // Five flags are required, each in its place; they are passed to the operation in the order
    // they were read, so a change of order on either side would silently swap their meaning.
    bool flags[5] = {};
    for (bool& flag : flags) {
        if (!ReadFlag(command, flag))
            return SendRefusal(connection, Executor::qxcCommandError);
    }
    const std::string file(command.RawTail());
    if (file.empty())
        return SendRefusal(connection, Executor::qxcCommandError);
    const auto path = Policy(connection).Readable(file);
    if (!path)
        return SendRefusal(connection, Executor::qxcFileOpenError);
    return SendResult(connection, Database(connection).ImportTemplate(name, flags[0], flags[1], flags[2], flags[3],
                                                                      flags[4], *path));
}

template <const char* Category>
bool DeleteObject(CommandV1& command, InterfaceProtocolV1& connection)
{
    // The category is a template argument, so each instance has the plain handler signature that
    // RegisterHandler takes and the deletions share one body.
    return command.DeleteDbObject(connection, Category);
}

// These are named arrays because a string literal cannot be a template argument of pointer type;
// an object with static storage can.
constexpr char kLogo[] = "Logo";
constexpr char kFont[] = "Font";
constexpr char kPSet[] = "PSet";
constexpr char kProduct[] = "Product";

}  // namespace

// --- CommandV1's shared parts ---------------------------------------------------------------------

void CommandV1::SetWorkingDirectory(std::string folder)
{
    std::lock_guard<std::mutex> lock(g_WorkingDirectoryMutex);
    g_WorkingDirectory = std::move(folder);
}

std::string CommandV1::GetWorkingDirectory()
{
    std::lock_guard<std::mutex> lock(g_WorkingDirectoryMutex);
    return g_WorkingDirectory;
}

int CommandV1::CheckComponentNames(const std::string& laser, const std::string& head, const std::string& lens)
{
    // With no working directory set, the path is just "comps", relative to the process's current
    // directory.
    const std::filesystem::path folder = std::filesystem::path(GetWorkingDirectory()) / "comps";
    const bool laserFound = FindComponent(folder, ".las", laser);
    const bool headFound = FindComponent(folder, ".hd", head);
    const bool lensFound = FindComponent(folder, ".obj", lens);
    // All three lookups are done before any result is returned. When several names are unknown,
    // the code reports the laser first, then the head, then the lens.
    if (!laserFound)
        return Executor::qxcUnknownLaserName;
    if (!headFound)
        return Executor::qxcUnknownHeadName;
    return lensFound ? 0 : Executor::qxcUnknownLensName;
}

bool CommandV1::ReadTextFile(const std::string& path, std::string& text, std::size_t maxBytes)
{
    text.clear();
    std::string bytes;
    // The text was cleared before this, so a failed read leaves the caller with an empty text and
    // not with an earlier one.
    if (qx::ReadOutsideFile(path, maxBytes, bytes) != qx::OutsideFileError::None)
        return false;
    text.reserve(bytes.size() + 1);
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos)
            end = bytes.size();
        // Line ends become a single LF and the last line gets one even if the file has none:
        // "a\r\nb" gives "a\nb\n". Only one CR directly before the line end is dropped; an empty
        // file stays empty. The added LF is the one extra byte reserved above.
        std::size_t stop = end;
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        text.append(bytes, start, stop - start);
        text += '\n';
        start = next;
    }
    return true;
}

int CommandV1::ParseCreateTemplate(CreateTemplateArgs& args)
{
    std::string flag;
    bool overwrite = false;
    // Only the template name is checked as an object name; the parameter set and configuration
    // need only be present. The flag must be exactly "0" or "1".
    if (!NextName(*this, args.name) || !NextField(args.parameterSet) || !NextField(args.configuration) ||
        !NextField(flag) || !ToFlag(flag, overwrite))
        return kMissingArgument;
    args.overwrite = overwrite ? 1 : 0;
    return 0;
}

bool CommandV1::SetOrAddTemplateText(InterfaceProtocolV1& connection, int append)
{
    std::string name;
    if (!NextName(*this, name))
        return SendRefusal(connection, kMissingArgument);
    // A peer's text is bounded as a text file is; what the program stores of it may be
    // longer (the readers take that).
    const std::string_view text = RawTail();
    // The setting is raised to at least 1 before the cast; a negative value would otherwise become
    // a huge unsigned limit and let a text of any length through. The limit counts bytes, not
    // characters.
    if (text.size() > static_cast<std::size_t>(std::max<std::int64_t>(1, connection.GetSettings().maxTemplateTextSize)))
        return SendRefusal(connection, Executor::qxcObjectSizeError);
    // Templates hold UTF-8: other bytes (a Latin-1 text) were stored as U+FFFD or dropped
    // with the rest of the text, and the answer was a success.
    if (!qx::platform::IsValidUtf8(text))
        return SendRefusal(connection, Executor::qxcTemplateTextError);
    // The text is a raw tail, so its own colons and line ends are stored as sent, while
    // ImportTemplateText stores lines normalised by ReadTextFile.
    return SendResult(connection, Database(connection).SetTemplateText(name, text, append, 1));
}

// Shared by the DeleteObject handlers, which differ only in the category. The name is checked
// leniently, so objects with names the strict check refuses can still be deleted.
bool CommandV1::DeleteDbObject(InterfaceProtocolV1& connection, const char* category)
{
    std::string name;
    if (!NextName(*this, name))
        return SendRefusal(connection, kMissingArgument);
    return SendResult(connection, Database(connection).DeleteDbObject(category, name));
}

void RegisterDatabaseCommands()
{
    CommandV1::RegisterHandler("ConnectOnlineDB", ConnectOnlineDB);
    CommandV1::RegisterHandler("ConnectOfflineDB", ConnectOfflineDB);
    // The template arguments fix the operation and whether "actual" is allowed at compile time, so
    // a wrong member signature fails to build.
    CommandV1::RegisterHandler("SelectDatabase", SideCommand<&IDatabaseCommands::SelectDatabase, false>);
    CommandV1::RegisterHandler("SaveDatabase", SideCommand<&IDatabaseCommands::SaveDatabase, true>);
    CommandV1::RegisterHandler("CreateDatabase", CreateDatabase);
    CommandV1::RegisterHandler("GetDBName", GetDBName);
    CommandV1::RegisterHandler("CreateTemplate", CreateTemplate);
    CommandV1::RegisterHandler("SetActualTemplate", NamedCommand<&IDatabaseCommands::SetActualTemplate>);
    CommandV1::RegisterHandler("GetActualTemplateName", GetActualTemplateName);
    CommandV1::RegisterHandler("DeleteTemplate", NamedCommand<&IDatabaseCommands::DeleteTemplate>);
    // The lambdas capture nothing; they only add the append argument, 0 to replace the text and 1
    // to add to it.
    CommandV1::RegisterHandler("SetTemplateText", [](CommandV1& command, InterfaceProtocolV1& connection) {
        return command.SetOrAddTemplateText(connection, 0);
    });
    CommandV1::RegisterHandler("AddTemplateText", [](CommandV1& command, InterfaceProtocolV1& connection) {
        return command.SetOrAddTemplateText(connection, 1);
    });
    CommandV1::RegisterHandler("ImportTemplateText", ImportTemplateText);
    CommandV1::RegisterHandler("GetTemplateText", GetTemplateText);
    CommandV1::RegisterHandler("GetObjectNames", GetObjectNames);
    CommandV1::RegisterHandler("DeleteLogo", DeleteObject<kLogo>);
    CommandV1::RegisterHandler("DeleteFont", DeleteObject<kFont>);
    CommandV1::RegisterHandler("DeleteParameterSet", DeleteObject<kPSet>);
    CommandV1::RegisterHandler("DeleteProductConfiguration", DeleteObject<kProduct>);
    CommandV1::RegisterHandler("ImportDBObject", ImportDBObject);
    CommandV1::RegisterHandler("ExportDBObject", ExportDBObject);
    CommandV1::RegisterHandler("ImportTemplate", ImportTemplate);
    CommandV1::RegisterHandler("RenameObject", RenameObject);
    CommandV1::RegisterHandler("CopyObject", CopyObject);
    CommandV1::RegisterHandler("GetObjectDependency", GetObjectDependency);
    CommandV1::RegisterHandler("GetTemplateList", GetTemplateList);
    CommandV1::RegisterHandler("SetTemplateList", SetTemplateList);
    // The import handlers are registered from here too, so a caller of this function need not
    // register them separately.
    qx::remote::handlers::RegisterImportCommands();
}
