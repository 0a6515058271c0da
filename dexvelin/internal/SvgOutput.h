#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qx::dexvelin {

// Where the SVG writer's records go. Every fault raises the library's RuntimeError.
class SvgOutput {
public:
    virtual ~SvgOutput() = default;
    virtual void Write(std::string_view bytes) = 0;
    // Makes the complete file appear under its name.
    virtual void Commit() = 0;
    // Leaves nothing behind; never fails.
    virtual void Discard() noexcept = 0;
};

using SvgOutputFactory = std::function<std::unique_ptr<SvgOutput>(const std::string& path)>;

// The file output: records are buffered and written to a new file beside `path`, which takes
// the name `path` only when Commit succeeds, so a failed or abandoned file never looks
// complete. A file of that name is replaced.
std::unique_ptr<SvgOutput> CreateFileOutput(const std::string& path);

}  // namespace qx::dexvelin
