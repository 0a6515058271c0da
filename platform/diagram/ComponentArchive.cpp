#include "platform/diagram/ComponentArchive.h"

#include "platform/sys/BinArchive.h"

namespace qx::diagram {

void WriteComponent(platform::BinArchive& ar, const Node& node)
{
    ar.WriteObject(&node);
    Xform complete = node.GetAccumulatedXform();
    complete.Serialize(ar);
}

std::unique_ptr<Node> ReadComponent(platform::BinArchive& ar)
{
    std::unique_ptr<Node> node = ar.ReadOwned<Node>();
    if (!node)
        ar.Fail(platform::ArchiveError::Cause::BadClass, "no component");
    Xform complete;
    complete.Serialize(ar);
    const std::optional<Xform>& own = node->GetTransform();
    node->SetTransform(own ? own->Then(complete) : complete);
    return node;
}

}  // namespace qx::diagram
