// Template text as it arrives from files and remote clients: whatever it holds,
// the reader either parses it or ends with its own parse error, and everything
// it made is freed with it. Script output stays off: no files are written. A text
// read without error has LAYER statements that read without error alone, as the layer
// queries read them.
#include "fuzz/support/TemplateDatabase.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CParser.h"
#include "core/templatetext/LayerStatements.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

using qx::fuzz::TemplateDatabase;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::fuzz::StartTemplateFuzzer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);  // NUL behind the last byte
    CParser reader(TemplateDatabase(), text.c_str(), static_cast<int>(text.size()), 0);
    if (size > 0 && (data[0] & 1))
        reader.ToggleIgnoreUids();
    try {
        reader.Parse();
    } catch (const CParser::Exception& e) {
        if (e.code < 0 || e.code > 20)
            __builtin_trap();
    }
    const std::optional<std::string> layers = qx::LayerStatementsOf(text);
    if (!reader.IsComplete() || !layers)
        return 0;
    CParser alone(TemplateDatabase(), layers->c_str(), static_cast<int>(layers->size()), 0);
    try {
        alone.Parse();
    } catch (const CParser::Exception&) {
        __builtin_trap();
    }
    return 0;
}
