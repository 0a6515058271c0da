// Records of the order variants (direct, vector-channel, job list, job
// sequence) as they arrive inside database files: the first byte picks the
// reader, the rest is the record. Reading must end cleanly whatever the bytes,
// and what was read must write again.
#include "core/orders/CDirectOrder.h"
#include "core/orders/COrderMap.h"
#include "core/orders/CSequentialOrder.h"
#include "core/orders/CVectorChannelOrder.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    CPerDatabase db;
    std::unique_ptr<POrder> order;
    switch (data[0] % 4) {
    case 0: order = std::make_unique<CDirectOrder>(&db); break;
    case 1: order = std::make_unique<CVectorChannelOrder>(&db); break;
    case 2: order = std::make_unique<COrderMap>(&db); break;
    default: order = std::make_unique<CSequentialOrder>(&db); break;
    }
    CIStream in(reinterpret_cast<const char*>(data + 1), size - 1);
    order->Restore(in);
    COStream out;
    order->Store(out);
    return 0;
}
