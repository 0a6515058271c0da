// The database, template, object and import operations of the user interface's executor
// through the server: what the file manager, layout editor and operator panel are sent and
// find in the request record, the checks made before, and the files an import leaves.
#include <gtest/gtest.h>

#include "app/datatree/CXmlQxConnectionList.h"

#include <QImage>
#include <filesystem>
#include <fstream>

#include "app/remote/CommandV1.h"
#include "app/remoteexec/CImportOperations.h"
#include "app/shell/ShellMessages.h"
#include "core/graphics/fonts/CodeTable.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/orders/COrder.h"
#include "core/persist/ImportConverter.h"
#include "core/persist/PathHelpers.h"
#include "core/templatetext/CTemplate.h"
#include "tests/app/remoteexec/UICommandsTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace qx::test;
using namespace qx::shell;
namespace fs = std::filesystem;

namespace {

// Builds the expected error telegram: the length of the body as ten digits, then the body. Code 3
// gives ":Error:3:", nine characters, hence "0000000009:Error:3:"; code 32 has one digit more and
// the prefix 0000000010.
std::string Error(int code)
{
    const std::string body = ":Error:" + std::to_string(code) + ":";
    // Ten digits and the closing null fit with room to spare; snprintf would cut a longer text
    // rather than write past the end.
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%010zu", body.size());
    return prefix + body;
}

// The file manager's services, recorded.
class FileFakeUICommands : public FakeUICommands {
public:
    // While false, GetDBName answers "online" with Standard.ydb; when true, "offline" with the
    // display name below.
    bool fileDatabase = false;
    std::string lastConnection;
    // The names SelectConnection() accepts; asking for another one gives error 21.
    std::vector<std::string> connections{"Line 1"};
    // One result for all three Store functions. They note their call even when it is false, so a
    // test can tell a failed store from one never tried.
    bool storeResult = true;
    std::vector<std::string> stores;
    std::string parameterFileDuringStore;
    std::string storedBitmap;
    std::vector<std::string> events;

protected:
    bool IsFileDatabase() override { return fileDatabase; }
    std::string GetDatabaseDisplayName() override { return "Plant.ydb"; }
    std::string GetLastConnectionName() override { return lastConnection; }
    bool SelectConnection(const std::string& name) override
    {
        return std::find(connections.begin(), connections.end(), name) != connections.end();
    }
    bool StoreLogo(const std::string& name, const std::string& path, const std::string& options) override
    {
        stores.push_back("StoreLogo(" + name + "|" + path + "|" + options + ")");
        const std::string parameters = qx::GetDataRoot() + "/ImportParameter.xml";
        parameterFileDuringStore = fs::exists(parameters) ? ReadAll(parameters) : "<none>";
        return storeResult;
    }
    bool StoreScaledBitmap(const std::string& name, const std::string& path, int intensity,
                           const std::string& mode) override
    {
        stores.push_back("StoreScaledBitmap(" + name + "|" + std::to_string(intensity) + "|" + mode + ")");
        // Read within the call, since the import must not leave its working copy behind for a
        // later look.
        storedBitmap = ReadAll(path);
        return storeResult;
    }
    bool StoreTrueTypeFont(const std::string& name, const std::string& path, const std::string& style,
                           const std::string& glyphSet) override
    {
        // The chosen characters are in the code table file and not among the arguments. Its first
        // line, up to the carriage return, is added to the entry, such as 0020 for basic latin;
        // without a carriage return the whole file would be.
        std::string selection = ReadAll(qx::GetDefaultCodeTablePath());
        stores.push_back("StoreTrueTypeFont(" + name + "|" + path + "|" + style + "|" + glyphSet + "|" +
                         selection.substr(0, selection.find('\r')) + ")");
        return storeResult;
    }
    // Kept in events, apart from record, so TakeRecord() does not return it and its order relative
    // to the messages is not checked.
    void SetActualJobName(const std::string& name) override { events.push_back("actual job " + name); }
    void SetOperatorActualJob(const std::string& name) override { events.push_back("operator job " + name); }
};

// The server with the recording executor, a layout editor and a file manager as targets,
// a database with a job "Job" (template text "A") and the default objects; a tmp folder
// as root and data root.
class DatabaseOperations : public ::testing::Test {
protected:
    // Everything the executor points to is set before the server starts, as requests are served
    // from then on. The version request must be acknowledged before a test sends its own commands.
    void SetUp() override
    {
        RegisterWindowLaserCommands();
        RegisterDatabaseCommands();
        qx::SetDataRoot(dataRoot.path().string());
        // Resolves symbolic links, so that the folder is spelled the same in the requests, in the
        // server's path roots and in the expected messages.
        root = fs::canonical(rootDir.path()).string();
        executor.database = &db;
        executor.config = &config;
        executor.m_pMainDlg = mainDlg.id;
        executor.m_pOperationPanel = operatorPanel.id;
        executor.m_pLayoutPanel = layoutPanel.id;
        executor.m_pFilePanel = filePanel.id;
        // These two targets note the record fields at the moment a message arrives. The main
        // window keeps only its own log, which TakeRecord() adds.
        for (FakeTarget* target : {&layoutPanel, &filePanel}) {
            target->onMessage = [this](unsigned msg) { record.push_back(Snapshot(msg)); };
        }
        const std::string text = "A";
        // The 1 is the length of the text "A".
        ASSERT_TRUE(db.InsertEntry(new CTemplate(&db, text.c_str(), 1), "Template", "T"));
        auto* job = new COrder(&db);
        // The link from the job to its text goes by name: "Job" leads to template "T" and so to
        // "A".
        job->SetTemplateName("T");
        ASSERT_TRUE(db.InsertEntry(job, "Order", "Job"));
        // Has no template name, so the job is found but its text is not; the text commands answer
        // with error 7.
        ASSERT_TRUE(db.InsertEntry(new COrder(&db), "Order", "Bare"));
        ASSERT_TRUE(db.InsertEntry(new CParameterSet(&db), "PSet", "Paper"));
        ASSERT_TRUE(db.InsertEntry(new CProductConf(&db), "Product", "Ostvalen"));
        // Only the entry's presence counts for the checks.
        ASSERT_TRUE(db.InsertEntry(new CTemplate(&db), "Logo", "L1"));

        RemoteServerOptions options;
        basePort = FreePort();
        options.settings.basePort = basePort;
        options.settings.waitSeconds = 20;
        options.settings.pathRoots = {root};
        options.executor = &executor;
        options.clients = &clients;
        options.startEvent = &start;
        options.showMessage = [](std::string_view) {};
        server.Start(options);
        start.Set();
        ASSERT_TRUE(client.Connect(basePort));
        ASSERT_EQ(Ask(":Version:3:"), kAck);
    }
    // The client and the server end before the shared settings change. Data root and converter
    // setup belong to the process, not to the fixture, and would otherwise carry over into the
    // next test. The last check covers each test of this fixture: no call may have been counted as
    // off the user-interface thread.
    void TearDown() override
    {
        client.Close();
        server.Stop();
        qx::SetDataRoot({});
        qx::SetConverterSetup({});
        EXPECT_EQ(executor.check.offUiThread, 0);
    }
    // Sends one request and returns the whole reply telegram, or an empty string if it could not
    // be sent. The request waits in a second thread while this one serves the messages the command
    // needs; done from a single thread, the command would wait for a thread that is itself waiting
    // for the reply.
    std::string Ask(const std::string& body)
    {
        std::string reply;
        // Stays set once set, so a reply that arrives before Serve() begins to wait is not missed.
        qx::platform::SyncEvent done(qx::platform::SyncEvent::Mode::ManualReset, false);
        std::thread asker([&] {
            if (client.Request(body))
                reply = client.ReadTelegram(std::chrono::seconds(8));
            done.Set();
        });
        // One second longer than the read above, so a reply that never comes ends the reading
        // first and the messages are served until then.
        UICommandsServer::Serve(done, std::chrono::seconds(9));
        // Besides ending the thread, this makes reply readable here, as it was written there.
        asker.join();
        return reply;
    }
    // The message and the record fields its handler reads.
    std::string Snapshot(unsigned msg)
    {
        // A reference to the live record, so the text must be built while the message is being
        // handled; the next request overwrites the same fields. The text starts with the message
        // number, followed by the fields separated by bars, as in "1285 New|Paper|Ostvalen|0".
        const FileFakeUICommands& e = executor;
        switch (msg) {
        case WM_QX_CREATE_DATABASE:
            return "1318 " + e.m_strPath + "|" + e.m_strLaserName + "|" + e.m_strHeadName + "|" + e.m_strLensName +
                   "|" + std::to_string(e.m_bInteractive);
        case WM_QX_GET_OBJECT_NAMES:
            return "1314 " + e.m_strSide + "|" + e.m_strName;
        // Both messages hand over a text for a job, so they share one format and only the number
        // tells them apart: 1287 reloads the order, 1306 loads the text.
        case WM_QX_RELOAD_ORDER:
        case WM_QX_LOAD_TEMPLATE_TEXT:
            return std::to_string(msg) + " " + e.m_strName + "|" + e.m_strTemplateText + "|" +
                   std::to_string(e.m_bAppendText);
        case WM_QX_CREATE_TEMPLATE:
            return "1285 " + e.m_strName + "|" + e.m_strParameterSetName + "|" + e.m_strConfigName + "|" +
                   std::to_string(e.m_bFlag0);
        case WM_QX_DELETE_DB_OBJECT:
            return "1293 " + e.m_strCategory + "|" + e.m_strName;
        default:
            return std::to_string(msg);
        }
    }
    // Messages of the main window, operator panel, layout editor and file manager, in order per target.
    std::vector<std::string> TakeRecord()
    {
        // Takes and empties, so each call returns only what came since the last one. Main window
        // entries are put after the others whatever the real sequence was; an expected list
        // therefore proves the order within a target, not between the main window and a panel.
        std::vector<std::string> taken;
        taken.swap(record);
        for (const std::string& entry : mainDlg.Log())
            taken.push_back("main " + entry);
        mainDlg.Clear();
        return taken;
    }

