// The arguments of "SetVarList" and "SetExternText" of any bytes: the variable-list rebuild
// never reads outside the message, what it accepts its own check accepts again, and the
// display-text check answers for any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/remote/CommandV1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string arguments(reinterpret_cast<const char*>(data), size);
    const int display = CommandV1::CheckDisplayText(arguments);
    if (display != 0 && display != 16)
        std::abort();

    const std::string message = ":SetVarList:" + arguments + ":";
    CommandV1 command;
    if (command.SplitCommand(message.data(), message.size()) != 0)
        return 0;
    std::string side, name, list;
    const int result = command.ParseVarList(side, name, list);
    if (result != 0 && result != 2 && result != 16)
        std::abort();
    if (result == 0 && (list.empty() || CommandV1::CheckVarList(list) != 0 || list.size() > message.size() + 16))
        std::abort();
    CommandV1::CheckVarList(arguments);
    return 0;
}
