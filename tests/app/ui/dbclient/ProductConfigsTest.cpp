// Product configurations changed on both sides, listed, and stored whole.
#include "app/ui/dbclient/CDatabaseClient.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/ui/controls/CUniComboBox.h"
#include "core/model/CProductConf.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"

namespace qx::test {
namespace {

using Names = std::vector<std::string>;

// Adds two configurations with default values to the known C1, so that a listing has three names.
void FillWithConfigurations(CPerDatabase& db)
{
    FillKnownDatabase(db);
    for (const char* name : {"C2", "B3"}) {
        auto* conf = new CProductConf(&db);
        ASSERT_TRUE(db.InsertEntry(conf, "Product", name));
    }
}

class ProductConfigsTest : public ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        // The defaults are loaded by a static function and so do not belong to one client. Loading
        // them here keeps a default head set in one test from reaching the next.
        ASSERT_TRUE(CDatabaseClient::LoadDefaults(dir.file("no-defaults.txt")));
        OpenFile(FillWithConfigurations);
        // Made before the client, so that its product driver records too.
        objects = std::make_unique<ScopedDbObjectLog>();
        BindFileSide();
        Client().SetFileManager(&fileManager);
    }
    void TearDown() override
    {
        // The log has to go before the base fixture takes down its parts; as a member it would
        // otherwise last until after TearDown.
        objects.reset();
        ClientFixture::TearDown();
    }
    CProductConf* LocalConf(const char* name) { return dynamic_cast<CProductConf*>(local.GetEntry("Product", name)); }
    std::string LocalValue(const char* name, std::string_view property)
    {
        std::string value;
        const CProductConf* conf = LocalConf(name);
        return conf && conf->GetAttribute(property, value) ? value : "<none>";
    }
    std::string File(const char* name, std::string_view property)
    {
        return ServerProperty(*fileControl, "Product", name, property);
    }

    FakeFileManager fileManager;
    std::unique_ptr<ScopedDbObjectLog> objects;
};

// The default head must reach both sides, and the identity is made once and shared: the local one
// is read first and the server's compared with it.
TEST_F(ProductConfigsTest, ANewConfigurationGetsTheDefaultHeadAndOneIdentity)
{
    ASSERT_TRUE(Client().SetDefault("Head", "H1", false));
    ASSERT_TRUE(Client().CreateProductConfig("C9"));
    ASSERT_NE(LocalConf("C9"), nullptr);
    EXPECT_EQ(LocalConf("C9")->GetHeadName(), "H1");
    const std::string identity = LocalConf("C9")->GetUuid();
    EXPECT_FALSE(identity.empty());
    EXPECT_EQ(File("C9", "UUID"), identity);
    EXPECT_EQ(File("C9", "HeadName"), "H1");

    // Without a server control nothing may appear locally either, or the two sides would differ
    // from then on.
    Client().SetDatabaseControl(nullptr);
    EXPECT_FALSE(Client().CreateProductConfig("C8"));
    EXPECT_EQ(LocalConf("C8"), nullptr);
}

// The trigger name picks the group of properties, A, B or S, and the code picks the three values
// for mode, input channel and slope. Code 8 on StartTrigger gives AMode 3, AInputChn 0 and ASlope
// 0.
TEST_F(ProductConfigsTest, TriggersByTheirCodes)
{
    struct Row {
        const char* trigger;
        const char* code;
        const char* properties[3];
        const char* values[3];
    };
    const Row rows[] = {
        {"StartTrigger", "8", {"AMode", "AInputChn", "ASlope"}, {"3", "0", "0"}},
        {"ConsTrigger", "4", {"BMode", "BInputChn", "BSlope"}, {"1", "1", "1"}},
        {"StopTrigger", "0", {"SMode", "SInputChn", "SSlope"}, {"2", "0", "0"}},
        {"StartTrigger", "2", {"AMode", "AInputChn", "ASlope"}, {"5", "0", "1"}},
        {"StopTrigger", "7", {"SMode", "SInputChn", "SSlope"}, {"1", "2", "0"}},
    };
    // All rows work on the same C1. The last two set the start and stop triggers again with other
    // codes, so they also show that earlier values are replaced.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.trigger) + " " + row.code);
        EXPECT_TRUE(Client().SetTrigger("C1", row.trigger, row.code));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(File("C1", row.properties[i]), row.values[i]) << row.properties[i];
            EXPECT_EQ(LocalValue("C1", row.properties[i]), row.values[i]) << row.properties[i];
        }
    }
    fileControl->Clear();
    // Codes just outside 0 to 8, texts that are no number and an unknown trigger name are refused
    // from the arguments alone, before the server is read.
    for (const auto& [trigger, code] :
         {std::pair{"StartTrigger", "9"}, std::pair{"StartTrigger", "-1"}, std::pair{"StartTrigger", "x"},
          std::pair{"StartTrigger", ""}, std::pair{"Start", "8"}})
        EXPECT_FALSE(Client().SetTrigger("C1", trigger, code)) << trigger << " " << code;
    EXPECT_TRUE(fileControl->Calls().empty());
    EXPECT_FALSE(Client().SetTrigger("C7", "StartTrigger", "8")) << "no such configuration";
}

