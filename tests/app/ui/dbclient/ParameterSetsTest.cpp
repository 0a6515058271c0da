// Parameter sets changed on both sides, and whole sets stored from XML elements.
#include "app/ui/dbclient/CDatabaseClient.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/model/CParameterSet.h"
#include "core/persist/CXmlLibWrapper.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"

namespace qx::test {
namespace {

using Names = std::vector<std::string>;

// Holds a client between a local database and a file-backed server control, with readers for
// either side, so that a test can tell a change made on both from one made on the server alone.
// The setup is a call and not part of SetUp, because tests choose their own content or bind to the
// simulated controller instead.
class ParameterSetsTest : public ClientFixture {
protected:
    void OpenLocalFile(const std::function<void(CPerDatabase&)>& fill = FillKnownDatabase)
    {
        OpenFile(fill);
        // Made before the client, so that its parameter-set driver records too.
        objects = std::make_unique<ScopedDbObjectLog>();
        BindFileSide();
        Client().SetFileManager(&fileManager);
    }
    void TearDown() override
    {
        // Members are destroyed only after TearDown has run, so without this reset the log would
        // still be there while the base fixture takes its parts down. In the online test it was
        // never made, and the reset of an empty pointer does nothing.
        objects.reset();
        ClientFixture::TearDown();
    }
    CParameterSet* LocalSet(const char* name) { return dynamic_cast<CParameterSet*>(local.GetEntry("PSet", name)); }
    // A value of an index of the server's set; "<none>" when it cannot be read.
    std::string FileValue(const char* set, int index, std::string_view property)
    {
        // Reads through the control behind the recorder, so that looking at a value adds no entry
        // to the calls a test checks.
        dbclient::DatabaseControlDriver reader;
        reader.AttachDispatch(fileControl->Inner());
        dbclient::DbObjectDriver object(dbclient::DbObjectDriver::kProgId);
        std::string value;
        // The order matters: the set is fetched first, then ActualIndex picks the index, and the
        // property read after it belongs to that index.
        if (!reader.GetEntryW("PSet", set, object) || !object.SetPropertyW("ActualIndex", std::to_string(index)) ||
            !object.GetPropertyW(property, value))
            return "<none>";
        return value;
    }
    std::string LocalValue(const char* set, int index, std::string_view property)
    {
        CParameterSet* local = LocalSet(set);
        std::string value;
        // The index is picked on the set in the local database itself, not on a copy.
        if (!local || !local->SetAttribute("ActualIndex", std::to_string(index).c_str()) ||
            !local->GetAttribute(property, value))
            return "<none>";
        return value;
    }

