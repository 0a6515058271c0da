// Matrix settings and matrix components from clipboard bytes: whatever the bytes,
// reading gives a record (a component) or an ArchiveError (never a grid sized by counts
// the data cannot hold), and a record read writes bytes that read back to the same
// bytes; a component read has one cell per grid place and stores and reads back so.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "app/editorbase/EditorBase.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrix/CGraphMatrixProperties.h"
#include "platform/diagram/Node.h"
#include "platform/sys/BinArchive.h"
#include "platform/sys/ClassFactory.h"

namespace {

const qx::platform::ClassFactory& MatrixFactory()
{
    static qx::platform::ClassFactory factory = [] {
        qx::platform::ClassFactory f;
        qx::editor::RegisterEditorBaseClasses(f);
        qx::matrix::RegisterMatrixClasses(f);
        return f;
    }();
    return factory;
}

void CheckComponent(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<qx::diagram::Node> node;
    try {
        qx::platform::BinArchive in(std::span<const std::uint8_t>(data, size), MatrixFactory());
        node = in.ReadOwned<qx::diagram::Node>();
    } catch (const qx::platform::ArchiveError&) {
        return;
    }
    const auto* matrix = dynamic_cast<const CGraphMatrixComponent*>(node.get());
    if (matrix == nullptr)
        return;
    if (matrix->GetCells().size() != static_cast<std::size_t>(matrix->GetCellCount()))
        __builtin_trap();
    qx::platform::BinArchive out(MatrixFactory());
    out.WriteObject(matrix);
    qx::platform::BinArchive again(out.GetBytes(), MatrixFactory());
    const auto back = again.ReadOwned<qx::diagram::Node>();
    const auto* copy = dynamic_cast<const CGraphMatrixComponent*>(back.get());
    if (copy == nullptr || copy->GetCells().size() != matrix->GetCells().size())
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckComponent(data, size);
    std::unique_ptr<qx::diagram::Property> record;
    try {
        qx::platform::BinArchive in(std::span<const std::uint8_t>(data, size), MatrixFactory());
        record = in.ReadOwned<qx::diagram::Property>();
    } catch (const qx::platform::ArchiveError&) {
        return 0;
    }
    if (record == nullptr)
        return 0;
    if (const auto* matrix = dynamic_cast<const CGraphMatrixProperties*>(record.get())) {
        // The grid holds no more cells than bytes were given.
        if (static_cast<std::size_t>(matrix->GetFlagColumns()) * static_cast<std::size_t>(matrix->GetFlagRows()) > size)
            __builtin_trap();
    }
    qx::platform::BinArchive out(MatrixFactory());
    out.WriteObject(record.get());
    qx::platform::BinArchive again(out.GetBytes(), MatrixFactory());
    const auto back = again.ReadOwned<qx::diagram::Property>();
    if (back == nullptr)
        __builtin_trap();
    qx::platform::BinArchive rewritten(MatrixFactory());
    rewritten.WriteObject(back.get());
    if (rewritten.GetBytes() != out.GetBytes())
        __builtin_trap();
    return 0;
}
