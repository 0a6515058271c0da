/*
 * Turns a list of nodes into the kit's byte block and back, and wraps the block as mime data for
 * the clipboard and for drags. Writer and reader must agree on the order of the fields and on
 * whether a drag origin leads the block, because nothing in the bytes marks its presence. A reader
 * told wrongly would take the origin's x for the first count.
 */
#include "diagramview/KitClipboard.h"

#include <QMimeData>

#include "platform/diagram/ComponentArchive.h"
#include "platform/sys/BinArchive.h"

namespace qx::diagram::view {

using platform::ArchiveError;
using platform::BinArchive;

QByteArray WriteKitData(const std::vector<Node*>& nodes, std::optional<IntPoint> dragOrigin,
                        const platform::ClassFactory& factory)
{
    BinArchive out(factory);
    if (dragOrigin)
        out << dragOrigin->x << dragOrigin->y;
    out << std::uint32_t(0);  // section 1: no connection targets
    out << std::uint32_t(nodes.size());
    for (const Node* node : nodes)
        WriteComponent(out, *node);
    const auto& bytes = out.GetBytes();
    // This QByteArray constructor copies the bytes, which is needed because they belong to out.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

KitData ReadKitData(const QByteArray& bytes, bool withDragOrigin, const platform::ClassFactory& factory)
{
    std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                       std::size_t(bytes.size()));
    // The archive reads through a view of bytes, which therefore has to outlive it.
    BinArchive in(view, factory);
    KitData data;
    if (withDragOrigin) {
        IntPoint origin;
        in >> origin.x >> origin.y;
        data.dragOrigin = origin;
    }
    // Each record takes at least a class tag (2 bytes) and a transform (24 bytes).
    constexpr std::size_t kMinRecord = 26;
    std::uint32_t count = 0;
    in >> count;
    // Checked before the loop so that a damaged count cannot drive it: with 52 bytes left at most
    // 52 / 26 = 2 records fit, and a count of 3 fails.
    if (count > in.GetRemaining() / kMinRecord)
        in.Fail(ArchiveError::Cause::EndOfFile, "section 1 count");
    // Connection targets: the editor has no connections; read and drop them.
    for (std::uint32_t i = 0; i < count; ++i)
        ReadComponent(in);
    in >> count;
    if (count > in.GetRemaining() / kMinRecord)
        in.Fail(ArchiveError::Cause::EndOfFile, "section 2 count");
    // The nodes belong to data from the moment they are read, so an error in a later record frees
    // the earlier ones.
    for (std::uint32_t i = 0; i < count; ++i)
        data.nodes.push_back(ReadComponent(in));
    return data;
}

std::unique_ptr<QMimeData> MakeKitMimeData(const std::vector<Node*>& nodes, std::optional<IntPoint> dragOrigin,
                                           const platform::ClassFactory& factory)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setData(kKitMimeType, WriteKitData(nodes, dragOrigin, factory));
    return mime;
}

bool HoldsKitData(const QMimeData* data) { return data != nullptr && data->hasFormat(kKitMimeType); }

}  // namespace qx::diagram::view
