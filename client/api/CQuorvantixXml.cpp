/*
 * Builds XML text from the database records cached in m_db, adding what the server reports about
 * the laser. Each view grows a libxml2 tree and turns it into text as its last step, so the object
 * views leave the caller's string alone when a lookup fails. The selector argument is the
 * subscript into m_db, and the records inside are walked from index 1. Results are qxcOK, which is
 * 1, or the code of the step that failed; a 0 therefore counts as failure too. The root view also
 * moves the selected database while it works and selects the remembered one again at its end.
 */
#include <filesystem>
#include <fstream>

#include "client/api/CQuorvantix.h"
#include "client/api/internal/KeywordTables.h"
#include "client/api/internal/ValueTexts.h"
#include "client/api/internal/XmlTree.h"
#include "client/engine/AutomationError.h"
#include "client/engine/LogFolder.h"

#include <libxml/xpath.h>

// XML views of the cached model. Object views are separate documents; the database view copies
// their elements, the root view the database views' and the sample laser description.
namespace qx::client {

namespace {

// Both range checks in these views throw this number together with the text "Subscript out of
// range", so the two belong together for the caller.
constexpr int32_t kXmlErrSubscript = 9;
constexpr const char* kSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";

// Puts a blank where a minus sign would stand: 5 becomes " 5" and -3 stays "-3". Readers of the
// views get the blank as part of the element text, so swapping in plain IntegerText changes the
// output.
std::string SignReservingText(int32_t value) { return value < 0 ? IntegerText(value) : " " + IntegerText(value); }

// A stored flag as the views show it.
std::string BooleanText(bool flag) { return flag ? "1" : "0"; }

// Adds one Variable element whose child depends on iType. A type outside the five cases still
// yields the element, with ID and Name only.
void AddVariable(xmlNode* parent, const varType& var) {
    xmlNode* node = AddElement(parent, "Variable");
    SetAttribute(node, "ID", var.ID);
    SetAttribute(node, "Name", var.strName);
    switch (var.iType) {
        case qxcShiftType: AddElement(node, "ShiftCode"); break;
        case qxcSerialType: {
            xmlNode* serial = AddElement(node, "SerialNumber");
            AddTextElement(serial, "Value", var.strValue);
            // The range and step are fixed texts, since varType stores nothing but the current
            // value. The prompt, date and time cases fill in fixed texts in the same way.
            AddTextElement(serial, "StartValue", "0");
            AddTextElement(serial, "EndValue", "999999");
            AddTextElement(serial, "Increment", "2");
            break;
        }
        case qxcPromptType: {
            xmlNode* prompt = AddElement(node, "Prompt");
            AddTextElement(prompt, "Value", var.strValue);
            AddTextElement(prompt, "MaxLength", "99");
            AddTextElement(prompt, "PromptOnce", "false");
            AddTextElement(prompt, "Default", "X");
            break;
        }
        case qxcDateType: {
            xmlNode* date = AddElement(node, "Date");
            xmlNode* offset = AddElement(date, "Offset");
            // For dates strValue is the size of the offset and iUnit names the element that holds
            // it: value "3" with unit 8 gives a Months element containing 3. The plain 7 equals
            // qxcWeeksUnit. Any other unit leaves Offset empty, and the time case below follows
            // the same pattern with units 10 to 12.
            const char* unit = var.iUnit == qxcDaysUnit     ? "Days"
                               : var.iUnit == 7             ? "Weeks"
                               : var.iUnit == qxcMonthsUnit ? "Months"
                               : var.iUnit == qxcYearsUnit  ? "Years"
                                                            : nullptr;
            if (unit) AddTextElement(offset, unit, var.strValue);
            AddTextElement(date, "DateChangeOffset", "0");
            AddTextElement(date, "Predefined", "european-ddmmyy");
            AddTextElement(date, "Value", "01.01.01");
            break;
        }
        case qxcTimeType: {
            xmlNode* time = AddElement(node, "Time");
            xmlNode* offset = AddElement(time, "Offset");
            const char* unit = var.iUnit == qxcSecondsUnit   ? "Seconds"
                               : var.iUnit == qxcMinutesUnit ? "Minutes"
                               : var.iUnit == qxcHoursUnit   ? "Hours"
                                                             : nullptr;
            if (unit) AddTextElement(offset, unit, var.strValue);
            xmlNode* fields = AddElement(time, "Userdefined");
            // Writes six TextField elements in this order, the separators as fields of their own
            // and the last one empty.
            for (const char* text : {"hh", ":", "mm", ":", "ss", ""}) AddTextElement(fields, "TextField", text);
            AddTextElement(time, "Value", "07:26:39");
            break;
        }
        default: break;
    }
}

// The first element an XPath expression finds in `doc`, or null.
xmlNode* FirstNode(xmlDoc* doc, const char* expression) {
    // The node found still belongs to `doc`; freeing the XPath result and context releases only
    // the search. The pointer is thus good only as long as the document lives, which is why
    // callers copy the node while they still hold the document.
    xmlXPathContext* context = xmlXPathNewContext(doc);
    xmlXPathObject* found = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression), context);
    xmlNode* node = found && found->nodesetval && found->nodesetval->nodeNr > 0 ? found->nodesetval->nodeTab[0] : nullptr;
    xmlXPathFreeObject(found);
    xmlXPathFreeContext(context);
    return node;
}

