/*
 * Runs the simulated controller's bulk transfers over a raw host connection in both directions. An
 * export answers a command with a header and then numbered blocks that the host accepts or
 * refuses; an import lets the host announce, send and confirm the blocks itself. The fixture
 * helpers hold the plain form of both handshakes, and the tests write the import out by hand where
 * a refusal is the point. Expected bytes are built with the objects' own Store, so wire and
 * persisted form are compared directly. The handshakes are strictly in turn: an answer has to be
 * read before the next part is sent.
 */
#include "core/model/CLens.h"
#include "core/orders/COrder.h"
#include "core/persist/CIStream.h"
#include "core/templatetext/CTemplate.h"
#include "core/model/CKeyValueFile.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "ctrlsim/SimText.h"
#include "tests/ctrlsim/SimTestKit.h"

#include <filesystem>

namespace qx::test {
namespace {

using Dir = sim::SimRecord::Dir;

class CtrlSimBulkTest : public SimFixture {
protected:
    void SetUp() override
    {
        // The host connects to the running simulator, so the start comes first.
        StartSim();
        OpenHost(host);
    }
    // A command whose reply is bulk data; the blocks joined, or a text saying what went wrong.
    std::string Bulk(const std::string& command, bool refuseFirstBlock = false)
    {
        const std::string header = host.Command(command);
        // The added colon closes the last number, so it reads like the fields before it.
        const std::string fields = header + ":";
        sim::FieldReader f(fields);
        const auto keyword = f.Next();
        if (!keyword || *keyword != "Block")
            return "<header " + header + ">";
        const auto size = f.NextNumber();
        const auto count = f.NextNumber();
        const auto total = f.NextNumber();
        // 8190 data bytes and a prefix such as "1:" make 8192, the most one sent block may have.
        if (!size || !count || !total || *size > 8190)
            return "<header " + header + ">";
        std::string joined;
        // Accepts the header; block 1 follows on this answer.
        host.cmd.Send("1");
        for (std::int64_t j = 1; j <= *count; ++j) {
            const std::string prefix = std::to_string(j) + ":";
            // The last block carries the rest: a total of 20000 in blocks of 8190 gives 8190, 8190
            // and 3620.
            const std::size_t length = static_cast<std::size_t>(std::min<std::int64_t>(*size, *total - (j - 1) * *size));
            std::string block = host.cmd.ReadExactly(prefix.size() + length);
            if (block.substr(0, prefix.size()) != prefix)
                return "<block " + std::to_string(j) + ">";
            // A "0" asks for the same block again, and the repeat has to match to the byte, its
            // number included. The block is joined once and accepted below like the others.
            if (refuseFirstBlock && j == 1) {
                host.cmd.Send("0");
                if (host.cmd.ReadExactly(prefix.size() + length) != block)
                    return "<block 1 not repeated>";
            }
            joined += block.substr(prefix.size());
            host.cmd.Send("1");
        }
        // Catches a header whose numbers disagree: two blocks of 8190 join to 16380, not to an
        // announced 20000.
        if (joined.size() != static_cast<std::size_t>(*total))
            return "<total>";
        return joined;
    }
    // Hands the records to the controller as a host's TImport does; false when it refused.
    bool Import(const std::string& data)
    {
        if (!host.cmd.Send("9:TImport:1:") || host.cmd.ReadFrame() != "1")
            return false;
        // Announces a single block of at most 1000000 bytes, so longer data needs the exchange
        // with several blocks that the last test writes out.
        if (!host.cmd.Send("Block:1000000:1:" + std::to_string(data.size()) + ":") || host.cmd.ReadExactly(1) != "1")
            return false;
        if (!host.cmd.Send("1:" + data) || host.cmd.ReadExactly(1) != "1")
            return false;
        // This answer has no length in front, so it is read by its three characters and not as a
        // frame.
        return host.cmd.Send("Ready:") && host.cmd.ReadExactly(3) == ":1:";
    }
    // Bulk and Import both use its cmd connection. A reply that a test leaves unread there would
    // be taken for the start of the next one.
    RawHost host;
};

TEST_F(CtrlSimBulkTest, ExportsTheDatabaseAnObjectALensAndTheTable)
{
    std::string store, templ, lens;
    // A failed ASSERT leaves just this lambda, not the test. The texts not yet filled then stay
    // empty and fail the comparisons below.
    sim->WithController([&](sim::SimController& c) {
        auto* big = new CTextString(&c.Database());
        // 20000 characters need three blocks of 8190, so more blocks follow the one that is
        // refused.
        big->SetText(std::string(20000, 'b'));
        ASSERT_TRUE(c.Database().InsertEntry(big, "Config", "Big"));
        COStream os;
        ASSERT_TRUE(c.Database().Store(os));
        store = os.GetString();
        COStream ts;
        // A single object is exported with its class name in front, which Store doesn't write.
        ts.WriteString("CTemplate:");
        c.Database().GetEntry("Template", "T1")->Store(ts);
        templ = ts.GetString();
        CKeyValueFile file;
        ASSERT_TRUE(file.Read((root + "/comps/b.obj").c_str()));
        CLens l(&c.Database());
        ASSERT_TRUE(CLens::CreateLens(&l, file, false));
        COStream ls;
        ls.WriteString("CLens:");
        l.Store(ls);
        lens = ls.GetString();
    });
    ASSERT_GT(store.size(), 8000u) << "the database spans several blocks";
    EXPECT_EQ(Bulk("TExport:", true), store);
    EXPECT_EQ(Bulk("TExport:Template:T1:"), templ);
    EXPECT_EQ(Bulk("TExport:CLens:LensB:"), lens);
    // By the file's name, as the program asks with "EEPROM"/"LENS_OBJECTIV"; a path is none.
    EXPECT_EQ(Bulk("TExport:CLens:b.obj:"), lens);
    // A folder in front is refused even where the path leads to the real b.obj; c.obj is a bare
    // name with no file behind it.
    for (const std::string& path : std::vector<std::string>{"./b.obj", "../comps/b.obj", root + "/comps/b.obj", "c.obj"})
        EXPECT_EQ(host.Command("TExport:CLens:" + path + ":"), "0 E10103") << path;
    EXPECT_EQ(host.Command("TExport:Template:None:"), "0 E10103");
    // Stands before the GetMorphMatrix request, whose single reply of 2097152 bytes doesn't keep
    // to this limit.
    for (const auto& block : sim->Recorder().Texts("cmd", Dir::Out))
        EXPECT_LE(block.size(), 8192u) << "every block fits one read";

    const std::string table = host.Command("GetMorphMatrix:");
    ASSERT_EQ(table.size(), 2097152u);
    // The length is given because the literal starts with a zero byte; without it the string would
    // be empty.
    EXPECT_EQ(table.substr(0, 8), std::string("\0\x08\0\0\0\x08\0\0", 8));
    // The table is read from lens.tab on request, so removing the file turns the next answer into
    // a bare 0.
    std::filesystem::remove(root + "/Vornalis/lens.tab");
    EXPECT_EQ(host.cmd.Send(Frame("GetMorphMatrix:")) ? host.cmd.ReadExactly(3) : "", "2:0");
}

TEST_F(CtrlSimBulkTest, ImportsObjectsAndTellsTheClients)
{
    // Connected before the import, so that it is there to be told of the change.
    RawHost other;
    OpenHost(other, "Other");
    CTextString note;
    note.SetText("a note");
    COStream os;
    os.WriteString("CTextString:");
    note.Store(os);
    // Category and name come after the object and say where it is filed.
    os.WriteString("Config:Note:");
    const std::string data = os.GetString();

    // The next two headers are answered with "0". The host then repeats the header alone, without
    // a new TImport, and may send the block after the "1".
    sim->RefuseBulkHeaders(2);
    ASSERT_TRUE(host.cmd.Send("9:TImport:1:"));
    EXPECT_EQ(host.cmd.ReadFrame(), "1");
    const std::string header = "Block:1000000:1:" + std::to_string(data.size()) + ":";
    for (const char* answer : {"0", "0", "1"}) {
        ASSERT_TRUE(host.cmd.Send(header));
        EXPECT_EQ(host.cmd.ReadExactly(1), answer);
    }
    ASSERT_TRUE(host.cmd.Send("1:" + data));
    EXPECT_EQ(host.cmd.ReadExactly(1), "1");
    ASSERT_TRUE(host.cmd.Send("Ready:"));
    EXPECT_EQ(host.cmd.ReadExactly(3), ":1:");
    sim->WithController([](sim::SimController& c) {
        // The cast gives null for a missing entry as well as for one of another class, so one
        // check covers both.
        auto* stored = dynamic_cast<CTextString*>(c.Database().GetEntry("Config", "Note"));
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->GetView(), "a note");
    });
    // Cuts off "GetChangesID:", 13 characters. The id is asked for after the import, as the event
    // has to carry the new one.
    const std::string id = host.Command("GetChangesID:").substr(13);
    EXPECT_TRUE(WaitForText("evt", Dir::Out, "DbIntModified:" + id));
    // The importing host gets DbIntModified with the id, the other one a plain DbModified, read
    // here from its own connection.
    EXPECT_EQ(other.evt.ReadFrame(), "DbModified");
}

// A template comes with the extent the host measured: the controller keeps it as it came,
// also after a job marked it, and hands it back so.
TEST_F(CtrlSimBulkTest, AnImportedTemplateKeepsTheExtentItCameWith)
{
    COStream os;
    os.WriteString("CTemplate:");
    {
        // The record of a template measured at (-20, -5) to (31000, 52000).
        const std::string text = "Prompt(5,\"abc\")";
        CTemplate fresh(nullptr, text.c_str(), static_cast<int>(text.size()));
        COStream unmeasured;
        fresh.Store(unmeasured);
        std::string record = unmeasured.GetString();
        // Five zeros with their colons, 11 characters, stand for an unmeasured extent. The text
        // put in their place has the valid flag, then both x limits, then both y limits.
        const std::size_t at = record.find(":0:0:0:0:0:");
        ASSERT_NE(at, std::string::npos) << record;
        record.replace(at, 11, ":1:-20:31000:-5:52000:");
        CIStream is(record);
        CTemplate measured(nullptr);
        // Restoring the edited record and storing it again makes the import data the class's own
        // output, not the text patched by hand.
        measured.Restore(is);
        ASSERT_FALSE(is.fail());
        measured.Store(os);
    }
    os.WriteString("Template:T9:");
    const std::string data = os.GetString();
    // The record up to its uid; the time stamp after it is the import's.
    const std::string stored = data.substr(0, data.find(":V1.1:"));
    // Returns the valid flag and the four limits. If T9 is missing, the zeros stay and differ from
    // the wanted values.
    const auto extentOfT9 = [&] {
        std::vector<std::int32_t> extent(5, 0);
        sim->WithController([&](sim::SimController& c) {
            auto* t = dynamic_cast<CTemplate*>(c.Database().GetEntry("Template", "T9"));
            ASSERT_NE(t, nullptr);
            extent[0] = t->IsExtentValid() ? 1 : 0;
            t->GetExtent(extent[1], extent[2], extent[3], extent[4]);
        });
        return extent;
    };
    // GetExtent gives the lower corner and then the upper one, unlike the record, which pairs the
    // limits by axis.
    const std::vector<std::int32_t> want{1, -20, -5, 31000, 52000};

    ASSERT_TRUE(Import(data));
    EXPECT_EQ(extentOfT9(), want);
    EXPECT_EQ(Bulk("TExport:Template:T9:").substr(0, stored.size()), stored);

    sim->WithController([](sim::SimController& c) {
        auto* order = new COrder(&c.Database());
        order->SetTemplateName("T9");
        order->SetParameterName("P1");
        order->SetConfigName("C1");
        ASSERT_TRUE(c.Database().InsertEntry(order, "Order", "J9"));
        // The order was put in directly and not by a command, so the controller is told here.
        c.DatabaseChanged();
    });
    sim->SetState("Laser ready");
    ASSERT_EQ(host.Command("SyncOrderSelect:J9:"), "1");
    ASSERT_EQ(host.Command("Start:"), "1");
    // The extent is read after the job's end is noted; earlier, the check might see a template
    // that isn't marked yet.
    ASSERT_TRUE(WaitForText("job", Dir::Note, "endjob"));
    sim->AdvanceClock(std::chrono::milliseconds(500));
    EXPECT_EQ(extentOfT9(), want) << "marked";
    EXPECT_EQ(Bulk("TExport:Template:T9:").substr(0, stored.size()), stored);
}

TEST_F(CtrlSimBulkTest, BlocksFollowTheHeaderAndWrongOnesAreRefused)
{
    // 2000001 bytes of one text object: blocks of 1000000, 1000000 and 1.
    CTextString big;
    COStream os;
    os.WriteString("CTextString:");
    big.SetText(std::string(2000001, 'x'));
    big.Store(os);
    os.WriteString("Config:Big:");
    std::string data = os.GetString();
    // Three blocks fit just 2000001 to 3000000 bytes. The names around the text add at least 23 to
    // its 2000001 characters.
    ASSERT_GT(data.size(), 2000000u);
    ASSERT_LE(data.size(), 3000000u);
    ASSERT_TRUE(host.cmd.Send("9:TImport:1:"));
    EXPECT_EQ(host.cmd.ReadFrame(), "1");
    ASSERT_TRUE(host.cmd.Send("Block:1000000:3:" + std::to_string(data.size()) + ":"));
    EXPECT_EQ(host.cmd.ReadExactly(1), "1");
    // Number and data belong together here and only the turn is wrong. The refusal keeps the
    // import open with block 1 still due.
    ASSERT_TRUE(host.cmd.Send("2:" + data.substr(1000000, 1000000)));
    EXPECT_EQ(host.cmd.ReadExactly(1), "0") << "block 2 while 1 is due";
    for (int j = 1; j <= 3; ++j) {
        // Offsets are 0, 1000000 and 2000000; substr shortens the last block to what is left.
        ASSERT_TRUE(host.cmd.Send(std::to_string(j) + ":" + data.substr((j - 1) * 1000000, 1000000)));
        EXPECT_EQ(host.cmd.ReadExactly(1), "1") << j;
    }
    ASSERT_TRUE(host.cmd.Send("Ready:"));
    EXPECT_EQ(host.cmd.ReadExactly(3), ":1:");

    // Announced sizes past the limits close the client.
    for (const std::string& bad : {std::string("Block:99999999:1:99999999:"), std::string("Block:1000000:9999:9999000000:"),
                                   std::string("Block:1000000:1:2000000:")}) {
        // The first two headers add up, as 9999 blocks of 1000000 make 9999000000, but are too
        // large. In the third, one block of 1000000 can't hold 2000000.
        SCOPED_TRACE(bad);
        // A new connection for each header, since the controller closes the one that sent it.
        RawHost h;
        OpenHost(h, "Bad");
        ASSERT_TRUE(h.cmd.Send("9:TImport:1:"));
        EXPECT_EQ(h.cmd.ReadFrame(), "1");
        ASSERT_TRUE(h.cmd.Send(bad));
        EXPECT_TRUE(h.cmd.WaitClosed());
    }
}

}  // namespace
}  // namespace qx::test
