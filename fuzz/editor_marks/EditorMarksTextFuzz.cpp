// A template text as a client or a file gives it, stored unchanged through the editor, marks
// what it marked, whatever the text holds (its seeds: texts of the template readers' corpora
// the editor keeps today; tests/data/editor/store-known-changes.txt lists those it does not
// keep yet).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/editor_marks/MarksSession.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::fuzz::editor_marks::StartMarksSession();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 14))
        return 0;
    qx::fuzz::editor_marks::CheckUnchangedStore(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
