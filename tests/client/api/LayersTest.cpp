/*
 * Exercises the cached layers of a template: reading them from the peer's keyword text, looking
 * them up by name, changing them locally and sending the changes back. ReadLayers parses a
 * SendLayers reply and replaces the cached list only if the whole text is good. Setters change the
 * cache and mark what differs; the apply calls then send the marked settings between SaveMode 0
 * and SaveMode 1 and clear the marks. The tests therefore cache a template first, read its layers,
 * and only then set and apply.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "client/api/CQuorvantix.h"
#include "client/engine/AutomationError.h"
#include "tests/client/api/ApiSession.h"

namespace qx::client {
namespace {

using test::ApiSession;
using Access = CQuorvantixAccess;

// One layer as keyword and value pairs. A script is preceded by its length, so "3:a:b" is the
// three characters a:b and its colon does not end the value; "0::" is an empty script. Color takes
// three parts, red, green and blue. Several tests replace pieces of this text by searching for
// them, so the spelling here must match theirs.
const std::string kTop =
    "Name:Top:Repeat:2:Delay:0:StartScript:3:a:b:EndScript:0::VSeq:1:MSeq:1:Visible:1:Print:0:Transparency:100:"
    "Active:1:Locked:0:DefaultIndex:1:Color:255:0:0";

// A plain layer without scripts, with Print on and black as its colour. Color has to stay last:
// LayerTexts cuts the final five characters, "0:0:0", to put another colour in their place.
std::string Layer(const std::string& name, const std::string& extra = "") {
    return "Name:" + name + ":Repeat:1:Delay:0:StartScript:0::EndScript:0::VSeq:1:MSeq:1:Visible:1:Print:1:" +
           "Transparency:100:Active:1:Locked:0:DefaultIndex:1:Color:0:0:0" + extra;
}

// Slot 0 (selected, the server on it) holding the template "Demo".
void CacheDemo(ApiSession& s) {
    // Both selections are set so that the layer calls find slot 0 current on the client and on the
    // peer; the scripts hold no SelectDatabase request.
    Access::SetSelected(s.q, 0);
    Access::SetServerSelection(s.q, 0);
    DBType& db = s.Databases()[0];
    db.iTemplates = 1;
    // Templates are numbered from 1, so one template needs two elements and element 0 stays
    // unused. The new record has no layers until ReadLayers is called.
    db.Templates.assign(2, TemplateType{});
    db.Templates[1].strName = "Demo";
}

std::string LayerLogText(ApiSession& s) {
    std::string all;
    // Iterating over a folder that does not exist would throw, so no folder counts as an empty
    // log.
    if (!std::filesystem::exists(s.state.LogFolder())) return all;
    // The order of the files is unspecified, which is why callers only search the text or compare
    // its size.
    for (const auto& entry : std::filesystem::directory_iterator(s.state.LogFolder()))
        all += qx::test::ReadAll(entry.path().string());
    return all;
}

TEST(LayersTest, ReadsTheServersExample) {
    ApiSession s;
    s.server.Expect("000000016:GetLayers:Demo:").Reply(":SendLayers:1:" + kTop + ":");
    s.server.ExpectBody(":GetLayers:Demo:").Reply(":SendLayers:1:" + kTop + ":");
    s.Open();
    CacheDemo(s);
    std::string tpl = "Demo", top = "Top", script = "x";
    ASSERT_EQ(s.q.ReadLayers(0, tpl), 1);
    EXPECT_EQ(s.q.get_m_LayerNumber(0, tpl), 1);
    EXPECT_EQ(s.q.get_m_LayerName(0, tpl, 1), "Top");
    // Layers count from 1 as well; numbers 0 and 2 lie outside the single layer and give an empty
    // name, not an error.
    EXPECT_EQ(s.q.get_m_LayerName(0, tpl, 0), "");
    EXPECT_EQ(s.q.get_m_LayerName(0, tpl, 2), "");
    EXPECT_EQ(s.q.GetLayerRepeat(0, tpl, top), 2);
    EXPECT_EQ(s.q.GetLayerDelay(0, tpl, top), 0);
    // Selector 1 is the start script and 2 the end script. Success is 0 here, whereas the setters
    // and ReadLayers return 1.
    EXPECT_EQ(s.q.GetLayerScript(0, tpl, top, 1, script), 0);
    EXPECT_EQ(script, "a:b");
    EXPECT_EQ(s.q.GetLayerScript(0, tpl, top, 2, script), 0);
    EXPECT_EQ(script, "");
    EXPECT_EQ(s.q.GetLayerPrint(0, tpl, top), 0);
    // Flags are read as -1 for true and 0 for false.
    EXPECT_EQ(s.q.GetLayerVisible(0, tpl, top), -1);
    EXPECT_EQ(s.q.GetLayerTransparency(0, tpl, top), 100);
    // Red is the highest byte: 255 * 65536 = 16711680.
    EXPECT_EQ(s.q.GetLayerColor(0, tpl, top), 16711680);
    // The text carries no mark index, so the default of -1 remains.
    EXPECT_EQ(s.q.GetLayerMarkIndex(0, tpl, top), -1);
    const LayerType& layer = s.Databases()[0].Templates[1].Layers[1];
    // Parsing must not go through the change marks, or a later apply would send back everything
    // just read.
    EXPECT_FALSE(layer.bChanged || layer.bRepeat || layer.bDelay || layer.bMarkIndex || layer.bPrintChanged ||
                 layer.bLockedChanged);
    const std::string firstId = layer.ID;
    EXPECT_FALSE(firstId.empty());
    ASSERT_EQ(s.q.ReadLayers(0, tpl), 1);
    // A successful read gives the layer a new ID even if the text is the same.
    // BadLayerTextKeepsTheCache relies on this to tell a kept record from one read again.
    EXPECT_NE(s.Databases()[0].Templates[1].Layers[1].ID, firstId);
    s.ExpectScriptDone();
}

TEST(LayersTest, LayerTexts) {
    struct Row {
        std::string text;
        std::vector<std::string> names;
        int32_t color;
        int32_t visible;
    };
    // A count of 0 still yields one layer, "Default Layer", filled with defaults. The colours
    // check the byte order: 1:2:3 is 1 * 65536 + 2 * 256 + 3 = 66051, and 0:0:255 is 255.
    const Row rows[] = {
        {"0", {"Default Layer"}, 0, -1},
        {"1:" + Layer("A").substr(0, Layer("A").size() - 5) + "1:2:3", {"A"}, 66051, -1},
        {"1:" + Layer("A").substr(0, Layer("A").size() - 5) + "0:0:255", {"A"}, 255, -1},
        {"1:Visible:2:" + Layer("A"), {"A"}, 0, -1},  // a repeated keyword overwrites
        {"2:" + Layer("Top") + ":" + Layer("Bottom"), {"Top", "Bottom"}, 0, -1},
    };
    // Visible "2" and "-1" read as false; scripts count UTF-8 bytes.
    struct Text {
        std::string reply;
        int16_t visible;
        std::string startScript;
    };
    std::string withVisible2 = kTop, withVisibleMinus = kTop, withUmlaut = kTop;
    withVisible2.replace(withVisible2.find("Visible:1"), 9, "Visible:2");
    withVisibleMinus.replace(withVisibleMinus.find("Visible:1"), 9, "Visible:-1");
    // The length 9 counts bytes: G and r, two bytes for each of the two special letters, then e,
    // the colon and x. The literal is split before the e, because e is a hex digit and would
    // otherwise become part of the escape \x9F.
    withUmlaut.replace(withUmlaut.find("StartScript:3:a:b"), 17, "StartScript:9:Gr\xC3\xB6\xC3\x9F" "e:x");
    const Text texts[] = {{withVisible2, 0, "a:b"}, {withVisibleMinus, 0, "a:b"}, {withUmlaut, -1, "Gr\xC3\xB6\xC3\x9F" "e:x"}};
    // One loop covers both tables: the first indexes pick from rows, and the rest, less the size
    // of rows, pick from texts. Each pass has its own session, so no cached layer carries over.
    for (std::size_t i = 0; i < std::size(rows) + std::size(texts); ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i);
        ApiSession s;
        const bool isRow = i < std::size(rows);
        const std::string reply = isRow ? rows[i].text : "1:" + texts[i - std::size(rows)].reply;
        s.server.ExpectBody(":GetLayers:Demo:").Reply(":SendLayers:" + reply + ":");
        s.Open();
        CacheDemo(s);
        std::string tpl = "Demo";
        ASSERT_EQ(s.q.ReadLayers(0, tpl), 1);
        const TemplateType& t = s.Databases()[0].Templates[1];
        if (isRow) {
            const Row& row = rows[i];
            ASSERT_EQ(t.iNbLayers, static_cast<int16_t>(row.names.size()));
            for (std::size_t j = 0; j < row.names.size(); ++j)
                EXPECT_EQ(s.q.get_m_LayerName(0, tpl, static_cast<int16_t>(j + 1)), row.names[j]);
            std::string first = row.names[0];
            EXPECT_EQ(s.q.GetLayerColor(0, tpl, first), row.color);
            EXPECT_EQ(s.q.GetLayerVisible(0, tpl, first), row.visible);
            // These are the defaults of the layer made up for a count of 0; it also gets an ID
            // like one that was read.
            if (row.text == "0") {
                EXPECT_EQ(s.q.GetLayerRepeat(0, tpl, first), 1);
                EXPECT_EQ(s.q.GetLayerTransparency(0, tpl, first), 100);
                EXPECT_EQ(s.q.GetLayerPrint(0, tpl, first), -1);
                EXPECT_EQ(s.q.GetLayerActive(0, tpl, first), -1);
                EXPECT_EQ(s.q.GetLayerLocked(0, tpl, first), 0);
                EXPECT_EQ(s.q.GetLayerDefaultIndex(0, tpl, first), 1);
                EXPECT_EQ(s.q.GetLayerMarkIndex(0, tpl, first), -1);
                EXPECT_EQ(s.q.GetLayerVSeq(0, tpl, first), 1);
                EXPECT_EQ(s.q.GetLayerMSeq(0, tpl, first), 1);
                EXPECT_FALSE(t.Layers[1].ID.empty());
            }
        } else {
            const Text& text = texts[i - std::size(rows)];
            std::string top = "Top", script;
            EXPECT_EQ(s.q.GetLayerVisible(0, tpl, top), text.visible);
            EXPECT_EQ(s.q.GetLayerScript(0, tpl, top, 1, script), 0);
            EXPECT_EQ(script, text.startScript);
            EXPECT_EQ(s.q.GetLayerTransparency(0, tpl, top), 100);  // parsing went on past the script
        }
        s.ExpectScriptDone();
    }
}

TEST(LayersTest, LookupsAndRefusals) {
    ApiSession s;
    s.server.ExpectBody(":GetLayers:Demo:").Reply(":SendLayers:1:" + kTop + ":");
    s.server.ExpectBody(":GetLayers:Demo:").Reply(":Error:7:");
    s.Open();
    CacheDemo(s);
    std::string tpl = "Demo", other = "Other", top = "Top", lower = "top", script = "kept";
    // ReadLayers reports a template missing from the cache as -20047, while the getters below use
    // -20007 for the same case. Neither this call nor the one for slot 5 sends a request.
    EXPECT_EQ(s.q.ReadLayers(0, other), -20047);
    EXPECT_EQ(s.q.ReadLayers(5, tpl), -20008);
    ASSERT_EQ(s.q.ReadLayers(0, tpl), 1);
    const std::string id = s.Databases()[0].Templates[1].Layers[1].ID;
    // The peer's refusal must leave the list as it was; the unchanged ID shows that nothing was
    // rebuilt.
    EXPECT_EQ(s.q.ReadLayers(0, tpl), -20007);
    EXPECT_EQ(s.Databases()[0].Templates[1].Layers[1].ID, id);
    EXPECT_EQ(s.q.get_m_LayerName(0, tpl, 1), "Top");
    // Layer names are compared with their case, so "top" does not find "Top".
    EXPECT_EQ(s.q.GetLayerRepeat(0, tpl, lower), -20025);
    EXPECT_EQ(s.q.GetLayerRepeat(0, other, top), -20007);
    EXPECT_EQ(s.q.GetLayerRepeat(3, tpl, top), -20008);
    EXPECT_EQ(s.q.get_m_LayerNumber(0, other), -20007);
    EXPECT_EQ(s.q.GetLayerScript(0, tpl, lower, 1, script), -20025);
    // A failed look-up does not touch the caller's text.
    EXPECT_EQ(script, "kept");
    s.ExpectScriptDone();
}

TEST(LayersTest, BadLayerTextKeepsTheCache) {
    std::string colour = kTop, lowerName = kTop, colonName = kTop, repeatX = kTop, repeatBig = kTop, longScript = kTop;
    colour.replace(colour.find("Color"), 5, "Colour");
    lowerName.replace(0, 4, "name");
    // The name ends at the first colon, so B is taken for a keyword and refused as unknown.
    colonName.replace(0, 8, "Name:A:B");
    repeatX.replace(repeatX.find("Repeat:2"), 8, "Repeat:x");
    repeatBig.replace(repeatBig.find("Repeat:2"), 8, "Repeat:99999999999");
    // The script claims 999 characters, far more than the text has left.
    longScript.replace(longScript.find("EndScript:0::"), 13, "EndScript:999:a");
    struct Row {
        std::string text;
        int32_t result;  // a code, or the number raised
        bool raises;
    };
    // An unknown keyword is a return code, -20030, while broken numbers and lengths raise. Number
    // 13 is for text that is not a number, 6 for a number out of range and 9 for text that ends
    // too early. A count of 40000 exceeds the 16-bit limit of 32767, and a count of 2 with one
    // layer runs out of text.
    const Row rows[] = {
        {"1:" + colour, -20030, false},   {"1:" + lowerName, -20030, false}, {"1:" + colonName, -20030, false},
        {"1:" + repeatX, 13, true},       {"1:" + repeatBig, 6, true},       {"40000:" + kTop, 6, true},
        {"2:" + kTop, 9, true},           {"1:" + longScript, 9, true},      {"x", 13, true},
        {"-1:" + kTop, 6, true},          {"", 13, true},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(testing::Message() << "row " << i << " " << row.text);
        ApiSession s;
        // The first reply is good and fills the cache with two layers; the second is the bad one
        // under test.
        s.server.ExpectBody(":GetLayers:Demo:").Reply(":SendLayers:2:" + Layer("Top") + ":" + Layer("Bottom") + ":");
        s.server.ExpectBody(":GetLayers:Demo:").Reply(":SendLayers:" + row.text + ":");
        s.Open();
        CacheDemo(s);
        std::string tpl = "Demo";
        ASSERT_EQ(s.q.ReadLayers(0, tpl), 1);
        // A copy, not a reference, since the read that follows could replace the list it is
        // compared with.
        const std::vector<LayerType> before = s.Databases()[0].Templates[1].Layers;
        if (row.raises) {
            try {
                s.q.ReadLayers(0, tpl);
                ADD_FAILURE() << "no raise";
            } catch (const AutomationError& e) {
                EXPECT_EQ(e.number, row.result);
            }
        } else {
            EXPECT_EQ(s.q.ReadLayers(0, tpl), row.result);
        }
        const TemplateType& t = s.Databases()[0].Templates[1];
        EXPECT_EQ(t.iNbLayers, 2);
        ASSERT_EQ(t.Layers.size(), before.size());
        // Equal IDs prove that the old records are still there, as a read that went through would
        // have made new ones. Element 0 is skipped because layers start at 1.
        for (std::size_t j = 1; j < before.size(); ++j) {
            EXPECT_EQ(t.Layers[j].ID, before[j].ID);
            EXPECT_EQ(t.Layers[j].strName, before[j].strName);
            EXPECT_EQ(t.Layers[j].lRepeat, before[j].lRepeat);
        }
        s.ExpectScriptDone();
    }
}

TEST(LayersTest, SettersFlagsAndLog) {
    ApiSession s;
    s.server.ExpectBody(":GetLayers:Demo:").Reply(":SendLayers:1:" + kTop + ":");
    s.server.ExpectBody(":GetLayers:Demo:").Reply(":SendLayers:2:" + Layer("Bottom") + ":" + Layer("Top") + ":");
    s.Open();
    CacheDemo(s);
    s.q.put_m_bDoLog(true);
    std::string tpl = "Demo", top = "Top", other = "Other", abc = "abc", script;
    ASSERT_EQ(s.q.ReadLayers(0, tpl), 1);
    // The pointer goes into the cached list and holds only until the next ReadLayers, so the
    // checks after that read fetch the records again.
    LayerType* layer = &s.Databases()[0].Templates[1].Layers[1];
    EXPECT_EQ(s.q.SetLayerRepeat(0, tpl, top, 3), 1);
    EXPECT_TRUE(layer->bChanged && layer->bRepeat);
    // The log line starts with i and nine digits that count the text after them: SetLayerRepeat is
    // 14 characters and "(0, Demo, Top. 3)" is 17, which makes 31.
    EXPECT_NE(LayerLogText(s).find("i000000031SetLayerRepeat(0, Demo, Top. 3)"), std::string::npos) << LayerLogText(s);
    layer->bChanged = layer->bRepeat = false;
    const std::size_t before = LayerLogText(s).size();
    // Setting the value already held succeeds but marks nothing, so apply has nothing to send for
    // it.
    EXPECT_EQ(s.q.SetLayerRepeat(0, tpl, top, 3), 1);
    EXPECT_FALSE(layer->bChanged || layer->bRepeat);
    EXPECT_GT(LayerLogText(s).size(), before);  // the line is written again
    EXPECT_EQ(s.q.SetLayerScript(0, tpl, top, 1, abc), 1);
    EXPECT_NE(LayerLogText(s).find("i000000036SetLayerScript(0, Demo, Top. 1, abc)"), std::string::npos);
    EXPECT_TRUE(layer->bChanged);
    // Selectors 0 and 2 both write the end script. The start script is read afterwards to show
    // that neither of them reached it.
    for (int16_t endSelector : {0, 2}) {
        std::string text = "end" + std::to_string(endSelector);
        EXPECT_EQ(s.q.SetLayerScript(0, tpl, top, endSelector, text), 1);
        EXPECT_EQ(s.q.GetLayerScript(0, tpl, top, 2, script), 0);
        EXPECT_EQ(script, text);
    }
    EXPECT_EQ(s.q.GetLayerScript(0, tpl, top, 1, script), 0);
    EXPECT_EQ(script, "abc");
    layer->bChanged = false;
    const std::size_t quiet = LayerLogText(s).size();
    EXPECT_EQ(s.q.SetLayerVisible(0, tpl, top, 0), 1);
    EXPECT_TRUE(layer->bChanged);
    layer->bChanged = false;
    // A nonzero value is stored as true and reads back as -1, not as 5. The put of -1 that follows
    // therefore finds the same value and leaves bChanged false.
    EXPECT_EQ(s.q.SetLayerVisible(0, tpl, top, 5), 1);
    EXPECT_EQ(s.q.GetLayerVisible(0, tpl, top), -1);
    layer->bChanged = false;
    EXPECT_EQ(s.q.SetLayerVisible(0, tpl, top, -1), 1);
    EXPECT_FALSE(layer->bChanged);
    EXPECT_EQ(s.q.SetLayerRepeat(0, tpl, other, 4), -20025);
    EXPECT_EQ(LayerLogText(s).size(), quiet);  // neither SetLayerVisible nor a failed look-up logs
    // Each setter stores its field and sets its own flag.
    struct Row {
        int32_t (CQuorvantix::*set)(int16_t, std::string&, std::string&, int16_t);
        int32_t (CQuorvantix::*get)(int16_t, std::string&, std::string&);
        int16_t value;
        // Null stands for a setting that has no mark of its own and sets bChanged alone.
        bool LayerType::*flag;
    };
    // Each value must differ from the one held at that point, as an equal value would mark nothing
    // and fail the check: kTop has Print 0 and Active 1, so they are set to -1 and 0 here. Flags
    // use -1 because that is how the getter reports true.
    const Row rows[] = {
        {&CQuorvantix::SetLayerMarkIndex, &CQuorvantix::GetLayerMarkIndex, 3, &LayerType::bMarkIndex},
        {&CQuorvantix::SetLayerDefaultIndex, &CQuorvantix::GetLayerDefaultIndex, 4, nullptr},
        {&CQuorvantix::SetLayerPrint, &CQuorvantix::GetLayerPrint, -1, &LayerType::bPrintChanged},
        {&CQuorvantix::SetLayerLocked, &CQuorvantix::GetLayerLocked, -1, &LayerType::bLockedChanged},
        {&CQuorvantix::SetLayerActive, &CQuorvantix::GetLayerActive, 0, nullptr},
        {&CQuorvantix::SetLayerVSeq, &CQuorvantix::GetLayerVSeq, 7, nullptr},
        {&CQuorvantix::SetLayerMSeq, &CQuorvantix::GetLayerMSeq, 8, nullptr},
        {&CQuorvantix::SetLayerTransparency, &CQuorvantix::GetLayerTransparency, 50, nullptr},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(testing::Message() << "setter " << i);
        // The marks are cleared before each setter, so that a mark left by the row before is not
        // taken for its own.
        LayerType fresh = *layer;
        fresh.bChanged = fresh.bRepeat = fresh.bDelay = fresh.bMarkIndex = fresh.bPrintChanged = fresh.bLockedChanged = false;
        *layer = fresh;
        EXPECT_EQ((s.q.*rows[i].set)(0, tpl, top, rows[i].value), 1);
        EXPECT_EQ((s.q.*rows[i].get)(0, tpl, top), rows[i].value);
        EXPECT_TRUE(layer->bChanged);
        // Adding the bools counts the marks that are set, which also catches a setter that sets a
        // second one by mistake.
        const int flags = layer->bRepeat + layer->bDelay + layer->bMarkIndex + layer->bPrintChanged + layer->bLockedChanged;
        EXPECT_EQ(flags, rows[i].flag ? 1 : 0);
        if (rows[i].flag) {
            EXPECT_TRUE(layer->*rows[i].flag);
        }
    }
    EXPECT_EQ(s.q.SetLayerDelay(0, tpl, top, 9), 1);
    EXPECT_TRUE(layer->bDelay);
    // Colour is tested apart from the table, whose setters take an int16_t; 66051 would not fit.
    EXPECT_EQ(s.q.SetLayerColor(0, tpl, top, 66051), 1);
    EXPECT_EQ(s.q.GetLayerColor(0, tpl, top), 66051);
    // After a re-read listing Bottom first, the remembered layer number is not trusted.
    ASSERT_EQ(s.q.ReadLayers(0, tpl), 1);
    EXPECT_EQ(s.q.SetLayerRepeat(0, tpl, top, 6), 1);
    // Top moved from place 1 to place 2 with the second read. Using the old place would have
    // changed Bottom, whose repeat must still be 1.
    EXPECT_EQ(s.Databases()[0].Templates[1].Layers[2].lRepeat, 6);
    EXPECT_EQ(s.Databases()[0].Templates[1].Layers[1].lRepeat, 1);
    s.ExpectScriptDone();
}

TEST(LayersTest, ApplySendsWhatIsFlagged) {
    ApiSession s;
    // This is the only list the test reads, so every later request results from a setter or from a
    // direct SaveMode call.
    const std::string two = ":SendLayers:2:" + Layer("Top") + ":" + Layer("Bottom") + ":";
    s.server.ExpectBody(":GetLayers:Demo:").Reply(two);
    // Layers are sent in list order, and only the marked setting of each: Print for Top, then
    // Repeat for Bottom.
    s.server.Expect("000000012:SaveMode:0:").Reply(":ACK:");
    s.server.Expect("000000026:SetLayerPrint:Demo:Top:0:").Reply(":ACK:");
    s.server.Expect("000000030:SetLayerRepeat:Demo:Bottom:4:").Reply(":ACK:");
    s.server.Expect("000000012:SaveMode:1:").Reply(":ACK:");
    // the settings without a command of their own: one SetLayerAttributes, then the script
    s.server.ExpectBody(":SaveMode:0:").Reply(":ACK:");
    // The attributes follow a fixed order and not that of the calls: below, the colour is set
    // before the visibility. Here the colour is one number, unlike the three parts in the
    // SendLayers text.
    s.server.ExpectBody(":SetLayerAttributes:Demo:Top:Visible:0:Color:5:").Reply(":ACK:");
    s.server.ExpectBody(":SetLayerScriptCode:Demo:Top:1:s:t:").Reply(":ACK:");
    s.server.ExpectBody(":SaveMode:1:").Reply(":ACK:");
    // a refused mark index keeps its flags, and no save mode on follows
    s.server.ExpectBody(":SaveMode:0:").Reply(":ACK:");
    s.server.ExpectBody(":SetLayerDelay:Demo:Top:7:").Reply(":ACK:");
    // The delay was accepted just before, so its mark is already gone when this refusal ends the
    // apply. The next attempt sends the mark index again but not the delay.
    s.server.ExpectBody(":SetIndexLevelForLayer:Demo:Top:3:").Reply(":Error:31:");
    s.server.ExpectBody(":SaveMode:0:").Reply(":ACK:");
    s.server.ExpectBody(":SetIndexLevelForLayer:Demo:Top:3:").Reply(":ACK:");
    s.server.ExpectBody(":SaveMode:1:").Reply(":ACK:");
    // save mode off refused
    s.server.ExpectBody(":SaveMode:0:").Reply(":Error:3:");
    s.server.Expect("000000012:SaveMode:2:").Reply(":Error:2:");
    // WriteLayers applies what is still changed
    s.server.ExpectBody(":SaveMode:0:").Reply(":ACK:");
    s.server.ExpectBody(":SetLayerPrint:Demo:Top:1:").Reply(":ACK:");
    s.server.ExpectBody(":SaveMode:1:").Reply(":ACK:");
    s.Open();
    CacheDemo(s);
    std::string tpl = "Demo", top = "Top", bottom = "Bottom", other = "Other";
    EXPECT_EQ(s.q.SetLayerApply(0, tpl), -20025);  // never read: nothing sent
    EXPECT_EQ(s.q.WriteLayerSettings(0, tpl), -20025);
    // The two failures are told apart: a cached template without layers gives -20025, a template
    // that is not cached gives -20007.
    EXPECT_EQ(s.q.SetLayerApply(0, other), -20007);
    ASSERT_EQ(s.q.ReadLayers(0, tpl), 1);
    // The reference stays usable to the end of the test because ReadLayers is not called again;
    // setters and apply work on the records in place.
    std::vector<LayerType>& layers = s.Databases()[0].Templates[1].Layers;
    EXPECT_EQ(s.q.SetLayerPrint(0, tpl, top, 0), 1);
    EXPECT_EQ(s.q.SetLayerRepeat(0, tpl, bottom, 4), 1);
    EXPECT_EQ(s.q.SetLayerApply(0, tpl), 1);
    for (std::size_t i = 1; i <= 2; ++i) EXPECT_FALSE(layers[i].bChanged || layers[i].bPrintChanged || layers[i].bRepeat);
    EXPECT_EQ(s.q.SetLayerColor(0, tpl, top, 5), 1);
    EXPECT_EQ(s.q.SetLayerVisible(0, tpl, top, 0), 1);
    std::string script = "s:t";
    EXPECT_EQ(s.q.SetLayerScript(0, tpl, top, 1, script), 1);
    EXPECT_EQ(s.q.WriteLayerSettings(0, tpl), 1);
    EXPECT_FALSE(layers[1].bChanged);
    // Settings without a mark of their own are tracked in lChangedSettings, which must be back to
    // 0 or the next apply would send them again.
    EXPECT_EQ(layers[1].lChangedSettings, 0u);
    EXPECT_EQ(s.q.GetLayerColor(0, tpl, top), 5);
    EXPECT_EQ(s.q.SetLayerDelay(0, tpl, top, 7), 1);
    EXPECT_EQ(s.q.SetLayerMarkIndex(0, tpl, top, 3), 1);
    EXPECT_EQ(s.q.SetLayerApply(0, tpl), -20031);
    // bChanged has to stay set along with bMarkIndex while any setting of the layer is still
    // unsent.
    EXPECT_TRUE(layers[1].bChanged && layers[1].bMarkIndex);
    EXPECT_FALSE(layers[1].bDelay);
    EXPECT_EQ(s.q.SetLayerApply(0, tpl), 1);
    EXPECT_FALSE(layers[1].bChanged || layers[1].bMarkIndex);
    EXPECT_EQ(s.q.SetLayerPrint(0, tpl, top, 1), 1);
    EXPECT_EQ(s.q.SetLayerApply(0, tpl), -20003);
    EXPECT_TRUE(layers[1].bPrintChanged);
    EXPECT_EQ(s.q.SetSaveMode(2), -20002);
    // Takes no slot or template: it finds the print change that the refused apply left marked and
    // sends it.
    EXPECT_EQ(s.q.WriteLayers(), 1);
    EXPECT_FALSE(layers[1].bChanged || layers[1].bPrintChanged);
    s.ExpectScriptDone();
}

// The server's layer commands one by one, and job lists: a change reads the cached template's
// layers again; a template the cache lacks is only changed on the server.
TEST(LayersTest, TheServersLayerCommandsAndJobLists) {
    ApiSession s;
    const std::string front = ":SendLayers:1:" + Layer("Front") + ":";
    s.server.ExpectBody(":GetNumberOfLayers:Demo:").Reply(":NumberOflayers:2:");
    s.server.ExpectBody(":GetLayerByVisibleSequence:Demo:2:").Reply(":LayerName:Bottom:");
    // This reply carries values by position without keywords, for example the colour in ninth
    // place and the transparency in tenth. It does not contain the layer's name either, so the
    // record takes that from the call's argument.
    s.server.ExpectBody(":GetLayerAttributes:Demo:Top:").Reply(":LayerAttributes:2:0:3:0:1:1:1:0:16711680:100:1:0:1:");
    // As in a SendLayers text, the script may contain colons, and "a:b" must come back whole.
    s.server.ExpectBody(":GetLayerScriptCode:Demo:Top:1:").Reply(":LayerScriptCode:a:b:");
    s.server.ExpectBody(":GetLayerAttributes:Demo:Nope:").Reply(":Error:54:");
    s.server.ExpectBody(":RenameLayer:Demo:Top:Front:").Reply(":ACK:");
    // The rename succeeded and Demo is cached, so its layers are fetched again; without that the
    // cache would still list Top.
    s.server.ExpectBody(":GetLayers:Demo:").Reply(front);
    s.server.ExpectBody(":SetLayerAttributes:Demo:Front:Visible:0:").Reply(":ACK:");
    s.server.ExpectBody(":GetLayers:Demo:").Reply(front);
    s.server.ExpectBody(":SetLayerScriptCode:Demo:Front:2:x:y:").Reply(":ACK:");
    s.server.ExpectBody(":GetLayers:Demo:").Reply(front);
    s.server.ExpectBody(":DeleteLayer:Demo:Front:").Reply(":Error:26:");
    s.server.ExpectBody(":DeleteLayer:Other:L:").Reply(":ACK:");
    // This read belongs to ReadLayerNames. The refused delete of Front and the delete in Other,
    // which is not cached, cause none.
    s.server.ExpectBody(":GetLayers:Demo:").Reply(front);
    s.server.ExpectBody(":SetTemplateList:List:0:Demo:3:Demo:").Reply(":ACK:");
    // The reply puts the number of entries, 2, in front. The caller gets the entries without it,
    // in the same form that SetTemplateList sends.
    s.server.ExpectBody(":GetTemplateList:List:").Reply(":SendTemplateList:2:0:Demo:3:Demo:");
    s.server.ExpectBody(":GetTemplateList:Demo:").Reply(":Error:14:");
    s.Open();
    CacheDemo(s);
    std::string tpl = "Demo";
    int32_t count = 0;
    EXPECT_EQ(s.q.GetNumberOfLayers("Demo", count), 1);
    EXPECT_EQ(count, 2);
    std::string name, script;
    EXPECT_EQ(s.q.GetLayerByVisibleSequence("Demo", 2, name), 1);
    EXPECT_EQ(name, "Bottom");
    LayerType layer;
    EXPECT_EQ(s.q.GetLayerAttributes("Demo", "Top", layer), 1);
    EXPECT_EQ(layer.strName, "Top");
    EXPECT_EQ(layer.lRepeat, 2);
    EXPECT_EQ(layer.iVSeq, 1);
    EXPECT_TRUE(layer.bVisible);
    EXPECT_FALSE(layer.bPrint);
    EXPECT_EQ(layer.lColor, 16711680);
    EXPECT_EQ(layer.iTransparency, 100);
    EXPECT_TRUE(layer.bActive);
    EXPECT_FALSE(layer.bLocked);
    EXPECT_EQ(layer.iDefaultIndex, 1);
    EXPECT_EQ(s.q.GetLayerScriptCode("Demo", "Top", 1, script), 1);
    EXPECT_EQ(script, "a:b");
    EXPECT_EQ(s.q.GetLayerAttributes("Demo", "Nope", layer), -20054);
    EXPECT_EQ(layer.strName, "Top") << "a refusal leaves the record";
    EXPECT_EQ(s.q.RenameLayer("Demo", "Top", "Front"), 1);
    EXPECT_EQ(s.q.get_m_LayerName(0, tpl, 1), "Front");
    EXPECT_EQ(s.q.SetLayerAttributes("Demo", "Front", "Visible:0"), 1);
    EXPECT_EQ(s.q.SetLayerScriptCode("Demo", "Front", 2, "x:y"), 1);
    EXPECT_EQ(s.q.DeleteLayer("Demo", "Front"), -20026);
    EXPECT_EQ(s.q.DeleteLayer("Other", "L"), 1) << "not cached: nothing read";
    EXPECT_EQ(s.q.ReadLayerNames(0, tpl), 1);
    EXPECT_EQ(s.q.SetTemplateList("List", "0:Demo:3:Demo"), 1);
    std::string entries;
    EXPECT_EQ(s.q.GetTemplateList("List", entries), 1);
    EXPECT_EQ(entries, "0:Demo:3:Demo");
    EXPECT_EQ(s.q.GetTemplateList("Demo", entries), -20014);
    // A refused GetTemplateList leaves the caller's text from the earlier call.
    EXPECT_EQ(entries, "0:Demo:3:Demo");
    s.ExpectScriptDone();
}

}  // namespace
}  // namespace qx::client