    TempDir dataRoot, rootDir;
    std::string root;
    // Declared before the targets below, which are built with its check member.
    FileFakeUICommands executor;
    FakeTarget mainDlg{executor.check, "main"};
    FakeTarget operatorPanel{executor.check, "operator"};
    FakeTarget layoutPanel{executor.check, "layout"};
    FakeTarget filePanel{executor.check, "files"};
    std::vector<std::string> record;
    CPerDatabase db;
    CQxConfig config;
    int basePort = 0;
    // Passed to the server as its start event and set right after Start(); being manual-reset, it
    // then stays set.
    qx::platform::SyncEvent start{qx::platform::SyncEvent::Mode::ManualReset};
    // The clients' list the sessions join; it outlives the server.
    CXmlQxConnectionList clients;
    RemoteControlServerThread server;
    // Declared last and so destroyed first, before the server it talks to.
    RawClient client;
};

using Strings = std::vector<std::string>;

}  // namespace

// Named components arrive with the interactive field at 1, blank ones as empty strings with 0,
// although the request's first field is 1 both times. Without a controller link nothing is sent.
// An error from the file manager becomes error 1, and here the main window still gets its 1283.
TEST_F(DatabaseOperations, CreateDatabaseHandsTheFileAndComponentsToTheFileManager)
{
    TempDir work;
    // One small file per component, each with the name that the request uses: L, H and O.
    fs::create_directories(work.path() / "comps");
    WriteAll(work.file("comps/l.las"), "[LAS]\nNAME:L\n");
    WriteAll(work.file("comps/h.hd"), "[HD]\nNAME:H\n");
    WriteAll(work.file("comps/o.obj"), "[OBJ]\nNAME:O\n");
    CommandV1::SetWorkingDirectory(work.path().string());
    EXPECT_EQ(Ask(":CreateDatabase:1:L:H:O:" + root + "/n.ydb:"), kAck);
    EXPECT_EQ(TakeRecord(), (Strings{"1318 " + root + "/n.ydb|L|H|O|1", "main 1283(0)"}));
    executor.control.connected = false;
    EXPECT_EQ(Ask(":CreateDatabase:1: : : :" + root + "/n.ydb:"), Error(3));
    EXPECT_TRUE(TakeRecord().empty());
    executor.control.connected = true;
    filePanel.answers[WM_QX_CREATE_DATABASE] = 1;
    EXPECT_EQ(Ask(":CreateDatabase:1: : : :" + root + "/n.ydb:"), Error(1));
    EXPECT_EQ(TakeRecord(), (Strings{"1318 " + root + "/n.ydb||||0", "main 1283(0)"}));
    // The working directory is set for the whole process, and TearDown() does not reset it.
    CommandV1::SetWorkingDirectory({});
}

