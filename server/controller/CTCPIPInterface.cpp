#include "server/controller/CTCPIPInterface.h"

#include "server/controller/ControllerWords.h"
#include "server/controller/PConnectionEvents.h"

#include <cstring>
#include <utility>

using namespace std::chrono_literals;
using qx::protocol::FrameStatus;
using qx::protocol::IntText;
namespace ctrl = qx::ctrl;

namespace {

std::string Frame(std::string_view text, std::size_t length)
{
    return IntText(static_cast<long>(length)) + ":" + std::string(text);
}

// The endpoint whose reader this thread is.
thread_local const CTCPIPInterface* t_readerOf = nullptr;

}  // namespace

CTCPIPInterface::CTCPIPInterface(PConnectionEvents* connection, std::string name, std::string address, int port,
                                 ProtocolSettings settings)
    : PPCInterface(connection, std::move(name), port, std::move(settings)),
      m_address(std::move(address)),
      m_pending(Settings().maxFrame)
{
    m_eventSocket.onReadable = [this] { ReadEvents(); };
    m_eventSocket.onClosed = [this] { Close(); };
}

CTCPIPInterface::~CTCPIPInterface() { CTCPIPInterface::StopReports(); }

void CTCPIPInterface::StopReports()
{
    if (m_bConnected)
        Close();
    StopReader();
}

bool CTCPIPInterface::Open()
{
    if (m_bConnected)
        return true;
    StopReader();
    if (GetName().empty() || !m_commandSocket.Create()) {
        m_commandSocket.Close();
        return false;
    }
    m_commandLock.Release();  // frees a lock an earlier failure left taken
    if (!m_eventSocket.Create()) {
        m_commandSocket.Close();
        return false;
    }
    m_eventLock.Release();
    m_bSocketsCreated = true;
    m_pending.Clear();

    if (!m_commandLock.TryTakeFor(2000ms)) {
        Close();
        return false;
    }
    const bool commandUp = m_commandSocket.Connect(m_address, GetPort(), 2000);
    // The controller refuses by writing a text at once (or closing): its first 100 ms are
    // waited for, unless the refusal comes sooner or nobody answered the connect at all
    // (no controller: the program's start-up waited 100 ms for nothing).
    if (!commandUp || m_commandSocket.WaitReadable(Settings().refusalWaitMs)) {
        std::string text;
        if (commandUp)
            m_commandSocket.ReceiveTimed(text, 0);
        text = text.substr(0, std::strlen(text.c_str()));
        if (!text.empty() && Connection())
            Connection()->SetLastError(text);
        m_commandLock.Release();
        m_eventSocket.Close();
        m_commandSocket.Close();
        m_bSocketsCreated = false;
        return false;
    }
    m_commandLock.Release();

    if (!m_eventLock.TryTakeFor(2000ms)) {
        Close();
        return false;
    }
    const bool eventUp = m_eventSocket.Connect(m_address, GetPort() + 1, 2000);
    std::this_thread::sleep_for(std::chrono::milliseconds(Settings().eventSettleMs));
    m_bConnected = true;
    if (!eventUp) {
        m_eventLock.Release();
        Close();
        return false;
    }
    Handshake();
    m_eventLock.Release();
    if (!m_bConnected)
        return false;  // the handshake failed and closed the link
    if (Connection())
        Connection()->SetLastError("");
    StartReader();
    return true;
}

void CTCPIPInterface::Handshake()
{
    const std::string hello = Frame(ctrl::kHello, 11);
    if (m_eventSocket.SendTimed(hello.data(), hello.size(), 1000) != hello.size()) {
        m_eventLock.Release();  // Close takes it; Open's release afterwards is harmless
        Close();
        return;
    }
    std::string answer;
    int tag = 0;
    if (m_commandSocket.ReceiveTimed(answer, Settings().tagAnswerWaitMs)) {
        const std::size_t colon = answer.find(':');
        const std::string_view after = colon == std::string::npos ? std::string_view() : std::string_view(answer).substr(colon + 1);
        if (after.size() > ctrl::kHelloReply.text.size() + 1 && after.starts_with(ctrl::kHelloReply))
            tag = qx::protocol::ScanInt(after.substr(ctrl::kHelloReply.text.size())).value_or(0);
    }
    if (tag != 33) {
        bool report = tag != 0;
        if (tag == 0) {
            std::string reply;
            std::size_t length = 0;
            report = SendAndWait(ctrl::kVersion, 60000, reply, length) && reply.size() >= 8 &&
                     reply.starts_with(ctrl::kVersion) && reply.compare(0, 8, ctrl::kHandshakeOs) < 0;
        }
        if (report && Connection())
            Connection()->SetLastError("Tag_KEM: " + IntText(tag) + " expected.");
        m_eventLock.Release();  // Close takes it; Open's release afterwards is harmless
        Close();
        return;
    }
    const std::string name = GetName() + ":";
    if (m_eventSocket.SendTimed(name.data(), name.size(), 1000) != name.size()) {
        m_eventLock.Release();  // Close takes it; Open's release afterwards is harmless
        Close();
    }
}

