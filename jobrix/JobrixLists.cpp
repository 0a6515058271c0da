// The drop-down lists of the grid and the defaults of a job line's cells.
#include <algorithm>
#include <limits>

#include "jobrix/Jobrix.h"
#include "jobrix/internal/Text.h"

namespace qx::jobrix {

namespace {

// A count as the program holds it: a 16-bit integer.
int16_t Count16(int32_t count) {
    // Clamping keeps the sign of an oversized count: 40000 becomes 32767, where a plain cast would
    // give -25536 and the callers would take it for an empty result.
    return static_cast<int16_t>(std::clamp<int32_t>(count, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

}  // namespace

// The list fills talk to the automation object; the laser-status timer keeps out meanwhile.
template <class Fill>
void Jobrix::WithoutStatusTimer(Fill&& fill) {
    // The earlier state is put back instead of simply switching the timer on, so a fill made while
    // it was already off leaves it off.
    const bool timer = m_state.LaserStatusTimerEnabled();
    m_state.SetLaserStatusTimer(false);
    fill();
    m_state.SetLaserStatusTimer(timer);
}

void Jobrix::FillFixedLists() {
    DropList& actions = m_lists.ActionList;
    actions.Clear();
    // The order counts: NewLineText puts the first item into a new line's Action cell.
    actions.AddItem(kMark);
    actions.AddItem(kSaveDB);
    actions.SetVisible(false);

    DropList& repeats = m_lists.RepeatList;
    repeats.Clear();
    repeats.AddItem(kLayerSettings);
    // These are only suggestions; CommitRepeatOrDelay also accepts a number typed into the list.
    for (int n = 1; n <= 99; ++n) repeats.AddItem(Decimal(n));
    repeats.SetVisible(false);

    DropList& delays = m_lists.DelayList;
    delays.Clear();
    delays.AddItem(kLayerSettings);
    // Each round adds one decade: 0 to 9, then 10 to 90, and so on up to 10000 to 90000, which
    // makes 46 numbers. Zero appears only in the first round, since it would repeat in the others.
    for (int step = 1; step <= 10000; step *= 10)
        for (int n = step == 1 ? 0 : 1; n <= 9; ++n) delays.AddItem(Decimal(n * step));
    delays.SetVisible(false);
}

void Jobrix::FillObjectList(DropList& list, int16_t objectType) {
    WithoutStatusTimer([&] {
        // Clearing comes before the early returns, so without an automation object or with a count
        // of zero or less the list ends up empty. ApplyCellDefaults relies on that to choose its
        // placeholder texts.
        list.Clear();
        if (!m_automation) return;
        const int16_t count = Count16(m_automation->get_m_ObjectNumber(m_state.dbSelector, objectType));
        if (count <= 0) return;
        // Objects are numbered from 1 but list items from 0, so object 1 becomes List(0), the
        // default for a new cell.
        for (int16_t i = 1; i <= count; ++i) list.AddItem(m_automation->get_m_ObjectName(m_state.dbSelector, objectType, i));
        list.SetVisible(false);
    });
}

void Jobrix::FillTemplateList() { FillObjectList(m_lists.TemplateList, kTemplateObjects); }
void Jobrix::FillParameterList() { FillObjectList(m_lists.ParameterList, kParameterSetObjects); }
void Jobrix::FillConfigurationList() { FillObjectList(m_lists.ConfigurationList, kConfigurationObjects); }

void Jobrix::FillLayerList(const std::string& templateName) {
    WithoutStatusTimer([&] {
        const int32_t count = m_automation ? m_automation->get_m_LayerNumber(m_state.dbSelector, templateName) : 0;
        DropList& layers = m_lists.LayerList;
        layers.Clear();
        if (count <= 0) return;  // no layers, or an error code
        // With one layer the entry for all of them would add nothing. Three layers give four
        // items, a single layer gives one, and OpenList shows the list only from two items on.
        if (count > 1) layers.AddItem(kAllLayers);
        for (int16_t i = 1; i <= Count16(count); ++i)
            layers.AddItem(m_automation->get_m_LayerName(m_state.dbSelector, templateName, i));
    });
}

void Jobrix::FillIndexList(const std::string& parameterSetName) {
    WithoutStatusTimer([&] {
        const int32_t count = m_automation ? m_automation->GetParameterIndex(parameterSetName) : 0;
        DropList& levels = m_lists.IndexList;
        levels.Clear();
        if (count <= 0) return;
        levels.AddItem(kObjectSettings);
        // The 32-bit counter can step past the 16-bit cap, so the loop also ends when the count
        // reaches 32767.
        for (int32_t level = 1; level <= std::min<int32_t>(count, std::numeric_limits<int16_t>::max()); ++level)
            levels.AddItem(Decimal(level));
    });
}

// The name that the template's identifier query and the name query give when each finds
// exactly one node.
std::optional<std::string> Jobrix::DefaultName(DatabaseDescription::Query idQuery, DatabaseDescription::Query nameQuery,
                                const std::string& templateName) {
    const std::string_view type = DatabaseDescription::TypeWord(m_state.dbSelector);
    const std::vector<std::string> ids = m_description.Select(idQuery, {type, templateName, {}, {}});
    // No match or several matches leave no clear default, and the caller then keeps its
    // placeholder text.
    if (ids.size() != 1) return std::nullopt;
    // The id becomes the filter of the second query, so blanks around it must not be part of the
    // value.
    const std::string id(TrimBlanks(ids.front()));
    const std::vector<std::string> names = m_description.Select(nameQuery, {type, {}, {}, id});
    if (names.size() != 1) return std::nullopt;
    return names.front();
}

// Defaults cascade by recursion: Action sets Template, Template sets Layer, Parameter and
// Configuration, Layer resets Repeat and Delay, and Parameter sets Index. Each cell must be
// written before its own case runs, because that case reads it back from the grid.
void Jobrix::ApplyCellDefaults(int col, int row) {
    using Query = DatabaseDescription::Query;
    switch (col) {
        case kColAction:
            // A save line uses no other job cell, so they are emptied and the cascade stops;
            // DoEnterCell likewise opens nothing to the right of such an Action.
            if (Cell(row, kColAction) == kSaveDB) {
                for (int c = kColTemplate; c <= kLastJobCol; ++c) m_grid.SetTextMatrix(row, c, "");
                return;
            }
            m_grid.SetTextMatrix(row, kColTemplate,
                                 m_lists.TemplateList.ListCount() > 0 ? m_lists.TemplateList.List(0) : kNoTemplate);
            ApplyCellDefaults(kColTemplate, row);
            return;
        case kColTemplate: {
            const std::string templateName = Cell(row, kColTemplate);
            // One layer list serves all rows, so it is refilled for this row's template before its
            // first item is used.
            FillLayerList(templateName);
            m_grid.SetTextMatrix(row, kColLayer,
                                 m_lists.LayerList.ListCount() > 0 ? m_lists.LayerList.List(0) : kDefaultLayer);
            std::string parameter(kNoParameterSets);
            if (m_lists.ParameterList.ListCount() > 0) {
                if (auto name = DefaultName(Query::ParameterSetID, Query::ParameterSetName, templateName))
                    parameter = std::move(*name);
            }
            m_grid.SetTextMatrix(row, kColParameter, parameter);
            std::string configuration(kNoConfigurations);
            if (m_lists.ConfigurationList.ListCount() > 0) {
                if (auto name = DefaultName(Query::ConfigurationID, Query::ConfigurationName, templateName))
                    configuration = std::move(*name);
            }
            m_grid.SetTextMatrix(row, kColConfiguration, configuration);
            ApplyCellDefaults(kColLayer, row);
            ApplyCellDefaults(kColParameter, row);
            return;
        }
        case kColLayer:
            // A new layer choice discards any repeat or delay number entered earlier in the row.
            m_grid.SetTextMatrix(row, kColRepeat, kLayerSettings);
            m_grid.SetTextMatrix(row, kColDelay, kLayerSettings);
            return;
        case kColParameter:
            FillIndexList(Cell(row, kColParameter));
            m_grid.SetTextMatrix(row, kColIndex,
                                 m_lists.IndexList.ListCount() > 0 ? m_lists.IndexList.List(0) : kObjectSettings);
            return;
        // The remaining columns have no dependent cells, so DoLeaveCell can pass whichever column
        // was left.
        default: return;
    }
}

void Jobrix::EnableMainMenus() {
    for (std::string_view menu : kMainMenus) m_state.menus.Enable(menu, true);
}

// The earlier state of the menus is not remembered: EnableMainMenus later switches on the whole
// set.
void Jobrix::DisableMainMenus() {
    for (std::string_view menu : kMainMenus) m_state.menus.Enable(menu, false);
}

}  // namespace qx::jobrix