    FakeFileManager fileManager;
    std::unique_ptr<ScopedDbObjectLog> objects;
};

// The copy must not keep the identity of its source, and both sides have to agree on the new one.
// Two identities made separately would pass the first checks and fail the comparison with the
// server.
TEST_F(ParameterSetsTest, ACopyGetsOneNewIdentityOnBothSides)
{
    OpenLocalFile();
    ASSERT_TRUE(Client().CopyParameterSet("P9", "P1"));
    ASSERT_NE(LocalSet("P9"), nullptr);
    const std::string identity = LocalSet("P9")->GetUuid();
    EXPECT_FALSE(identity.empty());
    EXPECT_NE(identity, LocalSet("P1")->GetUuid());
    EXPECT_EQ(ServerProperty(*fileControl, "PSet", "P9", "UUID"), identity);
    EXPECT_EQ(hooks->dirtyBits.back(), 2u);

    EXPECT_FALSE(Client().CopyParameterSet("P8", "P7")) << "no such source";
    EXPECT_EQ(LocalSet("P8"), nullptr);
    EXPECT_EQ(ServerProperty(*fileControl, "PSet", "P8", "UUID"), "<none>");

    // Without the local source the server copy stays.
    local.EraseEntry("PSet", "P2");
    EXPECT_FALSE(Client().CopyParameterSet("P8", "P2"));
    EXPECT_EQ(LocalSet("P8"), nullptr);
    EXPECT_NE(ServerProperty(*fileControl, "PSet", "P8", "UUID"), "<none>");
}

// The number passed is the index that goes, so the highest one left is one less: 3 leaves 2, and 2
// leaves 1.
TEST_F(ParameterSetsTest, TheLastIndexIsDropped)
{
    OpenLocalFile();
    // The second index is added to the local set alone. The server's P1 still reports 1, which
    // lets the calls below show what happens to either side.
    ASSERT_TRUE(LocalSet("P1")->SetParameter(LocalSet("P1")->NewParameter(), 2));
    // Dropping index 1 would leave a set with none, so the call is refused before anything is
    // stored.
    EXPECT_FALSE(Client().SetParameterSetMaxUsedIndex("P1", 1));
    EXPECT_TRUE(fileControl->Calls("InsertDbObjectW").empty());
    EXPECT_EQ(ServerProperty(*fileControl, "PSet", "P1", "MaxUsedIndex"), "1");
    EXPECT_EQ(LocalSet("P1")->GetCount(), 2);

    // The server goes from 1 to 3 - 1 = 2. The local set already has two indices and keeps them,
    // so both sides agree from here on.
    EXPECT_TRUE(Client().SetParameterSetMaxUsedIndex("P1", 3));
    EXPECT_EQ(ServerProperty(*fileControl, "PSet", "P1", "MaxUsedIndex"), "2");
    EXPECT_EQ(LocalSet("P1")->GetCount(), 2);
    EXPECT_TRUE(Client().SetParameterSetMaxUsedIndex("P1", 2));
    EXPECT_EQ(ServerProperty(*fileControl, "PSet", "P1", "MaxUsedIndex"), "1");
    EXPECT_EQ(LocalSet("P1")->GetCount(), 1);

    fileControl->Clear();
    // The local set is looked up first, and without one the server is not even read.
    EXPECT_FALSE(Client().SetParameterSetMaxUsedIndex("P7", 3)) << "no local set";
    EXPECT_TRUE(fileControl->Calls().empty());
}

TEST_F(ParameterSetsTest, AValueOfAnIndex)
{
    OpenLocalFile();
    // P1 starts with one index. A value for index 2 is accepted all the same and can be read back
    // on both sides, while index 1 keeps its own value.
    EXPECT_TRUE(Client().SetParameterSetValue("P1", 2, "vMark", "2500"));
    EXPECT_EQ(FileValue("P1", 2, "vMark"), "2500");
    EXPECT_EQ(LocalValue("P1", 2, "vMark"), "2500");
    EXPECT_NE(FileValue("P1", 1, "vMark"), "2500");

    // An unknown key and an index below 1 are refused although the set is there. The unknown set
    // further down is refused earlier, before any server call.
    EXPECT_FALSE(Client().SetParameterSetValue("P1", 2, "NoSuchKey", "1"));
    EXPECT_FALSE(Client().SetParameterSetValue("P1", 0, "vMark", "1")) << "no index 0";
    fileControl->Clear();
    EXPECT_FALSE(Client().SetParameterSetValue("P7", 1, "vMark", "1"));
    EXPECT_TRUE(fileControl->Calls().empty());
}

// The second argument is the new index, the third the one to copy from. A successful copy asks the
// file manager for the jobs, since their references may have to move with the indices; a refused
// one must not get that far.
TEST_F(ParameterSetsTest, AnIndexCopyMovesTheReferencesOfTheJobs)
{
    OpenLocalFile();
    // This is not the number of indices in use: P1 has one, and index 2 is accepted below, while
    // the index after the highest is refused.
    const int highest = LocalSet("P1")->GetHighestIndex();
    EXPECT_FALSE(Client().AddParameterSetIndexCopy("P1", highest + 1, 1));
    EXPECT_TRUE(fileControl->Calls("InsertDbObjectW").empty());
    EXPECT_EQ(LocalSet("P1")->GetCount(), 1);
    EXPECT_TRUE(fileManager.calls.empty());

    EXPECT_TRUE(Client().AddParameterSetIndexCopy("P1", 2, 1));
    EXPECT_EQ(ServerProperty(*fileControl, "PSet", "P1", "MaxUsedIndex"), "2");
    EXPECT_EQ(LocalSet("P1")->GetCount(), 2);
    EXPECT_EQ(fileManager.calls, (Names{"GetEntryNames(actual, Job)"}));
    EXPECT_FALSE(Client().AddParameterSetIndexCopy("P7", 2, 1));
}

// Level 0 is no level to copy: the new level takes the defaults, which gives a set
// without levels its first one. A level that is not there is no copy and changes nothing.
TEST_F(ParameterSetsTest, ASetWithoutLevelsGetsItsFirstOne)
{
    // E goes in without any parameters, so its highest used index is 0 and there is no level to
    // copy from.
    OpenLocalFile([](CPerDatabase& db) {
        FillKnownDatabase(db);
        ASSERT_TRUE(db.InsertEntry(new CParameterSet(&db), "PSet", "E"));
    });
    EXPECT_FALSE(Client().AddParameterSetIndexCopy("E", 1, 1));
    EXPECT_TRUE(fileControl->Calls("InsertDbObjectW").empty());
    EXPECT_EQ(ServerProperty(*fileControl, "PSet", "E", "MaxUsedIndex"), "0");

    EXPECT_TRUE(Client().AddParameterSetIndexCopy("E", 1, 0));
    EXPECT_EQ(ServerProperty(*fileControl, "PSet", "E", "MaxUsedIndex"), "1");
    EXPECT_EQ(LocalSet("E")->GetCount(), 1);
    EXPECT_EQ(FileValue("E", 1, "vMark"), LocalValue("E", 1, "vMark"));
    EXPECT_NE(FileValue("E", 1, "vMark"), "<none>");
}

TEST_F(ParameterSetsTest, TheActualJobsSetIsOpened)
{
    OpenLocalFile();
    Client().SetActualJobName("J1");
    // The set is found by way of the actual job, so no name is passed. The driver returned is
    // already open and can be read at once.
    dbclient::DbObjectDriver& set = Client().OpenActualParameterSet();
    std::string count;
    EXPECT_TRUE(set.GetPropertyW("MaxUsedIndex", count));
    EXPECT_EQ(count, "1");
}

// --- whole sets -----------------------------------------------------------------------------------------

constexpr const char* kSetDocument = R"(<ParameterSet ID="a00000000-0000-4000-8000-00000000000e">
  <Indices>
    <Index ID="n1"><vMark>2500</vMark><vJump>3000</vJump></Index>
    <!-- the second index -->
    <Index ID="n2"><vMark>1200</vMark></Index>
  </Indices>
</ParameterSet>)";

// The first value is good and the second has no text, so the fault shows up after part of the
// index has been read. A store that wrote while reading would leave half a set behind.
constexpr const char* kBadDocument = R"(<ParameterSet ID="e"><Indices>
  <Index ID="n1"><vMark>2500</vMark><vJump/></Index>
</Indices></ParameterSet>)";

