/*
 * Collects outgoing bytes and sends them in batches through an attached socket, and hands out
 * received bytes one by one from a second buffer. Words and commands all pass through PutByte,
 * which flushes only when the output is full, so a caller that needs the last bytes sent must call
 * Flush. The socket is borrowed, not owned.
 */
#include "server/controller/CWinSocketDevice.h"

#include "platform/net/CBlockedSocket.h"


CWinSocketDevice::CWinSocketDevice(std::size_t inputSize, std::size_t outputSize, bool withLock)
    : PInterface(withLock), m_outputSize(outputSize > 0 ? outputSize : 1), m_inputSize(inputSize > 0 ? inputSize : 1)
{
}

CWinSocketDevice::~CWinSocketDevice() = default;

void CWinSocketDevice::Attach(CBlockedSocket* socket)
{
    m_pSocket = socket;
    m_bBroken = false;
}

int CWinSocketDevice::PutByte(int byte, int)
{
    if (m_output.size() >= m_outputSize)
        Flush();
    m_output += static_cast<char>(byte & 0xFF);
    return 1;
}

int CWinSocketDevice::PutWord(int word, int value)
{
    // PutWord(0x480000, -1) sends 00 48 00 00; bits 31-24 of the word are never sent.
    PutByte(0, value);
    PutByte(word >> 16, value);
    PutByte(word >> 8, value);
    PutByte(word, value);
    return 1;
}

int CWinSocketDevice::PutBytes3(int a, int b, int c)
{
    PutByte(a, -1);
    PutByte(b, -1);
    PutByte(c, -1);
    return 1;
}

int CWinSocketDevice::PutCommand(int value)
{
    PutWord(0x480000, -1);
    PutWord(value, -1);
    return 1;
}

void CWinSocketDevice::Flush()
{
    if (m_pSocket && m_pSocket->IsOpen() && !m_bBroken) {
        std::size_t done = 0;
        while (done < m_output.size()) {
            // The controller takes the words as fast as it marks: the wait has no limit.
            const int n = m_pSocket->SendAll(m_output.data() + done, static_cast<int>(m_output.size() - done),
                                             CBlockedSocket::kNoTimeLimit);
            if (n <= 0) {
                // Stays set until the next Attach.
                m_bBroken = true;
                m_pSocket->Close();
                break;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    // Cleared even if nothing was sent, so output cannot pile up without a usable socket.
    m_output.clear();
}

int CWinSocketDevice::Reset(int mode)
{
    if (mode == 1) {
        m_output.clear();
        return 1;
    }
    if (mode == 0 && m_pSocket) {
        char buffer[100];
        // A short read ends the loop: 250 waiting bytes read as 100, 100 and 50 stop at the third.
        while (m_pSocket->Receive(buffer, sizeof buffer, 0) == static_cast<int>(sizeof buffer)) {
        }
        m_input.clear();
        m_readPosition = 0;
    }
    return 1;
}

int CWinSocketDevice::ReadByte(int timeoutMs)
{
    if (m_readPosition >= m_input.size()) {
        m_input.clear();
        m_readPosition = 0;
        if (!m_pSocket || !m_pSocket->IsOpen())
            return 0;
        // Through the socket, so that a close from another thread ends the wait.
        if (!m_pSocket->WaitReadable(timeoutMs))
            return 0;
        m_input.resize(m_inputSize);
        const int n = m_pSocket->Receive(m_input.data(), static_cast<int>(m_inputSize), 0);
        m_input.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        if (m_input.empty())
            return 0;
    }
    const auto byte = static_cast<signed char>(m_input[m_readPosition++]);
    // 0x41 gives 321 and 0xFF gives 255; the range 128 to 383 keeps every byte distinct from the 0
    // for none.
    return 256 + byte;
}
