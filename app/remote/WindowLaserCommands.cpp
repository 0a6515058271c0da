// The handlers of the window, laser, controller-clock and "XML" commands: each reads its
// arguments, calls one operation of the session's executor and sends one reply.
#include <string>

#include "app/datatree/CXmlQxConnectionList.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/remote/CommandV1.h"
#include "app/remote/InterfaceProtocolV1.h"

namespace {

using Executor = CQuorvantixCommands;

// The reply for an executor result: ACK for 0, else "Error" with the code.
bool Reply(InterfaceProtocolV1& connection, int result)
{
    if (result == Executor::qxcOk) {
        connection.SendAck();
        return true;
    }
    connection.SendError(result);
    return false;
}

bool Refuse(InterfaceProtocolV1& connection, int code)
{
    connection.SendError(code);
    return false;
}

// No argument text, or just one more ':'.
bool HasNoArguments(const CommandV1& command)
{
    const std::string_view arguments = command.GetArguments();
    return arguments.empty() || arguments == ":";
}

// A command without arguments that calls one operation.
template <int (Executor::*Operation)()>
bool Plain(CommandV1&, InterfaceProtocolV1& connection)
{
    return Reply(connection, (connection.GetExecutor()->*Operation)());
}

template <int (Executor::*Operation)()>
bool NoArguments(CommandV1& command, InterfaceProtocolV1& connection)
{
    if (!HasNoArguments(command))
        return Refuse(connection, Executor::qxcCommandError);
    return Plain<Operation>(command, connection);
}

// The next field as a flag, exactly "0" or "1".
bool NextFlag(CommandV1& command, std::string& field, bool& flag)
{
    return command.NextField(field) && CommandV1::ToFlag(field, flag);
}

bool ShowPreview(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string field;
    bool show = false;
    if (!NextFlag(command, field, show))
        return Refuse(connection, Executor::qxcCommandError);
    return Reply(connection, connection.GetExecutor()->ShowPreview(show));
}

bool SetPreviewSource(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string field;
    bool flag = false;
    if (!NextFlag(command, field, flag))
        return Refuse(connection, Executor::qxcCommandError);
    connection.GetExecutor()->SetPreviewSource(CommandV1::ToInt(field));
    return Reply(connection, Executor::qxcOk);
}

bool UIServiceMode(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string field;
    bool flag = false;
    if (!NextFlag(command, field, flag))
        return Refuse(connection, Executor::qxcCommandError);
    return Reply(connection, connection.GetExecutor()->UIServiceMode(field));
}

bool GetLaserStatus(CommandV1&, InterfaceProtocolV1& connection)
{
    int state = 0;
    const int result = connection.GetExecutor()->GetLaserStatus(state);
    if (result != Executor::qxcOk)
        return Refuse(connection, result);
    connection.SendLaserStatus(state);
    return true;
}

// Three integer fields, each present and passing the lenient name check (1..29 bytes).
bool ThreeIntegers(CommandV1& command, int (&values)[3])
{
    std::string field;
    for (int& value : values) {
        if (!command.NextField(field) || !CommandV1::CheckObjectName(field, false))
            return false;
        value = CommandV1::ToInt(field);
    }
    return true;
}

bool SetLaserDate(CommandV1& command, InterfaceProtocolV1& connection)
{
    int values[3] = {};
    if (!ThreeIntegers(command, values))
        return Refuse(connection, Executor::qxcCommandError);
    return Reply(connection, connection.GetExecutor()->SetLaserDate(values[0], values[1], values[2]));
}

bool SetLaserTime(CommandV1& command, InterfaceProtocolV1& connection)
{
    int values[3] = {};
    if (!ThreeIntegers(command, values))
        return Refuse(connection, Executor::qxcCommandError);
    return Reply(connection, connection.GetExecutor()->SetLaserTime(values[0], values[1], values[2]));
}

bool GetLaserDateTime(CommandV1&, InterfaceProtocolV1& connection)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const int result = connection.GetExecutor()->GetLaserDateTime(year, month, day, hour, minute, second);
    if (result != Executor::qxcOk)
        return Refuse(connection, result);
    connection.SendLaserDateTime(year, month, day, hour, minute, second);
    return true;
}

}  // namespace

// The document goes to the executor; the sender gets what it hands back, the other
// clients the document as it was sent, after the reply.
bool CommandV1::XML(InterfaceProtocolV1& connection)
{
    if (RawTail().empty())
        return Refuse(connection, Executor::qxcCommandError);
    // The sender gets the executor's reply (each command with its result); the others get
    // the text as received, and only when every command was applied: a refused change is no
    // change for them.
    const std::string received(RawTail());
    std::string document = received;
    const int result = connection.GetExecutor()->ExecuteXml(document);
    connection.SendXmlReply(document);
    if (result == Executor::qxcOk && connection.GetClients())
        connection.GetClients()->BroadcastExcept(received.c_str(), &connection);
    return true;
}

void RegisterWindowLaserCommands()
{
    CommandV1::RegisterHandler("StartLaser", Plain<&Executor::StartLaser>);
    CommandV1::RegisterHandler("StopLaser", Plain<&Executor::StopLaser>);
    CommandV1::RegisterHandler("GetLaserStatus", GetLaserStatus);
    CommandV1::RegisterHandler("DirectMarking", NoArguments<&Executor::DirectMarking>);
    CommandV1::RegisterHandler("MinimizeWnd", NoArguments<&Executor::MinimizeWnd>);
    CommandV1::RegisterHandler("MaximizeWnd", NoArguments<&Executor::MaximizeWnd>);
    CommandV1::RegisterHandler("RestoreWnd", NoArguments<&Executor::RestoreWnd>);
    CommandV1::RegisterHandler("ShowTemplateDlg", NoArguments<&Executor::ShowTemplateDlg>);
    CommandV1::RegisterHandler("ShowMarkingDlg", NoArguments<&Executor::ShowMarkingDlg>);
    CommandV1::RegisterHandler("ShowPreview", ShowPreview);
    CommandV1::RegisterHandler("SetPreviewSource", SetPreviewSource);
    CommandV1::RegisterHandler("UIServiceMode", UIServiceMode);
    CommandV1::RegisterHandler("SetLaserDate", SetLaserDate);
    CommandV1::RegisterHandler("SetLaserTime", SetLaserTime);
    CommandV1::RegisterHandler("GetLaserDateTime", GetLaserDateTime);
    CommandV1::RegisterHandler("XML", [](CommandV1& command, InterfaceProtocolV1& connection) {
        return command.XML(connection);
    });
}