TEST_F(DatabaseOperations, ListsAndNames)
{
    // Replaces the callback from SetUp(), so it has to note the message itself before it plays the
    // file manager's part and leaves the list in the record.
    filePanel.onMessage = [this](unsigned msg) {
        record.push_back(Snapshot(msg));
        if (msg == WM_QX_GET_OBJECT_NAMES)
            executor.m_strValue = executor.m_strName == "Job" ? "2:B:A" : "";
    };
    // The command's "template" reaches the file manager as "Job". The value it leaves, the count
    // and then the names, goes into the reply as it is; an empty value is answered as a count of
    // 0.
    EXPECT_EQ(Ask(":GetObjectNames:offline:template:"), "0000000023:SendObjectNames:2:B:A:");
    EXPECT_EQ(TakeRecord(), (Strings{"1314 offline|Job"}));
    EXPECT_EQ(Ask(":GetObjectNames:offline:logo:"), "0000000019:SendObjectNames:0:");
    // The file manager's 5 does not pass through: this command turns it into error 1, unlike the
    // delete and import commands, which hand on the code they get.
    filePanel.answers[WM_QX_GET_OBJECT_NAMES] = 5;
    EXPECT_EQ(Ask(":GetObjectNames:offline:logo:"), Error(1));
    executor.control.connected = false;
    EXPECT_EQ(Ask(":GetObjectNames:online:logo:"), Error(3));

    // The controller link is still off from the step before, so this also shows that the name is
    // answered without it.
    EXPECT_EQ(Ask(":GetDBName:"), "0000000032:SendDBName:online:Standard.ydb:");
    executor.fileDatabase = true;
    EXPECT_EQ(Ask(":GetDBName:"), "0000000030:SendDBName:offline:Plant.ydb:");

    // Drops the messages of the name lists above, which would spoil the check for an empty record.
    TakeRecord();
    // No name in the request and no last connection to fall back on gives error 3; a name that
    // cannot be selected gives 21. In neither case is a message sent.
    EXPECT_EQ(Ask(":ConnectOnlineDB:"), Error(3));
    EXPECT_TRUE(TakeRecord().empty());
    EXPECT_EQ(Ask(":ConnectOnlineDB:No such line:"), Error(21));
    EXPECT_TRUE(TakeRecord().empty());
    // With a last connection known, the same request without a name uses it and leaves it in
    // m_strName for the file manager.
    executor.lastConnection = "Line 1";
    EXPECT_EQ(Ask(":ConnectOnlineDB:"), kAck);
    EXPECT_EQ(executor.m_strName, "Line 1");
    EXPECT_EQ(TakeRecord(), (Strings{"1281", "main 1283(0)"}));
    // The file manager does not know the name: that error, nothing refreshed.
    filePanel.answers[WM_QX_CONNECT_ONLINE_DB] = 21;
    EXPECT_EQ(Ask(":ConnectOnlineDB:Line 1:"), Error(21));
    EXPECT_EQ(TakeRecord(), (Strings{"1281"}));
}

