/*
 * Sends the import, export, template text, rename, copy and delete commands and, for some of them,
 * brings the cached lists into line afterwards. The order is fixed: arguments are turned into
 * keywords, the server is asked, and the cache is changed only once the server has answered qxcOK.
 * Imported templates, parameter sets and configurations get a new or renewed entry and are then
 * read in through the Read methods, which need that entry to exist. Logos and fonts need only a
 * name in their list. Lists are counted from 1, so a position below 1 means the name is not
 * listed.
 */
#include "client/api/CQuorvantix.h"
#include "client/api/internal/KeywordTables.h"
#include "client/api/internal/NewID.h"
#include "client/api/internal/ValueTexts.h"
#include "client/engine/CEngine.h"

// Imports, exports, template texts, the actual template and deletes. Cache steps go to the
// database selected in the client; with none selected they are skipped, as the server has
// already done what was asked.
namespace qx::client {

namespace {

// Flags travel as "1" and "0" in the command fields.
std::string FlagText(bool value) { return value ? "1" : "0"; }

// The mode keyword of the bitmap imports; empty for a mode without one.
std::string BitmapMode(int16_t mode) {
    switch (mode) {
        case qxcThreshold: return "thres";
        case qxcDither: return "dither";
        case qxcOptimize: return "optimize";
        default: return {};
    }
}

// Entry `index` of a list named afresh, or a new entry appended when the name is not listed.
template <typename Record>
void RenewEntry(std::vector<Record>& records, int16_t& count, int32_t index, const std::string& name) {
    // Subscript 0 holds no named record, hence the extra element in the resize. With count 3 and
    // index -1, count becomes 4, the vector gets 5 elements and the new record sits at 4. A listed
    // record keeps its other fields until the following read replaces them. Growing may move the
    // vector's storage, so references to its records must not be held across this call.
    if (index < 1 || index > count || static_cast<std::size_t>(index) >= records.size()) {
        ++count;
        records.resize(static_cast<std::size_t>(count) + 1);
        index = count;
    }
    Record& record = records[static_cast<std::size_t>(index)];
    record.strName = name;
    record.ID = NewID();
}

// Entry `index` dropped, the later ones moved up whole.
template <typename Record>
void DropEntry(std::vector<Record>& records, int16_t& count, int32_t index) {
    // With count 3 and index 2, record 3 moves to position 2 and count becomes 2. Positions found
    // before the call are stale afterwards for that record and the later ones. A position out of
    // range changes nothing.
    if (index < 1 || index > count || static_cast<std::size_t>(index) >= records.size()) return;
    records.erase(records.begin() + index);
    --count;
}

// Guards the subscript into m_db: a selector outside 0 to 2 means that no database is selected in
// the client.
bool Selected(int16_t selector) { return selector >= 0 && selector <= 2; }

}  // namespace

int32_t CQuorvantix::ImportAi(const std::string& strLogoName, const std::string& strParameters, const std::string& strFilename) {
    const int32_t result = Command("ImportAi", {strLogoName, strParameters, strFilename});
    // The logo is entered in the cache only after the server has accepted it. The result then
    // comes from AddCachedLogo; the other logo imports work the same way.
    return result == qxcOK ? AddCachedLogo(m_iOnOfflineDB, strLogoName) : result;
}

int32_t CQuorvantix::ImportAiEx(const std::string& strLogoName, const std::string& strParameters,
                                const std::string& strFilename, int16_t iDensity) {
    // The same keyword as in ImportAi; the fourth field, the density, is what sets the two
    // requests apart.
    const int32_t result = Command("ImportAi", {strLogoName, strParameters, strFilename, IntegerText(iDensity)});
    return result == qxcOK ? AddCachedLogo(m_iOnOfflineDB, strLogoName) : result;
}

int32_t CQuorvantix::ImportTrace(const std::string& strLogoName, const std::string& strParameters,
                                 const std::string& strFilename) {
    const int32_t result = Command("ImportTrace", {strLogoName, strParameters, strFilename});
    return result == qxcOK ? AddCachedLogo(m_iOnOfflineDB, strLogoName) : result;
}

int32_t CQuorvantix::ImportBmp(const std::string& strLogoName, int16_t iMode, int16_t iValue, const std::string& strFilename) {
    const std::string mode = BitmapMode(iMode);
    // A mode without a keyword is refused here, before anything is sent, so neither the server nor
    // the cache changes. ImportGif does the same.
    if (mode.empty()) return qxcCommandError;
    const int32_t result = Command("ImportBmp", {strLogoName, mode, IntegerText(iValue), strFilename});
    return result == qxcOK ? AddCachedLogo(m_iOnOfflineDB, strLogoName) : result;
}

int32_t CQuorvantix::ImportGif(const std::string& strLogoName, int16_t iMode, int16_t iValue, const std::string& strFilename) {
    const std::string mode = BitmapMode(iMode);
    if (mode.empty()) return qxcCommandError;
    const int32_t result = Command("ImportGif", {strLogoName, mode, IntegerText(iValue), strFilename});
    return result == qxcOK ? AddCachedLogo(m_iOnOfflineDB, strLogoName) : result;
}

int32_t CQuorvantix::ImportMCL(const std::string& strLogoName, const std::string& strFilename) {
    const int32_t result = Command("ImportMCL", {strLogoName, strFilename});
    return result == qxcOK ? AddCachedLogo(m_iOnOfflineDB, strLogoName) : result;
}

int32_t CQuorvantix::ImportSVG(const std::string& strLogoName, const std::string& strFilename) {
    const int32_t result = Command("ImportSVG", {strLogoName, strFilename});
    return result == qxcOK ? AddCachedLogo(m_iOnOfflineDB, strLogoName) : result;
}

int32_t CQuorvantix::ImportTTF(const std::string& strFontName, const std::string& strTTFName, const std::string& strStyle,
                               const std::string& strScript) {
    const int32_t result = Command("ImportTTF", {strFontName, strTTFName, strStyle, strScript});
    // Fonts have a list of their own, so this goes to AddCachedFont rather than AddCachedLogo.
    return result == qxcOK ? AddCachedFont(m_iOnOfflineDB, strFontName) : result;
}

int32_t CQuorvantix::ImportTemplateText(const std::string& strTemplateName, const std::string& strFilename) {
    return Command("ImportTemplateText", {strTemplateName, strFilename});
}

int32_t CQuorvantix::CreateTemplate(const std::string& strTemplateName, const std::string& strParameterName,
                                    const std::string& strConfigurationName, bool bOverwrite) {
    // Leaves the cached template list alone, unlike ImportTemplate, which renews the entry and
    // reads it in.
    return Command("CreateTemplate", {strTemplateName, strParameterName, strConfigurationName, FlagText(bOverwrite)});
}

int32_t CQuorvantix::SetTemplateText(const std::string& strTemplateName, const std::string& strTemplateText) {
    return Command("SetTemplateText", {strTemplateName, strTemplateText});
}

int32_t CQuorvantix::AddTemplateText(const std::string& strTemplateName, const std::string& strTemplateText) {
    return Command("AddTemplateText", {strTemplateName, strTemplateText});
}

int32_t CQuorvantix::GetTemplateText(const std::string& strTemplateName, std::string& strTemplateText) {
    const int32_t result = Command("GetTemplateText", {strTemplateName});
    // On failure the caller's string keeps its old content; GetActualTemplateList, by contrast,
    // clears its strings.
    if (result == qxcOK) strTemplateText = m_engine->GetResponseArg(1);
    return result;
}

int32_t CQuorvantix::SetActualTemplate(const std::string& strTemplateName) {
    return Command("SetActualTemplate", {strTemplateName});
}

int32_t CQuorvantix::DeleteTemplate(const std::string& strTemplateName) {
    return Command("DeleteTemplate", {strTemplateName});
}

int32_t CQuorvantix::ImportTemplate(const std::string& strTemplateName, const std::string& strFilename,
                                    bool bOverwriteTemplate, bool bOverwriteParameterSet, bool bOverwriteConfiguration,
                                    bool bOverwriteFonts, bool bOverwriteLogos) {
    // The server expects the fields by position: the name, the five flags in the order template,
    // parameter set, configuration, fonts, logos, and the file last.
    const int32_t result =
        Command("ImportTemplate", {strTemplateName, FlagText(bOverwriteTemplate), FlagText(bOverwriteParameterSet),
                                   FlagText(bOverwriteConfiguration), FlagText(bOverwriteFonts), FlagText(bOverwriteLogos), strFilename});
    if (result != qxcOK || !Selected(m_iOnOfflineDB)) return result;
    DBType& db = m_db[static_cast<std::size_t>(m_iOnOfflineDB)];
    // The entry has to be there before ReadTemplate runs, which gives qxcTemplateNotFound for an
    // unlisted name. Only the template's own entry is renewed here, not those of the objects that
    // came with it.
    RenewEntry(db.Templates, db.iTemplates, FindObject(m_iOnOfflineDB, qxcTemplate, strTemplateName), strTemplateName);
    // From here on the result is that of the read, so an error can come back although the import
    // itself succeeded.
    return ReadTemplate(m_iOnOfflineDB, strTemplateName);
}

int32_t CQuorvantix::ImportDBObject(int16_t iObjectType, const std::string& strObjectName, const std::string& strFilename,
                                    bool bOverwrite) {
    // Every object type travels, fonts too (the server takes them in the file manager's format).
    if (iObjectType < qxcTemplate || iObjectType > qxcConfiguration)
        return qxcNotImplementedYet;
    // The range test above relies on the numeric order of the type constants; the keyword lookup
    // then catches a number inside the range that has no name.
    const std::string keyword = ObjectTypeName(iObjectType);
    if (keyword.empty()) return qxcUnknownObjectType;
    const int32_t result = Command("ImportDBObject", {strObjectName, keyword, FlagText(bOverwrite), strFilename});
    if (result != qxcOK || !Selected(m_iOnOfflineDB)) return result;
    const int16_t selector = m_iOnOfflineDB;
    DBType& db = m_db[static_cast<std::size_t>(selector)];
    // Looked up after the command, so the position fits the list as it stands now. A negative
    // makes RenewEntry append a record, and makes the font and logo cases add a name.
    const int32_t index = FindObject(selector, iObjectType, strObjectName);
    switch (iObjectType) {
        case qxcTemplate:
            RenewEntry(db.Templates, db.iTemplates, index, strObjectName);
            return ReadTemplate(selector, strObjectName);
        case qxcParameterSet:
            RenewEntry(db.Parameters, db.iParameters, index, strObjectName);
            return ReadParameterSet(selector, strObjectName);
        case qxcConfiguration:
            RenewEntry(db.Configurations, db.iConfigurations, index, strObjectName);
            return ReadConfiguration(selector, strObjectName);
        case qxcFont:
            // A font already listed keeps its entry and ID, and nothing is read from the server
            // for it. The outcome of adding the name is not passed on: the import counts as done.
            if (index < 0) AddCachedFont(selector, strObjectName);
            return qxcOK;
        // Takes the types of the range without a case of their own, and enters them as logos.
        default:
            if (index < 0) AddCachedLogo(selector, strObjectName);
            return qxcOK;
    }
}

int32_t CQuorvantix::ExportDBObject(int16_t iObjectType, const std::string& strObjectName, const std::string& strFilename,
                                    bool bOverwrite) {
    if (iObjectType < qxcTemplate || iObjectType > qxcConfiguration)
        return qxcNotImplementedYet;
    const std::string keyword = ObjectTypeName(iObjectType);
    if (keyword.empty()) return qxcUnknownObjectType;
    // Sends the same fields as ImportDBObject, but changes nothing in the client, so no selected
    // database is needed.
    return Command("ExportDBObject", {strObjectName, keyword, FlagText(bOverwrite), strFilename});
}

int32_t CQuorvantix::DeleteLogo(const std::string& strLogoName) {
    const int32_t result = Command("DeleteLogo", {strLogoName});
    if (result != qxcOK) return result;
    const int32_t index = FindObject(m_iOnOfflineDB, qxcLogo, strLogoName);
    // A negative lookup must end here, before m_db is subscripted. The caller then gets the
    // lookup's code although the server has carried out the delete.
    if (index < 0) return index;
    DBType& db = m_db[static_cast<std::size_t>(m_iOnOfflineDB)];
    DropEntry(db.Logos, db.iLogos, index);
    return qxcOK;
}

int32_t CQuorvantix::DeleteFont(const std::string& strFontName) {
    const int32_t result = Command("DeleteFont", {strFontName});
    if (result != qxcOK) return result;
    const int32_t index = FindObject(m_iOnOfflineDB, qxcFont, strFontName);
    if (index < 0) return index;
    // Taken after the command and used at once; DropEntry then moves the later fonts up by one, as
    // it does for logos.
    DBType& db = m_db[static_cast<std::size_t>(m_iOnOfflineDB)];
    DropEntry(db.Fonts, db.iFonts, index);
    return qxcOK;
}

int32_t CQuorvantix::GetActualTemplate(std::string& strTemplateName) {
    std::string list;
    // The list name is split off and dropped, so the caller gets the bare template name even when
    // a list is active.
    return GetActualTemplateList(strTemplateName, list);
}

// The server names the template alone, or the active list, ":" and the template.
int32_t CQuorvantix::GetActualTemplateList(std::string& strTemplateName, std::string& strTemplateListName) {
    const int32_t result = Command("GetActualTemplateName", {});
    const std::string field = result == qxcOK ? m_engine->GetResponseArg(1) : std::string();
    // Both strings are cleared before the result is tested, so a failure, or a success with an
    // empty name, leaves no old names behind.
    strTemplateName.clear();
    strTemplateListName.clear();
    if (result != qxcOK || field.empty()) return result;
    // Split at the first colon: "Batch:Label" gives list "Batch" and template "Label", while
    // "A:B:C" gives list "A" and template "B:C". Without a colon the list name stays empty.
    const std::size_t colon = field.find(':');
    if (colon == std::string::npos) {
        strTemplateName = field;
    } else {
        strTemplateListName = field.substr(0, colon);
        strTemplateName = field.substr(colon + 1);
    }
    return qxcOK;
}

int32_t CQuorvantix::RenameObject(int16_t iOnOffline, int16_t iObjectType, std::string& strOldName, std::string& strNewName) {
    // The database is named in the command itself, so the server need not be switched first. Bad
    // selectors and types are refused before sending, and the name strings are only read, although
    // they are passed by non-const reference. CopyObject works the same way.
    const std::string database = ConnectionTypeName(iOnOffline);
    if (database.empty()) return qxcDatabaseNotFound;
    const std::string type = ObjectTypeName(iObjectType);
    if (type.empty()) return qxcUnknownObjectType;
    return Command("RenameObject", {database, type, strOldName, strNewName});
}

int32_t CQuorvantix::CopyObject(int16_t iOnOffline, int16_t iObjectType, std::string& strObjectName, bool bOverwrite) {
    const std::string database = ConnectionTypeName(iOnOffline);
    if (database.empty()) return qxcDatabaseNotFound;
    const std::string type = ObjectTypeName(iObjectType);
    if (type.empty()) return qxcUnknownObjectType;
    return Command("CopyObject", {database, type, strObjectName, FlagText(bOverwrite)});
}

}  // namespace qx::client
