#include "platform/diagram/ComponentArchive.h"

#include <exception>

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
    std::unique_ptr<Node> node;
    try {
        node = ar.ReadOwned<Node>();
    } catch (const platform::ArchiveError&) {
        throw;
    } catch (const std::exception& e) {
        // A component that cannot take what it read (a property of another kind, say) is
        // damaged data as much as a cut record: its readers refuse such data as a whole.
        ar.Fail(platform::ArchiveError::Cause::Generic, e.what());
    } catch (...) {
        // Its own text that its reader refuses.
        ar.Fail(platform::ArchiveError::Cause::Generic, "a component that does not read");
    }
    if (!node)
        ar.Fail(platform::ArchiveError::Cause::BadClass, "no component");
    Xform complete;
    complete.Serialize(ar);
    const std::optional<Xform>& own = node->GetTransform();
    node->SetTransform(own ? own->Then(complete) : complete);
    return node;
}

}  // namespace qx::diagram
