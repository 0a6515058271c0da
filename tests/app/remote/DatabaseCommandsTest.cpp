// The database, template, object and import commands through the server in process:
// what each request reaches of the executor, or the error it is answered with; paths
// kept under the configured roots, converter options under the allow-list.
#include <gtest/gtest.h>

#include "app/datatree/CXmlQxConnectionList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "app/remote/CommandV1.h"
#include "app/remote/ConverterOptions.h"
#include "app/remote/IDatabaseCommands.h"
#include "app/remote/IImportCommands.h"
#include "app/remote/RemotePathPolicy.h"
#include "tests/app/remote/RemoteTestSupport.h"
#include "tests/support/ResourceBounds.h"
#include "tests/support/SanitizerScale.h"
#include "tests/support/TestSupport.h"

using namespace qx::test;

namespace {

// Sends database, template, object and import telegrams to a running server and checks both ends
// of each: the reply bytes and the executor call that came of it. The fixture's SetUp builds the
// folders, starts the server on a recording executor and connects one raw client. A test then
// calls Ask, which waits for the reply, and after it Last, which returns the recorded call and
// empties the record; in this order a refused request shows as an empty string. Expand puts the
// real folders into the table rows. The converter options, the density tail and the path policy
// are also tested directly, without a server.
std::string Join(std::initializer_list<std::string> parts)
{
    std::string text;
    // The bar is added only once text holds something, so empty arguments after the first still
    // show: {"Job", "", "0", "1"} gives "Job||0|1". An empty first argument leaves no trace: {"",
    // "x"} gives just "x".
    for (const std::string& part : parts)
        text += (text.empty() ? "" : "|") + part;
    return text;
}

// Notes every operation with its arguments; answers `result` and the text.
class RecordingExecutor : public StubExecutor,
                          public qx::remote::IDatabaseCommands,
                          public qx::remote::IImportCommands {
public:
    // The object names itself as the handler of both topics, so database and import requests
    // arrive at the overrides below, while the rest stays with StubExecutor.
    RecordingExecutor() { SetTopics({.database = this, .imports = this}); }

    int ConnectOnlineDB(const std::string& name) override { return Note("ConnectOnlineDB", {name}); }
    int ConnectOfflineDB(const std::string& path) override { return Note("ConnectOfflineDB", {path}); }
    int SelectDatabase(const std::string& side) override { return Note("SelectDatabase", {side}); }
    int SaveDatabase(const std::string& side) override { return Note("SaveDatabase", {side}); }
    int CreateDatabase(const std::string& path, int overwrite, const std::string& laser, const std::string& head,
                       const std::string& lens) override
    {
        return Note("CreateDatabase", {path, std::to_string(overwrite), laser, head, lens});
    }
    int GetDBName(std::string& out) override { return Text("GetDBName", {}, out); }
    int CreateTemplate(const std::string& name, const std::string& pset, const std::string& conf, int mode) override
    {
        return Note("CreateTemplate", {name, pset, conf, std::to_string(mode)});
    }
    int SetActualTemplate(const std::string& name) override { return Note("SetActualTemplate", {name}); }
    int GetActualTemplateName(std::string& out) override { return Text("GetActualTemplateName", {}, out); }
    int DeleteTemplate(const std::string& name) override { return Note("DeleteTemplate", {name}); }
    // Three commands end here. SetTemplateText and ImportTemplateText come with append 0,
    // AddTemplateText with 1; normalise is 1 in each expected call. The body is copied into a
    // string because a view does not keep its characters alive for the later comparison.
    int SetTemplateText(const std::string& name, std::string_view body, int append, int normalise) override
    {
        return Note("SetTemplateText", {name, std::string(body), std::to_string(append), std::to_string(normalise)});
    }
    int GetTemplateText(const std::string& name, std::string& out) override
    {
        return Text("GetTemplateText", {name}, out);
    }
    // The category is the executor's word and not the one in the request: "template" arrives as
    // "Job", "parameter" as "PSet" and "configuration" as "Product".
    int GetObjectNames(const std::string& side, const std::string& category, std::string& out) override
    {
        return Text("GetObjectNames", {side, category}, out);
    }
    int DeleteDbObject(const std::string& category, const std::string& name) override
    {
        return Note("DeleteDbObject", {category, name});
    }
    // For import and export the request's "template" arrives as "Template", where the listing and
    // copying commands pass "Job". The expected calls in the table depend on this difference.
    int ImportDBObject(const std::string& name, const std::string& category, int overwrite,
                       const std::string& path) override
    {
        return Note("ImportDBObject", {name, category, std::to_string(overwrite), path});
    }
    int ExportDBObject(const std::string& name, const std::string& category, int overwrite,
                       const std::string& path) override
    {
        return Note("ExportDBObject", {name, category, std::to_string(overwrite), path});
    }
    // The five numbers are written without bars between them, so a request with 1:0:1:0:1 is
    // recorded as 10101.
    int ImportTemplate(const std::string& name, int a, int b, int c, int d, int e, const std::string& path) override
    {
        return Note("ImportTemplate", {name, std::to_string(a) + std::to_string(b) + std::to_string(c) +
                                                 std::to_string(d) + std::to_string(e),
                                       path});
    }
    // A density of -1 means that the request named none; the number itself is split from the path
    // by CommandV1::SplitImportAiTail.
    int ImportAi(const std::string& name, const std::string& options, const std::string& path, int density) override
    {
        return Note("ImportAi", {name, options, path, std::to_string(density)});
    }
    int ImportLogoFile(const std::string& name, const std::string& path) override
    {
        return Note("ImportLogoFile", {name, path});
    }
    // The request has the two values before the path and in the other order: "L:1:256:<path>" is
    // recorded as L|<path>|256|1, with 256 as the intensity and 1 as the mode.
    int ImportBmp(const std::string& name, const std::string& path, const std::string& intensity,
                  const std::string& mode) override
    {
        return Note("ImportBmp", {name, path, intensity, mode});
    }
    int ImportGif(const std::string& name, const std::string& path, const std::string& intensity,
                  const std::string& mode) override
    {
        return Note("ImportGif", {name, path, intensity, mode});
    }
    // Style and glyph set are references that an executor could write to. This one only reads
    // them, so the note shows what the request brought, or two empty strings when it ended after
    // the path.
    int ImportTTF(const std::string& name, const std::string& path, std::string& style,
                  std::string& glyphSet) override
    {
        return Note("ImportTTF", {name, path, style, glyphSet});
    }
    int ImportTrace(const std::string& name, const std::string& options, const std::string& path) override
    {
        return Note("ImportTrace", {name, options, path});
    }
    int ImportSVG(const std::string& name, const std::string& path) override { return Note("ImportSVG", {name, path}); }
    int RenameObject(const std::string& side, const std::string& category, const std::string& oldName,
                     const std::string& newName) override
    {
        return Note("RenameObject", {side, category, oldName, newName});
    }
    int CopyObject(const std::string& side, const std::string& category, const std::string& name,
                   int overwrite) override
    {
        return Note("CopyObject", {side, category, name, std::to_string(overwrite)});
    }
    int GetObjectDependency(const std::string& side, const std::string& category, const std::string& name,
                            std::string& out) override
    {
        return Text("GetObjectDependency", {side, category, name}, out);
    }
    int GetTemplateList(const std::string& name, std::string& out) override
    {
        return Text("GetTemplateList", {name}, out);
    }
    // The entries come as one text with their colons still in it, as in "0:T1:1:T2"; nothing is
    // split before the executor.
    int SetTemplateList(const std::string& name, const std::string& entries) override
    {
        return Note("SetTemplateList", {name, entries});
    }

    // Returns the newest call and forgets all of them, so each check sees just what happened since
    // the one before. An empty string means that no call was made, which is how the tests prove a
    // refusal. Had a request caused two calls, only the second would show.
    std::string Last()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::string last = calls.empty() ? std::string() : calls.back();
        calls.clear();
        return last;
    }

