#pragma once
#include "platform/serial/PSerialPort.h"

#include <mutex>
#include <optional>
#include <string>

// A port for tests: the test scripts the bytes that arrive (through a pipe, so the port can be
// polled), the CTS line and line errors, and reads back what was written.
class CFakeSerialPort : public PSerialPort {
public:
    CFakeSerialPort();
    ~CFakeSerialPort() override;

    // --- the test's side ----------------------------------------------------------------
    void Arrive(const std::string& bytes);
    void SetCts(bool on);
    void SetLineErrors(bool on);
    std::string Written() const;
    std::string TakeWritten();
    std::string OpenedPath() const;

    // --- the port -----------------------------------------------------------------------
    void Configure(int, int, Parity, int, bool) override {}
    bool Open(const std::string& path) override;
    void Close() override;
    bool IsOpen() override;
    bool CtsOn() override;
    void PurgeRx() override;
    void PurgeTx() override {}
    void ClearErrors() override;
    bool HasLineErrors() override;
    PortWait WaitForByte(const PortEvents& events, int timeoutMs) override;
    PortWait ReadByte(std::uint8_t& byte, const PortEvents& events, int timeoutMs) override;
    PortWait WriteByte(std::uint8_t byte, const PortEvents& events, int pauseMs, int timeoutMs) override;
    void SetPending(std::uint8_t byte) override;
    int InputFd() override;

private:
    mutable std::mutex m_mutex;
    int m_pipe[2] = {-1, -1};
    bool m_bOpen = false;
    bool m_bCts = true;
    bool m_bLineErrors = false;
    std::optional<std::uint8_t> m_pending;
    std::string m_written;
    std::string m_path;
};
