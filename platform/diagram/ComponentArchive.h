#pragma once
#include <memory>

#include "platform/diagram/Node.h"

// A component record of the clipboard and drag format: the node by the archive's
// object writer (class on first use, then its own data), then its complete transform
// up to the document.

namespace qx::diagram {

void WriteComponent(platform::BinArchive& archive, const Node& node);
// The node read, its transform set to the record's transform combined with what the
// node read for itself, its region recomputed. ArchiveError for anything else than a
// node; whatever was made is deleted then.
std::unique_ptr<Node> ReadComponent(platform::BinArchive& archive);

}  // namespace qx::diagram
