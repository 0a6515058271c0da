// A lens-compensation file is whatever a service user picks. Loading any bytes either
// fails and keeps the table, or gives a whole table; nothing is written outside it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "core/devices/CLensCompensation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/qx-fuzz-lens-" + std::to_string(::getpid()) + ".xml";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        return 0;
    }
    CLensCompensation lens;
    const auto before = lens.GetTable();
    std::ostringstream quiet;
    std::streambuf* saved = std::cout.rdbuf(quiet.rdbuf());
    const bool loaded = lens.Load(path);
    std::cout.rdbuf(saved);
    const auto after = lens.GetTable();
    if (after->size() != static_cast<std::size_t>(CLensCompensation::kEntryCount) || (!loaded && after != before))
        std::abort();
    std::remove(path.c_str());
    return 0;
}
