// The rewriting reader on template text from files and remote clients. The
// oracle: a text the plain reader (with the same flags) rejects gives the same
// error and no result;
// otherwise the rewritten text parses with the plain reader and rewriting it
// again changes nothing.
#include "fuzz/support/TemplateDatabase.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CFixParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

using qx::fuzz::TemplateDatabase;

template <class Reader>
std::optional<CParser::Exception> Run(Reader& reader)
{
    try {
        reader.Parse();
    } catch (const CParser::Exception& e) {
        return e;
    }
    return std::nullopt;
}

bool Same(const std::optional<CParser::Exception>& a, const std::optional<CParser::Exception>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->code == b->code && a->line == b->line && a->column == b->column);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::fuzz::StartTemplateFuzzer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The rewriter reads with the flags 1 (2-D codes may grow), so the plain
    // reader it is held against does too.
    CParser plain(TemplateDatabase(), text.c_str(), static_cast<int>(text.size()), 1);
    const auto plainError = Run(plain);
    CFixParser fixer(TemplateDatabase(), text.c_str(), static_cast<int>(text.size()));
    const auto fixError = Run(fixer);
    if (!Same(plainError, fixError))
        __builtin_trap();
    const std::optional<std::string> result = fixer.TakeResult();
    if (fixError) {
        if (result)
            __builtin_trap();
        return 0;
    }
    if (!result)
        return 0;
    CParser again(TemplateDatabase(), result->c_str(), static_cast<int>(result->size()), 1);
    if (Run(again))
        __builtin_trap();  // the rewritten text must parse
    CFixParser second(TemplateDatabase(), result->c_str(), static_cast<int>(result->size()));
    if (Run(second) || second.IsChanged())
        __builtin_trap();  // and be a fixed point
    return 0;
}