    // Guards the calls alone. A test changes result and text only between two requests, after the
    // reply to the first has been read.
    std::mutex mutex;
    std::vector<std::string> calls;
    // The return value of each recorded operation. With 0 the request is answered normally;
    // another value becomes the error code of the reply, so 7 gives ":Error:7:".
    int result = 0;
    // What the operations with an output text hand back, whatever they were asked for. A test sets
    // it before the request.
    std::string text;

private:
    // Writes the call as Name(a|b|c), the form the expected strings in the tables use, and returns
    // the result the test has chosen.
    int Note(const char* name, std::initializer_list<std::string> arguments)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(std::string(name) + "(" + Join(arguments) + ")");
        return result;
    }
    // Fills the output even when result is an error code. The tests can thus show that a failed
    // call is answered with the code and that the text is held back.
    int Text(const char* name, std::initializer_list<std::string> arguments, std::string& out)
    {
        out = text;
        return Note(name, arguments);
    }
};

// The server with the recording executor; a root folder with comps/ and a few files, and
// a folder outside every root.
class DatabaseCommands : public ::testing::Test {
protected:
    // The order counts: files, links and the working directory must stand before the server
    // starts, and the settings must be complete when Start receives them. A failed assertion here
    // keeps the test body from running, while TearDown still runs.
    void SetUp() override
    {
        RegisterDatabaseCommands();
        namespace fs = std::filesystem;
        fs::create_directories(work.path() / "comps");
        WriteAll(work.file("comps/a.las"), "[LAS]\nNAME:K\n");
        // The requests name the laser L, whose file has CRLF line ends, and the lens O, whose file
        // stops without a line break. Rows with L, H and O are accepted, so neither form of line
        // end may become part of the name.
        WriteAll(work.file("comps/l.las"), "[LAS]\r\nNAME:L\r\n");
        WriteAll(work.file("comps/h.hd"), "[HD]\nNAME:H\n");
        WriteAll(work.file("comps/o.obj"), "[OBJ]\nNAME:O");
        // This is a static setting of the process and not of this fixture, hence the reset in
        // TearDown.
        CommandV1::SetWorkingDirectory(work.path().string());
        // The temporary folder may itself be reached through a symbolic link. Resolving it first
        // lets the expected calls, which are built from root, agree with paths the server has
        // resolved.
        root = fs::canonical(rootDir.path()).string();
        outside = fs::canonical(outsideDir.path()).string();
        WriteAll(root + "/existing.ydb", "db");
        WriteAll(root + "/logo.ai", "%!PS");
        WriteAll(root + "/text.txt", "L1\r\nL2");
        WriteAll(outside + "/secret.txt", "x");
        // Both links are spelled as paths below the root but lead out of it, one straight to a
        // file and one through a folder. A check that only compared the beginning of the path
        // would let them pass.
        fs::create_symlink(outside + "/secret.txt", root + "/link.txt");
        fs::create_symlink(outside, root + "/away");

        RemoteServerOptions options;
        basePort = FreePort();
        options.settings.basePort = basePort;
        options.settings.waitSeconds = 20;
        options.settings.pathRoots = {root};
        // Runs after the common settings and before Start, so a derived fixture can override any
        // of them.
        AdjustSettings(options.settings);
        options.executor = &executor;
        options.clients = &clients;
        options.startEvent = &start;
        options.showMessage = [](std::string_view) {};
        server.Start(options);
        start.Set();
        ASSERT_TRUE(client.Connect(basePort));
        // The version exchange is finished here and its ACK is read, so the next reply on the
        // connection belongs to the test's own first request.
        ASSERT_EQ(Ask(":Version:3:"), "0000000005:ACK:");
    }
    // What a fixture of its own changes in the server's settings before it starts.
    virtual void AdjustSettings(qx::remote::RemoteSettings&) {}
    // The client goes first, then the server, and only then is the static working directory
    // cleared, so that a later test in the process doesn't inherit a folder that has been removed.
    void TearDown() override
    {
        client.Close();
        server.Stop();
        CommandV1::SetWorkingDirectory({});
    }
    // Waits up to 5 seconds for one telegram. If the request cannot be sent the result is empty,
    // which no expected reply is, so the comparison in the test fails.
    std::string Ask(const std::string& body)
    {
        if (!client.Request(body))
            return {};
        return client.ReadTelegram(5s);
    }
    // Builds the expected error telegram. The number in front counts the body with both outer
    // colons: code 17 gives ":Error:17:", 10 characters, and so "0000000010:Error:17:".
    static std::string Error(int code)
    {
        const std::string body = ":Error:" + std::to_string(code) + ":";
        // Ten digits and the closing null take 11 of these 16 bytes.
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%010zu", body.size());
        return prefix + body;
    }

