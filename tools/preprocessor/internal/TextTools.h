#pragma once
#include <string>

// Small text helpers of the pre-processor (ASCII only, locale-free).
namespace qx::tools::internal {

inline std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    size_t e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The output name without its extension (a point in a folder name does not count).
inline std::string OutputBase(const std::string& output)
{
    size_t slash = output.rfind('/');
    size_t dot = output.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return output;
    return output.substr(0, dot);
}

}  // namespace qx::tools::internal
