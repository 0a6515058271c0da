#pragma once
#include <gtest/gtest.h>


#include <memory>
#include <string>
#include <vector>

#include "app/editorbase/CLayerList.h"
#include "app/editorbase/EditorBase.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/editorbase/IEditorSession.h"
#include "app/editorbase/ILayerComponents.h"
#include "app/screen/DeviceColours.h"
#include "app/shell/AppServices.h"
#include "app/shell/CDirtyFlags.h"
#include "app/shell/CLaserStatus.h"
#include "app/ui/UiHooks.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "platform/sys/ClassFactory.h"
#include "core/persist/CQxConfig.h"
#include "platform/sys/MemoryProfile.h"
#include "platform/sys/TextCatalog.h"
#include "uikit/MessageHub.h"
#include "app/shell/AppServices.h"

namespace qx::test {

// The editor base's classes and the kit's, for archives.
inline qx::platform::ClassFactory& EditorFactory()
{
    static qx::platform::ClassFactory factory = [] {
        qx::platform::ClassFactory f;
        qx::editor::RegisterEditorBaseClasses(f);
        return f;
    }();
    return factory;
}

// The editor as the components see it, with a layer list and switches the test sets.
class FakeEditorSession final : public IEditorSession {
public:
    bool IsDrawingSuspended() const override { return suspended; }
    const qx::shell::AppServices* GetServices() const override { return services; }
    CSysFontPool* GetFontPool() override { return nullptr; }
    CLayerList* GetLayerList() override { return &layers; }
    const CUnitSettings& GetUnitSettings() const override { return units; }
    bool IsLayerTransparencyOn() const override { return transparency; }
    bool IsLiveTemplate() const override { return false; }
    bool IsNumberingShown() const override { return false; }
    void Repaint(CGraphTemplateComponent*) override { ++repaints; }
    bool MayRenewUids() const override { return renewUids; }

    bool suspended = false;
    bool transparency = false;
    bool renewUids = false;
    int repaints = 0;
    // The services the components reach through the session; none: no database.
    const qx::shell::AppServices* services = nullptr;
    CLayerList layers;
    CUnitSettings units;
};

// The controller's side of removing a layer: it hands out the components it is given
// and records what it deletes.
class RecordingLayerComponents final : public ILayerComponents {
public:
    std::vector<qx::diagram::Node*> CollectLayerComponents(int layerId) override
    {
        asked.push_back(layerId);
        return components;
    }
    void DeleteComponents(const std::vector<qx::diagram::Node*>& list) override { deleted = list; }

    std::vector<qx::diagram::Node*> components;
    std::vector<int> asked;
    std::vector<qx::diagram::Node*> deleted;
};

// A local database with the job "Job" on the parameter set "PSet1" (line widths 150,
// 250, ... by level, "MaxUsedIndex" as given), selected in the database client, and an
// empty profile.
class EditorDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppProfile(&profile);
        client->SetDatabase(&db);
        client->SetActualJobName("Job");
        auto* order = new COrder(&db);
        order->SetParameterName("PSet1");
        ASSERT_TRUE(db.InsertEntry(order, "Order", "Job"));
    }
    void TearDown() override
    {
        client->SetDatabase(nullptr);
        client->SetActualJobName("");
        SetAppProfile(nullptr);
    }
    // Levels 1..count; "MaxUsedIndex" (the set's level count) set when given.
    CParameterSet* AddParameterSet(int count, const char* maxUsed)
    {
        auto* set = new CParameterSet(&db);
        for (int i = 1; i <= count; ++i) {
            auto parameter = set->NewParameter();
            EXPECT_TRUE(parameter->SetAttribute("LineWidth", std::to_string(50 + 100 * i).c_str()));
            EXPECT_TRUE(set->SetParameter(std::move(parameter), i));
        }
        if (maxUsed != nullptr) {
            EXPECT_TRUE(set->SetAttribute("MaxUsedIndex", maxUsed));
        }
        EXPECT_TRUE(db.InsertEntry(set, "PSet", "PSet1"));
        return set;
    }

    qx::platform::MemoryProfile profile;
    CPerDatabase db;
    // The test's own services: its database client is bound to db above.
    qx::shell::AppServiceSet set;
    CDatabaseClient* client = &set.Database();
    // What a session or model of the test hands the components: the client above.
    qx::shell::AppServices services = set.Get();
};

// The same database with an editor there: its session hands the components the services,
// and with them the database, as the layout editor's model does.
class EditorSessionDatabase : public EditorDatabase {
protected:
    void SetUp() override
    {
        EditorDatabase::SetUp();
        session.services = &services;
        qx::editor::SetEditorSession(&session);
    }
    void TearDown() override
    {
        qx::editor::SetEditorSession(nullptr);
        EditorDatabase::TearDown();
    }
    FakeEditorSession session;
};

}  // namespace qx::test
