// The controller's marking device and the remote-control server share one socket class: a
// program that links both libraries passes bytes through each over the same kind of socket.
// The CTest check qx_one_socket_symbols reads this program's symbols (each member defined once).
#include <sys/socket.h>

#include <string>

#include <gtest/gtest.h>

#include "app/remote/InterfaceProtocolV1.h"
#include "platform/net/CBlockedSocket.h"
#include "server/controller/CWinSocketDevice.h"

namespace {

TEST(OneSocket, MarkingDeviceAndRemoteRepliesOverTheSameClass)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    CBlockedSocket ours(fds[0]);
    CBlockedSocket peer(fds[1]);
    char buffer[32] = {};

    CWinSocketDevice device(64, 64, false);
    device.Attach(&ours);
    device.PutWord(0x123456, -1);
    device.Flush();
    ASSERT_EQ(peer.Receive(buffer, sizeof buffer, 1), 4);
    EXPECT_EQ(std::string(buffer, 4), std::string("\x00\x12\x34\x56", 4));

    InterfaceProtocolV1 connection;
    connection.Attach(&ours);
    EXPECT_EQ(connection.SendAck(), 15);
    ASSERT_EQ(peer.Receive(buffer, sizeof buffer, 1), 15);
    EXPECT_EQ(std::string(buffer, 15), "0000000005:ACK:");
    connection.Detach();
}

}  // namespace
