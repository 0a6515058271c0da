// The simulator's 3964R receiver and sender fed with any bytes, in any pieces and pauses:
// every block it takes is a checked one of at most 8191 bytes.
#include "ctrlsim/Sim3964.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string written;
    qx::sim::Sim3964 link({[&](std::string_view b) { written.append(b); },
                           [](std::string block) {
                               if (block.size() > qx::sim::Sim3964::kMaxBlock)
                                   std::abort();
                           },
                           [](std::string) {}});
    auto now = qx::sim::Sim3964::Clock::now();
    link.Queue(std::string("State:Stand\x10-by", 15));
    for (std::size_t i = 0; i < size; ++i) {
        // A byte 0xFF stands for a pause that lets the time-outs run.
        if (data[i] == 0xFF) {
            now += std::chrono::milliseconds(1000);
            link.Tick(now);
            continue;
        }
        link.Feed(std::string_view(reinterpret_cast<const char*>(data + i), 1), now);
        if (written.size() > 1 << 20)
            written.clear();
    }
    return 0;
}
