/*
 * Checks the XML views that the API builds of templates, configurations, parameter sets, databases
 * and the root by parsing the returned text with libxml2 and putting XPath questions to it.
 * FillDatabase writes a small, known database straight into a slot of an ApiSession, a view call
 * renders it, and Parsed reads the result back. The template, variable and configuration tests do
 * so without opening the session. The parameter set and database tests open it and script the
 * server's replies one by one, while the root test picks each reply by the content of the request.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include "client/api/CQuorvantix.h"
#include "client/api/internal/KeywordTables.h"
#include "client/engine/AutomationError.h"
#include "tests/client/api/ApiSession.h"

namespace qx::client {
namespace {

using test::ApiSession;
using Access = CQuorvantixAccess;

// A parsed view and XPath questions on it.
class Parsed {
public:
    // Malformed text leaves m_doc null instead of throwing, so callers test Ok() before they trust
    // an answer. XML_PARSE_NONET keeps the parser from fetching anything over the network, and the
    // explicit encoding makes it read the bytes as UTF-8 even where the text has no XML
    // declaration.
    explicit Parsed(const std::string& text)
        : m_doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", XML_PARSE_NONET)) {}
    // xmlFreeDoc accepts null, so a failed parse needs no special case.
    ~Parsed() { xmlFreeDoc(m_doc); }
    // The object owns m_doc; a copy would free the same tree twice.
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;
    bool Ok() const { return m_doc != nullptr; }
    // Wrapping the expression in string() gives one text for each kind of result: a node set
    // yields the text of its first node in document order, a number or boolean is converted. A
    // node that is absent and one that is empty both give "", so use count() to tell them apart.
    std::string String(const std::string& expression) const {
        xmlXPathContext* context = xmlXPathNewContext(m_doc);
        // The concatenated expression is a temporary that lives until this statement ends, which
        // is long enough for the evaluation.
        xmlXPathObject* result =
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(("string(" + expression + ")").c_str()), context);
        // The text is copied here because freeing the result below also frees stringval.
        std::string text = result && result->stringval ? reinterpret_cast<const char*>(result->stringval) : "";
        xmlXPathFreeObject(result);
        xmlXPathFreeContext(context);
        return text;
    }
    // XPath renders the count as text such as "3", which stod turns into 3.0. An expression that
    // cannot be evaluated gives "" and makes stod throw, which fails the test.
    double Count(const std::string& expression) const { return std::stod(String("count(" + expression + ")")); }
    // Child element names of the first node found, joined by ",".
    std::string Children(const std::string& expression) const {
        xmlXPathContext* context = xmlXPathNewContext(m_doc);
        xmlXPathObject* result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.c_str()), context);
        std::string names;
        // nodesetval is null when the expression does not yield nodes, and it can be empty when
        // nothing matches. Both cases return "", the same as a node without child elements.
        if (result && result->nodesetval && result->nodesetval->nodeNr > 0)
            for (xmlNode* child = result->nodesetval->nodeTab[0]->children; child; child = child->next)
                if (child->type == XML_ELEMENT_NODE)
                    names += (names.empty() ? "" : ",") + std::string(reinterpret_cast<const char*>(child->name));
        xmlXPathFreeObject(result);
        xmlXPathFreeContext(context);
        return names;
    }

private:
    // Owned; null after a failed parse.
    xmlDoc* m_doc;
};

// Slot `selector`: template T (one default layer) with set P (3 levels) and configuration C.
void FillDatabase(ApiSession& s, int16_t selector) {
    // The selector is used directly as the index, with no check, so it must name an existing slot.
    DBType& db = s.Databases()[static_cast<std::size_t>(selector)];
    db.strDBName = "Plant";
    db.iTemplates = 1;
    // The lists are one-based: element 0 is a placeholder and the count is kept in a separate
    // field. One template therefore needs a vector of 2, and the three index levels further down a
    // vector of 4.
    db.Templates.assign(2, TemplateType{});
    TemplateType& t = db.Templates[1];
    t.ID = "TID";
    t.strName = "T";
    // Set and configuration are referenced by name. The template view shows their IDs instead, so
    // these names must match the entries "P" and "C" filled in below.
    t.strParameterSet = "P";
    t.strConfiguration = "C";
    t.iNbLayers = 1;
    t.Layers.assign(2, LayerType{});
    LayerType& layer = t.Layers[1];
    layer.ID = "LID";
    layer.strName = "Default Layer";
    layer.lRepeat = 1;
    layer.iVSeq = layer.iMSeq = layer.iDefaultIndex = 1;
    layer.bVisible = layer.bPrint = layer.bActive = true;
    layer.iTransparency = 100;
    layer.iMarkIndex = -1;
    db.iParameters = 1;
    db.Parameters.assign(2, ParameterType{});
    db.Parameters[1].ID = "PID";
    db.Parameters[1].strName = "P";
    db.Parameters[1].iNbIndices = 3;
    db.Parameters[1].Indices.assign(4, IndexType{});
    for (int e = 1; e <= 3; ++e) {
        db.Parameters[1].Indices[static_cast<std::size_t>(e)].ID = "E" + std::to_string(e);
        // Each value tells its own origin: level 3, parameter 17 holds 3 * 100 + 17 = 317, so a
        // view that mixes up levels or parameters shows a wrong number.
        for (int p = 1; p <= 17; ++p) db.Parameters[1].Indices[static_cast<std::size_t>(e)].lParameter[static_cast<std::size_t>(p)] = e * 100 + p;
    }
    // Two values break the pattern on purpose for ParameterSetView: level 1 gets 2 instead of 113
    // as its OperatingMode, and level 2 gets -7 instead of 201 as its vMark, to show a negative
    // number.
    db.Parameters[1].Indices[1].lParameter[13] = 2;
    db.Parameters[1].Indices[2].lParameter[1] = -7;
    db.iConfigurations = 1;
    db.Configurations.assign(2, ConfigurationType{});
    db.Configurations[1].ID = "CID";
    db.Configurations[1].strName = "C";
    // The later configuration rows overwrite this value with their own entry for 13.
    db.Configurations[1].lParameter[13] = 1;
}

TEST(XmlViewsTest, TemplateView) {
    ApiSession s;
    FillDatabase(s, 0);
    std::string xml;
    ASSERT_EQ(s.q.XML_GetTemplate(0, "T", xml), 1);
    // The view of a single template is a fragment without an XML declaration; the view of a whole
    // database starts with one.
    EXPECT_EQ(xml.find("<?xml"), std::string::npos);
    Parsed view(xml);
    ASSERT_TRUE(view.Ok()) << xml;
    EXPECT_EQ(view.String("/Template/@ID"), "TID");
    EXPECT_EQ(view.String("/Template/@Name"), "T");
    EXPECT_EQ(view.Children("/Template"), "ParameterSetID,ConfigurationID,Layers,Variables");
    // The name "P" of the template has been resolved to the ID of the set with that name, and "C"
    // likewise below.
    EXPECT_EQ(view.String("/Template/ParameterSetID"), "PID");
    EXPECT_EQ(view.String("/Template/ConfigurationID"), "CID");
    EXPECT_EQ(view.String("/Template/Layers/Layer/@ID"), "LID");
    EXPECT_EQ(view.String("/Template/Layers/Layer/@Name"), "Default Layer");
    // Children keeps document order, so this pins the sequence of the elements as well as their
    // presence.
    EXPECT_EQ(view.Children("/Template/Layers/Layer"),
              "Repeat,Delay,StartScript,EndScript,VSeq,MSeq,Visible,Print,Color,Transparency,Active,Locked,DefaultIndex");
    // Numbers that are not negative carry a leading blank where the minus sign would stand, as in
    // " 1" and " 100". The flags are a bare "1" or "0", and an unset script is an empty element.
    const std::pair<const char*, const char*> values[] = {
        {"Repeat", " 1"}, {"Delay", " 0"},  {"StartScript", ""},      {"EndScript", ""}, {"VSeq", " 1"},
        {"MSeq", " 1"},   {"Visible", "1"}, {"Print", "1"},          {"Color", " 0"},   {"Transparency", " 100"},
        {"Active", "1"},  {"Locked", "0"},  {"DefaultIndex", " 1"}};
    for (const auto& [name, value] : values)
        EXPECT_EQ(view.String(std::string("/Template/Layers/Layer/") + name), value) << name;
    // Without variables the Variables element is still written, as the child list above shows, but
    // it stays empty.
    EXPECT_EQ(view.Count("/Template/Variables/*"), 0);

    LayerType& layer = s.Databases()[0].Templates[1].Layers[1];
    layer.lColor = 16711680;
    // The minus sign takes the place of the leading blank, so this reads "-5" and not " -5".
    layer.lDelay = -5;
    // Markup characters have to be escaped in the view. Written raw they would make the text
    // malformed, and the questions below would not find the value.
    layer.strStartScript = "a<b&c";
    // The same string is passed again. The call must replace its content, since appending would
    // leave two root elements, which do not parse.
    ASSERT_EQ(s.q.XML_GetTemplate(0, "T", xml), 1);
    Parsed changed(xml);
    EXPECT_EQ(changed.String("//Layer/Color"), " 16711680");
    EXPECT_EQ(changed.String("//Layer/Delay"), "-5");
    EXPECT_EQ(changed.String("//Layer/StartScript"), "a<b&c");

    // Failing calls must leave the caller's text as it was; the comparison at the end covers all
    // three of them.
    const std::string kept = xml;
    // An unknown name and a selector outside the slots have different codes, and both are returned
    // rather than thrown.
    EXPECT_EQ(s.q.XML_GetTemplate(0, "X", xml), -20047);
    EXPECT_EQ(s.q.XML_GetTemplate(3, "T", xml), -20008);
    // The template itself is still found, but its set can no longer be resolved to an ID. The call
    // then gives the same code as for an unknown template and no partial view.
    s.Databases()[0].Templates[1].strParameterSet.clear();  // as after a shallow reload
    EXPECT_EQ(s.q.XML_GetTemplate(0, "T", xml), -20047);
    EXPECT_EQ(xml, kept);
}

TEST(XmlViewsTest, Variables) {
    struct Row {
        // The type selects the element written inside Variable, and for dates and times the unit
        // selects the one element inside Offset. An empty children text means that the child list
        // is not compared.
        int16_t type, unit;
        std::string value;
        std::string path, expected, children;
    };
    // With type 4, unit 8 puts the value 3 into Months and unit 7 puts 2 into Weeks, while unit
    // -20014 leaves Offset empty. Type 0 writes no child at all. Expected texts such as Increment
    // 2, Default X and 07:26:39 do not come from the fields that the loop sets.
    const Row rows[] = {
        {2, 0, "7", "/Variable/SerialNumber/Value", "7", "Value,StartValue,EndValue,Increment"},
        {2, 0, "7", "/Variable/SerialNumber/Increment", "2", "Value,StartValue,EndValue,Increment"},
        {3, 0, "Hi", "/Variable/Prompt/Default", "X", "Value,MaxLength,PromptOnce,Default"},
        {3, 0, "Hi", "/Variable/Prompt/PromptOnce", "false", "Value,MaxLength,PromptOnce,Default"},
        {4, 8, "3", "/Variable/Date/Offset/Months", "3", "Offset,DateChangeOffset,Predefined,Value"},
        {4, 7, "2", "/Variable/Date/Offset/Weeks", "2", "Offset,DateChangeOffset,Predefined,Value"},
        {4, 8, "3", "/Variable/Date/Predefined", "european-ddmmyy", "Offset,DateChangeOffset,Predefined,Value"},
        {5, 11, "5", "/Variable/Time/Offset/Minutes", "5", "Offset,Userdefined,Value"},
        {5, 11, "5", "/Variable/Time/Value", "07:26:39", "Offset,Userdefined,Value"},
        {4, -20014, "3", "count(/Variable/Date/Offset/*)", "0", "Offset,DateChangeOffset,Predefined,Value"},
        {1, 0, "", "count(/Variable/ShiftCode)", "1", ""},
        {0, 0, "x", "count(/Variable/*)", "0", ""},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(testing::Message() << "row " << i);
        // Each row starts from a new session, so nothing carries over from the row before.
        ApiSession s;
        FillDatabase(s, 0);
        TemplateType& t = s.Databases()[0].Templates[1];
        t.iNbVars = 1;
        t.Vars.assign(2, varType{});
        t.Vars[1] = varType{};
        t.Vars[1].ID = "VID";
        t.Vars[1].strName = "V";
        t.Vars[1].iType = row.type;
        t.Vars[1].iUnit = row.unit;
        t.Vars[1].strValue = row.value;
        std::string xml;
        ASSERT_EQ(s.q.XML_GetTemplate(0, "T", xml), 1);
        // The blank after the name matters: without it the search would stop at the enclosing
        // Variables element.
        const std::size_t start = xml.find("<Variable ");
        ASSERT_NE(start, std::string::npos) << xml;
        // Cutting from the first Variable up to the closing tag of the list makes that variable
        // the root of its own document, hence the paths starting with /Variable. This works
        // because the list holds exactly one entry; a second one would be a second root.
        Parsed view(xml.substr(start, xml.find("</Variables>") - start));
        ASSERT_TRUE(view.Ok());
        EXPECT_EQ(view.String(row.path), row.expected);
        EXPECT_EQ(view.String("/Variable/@ID"), "VID");
        if (!row.children.empty()) {
            // The question matches the type element, such as Date, and Children lists what is
            // inside it.
            EXPECT_EQ(view.Children("/Variable/*"), row.children);
        }
        if (row.type == 5) {
            EXPECT_EQ(view.String("/Variable/Time/Userdefined/TextField[3]"), "mm");
        }
    }
}

TEST(XmlViewsTest, ConfigurationView) {
    struct Row {
        // Pairs of parameter index and value, written over those of configuration C. Parameters
        // that a row does not name keep what FillDatabase left.
        std::vector<std::pair<int, int32_t>> values;
        std::string children, path, expected;
    };
    // Parameter 7 picks the mode: 0 gives delays in microseconds, 1 gives micrometres, and 1 and 4
    // add MOTF_Configuration while 0 and 2 do not. With 14 at 0 both later triggers are missing,
    // even though 15 is 3. StopDelay comes from parameter 6, so it reads 66 and not the 44 of
    // parameter 4. The angle is kept in thousandths: 270000 shows as " 270", 45500 as " 45.5" and
    // 500 as " 0.5".
    const Row rows[] = {
        {{{7, 0}, {13, 1}, {14, 0}, {15, 3}, {1, 11}}, "StartTrigger", "/Configuration/StartTrigger/StartDelay", "11"},
        {{{7, 0}, {13, 1}, {14, 0}, {15, 3}}, "StartTrigger", "/Configuration/StartTrigger/StartDelay/@Unit", "\xC2\xB5s"},
        {{{7, 0}, {13, 1}}, "StartTrigger", "/Configuration/StartTrigger/TriggerSource", "auto"},
        {{{7, 0}, {13, 2}, {14, 3}, {15, 4}, {2, 22}}, "StartTrigger,ConsecutiveTrigger,StopTrigger",
         "/Configuration/ConsecutiveTrigger/ConsecutiveDelay", "22"},
        {{{7, 0}, {13, 2}, {14, 3}, {15, 4}}, "StartTrigger,ConsecutiveTrigger,StopTrigger",
         "/Configuration/StopTrigger/TriggerSource", "trigger2raise"},
        {{{7, 0}, {13, 2}, {14, 3}, {15, 4}}, "StartTrigger,ConsecutiveTrigger,StopTrigger",
         "/Configuration/ConsecutiveTrigger/TriggerSource", "trigger1fall"},
        {{{7, 1}, {13, 1}, {14, 2}, {15, 3}, {8, 270000}, {12, 0}, {4, 44}, {6, 66}},
         "StartTrigger,ConsecutiveTrigger,StopTrigger,MOTF_Configuration", "/Configuration/StopTrigger/StopDelay", "66"},
        {{{7, 1}, {13, 1}, {14, 2}, {15, 3}, {8, 270000}}, "StartTrigger,ConsecutiveTrigger,StopTrigger,MOTF_Configuration",
         "/Configuration/MOTF_Configuration/Angle", " 270"},
        {{{7, 1}, {13, 1}, {8, 270000}, {11, 5}, {10, 4096}}, "StartTrigger,MOTF_Configuration",
         "count(/Configuration/MOTF_Configuration/Encoder/Direction)", "0"},
        {{{7, 1}, {13, 1}, {10, 4096}}, "StartTrigger,MOTF_Configuration",
         "/Configuration/MOTF_Configuration/Encoder/PulsesPerRotation", "4096"},
        {{{7, 1}, {13, 1}, {12, 2}}, "StartTrigger,MOTF_Configuration",
         "/Configuration/MOTF_Configuration/Encoder/Direction", "right"},
        {{{7, 1}, {13, 1}}, "StartTrigger,MOTF_Configuration", "/Configuration/StartTrigger/StartDelay/@Unit", "\xC2\xB5m"},
        {{{7, 4}, {13, 1}, {9, 1200}}, "StartTrigger,MOTF_Configuration", "/Configuration/MOTF_Configuration/FixedSpeed", "1200"},
        {{{7, 4}, {13, 1}, {8, 45500}}, "StartTrigger,MOTF_Configuration", "/Configuration/MOTF_Configuration/Angle", " 45.5"},
        {{{7, 4}, {13, 1}, {8, 500}}, "StartTrigger,MOTF_Configuration", "/Configuration/MOTF_Configuration/Angle", " 0.5"},
        {{{7, 2}, {13, 1}}, "StartTrigger", "count(/Configuration/MOTF_Configuration)", "0"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(testing::Message() << "row " << i);
        ApiSession s;
        FillDatabase(s, 0);
        ConfigurationType& c = s.Databases()[0].Configurations[1];
        // A later pair with the same index would win; the rows use each index once.
        for (const auto& [p, v] : row.values) c.lParameter[static_cast<std::size_t>(p)] = v;
        std::string xml;
        ASSERT_EQ(s.q.XML_GetConfiguration(0, "C", xml), 1);
        Parsed view(xml);
        ASSERT_TRUE(view.Ok()) << xml;
        EXPECT_EQ(view.Children("/Configuration"), row.children);
        EXPECT_EQ(view.String(row.path), row.expected) << xml;
        EXPECT_EQ(view.String("/Configuration/@ID"), "CID");
    }
}

TEST(XmlViewsTest, ParameterSetView) {
    ApiSession s;
    // The leading nine digits are the length of the body that follows: ":GetNumberIndexLevels:P:"
    // has 24 characters. The four replies serve the four calls for "P" below, in this order.
    s.server.Expect("000000024:GetNumberIndexLevels:P:").Reply(":IndexLevels:3:");
    s.server.ExpectBody(":GetNumberIndexLevels:P:").Reply(":IndexLevels:0:");
    s.server.ExpectBody(":GetNumberIndexLevels:P:").Reply(":Error:5:");
    s.server.ExpectBody(":GetNumberIndexLevels:P:").Reply(":IndexLevels:4:");
    s.Open();
    FillDatabase(s, 0);
    // The server is taken to be on slot 0 already, the one being viewed, so no SelectDatabase
    // request appears in the script.
    Access::SetServerSelection(s.q, 0);
    std::string xml;
    ASSERT_EQ(s.q.XML_GetParameterSet(0, "P", xml), 1);
    Parsed view(xml);
    ASSERT_TRUE(view.Ok()) << xml;
    EXPECT_EQ(view.String("/ParameterSet/@ID"), "PID");
    EXPECT_EQ(view.Count("/ParameterSet/Indices/Index"), 3);
    // The name of an index is its level number, whereas its ID is the stored one.
    EXPECT_EQ(view.String("/ParameterSet/Indices/Index[2]/@Name"), "2");
    EXPECT_EQ(view.String("/ParameterSet/Indices/Index[3]/@ID"), "E3");
    EXPECT_EQ(view.Children("/ParameterSet/Indices/Index"),
              "vMark,vJump,JumpDelay,MarkDelay,StrokeDelay,LaserOnDelay,LaserOffDelay,LaserFrequency,MarkingIntensity,"
              "LineWidth,LineOverlap,Queueswitch,OperatingMode,FPSCorrection,MinVector,MaxVector,GreyScale");
    EXPECT_EQ(view.String("/ParameterSet/Indices/Index[1]/OperatingMode"), "2");
    EXPECT_EQ(view.String("/ParameterSet/Indices/Index[2]/vMark"), "-7");
    EXPECT_EQ(view.String("/ParameterSet/Indices/Index[3]/GreyScale"), "317");
    const std::string kept = xml;
    // Zero levels return 0 and leave the text alone, and the server's Error:5 on the next call
    // comes back as -20005.
    EXPECT_EQ(s.q.XML_GetParameterSet(0, "P", xml), 0);
    EXPECT_EQ(s.q.XML_GetParameterSet(0, "P", xml), -20005);
    // Starting from 0 makes the check below fail if nothing is thrown.
    int32_t raised = 0;
    try {
        // The server reports 4 levels but the slot holds 3, so reading level 4 raises error 9
        // instead of returning a code.
        s.q.XML_GetParameterSet(0, "P", xml);
    } catch (const AutomationError& e) {
        raised = e.number;
    }
    EXPECT_EQ(raised, 9);
    // The name is looked up before the server is asked: all four scripted replies are used up by
    // now.
    EXPECT_EQ(s.q.XML_GetParameterSet(0, "X", xml), -20047);
    EXPECT_EQ(xml, kept);
    s.ExpectScriptDone();
}

TEST(XmlViewsTest, DatabaseViewUnderTheServerSelection) {
    ApiSession s;
    // Viewing slot 1 while the server is on slot 0 takes a select of the offline database, the
    // level query, and a select back to online. The second round has the same frame around an
    // error reply, so the selection must be restored on failure too.
    s.server.Expect("000000024:SelectDatabase:offline:").Reply(":ACK:");
    s.server.ExpectBody(":GetNumberIndexLevels:P:").Reply(":IndexLevels:2:");
    s.server.Expect("000000023:SelectDatabase:online:").Reply(":ACK:");
    s.server.ExpectBody(":SelectDatabase:offline:").Reply(":ACK:");
    s.server.ExpectBody(":GetNumberIndexLevels:P:").Reply(":Error:5:");
    s.server.ExpectBody(":SelectDatabase:online:").Reply(":ACK:");
    s.server.ExpectBody(":GetNumberIndexLevels:P:").Reply(":IndexLevels:1:");
    s.server.ExpectBody(":GetNumberIndexLevels:P:").Reply(":IndexLevels:1:");
    s.Open();
    FillDatabase(s, 0);
    FillDatabase(s, 1);
    s.Databases()[1].ID = "DB1";
    // Two different notions of selection are set apart here: the remembered one is slot 1, the
    // server's is slot 0. The select requests in the script show that the server's one decides.
    Access::SetSelected(s.q, 1);
    Access::SetServerSelection(s.q, 0);
    std::string xml, dom;
    ASSERT_EQ(s.q.XML_GetDatabase(1, xml), 1);
    // rfind with position 0 tests for a prefix, so nothing may come before the declaration.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << xml;
    Parsed view(xml);
    ASSERT_TRUE(view.Ok());
    EXPECT_EQ(view.String("/Database/@ID"), "DB1");
    EXPECT_EQ(view.String("/Database/@Name"), "Plant");
    EXPECT_EQ(view.String("/Database/@Type"), "offline");
    // The attribute has a namespace prefix that the XPath context does not know; matching on
    // local-name() avoids having to register it.
    EXPECT_EQ(view.String("/Database/@*[local-name()='noNamespaceSchemaLocation']"), "../XML_Schemas/DatabaseView.xsd");
    EXPECT_NE(xml.find("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""), std::string::npos);
    EXPECT_EQ(view.Children("/Database"), "Templates,ParameterSets,Configurations");
    EXPECT_EQ(view.String("/Database/Templates/Template/Layers/Layer/Transparency"), " 100");
    // The server's reply of 2 wins over the 3 levels held in the slot.
    EXPECT_EQ(view.Count("/Database/ParameterSets/ParameterSet/Indices/Index"), 2);
    EXPECT_EQ(view.String("/Database/Configurations/Configuration/@ID"), "CID");
    const std::string kept = xml;
    EXPECT_EQ(s.q.XML_GetDatabase(1, xml), -20005);
    EXPECT_EQ(xml, kept);
    EXPECT_EQ(Access::ServerSelection(s.q), 0);
    // the server on the slot: no select
    std::string laser;
    // The laser's view is the same text as that of slot 0. Each of the two calls uses one of the
    // remaining level replies.
    ASSERT_EQ(s.q.XML_GetLaser(laser), 1);
    ASSERT_EQ(s.q.XML_GetDatabase(0, xml), 1);
    EXPECT_EQ(laser, xml);
    s.ExpectScriptDone();
    // Slot 2 was not filled, so there is no parameter set to ask about and no request is needed
    // after the script is done.
    ASSERT_EQ(s.q.XML__GetDatabase(2, dom), 1);
    EXPECT_EQ(Parsed(dom).String("/Database/@Type"), "actual");
    EXPECT_EQ(Parsed(dom).Count("/Database/Templates/*"), 0);
    // A bad selector raises error 9 here, unlike XML_GetTemplate, which returns -20008 for the
    // same 3.
    for (int16_t selector : {3, -1}) {
        int32_t raised = 0;
        try {
            s.q.XML_GetDatabase(selector, xml);
        } catch (const AutomationError& e) {
            raised = e.number;
        }
        EXPECT_EQ(raised, 9) << selector;
    }
}

TEST(XmlViewsTest, RootView) {
    // The literal is split because a hex escape takes in all hex digits that follow; joined, the
    // "e" would become part of the last escape.
    const std::string kName = "Gr\xC3\xB6\xC3\x9F" "e";
    // One complete index level as the server would send it, with all 17 property names in order.
    // Parameter 13 gets the text "q" and the others 5.
    std::string level = "IndexLevel:1";
    for (int p = 1; p <= 17; ++p)
        level += ":" + ParameterSetPropertyName(static_cast<int16_t>(p)) + (p == 13 ? ":q" : ":5");
    struct Row {
        std::string status;
        bool laser;
    };
    // Status 3 and 7 bring the laser and its online database into the view. An error reply or
    // status 21 leaves both out, but the offline database must still be there and the call must
    // still return 1.
    for (const Row& row : {Row{":LaserStatus:3:", true}, Row{":LaserStatus:7:", true}, Row{":Error:3:", false},
                           Row{":LaserStatus:21:", false}}) {
        SCOPED_TRACE(row.status);
        ApiSession s;
        using qx::test::FakeRemoteServer;
        // The lambda refers to row, kName and level, which are declared outside the session and so
        // outlive it.
        s.server.AnswerAll([&](const std::string& frame) {
            const auto has = [&frame](const std::string& text) { return frame.find(text) != std::string::npos; };
            // Requests that match none of the cases, the database selects among them, are simply
            // acknowledged.
            std::string body = ":ACK:";
            // Order matters: the three object kinds are tested before the general GetObjectNames
            // case, which reports zero objects for any other kind.
            if (has(":template:")) body = ":SendObjectNames:1:" + kName + ":";
            else if (has(":parameter:")) body = ":SendObjectNames:1:P:";
            else if (has(":configuration:")) body = ":SendObjectNames:1:C:";
            else if (has(":GetObjectNames:")) body = ":SendObjectNames:0::";
            else if (has(":GetParameterSetValues:")) body = ":SendParameterSet:" + level + ":";
            else if (has(":GetProductConfigurationValue:")) body = ":ProductConfigurationValue:1:";
            else if (has(":GetLayers:"))
                body = ":SendLayers:1:Name:Top:Repeat:2:Delay:0:StartScript:0::EndScript:0::VSeq:1:MSeq:1:Visible:1:"
                       "Print:1:Transparency:100:Active:1:Locked:0:DefaultIndex:1:Color:0:0:0:";
            else if (has(":GetVarList:")) body = ":SendVarList:0::";
            else if (has(":GetParameterSet:")) body = ":ParameterSet:P:";
            else if (has(":GetProductConfiguration:")) body = ":ProductConfiguration:C:";
            else if (has(":GetNumberIndexLevels:")) body = ":IndexLevels:1:";
            else if (has(":GetLaserStatus:")) body = row.status;
            else if (has(":GetActualTemplateName:")) body = ":ActualTemplateName:T:";
            else if (has(":GetLaserDateTime:")) body = ":SendLaserDateTime:2025:12:16:6:30:5:";
            return FakeRemoteServer::Frame(body);
        });
        s.Open();
        Access::SetSelected(s.q, 1);  // remembered, though the server's choice is not known
        std::string root;
        ASSERT_EQ(s.q.XML_GetRoot(root), 1);
        Parsed view(root);
        ASSERT_TRUE(view.Ok()) << root;
        EXPECT_EQ(view.String("/Root/@*[local-name()='noNamespaceSchemaLocation']"), "../XML_Schemas/Root.xsd");
        EXPECT_EQ(view.Children("/Root"), "Databases,Lasers");
        EXPECT_EQ(view.Count("/Root/Databases/Database"), row.laser ? 2 : 1);
        EXPECT_EQ(view.String("/Root/Databases/Database[1]/@Type"), "offline");
        if (row.laser) {
            EXPECT_EQ(view.String("/Root/Databases/Database[2]/@Type"), "online");
        }
        EXPECT_EQ(view.Count("/Root/Lasers/Laser"), row.laser ? 1 : 0);
        EXPECT_EQ(view.String("//Database[@Type=\"offline\"]//Template[@Name=\"" + kName + "\"]/Layers/Layer[@Name=\"Top\"]/Repeat"),
                  " 2");
        // None of the replies carries an ID, so the test cannot know it in advance. It takes the
        // one written in the template and checks that it leads to the set named "P".
        const std::string setId = view.String("//Database[@Type=\"offline\"]//Template/ParameterSetID");
        EXPECT_FALSE(setId.empty());
        EXPECT_EQ(view.String("//Database[@Type=\"offline\"]//ParameterSet[@ID=\"" + setId + "\"]/@Name"), "P");
        EXPECT_NE(root.find("Name=\"Gr\xC3\xB6\xC3\x9F" "e\""), std::string::npos);  // UTF-8 once
        EXPECT_NE(root.find("Unit=\"\xC2\xB5m\""), std::string::npos);  // moving: every value read is 1
        bool askedTemplate = false;
        std::string lastSelect;
        for (const std::string& request : s.server.Requests()) {
            if (request.find(":GetActualTemplateName:") != std::string::npos) askedTemplate = true;
            // Skips the nine digits of the length and keeps the body. The last match wins, which
            // gives the final select.
            if (request.find(":SelectDatabase:") != std::string::npos) lastSelect = request.substr(9);
        }
        EXPECT_EQ(askedTemplate, row.laser);
        // Building the root may switch the server between databases, but it must end on offline,
        // the remembered slot 1.
        EXPECT_EQ(lastSelect, ":SelectDatabase:offline:");
        EXPECT_EQ(s.q.get_m_iOnOfflineDB(), 1);
        // The laser as the server tells of it; nothing made up, no user or password.
        EXPECT_EQ(root.find("Password"), std::string::npos);
        EXPECT_EQ(root.find("Permission"), std::string::npos);
        if (row.laser) {
            EXPECT_EQ(view.String("//ActualTemplate"), "T");
            EXPECT_EQ(view.Children("/Root/Lasers/Laser/Operation"), "ActualTemplate,Clock,SystemState");
            // The date reply has single digits for hour and second (6 and 5); the view pads them
            // to two.
            EXPECT_EQ(view.String("/Root/Lasers/Laser/Operation/Clock"), "2025-12-16T06:30:05");
            EXPECT_EQ(view.String("/Root/Lasers/Laser/Operation/SystemState").rfind("LaserStatus", 0), 0u);
            // The call also leaves a copy of the view as text.xml in the log folder.
            const std::string copy = qx::test::ReadAll((s.state.LogFolder() / "text.xml").string());
            EXPECT_NE(copy.find("<SystemState>"), std::string::npos) << copy;
        }
    }
}

}  // namespace
}  // namespace qx::client
