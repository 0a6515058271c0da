#pragma once
#include <string>
#include <string_view>

namespace qx {

// The message with its one "%s" replaced by the argument (texts only, no numbers).
inline std::string FormatMessage(std::string_view format, std::string_view argument)
{
    const std::size_t at = format.find("%s");
    if (at == std::string_view::npos)
        return std::string(format);
    std::string out(format.substr(0, at));
    out += argument;
    out += format.substr(at + 2);
    return out;
}

}  // namespace qx
