#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "jobrix/Jobrix.h"
#include "tests/support/TestSupport.h"
#include "tests/support/jobrix/FakeAutomation.h"
#include "tests/support/jobrix/FakeJobrixHost.h"

namespace qx::jobrix::test {

using qx::test::FakeAutomation;
using qx::test::FakeJobrixHost;

// The model most tests run on: the offline database "A.ydb" (selected) with
//   T1: parameter set P1, configuration C1, layers L1, L2, L3
//   T2: parameter set P2, configuration C2, the one layer "Only"
//   T3: no ParameterSetID, configuration id shared by two configurations, no layers
// and the parameter sets P1 (3 index levels), P2 (none); the online database "standard.ydb"
// holds the one template "OnlineT".
inline void StandardModel(FakeAutomation& fake) {
    FakeAutomation::Database& offline = fake.databases[1];
    offline.name = "A.ydb";
    offline.templates = {
        {"T1", "p1", "c1", {{"L1", " 2", " 10"}, {"L2"}, {"L3"}}},
        {"T2", "p2", "c2", {{"Only"}}},
        {"T3", std::nullopt, "cx", {}},
    };
    offline.parameterSets = {{"p1", "P1", 3}, {"p2", "P2", 0}};
    offline.configurations = {{"c1", "C1"}, {"c2", "C2"}, {"cx", "X1"}, {"cx", "X2"}};
    FakeAutomation::Database& online = fake.databases[0];
    online.name = "standard.ydb";
    online.templates = {{"OnlineT", "op", "oc", {{"OL"}}}};
    online.parameterSets = {{"op", "OP", 1}};
    online.configurations = {{"oc", "OC"}};
    fake.selector = 1;
}

// One job-control program on a scripted host and automation object, with its data root in a
// temporary folder.
class JobrixHarness {
public:
    JobrixHarness() {
        fake = m_pending.get();
        StandardModel(*fake);
    }

    // Connects; the first job is there afterwards.
    void Connect() {
        ASSERT_TRUE(j.ConnectAutomation());
        fake->calls.clear();
        host.events.clear();
    }

    FlexGrid& Grid() { return j.Grid(); }
    const std::string& Cell(int row, int col) { return j.Grid().TextMatrix(row, col); }
    // Writes the eight job cells of a row.
    void SetLine(int row, const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            j.Grid().SetTextMatrix(row, kColAction + static_cast<int>(i), cells[i]);
    }
    std::vector<std::string> Line(int row) {
        std::vector<std::string> cells;
        for (int col = kColAction; col <= kColDelay; ++col) cells.push_back(Cell(row, col));
        return cells;
    }

    qx::test::TempDir dir;
    qx::test::ScopedEnv env{"XDG_DATA_HOME", dir.path().string()};
    qx::test::ScopedEnv port{"QX_REMOTE_PORT", std::nullopt};
    FakeJobrixHost host;
    FixedWidthMeasurer measurer{10};
    FakeAutomation* fake = nullptr;

private:
    std::unique_ptr<FakeAutomation> m_pending = std::make_unique<FakeAutomation>();

public:
    Jobrix j{host, measurer, [this]() -> std::unique_ptr<IAutomation> { return std::move(m_pending); }};
};

class JobrixTest : public ::testing::Test, public JobrixHarness {};

}  // namespace qx::jobrix::test
