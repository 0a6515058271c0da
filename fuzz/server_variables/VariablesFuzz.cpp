// Variable lists, values and change reports come from the controller; offsets
// from hosts. Each reader may refuse its text but never crash or read past it,
// and a parsed offset is always the 24-character stored form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "server/lists/CPropertyMapList.h"
#include "server/variablecontrol/VariableText.h"

namespace vt = qx::vartext;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    CPropertyMapList list;
    std::vector<std::string> errors;
    vt::ReadList(text, list, errors);
    if (const auto value = vt::ReadValueText(text)) {
        if (value->value.size() > size)
            std::abort();
        vt::Render(value->letter, value->value, "n");
    }
    vt::RewriteChangeReport(text);
    for (const vt::Parsed& parsed : {vt::ParseDateOffset(text, 0), vt::ParseTimeOffset(text)}) {
        if (parsed.ok() && parsed.stored.size() != 24)
            std::abort();
        if (parsed.ok()) {
            // What is stored renders.
            if (!vt::Render('D', parsed.stored) || !vt::Render('T', parsed.stored))
                std::abort();
        }
    }
    return 0;
}
