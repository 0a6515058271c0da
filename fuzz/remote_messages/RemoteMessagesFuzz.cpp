// A remote-control message of any bytes: the completeness test, the parser and the
// argument reader answer without reading outside the bytes, and what they answer
// agrees (a complete message's prefix announces no more than it holds).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/remote/CommandV1.h"
#include "app/remote/InterfaceProtocolV1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const int state = InterfaceProtocolV1::IsMessageComplete(bytes, size, 1 << 20);
    if (state == InterfaceProtocolV1::kComplete &&
        InterfaceProtocolV1::ParseLengthPrefix(bytes, size) > static_cast<std::int64_t>(size))
        std::abort();

    CommandV1 command;
    if (command.Parse(bytes, size) != 0)
        return 0;
    std::string field;
    std::size_t fields = 0;
    while (command.NextField(field)) {
        if (field.empty() || field.find(':') != std::string::npos)
            std::abort();
        CommandV1::ToInt(field);
        CommandV1::ToReal(field);
        CommandV1::CheckObjectName(field, true);
        if (++fields == 1)
            (void)command.RawTail();
    }
    command.ResetCursor();
    const std::string_view tail = command.RawTail();
    if (tail.size() >= command.GetArguments().size() + (command.GetArguments().empty() ? 1 : 0))
        std::abort();
    return 0;
}
