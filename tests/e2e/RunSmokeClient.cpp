// The client side of the run.sh smoke test: connects to the main program on 127.0.0.1 as an
// automation host does and puts it on the controller's database.
// Usage: qx_run_smoke_client <port> <laser name>; prints each call's result, exit 0 when both
// answer 1.
#include <iostream>
#include <string>

#include "client/api/CQuorvantix.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: qx_run_smoke_client <port> <laser name>\n";
        return 2;
    }
    qx::client::CQuorvantix q;
    q.put_m_iConnectTimeout(10);
    q.put_m_iCommandTimeout(10);
    const int connect = q.Connect("TCP", "127.0.0.1", argv[1]);
    std::cout << "Connect " << connect << std::endl;
    if (connect != 1)
        return 1;
    const int online = q.ConnectOnlineDB(argv[2]);
    std::cout << "ConnectOnlineDB " << online << std::endl;
    q.Disconnect();
    return online == 1 ? 0 : 1;
}
