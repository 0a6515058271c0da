#pragma once
// Databases, files and connections for the whole-database operations of the database
// control: a small database holding all six categories an import moves, the control with a
// sink for its events, and a connection to a database file or to a fresh simulator.
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/orders/COrder.h"
#include "core/orders/CSequentialOrder.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CDbMap.h"
#include "core/persist/COStream.h"
#include "core/persist/CTextString.h"
#include "core/persist/Database.h"
#include "core/templatetext/CTemplate.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/databasecontrol/CDatabaseControl.h"
#include "tests/server/connection/ConnectionFixture.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace qx::test {

inline constexpr const char* kSixCategories[] = {"Font", "Logo", "Product", "PSet", "Template", "Order"};

// Records the control's events: "Complete", "Modified" and "<step>/<total>".
class DbEventSink : public qx::Dispatch {
public:
    qx::HRESULT Invoke(qx::DispId id, uint16_t, std::span<qx::Variant> args, qx::Variant*) override
    {
        std::string event = id == IActiveDatabaseControlEvents::Complete ? "Complete" : "Modified";
        if (id == IActiveDatabaseControlEvents::ProgressStep && args.size() == 2)
            event = std::to_string(args[0].GetLong()) + "/" + std::to_string(args[1].GetLong());
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
        m_changed.notify_all();
        return qx::S_OK;
    }
    std::vector<std::string> Events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    bool WaitFor(const std::string& event) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] {
            return std::find(m_events.begin(), m_events.end(), event) != m_events.end();
        });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_events;
};

// An entry that does not count as valid on its own (a damaged record of a later version,
// say): imports must not send it.
class RefusedEntry : public PPersistent {
public:
    using PPersistent::PPersistent;
    const char* GetClassName() const override { return "CRefusedEntry"; }
    bool IsValid(std::string_view, std::string_view) const override { return false; }
};

