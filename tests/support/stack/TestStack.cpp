/*
 * Sets up the pieces a test needs around the running programs: free ports, a private home, a
 * simulator, the files of a first run, and a readable dump of what the simulator recorded. A
 * TestHome has to exist before WriteFirstRunFiles, which takes all its paths from it. Looking at a
 * port goes through the kernel's table of listening sockets and never opens a connection.
 */
#include "tests/support/stack/TestStack.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ctrlsim/SimController.h"

namespace qx::test {

namespace fs = std::filesystem;

int FreeLoopbackPort()
{
    // Binding to port 0 makes the kernel choose a free port, which getsockname then reads back.
    // Closing the socket frees the port again, so the caller should bind it soon. The result is 0
    // when the bind fails.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        socklen_t length = sizeof address;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ::close(s);
    return port;
}

unsigned long ListenerInode(int port)
{
    // Read from the kernel's socket table rather than by connecting: a probe would be a
    // session of the one-client server.
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char wanted[16];
    // The table writes a port as four upper-case hex digits, so 2233 is looked for as ":08B9".
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
        unsigned long inode = 0;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        // State 0A is a listening socket; connections accepted on the same port have other states
        // and are passed over, as is the table's heading line.
        if (state == "0A" && local.size() > 5 && local.compare(local.size() - 5, 5, wanted) == 0)
            return inode;
    }
    return 0;
}

bool PortAnswers(int port)
{
    return ListenerInode(port) != 0;
}

TestHome::TestHome()
{
    const std::string home = Path();
    for (const char* folder : {"config", "data", "state", "cache", "work"})
        fs::create_directories(home + "/" + folder);
    fs::create_directory(home + "/run");
    // Replacing the permissions gives exactly 0700 whatever the umask left, as a runtime folder
    // must be closed to other users.
    fs::permissions(home + "/run", fs::perms::owner_all, fs::perm_options::replace);
    m_env.Set("HOME", home);
    m_env.Set("XDG_CONFIG_HOME", home + "/config");
    m_env.Set("XDG_DATA_HOME", home + "/data");
    m_env.Set("XDG_STATE_HOME", home + "/state");
    m_env.Set("XDG_CACHE_HOME", home + "/cache");
    m_env.Set("XDG_RUNTIME_DIR", home + "/run");
}

std::unique_ptr<sim::CtrlSim> StartSimulator(const std::string& root, std::string& error, int markingTime,
                                             const std::string& address)
{
    sim::SimSettings settings;
    settings.root = root;
    settings.address = address;
    settings.state = "Laser ready";
    settings.ethernetStart = true;
    settings.markingTime = markingTime;
    // Another simulator may take the same free address between the look and the bind.
    for (int attempt = 0;; ++attempt) {
        auto sim = std::make_unique<sim::CtrlSim>(settings);
        if (sim->Start(error))
            return sim;
        // Five attempts in all, each with a new simulator, and so at most four pauses.
        if (attempt == 4)
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void WriteFirstRunFiles(const TestHome& home, const std::string& simAddress, int remotePort)
{
    fs::create_directories(home.ConfigFolder() + "/Quorvantix 10.9");
    WriteAll(home.ConnectionFile(), "1\nLoopBack:Ethernet:" + simAddress + ":2233:\n");
    WriteAll(home.ConfigFolder() + "/Quorvantix.sec", "QXSEC 2\nOFF\n");
    WriteAll(home.ProfilePath(), "[Connection]\nConnectionFile=" + home.ConnectionFile() +
                                     "\nLastLaser=LoopBack\n[LastSelection]\nConnectionRight=LoopBack\n"
                                     "[RemoteControl]\nBindAddress=127.0.0.1\nBasePort=" +
                                     std::to_string(remotePort) + "\n");
}

std::string RecordText(sim::CtrlSim& sim)
{
    std::ostringstream record;
    const auto records = sim.Recorder().Snapshot();
    for (const sim::SimRecord& r : records) {
        record << std::chrono::duration_cast<std::chrono::milliseconds>(r.time - records.front().time).count() << ' ';
        static const char* const kDir[] = {"in", "out", "note", "error"};
        // The names are indexed by the number of dir, so their order must follow that enum.
        record << r.channel << ' ' << r.client << ' ' << kDir[static_cast<int>(r.dir)] << ' ';
        // Line breaks and other unprintable bytes become dots, which keeps each record on one
        // line.
        for (const char c : r.bytes.substr(0, 400))
            record << (c >= ' ' && c < 127 ? c : '.');
        record << '\n';
    }
    return record.str();
}

}  // namespace qx::test
