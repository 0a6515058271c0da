// The variable block as it comes from the controller's SRAM or a file:
// whatever bytes it holds, Restore reads inside it only and ends with true or
// false. Two jobs with named prompt, date and serial fields give it slots to fill.
#include "core/templatetext/CTemplate.h"
#include "core/orders/CVarList.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "tests/support/TestFonts.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

CPerDatabase* JobDatabase()
{
    static CPerDatabase* database = [] {
        qx::InstallMessageCatalogue();
        auto* db = new CPerDatabase();
        qx::test::AddTickFont(*db);
        auto* set = new CParameterSet(db);
        set->SetParameter(set->NewParameter(), 1);
        db->InsertEntry(set, "PSet", "PS");
        db->InsertEntry(new CProductConf(db), "Product", "C");
        const std::string texts[] = {
            "Prompt(5,\"abc\",\"n\") Date(dd.mm.yyyy) Date(dd.mm.yyyy,\"d\",offset=1w)",
            "Serial(\"1\",\"9\",1,1,zero,1,9,\"s\") Prompt(8,\"x\",\"m\",1)",
        };
        const char* names[] = {"A", "B"};
        for (int i = 0; i < 2; ++i) {
            const std::string templateName = std::string("T") + names[i];
            db->InsertEntry(new CTemplate(db, texts[i].c_str(), static_cast<int>(texts[i].size())), "Template",
                            templateName.c_str());
            auto* order = new COrder(db);
            order->SetTemplateName(templateName.c_str());
            order->SetParameterName("PS");
            order->SetConfigName("C");
            db->InsertEntry(order, "Order", names[i]);
            order->Assign(false, false, 0, true);
        }
        return db;
    }();
    return database;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)JobDatabase();
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    // The block in its own allocation of exactly its size.
    auto block = std::make_unique<char[]>(size);
    if (size > 0)
        std::memcpy(block.get(), data, size);
    CVarList list;
    list.SetDatabase(JobDatabase());
    list.SetBlock(block.get(), static_cast<int>(size));
    (void)list.Restore();
    // Restored fields keep slots in the block: a store into a lasting block
    // moves every slot there before the input's block goes.
    static std::unique_ptr<char[]> lasting;
    static int lastingSize = 0;
    if (!lasting) {
        lastingSize = list.ComputeBlockSize();
        lasting = std::make_unique<char[]>(static_cast<std::size_t>(lastingSize));
    }
    list.SetBlock(lasting.get(), lastingSize);
    if (!list.Store())
        __builtin_trap();
    return 0;
}
