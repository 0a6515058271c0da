#include "app/filemanager/panel/JobColumns.h"

#include <algorithm>
#include <cstdint>

#include "core/orders/COrder.h"
#include "core/orders/COrderMap.h"
#include "core/orders/CSequentialOrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/NumberText.h"
#include "core/persist/TextHelpers.h"
#include "core/templatetext/CTemplate.h"

namespace qx::filemanager {

namespace {

// The template under the name, built for its dry run (a template only stored, never
// drawn, has no paths yet and would measure nothing). Without a parameter set the dry run
// measures nothing whatever was built: a megabyte of text is not built for it.
CTemplate* FindTemplate(CPerDatabase* database, const char* name)
{
    auto* tpl = database && name ? dynamic_cast<CTemplate*>(database->GetEntry("Template", name)) : nullptr;
    if (tpl && tpl->GetOwnerObject() && !tpl->IsBuilt())
        tpl->Build();
    return tpl;
}

std::int64_t ExtraTime(POrder* order)
{
    auto* real = dynamic_cast<COrder*>(order);
    return real ? real->GetExtraMarkingTime() : 0;
}

std::int64_t ExtraTimeOf(CPerDatabase* database, const char* name)
{
    return ExtraTime(dynamic_cast<POrder*>(database->GetEntry("Order", name)));
}

// A template without a parameter set has no dry run: its columns say nothing rather than a
// false zero.
bool Measurable(const CTemplate* tpl)
{
    return tpl->GetOwnerObject() != nullptr;
}

void AppendCount(std::string& name, int count)
{
    std::u16string suffix;
    AppendCountColumn(suffix, count);
    name += CStringWToUtf8(suffix);
}

}  // namespace

std::string FormatMarkingTime(std::int64_t microseconds)
{
    return CStringWToUtf8(FormatDuration(microseconds / 1000));
}

JobColumns GetJobColumns(CPerDatabase* database, POrder* actualOrder, const std::string& name)
{
    JobColumns columns;
    CTemplate* tpl = FindTemplate(database, name.c_str());
    if (!tpl || !Measurable(tpl))
        return columns;
    columns.time = FormatMarkingTime(tpl->Measure() + ExtraTime(actualOrder));
    columns.vectors = std::to_string(tpl->CountMarkVectors());
    return columns;
}

bool GetSequenceColumns(CPerDatabase* database, std::string& name, JobColumns& columns)
{
    auto* sequence = database ? dynamic_cast<CSequentialOrder*>(database->GetEntry("Order", name.c_str())) : nullptr;
    if (!sequence)
        return false;
    std::int64_t time = 0;
    std::int64_t vectors = 0;
    bool known = true;
    const int count = sequence->GetOrderCount();
    for (int i = 0; i < count; ++i) {
        const char* element = sequence->GetOrderName(i);
        if (CTemplate* tpl = FindTemplate(database, element)) {
            // One element that cannot be measured leaves the sum unknown.
            known = known && Measurable(tpl);
            if (!known)
                break;
            time += tpl->Measure() + ExtraTimeOf(database, element);
            vectors += tpl->CountMarkVectors();
        }
    }
    AppendCount(name, count);
    columns = known ? JobColumns{std::to_string(vectors), FormatMarkingTime(time)} : JobColumns{};
    return true;
}

bool GetOrderMapColumns(CPerDatabase* database, std::string& name, JobColumns& columns)
{
    auto* map = database ? dynamic_cast<COrderMap*>(database->GetEntry("Order", name.c_str())) : nullptr;
    if (!map)
        return false;
    std::int64_t time = 0;
    std::int64_t vectors = 0;
    int found = 0;
    bool known = true;
    for (std::int32_t index = 0; index <= COrderMap::kMaxPreparedIndex; ++index) {
        const char* element = map->GetJobName(index);
        CTemplate* tpl = FindTemplate(database, element);
        if (!tpl)
            continue;
        ++found;
        // The largest is unknown while one of them cannot be measured.
        known = known && Measurable(tpl);
        if (!known)
            continue;
        time = std::max<std::int64_t>(time, tpl->Measure() + ExtraTimeOf(database, element));
        vectors = std::max<std::int64_t>(vectors, tpl->CountMarkVectors());
    }
    AppendCount(name, found);
    columns = known ? JobColumns{std::to_string(vectors), FormatMarkingTime(time)} : JobColumns{};
    return true;
}

}  // namespace qx::filemanager
