#pragma once
#include <cstdint>
#include <string>

namespace qx::client {

// Which reply answers which request on one connection. The server answers every request once,
// in order. A reply whose command has ended (timed out, or sent without a wait) is owed: it
// is dropped when it comes, and the next request waits for it. An XML request is answered by
// an XML telegram, or by a reply when it is refused, and an XML telegram cannot be told from a
// notification: when neither came in its wait, a "GetVersion" marks the place and everything
// before its "SendVersion" is dropped.
class ReplyOrder {
public:
    // The request that marks the place, framed.
    static constexpr char kMarkerFrame[] = "000000012:GetVersion:";

    // A request went out (an XML one when `xml`), described for notices.
    void Sent(bool xml, std::string description);
    // Its reply was taken.
    void Answered() { m_pending = Pending::None; }
    // Its command ended without its reply.
    void Unanswered();
    // A reply telegram came: true when it is the one awaited; false when it answers a command
    // that has ended (`why` says what was dropped, for the log).
    bool Take(const std::string& text, std::string& why);

    // Nothing is owed: a request may go out.
    bool Settled() const { return m_owed == 0 && !m_unsure && !m_marker; }
    // The marker must go out before the next request; then MarkerSent.
    bool NeedsMarker() const { return m_unsure && !m_marker; }
    void MarkerSent();
    // Replies (or the marker's) still to come.
    bool Waiting() const { return m_owed > 0 || m_marker; }
    // The request whose reply is owed.
    const std::string& OwedRequest() const { return m_owedRequest; }
    // A new connection, or none: nothing is owed.
    void Forget();

private:
    enum class Pending { None, Reply, ReplyOrXml };

    Pending m_pending = Pending::None;
    int32_t m_owed = 0;
    bool m_unsure = false;  // an XML request went without a reply
    bool m_marker = false;  // the marker is out, its answer not yet in
    std::string m_lastRequest;
    std::string m_owedRequest;
};

}  // namespace qx::client