// Adding text to a job that is not the running one sends old and new text joined by a line end,
// "A" and "B" as "A\nB". For the actual job while online only the new part is sent, with another
// message, and the operator panel's job is set as well. The fake editor changes nothing in the
// database, which is why the text read back later is still "A".
TEST_F(DatabaseOperations, TemplateText)
{
    EXPECT_EQ(Ask(":AddTemplateText:Job:B:"), kAck);
    EXPECT_EQ(TakeRecord(), (Strings{"1287 Job|A\nB|1"}));
    executor.online = true;
    executor.actualJob = "Job";
    EXPECT_EQ(Ask(":AddTemplateText:Job:B:"), kAck);
    EXPECT_EQ(TakeRecord(), (Strings{"1306 Job|B|1", "main 1301(1)"}));
    EXPECT_EQ(executor.events, (Strings{"operator job Job"}));
    executor.online = false;
    // Everything after the job name is text, so a colon in it does not split it: "x:y\nz" arrives
    // whole. Only the telegram's closing colon is taken off.
    EXPECT_EQ(Ask(":SetTemplateText:Job:x:y\nz:"), kAck);
    EXPECT_EQ(TakeRecord(), (Strings{"1287 Job|x:y\nz|1"}));
    EXPECT_EQ(Ask(":SetTemplateText:Missing:x:"), Error(7));
    EXPECT_EQ(Ask(":AddTemplateText:Bare:x:"), Error(7));
    // The editor's code is passed on unchanged as the reply.
    layoutPanel.answers[WM_QX_RELOAD_ORDER] = 28;
    EXPECT_EQ(Ask(":SetTemplateText:Job:x:"), Error(28));
    EXPECT_EQ(TakeRecord(), (Strings{"1287 Job|x|1"}));

    EXPECT_EQ(Ask(":GetTemplateText:Job:"), "0000000016:TemplateText:A:");
    EXPECT_EQ(Ask(":GetTemplateText:Bare:"), Error(7));
    EXPECT_EQ(Ask(":GetTemplateText:Missing:"), Error(7));

    // In mode 0 a job that exists already is refused with 4. A missing configuration gives 6 and a
    // missing parameter set 5, all before the editor hears of the request.
    EXPECT_EQ(Ask(":CreateTemplate:Job:Paper:Ostvalen:0:"), Error(4));
    EXPECT_EQ(Ask(":CreateTemplate:New:Paper:None:0:"), Error(6));
    EXPECT_EQ(Ask(":CreateTemplate:New:None:Ostvalen:0:"), Error(5));
    EXPECT_TRUE(TakeRecord().empty());
    // The last field tells the editor whether the job was there: the mode that may overwrite
    // makes a new job of a new name, which the file manager must be told of.
    EXPECT_EQ(Ask(":CreateTemplate:New:Paper:Ostvalen:1:"), kAck);
    EXPECT_EQ(TakeRecord(), (Strings{"1285 New|Paper|Ostvalen|0"}));
    EXPECT_EQ(Ask(":CreateTemplate:Job:Paper:Ostvalen:1:"), kAck);
    EXPECT_EQ(TakeRecord(), (Strings{"1285 Job|Paper|Ostvalen|1"}));
    executor.database = nullptr;
    EXPECT_EQ(Ask(":CreateTemplate:New:Paper:Ostvalen:1:"), Error(3));
}

