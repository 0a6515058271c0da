// An existing job log on arbitrary input, as a run that appends loads it: it is taken or
// refused, and a taken one gets entries and is written in a form that loads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "jobrix/internal/LogDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using qx::jobrix::LogDocument;
    LogDocument log;
    std::string reason;
    if (!log.LoadForAppend(std::string_view(reinterpret_cast<const char*>(data), size), reason)) {
        if (reason.empty()) std::abort();
        return 0;
    }
    log.ResetCounters(2);
    log.BeginAction("1", "Job Run", "13/12/25 09:05:00", 100);
    log.BeginAction("2", "Cycle Nb. 1", "13/12/25 09:05:00", 110);
    log.BeginAction("3", "skipped", "13/12/25 09:05:00", 120);
    log.EndAction("", 130);
    log.AddError("6a", "x", "13/12/25 09:05:01");
    log.BeginAction("4", "after", "13/12/25 09:05:02", 140);
    log.CloseAll("", 150);
    if (log.Depth() < 0) std::abort();
    std::string bytes;
    if (!log.Dump(bytes)) return 0;  // texts the encoding cannot take
    LogDocument again;
    if (!again.LoadForAppend(bytes, reason)) std::abort();
    return 0;
}
