/*
 * Signals another host by the connection alone: Trigger connects, holds the socket open for a
 * fixed time and closes it, sending no data.
 */
#include "app/shell/CTriggerSocket.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>
#include <thread>

#include "app/screen/DeviceColours.h"
#include "platform/net/CBlockedSocket.h"
#include "platform/sys/ProfileStore.h"

int CTriggerSocket::ConnectMilliseconds()
{
    const int ms = GetAppProfile().GetProfileInt("Connection", "TriggerTimeout", kDefaultConnectMilliseconds);
    // A value outside 1 to kMaxConnectMilliseconds is replaced by the default, not clamped to the
    // nearer limit.
    return ms > 0 && ms <= kMaxConnectMilliseconds ? ms : kDefaultConnectMilliseconds;
}

bool CTriggerSocket::Trigger()
{
    if (m_strHost.empty())
        return false;
    CBlockedSocket socket;
    if (!socket.Create())
        return false;
    // connect() gives up after the send time-out (EINPROGRESS).
    const int ms = ConnectMilliseconds();
    // Splits the time into seconds and microseconds: 2500 ms becomes 2 s and 500000 microseconds.
    const timeval limit{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(socket.GetHandle(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (!socket.Connect(m_strHost, m_nPort))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kHoldMilliseconds));
    socket.Close();
    return true;
}