TEST_F(DatabaseOperations, DeletingObjects)
{
    // This font name is refused with a code of its own, 32, while an unknown font gives 10.
    EXPECT_EQ(Ask(":DeleteFont:STAND-1L:"), "0000000010:Error:32:");
    EXPECT_EQ(Ask(":DeleteLogo:None:"), Error(9));
    EXPECT_EQ(Ask(":DeleteFont:None:"), Error(10));
    EXPECT_EQ(Ask(":DeleteParameterSet:None:"), Error(5));
    EXPECT_TRUE(TakeRecord().empty());
    // A refusal by the file manager is passed on as it is, and neither the 1284 nor the main
    // window's 1283 follows.
    filePanel.answers[WM_QX_DELETE_DB_OBJECT] = 19;
    EXPECT_EQ(Ask(":DeleteLogo:L1:"), Error(19));
    EXPECT_EQ(TakeRecord(), (Strings{"1293 Logo|L1"}));
    filePanel.answers.clear();
    // The logo is still in the database, since only its presence was checked and the fake file
    // manager removes nothing. This time the delete succeeds and the refresh messages follow.
    EXPECT_EQ(Ask(":DeleteLogo:L1:"), kAck);
    EXPECT_EQ(TakeRecord(), (Strings{"1293 Logo|L1", "1284", "main 1283(0)"}));
}

TEST_F(DatabaseOperations, ImportAiSetsTheDensityOnlyWhileTheLogoIsStored)
{
    const std::string parameters = dataRoot.file("ImportParameter.xml");
    // The text after the closing tag is there on purpose: it is cut off in the version used during
    // the store, so finding it again afterwards proves that the old file came back byte for byte.
    const std::string fixture =
        "<ImportParameter>\r\n<cnv><density>1200</density></cnv>\r\n</ImportParameter>\r\njunk";
    WriteAll(parameters, fixture);
    WriteAll(root + "/logo.ai", "%!PS");
    // The parameter file must be restored whether the store succeeds or fails; only success sends
    // the refresh messages.
    for (const bool stored : {true, false}) {
        executor.storeResult = stored;
        executor.stores.clear();
        EXPECT_EQ(Ask(":ImportAi:L1:-f plot-ai:" + root + "/logo.ai:2400:"), stored ? kAck : Error(3));
        EXPECT_EQ(executor.stores, (Strings{"StoreLogo(L1|" + root + "/logo.ai|-f plot-ai)"}));
        EXPECT_EQ(executor.parameterFileDuringStore,
                  "<ImportParameter>\r\n<cnv><density>2400</density></cnv>\r\n</ImportParameter>");
        EXPECT_EQ(ReadAll(parameters), fixture);
        EXPECT_FALSE(fs::exists(dataRoot.file("pstoedit/aiimport.cmd")));
        EXPECT_EQ(TakeRecord(), (stored ? Strings{"1284", "main 1283(0)"} : Strings{}));
    }
    executor.storeResult = true;
    // Without a density the parameter file is used as it stands, even with the text after its
    // closing tag.
    EXPECT_EQ(Ask(":ImportAi:L1:-f plot-ai:" + root + "/logo.ai:"), kAck);
    EXPECT_EQ(executor.parameterFileDuringStore, fixture);
    EXPECT_EQ(TakeRecord(), (Strings{"1284", "main 1283(0)"}));
    // Started from the program folder's default when the data root has none; no copy stays.
    fs::remove(parameters);
    std::string program;
    ASSERT_TRUE(GetProgramDirectory(program));
    const std::string installed = program + "/ImportParameter.xml";
    WriteAll(installed, "<ImportParameter><density>1200</density></ImportParameter>");
    EXPECT_EQ(Ask(":ImportAi:L1:-f plot-ai:" + root + "/logo.ai:5000:"), kAck);
    EXPECT_EQ(executor.parameterFileDuringStore, "<ImportParameter><density>5000</density></ImportParameter>");
    // The data root had no file before, so restoring means removing the one made for the store.
    EXPECT_FALSE(fs::exists(parameters));
    EXPECT_EQ(ReadAll(installed), "<ImportParameter><density>1200</density></ImportParameter>");
    fs::remove(installed);
    // Without a parameter file the density cannot be set: a failed store, nothing left behind.
    executor.stores.clear();
    // Answers with the same error 3 as a failed store, but the empty list shows that StoreLogo()
    // was not called.
    EXPECT_EQ(Ask(":ImportAi:L1:-f plot-ai:" + root + "/logo.ai:3000:"), Error(3));
    EXPECT_TRUE(executor.stores.empty());
    EXPECT_FALSE(fs::exists(parameters));
}

