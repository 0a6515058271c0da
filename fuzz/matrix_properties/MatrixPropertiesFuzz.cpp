// Matrix settings from clipboard bytes: whatever the bytes, reading gives a record or an
// ArchiveError (never a grid sized by counts the data cannot hold), and a record read
// writes bytes that read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "app/matrix/CGraphMatrixProperties.h"
#include "platform/diagram/Node.h"
#include "platform/sys/BinArchive.h"
#include "platform/sys/ClassFactory.h"

namespace {

const qx::platform::ClassFactory& Factory()
{
    static qx::platform::ClassFactory factory = [] {
        qx::platform::ClassFactory f;
        qx::diagram::RegisterDiagramClasses(f);
        qx::matrix::RegisterMatrixClasses(f);
        return f;
    }();
    return factory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<qx::diagram::Property> record;
    try {
        qx::platform::BinArchive in(std::span<const std::uint8_t>(data, size), Factory());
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
    qx::platform::BinArchive out(Factory());
    out.WriteObject(record.get());
    qx::platform::BinArchive again(out.GetBytes(), Factory());
    const auto back = again.ReadOwned<qx::diagram::Property>();
    if (back == nullptr)
        __builtin_trap();
    qx::platform::BinArchive rewritten(Factory());
    rewritten.WriteObject(back.get());
    if (rewritten.GetBytes() != out.GetBytes())
        __builtin_trap();
    return 0;
}