TEST_F(ProductConfigsTest, ValuesAndTriggersByName)
{
    // A trigger name is accepted here as if it were a setting and leads to the same three
    // properties as SetTrigger; code 8 again gives 3, 0, 0.
    EXPECT_TRUE(Client().SetProductConfigValue("C1", "StartTrigger", "8"));
    EXPECT_EQ(File("C1", "AMode"), "3");
    EXPECT_EQ(File("C1", "AInputChn"), "0");
    EXPECT_EQ(File("C1", "ASlope"), "0");

    objects->log.Clear();
    fileControl->Clear();
    EXPECT_TRUE(Client().SetProductConfigValue("C1", "Speed", "100"));
    // An ordinary setting is written alone and stored once. The other settings of the
    // configuration are not sent again.
    EXPECT_EQ(objects->log.Calls("SetPropertyW"), (Names{"SetPropertyW(Speed, 100)"}));
    EXPECT_EQ(fileControl->Calls("InsertDbObjectW"), (Names{"InsertDbObjectW(<object>, Product, C1, 1, 0, 1)"}));
    EXPECT_EQ(LocalValue("C1", "Speed"), "100");
    EXPECT_FALSE(Client().SetProductConfigValue("C1", "NoSuchSetting", "1"));
    fileControl->Clear();
    EXPECT_FALSE(Client().SetProductConfigProperty("C7", "Speed", "1"));
    EXPECT_TRUE(fileControl->Calls().empty()) << "no local configuration: no server call";
}

TEST_F(ProductConfigsTest, TheNamesOfTheConfigurations)
{
    const std::optional<Names> first = Client().GetProductConfigNames();
    ASSERT_TRUE(first);
    // Compared as a set because the order of the listing is not fixed here. The next line asks
    // that a second listing at least repeats the first one's order.
    EXPECT_EQ(std::set<std::string>(first->begin(), first->end()), (std::set<std::string>{"B3", "C1", "C2"}));
    EXPECT_EQ(Client().GetProductConfigNames(), first);
    EXPECT_EQ(fileControl->Calls("GetEntries"),
              (Names{"GetEntries(Product, <object>)", "GetEntries(Product, <object>)"}))
        << "the listing closed after each";

    CUniComboBox combo;
    combo.AddText("old");
    Client().FillProductConfigCombo(&combo);
    // Three and not four: the old entry was removed before the names were added.
    ASSERT_EQ(combo.count(), 3);
    for (int i = 0; i < 3; ++i) {
        std::string text;
        combo.GetItemText(text, i);
        EXPECT_EQ(text, (*first)[static_cast<std::size_t>(i)]);
    }
    // A missing box is accepted and starts no listing, which the count of four below relies on.
    Client().FillProductConfigCombo(nullptr);

    // The listing stays open until released.
    EXPECT_TRUE(Client().BeginProductIteration());
    EXPECT_TRUE(Client().BeginProductIteration());
    // Two listings for the names and one for the filled box make three, and the first Begin adds
    // the fourth. The second Begin finds the listing open and answers true without a new call.
    EXPECT_EQ(fileControl->Calls("GetEntries").size(), 4u);
    Client().ReleaseDrivers();

    // A failed listing must not count as open. If it did, the call after the repair would go on
    // with it instead of asking the server again.
    fileControl->Break(IActiveDatabaseControl::GetEntries);
    EXPECT_FALSE(Client().BeginProductIteration());
    EXPECT_FALSE(Client().GetProductConfigNames());
    fileControl->Break(IActiveDatabaseControl::GetEntries, false);
    EXPECT_TRUE(Client().GetProductConfigNames()) << "closed after the failure, open again now";

    // Without names the box is not cleared, so the user keeps the previous choice instead of an
    // empty list.
    Client().SetDatabaseControl(nullptr);
    EXPECT_FALSE(Client().BeginProductIteration());
    Client().FillProductConfigCombo(&combo);
    EXPECT_EQ(combo.count(), 3) << "no names: the box as it was";
}