// An empty second text marks input that must be refused: no density element, no opening root tag
// or no closing one. The call then returns false and the file keeps its content. In accepted input
// an empty density is filled in, whatever follows the closing tag is dropped, and an XML
// declaration ends with "\r\n" even where the input had "\n".
TEST(ImportParameterFile, OnlyTheDensityChanges)
{
    TempDir dir;
    const std::pair<std::string, std::string> cases[] = {
        {"<ImportParameter>\r\n<density>1200</density>\r\n</ImportParameter>\r\njunk",
         "<ImportParameter>\r\n<density>3000</density>\r\n</ImportParameter>"},
        {"<?xml version=\"1.0\"?>\n<ImportParameter><a x=\"1\"/><density></density></ImportParameter>",
         "<?xml version=\"1.0\"?>\r\n<ImportParameter><a x=\"1\"/><density>3000</density></ImportParameter>"},
        {"<ImportParameter><dpi>1</dpi></ImportParameter>", ""},
        {"<density>1200</density></ImportParameter>", ""},
        {"<ImportParameter><density>1200</density>", ""},
    };
    for (const auto& [before, after] : cases) {
        WriteAll(dir.file("ImportParameter.xml"), before);
        EXPECT_EQ(CImportOperations::WriteImportParameter(dir.path().string(), 3000), !after.empty()) << before;
        EXPECT_EQ(ReadAll(dir.file("ImportParameter.xml")), after.empty() ? before : after) << before;
    }
    // A folder that does not exist gives false as well.
    EXPECT_FALSE(CImportOperations::WriteImportParameter(dir.file("missing"), 3000));
}

