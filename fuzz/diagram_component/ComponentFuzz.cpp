// Component records from the clipboard (the kit's and the editor's): whatever the bytes,
// reading gives nodes, an ArchiveError or (a text field whose stored text does not read
// again) the reader's parse error, and the nodes read write an archive that reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "app/editorbase/EditorBase.h"
#include "core/templatetext/CParser.h"
#include "platform/diagram/ComponentArchive.h"
#include "tests/platform/diagram/DiagramTestClasses.h"

namespace {

const qx::platform::ClassFactory& ComponentFactory()
{
    static qx::platform::ClassFactory factory = [] {
        qx::platform::ClassFactory f;
        qx::diagram::RegisterDiagramClasses(f);
        f.Register<qx::test::TestSet>("CTestSet", 1);
        qx::editor::RegisterEditorBaseClasses(f);
        return f;
    }();
    return factory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qx::platform::BinArchive in(std::span<const std::uint8_t>(data, size), ComponentFactory());
    std::vector<std::unique_ptr<qx::diagram::Node>> nodes;
    try {
        std::uint32_t count = in.ReadCount(2);
        for (std::uint32_t i = 0; i < count; ++i)
            nodes.push_back(qx::diagram::ReadComponent(in));
    } catch (const qx::platform::ArchiveError&) {
        return 0;
    } catch (const CParser::Exception&) {
        return 0;
    }
    // Read back what was read: it must read again.
    qx::platform::BinArchive out(ComponentFactory());
    out.WriteCount(static_cast<std::uint32_t>(nodes.size()));
    for (const auto& node : nodes)
        qx::diagram::WriteComponent(out, *node);
    qx::platform::BinArchive again(out.GetBytes(), ComponentFactory());
    std::uint32_t count = again.ReadCount(2);
    for (std::uint32_t i = 0; i < count; ++i)
        (void)qx::diagram::ReadComponent(again);
    return 0;
}
