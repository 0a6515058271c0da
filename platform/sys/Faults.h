#pragma once
#include <functional>
#include <string>
#include <string_view>

// Faults of the program's wiring that must never pass in silence: a command no window
// handles, a seam nobody filled. Each is one line on the standard error output; a watcher
// (the workflow tests) sees the same lines and fails on them.

namespace qx::platform {

// Writes the line to the standard error output and hands it to the watcher, from any thread.
void ReportFault(std::string_view line);

// The watcher of every reported line; an empty one ends the watching. Returns the one before.
using FaultWatcher = std::function<void(const std::string& line)>;
FaultWatcher SetFaultWatcher(FaultWatcher watcher);

// A seam used while nobody filled it: "unfilled seam <name>".
void ReportUnfilledSeam(std::string_view name);

// A class name as C++ writes it (the demangled form of typeid(...).name()).
std::string ReadableTypeName(const char* mangled);

}  // namespace qx::platform