void CTCPIPInterface::Close()
{
    if (!m_bSocketsCreated.exchange(false))
        return;
    m_bReading = false;
    // A command or a read waiting on another thread (an unanswered "Alive:", a transfer)
    // returns at once and lets go of its lock, instead of running out its time-out.
    m_eventSocket.Shutdown();
    m_commandSocket.Shutdown();
    const bool event = m_eventLock.TryTakeFor(2000ms);
    m_eventSocket.Close();
    if (event)
        m_eventLock.Release();
    const bool command = m_commandLock.TryTakeFor(2000ms);
    m_commandSocket.Close();
    if (command)
        m_commandLock.Release();
    m_bConnected = false;
    if (Connection())
        Connection()->OnLinkLost();
}

bool CTCPIPInterface::Send(std::string_view text, int timeoutMs)
{
    if (text.empty() || !m_bConnected)
        return false;
    const std::string frame = Frame(text, text.size());
    if (!m_eventLock.TryTakeFor(2000ms)) {
        Close();
        return false;
    }
    const bool whole = m_eventSocket.SendTimed(frame.data(), frame.size(), timeoutMs) == frame.size();
    m_eventLock.Release();
    if (!whole)
        Close();
    return whole;
}

bool CTCPIPInterface::CommandReply(int timeoutMs, std::string& message, bool& broken)
{
    std::string buffer, piece;
    broken = false;
    if (!m_commandSocket.ReceiveTimed(buffer, timeoutMs) )
        return false;
    for (;;) {
        if (buffer.empty()) {
            broken = true;  // the controller closed
            return false;
        }
        std::string_view found;
        std::size_t used = 0;
        const FrameStatus status = qx::protocol::FirstFrame(buffer, Settings().maxFrame, found, used);
        if (status == FrameStatus::Complete) {
            message.assign(found);  // bytes after the first frame are dropped
            return true;
        }
        if (status != FrameStatus::Incomplete || !m_commandSocket.ReceiveTimed(piece, timeoutMs) || piece.empty()) {
            broken = true;
            return false;
        }
        buffer += piece;
    }
}

bool CTCPIPInterface::SendAndWait(std::string_view text, int timeoutMs, std::string& reply, std::size_t& length)
{
    reply.clear();
    length = 0;
    if (!m_bConnected)
        return false;
    const std::string frame = Frame(text, text.size() + 1);
    if (text == ctrl::kAlive.text) {
        if (!m_commandLock.TryTakeFor(0ms))
            return true;  // a command is running, which proves the link
    } else if (!m_commandLock.TryTakeFor(std::chrono::milliseconds(Settings().commandLockWaitMs))) {
        Close();
        return false;
    }
    // A reply that came after its command gave up would pair with this command.
    if (const std::string late = m_commandSocket.TakeWaiting(); !late.empty())
        Log("dropped " + IntText(static_cast<long>(late.size())) + " late bytes before \"" + std::string(text) + "\"");
    if (m_commandSocket.SendTimed(frame.data(), frame.size(), timeoutMs) != frame.size()) {
        m_commandLock.Release();
        Close();
        return false;
    }
    std::string message;
    bool broken = false;
    if (!CommandReply(timeoutMs, message, broken)) {
        m_commandLock.Release();
        if (broken)
            Close();
        return false;
    }
    bool ok = true;
    if (message.starts_with(ctrl::kBlock)) {
        ok = ReceiveBlocks(message, reply, length, timeoutMs);
    } else {
        reply = std::move(message);
        length = reply.size();
    }
    const bool close = std::exchange(m_bCloseAfterCommand, false);
    m_commandLock.Release();
    if (close)
        Close();
    return ok;
}

void CTCPIPInterface::ReadEvents()
{
    if (!m_eventLock.TryTakeFor(2000ms)) {
        Close();
        return;
    }
    std::string data;
    const bool got = m_eventSocket.ReceiveTimed(data, 0);
    m_eventLock.Release();
    if (!got)
        return;
    if (data.empty()) {
        Close();  // the controller closed
        return;
    }
    const std::size_t readLength = data.size() + m_pending.Pending();
    auto result = m_pending.Feed(data);
    for (const std::string& message : result.messages) {
        DispatchEvent(message, readLength);
        // A notice's handling ended the link (its host disconnected): the rest is not the
        // link's any more, and the connection may have let go of this endpoint.
        if (!m_bReading)
            return;
    }
    if (result.fatal) {
        Log("event frame over the limit; link closed");
        Close();
    }
}

void CTCPIPInterface::StartReader()
{
    m_bReading = true;
    m_reader = std::thread([this] {
        t_readerOf = this;
        while (m_bReading) {
            if (m_eventSocket.WaitReadable(50) && m_bReading)
                m_eventSocket.OnReceive(0);
        }
        t_readerOf = nullptr;
        if (m_bDeleteAtReaderEnd)
            delete this;
    });
}

bool CTCPIPInterface::OnReportThread() const
{
    return t_readerOf == this;
}

void CTCPIPInterface::DeleteWhenReportsEnd()
{
    // Only the reader itself, which StopReports let go of, can tell when it has returned.
    if (!OnReportThread()) {
        delete this;
        return;
    }
    m_bReading = false;
    m_bDeleteAtReaderEnd = true;
}

void CTCPIPInterface::StopReader()
{
    m_bReading = false;
    if (m_reader.joinable()) {
        if (m_reader.get_id() == std::this_thread::get_id())
            m_reader.detach();
        else
            m_reader.join();
    }
}
