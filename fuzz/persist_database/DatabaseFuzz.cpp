// Arbitrary bytes as a database stream: Restore must fail cleanly or succeed,
// and what it accepted must store, restore and store again to the same bytes.
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/Database.h"
#include "core/persist/PPersistent.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool StoreTo(Database& db, std::string& out)
{
    COStream os;
    if (!db.Store(os, true))
        return false;
    out = os.GetString();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Database db;
    CIStream is(reinterpret_cast<const char*>(data), size);
    try {
        if (!db.Restore(is, true, true))
            return 0;
    } catch (const PPersistent::Exception&) {
        return 0;  // the reader's own error type; anything else is a finding
    }
    std::string first;
    if (!StoreTo(db, first))
        std::abort();
    Database again;
    CIStream back(first);
    if (!again.Restore(back, true, true))
        std::abort();
    std::string second;
    if (!StoreTo(again, second) || second != first)
        std::abort();
    return 0;
}
