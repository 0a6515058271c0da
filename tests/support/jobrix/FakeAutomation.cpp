/*
 * Plays the part of a laser marking program's automation interface in memory. The interface
 * methods work out a default answer from the fake's own state and pass it to Call, which logs the
 * call as text and returns either a scripted result or that default. Methods that change state or
 * fill an output mostly do so after Call, depending on the result it returned. Two databases,
 * index 0 online and index 1 offline, feed the counts, names and the XML description.
 */
#include "tests/support/jobrix/FakeAutomation.h"

#include <thread>

namespace qx::test {

namespace {

// Works character by character on the input, so the ampersands it inserts are not escaped again.
std::string Escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string Number(int64_t value) { return std::to_string(value); }

}  // namespace

// Matches the start of the logged text, in call order: "Connect" also finds ConnectOnlineDB, while
// "Connect(" finds Connect alone. An empty prefix returns the whole log.
std::vector<std::string> FakeAutomation::Calls(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls)
        if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    return found;
}

// Logs a call as member(argument,argument), for example "SelectDatabase(1)" or "Disconnect()".
// Commas inside an argument are not escaped. The fallback was computed by the caller beforehand,
// so a change that onCall makes to the state does not alter it.
int32_t FakeAutomation::Call(const std::string& member, const std::vector<std::string>& arguments, int32_t fallback,
                             bool command) {
    std::string call = member + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i) call += (i ? "," : "") + arguments[i];
    call += ")";
    calls.push_back(call);
    // The hook runs after logging and before the reply is looked up, so it can see its own call in
    // the log and still script the result.
    if (onCall) onCall(call);
    // Only members flagged as commands take time; property reads and layer setters answer at once.
    if (command && commandDelay.count() > 0) std::this_thread::sleep_for(commandDelay);
    // Scripted results are queued by member name whatever the arguments, and each call uses up
    // one. An empty queue means the fallback again.
    auto scripted = results.find(member);
    if (scripted == results.end() || scripted->second.empty()) return fallback;
    const int32_t result = scripted->second.front();
    scripted->second.pop_front();
    return result;
}

// The range check comes before the indexing, so a bad selector gives null, which callers turn into
// an error code or an empty text.
const FakeAutomation::Database* FakeAutomation::Find(int16_t database) const {
    return database == 0 || database == 1 ? &databases[static_cast<std::size_t>(database)] : nullptr;
}

// Null means either an unknown database or an unknown template; a caller that must tell them apart
// asks Find as well. With duplicate names the first one wins.
const FakeAutomation::Template* FakeAutomation::FindTemplate(int16_t database, const std::string& name) const {
    const Database* db = Find(database);
    if (!db) return nullptr;
    for (const Template& t : db->templates)
        if (t.name == name) return &t;
    return nullptr;
}

// Builds the XML afresh from the current state, unless descriptionText is set, which is returned
// unchanged, so malformed or special documents can be served.
std::string FakeAutomation::Description() const {
    if (descriptionText) return *descriptionText;
    const auto database = [](const Database& db, const char* id, const char* type) {
        std::string xml = "<Database ID=\"" + std::string(id) + "\" Name=\"" + Escape(db.name) + "\" Type=\"" + type +
                          "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                          "xsi:noNamespaceSchemaLocation=\"../XML_Schemas/DatabaseView.xsd\"><Templates>";
        // Template and layer IDs are just positions counted from 1: T1, T2 in each database, and
        // L1 again in each template. They shift when an entry is inserted before them.
        int n = 0;
        for (const Template& t : db.templates) {
            xml += "<Template ID=\"T" + Number(++n) + "\" Name=\"" + Escape(t.name) + "\">";
            // An unset ID leaves the element out altogether, whereas an ID set to an empty string
            // writes an empty element.
            if (t.parameterSetID) xml += "<ParameterSetID>" + Escape(*t.parameterSetID) + "</ParameterSetID>";
            if (t.configurationID) xml += "<ConfigurationID>" + Escape(*t.configurationID) + "</ConfigurationID>";
            xml += "<Layers>";
            int l = 0;
            for (const Layer& layer : t.layers)
                xml += "<Layer ID=\"L" + Number(++l) + "\" Name=\"" + Escape(layer.name) + "\"><Repeat>" +
                       Escape(layer.repeat) + "</Repeat><Delay>" + Escape(layer.delay) +
                       "</Delay><Visible>1</Visible><Print>1</Print></Layer>";
            xml += "</Layers><Variables/></Template>";
        }
        xml += "</Templates><ParameterSets>";
        for (const Object& p : db.parameterSets)
            xml += "<ParameterSet ID=\"" + Escape(p.id) + "\" Name=\"" + Escape(p.name) + "\"><Indices/></ParameterSet>";
        xml += "</ParameterSets><Configurations>";
        for (const Object& c : db.configurations)
            xml += "<Configuration ID=\"" + Escape(c.id) + "\" Name=\"" + Escape(c.name) + "\"/>";
        return xml + "</Configurations></Database>";
    };
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:noNamespaceSchemaLocation=\"../XML_Schemas/Root.xsd\"><Databases>";
    // The offline database is always listed and comes first. The online one and the laser entry
    // appear together, only while laserAnswers is set.
    xml += database(databases[1], "D1", "offline");
    if (laserAnswers) xml += database(databases[0], "D0", "online");
    xml += "</Databases><Lasers>";
    if (laserAnswers) xml += "<Laser ID=\"LS1\" Name=\"Laser\"/>";
    return xml + "</Lasers></Root>\n";
}

