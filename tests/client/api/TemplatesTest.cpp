/*
 * Checks how calls on templates, logos, fonts and parameter sets become protocol requests, how
 * replies become result codes, and how the client's cached object lists change. A test queues the
 * expected requests with their replies on the session's scripted server, opens the session, then
 * makes the calls in script order; tests that need a filled cache run FillObjects after Open. With
 * slot 0 selected, a successful import updates that slot and may send further reads, while with no
 * slot selected it leaves the cache alone. A reply :Error:n: comes back as -20000 - n, so
 * :Error:16: gives -20016.
 */
#include <gtest/gtest.h>

#include <functional>

#include "client/api/CQuorvantix.h"
#include "tests/client/api/ApiSession.h"

namespace qx::client {
namespace {

using test::ApiSession;
using Access = CQuorvantixAccess;

// Slot 0 selected (the server on it), holding template T, logos A, B, C and parameter set P.
void FillObjects(ApiSession& s) {
    // Both selections point at the same slot, so the calls that follow work on the Databases()[0]
    // filled here.
    Access::SetSelected(s.q, 0);
    Access::SetServerSelection(s.q, 0);
    DBType& db = s.Databases()[0];
    db.iTemplates = 1;
    // The lists are 1-based: the count leaves out element 0, which stays a default entry, so a
    // vector holds count + 1 elements. One template needs size 2, three logos need size 4.
    db.Templates.assign(2, TemplateType{});
    db.Templates[1].strName = "T";
    // A marker value. A test that later finds another ID knows the entry was rebuilt, even though
    // its name is still T.
    db.Templates[1].ID = "OLD";
    db.iLogos = 3;
    db.Logos.assign(4, LogoType{});
    for (int i = 1; i <= 3; ++i) {
        // i = 1 gives A with ID1 and i = 3 gives C with ID3. The distinct IDs let a test see that
        // a whole entry moved, not just its name.
        db.Logos[static_cast<std::size_t>(i)].strName = std::string(1, static_cast<char>('A' + i - 1));
        db.Logos[static_cast<std::size_t>(i)].ID = "ID" + std::to_string(i);
    }
    db.iParameters = 1;
    db.Parameters.assign(2, ParameterType{});
    db.Parameters[1].strName = "P";
}

// Collects the names in list order, duplicates included. It is bounded by iLogos rather than by
// the vector size and starts at 1 to skip the unused element 0.
std::vector<std::string> LogoNames(ApiSession& s) {
    std::vector<std::string> names;
    const DBType& db = s.Databases()[0];
    for (int i = 1; i <= db.iLogos; ++i) names.push_back(db.Logos[static_cast<std::size_t>(i)].strName);
    return names;
}

// Pairs each call with the request it must send and the reply it must turn into a result. Calls
// and script share one table, so the row order is also the order of requests on the wire.
TEST(TemplatesTest, BodiesSent) {
    struct Row {
        std::function<int32_t(CQuorvantix&)> call;
        std::string frame;  // the whole frame when it starts with a digit, else the body
        std::string reply;
        int32_t result;
    };
    // A whole frame is nine digits giving the byte length of the body, then the body:
    // :ImportTTF:F1:Arial::: is 22 bytes, hence 000000022. Numeric arguments become words: image
    // modes 1, 2, 3 are thres, dither, optimize; object types 1, 2, 3, 4 are template, font, logo,
    // parameter; databases 0 and 1 are online and offline. A colon inside a text, as in x:y, goes
    // out unescaped, and omitted trailing arguments leave empty fields.
    const Row rows[] = {
        {[](CQuorvantix& q) { return q.ImportBmp("L", 2, 128, "f.bmp"); }, "000000030:ImportBmp:L:dither:128:f.bmp:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.ImportGif("L", 1, 5, "f.gif"); }, ":ImportGif:L:thres:5:f.gif:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.ImportGif("L", 3, -5, "f.gif"); }, ":ImportGif:L:optimize:-5:f.gif:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.ImportTTF("F1", "Arial"); }, "000000022:ImportTTF:F1:Arial:::", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.ImportAiEx("L", "p", "f.ai", 1500); }, ":ImportAi:L:p:f.ai:1500:", ":Error:16:", -20016},
        {[](CQuorvantix& q) { return q.ImportTrace("L", "p", "f.ai"); }, ":ImportTrace:L:p:f.ai:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.ImportMCL("L", "f.mcl"); }, ":ImportMCL:L:f.mcl:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.ImportSVG("L", "f.svg"); }, ":ImportSVG:L:f.svg:", ":Error:11:", -20011},
        {[](CQuorvantix& q) { return q.CreateTemplate("T", "P", "C", true); }, ":CreateTemplate:T:P:C:1:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.CreateTemplate("T", "P", "C", false); }, ":CreateTemplate:T:P:C:0:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.ImportTemplateText("T", "t.txt"); }, ":ImportTemplateText:T:t.txt:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.SetTemplateText("T", "x:y"); }, ":SetTemplateText:T:x:y:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.AddTemplateText("T", "z"); }, ":AddTemplateText:T:z:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.SetActualTemplate("T"); }, ":SetActualTemplate:T:", ":Error:7:", -20007},
        {[](CQuorvantix& q) { return q.ImportDBObject(4, "P", "p.xml", true); }, ":ImportDBObject:P:parameter:1:p.xml:", ":Error:3:", -20003},
        {[](CQuorvantix& q) { return q.ExportDBObject(3, "L", "f.xml", false); }, "000000031:ExportDBObject:L:logo:0:f.xml:", ":Error:2:", -20002},
        {[](CQuorvantix& q) { return q.ExportDBObject(1, "T", "t.xml", true); }, ":ExportDBObject:T:template:1:t.xml:", ":ACK:", 1},
        {[](CQuorvantix& q) { std::string a = "a", b = "b"; return q.RenameObject(1, 2, a, b); }, "000000031:RenameObject:offline:font:a:b:", ":Error:11:", -20011},
        {[](CQuorvantix& q) { std::string p = "P"; return q.CopyObject(0, 4, p, true); }, ":CopyObject:online:parameter:P:1:", ":ACK:", 1},
        {[](CQuorvantix& q) { return q.DeleteTemplate("T"); }, ":DeleteTemplate:T:", ":ACK:", 1},
    };
    ApiSession s;
    for (const Row& row : rows) {
        // A body starts with a colon and a whole frame with its length digits, so the first
        // character tells which of the two the row holds.
        if (!row.frame.empty() && row.frame[0] >= '0' && row.frame[0] <= '9')
            s.server.Expect(row.frame);
        else
            s.server.ExpectBody(row.frame);
        s.server.Reply(row.reply);
    }
    s.Open();
    Access::SetSelected(s.q, 1);  // an empty slot: no re-reads follow
    // Results are checked with EXPECT, so a wrong row is reported and the later rows still run;
    // the trace names the row.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i << " " << rows[i].frame);
        EXPECT_EQ(rows[i].call(s.q), rows[i].result);
    }
    s.ExpectScriptDone();
    EXPECT_EQ(s.Databases()[1].iTemplates, 0);  // neither create nor delete touches the cache
}