TEST_F(ProductConfigsTest, TheActualJobsConfigurationIsOpened)
{
    Client().SetActualJobName("J1");
    std::string mode;
    EXPECT_TRUE(Client().OpenActualProductConfig().GetPropertyW("Mode", mode));
    EXPECT_EQ(mode, "0");
}

// --- whole configurations ---------------------------------------------------------------------------------

TEST_F(ProductConfigsTest, StoreProductConfig)
{
    // The configuration stored below has no head of its own set, so H1 in the expected calls can
    // be traced to this default.
    ASSERT_TRUE(Client().SetDefault("Head", "H1", false));
    EXPECT_EQ(Client().StoreProductConfig(nullptr, "C5", "", false), CDatabaseClient::kStoreNothingGiven);
    auto conf = std::make_unique<CProductConf>(&local);
    conf->SetUuid("a55555555-0000-4000-8000-000000000005");
    ASSERT_TRUE(conf->SetAttribute("Speed", "250"));
    EXPECT_EQ(Client().StoreProductConfig(conf.get(), "", "", false), CDatabaseClient::kStoreNothingGiven);
    EXPECT_TRUE(fileControl->Calls().empty());

    {
        SCOPED_TRACE("new");
        objects->log.Clear();
        EXPECT_EQ(Client().StoreProductConfig(conf.get(), "C5", "", false), CDatabaseClient::kStored);
        // Head and identity come first, then the 21 settings in a fixed order. Their values are
        // read from the configuration itself, so the test does not depend on how a number such as
        // the speed is written.
        Names expected = {"SetPropertyW(HeadName, H1)", "SetPropertyW(UUID, a55555555-0000-4000-8000-000000000005)"};
        for (const char* setting :
             {"Mode",      "StartDelay", "StartDist", "AMode",  "AInputChn", "ASlope",   "LockDelay",
              "LockDist",  "BMode",      "BInputChn", "BSlope", "StopDelay", "StopDist", "SMode",
              "SInputChn", "SSlope",     "Angle",     "Speed",  "DistU",     "MarksU",   "Rotation"}) {
            std::string value;
            ASSERT_TRUE(conf->GetAttribute(setting, value)) << setting;
            expected.push_back(std::string("SetPropertyW(") + setting + ", " + value + ")");
        }
        EXPECT_EQ(objects->log.Calls("SetPropertyW"), expected);
        // The new configuration itself becomes the local entry, so ownership passes to the
        // database.
        EXPECT_EQ(LocalConf("C5"), conf.release());
        EXPECT_EQ(fileManager.calls, (Names{"RefreshView()"}));
    }
    EXPECT_EQ(File("C5", "Speed"), LocalValue("C5", "Speed"));
    EXPECT_EQ(File("C5", "UUID"), "a55555555-0000-4000-8000-000000000005");

    fileManager.calls.clear();
    auto update = std::make_unique<CProductConf>(&local);
    ASSERT_TRUE(update->SetAttribute("Speed", "400"));
    // An update needs the old configuration, with the name kept or changed. Neither call takes the
    // object over, so it serves for the calls that follow.
    EXPECT_EQ(Client().StoreProductConfig(update.get(), "C7", "C7", true), CDatabaseClient::kStoreNoProductConfig);
    EXPECT_EQ(Client().StoreProductConfig(update.get(), "C6", "C7", true), CDatabaseClient::kStoreNoProductConfig);
    EXPECT_EQ(Client().StoreProductConfig(update.get(), "C1", "C1", true), CDatabaseClient::kStored);
    EXPECT_EQ(File("C1", "Speed"), "400");
    // An update under the same name goes to the server alone, and the view is not refreshed for
    // it. The object stays with its pointer and is used once more for the rename.
    EXPECT_NE(LocalValue("C1", "Speed"), "400") << "the local database untouched";
    EXPECT_TRUE(fileManager.calls.empty());

    // Renamed: the old configuration goes once the new one is stored.
    EXPECT_EQ(Client().StoreProductConfig(update.get(), "C6", "C2", true), CDatabaseClient::kStored);
    // Unlike the update, a rename makes a new local entry out of the object passed in, and the
    // view is refreshed once.
    EXPECT_EQ(LocalConf("C6"), update.release());
    EXPECT_EQ(LocalConf("C2"), nullptr);
    EXPECT_EQ(File("C6", "Speed"), "400");
    EXPECT_EQ(File("C2", "Speed"), "<none>");
    EXPECT_EQ(fileManager.calls, (Names{"RefreshView()"}));
}

}  // namespace
}  // namespace qx::test
