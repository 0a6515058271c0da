// Projection and symbology sets from clipboard bytes: whatever the bytes, reading gives a
// set or an ArchiveError, and a set read writes a record that reads back to the same
// record (bytes, not IsEqual: a NaN read from the bytes is never equal to itself).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/editorbase/EditorBase.h"
#include "platform/diagram/Node.h"
#include "platform/diagram/Property.h"
#include "platform/sys/BinArchive.h"
#include "platform/sys/ClassFactory.h"

namespace {

const qx::platform::ClassFactory& PropertyFactory()
{
    static qx::platform::ClassFactory factory = [] {
        qx::platform::ClassFactory f;
        qx::diagram::RegisterDiagramClasses(f);
        qx::editor::RegisterEditorBaseClasses(f);
        qx::components::RegisterComponentClasses(f);
        return f;
    }();
    return factory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<qx::diagram::Property> set;
    try {
        qx::platform::BinArchive in(std::span<const std::uint8_t>(data, size), PropertyFactory());
        set = in.ReadOwned<qx::diagram::Property>();
    } catch (const qx::platform::ArchiveError&) {
        return 0;
    }
    if (set == nullptr)
        return 0;
    qx::platform::BinArchive out(PropertyFactory());
    out.WriteObject(set.get());
    qx::platform::BinArchive again(out.GetBytes(), PropertyFactory());
    const auto back = again.ReadOwned<qx::diagram::Property>();
    if (back == nullptr)
        __builtin_trap();
    qx::platform::BinArchive rewritten(PropertyFactory());
    rewritten.WriteObject(back.get());
    if (rewritten.GetBytes() != out.GetBytes())
        __builtin_trap();
    return 0;
}