// Arguments outside the known ranges are turned down on the client side. No request is scripted,
// and the request list must still be empty at the end.
TEST(TemplatesTest, RefusedBeforeSending) {
    ApiSession s;
    s.Open();
    FillObjects(s);
    std::string a = "a", b = "b";
    // Image modes run from 1 to 3, so 0 and 4 are the nearest values outside the range.
    EXPECT_EQ(s.q.ImportGif("L", 0, 1, "f"), -20002);
    EXPECT_EQ(s.q.ImportBmp("L", 4, 1, "f"), -20002);
    // Object types run from 1 to 5. Import and export answer -21003 for a bad type, whereas rename
    // and copy below answer -20049 for the same mistake.
    for (int16_t type : {0, 6}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(s.q.ImportDBObject(type, "X", "f", true), -21003);
        EXPECT_EQ(s.q.ExportDBObject(type, "X", "f", true), -21003);
    }
    // A bad database number gives -20008 and a bad object type -20049; each call here has just one
    // bad argument, so the two codes can be told apart.
    EXPECT_EQ(s.q.RenameObject(3, 1, a, b), -20008);
    EXPECT_EQ(s.q.RenameObject(0, 6, a, b), -20049);
    EXPECT_EQ(s.q.CopyObject(-1, 1, a, true), -20008);
    EXPECT_EQ(s.q.CopyObject(1, 0, a, true), -20049);
    // Window states 0 to 2 have a request of their own; any other value here yields 0, which is
    // neither the success code 1 nor a negative error.
    EXPECT_EQ(s.q.SetWindowState(3), 0);
    s.ExpectScriptDone();
    EXPECT_TRUE(s.server.Requests().empty());
}