TEST_F(DatabaseOperations, ImportBmpStoresAnUncompressedCopyAndKeepsTheTemporaryFolder)
{
    std::string temp;
    ASSERT_TRUE(GetTempDirectory(temp));
    // A threshold different from the 128 in the request, so that the check below would notice if
    // the import overwrote it.
    ASSERT_TRUE(WriteThreshold(77));
    // A file the import did not make; clearing the whole temporary folder would delete it.
    WriteAll(temp + "/other-import.ai", "keep");
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(image.save(QString::fromStdString(root + "/logo.png"), "PNG"));
    EXPECT_EQ(Ask(":ImportBmp:L2:3:128:" + root + "/logo.png:"), kAck);
    // The request gives the mode before the intensity, the store call the other way round, hence
    // 128 before 3.
    EXPECT_EQ(executor.stores, (Strings{"StoreScaledBitmap(L2|128|3)"}));
    const std::string& bmp = executor.storedBitmap;
    // The two headers of a bitmap file take 14 and 40 bytes, 54 together. Being an assertion, it
    // stops the test before the accesses at 28 and 30 could go past the end.
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // The image was made with 32 bits per pixel, so 24 shows that it was converted and not just
    // written out again.
    EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(bmp[28])), 24);  // bits per pixel
    EXPECT_EQ(bmp.substr(30, 4), std::string(4, '\0'));                    // no compression
    EXPECT_EQ(TakeRecord(), (Strings{"1284", "main 1283(0)"}));
    int threshold = 0;
    EXPECT_TRUE(qx::ReadThreshold(threshold));
    EXPECT_EQ(threshold, 77);
    EXPECT_EQ(ReadAll(temp + "/other-import.ai"), "keep");
    // A name that starts with "remote-" would be found at position 0; npos means that no working
    // file of that kind is left.
    for (const auto& entry : fs::directory_iterator(temp))
        EXPECT_EQ(entry.path().filename().string().rfind("remote-", 0), std::string::npos) << entry.path();

    executor.stores.clear();
    WriteAll(root + "/text.png", "not an image");
    // A file that cannot be read as an image gives error 1 before any store, while a store that
    // fails gives 3.
    EXPECT_EQ(Ask(":ImportBmp:L3:3:128:" + root + "/text.png:"), Error(1));
    EXPECT_TRUE(executor.stores.empty());
    executor.storeResult = false;
    EXPECT_EQ(Ask(":ImportBmp:L2:3:128:" + root + "/logo.png:"), Error(3));
}

TEST_F(DatabaseOperations, ImportTTFDefaultsAndGlyphSets)
{
    WriteAll(root + "/f.ttf", "font");
    // Without style and glyph set the store gets "Regular" and "All glyphs", and the code table
    // starts at 0000.
    EXPECT_EQ(Ask(":ImportTTF:F:" + root + "/f.ttf:"), kAck);
    EXPECT_EQ(Ask(":ImportTTF:F:" + root + "/f.ttf:Bold:basic latin:"), kAck);
    // An unknown block is no error: the name goes on unchanged, but the table starts at 0020 as
    // for basic latin.
    EXPECT_EQ(Ask(":ImportTTF:F:" + root + "/f.ttf:Bold:no such block:"), kAck);
    const std::string file = root + "/f.ttf";
    EXPECT_EQ(executor.stores, (Strings{"StoreTrueTypeFont(F|" + file + "|Regular|All glyphs|0000)",
                                        "StoreTrueTypeFont(F|" + file + "|Bold|basic latin|0020)",
                                        "StoreTrueTypeFont(F|" + file + "|Bold|no such block|0020)"}));
    executor.storeResult = false;
    // A failed font store has its own code, 20, where logos and bitmaps give 3.
    EXPECT_EQ(Ask(":ImportTTF:F:" + root + "/f.ttf:"), Error(20));
}

// Unknown and empty names fall back to 5, the index of "Basic Latin", so the result does not tell
// whether a name was known. This is why the unknown block in the font import above is stored with
// the same table.
TEST(GlyphSets, NamesWithoutRegardToCase)
{
    const std::pair<const char*, int> cases[] = {
        {"All glyphs", 0}, {"ALL GLYPHS", 0}, {"Basic Multilingual Plane", 1}, {"basic latin", 5},
        {"Basic Latin", 5}, {"no such block", 5}, {"", 5},
    };
    for (const auto& [name, index] : cases)
        EXPECT_EQ(CImportOperations::GlyphSetIndex(name), index) << name;
}

TEST_F(DatabaseOperations, ImportTraceHandsTheCheckedOptionsAsSeparateArguments)
{
    const std::string arguments = dataRoot.file("arguments.txt");
    // Stands in for the real converter. The script puts the path of arguments.txt between single
    // quotes, so the data root's path must not contain one itself.
    const std::string converter = dataRoot.file("fake-converter.sh");
    // Notes its arguments one a line and writes the output file (its last argument).
    WriteAll(converter, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + arguments +
                            "'\nfor a in \"$@\"; do last=\"$a\"; done\necho traced > \"$last\"\n");
    // The script can only be started as a program with the execute right, which a newly written
    // file does not normally have.
    fs::permissions(converter, fs::perms::owner_all);
    qx::SetConverterSetup({"", converter, std::chrono::seconds(10)});
    WriteAll(root + "/a.bmp", "BM");
    EXPECT_EQ(Ask(":ImportTrace:L1:-F PIXELTRACE -DPI 300:" + root + "/a.bmp:"), kAck);
    const std::string seen = ReadAll(arguments);
    // Compares only what comes before the first path under root. One word a line shows that "-DPI
    // 300" arrived as two arguments and not as one string.
    EXPECT_EQ(seen.substr(0, seen.find(root)), "-F\nPIXELTRACE\n-DPI\n300\n");
    ASSERT_EQ(executor.stores.size(), 1u);
    // What is stored is the converter's output file, not the bitmap from the request, and the
    // options after it are empty.
    EXPECT_NE(executor.stores[0].find("/__bmptmp.ai|)"), std::string::npos) << executor.stores[0];
    EXPECT_FALSE(fs::exists(dataRoot.file("pstoedit/aiimport.cmd")));

    // Removed so that its absence after the next request proves that the converter was not
    // started: the option -gs is refused with error 2 beforehand.
    fs::remove(arguments);
    EXPECT_EQ(Ask(":ImportTrace:L1:-gs /bin/sh:" + root + "/a.bmp:"), Error(2));
    EXPECT_FALSE(fs::exists(arguments));
    EXPECT_FALSE(fs::exists(dataRoot.file("pstoedit/aiimport.cmd")));
}

