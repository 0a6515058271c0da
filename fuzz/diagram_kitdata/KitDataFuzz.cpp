// Clipboard and drop data in the kit format with the kit's and the editor's classes:
// whatever the bytes, reading gives nodes, an ArchiveError or (a text field whose stored
// text does not read) the reader's parse error, with and without the drag origin, and
// what was read writes data that reads again to as many nodes.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/editorbase/EditorBase.h"
#include "core/templatetext/CParser.h"
#include "diagramview/KitClipboard.h"
#include "platform/sys/ArchiveError.h"
#include "tests/platform/diagram/DiagramTestClasses.h"

namespace {

const qx::platform::ClassFactory& KitFactory()
{
    static qx::platform::ClassFactory factory = [] {
        qx::platform::ClassFactory f;
        qx::editor::RegisterEditorBaseClasses(f);
        qx::components::RegisterComponentClasses(f);
        f.Register<qx::test::TestSet>("CTestSet", 1);
        return f;
    }();
    return factory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qx::diagram;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (bool withOrigin : {false, true}) {
        view::KitData kit;
        try {
            kit = view::ReadKitData(bytes, withOrigin, KitFactory());
        } catch (const qx::platform::ArchiveError&) {
            continue;
        } catch (const CParser::Exception&) {
            continue;
        }
        std::vector<Node*> nodes;
        for (const auto& node : kit.nodes)
            nodes.push_back(node.get());
        QByteArray again = view::WriteKitData(nodes, kit.dragOrigin, KitFactory());
        view::KitData back = view::ReadKitData(again, withOrigin, KitFactory());
        if (back.nodes.size() != kit.nodes.size())
            std::abort();
    }
    return 0;
}