// The laser state as the controller data tree names it ("LaserStatusReady").
std::string SystemStateName(int32_t status) {
    // Searched from the top by code. The status values from qxcLaserStatusNotConnected downwards
    // have no entry, so they come out as "LaserStatusUnknown", the same text as
    // qxcLaserStatusUnknown itself.
    static const std::pair<int32_t, const char*> kNames[] = {
        {qxcLaserStatusReady, "Ready"},
        {qxcLaserStatusKeySwitchOpen, "KeySwitchOpen"},
        {qxcLaserStatusStartUp, "StartUp"},
        {qxcLaserStatusPrepareForMarking, "PrepareForMarking"},
        {qxcLaserStatusWaitForTrigger, "WaitForTrigger"},
        {qxcLaserStatusWaitFortriggerDelay, "WaitForTriggerDelay"},
        {qxcLaserStatusMarking, "Marking"},
        {qxcLaserStatusStandby, "Standby"},
        {qxcLaserStatusBleeding, "Bleeding"},
        {qxcLaserStatusInterlockOpen, "InterlockOpen"},
        {qxcLaserStatusProtectedServiceMode, "ProtectedServiceMode"},
        {qxcLaserStatusServiceMode, "ServiceMode"},
        {qxcLaserStatusFatalError, "FatalError"},
        {qxcLaserStatusError, "Error"},
        {qxcLaserStatusServiceLaserStartUp, "ServiceLaserStartUp"},
        {qxcLaserStatusUnknown, "Unknown"},
    };
    for (const auto& [code, name] : kNames)
        if (code == status) return std::string("LaserStatus") + name;
    return "LaserStatusUnknown";
}

// Pads clock fields: 7 gives "07" and 12 stays "12".
std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + IntegerText(value); }

// A copy of the laser description beside the logs, for whoever wants to look at it; replaced
// whole, and a failure to write it changes nothing else.
void WriteLaserCopy(const std::string& text) {
    // The error_code overloads report trouble through ec instead of throwing, and ec is not read
    // because the copy is optional.
    std::error_code ec;
    const std::filesystem::path folder = DefaultLogFolder();
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path target = folder / "text.xml", temporary = folder / "text.xml.tmp";
    {
        // The text goes to a temporary name first, so a reader of text.xml does not meet a
        // half-written file. A failed open shows up in the same flush test as a failed write. The
        // inner block ends the stream's life, and so closes the file, before the rename below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text << "\r\n";
        if (!out.flush()) {
            std::filesystem::remove(temporary, ec);
            return;
        }
    }
    std::filesystem::rename(temporary, target, ec);
}

}  // namespace