TEST_F(DatabaseOperations, SelectionJobsAndTransfersSendTheirMessages)
{
    WriteAll(root + "/in.xml", "<x/>");
    // Plays the operator panel, which answers by filling in the record. Its messages are not part
    // of TakeRecord(), so the row for GetActualTemplateName expects none.
    operatorPanel.onMessage = [this](unsigned msg) {
        if (msg == WM_QX_GET_ACTUAL_TEMPLATE_NAME)
            executor.m_strActualTemplate = "Other";
    };
    executor.actualJob = "Job";
    const struct {
        std::string request, reply;
        Strings messages;
    } cases[] = {
        {":SelectDatabase:offline:", kAck, {"1317", "main 1283(0)"}},
        {":SaveDatabase:actual:", kAck, {"1316"}},
        {":SetActualTemplate:Job:", kAck, {"1288", "main 1301(0)"}},
        {":SetActualTemplate:Missing:", Error(7), {}},
        {":GetActualTemplateName:", "0000000030:ActualTemplateName:Job:Other:", {}},
        {":DeleteTemplate:Bare:", kAck, {"1292", "1284", "main 1283(0)"}},
        {":DeleteTemplate:Missing:", Error(7), {}},
        {":ImportDBObject:L:logo:1:" + root + "/in.xml:", kAck, {"1326", "main 1283(0)"}},
        {":ExportDBObject:T:template:0:" + root + "/out.xml:", kAck, {"1327", "main 1283(0)"}},
        {":ImportTemplate:T:1:0:1:0:1:" + root + "/in.xml:", kAck, {"1337", "main 1283(0)"}},
    };
    // The rows share one executor and run in order. ImportTemplate has to stay last, because the
    // checks after the loop read the fields it leaves in the record.
    for (const auto& c : cases) {
        EXPECT_EQ(Ask(c.request), c.reply) << c.request;
        EXPECT_EQ(TakeRecord(), c.messages) << c.request;
    }
    // One event only: the request for the missing job failed before the actual job was set.
    EXPECT_EQ(executor.events, (Strings{"actual job Job"}));
    EXPECT_EQ(executor.m_strObjectName, "T");
    EXPECT_EQ(executor.m_strPath, root + "/in.xml");
    // The request alternates 1 and 0, so two neighbouring flags that changed places would show.
    EXPECT_EQ((Strings{std::to_string(executor.m_bFlag0), std::to_string(executor.m_bFlag1),
                       std::to_string(executor.m_bFlag2), std::to_string(executor.m_bFlag3),
                       std::to_string(executor.m_bFlag4)}),
              (Strings{"1", "0", "1", "0", "1"}));

    // The file manager's codes pass unchanged and no refresh follows.
    filePanel.answers[WM_QX_IMPORT_DB_OBJECT] = 57;
    EXPECT_EQ(Ask(":ImportDBObject:L:logo:0:" + root + "/in.xml:"), Error(57));
    EXPECT_EQ(TakeRecord(), (Strings{"1326"}));
    filePanel.answers[WM_QX_SELECT_DATABASE] = 1;
    EXPECT_EQ(Ask(":SelectDatabase:offline:"), Error(1));
    executor.control.connected = false;
    EXPECT_EQ(Ask(":SaveDatabase:online:"), Error(3));
    // With a file database and no controller link the reply holds the job alone, without the
    // operator panel's "Other".
    executor.fileDatabase = true;
    EXPECT_EQ(Ask(":GetActualTemplateName:"), "0000000024:ActualTemplateName:Job:");
}