// Follows the cache of slot 0 through a chain of imports. The steps build on each other: the
// counts and indexes checked later depend on the entries added earlier, so a new step has to go
// into both the script and the calls at the same place.
TEST(TemplatesTest, CacheAfterImports) {
    ApiSession s;
    // Scripts the four reads that follow a template import, in the order they are sent: layers,
    // variables, parameter set, product configuration. It captures the session by reference and
    // only queues expectations, so it must run at the right point of the script.
    const auto readTemplate = [&s](const std::string& name, const std::string& layers) {
        s.server.ExpectBody(":GetLayers:" + name + ":").Reply(layers);
        s.server.ExpectBody(":GetVarList:online:" + name + ":").Reply(":SendVarList:0::");
        s.server.ExpectBody(":GetParameterSet:" + name + ":").Reply(":ParameterSet:P:");
        s.server.ExpectBody(":GetProductConfiguration:" + name + ":").Reply(":ProductConfiguration:C:");
    };
    s.server.ExpectBody(":ImportAi:A:p:f.ai:").Reply(":ACK:");
    s.server.ExpectBody(":ImportTTF:F:Arial:b:s:").Reply(":ACK:");
    s.server.ExpectBody(":ImportAi:Z:p:f.ai:").Reply(":Error:16:");
    s.server.ExpectBody(":ImportDBObject:T:template:1:t.xml:").Reply(":ACK:");
    readTemplate("T", ":SendLayers:0:");
    s.server.ExpectBody(":ImportDBObject:N:template:0:n.xml:").Reply(":ACK:");
    readTemplate("N", ":SendLayers:0:");
    s.server.ExpectBody(":ImportDBObject:B:logo:1:b.xml:").Reply(":ACK:");
    s.server.ExpectBody(":ImportDBObject:P:parameter:1:p.xml:").Reply(":ACK:");
    // An imported parameter set is followed by one read of its values.
    s.server.ExpectBody(":GetParameterSetValues:P:").Reply(":SendParameterSet::");
    s.server.ExpectBody(":ImportTemplate:T:1:0:0:0:0:a.qxt:").Reply(":ACK:");
    // The import itself is acknowledged, but the first read after it fails, so the remaining three
    // reads are not scripted.
    s.server.ExpectBody(":GetLayers:T:").Reply(":Error:7:");
    // Fonts travel as the other objects; a new one is listed, a listed one stays once.
    s.server.ExpectBody(":ImportDBObject:G:font:0:g.fn:").Reply(":ACK:");
    s.server.ExpectBody(":ImportDBObject:F:font:1:g.fn:").Reply(":ACK:");
    s.server.ExpectBody(":ExportDBObject:F:font:1:f.fn:").Reply(":ACK:");
    s.server.ExpectBody(":ImportDBObject:H:font:0:p.xml:").Reply(":Error:14:");
    s.Open();
    FillObjects(s);
    DBType& db = s.Databases()[0];
    EXPECT_EQ(s.q.ImportAi("A", "p", "f.ai"), 1);
    // ImportAi appends without looking for the name, so A is listed twice and the new entry has an
    // empty ID. ImportDBObject of logo B further down leaves the count at 4, since that path does
    // not list a known name again.
    EXPECT_EQ(LogoNames(s), (std::vector<std::string>{"A", "B", "C", "A"}));
    EXPECT_EQ(db.Logos[4].ID, "");
    EXPECT_EQ(s.q.ImportTTF("F", "Arial", "b", "s"), 1);
    // ASSERT rather than EXPECT, because the next line indexes element 1, which exists only if the
    // font was added.
    ASSERT_EQ(db.iFonts, 1);
    EXPECT_EQ(db.Fonts[1].strName, "F");
    EXPECT_EQ(s.q.ImportAi("Z", "p", "f.ai"), -20016);
    // A refused import leaves the list as it was: Z is not added.
    EXPECT_EQ(db.iLogos, 4);
    EXPECT_EQ(s.q.ImportDBObject(1, "T", "t.xml", true), 1);
    // T was already listed, so its entry is refreshed in place: the count stays 1 while the marker
    // ID is gone. The layer reply naming layer 0 counts as one layer.
    EXPECT_EQ(db.iTemplates, 1);
    EXPECT_NE(db.Templates[1].ID, "OLD");
    EXPECT_EQ(db.Templates[1].iNbLayers, 1);
    EXPECT_EQ(s.q.ImportDBObject(1, "N", "n.xml", false), 1);
    // N is new, so it is appended as entry 2, and its parameter set P comes from the scripted
    // reads, not from the import call.
    ASSERT_EQ(db.iTemplates, 2);
    EXPECT_EQ(db.Templates[2].strName, "N");
    EXPECT_EQ(db.Templates[2].strParameterSet, "P");
    EXPECT_EQ(s.q.ImportDBObject(3, "B", "b.xml", true), 1);
    EXPECT_EQ(db.iLogos, 4);
    EXPECT_EQ(s.q.ImportDBObject(4, "P", "p.xml", true), 1);
    const std::string id = db.Templates[1].ID;
    // The result is that of the failed read, not of the import. The entry keeps its name T but
    // already has a new ID, so an error here does not mean that the cache is unchanged.
    EXPECT_EQ(s.q.ImportTemplate("T", "a.qxt", true, false, false, false, false), -20007);
    EXPECT_EQ(db.Templates[1].strName, "T");
    EXPECT_NE(db.Templates[1].ID, id);
    EXPECT_EQ(s.q.ImportDBObject(2, "G", "g.fn", false), 1);
    EXPECT_EQ(s.q.ImportDBObject(2, "F", "g.fn", true), 1);
    // F was listed by ImportTTF and G by the import, so importing F once more leaves two fonts.
    ASSERT_EQ(db.iFonts, 2);
    EXPECT_EQ(db.Fonts[2].strName, "G");
    EXPECT_EQ(s.q.ExportDBObject(2, "F", "f.fn", true), 1);
    EXPECT_EQ(s.q.ImportDBObject(2, "H", "p.xml", false), -20014);
    EXPECT_EQ(db.iFonts, 2);
    s.ExpectScriptDone();
}