// Writes the template with its layers and variables. The parameter set and configuration are
// stored in the template by name, so each is looked up again to get its ID; if either name is not
// found, the whole view fails with that lookup's code and strXML stays unchanged.
int32_t CQuorvantix::XML_GetTemplate(int16_t iOnOffline, const std::string& strTemplateName, std::string& strXML) {
    const int32_t t = FindObject(iOnOffline, qxcTemplate, strTemplateName);
    if (t < 0) return t;
    const DBType& db = m_db[static_cast<std::size_t>(iOnOffline)];
    const TemplateType& tpl = db.Templates[static_cast<std::size_t>(t)];
    XmlDocPtr doc = NewXmlDoc("Template");
    xmlNode* root = xmlDocGetRootElement(doc.get());
    SetAttribute(root, "ID", tpl.ID);
    SetAttribute(root, "Name", strTemplateName);
    const int32_t p = FindObject(iOnOffline, qxcParameterSet, tpl.strParameterSet);
    if (p < 0) return p;
    AddTextElement(root, "ParameterSetID", db.Parameters[static_cast<std::size_t>(p)].ID);
    const int32_t c = FindObject(iOnOffline, qxcConfiguration, tpl.strConfiguration);
    if (c < 0) return c;
    AddTextElement(root, "ConfigurationID", db.Configurations[static_cast<std::size_t>(c)].ID);
    // A negative count is taken as an error code and handed back as it is. A count of 0 is valid
    // and leaves an empty Layers element; iNbVars is treated the same way further down.
    if (tpl.iNbLayers < 0) return tpl.iNbLayers;
    xmlNode* layers = AddElement(root, "Layers");
    // Bounded by the count and by the vector, whichever ends first. With iNbLayers 3 and 4
    // elements it visits 1, 2 and 3; with only 3 elements it stops after 2.
    for (int16_t i = 1; i <= tpl.iNbLayers && static_cast<std::size_t>(i) < tpl.Layers.size(); ++i) {
        const LayerType& layer = tpl.Layers[static_cast<std::size_t>(i)];
        xmlNode* node = AddElement(layers, "Layer");
        SetAttribute(node, "ID", layer.ID);
        SetAttribute(node, "Name", layer.strName);
        AddTextElement(node, "Repeat", SignReservingText(layer.lRepeat));
        AddTextElement(node, "Delay", SignReservingText(layer.lDelay));
        AddTextElement(node, "StartScript", layer.strStartScript);
        AddTextElement(node, "EndScript", layer.strEndScript);
        AddTextElement(node, "VSeq", SignReservingText(layer.iVSeq));
        AddTextElement(node, "MSeq", SignReservingText(layer.iMSeq));
        AddTextElement(node, "Visible", BooleanText(layer.bVisible));
        AddTextElement(node, "Print", BooleanText(layer.bPrint));
        AddTextElement(node, "Color", SignReservingText(layer.lColor));
        AddTextElement(node, "Transparency", SignReservingText(layer.iTransparency));
        AddTextElement(node, "Active", BooleanText(layer.bActive));
        AddTextElement(node, "Locked", BooleanText(layer.bLocked));
        AddTextElement(node, "DefaultIndex", SignReservingText(layer.iDefaultIndex));
    }
    if (tpl.iNbVars < 0) return tpl.iNbVars;
    xmlNode* variables = AddElement(root, "Variables");
    for (int16_t i = 1; i <= tpl.iNbVars && static_cast<std::size_t>(i) < tpl.Vars.size(); ++i)
        AddVariable(variables, tpl.Vars[static_cast<std::size_t>(i)]);
    strXML = SerializeElement(doc.get());
    return qxcOK;
}

int32_t CQuorvantix::XML_GetParameterSet(int16_t iOnOffline, const std::string& strParameterSetName, std::string& strXML) {
    // The name is checked before WithServerOn is entered, so an unknown parameter set is answered
    // without running the view at all.
    const int32_t found = FindObject(iOnOffline, qxcParameterSet, strParameterSetName);
    if (found < 0) return found;
    return WithServerOn(iOnOffline, [&] { return ParameterSetView(iOnOffline, strParameterSetName, strXML); });
}

