// The "Version" handshake and the command loop of one connection.
#include <string_view>
#include <utility>
#include <vector>

#include "app/remote/CQuorvantixCommands.h"
#include "app/remote/CommandV1.h"
#include "app/remote/InterfaceProtocolV1.h"

int InterfaceProtocolV1::CheckVersion(const std::string& name, std::string_view arguments) const
{
    if (name != "Version")
        return CommandV1::kRefused;
    // The first field, and nothing after its ':'.
    std::size_t start = 0;
    while (start < arguments.size() && arguments[start] == ':')
        ++start;
    if (start >= arguments.size())
        return CommandV1::kMalformed;
    const std::size_t end = arguments.find(':', start);
    const std::size_t after = end == std::string_view::npos ? arguments.size() : end + 1;
    if (after < arguments.size())
        return CommandV1::kMalformed;
    const std::string_view field = arguments.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const float version = static_cast<float>(CommandV1::ToReal(field));
    // A NaN compares false both ways and is refused.
    return m_fMinVersion <= version && version <= m_fMaxVersion ? 0 : CommandV1::kRefused;
}

bool InterfaceProtocolV1::Handshake()
{
    CommandV1 command;
    std::vector<char> message;
    if (!Receive(message))
        return false;
    if (command.Parse(std::move(message)) != 0) {
        SendError(CommandV1::kMalformed);
        return false;
    }
    const int result = CheckVersion(command.GetCommand(), command.GetArguments());
    if (result != 0) {
        SendError(result);
        return false;
    }
    SendAck();
    m_bOpen = true;
    return true;
}

bool InterfaceProtocolV1::RunSession()
{
    if (!m_bOpen)
        return false;
    CommandV1 command;
    std::vector<char> message;
    while (Receive(message)) {
        // The command takes the message over; its handler reads the arguments in place.
        if (command.Parse(std::move(message)) != 0)
            SendError(CommandV1::kMalformed);
        else
            Dispatch(command);
        command.Clear();
    }
    // A remote "MinimizeWnd" leaves the main window disabled; the end of the
    // connection always gives it back.
    GetExecutor()->EnableMainWindow();
    return true;
}

bool InterfaceProtocolV1::Dispatch(CommandV1& command) { return command.Execute(*this); }
