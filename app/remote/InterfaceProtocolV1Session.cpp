// The "Version" handshake and the command loop of one connection.
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "app/remote/CQuorvantixCommands.h"
#include "app/remote/CommandV1.h"
#include "app/remote/InterfaceProtocolV1.h"
#include "platform/net/CBlockedSocket.h"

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
    // A client that waited in the queue longer than it wanted has closed its side: it is
    // not served, and nothing is answered.
    if (!Receive(message, std::min(m_Settings.waitSeconds, kHandshakeWaitSeconds)) || m_pSocket->PeerHungUp())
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
    if (m_pExecutor == nullptr)
        throw std::logic_error("a remote session needs an executor");
    if (!m_bOpen)
        return false;
    CommandV1 command;
    std::vector<char> message;
    while (Receive(message)) {
        // The command takes the message over; its handler reads the arguments in place.
        // Every request gets exactly one reply, in order: the client counts on it to know
        // which reply answers which request.
        const std::uint64_t replies = m_iReplies.load();
        if (command.Parse(std::move(message)) != 0)
            SendError(CommandV1::kMalformed);
        else
            Dispatch(command);
        const std::uint64_t sent = m_iReplies.load() - replies;
        if (sent == 0) {
            std::fprintf(stderr, "Remote command %s was not answered; answered Error %d\n",
                         command.GetCommand().c_str(), CommandV1::kUndefinedError);
            SendError(CommandV1::kUndefinedError);
        } else if (sent > 1) {
            std::fprintf(stderr, "Remote command %s was answered %llu times\n", command.GetCommand().c_str(),
                         static_cast<unsigned long long>(sent));
        }
        command.Clear();
    }
    // A remote "MinimizeWnd" leaves the main window disabled; the end of the
    // connection always gives it back.
    GetExecutor()->EnableMainWindow();
    return true;
}

bool InterfaceProtocolV1::Dispatch(CommandV1& command) { return command.Execute(*this); }
