#pragma once
#include <string>
#include <vector>

#include "client/engine/CSocket.h"

namespace qx::client::test {

// Records a socket's events as short lines ("data 5 :ACK:", "xml 10 …", "error 10061 Connection
// refused.", "close", "connect", "progress 14 0", "complete").
class SocketEvents {
public:
    explicit SocketEvents(CSocket& socket);
    std::string Joined() const;  // lines joined by ';'
    std::size_t Count(const std::string& prefix) const;
    std::vector<std::string> lines;
    std::vector<int32_t> remainders;  // of the progress events
};

}  // namespace qx::client::test
