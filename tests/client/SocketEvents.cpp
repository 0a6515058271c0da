/*
 * Turns the events of a CSocket into text lines, in order of arrival, so that a test can compare a
 * whole sequence as one string. The handlers keep references to the recorder and the socket, so
 * neither may move while events can arrive.
 */
#include "tests/client/SocketEvents.h"

namespace qx::client::test {

SocketEvents::SocketEvents(CSocket& socket) {
    socket.OnDataArrival = [this, &socket](int32_t n) {
        // The text is fetched inside the handler, so each line pairs the reported length with the
        // text of that moment.
        std::string text;
        socket.GetData(text);
        lines.push_back("data " + std::to_string(n) + " " + text);
    };
    socket.OnXMLArrival = [this, &socket](int32_t n) {
        std::string text;
        socket.GetData(text);
        lines.push_back("xml " + std::to_string(n) + " " + text);
    };
    socket.OnError = [this](int16_t number, std::string& description, int32_t, const std::string&, const std::string&,
                            int32_t, bool&) {
        lines.push_back("error " + std::to_string(number) + " " + description);
    };
    socket.OnClose = [this] { lines.push_back("close"); };
    socket.OnConnect = [this] { lines.push_back("connect"); };
    socket.OnSendComplete = [this] { lines.push_back("complete"); };
    socket.OnSendProgress = [this](int32_t sent, int32_t remaining) {
        remainders.push_back(remaining);
        lines.push_back("progress " + std::to_string(sent) + " " + std::to_string(remaining));
    };
}

std::string SocketEvents::Joined() const {
    std::string out;
    for (const std::string& line : lines) out += (out.empty() ? "" : ";") + line;
    return out;
}

// Matches the start of a line, so "data" counts data events whatever their length and text.
std::size_t SocketEvents::Count(const std::string& prefix) const {
    std::size_t n = 0;
    for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

}  // namespace qx::client::test
