#pragma once
#include <QByteArray>
#include <memory>
#include <optional>
#include <vector>

#include "platform/diagram/Node.h"

class QMimeData;

// The kit's clipboard and drag format: optionally the drag origin (two 32-bit integers),
// then section 1 (a 32-bit count of components that connections refer to: always 0
// here) and section 2 (a 32-bit count, then the copied components as component records).
// Reading goes through the bounded archive: only registered classes are made and a
// damaged or foreign block raises ArchiveError with nothing left behind.

namespace qx::diagram::view {

// Qt's name for a clipboard format registered under "Objective Views" on Windows.
inline constexpr const char* kKitMimeType = "application/x-qt-windows-mime;value=\"Objective Views\"";

struct KitData {
    std::optional<IntPoint> dragOrigin;
    std::vector<std::unique_ptr<Node>> nodes;
};

QByteArray WriteKitData(const std::vector<Node*>& nodes, std::optional<IntPoint> dragOrigin,
                        const platform::ClassFactory& factory);
KitData ReadKitData(const QByteArray& bytes, bool withDragOrigin, const platform::ClassFactory& factory);

// Mime data holding the kit format (and nothing else: no picture).
std::unique_ptr<QMimeData> MakeKitMimeData(const std::vector<Node*>& nodes, std::optional<IntPoint> dragOrigin,
                                           const platform::ClassFactory& factory);
bool HoldsKitData(const QMimeData* data);

}  // namespace qx::diagram::view