// The call is logged even when the value is ignored: zero or a negative number keeps the previous
// timeout. The two setters below follow the same rule.
void FakeAutomation::put_m_iConnectTimeout(int32_t seconds) {
    Call("put_m_iConnectTimeout", {Number(seconds)}, 0, false);
    if (seconds > 0) connectTimeout = seconds;
}

void FakeAutomation::put_m_iLaserConnectTimeout(int32_t seconds) {
    Call("put_m_iLaserConnectTimeout", {Number(seconds)}, 0, false);
    if (seconds > 0) laserConnectTimeout = seconds;
}

void FakeAutomation::put_m_iCommandTimeout(int32_t seconds) {
    Call("put_m_iCommandTimeout", {Number(seconds)}, 0, false);
    if (seconds > 0) commandTimeout = seconds;
}

int32_t FakeAutomation::Connect(const std::string& type, const std::string& host, const std::string& port) {
    return Call("Connect", {type, host, port}, 1, true);
}

int32_t FakeAutomation::Disconnect() { return Call("Disconnect", {}, 1, true); }

// Only component 0 succeeds by default. The text is written on result 1 alone, so on failure the
// caller's string keeps its old content; a scripted 1 fills it for any component.
int32_t FakeAutomation::GetVersion(int16_t iComponent, std::string& strVersion) {
    const int32_t result = Call("GetVersion", {Number(iComponent)}, iComponent == 0 ? 1 : -21003, false);
    if (result == 1) strVersion = version;
    return result;
}

// The selector is read after Call, so a change made by the hook is already in the answer.
int16_t FakeAutomation::get_m_iOnOfflineDB() {
    Call("get_m_iOnOfflineDB", {}, 0, false);
    return selector;
}

std::string FakeAutomation::get_m_strDBName() {
    Call("get_m_strDBName", {}, 0, false);
    return Selected().name;
}

// A pending entry in actual stands for a change made elsewhere that becomes visible only through
// this call. It is taken over once, whatever the result, and then cleared; later calls report the
// same database until something else changes it.
int32_t FakeAutomation::GetActualDatabase(std::string& strDatabaseName) {
    const int32_t result = Call("GetActualDatabase", {}, 1, true);
    if (actual) {
        selector = actual->first;
        Selected().name = actual->second;
        actual.reset();
    }
    strDatabaseName = Selected().name;
    return result;
}

int32_t FakeAutomation::SelectDatabase(int16_t iOnOffline) {
    const int32_t result = Call("SelectDatabase", {Number(iOnOffline)}, iOnOffline == 0 || iOnOffline == 1 ? 1 : -20008, true);
    // The range is checked again because a scripted 1 could accept a number such as 5, which Find
    // would then reject.
    if (result == 1 && (iOnOffline == 0 || iOnOffline == 1)) selector = iOnOffline;
    return result;
}

