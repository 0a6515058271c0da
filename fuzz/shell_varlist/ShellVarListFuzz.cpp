// The job panel's remote variable list on any text, over a variable-control double whose
// variables and answers come from the input: it answers a code, never throws, and hands on
// only entries it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/shell/internal/JobVariableTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // Byte 0: which answers the double gives (pad, known names, the type, insert).
    const std::uint8_t answers = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* const types[] = {"DateOffset", "TimeOffset", "Serial", "Prompt"};
    qx::shell::jobtext::ListParseHooks hooks;
    hooks.padSerial = [&](const std::string&, std::string& value) {
        if (answers & 1)
            value.insert(0, 5 > value.size() ? 5 - value.size() : 0, '0');
        return (answers & 1) != 0;
    };
    hooks.typeOf = [&](const std::string& name) -> std::optional<std::string> {
        if ((answers & 2) == 0 || name.empty())
            return std::nullopt;
        return std::string(types[(name.size() + (answers >> 4)) % 4]);
    };
    std::size_t inserted = 0;
    hooks.insert = [&](const std::string&, const std::string&, const std::string& value) {
        if (value.size() > text.size() + 5)
            std::abort();  // a value longer than the text it came from
        ++inserted;
        return (answers & 4) != 0;
    };
    const int code = qx::shell::jobtext::ParseVariableListText(text, hooks);
    if (code != 0 && code != 1 && code != 14 && code != 15)
        std::abort();
    return 0;
}
