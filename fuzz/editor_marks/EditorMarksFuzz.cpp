// A generated template stored unchanged through the editor marks what it marked: the input's
// bytes make the generator's choices (tests/support/templategen), every text it writes is a
// valid template, and the store must keep every record (tests/support/marks). The seeds are
// templates the editor keeps today; the list of known changes
// (tests/data/editor/store-known-changes.txt) is the measure of what it does not keep yet.
#include <cstddef>
#include <cstdint>

#include "fuzz/editor_marks/MarksSession.h"
#include "tests/support/templategen/TemplateGenerator.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::fuzz::editor_marks::StartMarksSession();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    qx::fuzz::editor_marks::CheckUnchangedStore(qx::test::GenerateTemplate(data, size));
    return 0;
}
