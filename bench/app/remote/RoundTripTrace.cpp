// Not a benchmark: the two sides of GetVersion round trips as separate processes, so
// that each side's system calls can be counted on its own:
//   qx_remote_roundtrip_trace serve PORT        serves one client, then ends
//   qx_remote_roundtrip_trace ask PORT COUNT    handshake, COUNT GetVersion, close
// e.g. strace -c -f -o server.txt qx_remote_roundtrip_trace serve 23456 &
//      strace -c -f -o client.txt qx_remote_roundtrip_trace ask 23456 10000
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/app/remote/EngineRoundTrip.h"

namespace {
constexpr char kUsage[] = "usage: qx_remote_roundtrip_trace serve PORT | ask PORT COUNT\n";
}

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "serve") == 0) {
        // A bare executor and clients' list, as the benchmark's server has.
        CQuorvantixCommands executor;
        CXmlQxConnectionList clients;
        ControlModeInterface control(qx::remote::RemoteSettings{}, executor, clients);
        return control.Serve(std::atoi(argv[2]));
    }
    if (argc >= 4 && std::strcmp(argv[1], "ask") == 0) {
        const int count = std::atoi(argv[3]);
        qx::client::CEngine engine;
        engine.get_m_cl().put_m_bDoLog(false);
        if (!qx::bench::ConnectEngine(engine, std::atoi(argv[2]))) {
            std::fputs("no connection\n", stderr);
            return 1;
        }
        for (int i = 0; i < count; ++i) {
            if (engine.ExecuteCommand(true, 0, "GetVersion") != qx::client::protOK) {
                std::fputs("bad reply\n", stderr);
                return 1;
            }
        }
        engine.Disconnect();
        return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