// The number of levels comes from the server, their values from the cache.
int32_t CQuorvantix::ParameterSetView(int16_t selector, const std::string& name, std::string& xml) {
    const int32_t levels = GetParameterIndex(name);
    // A result of 0 is passed on as well. It differs from qxcOK, so DatabaseView stops at such a
    // set just as it does for a negative code.
    if (levels <= 0) return levels;
    // Looked up after the server call, so the index and the reference below are taken from the
    // cache as that call left it.
    const int32_t index = FindObject(selector, qxcParameterSet, name);
    if (index < 0) return index;
    const ParameterType& set = m_db[static_cast<std::size_t>(selector)].Parameters[static_cast<std::size_t>(index)];
    // The server may report more levels than the cache holds. Since element 0 is unused, 4 levels
    // need iNbIndices of at least 4 and at least 5 elements; otherwise the loop below would read
    // past the end.
    if (levels > set.iNbIndices || static_cast<std::size_t>(levels) >= set.Indices.size())
        throw AutomationError(kXmlErrSubscript, "CQuorvantix.XML_GetParameterSet", "Subscript out of range");
    XmlDocPtr doc = NewXmlDoc("ParameterSet");
    xmlNode* root = xmlDocGetRootElement(doc.get());
    SetAttribute(root, "ID", set.ID);
    SetAttribute(root, "Name", name);
    xmlNode* indices = AddElement(root, "Indices");
    for (int32_t e = 1; e <= levels; ++e) {
        const IndexType& level = set.Indices[static_cast<std::size_t>(e)];
        xmlNode* node = AddElement(indices, "Index");
        SetAttribute(node, "ID", level.ID);
        // The level's name is its number, counted from 1.
        SetAttribute(node, "Name", IntegerText(e));
        // Writes one element for each of the 17 properties, in the order of their enumerators, so
        // this loop depends on those values staying consecutive.
        for (int16_t p = qxcVMark; p <= qxcGreyScale; ++p)
            AddTextElement(node, ParameterSetPropertyName(p).c_str(), IntegerText(level.lParameter[static_cast<std::size_t>(p)]));
    }
    xml = SerializeElement(doc.get());
    return qxcOK;
}

// Writes the triggers with their delays and, for products moved by encoder or at constant speed,
// the movement settings. Everything comes from the lParameter array of the cached configuration.
int32_t CQuorvantix::XML_GetConfiguration(int16_t iOnOffline, const std::string& strConfigurationName, std::string& strXML) {
    const int32_t index = FindObject(iOnOffline, qxcConfiguration, strConfigurationName);
    if (index < 0) return index;
    const ConfigurationType& c = m_db[static_cast<std::size_t>(iOnOffline)].Configurations[static_cast<std::size_t>(index)];
    const auto value = [&c](int p) { return c.lParameter[static_cast<std::size_t>(p)]; };
    // Any movement other than 0 makes the trigger delays distances instead of times. That choice
    // sets the unit, micrometres or microseconds, and which parameters are read. The two escaped
    // bytes are the micro sign in UTF-8.
    const bool moving = value(qxcProductMovement) != 0;
    const std::string unit = moving ? "\xC2\xB5m" : "\xC2\xB5s";
    XmlDocPtr doc = NewXmlDoc("Configuration");
    xmlNode* root = xmlDocGetRootElement(doc.get());
    SetAttribute(root, "ID", c.ID);
    SetAttribute(root, "Name", strConfigurationName);
    // Each distance parameter sits 3 places after its delay, so for a moving product delay 1 reads
    // qxcStartDist at 4, and 2 reads qxcLockDist at 5. Unit and value switch on the same flag and
    // must stay in step.
    const auto trigger = [&](const char* name, int mode, const char* delayName, int delay) {
        xmlNode* node = AddElement(root, name);
        AddTextElement(node, "TriggerSource", TriggerModeName(static_cast<int16_t>(value(mode))));
        SetAttribute(AddTextElement(node, delayName, IntegerText(value(moving ? delay + 3 : delay))), "Unit", unit);
    };
    trigger("StartTrigger", 13, "StartDelay", 1);
    // The start trigger is written even when its mode is 0. The stop trigger depends on the
    // consecutive one as well: with parameter 14 at 0 and 15 at 3, only StartTrigger appears.
    if (value(14) != 0) trigger("ConsecutiveTrigger", 14, "ConsecutiveDelay", 2);
    if (value(14) != 0 && value(15) != 0) trigger("StopTrigger", 15, "StopDelay", 3);
    const int32_t movement = value(qxcProductMovement);
    if (movement == qxcProductMoveEncoder || movement == qxcProductMoveConstant) {
        xmlNode* motf = AddElement(root, "MOTF_Configuration");
        const int32_t angle = value(qxcProductAngle);
        // An angle that is not negative gets a leading blank, as SignReservingText does for whole
        // numbers.
        AddTextElement(motf, "Angle", angle < 0 ? ThousandthsText(angle) : " " + ThousandthsText(angle));
        if (movement == qxcProductMoveEncoder) {
            xmlNode* encoder = AddElement(motf, "Encoder");
            AddTextElement(encoder, "DistancePerRotation", IntegerText(value(11)));
            AddTextElement(encoder, "PulsesPerRotation", IntegerText(value(10)));
            // Direction 0 is qxcEncoderNone and leaves the element out.
            if (value(12) != 0)
                AddTextElement(encoder, "Direction", EncoderDirectionName(static_cast<int16_t>(value(12))));
        } else {
            AddTextElement(motf, "FixedSpeed", IntegerText(value(9)));
        }
    }
    strXML = SerializeElement(doc.get());
    return qxcOK;
}

