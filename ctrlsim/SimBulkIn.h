#pragma once
#include "ctrlsim/SimSettings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qx::sim {

// Bulk data from the host: the "Block:" header, the numbered blocks and, on TCP/IP, "Ready:".
// The transport cuts the units from its stream and sends the answers it returns.
class SimBulkIn {
public:
    enum class Step { Header, Blocks, Ready, Done };
    struct Answer {
        std::string reply;   // what goes back to the host (raw)
        std::string error;   // set: the transfer is broken, the client is closed
    };

    // serial: answers are the bytes 0x05/0x06, the header's third field is not a total,
    // and the data is complete after the last block. refusals: headers answered "0" first.
    SimBulkIn(const SimSettings& settings, bool serial, int refusals);

    Step GetStep() const { return m_step; }
    // "Block:<size>:<count>:<total>:" (the text up to and with its fourth ':').
    Answer Header(std::string_view header);
    // The length the block with this number has on TCP/IP (0 for a number out of range).
    std::size_t BlockLength(std::uint64_t number) const;
    Answer Block(std::uint64_t number, std::string_view bytes);
    const std::string& Data() const { return m_data; }
    void Finish() { m_step = Step::Done; }

private:
    std::string Yes() const { return m_serial ? std::string("\x05") : std::string("1"); }
    std::string No() const { return m_serial ? std::string("\x06") : std::string("0"); }

    std::size_t m_maxBlock, m_maxTotal;
    bool m_serial;
    int m_refusals;
    Step m_step = Step::Header;
    std::uint64_t m_size = 0, m_count = 0, m_total = 0, m_next = 1;
    std::string m_data;
};

}  // namespace qx::sim
