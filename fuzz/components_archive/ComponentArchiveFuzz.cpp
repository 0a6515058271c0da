// A code component loaded from clipboard bytes, as a paste or a drop reads it: the
// archive either gives a component (its content re-read from its own template text)
// or ends with its archive error or the reader's parse error; nothing leaks. A loaded
// component is stored and loaded once more (its settings came from the bytes, so the
// rewritten text may itself be one the reader refuses).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/editor/CGraphComponentTextReader.h"
#include "app/editorbase/EditorBase.h"
#include "core/templatetext/CParser.h"
#include "fuzz/support/EditorSession.h"
#include "fuzz/support/TemplateDatabase.h"
#include "platform/diagram/Node.h"
#include "platform/diagram/Property.h"
#include "platform/sys/BinArchive.h"
#include "platform/sys/ClassFactory.h"
#include "app/screen/DeviceColours.h"
#include "platform/sys/MemoryProfile.h"

namespace {

qx::platform::ClassFactory& ArchiveFactory()
{
    static qx::platform::ClassFactory factory = [] {
        qx::platform::ClassFactory f;
        qx::editor::RegisterEditorBaseClasses(f);
        qx::components::RegisterComponentClasses(f);
        return f;
    }();
    return factory;
}

std::unique_ptr<qx::diagram::Node> Load(const std::vector<std::uint8_t>& bytes)
{
    try {
        qx::platform::BinArchive in(bytes, ArchiveFactory());
        return in.ReadOwned<qx::diagram::Node>();
    } catch (const qx::platform::ArchiveError&) {
    } catch (const qx::diagram::PropertyConversionError&) {
        // A property of another kind than its component reads: the clipboard's reader
        // (ReadComponent) refuses it as damaged data.
    } catch (const CParser::Exception& e) {
        if (e.code < 0 || e.code > 22)
            __builtin_trap();
    }
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::fuzz::StartTemplateFuzzer();
    static qx::platform::MemoryProfile profile;
    SetAppProfile(&profile);
    qx::fuzz::StartEditorSession();
    qx::editor::RegisterComponentTextReader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::unique_ptr<qx::diagram::Node> node = Load(std::vector<std::uint8_t>(data, data + size));
    if (!node)
        return 0;
    qx::platform::BinArchive out(ArchiveFactory());
    out.WriteObject(node.get());
    (void)Load(out.GetBytes());
    return 0;
}