// The laser name is only logged. On success the online database is selected and renamed, while its
// templates and other objects stay as the test set them up; any other result leaves the state
// alone.
int32_t FakeAutomation::ConnectOnlineDB(const std::string& strLaserName) {
    const int32_t result = Call("ConnectOnlineDB", {strLaserName}, 1, true);
    if (result == 1) {
        selector = 0;
        databases[0].name = "standard.ydb";
    }
    return result;
}

// The given name is taken over without looking for a file, and the stored objects stay the same
// whichever name is connected.
int32_t FakeAutomation::ConnectOfflineDB(const std::string& strDatabaseName) {
    const int32_t result = Call("ConnectOfflineDB", {strDatabaseName}, 1, true);
    if (result == 1) {
        selector = 1;
        databases[1].name = strDatabaseName;
    }
    return result;
}

// Accepts 0 to 2, one more than SelectDatabase does, and stores nothing.
int32_t FakeAutomation::SaveDatabase(int16_t iOnOffline) {
    return Call("SaveDatabase", {Number(iOnOffline)}, iOnOffline >= 0 && iOnOffline <= 2 ? 1 : -20008, true);
}

// Queued states are handed out one per call, then laserStatus repeats: with 3, 2 queued and
// laserStatus 1 the answers are 3, 2, 1, 1. The state is taken before Call, so a scripted result
// uses one up too.
int32_t FakeAutomation::GetLaserStatus() {
    int32_t status = laserStatus;
    if (!laserStates.empty()) {
        status = laserStates.front();
        laserStates.pop_front();
    }
    return Call("GetLaserStatus", {}, status, true);
}

// The description is built after Call, so it includes what the hook changed; on any result but 1
// the caller's string is left untouched.
int32_t FakeAutomation::XML__GetRoot(std::string& oDOM) {
    const int32_t result = Call("XML__GetRoot", {}, 1, false);
    if (result == 1) oDOM = Description();
    return result;
}

// Types 1, 4 and 5 count templates, parameter sets and configurations; 2 and 3 are valid but
// empty. An unknown database is reported ahead of an unknown type.
int32_t FakeAutomation::get_m_ObjectNumber(int16_t iOnOffline, int16_t iObjectType) {
    const Database* db = Find(iOnOffline);
    int32_t count = db ? 0 : -20008;
    if (db) {
        switch (iObjectType) {
            case 1: count = static_cast<int32_t>(db->templates.size()); break;
            case 4: count = static_cast<int32_t>(db->parameterSets.size()); break;
            case 5: count = static_cast<int32_t>(db->configurations.size()); break;
            case 2:
            case 3: count = 0; break;
            default: count = -20049;
        }
    }
    return Call("get_m_ObjectNumber", {Number(iOnOffline), Number(iObjectType)}, count, false);
}

// Object numbers start at 1, so number 1 is index 0. There is no error code here: a wrong
// database, type or number gives an empty text.
std::string FakeAutomation::get_m_ObjectName(int16_t iOnOffline, int16_t iObjectType, int16_t iObjectNumber) {
    Call("get_m_ObjectName", {Number(iOnOffline), Number(iObjectType), Number(iObjectNumber)}, 0, false);
    const Database* db = Find(iOnOffline);
    if (!db || iObjectNumber < 1) return {};
    const auto index = static_cast<std::size_t>(iObjectNumber - 1);
    switch (iObjectType) {
        case 1: return index < db->templates.size() ? db->templates[index].name : "";
        case 4: return index < db->parameterSets.size() ? db->parameterSets[index].name : "";
        case 5: return index < db->configurations.size() ? db->configurations[index].name : "";
        default: return {};
    }
}

int32_t FakeAutomation::get_m_LayerNumber(int16_t iOnOffline, const std::string& strTemplateName) {
    const Template* t = FindTemplate(iOnOffline, strTemplateName);
    // The database is tested first, as a missing template alone would not show which of the two
    // was wrong.
    const int32_t count = !Find(iOnOffline) ? -20008 : t ? static_cast<int32_t>(t->layers.size()) : -20007;
    return Call("get_m_LayerNumber", {Number(iOnOffline), strTemplateName}, count, false);
}

