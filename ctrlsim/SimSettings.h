#pragma once
#include <cstddef>
#include <string>

namespace qx::sim {

// What a simulator instance is started with. The defaults are those of a controller in its
// delivered state; docs/ctrlsim.md lists them.
struct SimSettings {
    // The controller's file tree; empty: the process's controller root.
    std::string root;
    // Listening address; "auto" takes the first 127.0.0.N (N from 2) whose fixed ports are free.
    std::string address = "127.0.0.1";
    int port = 2233;  // commands on port, events on port + 1
    // The fixed ports of the controller.
    int stopPort = 2211;
    int dataPort = 2230;
    int recordPort = 2012;
    int canPort = 2244;
    bool serial = false;  // a 3964R side on a pseudo terminal
    bool can = true;
    std::string recordFile;
    // Bytes of records the recorder keeps in memory, the latest ones (the record file gets
    // every record).
    std::size_t recordWindow = std::size_t{16} << 20;

    // Handshake.
    int tag = 33;
    bool answerTag = true;
    std::string version = "V:OS:5.1:SP0:FPGA3:";
    std::string refusal;  // sent unframed at accept, then the connection is closed
    int connectionLimit = 8;

    // Limits on what peers announce (frames, bulk blocks, bulk totals).
    std::size_t maxFrame = std::size_t{16} << 20;
    std::size_t maxBlock = std::size_t{4} << 20;
    std::size_t maxTotal = std::size_t{512} << 20;
    // Bytes of replies and messages queued for one connection; a host that lets more pile up
    // unread is closed.
    std::size_t maxQueued = std::size_t{64} << 20;
    // Bytes per block of bulk data to the host; with "<j>:" each block fits one 8192-byte read.
    std::size_t exportBlock = 8000;

    // The gateway's password; empty: every log-in fails.
    std::string canPassword;

    // Controller values.
    int alivePeriod = 15000;
    std::string state = "Stand-by";
    std::string laserMask = "3";
    std::string pumpSerial = "PC-0001";
    // Whether the controller lets the host start marking ("EthStart:" answers "1" or "0").
    bool ethernetStart = true;
    // Marking time of one job on the schedule, ms of the simulator's clock.
    int markingTime = 500;
    // The schedule runs on a clock the tests advance (AdvanceClock) instead of the real one.
    bool manualClock = false;
};

}  // namespace qx::sim
