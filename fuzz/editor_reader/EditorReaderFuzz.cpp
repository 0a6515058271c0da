// Template text read into editor components, as the editor loads templates from files
// and remote clients: whatever the text holds, the reader either gives components or
// ends with its parse error, and releasing the lists, deleting the components and
// destroying the reader frees everything exactly once.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/editor/CGraphComponentParser.h"
#include "fuzz/support/EditorSession.h"
#include "fuzz/support/TemplateDatabase.h"
#include "app/screen/DeviceColours.h"
#include "platform/sys/MemoryProfile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::fuzz::StartTemplateFuzzer();
    static qx::platform::MemoryProfile profile;
    SetAppProfile(&profile);
    qx::fuzz::StartEditorSession();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);  // NUL behind the last byte
    CGraphComponentParser parser(text.c_str(), static_cast<int>(text.size()));
    if (size > 0 && (data[0] & 1))
        parser.ToggleIgnoreUids();
    try {
        parser.Parse();
        (void)parser.GetComponents();
    } catch (const CParser::Exception& e) {
        if (e.code < 0 || e.code > 22)
            __builtin_trap();
    }
    parser.ReleaseLists();
    parser.DeleteComponents();
    return 0;
}