// With no database selected there is nowhere to cache an import. The acknowledged import still
// returns 1, no follow-up reads are sent, and all lists of all slots stay empty.
TEST(TemplatesTest, ImportsWithNoDatabaseSelected) {
    ApiSession s;
    s.server.ExpectBody(":ImportTemplate:T:1:1:1:1:1:a.qxt:").Reply(":ACK:");
    for (const char* type : {"template", "logo", "parameter", "configuration"})
        s.server.ExpectBody(std::string(":ImportDBObject:X:") + type + ":1:x.xml:").Reply(":ACK:");
    s.server.ExpectBody(":ImportAi:A:p:f:").Reply(":ACK:");
    s.server.ExpectBody(":ImportTTF:F:Arial:::").Reply(":ACK:");
    s.Open();
    EXPECT_EQ(s.q.get_m_iOnOfflineDB(), -1);
    EXPECT_EQ(s.q.ImportTemplate("T", "a.qxt", true, true, true, true, true), 1);
    // These types match the words template, logo, parameter and configuration in the script loop
    // above, so both lists must keep the same order.
    for (int16_t type : {1, 3, 4, 5}) EXPECT_EQ(s.q.ImportDBObject(type, "X", "x.xml", true), 1);
    EXPECT_EQ(s.q.ImportAi("A", "p", "f"), 1);
    EXPECT_EQ(s.q.ImportTTF("F", "Arial"), 1);
    s.ExpectScriptDone();
    for (const DBType& db : s.Databases())
        EXPECT_EQ(db.iTemplates + db.iLogos + db.iFonts + db.iParameters + db.iConfigurations, 0);
}

