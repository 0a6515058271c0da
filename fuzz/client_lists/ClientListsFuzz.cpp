// The readers of the object-name, dependency and variable-list replies on arbitrary input: the
// first line is the count, the rest the list. They never read past the list, return a complete
// result or none, and allocate no more records than the list backs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/api/internal/ModelLists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string count = input.substr(0, newline);
    const std::string list = newline == std::string::npos ? std::string() : input.substr(newline + 1);

    std::vector<std::string> names;
    int16_t nameCount = 0;
    const int32_t names_result = qx::client::ParseNameList(count, list, names, nameCount);
    if (names_result == 1 && nameCount > 0 && names.size() != static_cast<std::size_t>(nameCount) + 1) std::abort();
    if (names_result != 1 && !names.empty()) std::abort();
    if (names.size() > list.size() + 2) std::abort();

    std::vector<qx::client::varType> vars;
    int16_t varCount = 0;
    const int32_t vars_result = qx::client::ParseVarList(count, list, vars, varCount);
    if (vars_result == 1 && vars.size() != static_cast<std::size_t>(varCount) + 1) std::abort();
    if (vars_result != 1 && !vars.empty()) std::abort();
    if (vars.size() > list.size() / 2 + 2) std::abort();
    return 0;
}