// Owns the parsed document for the length of a scope. Root() points into it, so the node must not
// be used after this object is gone.
struct XmlDocument {
    explicit XmlDocument(std::string_view text) : doc(CXmlLibWrapper::ParseMemory(text.data(), text.size())) {}
    ~XmlDocument() { CXmlLibWrapper::FreeDoc(doc); }
    xmlNodePtr Root() const { return CXmlLibWrapper::GetRootElement(doc); }
    xmlDocPtr doc;
};

// The arguments are the set, the XML element, the new name, the old name and whether an existing
// set is updated. The steps build on each other: missing input, a new set, an update under the
// same name, a bad document, a missing old set, and last a rename.
TEST_F(ParameterSetsTest, StoreParameterSet)
{
    OpenLocalFile();
    const XmlDocument document(kSetDocument);
    ASSERT_NE(document.Root(), nullptr);
    auto set = std::make_unique<CParameterSet>(&local);
    EXPECT_EQ(Client().StoreParameterSet(set.get(), nullptr, "P5", "", false), CDatabaseClient::kStoreNothingGiven);
    EXPECT_EQ(Client().StoreParameterSet(set.get(), document.Root(), "", "", false),
              CDatabaseClient::kStoreNothingGiven);
    EXPECT_EQ(Client().StoreParameterSet(nullptr, document.Root(), "P5", "", false),
              CDatabaseClient::kStoreNothingGiven);
    EXPECT_TRUE(fileControl->Calls().empty());

    {
        SCOPED_TRACE("new set");
        objects->log.Clear();
        EXPECT_EQ(Client().StoreParameterSet(set.get(), document.Root(), "P5", "", false), CDatabaseClient::kStored);
        // ActualIndex has to come before the values of its index, since it decides where they go.
        // The ID attribute of an Index element is written as PARAMETER_UUID, and the XML comment
        // between the two elements counts as no index: n2 gets number 2.
        EXPECT_EQ(
            objects->log.Calls("SetPropertyW"),
            (Names{"SetPropertyW(UUID, a00000000-0000-4000-8000-00000000000e)", "SetPropertyW(ActualIndex, 1)",
                   "SetPropertyW(PARAMETER_UUID, n1)", "SetPropertyW(vMark, 2500)", "SetPropertyW(vJump, 3000)",
                   "SetPropertyW(ActualIndex, 2)", "SetPropertyW(PARAMETER_UUID, n2)", "SetPropertyW(vMark, 1200)"}));
        // The local database now holds this very object and owns it, so the pointer has to let go
        // without deleting it.
        EXPECT_EQ(local.GetEntry("PSet", "P5"), set.release());
        EXPECT_EQ(fileManager.calls, (Names{"RefreshView()"}));
    }
    EXPECT_EQ(ServerProperty(*fileControl, "PSet", "P5", "UUID"), "a00000000-0000-4000-8000-00000000000e");
    EXPECT_EQ(FileValue("P5", 1, "PARAMETER_UUID"), "n1");
    EXPECT_EQ(FileValue("P5", 2, "PARAMETER_UUID"), "n2");
    EXPECT_EQ(FileValue("P5", 1, "vJump"), "3000");
    EXPECT_EQ(FileValue("P5", 2, "vMark"), "1200");

    {
        SCOPED_TRACE("update, same name");
        fileManager.calls.clear();
        objects->log.Clear();
        CParameterSet* before = LocalSet("P1");
        auto values = std::make_unique<CParameterSet>(&local);
        // With the old and new name equal, the values go to the server's existing set. The object
        // passed in is not taken over, so it stays with its pointer here.
        EXPECT_EQ(Client().StoreParameterSet(values.get(), document.Root(), "P1", "P1", true),
                  CDatabaseClient::kStored);
        EXPECT_TRUE(objects->log.Calls("CreateDbObject").empty());
        // An update keeps the identities the indices already have; n1 and n2 from the document
        // must not reach the server's P1.
        for (const std::string& call : objects->log.calls)
            EXPECT_EQ(call.find("PARAMETER_UUID"), std::string::npos) << call;
        EXPECT_EQ(LocalSet("P1"), before);
        EXPECT_EQ(LocalSet("P1")->GetCount(), 1) << "the local database untouched";
        EXPECT_TRUE(fileManager.calls.empty());
    }
    EXPECT_EQ(FileValue("P1", 2, "vMark"), "1200");

    const XmlDocument bad(kBadDocument);
    fileControl->Clear();
    auto other = std::make_unique<CParameterSet>(&local);
    // The same bad document is tried as a new set and as an update. Both end before a store, and
    // since the set was not taken over, it can be used again for the calls below.
    EXPECT_EQ(Client().StoreParameterSet(other.get(), bad.Root(), "P6", "", false),
              CDatabaseClient::kStoreBadIndexNode);
    EXPECT_EQ(Client().StoreParameterSet(other.get(), bad.Root(), "P1", "P1", true),
              CDatabaseClient::kStoreBadIndexNode);
    EXPECT_TRUE(fileControl->Calls("InsertDbObjectW").empty());
    EXPECT_EQ(ServerProperty(*fileControl, "PSet", "P6", "UUID"), "<none>");
    EXPECT_EQ(LocalSet("P6"), nullptr);

    // The old set has to exist for an update, whether the name changes or not. P4 is nowhere, so
    // neither call may create P6 or P4.
    EXPECT_EQ(Client().StoreParameterSet(other.get(), document.Root(), "P6", "P4", true),
              CDatabaseClient::kStoreNoParameterSet);
    EXPECT_EQ(Client().StoreParameterSet(other.get(), document.Root(), "P4", "P4", true),
              CDatabaseClient::kStoreNoParameterSet);

    // Renamed: the new set stored, then the old one gone on both sides.
    EXPECT_EQ(Client().StoreParameterSet(other.get(), document.Root(), "P6", "P2", true), CDatabaseClient::kStored);
    EXPECT_EQ(LocalSet("P6"), other.release());
    EXPECT_EQ(LocalSet("P2"), nullptr);
    EXPECT_EQ(FileValue("P6", 2, "PARAMETER_UUID"), "n2");
    EXPECT_EQ(ServerProperty(*fileControl, "PSet", "P2", "MaxUsedIndex"), "<none>");
}