// Selectors beyond the model's three records are refused as the subscript they would be.
int32_t CQuorvantix::DatabaseView(int16_t selector, std::string& xml, bool partial) {
    if (selector < 0 || selector > 2)
        throw AutomationError(kXmlErrSubscript, "CQuorvantix.XML_GetDatabase", "Subscript out of range");
    const DBType& db = m_db[static_cast<std::size_t>(selector)];
    XmlDocPtr doc = NewXmlDoc("Database");
    xmlNode* root = xmlDocGetRootElement(doc.get());
    SetAttribute(root, "ID", db.ID);
    SetAttribute(root, "Name", db.strDBName);
    SetAttribute(root, "Type", ConnectionTypeName(selector));
    SetAttribute(root, "xmlns:xsi", kSchemaInstance);
    SetAttribute(root, "xsi:noNamespaceSchemaLocation", "../XML_Schemas/DatabaseView.xsd");
    // Fills the three lists straight into the outer document, so whatever was added before a
    // failure is still there when the lambda returns. A count of 0 or less leaves an empty list
    // element.
    const auto build = [&]() -> int32_t {
        const struct {
            int16_t type;
            const char* list;
        } kinds[] = {{qxcTemplate, "Templates"}, {qxcParameterSet, "ParameterSets"}, {qxcConfiguration, "Configurations"}};
        for (const auto& kind : kinds) {
            xmlNode* list = AddElement(root, kind.list);
            const int32_t count = get_m_ObjectNumber(selector, kind.type);
            for (int16_t i = 1; i <= count; ++i) {
                const std::string name = get_m_ObjectName(selector, kind.type, i);
                std::string text;
                // ParameterSetView is called directly because this lambda already runs inside
                // WithServerOn; XML_GetParameterSet would enter it again for every set.
                const int32_t result = kind.type == qxcTemplate      ? XML_GetTemplate(selector, name, text)
                                       : kind.type == qxcParameterSet ? ParameterSetView(selector, name, text)
                                                                      : XML_GetConfiguration(selector, name, text);
                if (result != qxcOK) return result;
                // `part` ends with each pass, so its root element is copied into the list instead
                // of being moved there by pointer. Text that does not parse adds nothing and does
                // not stop the loop.
                XmlDocPtr part = ParseXml(text);
                if (part) AppendCopy(list, xmlDocGetRootElement(part.get()));
            }
        }
        return qxcOK;
    };
    const int32_t result = WithServerOn(selector, build);
    // With `partial` the caller gets the lists built so far along with the failure code; without
    // it xml is written only on success.
    if (result == qxcOK || partial) xml = SerializeDocument(doc.get());
    return result;
}

int32_t CQuorvantix::XML_GetDatabase(int16_t iOnOffline, std::string& strXML) {
    std::string text;
    const int32_t result = DatabaseView(iOnOffline, text, false);
    if (result == qxcOK) strXML = std::move(text);
    return result;
}

// On a failure code oDOM still holds the incomplete document, unlike strXML in XML_GetDatabase, so
// callers have to check the result before treating it as whole.
int32_t CQuorvantix::XML__GetDatabase(int16_t iOnOffline, std::string& oDOM) { return DatabaseView(iOnOffline, oDOM, true); }

// Gives the Database document of the online record. The Laser element made by AddLaserElement
// appears only in the root view.
int32_t CQuorvantix::XML_GetLaser(std::string& strXML) { return XML_GetDatabase(qxcOnline, strXML); }

