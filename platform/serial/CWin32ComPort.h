#pragma once
#include "platform/serial/PSerialPort.h"

#include <chrono>
#include <mutex>
#include <optional>

// A serial port on termios: raw bytes, 19200 8E1 with CTS/RTS flow control and input parity
// checking by default. Ptys have no modem lines: CTS counts as on where TIOCMGET is not
// supported, and line errors as none where TIOCGICOUNT is not.
class CWin32ComPort : public PSerialPort {
public:
    CWin32ComPort();
    ~CWin32ComPort() override;

    void Configure(int baud, int dataBits, Parity parity, int stopBits, bool handshake) override;
    bool Open(const std::string& path) override;
    void Close() override;
    bool IsOpen() override;
    bool CtsOn() override;
    void PurgeRx() override;
    void PurgeTx() override;
    void ClearErrors() override;
    bool HasLineErrors() override;
    PortWait WaitForByte(const PortEvents& events, int timeoutMs) override;
    PortWait ReadByte(std::uint8_t& byte, const PortEvents& events, int timeoutMs) override;
    PortWait WriteByte(std::uint8_t byte, const PortEvents& events, int pauseMs, int timeoutMs) override;
    void SetPending(std::uint8_t byte) override;
    int InputFd() override;

private:
    // The port lock: waits of 200 ms.
    bool Lock(std::unique_lock<std::timed_mutex>& lock);
    void CloseLocked();
    bool ApplySettings();
    std::optional<long> ErrorCount();

    std::timed_mutex m_lock;
    int m_fd = -1;
    int m_iBaud = 19200;
    int m_iDataBits = 8;
    Parity m_parity = Parity::Even;
    int m_iStopBits = 1;
    bool m_bHandshake = true;
    std::optional<std::uint8_t> m_pending;
    long m_errorBase = 0;
};
