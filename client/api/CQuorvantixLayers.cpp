/*
 * Works on layers in two ways. The cached way finds a record through FindLayerRecord, reads or
 * changes it in memory and marks the change; nothing reaches the server until SetLayerApply or
 * WriteLayers sends the marked settings. The direct way sends one command at once, and those that
 * alter a layer then have RefreshCachedLayers read the template's layers again. Template and layer
 * arrays are 1-based, and any command may lead to their being replaced, so records are looked up
 * again after each one instead of being held.
 */
#include "client/api/CQuorvantix.h"
#include <optional>
#include <vector>

#include "client/api/internal/ObjectTexts.h"
#include "client/api/internal/ReplyNumbers.h"
#include "client/api/internal/ValueTexts.h"
#include "client/engine/CEngine.h"
#include "client/engine/CLog.h"

// The layer records of cached templates: one read per template, settings changed in the cache
// with change flags, and the flagged settings sent back between save mode off and on.
namespace qx::client {

namespace {

// Tells whether the value really differed. Writing the value a field already has returns false, so
// the setters leave the change flags alone and no needless command is sent later.
template <typename Field, typename Value>
bool Change(Field& field, Value value) {
    if (field == value) return false;
    field = value;
    return true;
}

int32_t BoolValue(bool value) { return value ? qxcTrue : qxcFalse; }

// Setting constants are bit positions in lChangedSettings, so a setting numbered 3 is flagged by
// the value 8.
uint32_t Bit(int32_t setting) { return 1u << setting; }

// The changed settings without a command of their own as "SetLayerAttributes" pairs.
std::string AttributePairs(const LayerType& layer) {
    // Keys and values alternate with colons between them, in the order of the calls below. With
    // the flags for VSeq and Visible set, iVSeq 2 and a visible layer, the text is
    // "VSeq:2:Visible:1". Script flags add nothing here, because scripts have their own command.
    std::string pairs;
    const auto add = [&](int32_t setting, const char* key, int64_t value) {
        if (layer.lChangedSettings & Bit(setting)) pairs += (pairs.empty() ? "" : ":") + std::string(key) + ":" + IntegerText(value);
    };
    add(qxcLayerVSeq, "VSeq", layer.iVSeq);
    add(qxcLayerMSeq, "MSeq", layer.iMSeq);
    add(qxcLayerVisible, "Visible", layer.bVisible ? 1 : 0);
    add(qxcLayerColor, "Color", layer.lColor);
    add(qxcLayerTransparency, "Transparency", layer.iTransparency);
    add(qxcLayerActive, "Active", layer.bActive ? 1 : 0);
    add(qxcLayerDefaultIndex, "DefaultIndex", layer.iDefaultIndex);
    return pairs;
}

}  // namespace

LayerType* CQuorvantix::FindLayerRecord(int16_t selector, const std::string& templateName,
                                        const std::string& layerName, int32_t& code) {
    // On success code is the 1-based layer index, on failure the negative code that the setters
    // and getters return as it is. The pointer leads into the cached array and dies when that
    // array is replaced, so it must not be kept across a command.
    code = FindLayer(selector, templateName, layerName);
    if (code < 0) return nullptr;
    // FindLayer has just found the template by the memo it keeps.
    TemplateType& tpl = m_db[static_cast<std::size_t>(selector)].Templates[static_cast<std::size_t>(m_memo.templateIndex)];
    return &tpl.Layers[static_cast<std::size_t>(code)];
}

void CQuorvantix::LogLayerSetting(const char* member, int16_t selector, const std::string& templateName,
                                  const std::string& layerName, const std::string& value) {
    CLog& log = m_engine->get_m_cl();
    if (!log.get_m_bDoLog()) return;
    // A call with selector 1, template T, layer L and value 5 is logged as "SetLayerRepeat(1, T,
    // L. 5)".
    log.Log2("i", std::string(member) + "(" + IntegerText(selector) + ", " + templateName + ", " + layerName + ". " +
                      value + ")");
}

int32_t CQuorvantix::ReadLayers(int16_t iOnOffline, std::string& strTemplateName) {
    // FindObject is used here rather than FindTemplate, so reading layers does not disturb the
    // lookup memo. A template that is not in the cache ends the call before any request is made.
    const int32_t found = FindObject(iOnOffline, qxcTemplate, strTemplateName);
    if (found < 1) return found;
    const int32_t result = Command("GetLayers", {strTemplateName});
    std::string trace = "GetLayers(" + strTemplateName + ") returned " + IntegerText(result);
    Trace(trace);
    if (result != qxcOK) return result;
    // The reply is parsed into a local array, so a text that does not parse leaves the cached
    // layers as they were.
    std::vector<LayerType> layers;
    int16_t count = 0;
    const int32_t parsed = ParseLayerText(m_engine->GetResponseArg(1), layers, count, "CQuorvantix.ReadLayers");
    if (parsed != qxcOK) return parsed;
    // The reply may have let handlers run: the template is looked up again before it is written.
    const int32_t index = FindObject(iOnOffline, qxcTemplate, strTemplateName);
    if (index < 1) return index;
    TemplateType& tpl = m_db[static_cast<std::size_t>(iOnOffline)].Templates[static_cast<std::size_t>(index)];
    // Array and count are replaced together because the lookups are bounded by both. Changes still
    // waiting in the old records are dropped with them, so apply those before anything that reads
    // the layers again.
    tpl.Layers = std::move(layers);
    tpl.iNbLayers = count;
    return qxcOK;
}

int32_t CQuorvantix::get_m_LayerNumber(int16_t iOnOffline, std::string& strTemplateName) {
    const int32_t index = FindTemplate(iOnOffline, strTemplateName);
    // The return value is either the cached layer count or a negative lookup code, and no request
    // is sent.
    if (index < 0) return index;
    return m_db[static_cast<std::size_t>(iOnOffline)].Templates[static_cast<std::size_t>(index)].iNbLayers;
}

std::string CQuorvantix::get_m_LayerName(int16_t iOnOffline, std::string& strTemplateName, int16_t iLayerNb) {
    const int32_t index = FindTemplate(iOnOffline, strTemplateName);
    if (index < 0) return {};
    const TemplateType& tpl = m_db[static_cast<std::size_t>(iOnOffline)].Templates[static_cast<std::size_t>(index)];
    // Valid numbers run from 1 to iNbLayers. The array size is checked as well, since slot 0 is
    // not a layer and an array for n layers needs n + 1 slots. A number out of range gives an
    // empty name, as does an unknown template.
    if (iLayerNb < 1 || iLayerNb > tpl.iNbLayers || static_cast<std::size_t>(iLayerNb) >= tpl.Layers.size()) return {};
    return tpl.Layers[static_cast<std::size_t>(iLayerNb)].strName;
}

// -- setters: a real change sets bChanged and the setting's own flag; some log either way

#define QX_LAYER_SETTER(Member, Type, field, flag, logged)                                                          \
    int32_t CQuorvantix::Member(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName,     \
                                Type value) {                                                                     \
        int32_t code = 0;                                                                                         \
        LayerType* layer = FindLayerRecord(iOnOffline, strTemplateName, strLayerName, code);                      \
        if (!layer) return code;                                                                                  \
        if (Change(layer->field, value)) {                                                                        \
            layer->bChanged = true;                                                                               \
            flag;                                                                                                 \
        }                                                                                                         \
        if (logged) LogLayerSetting(#Member, iOnOffline, strTemplateName, strLayerName, IntegerText(value));      \
        return qxcOK;                                                                                             \
    }

// These setters touch just the cached record and return the lookup code if there is none. bRepeat,
// bDelay and bMarkIndex are change flags, not settings; each matches a command in SetLayerApply.
// The other settings here are flagged by a bit in lChangedSettings and travel together as
// attribute pairs. bChanged must be set along with the specific flag, because SetLayerApply skips
// a layer without it.
QX_LAYER_SETTER(SetLayerRepeat, int32_t, lRepeat, layer->bRepeat = true, true)
QX_LAYER_SETTER(SetLayerDelay, int32_t, lDelay, layer->bDelay = true, true)
QX_LAYER_SETTER(SetLayerMarkIndex, int16_t, iMarkIndex, layer->bMarkIndex = true, true)
QX_LAYER_SETTER(SetLayerDefaultIndex, int16_t, iDefaultIndex, layer->lChangedSettings |= Bit(qxcLayerDefaultIndex), true)
QX_LAYER_SETTER(SetLayerVSeq, int16_t, iVSeq, layer->lChangedSettings |= Bit(qxcLayerVSeq), false)
QX_LAYER_SETTER(SetLayerMSeq, int16_t, iMSeq, layer->lChangedSettings |= Bit(qxcLayerMSeq), false)
QX_LAYER_SETTER(SetLayerColor, int32_t, lColor, layer->lChangedSettings |= Bit(qxcLayerColor), false)
QX_LAYER_SETTER(SetLayerTransparency, int16_t, iTransparency, layer->lChangedSettings |= Bit(qxcLayerTransparency), false)

#undef QX_LAYER_SETTER

#define QX_LAYER_FLAG_SETTER(Member, field, flag)                                                                 \
    int32_t CQuorvantix::Member(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName,     \
                                int16_t value) {                                                                  \
        int32_t code = 0;                                                                                         \
        LayerType* layer = FindLayerRecord(iOnOffline, strTemplateName, strLayerName, code);                      \
        if (!layer) return code;                                                                                  \
        if (Change(layer->field, value != 0)) {                                                                   \
            layer->bChanged = true;                                                                               \
            flag;                                                                                                 \
        }                                                                                                         \
        return qxcOK;                                                                                             \
    }

QX_LAYER_FLAG_SETTER(SetLayerVisible, bVisible, layer->lChangedSettings |= Bit(qxcLayerVisible))
QX_LAYER_FLAG_SETTER(SetLayerPrint, bPrint, layer->bPrintChanged = true)
QX_LAYER_FLAG_SETTER(SetLayerLocked, bLocked, layer->bLockedChanged = true)
QX_LAYER_FLAG_SETTER(SetLayerActive, bActive, layer->lChangedSettings |= Bit(qxcLayerActive))

#undef QX_LAYER_FLAG_SETTER

int32_t CQuorvantix::SetLayerScript(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName,
                                    int16_t iStartStop, std::string& strScriptText) {
    int32_t code = 0;
    LayerType* layer = FindLayerRecord(iOnOffline, strTemplateName, strLayerName, code);
    if (!layer) return code;
    // 1 picks the start script and any other number the end script. The conditional yields the
    // record's own string, not a copy, so Change writes straight into the cached layer.
    if (Change(iStartStop == 1 ? layer->strStartScript : layer->strEndScript, strScriptText)) {
        layer->bChanged = true;
        layer->lChangedSettings |= Bit(iStartStop == 1 ? qxcLayerStartScript : qxcLayerEndScript);
    }
    // Logged whether or not the script changed, like the setters that log.
    LogLayerSetting("SetLayerScript", iOnOffline, strTemplateName, strLayerName,
                    IntegerText(iStartStop) + ", " + strScriptText);
    return qxcOK;
}

// -- getters

#define QX_LAYER_GETTER(Member, expression)                                                                      \
    int32_t CQuorvantix::Member(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName) {   \
        int32_t code = 0;                                                                                        \
        const LayerType* layer = FindLayerRecord(iOnOffline, strTemplateName, strLayerName, code);               \
        if (!layer) return code;                                                                                 \
        return expression;                                                                                       \
    }

// Each getter answers from the cache, so it also shows changes not yet sent. The setting and the
// lookup code share the return value: a layer that is not found gives the code in place of the
// setting.
QX_LAYER_GETTER(GetLayerRepeat, layer->lRepeat)
QX_LAYER_GETTER(GetLayerDelay, layer->lDelay)
QX_LAYER_GETTER(GetLayerMarkIndex, layer->iMarkIndex)
QX_LAYER_GETTER(GetLayerDefaultIndex, layer->iDefaultIndex)
QX_LAYER_GETTER(GetLayerVisible, BoolValue(layer->bVisible))
QX_LAYER_GETTER(GetLayerPrint, BoolValue(layer->bPrint))
QX_LAYER_GETTER(GetLayerLocked, BoolValue(layer->bLocked))
QX_LAYER_GETTER(GetLayerActive, BoolValue(layer->bActive))
QX_LAYER_GETTER(GetLayerVSeq, layer->iVSeq)
QX_LAYER_GETTER(GetLayerMSeq, layer->iMSeq)
QX_LAYER_GETTER(GetLayerColor, layer->lColor)
QX_LAYER_GETTER(GetLayerTransparency, layer->iTransparency)

#undef QX_LAYER_GETTER

int32_t CQuorvantix::GetLayerScript(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName,
                                    int16_t iStartStop, std::string& strScriptText) {
    int32_t code = 0;
    const LayerType* layer = FindLayerRecord(iOnOffline, strTemplateName, strLayerName, code);
    if (!layer) return code;
    // The same rule as in SetLayerScript: 1 reads the start script, anything else the end script.
    // When the layer is not found, the output text is left alone.
    strScriptText = iStartStop == 1 ? layer->strStartScript : layer->strEndScript;
    return 0;
}

// -- applying

int32_t CQuorvantix::SetLayerApply(int16_t iOnOffline, std::string& strTemplateName) {
    // Sends the flagged settings of one template, layer by layer, and clears each flag only after
    // its command succeeded. The first failing command ends the call, and the settings not yet
    // sent keep their flags, so a later call takes them up again.
    const int32_t index = FindTemplate(iOnOffline, strTemplateName);
    if (index < 0) return index;
    const int16_t count = m_db[static_cast<std::size_t>(iOnOffline)].Templates[static_cast<std::size_t>(index)].iNbLayers;
    // A negative count is passed on as a code, and a template without layers is an error here, not
    // an empty success. Both are settled before save mode is touched.
    if (count < 0) return count;
    if (count == 0) return qxcLayerNotFoundError;
    const int32_t off = SetSaveMode(0);
    if (off != qxcOK) return off;
    for (int16_t i = 1; i <= count; ++i) {
        // Each command may let handlers run: the layer is looked up afresh for each step.
        const auto layerAt = [&]() -> LayerType* {
            // The template is found by name and the layer by its position i. Null means the
            // template has left the cache or now has fewer layers than i, and the steps below then
            // skip this layer.
            const int32_t t = FindTemplate(iOnOffline, strTemplateName);
            if (t < 0) return nullptr;
            TemplateType& tpl = m_db[static_cast<std::size_t>(iOnOffline)].Templates[static_cast<std::size_t>(t)];
            if (i > tpl.iNbLayers || static_cast<std::size_t>(i) >= tpl.Layers.size()) return nullptr;
            return &tpl.Layers[static_cast<std::size_t>(i)];
        };
        LayerType* layer = layerAt();
        // bChanged is the quick test that spares an untouched layer all the checks below.
        if (!layer || !layer->bChanged) continue;
        // Pairs a change flag, as a pointer to member, with the command that sends its setting.
        // One loop can then test, send and clear the different flags in the same manner.
        struct Step {
            bool LayerType::*flag;
            const char* command;
        };
        // The commands go out in this order. For print and locked the flags are bPrintChanged and
        // bLockedChanged, because bPrint and bLocked hold the values themselves. A new entry also
        // needs its own branch in the choice of value below, since the last branch stands for
        // everything not named.
        static const Step steps[] = {{&LayerType::bRepeat, "SetLayerRepeat"},
                                     {&LayerType::bDelay, "SetLayerDelay"},
                                     {&LayerType::bMarkIndex, "SetIndexLevelForLayer"},
                                     {&LayerType::bPrintChanged, "SetLayerPrint"},
                                     {&LayerType::bLockedChanged, "SetLayerLocked"}};
        for (const Step& step : steps) {
            layer = layerAt();
            if (!layer) break;
            if (!(layer->*step.flag)) continue;
            // The flag identifies the step, and so which field is turned into text. Flags go out
            // as "1" or "0", numbers as integer text.
            const std::string value = step.flag == &LayerType::bRepeat       ? IntegerText(layer->lRepeat)
                                      : step.flag == &LayerType::bDelay      ? IntegerText(layer->lDelay)
                                      : step.flag == &LayerType::bMarkIndex  ? IntegerText(layer->iMarkIndex)
                                      : step.flag == &LayerType::bPrintChanged ? (layer->bPrint ? "1" : "0")
                                                                               : (layer->bLocked ? "1" : "0");
            // Copied before the command, because the record this pointer leads to may be replaced
            // while the command runs.
            const std::string name = layer->strName;
            const int32_t result = Command(step.command, {strTemplateName, name, value});
            if (result != qxcOK) return result;
            // The record is fetched again before its flag is cleared; writing through the pointer
            // from before the command could hit freed memory.
            if (LayerType* sent = layerAt()) sent->*step.flag = false;
        }
        // The settings without a command of their own: one "SetLayerAttributes", then each
        // changed script.
        layer = layerAt();
        // The mask removes both script bits, so a layer with nothing but changed scripts sends no
        // attribute command. With VSeq and the start script flagged, VSeq alone remains and the
        // text holds one pair.
        if (layer && (layer->lChangedSettings & ~(Bit(qxcLayerStartScript) | Bit(qxcLayerEndScript))) != 0) {
            const std::string name = layer->strName, pairs = AttributePairs(*layer);
            const int32_t result = Command("SetLayerAttributes", {strTemplateName, name, pairs});
            if (result != qxcOK) return result;
            // Keeps just the script bits, which the loop below still has to send.
            if (LayerType* sent = layerAt()) sent->lChangedSettings &= Bit(qxcLayerStartScript) | Bit(qxcLayerEndScript);
        }
        // Each script has its own bit and its own command, so if the end script fails, the start
        // script already sent is not flagged any more.
        for (const int32_t script : {qxcLayerStartScript, qxcLayerEndScript}) {
            layer = layerAt();
            if (!layer || !(layer->lChangedSettings & Bit(script))) continue;
            const std::string name = layer->strName;
            const std::string text = script == qxcLayerStartScript ? layer->strStartScript : layer->strEndScript;
            const int32_t result =
                Command("SetLayerScriptCode", {strTemplateName, name, script == qxcLayerStartScript ? "1" : "2", text});
            if (result != qxcOK) return result;
            if (LayerType* sent = layerAt()) sent->lChangedSettings &= ~Bit(script);
        }
        // Cleared last, after all steps of this layer. An early return above leaves it set, so the
        // layer is not skipped when the apply is repeated.
        if (LayerType* done = layerAt()) done->bChanged = false;
    }
    return SetSaveMode(1);
}

int32_t CQuorvantix::WriteLayerSettings(int16_t iOnOffline, std::string& strTemplateName) {
    return SetLayerApply(iOnOffline, strTemplateName);
}

// Every cached template of the selected database with changed layers applies them.
int32_t CQuorvantix::WriteLayers() {
    // No valid database is selected, so there is no cache to walk; selectors run from 0 to 2.
    if (m_iOnOfflineDB < 0 || m_iOnOfflineDB > 2) return qxcDatabaseNotFound;
    // A copy, because handlers that run during the commands may select another database, while the
    // collected names belong to this one.
    const int16_t selector = m_iOnOfflineDB;
    // Names are gathered first and applied afterwards. Applying inside the walk would run commands
    // while the loop still refers to arrays that those commands may cause to be replaced.
    std::vector<std::string> changed;
    const DBType& db = m_db[static_cast<std::size_t>(selector)];
    for (int16_t t = 1; t <= db.iTemplates && static_cast<std::size_t>(t) < db.Templates.size(); ++t) {
        const TemplateType& tpl = db.Templates[static_cast<std::size_t>(t)];
        for (const LayerType& layer : tpl.Layers)
            if (layer.bChanged) {
                // One changed layer is enough to list the template, and the break keeps it from
                // being listed once per changed layer.
                changed.push_back(tpl.strName);
                break;
            }
    }
    for (std::string& name : changed)
        if (const int32_t result = SetLayerApply(selector, name); result != qxcOK) return result;
    return qxcOK;
}

// -- layers made, removed and renamed, and their settings read one by one

int32_t CQuorvantix::RefreshCachedLayers(const std::string& templateName) {
    // A template missing from the cache of the selected database has nothing to refresh. That
    // counts as success, because the server command before it has already succeeded.
    if (m_iOnOfflineDB < 0 || m_iOnOfflineDB > 2 || FindObject(m_iOnOfflineDB, qxcTemplate, templateName) < 1)
        return qxcOK;
    // ReadLayers takes its name by non-const reference, hence the copy.
    std::string name = templateName;
    return ReadLayers(m_iOnOfflineDB, name);
}

int32_t CQuorvantix::DeleteLayer(const std::string& strTemplateName, const std::string& strLayerName) {
    const int32_t result = Command("DeleteLayer", {strTemplateName, strLayerName});
    return result == qxcOK ? RefreshCachedLayers(strTemplateName) : result;
}

int32_t CQuorvantix::RenameLayer(const std::string& strTemplateName, const std::string& strLayerName,
                                 const std::string& strNewName) {
    const int32_t result = Command("RenameLayer", {strTemplateName, strLayerName, strNewName});
    return result == qxcOK ? RefreshCachedLayers(strTemplateName) : result;
}

// Reads the settings from the server into the caller's record and leaves the cache alone. The
// scripts, the mark index and the change flags are not among the values copied, so they keep what
// the caller had in them.
int32_t CQuorvantix::GetLayerAttributes(const std::string& strTemplateName, const std::string& strLayerName,
                                        LayerType& layer) {
    const int32_t result = Command("GetLayerAttributes", {strTemplateName, strLayerName});
    if (result != qxcOK) return result;
    int32_t values[13] = {};
    // Reply argument i + 1 lands in values[i], so argument 5 becomes values[4] and then iVSeq. All
    // thirteen must be numbers before the first field of the record is written, so a bad reply
    // does not leave it half filled.
    for (int i = 0; i < 13; ++i) {
        const std::optional<double> number = ParseReplyNumber(m_engine->GetResponseArg(i + 1));
        if (!number) return protInvalidResponse;
        values[i] = ToInt32(*number, "CQuorvantix.GetLayerAttributes");
    }
    layer.strName = strLayerName;
    layer.lRepeat = values[0];
    layer.lDelay = values[1];
    layer.iVSeq = static_cast<int16_t>(values[4]);
    layer.iMSeq = static_cast<int16_t>(values[5]);
    // Flags count as true for exactly 1, and any other number is false.
    layer.bVisible = values[6] == 1;
    layer.bPrint = values[7] == 1;
    layer.lColor = values[8];
    layer.iTransparency = static_cast<int16_t>(values[9]);
    layer.bActive = values[10] == 1;
    layer.bLocked = values[11] == 1;
    layer.iDefaultIndex = static_cast<int16_t>(values[12]);
    return qxcOK;
}

int32_t CQuorvantix::SetLayerAttributes(const std::string& strTemplateName, const std::string& strLayerName,
                                        const std::string& strSettings) {
    // strSettings takes the place that AttributePairs fills in SetLayerApply. This call sends it
    // at once, without setting change flags.
    const int32_t result = Command("SetLayerAttributes", {strTemplateName, strLayerName, strSettings});
    return result == qxcOK ? RefreshCachedLayers(strTemplateName) : result;
}

int32_t CQuorvantix::GetNumberOfLayers(const std::string& strTemplateName, int32_t& lCount) {
    // Asks the server, while get_m_LayerNumber answers from the cache. lCount is written only
    // after the reply has parsed.
    const int32_t result = Command("GetNumberOfLayers", {strTemplateName});
    if (result != qxcOK) return result;
    const std::optional<double> number = ParseReplyNumber(m_engine->GetResponseArg(1));
    if (!number) return protInvalidResponse;
    lCount = ToInt32(*number, "CQuorvantix.GetNumberOfLayers");
    return qxcOK;
}

int32_t CQuorvantix::GetLayerByVisibleSequence(const std::string& strTemplateName, int16_t iSequence,
                                               std::string& strLayerName) {
    const int32_t result = Command("GetLayerByVisibleSequence", {strTemplateName, IntegerText(iSequence)});
    // A failed command leaves the caller's name unchanged.
    if (result == qxcOK) strLayerName = m_engine->GetResponseArg(1);
    return result;
}

int32_t CQuorvantix::GetLayerScriptCode(const std::string& strTemplateName, const std::string& strLayerName,
                                        int16_t iStartStop, std::string& strScriptText) {
    // Reads the script from the server, so a script changed in the cache but not yet applied does
    // not show here, unlike in GetLayerScript.
    const int32_t result =
        Command("GetLayerScriptCode", {strTemplateName, strLayerName, iStartStop == 1 ? "1" : "2"});
    if (result == qxcOK) strScriptText = m_engine->GetResponseArg(1);
    return result;
}

int32_t CQuorvantix::SetLayerScriptCode(const std::string& strTemplateName, const std::string& strLayerName,
                                        int16_t iStartStop, const std::string& strScriptText) {
    // Sends the script immediately, whereas SetLayerScript leaves it in the cache for
    // SetLayerApply.
    const int32_t result =
        Command("SetLayerScriptCode", {strTemplateName, strLayerName, iStartStop == 1 ? "1" : "2", strScriptText});
    return result == qxcOK ? RefreshCachedLayers(strTemplateName) : result;
}

}  // namespace qx::client