int32_t CQuorvantix::AddLaserElement(std::string& laserXml) {
    const int32_t status = GetLaserStatus();
    // Accepts qxcLaserStatusReady and the codes from -13014 up to -13000. Anything else, such as
    // -13015 for not connected, is returned as a failure, so no Laser element is made. The codes
    // fall as the list goes on, hence Unknown is the lower bound.
    if (status != qxcLaserStatusReady && (status < qxcLaserStatusUnknown || status > qxcLaserStatusKeySwitchOpen))
        return status;
    // What the server tells of the laser: the connection's name, its state and its clock
    // (the actual template is filled in by the root view). Nothing is made up, no user or
    // password is listed.
    XmlDocPtr doc = NewXmlDoc("Laser");
    xmlNode* laser = xmlDocGetRootElement(doc.get());
    if (!m_db[0].strHost.empty()) SetAttribute(laser, "Name", m_db[0].strHost);
    xmlNode* operation = AddElement(laser, "Operation");
    // Left empty here as a place the root view finds by element name. The copy written to disk
    // below is made before that, so it holds the empty element.
    AddElement(operation, "ActualTemplate");
    int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // If the clock cannot be read, the element is left out and the laser is still described.
    if (GetLaserDateTime(year, month, day, hour, minute, second) == qxcOK)
        AddTextElement(operation, "Clock", IntegerText(year) + "-" + TwoDigits(month) + "-" + TwoDigits(day) + "T" +
                                               TwoDigits(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second));
    AddTextElement(operation, "SystemState", SystemStateName(status));
    laserXml = SerializeDocument(doc.get());
    WriteLaserCopy(laserXml);
    return qxcOK;
}

// Joins the offline database, the laser and the online database into one document. It returns
// qxcOK even if a part failed; a failed part is simply absent, so callers have to look into the
// XML to see what they got.
int32_t CQuorvantix::XML__GetRoot(std::string& oDOM) {
    XmlDocPtr doc = NewXmlDoc("Root");
    xmlNode* root = xmlDocGetRootElement(doc.get());
    SetAttribute(root, "xmlns:xsi", kSchemaInstance);
    SetAttribute(root, "xsi:noNamespaceSchemaLocation", "../XML_Schemas/Root.xsd");
    xmlNode* databases = AddElement(root, "Databases");
    xmlNode* lasers = AddElement(root, "Lasers");
    // Kept because the steps below select other databases; the last SelectDatabase call uses it.
    const int16_t remembered = m_iOnOfflineDB;
    const auto appendDatabase = [&](int16_t selector) {
        std::string text;
        if (DatabaseView(selector, text, false) != qxcOK) return;
        XmlDocPtr part = ParseXml(text);
        if (xmlNode* node = part ? FirstNode(part.get(), "/Database") : nullptr) AppendCopy(databases, node);
    };
    SelectDatabase(qxcOffline);
    appendDatabase(qxcOffline);
    std::string laser;
    // The online database is asked for only when the laser answered with an accepted status.
    // Otherwise Lasers stays empty and Databases holds at most the offline view.
    if (AddLaserElement(laser) == qxcOK) {
        XmlDocPtr sample = ParseXml(laser);
        if (xmlNode* node = sample ? FirstNode(sample.get(), "/Laser") : nullptr) AppendCopy(lasers, node);
        SelectDatabase(qxcOnline);
        appendDatabase(qxcOnline);
        // Selected once more, so that GetActualTemplate runs on the online database whatever the
        // view before it left selected.
        SelectDatabase(qxcOnline);
        // The actual template by name: record identifiers change with every read.
        std::string actual;
        GetActualTemplate(actual);
        if (xmlNode* node = FirstNode(doc.get(), "//ActualTemplate")) {
            // xmlNodeSetContent reads its text as XML content with entity references, so it is
            // used only to empty the node. xmlNodeAddContent takes raw text, which keeps a
            // template name such as "A&B" intact.
            xmlNodeSetContent(node, nullptr);
            xmlNodeAddContent(node, reinterpret_cast<const xmlChar*>(actual.c_str()));
        }
    }
    SelectDatabase(remembered);
    oDOM = SerializeDocument(doc.get());
    return qxcOK;
}

int32_t CQuorvantix::XML_GetRoot(std::string& strXML) { return XML__GetRoot(strXML); }

}  // namespace qx::client
