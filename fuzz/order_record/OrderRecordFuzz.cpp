// Order records come from database files and object files: any bytes must
// either restore or fail the stream, never crash, and what restores must store
// and restore again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/orders/COrder.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/Database.h"

namespace {

bool RestoreOne(COrder& order, const char* data, std::size_t size)
{
    CIStream is(data, size);
    try {
        order.Restore(is);
    } catch (const PPersistent::Exception&) {
        return false;
    }
    return !is.fail();
}

std::string StoreOf(COrder& order)
{
    COStream os;
    order.Store(os);
    if (os.fail())
        std::abort();
    return os.GetString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte decides whether the order belongs to a database: only then
    // are the names of several parameter sets part of the record.
    const bool withDatabase = (data[0] & 1) != 0;
    const char* record = reinterpret_cast<const char*>(data + 1);

    Database db;
    CPerDatabase* database = withDatabase ? &db : nullptr;
    COrder order(database);
    if (!RestoreOne(order, record, size - 1))
        return 0;
    const std::string first = StoreOf(order);
    COrder again(database);
    if (!RestoreOne(again, first.data(), first.size()) || StoreOf(again) != first)
        std::abort();
    return 0;
}