// Fonts STAND-1L and F2, logo lg, product C2, parameter set P1, templates T1 (text) and T3
// (the logo), orders J1 and J3 and the sequence S1 of both.
inline void FillSixCategories(CPerDatabase& db)
{
    ASSERT_NE(AddTickFont(db), nullptr);
    ASSERT_NE(AddStrokeFont(db, kSlashMetrics, SlashGlyph, "F2"), nullptr);
    ASSERT_TRUE(AddTestLogo(db));
    auto* conf = new CProductConf(&db);
    ASSERT_TRUE(conf->SetAttribute("Mode", "0"));
    ASSERT_TRUE(db.InsertEntry(conf, "Product", "C2"));
    auto* set = new CParameterSet(&db);
    ASSERT_TRUE(set->SetParameter(set->NewParameter(), 1));
    ASSERT_TRUE(db.InsertEntry(set, "PSet", "P1"));
    for (const auto& [name, text] : {std::pair<const char*, std::string>{"T1", "Prompt(5,\"abc\")"},
                                     std::pair<const char*, std::string>{"T3", "LOGO(\"lg\",20)"}})
        ASSERT_TRUE(db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template", name));
    for (const auto& [job, templ] : {std::pair{"J1", "T1"}, std::pair{"J3", "T3"}}) {
        auto* order = new COrder(&db);
        order->SetTemplateName(templ);
        order->SetParameterName("P1");
        order->SetConfigName("C2");
        ASSERT_TRUE(db.InsertEntry(order, "Order", job));
    }
    auto* sequence = new CSequentialOrder(&db);
    sequence->InsertOrder(1, "J1");
    sequence->InsertOrder(2, "J3");
    ASSERT_TRUE(db.InsertEntry(sequence, "Order", "S1"));
}

// A text entry of noise that does not compress: a file past the size limit of a test.
inline void AddNoise(CPerDatabase& db, std::size_t bytes, const char* category = "Config")
{
    std::mt19937 random(7);
    std::string noise(bytes, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    auto* text = new CTextString(&db);
    text->SetText(noise.data(), noise.size());
    ASSERT_TRUE(db.InsertEntry(text, category, "Noise"));
}

// Each entry's record of the categories, keyed "category/name". Without uuids a template's
// identity is left out, which an import renews.
inline std::map<std::string, std::string> EntryRecords(CPerDatabase& db, bool uuids = true,
                                                       std::vector<const char*> categories = {
                                                           std::begin(kSixCategories), std::end(kSixCategories)})
{
    std::map<std::string, std::string> records;
    for (const char* category : categories)
        if (CDbMap* map = db.GetCategory(category))
            for (const auto& [name, object] : map->GetNameMap()) {
                COStream os;
                object->Store(os);
                std::string record = os.GetString();
                if (!uuids && object->HasUuid())
                    if (const auto at = record.find(object->GetUuid()); at != std::string::npos)
                        record.erase(at, object->GetUuid().size());
                records[std::string(category) + "/" + name] = record;
            }
    return records;
}

inline std::vector<std::string> EntryNames(CPerDatabase& db)
{
    std::vector<std::string> names;
    for (const auto& entry : EntryRecords(db))
        names.push_back(entry.first);
    return names;
}

// A database file read back on its own.
inline std::map<std::string, std::string> FileRecords(const std::string& path, bool uuids = true)
{
    Database db;
    std::string error;
    EXPECT_TRUE(CDBFile::ReadDatabase(db, path, &error)) << path << ": " << error;
    return EntryRecords(db, uuids);
}

// A command as the simulator records it from the host.
inline std::string SimFramed(const std::string& text) { return std::to_string(text.size() + 1) + ":" + text; }

// The plain database stream of a database.
inline std::string PlainStream(CPerDatabase& db)
{
    COStream os;
    EXPECT_TRUE(db.Store(os, false));
    return os.GetString();
}

class WholeDatabaseFixture : public ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        static const char* registered = PPersistent::RegisterClass(
            "CRefusedEntry", [](CPerDatabase* db) -> std::unique_ptr<PPersistent> {
                return std::make_unique<RefusedEntry>(db);
            });
        ASSERT_NE(registered, nullptr);
        active = new CActiveDatabaseControl;
        activeRef = qx::DispatchPtr(active);
        sink = qx::DispatchPtr(events = new DbEventSink);
        ASSERT_NE(active->GetEvents().Advise(sink), 0u);
    }
    void TearDown() override
    {
        activeRef = {};
        ConnectionFixture::TearDown();
    }

    CDatabaseControl& Control() { return active->GetControl(); }

    // Writes the database as a compressed file (with fonts and logos inside) and opens it as
    // the control's local-file connection.
    void OpenLocal(CPerDatabase& content, const std::string& path)
    {
        ASSERT_TRUE(CDBFile::WriteDatabase(content, path, true));
        connection = std::make_unique<CActiveConnection>(&owner);
        bool filling = false, matrix = false;
        ASSERT_TRUE(connection->Connect("Database", path, filling, matrix)) << connection->GetLastError();
        ASSERT_TRUE(Control().SetConnection(connection.get()));
        ASSERT_EQ(Control().GetSituation(), CDatabaseControl::Situation::LocalFile);
    }
    // Starts the simulator with its known jobs and connects the control to it.
    void OpenOnline()
    {
        Start();
        ASSERT_TRUE(ConnectSim());
        ASSERT_TRUE(Control().SetConnection(connection.get()));
        ASSERT_EQ(Control().GetSituation(), CDatabaseControl::Situation::Online);
        sim->Recorder().Clear();
    }
    CPerDatabase& Live() { return *connection->GetDatabase(); }

    TempDir dir;
    CActiveDatabaseControl* active = nullptr;
    qx::DispatchPtr activeRef;
    DbEventSink* events = nullptr;
    qx::DispatchPtr sink;
};

}  // namespace qx::test
