// Clipboard and drop data in the kit format: whatever the bytes, reading gives nodes or an
// ArchiveError, with and without the drag origin, and what was read writes data that
// reads again to as many nodes.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/diagram/view/KitClipboard.h"
#include "platform/sys/ArchiveError.h"
#include "tests/platform/diagram/DiagramTestClasses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qx::diagram;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (bool withOrigin : {false, true}) {
        view::KitData kit;
        try {
            kit = view::ReadKitData(bytes, withOrigin, qx::test::DiagramFactory());
        } catch (const qx::platform::ArchiveError&) {
            continue;
        }
        std::vector<Node*> nodes;
        for (const auto& node : kit.nodes)
            nodes.push_back(node.get());
        QByteArray again = view::WriteKitData(nodes, kit.dragOrigin, qx::test::DiagramFactory());
        view::KitData back = view::ReadKitData(again, withOrigin, qx::test::DiagramFactory());
        if (back.nodes.size() != kit.nodes.size())
            std::abort();
    }
    return 0;
}
