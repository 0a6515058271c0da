/*
 * Fills and serves the client's cached picture of the databases, held in m_db. The name, variable
 * and dependency reads send a command, check the reply's first argument for the expected keyword,
 * parse the rest and only then store it; the get_m_ accessors answer from the cache and send
 * nothing. ReadObjectNames has to come first, because it creates the records that the variable and
 * dependency reads look up and fill. Lists are 1-based, and the count kept beside a list, not its
 * size, says how many entries are current.
 */
#include "client/api/CQuorvantix.h"
#include "client/api/internal/KeywordTables.h"
#include "client/api/internal/ModelLists.h"
#include "client/api/internal/NewID.h"
#include "client/api/internal/ObjectReader.h"
#include "client/engine/CEngine.h"

namespace qx::client {

namespace {

// Fresh records of one type: an identifier and the name each, element 0 unused.
template <typename Record>
void ReplaceRecords(std::vector<Record>& records, int16_t& count, const std::vector<std::string>& names, int16_t read) {
    // With a count below 1 the old vector stays as it is and only the count changes; lookups
    // through At then find nothing, because they test the count first.
    if (read >= 1) {
        // One element more than the count keeps the 1-based numbering: read = 3 makes four records
        // and fills 1 to 3. names must therefore hold at least read + 1 entries. The old records
        // are replaced only once the new ones are complete.
        std::vector<Record> fresh(static_cast<std::size_t>(read) + 1);
        for (int16_t j = 1; j <= read; ++j) {
            fresh[static_cast<std::size_t>(j)].ID = NewID();
            fresh[static_cast<std::size_t>(j)].strName = names[static_cast<std::size_t>(j)];
        }
        records = std::move(fresh);
    }
    count = read;
}

// Gives the record at a 1-based index, or null. Both bounds are needed: after ReplaceRecords with
// read = 0 a vector of four old records has count 0, so index 1 is refused by the count, while the
// size test covers a count larger than the vector. The pointer is valid only until the vector is
// replaced.
template <typename Record>
Record* At(std::vector<Record>& records, int16_t count, int32_t index) {
    if (index < 1 || index > count || static_cast<std::size_t>(index) >= records.size()) return nullptr;
    return &records[static_cast<std::size_t>(index)];
}

}  // namespace

// Asks for the names of one object type after another and replaces that type's records, so
// settings read earlier into those records are gone afterwards. An early return leaves the types
// already handled with new records and the others with their old ones.
int32_t CQuorvantix::ReadObjectNames(int16_t selector, bool full) {
    const std::string database = ConnectionTypeName(selector);
    if (database.empty()) return qxcDatabaseNotFound;
    DBType& db = m_db[static_cast<std::size_t>(selector)];
    // The loop counts through the type constants, so they have to be consecutive, with qxcTemplate
    // first and qxcConfiguration last.
    for (int16_t type = qxcTemplate; type <= qxcConfiguration; ++type) {
        const int32_t result = Command("GetObjectNames", {database, ObjectTypeName(type)});
        if (result != qxcOK) return result;
        // A different reply keyword ends the whole read as a success: the remaining types keep
        // their records, and neither the contents nor the template links are processed.
        if (m_engine->GetResponseArg(0) != "SendObjectNames") return qxcOK;
        std::vector<std::string> names;
        int16_t count = 0;
        const int32_t parsed = ParseNameList(m_engine->GetResponseArg(1), m_engine->GetResponseArg(2), names, count);
        if (parsed != protOK) return parsed;
        switch (type) {
            case qxcTemplate: ReplaceRecords(db.Templates, db.iTemplates, names, count); break;
            case qxcFont: ReplaceRecords(db.Fonts, db.iFonts, names, count); break;
            case qxcLogo: ReplaceRecords(db.Logos, db.iLogos, names, count); break;
            case qxcParameterSet: ReplaceRecords(db.Parameters, db.iParameters, names, count); break;
            default: ReplaceRecords(db.Configurations, db.iConfigurations, names, count); break;
        }
    }
    // The contents are read only after all five name lists are in place, since they are requested
    // by the names just stored. A failure here returns before LinkTemplates, while the new names
    // stay in the cache.
    const int32_t contents = full ? ReadObjectContents(selector) : qxcOK;
    if (contents != qxcOK) return contents;
    LinkTemplates(selector);
    return qxcOK;
}

namespace {

// The reads through the object's own members.
class OwnReader final : public ObjectReader {
public:
    explicit OwnReader(CQuorvantix& q) : m_q(q) {}
    int32_t ReadParameterSet(int16_t selector, const std::string& name) override {
        return m_q.ReadParameterSet(selector, name);
    }
    int32_t ReadConfiguration(int16_t selector, const std::string& name) override {
        return m_q.ReadConfiguration(selector, name);
    }
    int32_t ReadTemplate(int16_t selector, const std::string& name) override { return m_q.ReadTemplate(selector, name); }

private:
    // A plain reference, so the reader must not outlive the object; ReadObjectContents keeps it on
    // the stack for one call.
    CQuorvantix& m_q;
};

}  // namespace

// The per-object reads work on whatever database the server has selected: the server is put on
// this one first when it is known to be elsewhere, and put back afterwards, also on failure.
int32_t CQuorvantix::ReadObjectContents(int16_t selector) {
    OwnReader own(*this);
    // A reader set in m_reader takes precedence; otherwise the calls come back to this object's
    // own methods.
    ObjectReader& reader = m_reader ? *m_reader : own;
    // Taken before SelectOnServer, as the restore below needs the database that was selected on
    // entry.
    const int16_t previous = m_serverDB;
    const bool switchServer = selector != qxcActual && previous != selector;
    DBType& db = m_db[static_cast<std::size_t>(selector)];
    // Fonts and logos are left out of the sum because no contents are read for them. A database
    // holding only those causes no switch at all.
    if (switchServer && db.iParameters + db.iConfigurations + db.iTemplates > 0) {
        const int32_t selected = SelectOnServer(selector);
        if (selected != qxcOK) return selected;
    }
    // Copies the names out first, so a reader may change or replace the record vectors while the
    // loops run. Each list is made when its loop starts, the template names thus after the
    // parameter sets and configurations have been read.
    const auto names = [](const auto& records, int16_t count) {
        std::vector<std::string> list;
        for (int16_t i = 1; i <= count && static_cast<std::size_t>(i) < records.size(); ++i)
            list.push_back(records[static_cast<std::size_t>(i)].strName);
        return list;
    };
    // After the first failure the loops run on without calling the reader, so control still
    // reaches the restore below instead of leaving early.
    int32_t result = qxcOK;
    for (const std::string& name : names(db.Parameters, db.iParameters))
        if (result == qxcOK) result = reader.ReadParameterSet(selector, name);
    for (const std::string& name : names(db.Configurations, db.iConfigurations))
        if (result == qxcOK) result = reader.ReadConfiguration(selector, name);
    for (const std::string& name : names(db.Templates, db.iTemplates))
        if (result == qxcOK) result = reader.ReadTemplate(selector, name);
    // Goes back only if the server is still on the database chosen here and there was one before;
    // a negative previous value means there is nothing to return to.
    if (switchServer && m_serverDB == selector && previous >= 0) {
        const int32_t restored = SelectOnServer(previous);
        // The first failure wins: an error from switching back is reported only when the reads
        // themselves succeeded.
        if (result == qxcOK && restored != qxcOK) result = restored;
    }
    return result;
}

int32_t CQuorvantix::ReadDatabaseObjects(int16_t iOnOffline) { return ReadObjectNames(iOnOffline, true); }

int32_t CQuorvantix::ReadDatabaseObjectsShallow(int16_t iOnOffline) { return ReadObjectNames(iOnOffline, false); }

// The names come with their settings: one "GetLayers" reads both.
int32_t CQuorvantix::ReadLayerNames(int16_t iOnOffline, std::string& strTemplateName) {
    return ReadLayers(iOnOffline, strTemplateName);
}

// strEntries is written only on success; on an error or an unexpected reply the caller's text
// stays unchanged.
int32_t CQuorvantix::GetTemplateList(const std::string& strListName, std::string& strEntries) {
    const int32_t result = Command("GetTemplateList", {strListName});
    if (result != qxcOK) return result;
    if (m_engine->GetResponseArg(0) != "SendTemplateList") return protInvalidResponse;
    strEntries = m_engine->GetResponseArg(2);
    return qxcOK;
}

int32_t CQuorvantix::SetTemplateList(const std::string& strListName, const std::string& strEntries) {
    return Command("SetTemplateList", {strListName, strEntries});
}

// Returns the number of variables on success, not qxcOK, so a list of five gives 5. The cached
// variables are replaced as a whole, which ends the validity of pointers obtained from FindVar.
int32_t CQuorvantix::ReadVarList(int16_t iOnOffline, std::string& strTemplateName) {
    const std::string database = ConnectionTypeName(iOnOffline);
    if (database.empty()) return qxcDatabaseNotFound;
    const int32_t result = Command("GetVarList", {database, strTemplateName});
    if (result != qxcOK) return result;
    if (m_engine->GetResponseArg(0) != "SendVarList") return protInvalidResponse;
    std::vector<varType> vars;
    int16_t count = 0;
    const int32_t parsed = ParseVarList(m_engine->GetResponseArg(1), m_engine->GetResponseArg(2), vars, count);
    if (parsed != protOK) return parsed;
    // Looked up only after the reply has been parsed, so a template the cache does not hold still
    // costs a round trip, but nothing is stored.
    const int32_t index = FindTemplate(iOnOffline, strTemplateName);
    if (index < 1) return qxcTemplateNotFound;
    TemplateType& tpl = m_db[static_cast<std::size_t>(iOnOffline)].Templates[static_cast<std::size_t>(index)];
    tpl.Vars = std::move(vars);
    tpl.iNbVars = count;
    return count;
}

// Reads which objects use a font, logo, parameter set or configuration. Templates are refused as a
// type; for parameter sets and configurations the returned names are looked up as templates.
int32_t CQuorvantix::GetObjectDependencyApply(int16_t iOnOffline, int16_t iObjectType, std::string& strObjectName) {
    const std::string database = ConnectionTypeName(iOnOffline);
    if (database.empty()) return qxcDatabaseNotFound;
    const std::string type = ObjectTypeName(iObjectType);
    if (iObjectType == qxcTemplate || type.empty()) return qxcUnknownObjectType;
    // An object unknown to the cache is turned away before anything is sent, and the index found
    // here is used again for storing the result.
    const int32_t index = FindObjectTyped(iOnOffline, iObjectType, strObjectName);
    if (index < 0) return index;
    const int32_t result = Command("GetObjectDependency", {database, type, strObjectName});
    if (result != qxcOK) return result;
    if (m_engine->GetResponseArg(0) != "SendObjectDependency") return protInvalidResponse;
    std::vector<std::string> names;
    int16_t count = 0;
    const int32_t parsed = ParseNameList(m_engine->GetResponseArg(1), m_engine->GetResponseArg(2), names, count);
    if (parsed != protOK) return parsed;
    DBType& db = m_db[static_cast<std::size_t>(iOnOffline)];
    // The count is stored in every case, the names only when there are some. If three names are
    // followed by an empty answer, the old three stay in the vector but the count of 0 hides them
    // from get_m_DependencyName.
    const auto apply = [&](int16_t& nb, std::vector<std::string>& dependencies) {
        nb = count;
        if (count >= 1) dependencies = names;
    };
    switch (iObjectType) {
        case qxcFont: apply(db.Fonts[static_cast<std::size_t>(index)].iNbDependencies, db.Fonts[static_cast<std::size_t>(index)].strDependency); break;
        case qxcLogo: apply(db.Logos[static_cast<std::size_t>(index)].iNbDependencies, db.Logos[static_cast<std::size_t>(index)].strDependency); break;
        case qxcParameterSet:
            apply(db.Parameters[static_cast<std::size_t>(index)].iNbDependencies,
                  db.Parameters[static_cast<std::size_t>(index)].strDependency);
            break;
        default:
            apply(db.Configurations[static_cast<std::size_t>(index)].iNbDependencies,
                  db.Configurations[static_cast<std::size_t>(index)].strDependency);
            break;
    }
    // Templates carry a link to their parameter set and configuration, so the answer is also
    // written into each listed template, name and index together. Fonts and logos have no such
    // link here.
    if (iObjectType == qxcParameterSet || iObjectType == qxcConfiguration) {
        for (int16_t j = 1; j <= count; ++j) {
            const int32_t t = FindTemplate(iOnOffline, names[static_cast<std::size_t>(j)]);
            // A template named by the server but missing from the cache is passed over; the others
            // are still linked.
            if (t < 1) continue;
            TemplateType& tpl = db.Templates[static_cast<std::size_t>(t)];
            if (iObjectType == qxcParameterSet) {
                tpl.strParameterSet = strObjectName;
                tpl.iParameterSetIdx = static_cast<int16_t>(index);
            } else {
                tpl.strConfiguration = strObjectName;
                tpl.iConfigurationIdx = static_cast<int16_t>(index);
            }
        }
    }
    return qxcOK;
}

// -- properties over the model

int32_t CQuorvantix::get_m_ObjectNumber(int16_t iOnOffline, int16_t iObjectType) {
    if (iObjectType < qxcTemplate || iObjectType > qxcConfiguration) return qxcUnknownObjectType;
    if (iOnOffline != 0 && iOnOffline != 1) return qxcDatabaseNotFound;
    const DBType& db = m_db[static_cast<std::size_t>(iOnOffline)];
    // The order must match the type constants, which have to start at 1: type qxcTemplate reads
    // element 0.
    const int16_t counts[] = {db.iTemplates, db.iFonts, db.iLogos, db.iParameters, db.iConfigurations};
    return counts[iObjectType - 1];
}

// Every bad argument gives an empty text, so a caller who needs the reason has to ask
// get_m_ObjectNumber. The name is returned as a copy and survives a later reread.
std::string CQuorvantix::get_m_ObjectName(int16_t iOnOffline, int16_t iObjectType, int16_t iObjectNumber) {
    if (iObjectType < qxcTemplate || iObjectType > qxcConfiguration || iObjectNumber < 1) return {};
    if (iOnOffline != 0 && iOnOffline != 1) return {};
    DBType& db = m_db[static_cast<std::size_t>(iOnOffline)];
    const std::string* name = nullptr;
    switch (iObjectType) {
        case qxcTemplate: if (auto* r = At(db.Templates, db.iTemplates, iObjectNumber)) name = &r->strName; break;
        case qxcFont: if (auto* r = At(db.Fonts, db.iFonts, iObjectNumber)) name = &r->strName; break;
        case qxcLogo: if (auto* r = At(db.Logos, db.iLogos, iObjectNumber)) name = &r->strName; break;
        case qxcParameterSet: if (auto* r = At(db.Parameters, db.iParameters, iObjectNumber)) name = &r->strName; break;
        default: if (auto* r = At(db.Configurations, db.iConfigurations, iObjectNumber)) name = &r->strName; break;
    }
    return name ? *name : std::string();
}

int32_t CQuorvantix::get_m_VarNumber(int16_t iOnOffline, std::string& strTemplateName) {
    const int32_t index = FindTemplate(iOnOffline, strTemplateName);
    if (index < 0) return index;
    return m_db[static_cast<std::size_t>(iOnOffline)].Templates[static_cast<std::size_t>(index)].iNbVars;
}

// Shared lookup behind the four variable accessors: null with the reason in code, or a pointer
// into the cached list. The accessors copy what they need at once, because the next ReadVarList or
// ReadObjectNames may replace that list.
const varType* CQuorvantix::FindVar(int16_t selector, const std::string& templateName, int16_t number, int32_t& code) {
    const int32_t index = FindTemplate(selector, templateName);
    if (index < 0) {
        code = index;
        return nullptr;
    }
    TemplateType& tpl = m_db[static_cast<std::size_t>(selector)].Templates[static_cast<std::size_t>(index)];
    const varType* var = At(tpl.Vars, tpl.iNbVars, number);
    code = var ? qxcOK : qxcWrongVarIndex;
    return var;
}

// The type and an error code share one return value, as in get_m_VarUnit.
int32_t CQuorvantix::get_m_VarType(int16_t iOnOffline, std::string& strTemplateName, int16_t iVarNb) {
    int32_t code = 0;
    const varType* var = FindVar(iOnOffline, strTemplateName, iVarNb, code);
    return var ? var->iType : code;
}

// The code from FindVar is dropped: an empty text can mean a missing template, a wrong number or a
// variable without a name.
std::string CQuorvantix::get_m_VarName(int16_t iOnOffline, std::string& strTemplateName, int16_t iVarNb) {
    int32_t code = 0;
    const varType* var = FindVar(iOnOffline, strTemplateName, iVarNb, code);
    return var ? var->strName : std::string();
}

std::string CQuorvantix::get_m_VarValue(int16_t iOnOffline, std::string& strTemplateName, int16_t iVarNb) {
    int32_t code = 0;
    const varType* var = FindVar(iOnOffline, strTemplateName, iVarNb, code);
    return var ? var->strValue : std::string();
}

int32_t CQuorvantix::get_m_VarUnit(int16_t iOnOffline, std::string& strTemplateName, int16_t iVarNb) {
    int32_t code = 0;
    const varType* var = FindVar(iOnOffline, strTemplateName, iVarNb, code);
    return var ? var->iUnit : code;
}

// A template that exists gives 0, since only the other four types keep a dependency list.
int32_t CQuorvantix::get_m_DependencyNumber(int16_t iOnOffline, int16_t iObjectType, std::string& strObjectName) {
    const int32_t index = FindObject(iOnOffline, iObjectType, strObjectName);
    if (index < 0) return index;
    const DBType& db = m_db[static_cast<std::size_t>(iOnOffline)];
    switch (iObjectType) {
        case qxcFont: return db.Fonts[static_cast<std::size_t>(index)].iNbDependencies;
        case qxcLogo: return db.Logos[static_cast<std::size_t>(index)].iNbDependencies;
        case qxcParameterSet: return db.Parameters[static_cast<std::size_t>(index)].iNbDependencies;
        case qxcConfiguration: return db.Configurations[static_cast<std::size_t>(index)].iNbDependencies;
        default: return 0;
    }
}

// The range test against the number also keeps templates out: theirs is 0, so no index passes and
// the default branch below is reached for configurations only.
std::string CQuorvantix::get_m_DependencyName(int16_t iOnOffline, int16_t iObjectType, std::string& strObjectName,
                                              int16_t& iDependencyIndex) {
    const int32_t number = get_m_DependencyNumber(iOnOffline, iObjectType, strObjectName);
    if (number < 0 || iDependencyIndex < 1 || iDependencyIndex > number) return {};
    const int32_t index = FindObject(iOnOffline, iObjectType, strObjectName);
    const DBType& db = m_db[static_cast<std::size_t>(iOnOffline)];
    const std::vector<std::string>* list = nullptr;
    switch (iObjectType) {
        case qxcFont: list = &db.Fonts[static_cast<std::size_t>(index)].strDependency; break;
        case qxcLogo: list = &db.Logos[static_cast<std::size_t>(index)].strDependency; break;
        case qxcParameterSet: list = &db.Parameters[static_cast<std::size_t>(index)].strDependency; break;
        default: list = &db.Configurations[static_cast<std::size_t>(index)].strDependency; break;
    }
    // Element 0 is unused, so index 3 needs a list of at least four entries; the count alone does
    // not prove that the vector is that long.
    if (static_cast<std::size_t>(iDependencyIndex) >= list->size()) return {};
    return (*list)[static_cast<std::size_t>(iDependencyIndex)];
}

}  // namespace qx::client
