// The simulator's readers of what a host sends over TCP/IP: frames under both length rules,
// the fields of a message, bulk headers and blocks, marking data words. None may crash or
// take more than its input announces within the caps.
#include "ctrlsim/SimBulkIn.h"
#include "ctrlsim/SimMarkData.h"
#include "ctrlsim/SimText.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (auto rule : {qx::sim::LengthRule::MessagePlusOne, qx::sim::LengthRule::Message}) {
        std::string_view rest = input;
        while (!rest.empty()) {
            const auto cut = qx::sim::CutFrame(rest, 4096, rule);
            if (cut.kind != qx::sim::FrameCut::Kind::Frame)
                break;
            if (cut.used == 0 || cut.used > rest.size() || cut.message.size() > 4096)
                std::abort();
            qx::sim::FieldReader f(cut.message);
            while (f.Next()) {
            }
            rest.remove_prefix(cut.used);
        }
    }
    qx::sim::SimSettings settings;
    settings.maxBlock = 4096;
    settings.maxTotal = 65536;
    qx::sim::SimBulkIn bulk(settings, false, 0);
    const std::size_t split = input.find('\n');
    const auto answer = bulk.Header(input.substr(0, split));
    if (answer.error.empty() && split != std::string_view::npos) {
        std::string_view block = input.substr(split + 1);
        const std::size_t length = bulk.BlockLength(1);
        if (length > 4096)
            std::abort();
        bulk.Block(1, block.substr(0, length));
        if (bulk.Data().size() > settings.maxTotal)
            std::abort();
    }
    qx::sim::SimMarkData words;
    words.Feed(input);
    return 0;
}
