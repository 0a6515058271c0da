// Parsing of a received message, the command table and the dispatch.
#include "app/remote/CommandV1.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "app/remote/InterfaceProtocolV1.h"

namespace {

// Names are compared byte for byte, case included. RegisterHandler refuses a name that is not
// here, and Execute answers it with kMalformed. The vector is filled during static initialization,
// so handlers are to be registered from main onwards, not from another file's static objects.
const std::vector<const char*> kCommandNames = {
    "ImportAi", "ImportMCL", "ImportBmp", "ImportGif", "ImportTTF", "ImportTemplateText", "CreateTemplate",
    "SetTemplateText", "AddTemplateText", "SetActualTemplate", "ConnectOnlineDB", "ConnectOfflineDB", "StartLaser",
    "StopLaser", "GetLaserStatus", "DeleteTemplate", "DeleteLogo", "DeleteFont", "MinimizeWnd", "MaximizeWnd",
    "RestoreWnd", "DirectMarking", "ShowTemplateDlg", "ShowMarkingDlg", "SetDate", "SetTime", "SetSerial",
    "SetExternText", "SetVarList", "ShowPreview", "SetPreviewSource", "CenterXY", "SetParameterSet",
    "CreateParameterSet", "DeleteParameterSet", "AddIndexLevel", "DeleteIndexLevel", "GroupSelectedComps",
    "GroupAllComps", "UnGroupComps", "SetCompPosition", "SetCompRotation", "SetCompSize", "GetCompProps",
    "EditParameterSet", "GetParameterValue", "GetParameterSet", "GetNumberIndexLevels", "CreateProductConfiguration",
    "DeleteProductConfiguration", "EditProductConfiguration", "SetProductConfiguration", "GetProductConfiguration",
    "GetProductConfigurationValue", "GetObjectNames", "GetGraphics", "SaveDatabase", "SelectDatabase",
    "CreateDatabase", "GetVarList", "GetVersion", "GetDBName", "GetLayerNames", "SetLayerRepeat",
    "SetIndexLevelForLayer", "SetLayerDelay", "GetParameterSetValues", "GetLayers", "SaveMode", "ImportDBObject",
    "ExportDBObject", "GetActualTemplateName", "Version", "XML", "ImportTrace", "SetTemplateAdjust",
    "GetTemplateAdjust", "GetMarkingTimeLaser", "GetMarkingTimeCalc", "SetMarkableMatrixCells", "GetTemplateText",
    "UIServiceMode", "ImportTemplate", "SetLaserDate", "SetLaserTime", "GetLaserDateTime", "SetLayerLocked",
    "SetLayerPrint",
    // The client library's commands beyond the first table.
    "ImportSVG", "CopyObject", "RenameObject", "GetObjectDependency", "CreateLayer", "DeleteLayer", "RenameLayer",
    "GetLayerAttributes", "SetLayerAttributes", "GetLayerByVisibleSequence", "GetLayerScriptCode",
    "SetLayerScriptCode", "GetNumberOfLayers", "GetTemplateList", "SetTemplateList",
};

// Handlers registered for the whole process, by name.
struct Registry {
    std::mutex mutex;
    // The transparent std::less<> lets find take a string_view or a C string without building a
    // std::string.
    std::map<std::string, CommandV1::Handler, std::less<>> handlers;
};

Registry& Handlers()
{
    static Registry registry;
    return registry;
}

bool Placeholder(CommandV1&, InterfaceProtocolV1& connection)
{
    connection.SendError(CommandV1::kUndefinedError);
    return false;
}

}  // namespace

// The table copies the handlers registered at this moment, so registration has to come before the
// command object is made.
CommandV1::CommandV1() { BuildCommandTable(); }

CommandV1::~CommandV1() = default;

const std::vector<const char*>& CommandV1::CommandNames() { return kCommandNames; }

bool CommandV1::RegisterHandler(std::string_view name, Handler handler)
{
    const auto known = std::find_if(kCommandNames.begin(), kCommandNames.end(),
                                    [&](const char* entry) { return name == entry; });
    if (known == kCommandNames.end())
        return false;
    Registry& registry = Handlers();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // An empty handler is erased rather than stored: HasHandler would count a stored one, and new
    // tables would get it instead of Placeholder.
    if (handler)
        registry.handlers[std::string(name)] = std::move(handler);
    else
        registry.handlers.erase(std::string(name));
    return true;
}

bool CommandV1::HasHandler(std::string_view name)
{
    // The handshake's own two, which the command table always answers itself.
    if (name == "Version" || name == "GetVersion")
        return true;
    // Asks the registry, not a command object's table, so the answer can differ from what a table
    // built earlier does.
    Registry& registry = Handlers();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.handlers.find(name) != registry.handlers.end();
}

