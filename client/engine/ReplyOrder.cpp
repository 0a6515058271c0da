/*
 * Tracks whether an arriving reply belongs to the current request. Unanswered turns the pending
 * request into a counted debt or, for an XML one, into doubt that MarkerSent exchanges for a wait;
 * Take then drops replies until the marker's answer has come or the debt is paid.
 */
#include "client/engine/ReplyOrder.h"

#include <utility>

namespace qx::client {

void ReplyOrder::Sent(bool xml, std::string description) {
    m_pending = xml ? Pending::ReplyOrXml : Pending::Reply;
    m_lastRequest = std::move(description);
}

void ReplyOrder::Unanswered() {
    if (m_pending == Pending::None) return;
    if (m_pending == Pending::Reply) ++m_owed;
    if (m_pending == Pending::ReplyOrXml) m_unsure = true;
    m_owedRequest = m_lastRequest;
    m_pending = Pending::None;
}

bool ReplyOrder::Take(const std::string& text, std::string& why) {
    if (m_marker) {
        // The first character is the opening separator, as the reply parser takes it.
        const bool marker = text.size() > 1 && text.compare(1, 12, "SendVersion:") == 0;
        // The marker's own answer ends the dropping, yet is itself withheld from the caller.
        if (marker) m_marker = false;
        why = (marker ? "replies in step again: " : "reply dropped before the marker: ") + text;
        return false;
    }
    if (m_owed > 0) {
        --m_owed;
        why = "late reply dropped: " + text;
        return false;
    }
    return true;
}

void ReplyOrder::MarkerSent() {
    m_unsure = false;
    m_marker = true;
}

void ReplyOrder::Forget() {
    m_pending = Pending::None;
    m_owed = 0;
    m_unsure = false;
    m_marker = false;
}

}  // namespace qx::client