// An acknowledged delete also removes the entry from the cached list; a refused one keeps it.
TEST(TemplatesTest, Deletes) {
    ApiSession s;
    s.server.ExpectBody(":DeleteLogo:B:").Reply(":ACK:");
    s.server.ExpectBody(":DeleteLogo:C:").Reply(":ACK:");
    s.server.ExpectBody(":DeleteLogo:X:").Reply(":ACK:");
    s.server.ExpectBody(":DeleteLogo:A:").Reply(":Error:9:");
    s.server.ExpectBody(":DeleteFont:F:").Reply(":ACK:");
    s.Open();
    FillObjects(s);
    EXPECT_EQ(s.q.DeleteLogo("B"), 1);
    EXPECT_EQ(LogoNames(s), (std::vector<std::string>{"A", "C"}));
    // C moved down from position 3 to 2 and brought its ID3 along, so whole entries shift.
    EXPECT_EQ(s.Databases()[0].Logos[2].ID, "ID3");
    EXPECT_EQ(s.q.DeleteLogo("C"), 1);
    EXPECT_EQ(LogoNames(s), (std::vector<std::string>{"A"}));
    // The server acknowledges X, but no cached logo has that name, which gives -20047 even though
    // the request went out.
    EXPECT_EQ(s.q.DeleteLogo("X"), -20047);
    EXPECT_EQ(s.q.DeleteLogo("A"), -20009);
    EXPECT_EQ(LogoNames(s), (std::vector<std::string>{"A"}));
    Access::SetSelected(s.q, -1);
    // The script holds a DeleteFont request for this call: the delete is sent first, and -20008
    // reports only afterwards that no database is selected.
    EXPECT_EQ(s.q.DeleteFont("F"), -20008);
    s.ExpectScriptDone();
}

// Covers replies whose payload may itself contain colons, and what happens to the output strings
// on failure.
TEST(TemplatesTest, TextsAndTheActualTemplate) {
    ApiSession s;
    s.server.ExpectBody(":GetTemplateText:T:").Reply(":TemplateText:a:b\nc:");
    s.server.ExpectBody(":GetTemplateText:T:").Reply(":Error:7:");
    struct Row {
        std::string reply, name, list;
        int32_t result;
    };
    // With two or more fields the first is the list and all the rest is the name, so
    // ListA:Sub:TemplateB gives the name Sub:TemplateB. A single field is the name, and the list
    // is emptied.
    const Row rows[] = {{":ActualTemplateName:ListA:TemplateB:", "TemplateB", "ListA", 1},
                        {":ActualTemplateName:TemplateB:", "TemplateB", "", 1},
                        {":ActualTemplateName:ListA:Sub:TemplateB:", "Sub:TemplateB", "ListA", 1},
                        {":Error:1:", "", "", -20001}};
    // Queued twice per row, once for GetActualTemplateList and once for GetActualTemplate.
    for (const Row& row : rows) {
        s.server.ExpectBody(":GetActualTemplateName:").Reply(row.reply);
        s.server.ExpectBody(":GetActualTemplateName:").Reply(row.reply);
    }
    s.Open();
    std::string text;
    EXPECT_EQ(s.q.GetTemplateText("T", text), 1);
    EXPECT_EQ(text, "a:b\nc");
    EXPECT_EQ(s.q.GetTemplateText("T", text), -20007);
    // A failed read leaves the caller's text alone, unlike the template name and list below, which
    // are cleared on an error.
    EXPECT_EQ(text, "a:b\nc");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reply);
        // Preset to a non-empty value so that the rows expecting an empty string prove that it was
        // written.
        std::string name = "old", list = "old";
        EXPECT_EQ(s.q.GetActualTemplateList(name, list), row.result);
        EXPECT_EQ(name, row.name);
        EXPECT_EQ(list, row.list);
        name = "old";
        EXPECT_EQ(s.q.GetActualTemplate(name), row.result);
        EXPECT_EQ(name, row.name);
    }
    s.ExpectScriptDone();
}

}  // namespace
}  // namespace qx::client