// Copies the handlers under the lock, so that Execute can later call them without it. A handler
// registered or removed afterwards reaches this object only when the table is built again.
void CommandV1::BuildCommandTable()
{
    m_CommandMap.clear();
    m_CommandMap.reserve(kCommandNames.size());
    Registry& registry = Handlers();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (const char* name : kCommandNames) {
        auto found = registry.handlers.find(name);
        m_CommandMap[name] = found != registry.handlers.end() ? found->second : Handler(Placeholder);
    }
    // Set after the loop, so these two entries replace whatever was registered under the same
    // names.
    m_CommandMap["Version"] = [](CommandV1& command, InterfaceProtocolV1& connection) {
        return command.Version(connection);
    };
    m_CommandMap["GetVersion"] = [](CommandV1& command, InterfaceProtocolV1& connection) {
        return command.GetVersion(connection);
    };
}

bool CommandV1::HasTerminator(const char* data, std::size_t count)
{
    return data && count > 0 && data[count - 1] == ':';
}

void CommandV1::Clear()
{
    m_strCommand.clear();
    m_Arguments = {};
    m_Cursor = 0;
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // The argument view was reset above because it points into these bytes.
    std::vector<char>().swap(m_Message);
}

// Cuts at the first two ':' and takes what precedes the first as the prefix, without checking it.
// From "9:Name:a:b:" the name is "Name" and the argument text "a:b:". On a malformed message the
// name stays empty, so a following Execute finds no entry and answers kMalformed as well.
int CommandV1::SplitKept()
{
    m_strCommand.clear();
    m_Arguments = {};
    m_Cursor = 0;
    const char* data = m_Message.data();
    const std::size_t count = m_Message.size();
    const char* first = count > 0 ? static_cast<const char*>(std::memchr(data, ':', count)) : nullptr;
    if (!first)
        return kMalformed;
    const std::size_t i1 = static_cast<std::size_t>(first - data);
    // At least two bytes must follow the first ':', so "9:" and "9::" are malformed.
    if (i1 + 2 >= count)
        return kMalformed;
    // After Parse the last byte is a ':', and the test above puts it behind the first one, so this
    // search has a hit. Whoever calls SplitCommand directly must bring a text that ends the same
    // way.
    const std::size_t i2 = static_cast<std::size_t>(
        static_cast<const char*>(std::memchr(data + i1 + 1, ':', count - i1 - 1)) - data);
    m_strCommand.assign(data + i1 + 1, i2 - i1 - 1);
    // "9:Name:" and "9:Name::" both leave the argument text empty; it takes at least two bytes
    // behind the name's ':' to make one.
    if (i2 + 2 < count)
        m_Arguments = std::string_view(data + i2 + 1, count - i2 - 1);
    return 0;
}

int CommandV1::SplitCommand(const char* data, std::size_t count)
{
    // A copy first: the bytes may be the kept message's own.
    std::vector<char> copy(data, data + count);
    // The old bytes now sit in the local copy and live until the return; SplitKept first drops the
    // view that pointed into them.
    m_Message.swap(copy);
    return SplitKept();
}

int CommandV1::Parse(const char* data, std::size_t count)
{
    if (!HasTerminator(data, count)) {
        Clear();
        return kMalformed;
    }
    return SplitCommand(data, count);
}

int CommandV1::Parse(std::vector<char>&& message)
{
    m_Message = std::move(message);
    // A moved-from vector has no specified content, so this makes sure the caller's buffer is
    // empty.
    message.clear();
    if (!HasTerminator(m_Message.data(), m_Message.size())) {
        Clear();
        return kMalformed;
    }
    return SplitKept();
}

bool CommandV1::Execute(InterfaceProtocolV1& connection)
{
    auto found = m_CommandMap.find(m_strCommand);
    if (found == m_CommandMap.end()) {
        connection.SendError(kMalformed);
        return false;
    }
    // Handlers read their arguments through the cursor, so a repeated Execute of the same message
    // starts at the first argument again.
    m_Cursor = 0;
    try {
        return found->second(*this, connection);
    } catch (...) {
        connection.SendError(kUndefinedError);
        return false;
    }
}

bool CommandV1::Version(InterfaceProtocolV1& connection)
{
    // The check's code goes to the client unchanged, and only 0 is acknowledged and counts as
    // success.
    const int result = connection.CheckVersion(m_strCommand, m_Arguments);
    if (result == 0)
        connection.SendAck();
    else
        connection.SendError(result);
    return result == 0;
}

// Unlike Version it compares nothing: arguments in the message are ignored and the result is true.
bool CommandV1::GetVersion(InterfaceProtocolV1& connection)
{
    // The client waits for "SendVersion"; an answer spares it its time-out.
    connection.SendVersion(InterfaceProtocolV1::kProgramVersion);
    return true;
}
