#pragma once
#include <functional>
#include <string_view>

// Where the SVG conversions write their diagnostics: the path-data errors ("SVG ERROR: …")
// and the template text the text conversion created. The standard error stream unless a
// sink is set; tests capture it, benchmarks silence it. For the user-interface thread.

namespace qx::svg {

using ErrorSink = std::function<void(std::string_view text)>;

// An empty sink restores the standard error stream; returns the sink it replaced.
ErrorSink SetErrorSink(ErrorSink sink);
void WriteError(std::string_view text);

}  // namespace qx::svg