    // Members are destroyed in reverse order. The client and the server therefore go before the
    // list, the event and the executor whose addresses the server was given, and the folders go
    // last.
    TempDir work, rootDir, outsideDir;
    std::string root, outside;
    int basePort = 0;
    RecordingExecutor executor;
    // With manual reset the event stays set after start.Set(), so a wait that begins only later
    // still gets through.
    qx::platform::SyncEvent start{qx::platform::SyncEvent::Mode::ManualReset};
    // The clients' list the sessions join; it outlives the server.
    CXmlQxConnectionList clients;
    RemoteControlServerThread server;
    RawClient client;
};

// The body ":ACK:" has five characters, which is the number in front.
const std::string kAck = "0000000005:ACK:";

// The server with the configuration's template text limit at 6 bytes (the program copies
// the configured limit into the settings).
class SmallTemplateLimit : public DatabaseCommands {
protected:
    void AdjustSettings(qx::remote::RemoteSettings& settings) override { settings.maxTemplateTextSize = 6; }
};

// One row of a table: a request, its reply and its trace in the executor. A row for a refusal
// leaves call empty, and the loops compare that too.
struct Case {
    std::string request;  // "<root>" and "<outside>" are replaced
    // The large table also uses "names", for the reply that carries an object list. Other text
    // goes to std::stoi, which throws when it does not begin with a number.
    std::string reply;    // "ACK", or the error code
    std::string call;     // what reached the executor ("" for nothing)
};

// The keys include the closing bracket, so "<outside-name>" is left alone here and is replaced by
// the one test that uses it.
std::string Expand(std::string text, const std::string& root, const std::string& outside)
{
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"<root>", root}, {"<outside>", outside}}) {
        // The search goes on behind the inserted value, so a folder whose name happened to contain
        // the key could not make the loop run for ever.
        for (std::size_t at = 0; (at = text.find(key, at)) != std::string::npos; at += value.size())
            text.replace(at, key.size(), value);
    }
    return text;
}

}  // namespace

