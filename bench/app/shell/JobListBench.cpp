// The job panel's job box from 10000 jobs: the database control lists the names (a double
// answering from memory), each is looked up in the local database for its kind, and the box
// is filled in case-insensitive order.
#include <benchmark/benchmark.h>

#include <span>
#include <string>
#include <vector>

#include "app/shell/AppServices.h"
#include "app/shell/COperationJobDialog.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderMap.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/TextHelpers.h"
#include "platform/automation/Dispatch.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/dbobject/CActiveList.h"
#include "server/zentrivo/ZentrivoModule.h"

namespace {

// A list cursor over names, walked from its end.
class NameList : public qx::Dispatch {
public:
    // Walks by a cursor that the calls share: StepLast has to come first, then Prev until it
    // answers false. With three names the cursor goes 2, 1, 0, and the next Prev fails and leaves
    // it at 0. The answer travels in result; the return value is S_OK for every id.
    qx::HRESULT Invoke(qx::DispId id, uint16_t, std::span<qx::Variant> args, qx::Variant* result) override
    {
        bool ok = true;
        switch (id) {
        case IActiveList::StepLast:
            // With no names this wraps to the largest size_t; ok is then false, and the upper
            // bound tested in Prev refuses that cursor too.
            cursor = names.size() - 1;
            ok = !names.empty();
            break;
        case IActiveList::Prev:
            ok = cursor > 0 && cursor < names.size();
            if (ok)
                --cursor;
            break;
        case IActiveList::GetPropertyW:
            // The name goes out through the second argument, which stays untouched unless it
            // refers to a u16string. The cursor must stand on a name, so this is for use after a
            // step that answered true.
            if (auto* value = args[1].RefTarget<std::u16string>())
                *value = Utf8ToCStringW(names[cursor]);
            break;
        default:
            break;
        }
        if (result)
            *result = qx::Variant::FromBool(ok);
        return qx::S_OK;
    }
    std::vector<std::string> names;
    std::size_t cursor = 0;
};

// Lists the names into the list it is given.
class JobDatabase : public qx::Dispatch {
public:
    qx::HRESULT Invoke(qx::DispId id, uint16_t, std::span<qx::Variant> args, qx::Variant* result) override
    {
        // The whole vector is copied into the caller's list, and only if that list is a NameList;
        // any other target stays as it was, though the answer is still true. The list's cursor is
        // not moved, so the reader has to start with StepLast.
        if (id == IActiveDatabaseControl::GetEntries)
            if (auto* target = args[1].RefTarget<qx::DispatchPtr>())
                if (auto* list = dynamic_cast<NameList*>(target->Get()))
                    list->names = names;
        if (result)
            *result = qx::Variant::FromBool(true);
        return qx::S_OK;
    }
    std::vector<std::string> names;
};

void BM_FillJobList(benchmark::State& state)
{
    qx::RegisterOrderClasses();
    CPerDatabase local;
    auto database = qx::MakeRef<JobDatabase>();
    static const char* const stems[] = {"Vorlage", "vorlage", "Job", "Etikett", "LOGO"};
    for (int i = 0; i < state.range(0); ++i) {
        // 7919 shares no factor with 100000, so the numbers do not repeat below 100000 jobs and no
        // two names are equal, even ignoring case. For i = 13 the product 102947 leaves 2947,
        // giving "Etikett_2947".
        const std::string name = std::string(stems[i % 5]) + "_" + std::to_string(i * 7919 % 100000);
        // Every tenth job is a COrderMap, so the lookup meets both kinds.
        POrder* order = i % 10 == 0 ? static_cast<POrder*>(new COrderMap(&local)) : new COrder(&local);
        local.InsertEntry(order, "Order", name.c_str());
        database->names.push_back(name);
    }
    // An "ActiveList" has to be a NameList here, since JobDatabase casts to that class before it
    // hands over the names.
    SetZentrivoFactory("ActiveList", [] { return qx::DispatchPtr(qx::MakeRef<NameList>()); });
    qx::shell::AppServiceSet services;
    CDatabaseClient* client = &services.Database();
    client->SetDatabase(&local);
    client->SetDatabaseControl(qx::DispatchPtr(database));
    client->SetConnectionControl(qx::DispatchPtr(qx::MakeRef<NameList>()));
    {
        COperationJobDialog panel(services.Get());
        panel.SelectSide();
        for (auto _ : state) {
            // The panel and its box outlive the iterations and nothing here empties the box, so
            // from the second iteration on the call meets the box as the previous fill left it.
            panel.FillJobList(panel.GetJobCombo());
            benchmark::DoNotOptimize(panel.GetJobCombo()->count());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillJobList)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
