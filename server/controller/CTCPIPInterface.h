#pragma once
#include "server/controller/CTimeOutSocket.h"
#include "server/controller/PPCInterface.h"
#include "server/controller/ProtocolText.h"

#include <atomic>
#include <optional>
#include <string>
#include <thread>

// The controller protocol over TCP/IP: commands and replies on port P, the controller's
// messages on P + 1 (read by a thread of the endpoint), frames "<n>:<message>", the
// handshake, and bulk data in numbered blocks both ways.
class CTCPIPInterface : public PPCInterface {
public:
    static constexpr std::size_t kBlockSize = 1000000;

    CTCPIPInterface(PConnectionEvents* connection, std::string name, std::string address, int port,
                    ProtocolSettings settings = {});
    ~CTCPIPInterface() override;

    void Close() override;
    void StopReports() override;
    bool OnReportThread() const override;
    void DeleteWhenReportsEnd() override;
    bool IsOpen() override { return m_bConnected; }
    const std::string& GetAddress() const { return m_address; }
    bool Open() override;
    bool Send(std::string_view text, int timeoutMs) override;
    bool SendAndWait(std::string_view text, int timeoutMs, std::string& reply, std::size_t& length) override;
    bool TransferBlock(const char* data, std::size_t length, bool importFlag, int timeoutMs, bool withHeader) override;

    // Reads what arrived on the event socket and dispatches it (the reader thread calls it).
    void ReadEvents();
    // Bulk data after a reply "Block:<size>:<count>:<total>"; the command lock is held.
    bool ReceiveBlocks(std::string_view header, std::string& data, std::size_t& length, int timeoutMs);

private:
    enum class BlockRead { Whole, NoNumber, Failed };
    // One numbered block of bulk data from the controller: until `want` bytes follow its
    // number (the size when none is known, then until a short pause). Failed: no byte came
    // within the time-out, also in the middle of the block.
    BlockRead ReadBlock(std::optional<std::size_t> want, std::size_t size, int timeoutMs, std::string& block);
    void StartReader();
    void StopReader();
    void Handshake();
    bool CommandReply(int timeoutMs, std::string& message, bool& broken);

    TimedLock m_eventLock;
    TimedLock m_commandLock;
    std::atomic<bool> m_bConnected{false};
    std::atomic<bool> m_bSocketsCreated{false};
    CTimeOutSocket m_eventSocket;
    CTimeOutSocket m_commandSocket;
    std::string m_address;
    qx::protocol::FrameExtractor m_pending;
    std::thread m_reader;
    std::atomic<bool> m_bReading{false};
    std::atomic<bool> m_bDeleteAtReaderEnd{false};
    bool m_bCloseAfterCommand = false;  // set under the command lock
};