TEST_F(SmallTemplateLimit, ImportTemplateTextKeepsToTheLimitTheServerWasGiven)
{
    // text.txt holds 6 bytes: at the limit it is read; one byte more is refused unread.
    WriteAll(root + "/seven.txt", "L1\r\nL2\n");
    // The file's CRLF becomes a plain line feed and the last line gets one as well, so the
    // executor sees "L1\nL2\n" and not the bytes on disk.
    EXPECT_EQ(Ask(Expand(":ImportTemplateText:Job:<root>/text.txt:", root, outside)), kAck);
    EXPECT_EQ(executor.Last(), "SetTemplateText(Job|L1\nL2\n|0|1)");
    // With its CRLF converted this text would be 6 bytes long, but the file has 7. The refusal
    // shows that the limit is held against the size of the file and not against the converted
    // text.
    EXPECT_EQ(Ask(Expand(":ImportTemplateText:Job:<root>/seven.txt:", root, outside)), Error(17));
    EXPECT_EQ(executor.Last(), "");
}

// Six characters pass and seven are answered with error 36, for setting and adding alike. In
// "12:4:6" the inner colons belong to the text and count towards the six, while the colon that
// ends the request does not.
TEST_F(SmallTemplateLimit, APeersTemplateTextPastTheLimitIsRefusedBeforeTheExecutorSeesIt)
{
    // The bound is on the text the peer sends (an added text alone): the stored text the
    // program writes of it may be longer, and an added text joins one already stored.
    const Case cases[] = {
        {":SetTemplateText:Job:123456:", "ACK", "SetTemplateText(Job|123456|0|1)"},
        {":SetTemplateText:Job:1234567:", "36", ""},
        {":SetTemplateText:Job:12:4:6:", "ACK", "SetTemplateText(Job|12:4:6|0|1)"},
        {":AddTemplateText:Job:abcdef:", "ACK", "SetTemplateText(Job|abcdef|1|1)"},
        {":AddTemplateText:Job:abcdefg:", "36", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(Ask(c.request), c.reply == "ACK" ? kAck : Error(std::stoi(c.reply)));
        EXPECT_EQ(executor.Last(), c.call);
    }
}

// The executor only records, so no row creates a database or changes an object, and the same
// <root>/n.ydb can serve in many rows. The error code depends on the command as much as on the
// cause: a path outside the roots gives 8 for ConnectOfflineDB, 53 for CreateDatabase, 20 for
// ImportTTF, 2 for ImportTemplateText and 17 for several others.
TEST_F(DatabaseCommands, RequestsReachTheExecutorOrAreRefused)
{
    // Some rows have two errors and so fix the order of the checks. ImportBmp with intensity 257
    // gives 2 for a file that exists but 17 for a missing one, so the file is checked first.
    // ImportAi with the name a*b gives 60, but 16 once the density is 800, so the density comes
    // before the name. The name rule differs as well: a/b is refused with 60 on import and
    // accepted on export. Blank component names in CreateDatabase arrive as empty strings.
    const Case cases[] = {
        // CreateDatabase: component names, file name, existing file.
        {":CreateDatabase:0:X:H:O:<root>/n.ydb:", "45", ""},
        {":CreateDatabase:0:L:X:O:<root>/n.ydb:", "44", ""},
        {":CreateDatabase:0:L:H:X:<root>/n.ydb:", "43", ""},
        {":CreateDatabase:0:L:H:O:n.ydb:", "53", ""},
        {":CreateDatabase:0:L:H:O:<root>/n.YDB:", "53", ""},
        {":CreateDatabase:0:L:H:O:<root>/missing/n.ydb:", "53", ""},
        {":CreateDatabase:0:L:H:O:a.gz:", "53", ""},
        {":CreateDatabase:0: : : :<root>/existing.ydb:", "46", ""},
        {":CreateDatabase:2:L:H:O:<root>/n.ydb:", "2", ""},
        {":CreateDatabase:1:L:H:O:<root>/n.ydb:", "ACK", "CreateDatabase(<root>/n.ydb|1|L|H|O)"},
        {":CreateDatabase:1: : : :<root>/existing.ydb:", "ACK", "CreateDatabase(<root>/existing.ydb|1|||)"},
        {":CreateDatabase:0:L:H:O:<root>/db.gz:", "ACK", "CreateDatabase(<root>/db.gz|0|L|H|O)"},
        // Database selection.
        {":ConnectOnlineDB:", "ACK", "ConnectOnlineDB()"},
        {":ConnectOnlineDB:Line 1:", "ACK", "ConnectOnlineDB(Line 1)"},
        {":ConnectOfflineDB:<root>/existing.ydb:", "ACK", "ConnectOfflineDB(<root>/existing.ydb)"},
        {":ConnectOfflineDB:<root>/none.ydb:", "8", ""},
        {":ConnectOfflineDB:", "2", ""},
        {":SelectDatabase:offline:", "ACK", "SelectDatabase(offline)"},
        {":SelectDatabase:actual:", "2", ""},
        {":SaveDatabase:actual:", "ACK", "SaveDatabase(actual)"},
        {":SaveDatabase:both:", "2", ""},
        // Templates.
        {":CreateTemplate:Job:Paper:Ostvalen:1:", "ACK", "CreateTemplate(Job|Paper|Ostvalen|1)"},
        {":CreateTemplate:Job:Paper:Ostvalen:2:", "2", ""},
        {":CreateTemplate:Job:Paper:", "2", ""},
        {":CreateTemplate:ThisNameIsLongerThanTwentyNine:P:C:0:", "2", ""},
        {":SetActualTemplate:Job:", "ACK", "SetActualTemplate(Job)"},
        {":SetActualTemplate:", "2", ""},
        {":DeleteTemplate:Job:", "ACK", "DeleteTemplate(Job)"},
        {":SetTemplateText:Job:x:y\nz:", "ACK", "SetTemplateText(Job|x:y\nz|0|1)"},
        {":SetTemplateText:Job:", "ACK", "SetTemplateText(Job||0|1)"},
        {":AddTemplateText:Job:B:", "ACK", "SetTemplateText(Job|B|1|1)"},
        {":ImportTemplateText:Job:<root>/text.txt:", "ACK", "SetTemplateText(Job|L1\nL2\n|0|1)"},
        {":ImportTemplateText:Job:<root>/none.txt:", "2", ""},
        {":ImportTemplateText:Job:", "2", ""},
        {":GetTemplateText:", "2", ""},
        // Objects.
        {":GetObjectNames:offline:template:", "names", "GetObjectNames(offline|Job)"},
        {":GetObjectNames:online:configuration:", "names", "GetObjectNames(online|Product)"},
        {":GetObjectNames:offline:Template:", "2", ""},
        {":GetObjectNames:actual:logo:", "2", ""},
        {":DeleteFont:STAND-1L:", "ACK", "DeleteDbObject(Font|STAND-1L)"},
        {":DeleteLogo:Logo:", "ACK", "DeleteDbObject(Logo|Logo)"},
        {":DeleteParameterSet:Paper:", "ACK", "DeleteDbObject(PSet|Paper)"},
        {":DeleteProductConfiguration:C:", "ACK", "DeleteDbObject(Product|C)"},
        {":DeleteLogo:", "2", ""},
        {":ImportDBObject:a/b:parameter:1:<root>/logo.ai:", "60", ""},
        {":ExportDBObject:a/b:parameter:1:<root>/out.xml:", "ACK", "ExportDBObject(a/b|PSet|1|<root>/out.xml)"},
        {":ExportDBObject:L:logo:1:<root>/out.xml:", "ACK", "ExportDBObject(L|Logo|1|<root>/out.xml)"},
        {":ExportDBObject:F:font:1:<root>/f.fn:", "ACK", "ExportDBObject(F|Font|1|<root>/f.fn)"},
        {":ImportDBObject:F:font:1:<root>/logo.ai:", "ACK", "ImportDBObject(F|Font|1|<root>/logo.ai)"},
        {":ImportDBObject:F:Font:1:<root>/logo.ai:", "2", ""},
        // The client library's object commands: side, type as GetObjectNames knows it, names.
        {":RenameObject:offline:parameter:P1:P2:", "ACK", "RenameObject(offline|PSet|P1|P2)"},
        {":RenameObject:actual:template:T1:a/b:", "60", ""},
        {":RenameObject:nowhere:template:T1:T2:", "2", ""},
        {":RenameObject:online:job:T1:T2:", "2", ""},
        {":CopyObject:online:template:T1:1:", "ACK", "CopyObject(online|Job|T1|1)"},
        {":CopyObject:online:logo:L:yes:", "2", ""},
        {":ImportSVG:L1:<root>/logo.ai:", "ACK", "ImportSVG(L1|<root>/logo.ai)"},
        {":ImportSVG:a/b:<root>/logo.ai:", "60", ""},
        {":ImportSVG:L1:<outside>/secret.txt:", "17", ""},
        {":ImportSVG:L1:", "2", ""},
        {":SetTemplateList:List:0:T1:1:T2:", "ACK", "SetTemplateList(List|0:T1:1:T2)"},
        {":SetTemplateList:List:", "2", ""},
        {":SetTemplateList:a/b:0:T1:", "60", ""},
        {":GetTemplateList:", "2", ""},
        {":ImportDBObject:L:logo:1:<root>/logo.ai:", "ACK", "ImportDBObject(L|Logo|1|<root>/logo.ai)"},
        {":ImportDBObject:T:template:0:<root>/logo.ai:", "ACK", "ImportDBObject(T|Template|0|<root>/logo.ai)"},
        {":ExportDBObject:T:template:0:<root>/existing.ydb:", "17", ""},
        {":ImportDBObject:L:logo:1:", "2", ""},
        {":ImportDBObject:L:logo:1:<root>/none:", "17", ""},
        {":ImportTemplate:T:1:0:1:0:1:<root>/logo.ai:", "ACK", "ImportTemplate(T|10101|<root>/logo.ai)"},
        {":ImportTemplate:T:1:0:1:0:<root>/logo.ai:", "2", ""},
        {":ImportTemplate:a*b:1:0:1:0:1:<root>/logo.ai:", "60", ""},
        // Imports.
        {":ImportAi:L1:-f plot-ai:<root>/logo.ai:2400:", "ACK", "ImportAi(L1|-f plot-ai|<root>/logo.ai|2400)"},
        {":ImportAi:L1:-f plot-ai:<root>/logo.ai:", "ACK", "ImportAi(L1|-f plot-ai|<root>/logo.ai|-1)"},
        {":ImportAi:a*b:-f plot-ai:<root>/none.ai:800:", "16", ""},
        {":ImportAi:a*b:-f plot-ai:<root>/none.ai:20000:", "16", ""},
        {":ImportAi:a*b:-f plot-ai:<root>/logo.ai:", "60", ""},
        {":ImportAi:L1:", "2", ""},
        {":ImportMCL:L1:<root>/logo.ai:", "ACK", "ImportLogoFile(L1|<root>/logo.ai)"},
        {":ImportMCL:L1:", "2", ""},
        {":ImportBmp:a*b:1:256:<root>/logo.ai:", "ACK", "ImportBmp(a*b|<root>/logo.ai|256|1)"},
        {":ImportBmp:L:1:257:<root>/logo.ai:", "2", ""},
        {":ImportBmp:L:1:-1:<root>/logo.ai:", "2", ""},
        {":ImportBmp:L:1:257:<root>/none.bmp:", "17", ""},
        {":ImportGif:L:4:0:<root>/logo.ai:", "ACK", "ImportGif(L|<root>/logo.ai|0|4)"},
        {":ImportTTF:F:<root>/logo.ai:Bold:", "2", ""},
        {":ImportTTF:F:<root>/logo.ai:", "ACK", "ImportTTF(F|<root>/logo.ai||)"},
        {":ImportTTF:F:<root>/logo.ai:Bold:basic latin:", "ACK", "ImportTTF(F|<root>/logo.ai|Bold|basic latin)"},
        {":ImportTrace:L1:-F PIXELTRACE -DPI 300:<root>/logo.ai:", "ACK",
         "ImportTrace(L1|-F PIXELTRACE -DPI 300|<root>/logo.ai)"},
        {":ImportTrace:L1:-gs /bin/sh:<root>/logo.ai:", "2", ""},
        {":ImportTrace:L1:$(touch <outside>/x):<root>/logo.ai:", "2", ""},
        {":ImportAi:L1:-f plot-ai -THRESHOLD `id`:<root>/logo.ai:", "2", ""},
        // Paths outside the roots, through "..", or through symbolic links.
        {":ConnectOfflineDB:/etc/hostname:", "8", ""},
        {":ConnectOfflineDB:<root>/../<outside-name>/secret.txt:", "8", ""},
        {":ConnectOfflineDB:<root>/link.txt:", "8", ""},
        {":ConnectOfflineDB:<root>/away/secret.txt:", "8", ""},
        {":ExportDBObject:T:template:1:<outside>/x:", "17", ""},
        {":ExportDBObject:T:template:1:<root>/away/x:", "17", ""},
        {":ExportDBObject:T:template:1:<root>/link.txt:", "17", ""},
        {":CreateDatabase:1:L:H:O:/etc/n.ydb:", "53", ""},
        {":CreateDatabase:1:L:H:O:<root>/away/n.ydb:", "53", ""},
        {":ImportTemplateText:Job:<outside>/secret.txt:", "2", ""},
        {":ImportTemplateText:Job:<root>/link.txt:", "2", ""},
        {":ImportDBObject:L:logo:1:<outside>/secret.txt:", "17", ""},
        {":ImportMCL:L1:<outside>/secret.txt:", "17", ""},
        {":ImportTTF:F:<outside>/secret.txt:", "20", ""},
    };
    // The folder's own name without its parents, for the row that leaves the root through ".." and
    // comes down again beside it.
    const std::string outsideName = std::filesystem::path(outside).filename().string();
    // A count and then the names, passed on as they are. The reply's 23 counts ":SendObjectNames:"
    // with 17 characters, this text with 5 and the closing colon.
    executor.text = "2:B:A";
    for (const Case& c : cases) {
        std::string request = Expand(c.request, root, outside);
        // The 14 is the length of the marker. Each round removes one marker, and the loop ends
        // when none is left.
        for (std::size_t at; (at = request.find("<outside-name>")) != std::string::npos;)
            request.replace(at, 14, outsideName);
        const std::string expected = c.reply == "ACK"     ? kAck
                                     : c.reply == "names" ? "0000000023:SendObjectNames:2:B:A:"
                                                          : Error(std::stoi(c.reply));
        EXPECT_EQ(Ask(request), expected) << request;
        // The expected call goes through the same Expand as the request, so both contain the same
        // real paths. For a refused row this demands that nothing reached the executor.
        EXPECT_EQ(executor.Last(), Expand(c.call, root, outside)) << request;
    }
    // One trace row has "touch <outside>/x" inside a shell substitution. Had the option text ever
    // been run by a shell, this file would exist.
    EXPECT_FALSE(std::filesystem::exists(outside + "/x"));
    // Several rows aim at this file directly or through the links. Opening it for writing just to
    // test the path would have emptied it.
    EXPECT_EQ(ReadAll(outside + "/secret.txt"), "x");
}

// Each text is put between the reply's name and a closing colon without any escaping. It may
// therefore hold colons and line feeds itself, and only the length in front tells where the
// telegram ends.
TEST_F(DatabaseCommands, RepliesCarryTheExecutorsTextsAndCodes)
{
    executor.text = "2:T1:T2";
    EXPECT_EQ(Ask(":GetObjectDependency:online:parameter:P1:"), "0000000030:SendObjectDependency:2:T1:T2:");
    EXPECT_EQ(executor.Last(), "GetObjectDependency(online|PSet|P1)");
    executor.text = "2:0:T1:7:T2";
    EXPECT_EQ(Ask(":GetTemplateList:List:"), "0000000030:SendTemplateList:2:0:T1:7:T2:");
    // An empty list is still a list with its count, so the reply carries "0" and is not an error.
    executor.text = "0";
    EXPECT_EQ(Ask(":GetObjectNames:offline:template:"), "0000000019:SendObjectNames:0:");
    executor.text = "online:Standard.ydb";
    EXPECT_EQ(Ask(":GetDBName:"), "0000000032:SendDBName:online:Standard.ydb:");
    executor.text = "Job:Other";
    EXPECT_EQ(Ask(":GetActualTemplateName:"), "0000000030:ActualTemplateName:Job:Other:");
    executor.text = "A\nB";
    EXPECT_EQ(Ask(":GetTemplateText:Job:"), "0000000018:TemplateText:A\nB:");
    // The text is still "A\nB" from the step before and Text still hands it out, yet the reply
    // must consist of the code alone.
    executor.result = 7;
    EXPECT_EQ(Ask(":GetTemplateText:Job:"), Error(7));
    executor.result = 19;
    EXPECT_EQ(Ask(":DeleteLogo:L:"), Error(19));
    executor.result = 1;
    EXPECT_EQ(Ask(":GetObjectNames:offline:logo:"), Error(1));
}

TEST(ConverterOptionsCheck, OptionsOnTheAllowListOnly)
{
    const qx::remote::ConverterOptions options(qx::remote::RemoteSettings::kDefaultConverterOptions);
    // A null second entry means refused. An empty option text is accepted and stays empty, which
    // differs from having no result. Spaces and tabs shrink to one space between words; a number
    // may have a decimal point, as 50.5 does, but the rows with a minus sign, an exponent or a
    // trailing ";rm" are refused, as is a value that stands before its option.
    const std::pair<const char*, const char*> cases[] = {
        {"-f plot-ai", "-f plot-ai"},
        {"  -F   PIXELTRACE\t-DPI 300 ", "-F PIXELTRACE -DPI 300"},
        {"-size 100 50.5 -scale 0.5", "-size 100 50.5 -scale 0.5"},
        {"", ""},
        {"-f", nullptr},
        {"-f plot-eps", nullptr},
        {"-gs /bin/sh", nullptr},
        {"-DPI 300;rm", nullptr},
        {"-DPI -300", nullptr},
        {"-DPI 1e9", nullptr},
        {"$(touch x)", nullptr},
        {"plot-ai -f", nullptr},
    };
    for (const auto& [text, expected] : cases) {
        const auto result = options.Normalised(text);
        // The substitute text lets a wrongly refused row fail with a readable message, where
        // taking the value of an empty result would throw.
        if (expected)
            EXPECT_EQ(result.value_or("<refused>"), expected) << text;
        else
            EXPECT_FALSE(result.has_value()) << text;
    }
    // Check returns the separate words, here -F, PIXELTRACE, -DPI and 300, where Normalised
    // returns one string.
    const auto words = options.Check("-F PIXELTRACE -DPI 300");
    ASSERT_TRUE(words.has_value());
    EXPECT_EQ(words->size(), 4u);
}

// The colon after a drive letter must not be taken for the one before the density: "C:\in\logo.ai"
// stays whole and gets -1. The bounds are inclusive, so 1200 and 10000 pass while 1199, 10001 and
// a word give 16.
TEST(ImportAiTail, DensityAfterTheFileNameOnly)
{
    struct {
        const char* tail;
        int code;
        const char* file;
        int density;
    } const cases[] = {
        {"C:\\in\\logo.ai", 0, "C:\\in\\logo.ai", -1},
        {"C:\\in\\logo.ai:2400", 0, "C:\\in\\logo.ai", 2400},
        {"/r/logo.ai:1200", 0, "/r/logo.ai", 1200},
        {"/r/logo.ai:10000", 0, "/r/logo.ai", 10000},
        {"/r/logo.ai:1199", 16, "", 0},
        {"/r/logo.ai:10001", 16, "", 0},
        {"/r/logo.ai:x", 16, "", 0},
    };
    for (const auto& c : cases) {
        std::string file;
        int density = 0;
        EXPECT_EQ(CommandV1::SplitImportAiTail(c.tail, file, density), c.code) << c.tail;
        // After a refusal the outputs are not compared, so the empty file and the 0 in those rows
        // say nothing about what the function leaves in them.
        if (c.code == 0) {
            EXPECT_EQ(file, c.file) << c.tail;
            EXPECT_EQ(density, c.density) << c.tail;
        }
    }
}

// An empty list of roots means that no path is allowed, for reading or for writing; it does not
// mean that there is no restriction.
TEST(RemotePathPolicyCheck, WithoutRootsNothingPasses)
{
    const qx::remote::RemotePathPolicy policy(std::vector<std::string>{});
    EXPECT_FALSE(policy.Readable("/etc/hostname"));
    EXPECT_FALSE(policy.Writable("/tmp/x"));
}

// Named pipes given as paths are refused at once (opening one the ordinary way blocks the
// server thread for good); a template text far above the template size limit is refused
// by its size, before a byte of it is read.
TEST_F(DatabaseCommands, HostileFilesRefusedAtOnce)
{
    // The pipe below comps/ goes into the working folder, among the component files; the other
    // three lie in the root, where the requests name them. The first letter is enough to tell them
    // apart.
    for (const char* name : {"pipe.ydb", "pipe.txt", "pipe.ttf", "comps/z.las"}) {
        const std::string path = (name[0] == 'c' ? work.file(name) : root + "/" + name);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    }
    const std::string huge = root + "/huge.txt";
    WriteAll(huge, "Text(\"x\")\n");
    // The file claims 1 GiB but takes hardly any disk space. Reading it whole would go far past
    // the memory bound checked below.
    std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);  // 1 GiB, sparse

    // Each row is a refusal, so the call is left empty. CreateDatabase answers 53 for the pipe
    // although something of that name exists, where an ordinary existing file gives 46.
    const Case cases[] = {
        {":ConnectOfflineDB:<root>/pipe.ydb:", "8", ""},
        {":ImportTemplateText:Job:<root>/pipe.txt:", "2", ""},
        {":ImportTemplateText:Job:<root>/huge.txt:", "17", ""},
        {":ImportDBObject:T:template:0:<root>/pipe.txt:", "17", ""},
        {":ImportTemplate:T:1:0:1:0:1:<root>/pipe.txt:", "17", ""},
        {":ImportTTF:F:<root>/pipe.ttf:", "20", ""},
        {":ImportBmp:L:1:256:<root>/pipe.txt:", "17", ""},
        {":ExportDBObject:T:template:1:<root>/pipe.txt:", "17", ""},
        {":CreateDatabase:0:L:H:O:<root>/pipe.ydb:", "53", ""},
    };
    for (const Case& c : cases) {
        const std::string request = Expand(c.request, root, outside);
        std::string reply;
        // MeasureStep returns only the cost, so the reply leaves the lambda through the captured
        // variable.
        const StepCost cost = MeasureStep([&] { reply = Ask(request); });
        EXPECT_EQ(reply, Error(std::stoi(c.reply))) << request;
        EXPECT_EQ(executor.Last(), "") << request;
        // The time limit grows with kSanitizerScale because instrumented builds run slower; the
        // memory limit is not scaled.
        EXPECT_LT(cost.seconds, 1.0 * kSanitizerScale) << request;
        EXPECT_LT(cost.peakGrowth, 50 * kMiB) << request;
    }
    // Should a check have hung in a pipe after all, a writer releases it so that the
    // server can stop.
    for (const std::string& path :
         {root + "/pipe.ydb", root + "/pipe.txt", root + "/pipe.ttf", work.file("comps/z.las")}) {
        // Without a reader a non-blocking open for writing fails at once, so this loop cannot
        // hang. If a reader is waiting, the open succeeds and lets it go on, and the close then
        // gives it the end of the file.
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
}
