/*
 * Carries controller commands over a serial port through a protocol thread that it owns. A command
 * is queued, its reply taken and, when that reply announces bulk data, the blocks are read before
 * the exchange is closed. Blocks that are no reply arrive by a callback and go on to
 * HandleMessage. The callbacks use this object, so the thread has to end before it does.
 */
#include "server/controller/CSerialInterface.h"
#include "platform/serial/CWin32ComPort.h"
#include "server/controller/ControllerWords.h"
#include "server/controller/PConnectionEvents.h"
#include "server/controller/ProtocolText.h"

using qx::protocol::IntText;

namespace {

bool IsPortDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

// The base class is initialised first and so gets the settings before serialPorts is moved out of
// them.
CSerialInterface::CSerialInterface(PConnectionEvents* connection, std::string name, SerialPortMap portMap,
                                   ProtocolSettings settings, std::unique_ptr<PSerialPort> port)
    : PPCInterface(connection, std::move(name), 0, settings),
      m_portMap(portMap.empty() ? std::move(settings.serialPorts) : std::move(portMap))
{
    if (!port)
        port = std::make_unique<CWin32ComPort>();
    // The line is set to 19200 baud, 8 data bits, even parity and 1 stop bit here, because port is
    // empty once it has moved into the thread.
    port->Configure(19200, 8, PSerialPort::Parity::Even, 1, true);
    C3964ProtocolThread::Owner owner;
    owner.onReceived = [this] { OnReceived(); };
    owner.onLinkLost = [this] {
        if (Connection())
            Connection()->OnLinkLost();
    };
    m_pThread = std::make_unique<C3964ProtocolThread>(std::move(port), std::move(owner));
    // Set before Start, so the loop begins with these values.
    m_pThread->Configure(true, true, 6, 6, 2000, 200);
    m_bStarted = m_pThread->Start(2000);
}

CSerialInterface::~CSerialInterface()
{
    CSerialInterface::StopReports();
    // StopReports gives up after 2000 ms; the thread's destructor then joins without a limit.
    m_pThread.reset();
}

void CSerialInterface::StopReports() { m_pThread->Stop(2000); }

std::optional<std::string> CSerialInterface::DevicePath(const std::string& name, const SerialPortMap& portMap)
{
    std::size_t first = 0;
    while (first < name.size() && !IsPortDigit(name[first]))
        ++first;
    if (first == name.size()) {
        // A name without a number opens only what the map lists, never a path of its own.
        const auto it = portMap.find(name);
        return it == portMap.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    const auto number = qx::protocol::ScanInt(std::string_view(name).substr(first));
    if (!number || *number < 1)
        return std::nullopt;
    // The key is rebuilt from the number alone, so "Line3" is looked up as "COM3".
    const std::string port = "COM" + IntText(*number);
    const auto it = portMap.find(port);
    if (it != portMap.end())
        return it->second;
    // COM ports count from 1 and ttyS devices from 0: an unlisted COM3 opens /dev/ttyS2. That is
    // why numbers below 1 are refused above.
    return "/dev/ttyS" + IntText(*number - 1);
}

bool CSerialInterface::Open()
{
    const auto path = DevicePath(GetName(), m_portMap);
    if (!path) {
        Log("no serial port for the name " + GetName());
        return false;
    }
    return m_pThread->OpenPort(*path);
}

void CSerialInterface::Close()
{
    m_pThread->ClosePort();
}

bool CSerialInterface::IsOpen()
{
    return m_pThread->IsPortOpen();
}

bool CSerialInterface::Send(std::string_view text, int timeoutMs)
{
    return IsOpen() && m_pThread->QueueSend(text, timeoutMs, false, false);
}

bool CSerialInterface::SendAndWait(std::string_view text, int timeoutMs, std::string& reply, std::size_t& length)
{
    reply.clear();
    length = 0;
    if (!IsOpen() || !m_pThread->QueueSend(text, timeoutMs, true, false))
        return false;
    std::string block;
    bool ok = m_pThread->TakeReply(timeoutMs, block);
    if (ok && block.starts_with(qx::ctrl::kBlock)) {
        ok = ReceiveBlocks(block, reply, length, timeoutMs);
    } else if (ok) {
        reply = std::move(block);
        length = reply.size();
    }
    // Also needed after a failed reply or bulk read; otherwise the exchange would stay open and
    // hold up the next command.
    m_pThread->EndExchange(timeoutMs);
    return ok;
}

void CSerialInterface::OnReceived()
{
    // One byte more than the largest block, so the terminating zero that ReadReceived writes costs
    // no data.
    char buffer[C3964ProtocolThread::kReceiveMax + 1];
    const std::size_t n = m_pThread->ReadReceived(buffer, sizeof buffer);
    if (n > 0)
        HandleMessage(n, std::string_view(buffer, n));
}

// Queueing and waiting each get the full time-out, so a call can take about twice timeoutMs. False
// does not tell which of the two failed.
bool CSerialInterface::Exchange(std::string_view text, bool first, int timeoutMs, std::string& reply)
{
    return m_pThread->QueueSend(text, timeoutMs, true, !first) && m_pThread->TakeReply(timeoutMs, reply);
}
