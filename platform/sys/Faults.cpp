/*
 * Prints each fault under one mutex that also guards the watcher, then calls a copy of the watcher
 * once the mutex is free.
 */
#include "platform/sys/Faults.h"

#include <cxxabi.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace qx::platform {
namespace {

std::mutex& Lock()
{
    static std::mutex mutex;
    return mutex;
}

FaultWatcher& Watcher()
{
    static FaultWatcher watcher;
    return watcher;
}

}  // namespace

void ReportFault(std::string_view line)
{
    const std::string text(line);
    FaultWatcher watcher;
    {
        std::lock_guard lock(Lock());
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
        watcher = Watcher();
    }
    // The mutex is not recursive: called under it, a watcher that reports a fault or sets another
    // watcher would deadlock. One just replaced may still get this line.
    if (watcher)
        watcher(text);
}

void ReportUnfilledSeam(std::string_view name)
{
    ReportFault("unfilled seam " + std::string(name));
}

FaultWatcher SetFaultWatcher(FaultWatcher watcher)
{
    std::lock_guard lock(Lock());
    std::swap(Watcher(), watcher);
    return watcher;
}

std::string ReadableTypeName(const char* mangled)
{
    int status = 0;
    // The demangler allocates with malloc, hence std::free; a name it rejects comes back
    // unchanged.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

}  // namespace qx::platform
