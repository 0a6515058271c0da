#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx::sim {

// Reads the marking data of port 2230: 32-bit words of 4 bytes each, a zero byte first, then
// bits 23-16, 15-8 and 7-0. The high byte of a command word's 24 bits is the command; point
// commands take two more words. 0x520000 ends a layer and, on this port, the job.
class SimMarkData {
public:
    struct Step {
        std::string text;       // what the word did, for the recorder ("jump 10 20", ...)
        bool jobStarted = false;
        bool jobEnded = false;
    };
    struct Result {
        std::vector<Step> steps;
        std::string error;  // framing error: the connection is closed
    };

    // Takes what arrived; incomplete words wait for the next bytes.
    Result Feed(std::string_view bytes);

private:
    Step Word(std::uint32_t word);

    std::string m_pending;
    std::uint32_t m_command = 0;
    int m_arguments = 0;  // words still expected for the current command
    std::vector<std::uint32_t> m_args;
    bool m_inJob = false;
};

}  // namespace qx::sim