std::string FakeAutomation::get_m_LayerName(int16_t iOnOffline, const std::string& strTemplateName, int16_t iLayerNb) {
    Call("get_m_LayerName", {Number(iOnOffline), strTemplateName, Number(iLayerNb)}, 0, false);
    const Template* t = FindTemplate(iOnOffline, strTemplateName);
    // Numbers below 1 are refused before the cast to an unsigned type, where a negative one would
    // turn into a huge value.
    if (!t || iLayerNb < 1 || static_cast<std::size_t>(iLayerNb) > t->layers.size()) return {};
    return t->layers[static_cast<std::size_t>(iLayerNb - 1)].name;
}

// Looks only in the selected database and answers with the index levels of the set. The loop runs
// to the end, so among sets with equal names the last one counts.
int32_t FakeAutomation::GetParameterIndex(const std::string& strParameterSetName) {
    int32_t levels = -20011;  // the main program knows no such parameter set
    for (const Object& set : Selected().parameterSets)
        if (set.name == strParameterSetName) levels = set.indexLevels;
    return Call("GetParameterIndex", {strParameterSetName}, levels, true);
}

// The layer setters log and answer 1 without checking that template or layer exist, and they do
// not alter the stored layers: Description keeps showing the old repeat and delay. Tests see the
// new values through Calls.
int32_t FakeAutomation::SetLayerRepeat(int16_t iOnOffline, const std::string& strTemplateName,
                                       const std::string& strLayerName, int32_t lLayerRepeat) {
    return Call("SetLayerRepeat", {Number(iOnOffline), strTemplateName, strLayerName, Number(lLayerRepeat)}, 1, false);
}

int32_t FakeAutomation::SetLayerDelay(int16_t iOnOffline, const std::string& strTemplateName,
                                      const std::string& strLayerName, int32_t lLayerDelay) {
    return Call("SetLayerDelay", {Number(iOnOffline), strTemplateName, strLayerName, Number(lLayerDelay)}, 1, false);
}

int32_t FakeAutomation::SetLayerMarkIndex(int16_t iOnOffline, const std::string& strTemplateName,
                                          const std::string& strLayerName, int16_t iMarkIndex) {
    return Call("SetLayerMarkIndex", {Number(iOnOffline), strTemplateName, strLayerName, Number(iMarkIndex)}, 1, false);
}

// Unlike the setters before it, this counts as a command and so is subject to commandDelay.
int32_t FakeAutomation::WriteLayerSettings(int16_t iOnOffline, const std::string& strTemplateName) {
    return Call("WriteLayerSettings", {Number(iOnOffline), strTemplateName}, 1, true);
}

// The stored template keeps its parameterSetID, so a later description does not reflect the
// assignment; the same goes for the configuration below.
int32_t FakeAutomation::SetTemplateParameterSet(const std::string& strTemplateName,
                                                const std::string& strParameterSetName) {
    return Call("SetTemplateParameterSet", {strTemplateName, strParameterSetName}, 1, true);
}

int32_t FakeAutomation::SetTemplateConfiguration(const std::string& strTemplateName,
                                                 const std::string& strConfigurationName) {
    return Call("SetTemplateConfiguration", {strTemplateName, strConfigurationName}, 1, true);
}

// The name is neither checked nor remembered; the log is the only trace of which template was
// chosen.
int32_t FakeAutomation::SetActualTemplate(const std::string& strTemplateName) {
    return Call("SetActualTemplate", {strTemplateName}, 1, true);
}

int32_t FakeAutomation::StartLaser() { return Call("StartLaser", {}, 1, true); }
int32_t FakeAutomation::DirectMark() { return Call("DirectMark", {}, 1, true); }

// A state outside 0 to 2 gives 0 here, not a negative code as with the database calls.
int32_t FakeAutomation::SetWindowState(int16_t iWindowState) {
    return Call("SetWindowState", {Number(iWindowState)}, iWindowState >= 0 && iWindowState <= 2 ? 1 : 0, true);
}

// The flag is logged as 1 or 0, so a search looks for "SetUIServiceMode(1)".
int32_t FakeAutomation::SetUIServiceMode(bool bServiceMode) {
    return Call("SetUIServiceMode", {bServiceMode ? "1" : "0"}, 1, true);
}

int32_t FakeAutomation::ShowPreview(int16_t iPreviewState) { return Call("ShowPreview", {Number(iPreviewState)}, 1, true); }

}  // namespace qx::test
