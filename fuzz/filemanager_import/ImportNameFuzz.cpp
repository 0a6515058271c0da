// File names as users hand them in: the name an imported file offers and its extension.
// Reading must stay within the input; undoing the escapes never makes a name longer, and
// a name without '%' comes back as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/filemanager/import/ImportNames.h"

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path(reinterpret_cast<const char*>(data), size);
    const std::string unescaped = qx::filemanager::UnescapeObjectName(path);
    Require(unescaped.size() <= path.size());
    if (path.find('%') == std::string::npos)
        Require(unescaped == path);
    const std::string name = qx::filemanager::ObjectNameOfFile(path);
    Require(name.find('.') == std::string::npos || path.find('%') != std::string::npos);
    const std::string extension = qx::filemanager::FileExtension(path);
    Require(extension.size() < path.size() || path.empty());
    Require(extension.find_first_of("/\\.") == std::string::npos);
    Require(qx::filemanager::SameExtension(extension, extension));
    return 0;
}
