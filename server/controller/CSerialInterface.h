#pragma once
#include "server/controller/C3964ProtocolThread.h"
#include "server/controller/PPCInterface.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

// The controller protocol over a serial line: each message one 3964R block, carried by the
// protocol thread; bulk data in numbered blocks of 200 bytes.
class CSerialInterface : public PPCInterface {
public:
    static constexpr std::size_t kBlockSize = 200;

    // portMap: the ports of the settings when empty. port: the port to drive (a fake in tests);
    // the termios port when none.
    CSerialInterface(PConnectionEvents* connection, std::string name, SerialPortMap portMap = {},
                     ProtocolSettings settings = {}, std::unique_ptr<PSerialPort> port = nullptr);
    ~CSerialInterface() override;

    void Close() override;
    void StopReports() override;
    bool IsOpen() override;
    bool Open() override;
    bool Send(std::string_view text, int timeoutMs) override;
    bool SendAndWait(std::string_view text, int timeoutMs, std::string& reply, std::size_t& length) override;
    bool TransferBlock(const char* data, std::size_t length, bool importFlag, int timeoutMs, bool withHeader) override;
    // Bulk data after a reply "Block:<size>:<count>:..."; part of the open exchange.
    bool ReceiveBlocks(std::string_view header, std::string& data, std::size_t& length, int timeoutMs);
    // A block that is not a reply (the thread calls it).
    void OnReceived();

    // The device path a connection name opens; none for a name the rules refuse.
    static std::optional<std::string> DevicePath(const std::string& name, const SerialPortMap& portMap);
    C3964ProtocolThread& Thread() { return *m_pThread; }
    bool Started() const { return m_bStarted; }

private:
    // Queues a message of the open exchange (the first one opens it) and takes its reply.
    bool Exchange(std::string_view text, bool first, int timeoutMs, std::string& reply);

    SerialPortMap m_portMap;
    std::unique_ptr<C3964ProtocolThread> m_pThread;
    bool m_bStarted = false;
};
