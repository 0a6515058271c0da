/*
 * Finds cached objects by name and returns their 1-based index, or an error code that callers
 * recognise by its being below 1. FindObject searches the array of the given type afresh each
 * time, while FindTemplate and FindLayer first try m_memo, which remembers the last template and
 * layer found. The memo is a hint and is checked against the arrays before use. LinkTemplates and
 * AppendParameterIndex build on the same lookups to change cached records.
 */
#include "client/api/CQuorvantix.h"

#include "client/api/internal/KeywordTables.h"

namespace qx::client {

namespace {

// The names of one object type, 1-based, bounded by the count and the array both.
template <typename Record>
int32_t WalkNames(const std::vector<Record>& records, int16_t count, const std::string& name) {
    // Slot 0 is not an object, so the last usable index is the size less one. With a count of 5
    // and 4 slots, the walk ends at 3. The empty array is handled apart because 0 - 1 would wrap
    // to a huge unsigned number.
    const std::size_t last = std::min(static_cast<std::size_t>(count < 0 ? 0 : count), records.empty() ? 0 : records.size() - 1);
    for (std::size_t i = 1; i <= last; ++i)
        if (records[i].strName == name) return static_cast<int32_t>(i);
    return qxcObjectNotFoundError;
}

}  // namespace

DBType* CQuorvantix::Record(int16_t selector) {
    return selector >= 0 && selector <= 2 ? &m_db[static_cast<std::size_t>(selector)] : nullptr;
}

int32_t CQuorvantix::CheckDatabaseSelector(int16_t selector) {
    return selector >= 0 && selector <= 2 ? qxcOK : qxcDatabaseNotFound;
}

int32_t CQuorvantix::FindObject(int16_t selector, int16_t objectType, const std::string& name) const {
    if (CheckDatabaseSelector(selector) != qxcOK) return qxcDatabaseNotFound;
    const DBType& db = m_db[static_cast<std::size_t>(selector)];
    switch (objectType) {
        case qxcTemplate: return WalkNames(db.Templates, db.iTemplates, name);
        case qxcFont: return WalkNames(db.Fonts, db.iFonts, name);
        case qxcLogo: return WalkNames(db.Logos, db.iLogos, name);
        case qxcParameterSet: return WalkNames(db.Parameters, db.iParameters, name);
        case qxcConfiguration: return WalkNames(db.Configurations, db.iConfigurations, name);
        default: return qxcUnknownObjectType;
    }
}

int32_t CQuorvantix::FindObjectTyped(int16_t selector, int16_t objectType, const std::string& name) const {
    const int32_t index = FindObject(selector, objectType, name);
    // Only the general not-found code is replaced by one for the type. An index, a bad selector or
    // an unknown type passes through, which is why the default below can stand for configurations.
    if (index != qxcObjectNotFoundError) return index;
    switch (objectType) {
        case qxcTemplate: return qxcTemplateNotFound;
        case qxcFont: return qxcFontNotFound;
        case qxcLogo: return qxcLogoNotFound;
        case qxcParameterSet: return qxcParameterSetNotFound;
        default: return qxcConfigurationNotFound;
    }
}

int32_t CQuorvantix::FindTemplateObject(int16_t selector, const std::string& name) const {
    return FindObject(selector, qxcTemplate, name);
}
int32_t CQuorvantix::FindFont(int16_t selector, const std::string& name) const { return FindObject(selector, qxcFont, name); }
int32_t CQuorvantix::FindLogo(int16_t selector, const std::string& name) const { return FindObject(selector, qxcLogo, name); }
int32_t CQuorvantix::FindParameterSet(int16_t selector, const std::string& name) const {
    return FindObject(selector, qxcParameterSet, name);
}
int32_t CQuorvantix::FindConfiguration(int16_t selector, const std::string& name) const {
    return FindObject(selector, qxcConfiguration, name);
}

// The memo answers a repeated question only while its index still names that template: arrays
// are replaced by reloads and commands without the memo hearing of it.
int32_t CQuorvantix::FindTemplate(int16_t selector, const std::string& templateName) {
    if (templateName == m_memo.templateName && selector == m_memo.database) {
        const DBType* db = Record(selector);
        const int16_t index = m_memo.templateIndex;
        // The remembered index must still lie within both the count and the array, and the name
        // there must still match; otherwise the search below starts afresh.
        if (db && index >= 1 && index <= db->iTemplates && static_cast<std::size_t>(index) < db->Templates.size() &&
            db->Templates[static_cast<std::size_t>(index)].strName == templateName)
            return index;
    }
    if (CheckDatabaseSelector(selector) != qxcOK) return qxcDatabaseNotFound;
    const int32_t found = WalkNames(m_db[static_cast<std::size_t>(selector)].Templates,
                                    m_db[static_cast<std::size_t>(selector)].iTemplates, templateName);
    // A failed search leaves the memo on the template it last found.
    if (found < 1) return qxcTemplateNotFound;
    m_memo.database = selector;
    m_memo.templateName = templateName;
    // The remembered layer index belongs to the former template, so its name is cleared to keep
    // FindLayer from using it here.
    m_memo.layerName.clear();
    m_memo.templateIndex = static_cast<int16_t>(found);
    return found;
}

int32_t CQuorvantix::FindLayer(int16_t selector, const std::string& templateName, const std::string& layerName) {
    int32_t templateIndex = FindTemplate(selector, templateName);
    if (templateIndex < 0) {
        m_memo.layerIndex = static_cast<int16_t>(templateIndex);
        m_memo.layerName.clear();
        return templateIndex;
    }
    const TemplateType& tpl = m_db[static_cast<std::size_t>(selector)].Templates[static_cast<std::size_t>(templateIndex)];
    const int16_t memoLayer = m_memo.layerIndex;
    // An empty layer name in the memo means that no layer is remembered, so an empty name asked
    // for always goes to the search.
    if (!layerName.empty() && layerName == m_memo.layerName && memoLayer >= 1 && memoLayer <= tpl.iNbLayers &&
        static_cast<std::size_t>(memoLayer) < tpl.Layers.size() &&
        tpl.Layers[static_cast<std::size_t>(memoLayer)].strName == layerName)
        return memoLayer;
    const int32_t found = WalkNames(tpl.Layers, tpl.iNbLayers, layerName);
    if (found >= 1) {
        m_memo.layerName = layerName;
        m_memo.layerIndex = static_cast<int16_t>(found);
        return found;
    }
    m_memo.layerName.clear();
    m_memo.layerIndex = qxcLayerNotFoundError;
    return qxcLayerNotFoundError;
}

// Stores in each template the positions of its configuration and parameter set. These go stale
// when either array is reordered or reloaded, so the links must then be made again. A name that is
// not found leaves a code below 1 in place of an index.
void CQuorvantix::LinkTemplates(int16_t selector) {
    DBType* db = Record(selector);
    if (!db) return;
    for (int16_t i = 1; i <= db->iTemplates && static_cast<std::size_t>(i) < db->Templates.size(); ++i) {
        TemplateType& tpl = db->Templates[static_cast<std::size_t>(i)];
        tpl.iConfigurationIdx = static_cast<int16_t>(FindObject(selector, qxcConfiguration, tpl.strConfiguration));
        tpl.iParameterSetIdx = static_cast<int16_t>(FindObject(selector, qxcParameterSet, tpl.strParameterSet));
    }
}

// A source outside the set's index levels is refused with qxcParemeterIndexNotFoundError.
int32_t CQuorvantix::AppendParameterIndex(int16_t selector, const std::string& parameterSetName, int16_t source) {
    const int32_t index = FindObject(selector, qxcParameterSet, parameterSetName);
    if (index < 0) return index;
    ParameterType& set = m_db[static_cast<std::size_t>(selector)].Parameters[static_cast<std::size_t>(index)];
    if (source < 1 || source > set.iNbIndices || static_cast<std::size_t>(source) >= set.Indices.size())
        return qxcParemeterIndexNotFoundError;
    // Must be a copy and not a reference, because the resize below may move the array. Example:
    // with 3 levels and source 2, the count becomes 4, the array gets 5 slots and slot 4 receives
    // the copy of level 2. No command is sent; the change is in the cache alone.
    const IndexType copy = set.Indices[static_cast<std::size_t>(source)];
    ++set.iNbIndices;
    set.Indices.resize(static_cast<std::size_t>(set.iNbIndices) + 1);
    set.Indices[static_cast<std::size_t>(set.iNbIndices)] = copy;
    return qxcOK;
}

}  // namespace qx::client