// A rename is a store under the new name followed by an erase of the old one. When the store is
// refused, the erase must not follow, or the set would be lost on both sides.
TEST_F(ParameterSetsTest, ARenameTheControllerRefusesKeepsTheOldSet)
{
    OpenOnline();
    FillKnownDatabase(local);
    Client().SetDatabaseControl(DispatchPtr(onlineControl.Get()));
    Client().SetDatabase(&local);
    const XmlDocument document(kSetDocument);
    auto set = std::make_unique<CParameterSet>(&local);
    // Makes the simulated controller answer with an error, so the refusal comes from its side and
    // not from a check in the client.
    sim->SetReadyAnswer(":0 E10101 refused");
    EXPECT_EQ(Client().StoreParameterSet(set.get(), document.Root(), "P7", "P1", true), CDatabaseClient::kStoreFailed);
    // Both flags start with the value the test does not want, so a callback that did not run would
    // fail it.
    bool kept = false;
    bool made = true;
    sim->WithController([&](sim::SimController& controller) {
        kept = controller.Database().GetEntry("PSet", "P1") != nullptr;
        made = controller.Database().GetEntry("PSet", "P7") != nullptr;
    });
    EXPECT_TRUE(kept);
    EXPECT_FALSE(made);
    EXPECT_NE(LocalSet("P1"), nullptr);
    EXPECT_EQ(LocalSet("P7"), nullptr);
    // The old set was not merely put back: its erase was never sent.
    EXPECT_TRUE(onlineControl->Calls("EraseEntryW").empty());
}

}  // namespace
}  // namespace qx::test
